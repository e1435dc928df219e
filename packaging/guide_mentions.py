#!/usr/bin/env python3
"""The files the authors' guide names, against what the packages hold: every program, page,
folder or file of the release the guide points an author to must be in the package it names
(the zip's folder for a Windows path or a program's .exe, the Debian package for a /usr path or
a man page, both for the examples and a bare file name), and the guide names nothing of the
source tree (make, dist/, docs/), which neither package holds. Prints each fault; exit status 1
when there is one.
usage: guide_mentions.py GUIDE VERSION DEB_ROOT ZIP_ROOT"""
import os
import re
import sys

# Files of the author's own that the guide names as examples, not as parts of the release.
OWN_FILES = {"init.lua"}
SOURCE_TREE = re.compile(r"^(make\b|dist/|build/|docs/|editors/vscode|tools/|\.\./)")


def mentions(guide):
    """Code spans, and file names with a release file's extension anywhere in the text."""
    found = set(re.findall(r"`([^`\n]+)`", guide))
    found |= set(re.findall(r"[\w.\\/%-]+\.(?:exe|vsix|html|txt|md|lua)\b", guide))
    return found


def anywhere(root, name):
    for _, _, files in os.walk(root):
        if name in files:
            return True
    return False


def check(guide, version, deb, zip_root):
    faults = []
    for mention in sorted(mentions(guide)):
        m = mention.replace("版本", version).strip()
        if SOURCE_TREE.search(m):
            faults.append(f"names the source tree, which no package holds: {mention}")
            continue
        page = re.fullmatch(r"man (?:-L (\S+) )?([a-z0-9]+)", m)
        if page:
            section = f"usr/share/man/{page.group(1)}/man1" if page.group(1) else "usr/share/man/man1"
            if not os.path.isfile(os.path.join(deb, section, page.group(2) + ".1.gz")):
                faults.append(f"names a man page the Debian package lacks: {mention}")
            continue
        if m.startswith("/usr/"):
            if not os.path.exists(os.path.join(deb, m[1:])):
                faults.append(f"names a path the Debian package lacks: {mention}")
            continue
        if re.match(r"^(editors|examples)[\\/]", m):
            relative = m.replace("\\", "/").rstrip("/")
            if not os.path.exists(os.path.join(zip_root, relative)):
                faults.append(f"names a file the zip lacks: {mention}")
            if m.startswith("examples/") and not os.path.exists(os.path.join(deb, "usr/share/doc/diy2lvb", relative)):
                faults.append(f"names an example the Debian package lacks: {mention}")
            continue
        if re.fullmatch(r"[\w.-]+\.exe", m):
            if not os.path.isfile(os.path.join(zip_root, m)):
                faults.append(f"names a program the zip lacks: {mention}")
            continue
        if re.fullmatch(r"[\w.-]+\.(vsix|html|txt|md|lua)", m) and m not in OWN_FILES:
            if not anywhere(zip_root, m) and not anywhere(deb, m):
                faults.append(f"names a file neither package holds: {mention}")
    return faults


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.split("usage: ")[1])
    guide_path, version, deb, zip_root = sys.argv[1:]
    with open(guide_path, encoding="utf-8") as f:
        faults = check(f.read(), version, deb, zip_root)
    for fault in faults:
        print(f"{os.path.basename(guide_path)} {fault}")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
