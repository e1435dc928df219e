#!/usr/bin/env python3
"""Runs every shell session the README shows ("$ " lines in its code blocks), as written, in
a fresh copy of the tree, one shell for all of them in order, and compares what each command
prints with the lines the README shows after it. A line "..." ends the comparison for its
command. At `make run` the README shows the dialogue as a terminal does: the text after each
prompt is what is typed. A command may fail only where the README shows `echo $?` next."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

PROMPT_END = "："  # the dialogue's prompts end in a full-width colon


def sessions(readme):
    """[(command, [shown lines])] for each code block that has "$ " lines."""
    for block in re.findall(r"^```[^\n]*\n(.*?)^```", readme, re.S | re.M):
        commands = []
        for line in block.splitlines():
            if line.startswith("$ "):
                commands.append((line[2:], []))
            elif line.strip() != "$" and commands:
                commands[-1][1].append(line)
        if commands:
            yield commands


def fresh_copy(source, target):
    """The files a fresh clone has (tracked, or new and not ignored), without builds."""
    listed = subprocess.run(["git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                            capture_output=True)
    if listed.returncode == 0:
        for name in sorted(set(listed.stdout.decode().split("\0")) - {""}):
            path = os.path.join(source, name)
            if os.path.isfile(path):
                os.makedirs(os.path.dirname(os.path.join(target, name)), exist_ok=True)
                shutil.copy2(path, os.path.join(target, name))
    else:
        shutil.copytree(source, target, dirs_exist_ok=True, ignore=shutil.ignore_patterns(".git", "build", "dist"))


def dialogue(shown):
    """What `make run` prints before its prompts, the prompts, and the answers typed at them."""
    before, prompts, answers = [], "", []
    for line in shown:
        if PROMPT_END in line:
            prompt, _, typed = line.rpartition(PROMPT_END)
            prompts += prompt + PROMPT_END
            answers.append(typed)
        else:
            before.append(line)
    return before, prompts, answers


def script(commands):
    # Each command's end marker also opens the next, so `echo $?` sees the status before it.
    lines = ["exec </dev/null", "printf '\\036<0>\\n'"]
    for i, (command, shown) in enumerate(commands):
        if command.strip() == "make run":
            answers = "\n".join(dialogue(shown)[2])
            lines.append(f"{command} <<'ANSWERS'\n{answers}\nANSWERS")
        else:
            lines.append(command)
        lines.append(f"__status=$?; printf '\\n\\037<{i}> %d\\n\\036<{i + 1}>\\n' $__status; (exit $__status)")
    return "\n".join(lines) + "\n"


def mismatch(command, shown, output):
    """Why `output` is not what the README shows, or None."""
    if command.strip() == "make run":
        before, prompts, _ = dialogue(shown)
        wanted = "".join(line + "\n" for line in before) + prompts
        return None if output == wanted else f"shows {wanted!r}, prints {output!r}"
    printed = output.split("\n")
    if printed and printed[-1] == "":
        printed.pop()
    for n, line in enumerate(shown):
        if line.strip() == "...":
            return None
        if n >= len(printed) or printed[n] != line:
            return f"line {n + 1}: shows {line!r}, prints {printed[n] if n < len(printed) else 'nothing'!r}"
    if len(printed) > len(shown):
        return f"prints more than it shows: {printed[len(shown)]!r}"
    return None


def main():
    source = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    with open(os.path.join(source, "README.md"), encoding="utf-8") as f:
        commands = [c for session in sessions(f.read()) for c in session]
    if not commands:
        print("README.md shows no commands")
        return 1
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    env["LC_ALL"] = "C.UTF-8"
    with tempfile.TemporaryDirectory(prefix="diy2lvb-readme-") as work:
        clone = os.path.join(work, "diy2lvb")
        fresh_copy(source, clone)
        run = subprocess.run(["bash", "-c", script(commands)], cwd=clone, env=env, capture_output=True)
    out = run.stdout.decode("utf-8", "replace")
    failures = 0
    for i, (command, shown) in enumerate(commands):
        found = re.search(f"\x1e<{i}>\n(.*?)\n\x1f<{i}> (\\d+)\n", out, re.S)
        if not found:
            print(f"FAIL $ {command}: did not run to its end\n{run.stderr.decode('utf-8', 'replace')[-2000:]}")
            return 1
        output, status = found.group(1), int(found.group(2))
        problem = mismatch(command, shown, output)
        next_checks_status = i + 1 < len(commands) and commands[i + 1][0].strip() == "echo $?"
        if problem is None and status != 0 and not next_checks_status:
            problem = f"exit status {status}"
        print(("FAIL" if problem else "ok  ") + f" $ {command}" + (f": {problem}" if problem else ""))
        failures += problem is not None
    if failures:
        print(run.stderr.decode("utf-8", "replace")[-2000:])
    print(f"{len(commands) - failures} of {len(commands)} README commands run as shown")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
