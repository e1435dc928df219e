#!/usr/bin/env python3
"""A mutation sweep over the fast paths and the rules of the description format.

Each mutant changes one thing in one file (a comparison, a logical operator,
a constant, a character of a word), is built in a copy of the tree, and the
unit tests that read descriptions run against it. A mutant that builds and
passes every test survives: either a test is missing, or the change makes no
difference (say why in the commit that looks at it). Slow: minutes for every
header a mutant touches; not run by CI (`make mutation-sweep`).

  tools/mutation_sweep.py                 every mutant of every file
  tools/mutation_sweep.py --list          the mutants, numbered, without running them
  tools/mutation_sweep.py --only 3 17     just those
  tools/mutation_sweep.py --files description/line_syntax.h
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The fast paths and the rules they copy.
FILES = [
    "description/wave_keys.h",
    "description/description_index_wave_keys.h",
    "description/description_index_wave_keys.cpp",
    "description/line_syntax.h",
    "description/line_scan.h",
    "description/name_folding.h",
    "description/name_folding.cpp",
    "description/description_index.h",
    "description/description_index.cpp",
    "description/description_file.cpp",
    "description/description_stream.cpp",
    "description/wave_compile.h",
    "description/wave_compile.cpp",
]

# The tests of the description layer and of its readers above it.
TEST_FILTER = ("WaveKey*:LineSyntax*:LineScan*:NameFolding*:DescriptionFile*:DescriptionIndex*:FormatRules*:"
               "WaveZombieKey*:WaveList*:Lint*:DescriptionLines*:Fuzz*:ConcurrentReads*:*Example*:*Regression*:"
               "BasicInformation*:CardInformation*:FileInformation*:DescriptionStream*")

SWAPS = [(" == ", " != "), (" != ", " == "), (" < ", " <= "), (" <= ", " < "), (" > ", " >= "), (" >= ", " > "),
         (" && ", " || "), (" || ", " && ")]
NUMBER = re.compile(r"(?<![\w.])(0x[0-9A-Fa-f]+|\d+)(?![\w.])")
WORD = re.compile(r'u"([^"\\]+)"')


def code_part(line):
    """The line without a trailing // comment (none of the targets has // in a string)."""
    at = line.find("//")
    return line if at < 0 else line[:at]


def skipped(line):
    stripped = line.strip()
    return (not stripped or stripped.startswith(("//", "#", "*", "/*")) or "static_assert" in line or
            stripped.startswith("template"))


def mutants_of(path):
    lines = open(os.path.join(ROOT, path), encoding="utf-8").read().split("\n")
    out = []
    for number, line in enumerate(lines):
        if skipped(line):
            continue
        code = code_part(line)
        for old, new in SWAPS:
            for match in re.finditer(re.escape(old), code):
                out.append((path, number, match.start(), old, new))
        for match in NUMBER.finditer(code):
            text = match.group(1)
            value = int(text, 0)
            # A constant one up (and a 1 down to 0): the limits, the shifts, the blank set.
            replacement = hex(value + 1) if text.startswith("0x") else str(value + 1)
            out.append((path, number, match.start(), text, replacement))
        for match in WORD.finditer(code):
            word = match.group(1)
            # The word's last character one code point on.
            changed = word[:-1] + chr(ord(word[-1]) + 1)
            out.append((path, number, match.start(), 'u"%s"' % word, 'u"%s"' % changed))
    return out


def apply(tree, mutant):
    path, number, column, old, new = mutant
    full = os.path.join(tree, path)
    lines = open(full, encoding="utf-8").read().split("\n")
    line = lines[number]
    assert line[column:column + len(old)] == old, (path, number, line)
    lines[number] = line[:column] + new + line[column + len(old):]
    open(full, "w", encoding="utf-8").write("\n".join(lines))


def describe(mutant):
    path, number, column, old, new = mutant
    return "%s:%d:%d  %s -> %s" % (path, number + 1, column + 1, old.strip(), new.strip())


def run(cmd, cwd, timeout):
    try:
        done = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=timeout)
        return done.returncode, done.stdout.decode("utf-8", "replace")
    except subprocess.TimeoutExpired:
        return None, "timeout"


def main(fresh=False):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--files", nargs="*", default=FILES)
    parser.add_argument("--only", nargs="*", type=int)
    parser.add_argument("--list", action="store_true")
    parser.add_argument("--every", type=int, default=1, help="every Nth mutant of each file, for a shorter sweep")
    parser.add_argument("--work", default=os.path.join(ROOT, "build", "mutation"))
    parser.add_argument("--jobs", default=str(os.cpu_count() or 2))
    args = parser.parse_args()
    args.work = os.path.abspath(args.work)

    mutants = [m for path in args.files for k, m in enumerate(mutants_of(path)) if k % args.every == 0]
    chosen = [(i, m) for i, m in enumerate(mutants) if not args.only or i in args.only]
    if args.list:
        for i, m in chosen:
            print("%4d  %s" % (i, describe(m)))
        return 0

    # A copy of the tracked tree: the worktree is never touched.
    tree = os.path.join(args.work, "src")
    if os.path.exists(args.work) and not os.path.exists(os.path.join(args.work, "build", "unit_tests")):
        shutil.rmtree(args.work)  # a copy whose build never finished
    build = os.path.join(args.work, "build")
    files = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, stdout=subprocess.PIPE, check=True).stdout
    for name in files.decode().split("\0"):
        if not name or not os.path.isfile(os.path.join(ROOT, name)):
            continue
        target = os.path.join(tree, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if not os.path.exists(target) or open(target, "rb").read() != open(os.path.join(ROOT, name), "rb").read():
            shutil.copy2(os.path.join(ROOT, name), target)
    if not os.path.exists(os.path.join(build, "CMakeCache.txt")):
        subprocess.run(["cmake", "-S", tree, "-B", build, "-DCMAKE_BUILD_TYPE=Debug"], check=True,
                       stdout=subprocess.DEVNULL)
    build_cmd = ["cmake", "--build", build, "-j", args.jobs, "--target", "unit_tests"]
    test_cmd = [os.path.join(build, "unit_tests"), "--gtest_filter=" + TEST_FILTER, "--gtest_brief=1"]
    code, output = run(build_cmd, tree, 1800)
    if code != 0:
        if fresh:
            print(output)
            return 1
        # The tree moved on since the copy was built (files added, removed, renamed): build it afresh.
        shutil.rmtree(args.work)
        return main(fresh=True)
    code, output = run(test_cmd, tree, 600)
    if code != 0:
        print("the unmutated tree fails its tests:\n" + output)
        return 1

    survivors, by_compiler, by_tests = [], 0, 0
    started = time.time()
    for i, mutant in chosen:
        path = mutant[0]
        original = open(os.path.join(tree, path), encoding="utf-8").read()
        try:
            apply(tree, mutant)
            code, output = run(build_cmd, tree, 1800)
            if code != 0:
                by_compiler += 1
                verdict = "killed (does not build)"
            else:
                code, output = run(test_cmd, tree, 120)
                if code == 0:
                    survivors.append((i, mutant))
                    verdict = "SURVIVED"
                else:
                    by_tests += 1
                    failed = re.findall(r"\[  FAILED  \] (\S+)", output)
                    verdict = "killed by " + (failed[0] if failed else "a timeout or crash")
        finally:
            open(os.path.join(tree, path), "w", encoding="utf-8").write(original)
        print("%4d  %-70s %s" % (i, describe(mutant), verdict), flush=True)
    # The tree as it was, so the next sweep starts from a built copy.
    run(build_cmd, tree, 1800)

    print("\n%d mutants in %.0f s: %d killed by the tests, %d do not build, %d survived" %
          (len(chosen), time.time() - started, by_tests, by_compiler, len(survivors)))
    for i, mutant in survivors:
        print("  survived %4d  %s" % (i, describe(mutant)))
    return 0 if not survivors else 2


if __name__ == "__main__":
    sys.exit(main())
