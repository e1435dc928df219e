#!/usr/bin/env python3
"""Checks a packaged extension: the files it must hold, none it must not, and
a manifest that declares the language, the grammar, the GBK default, the
switch command and the version it was built for.
usage: check_vsix.py EXTENSION.vsix VERSION"""
import json
import sys
import zipfile

path, version = sys.argv[1], sys.argv[2]
names = set(zipfile.ZipFile(path).namelist())
problems = []
for needed in ["extension/package.json", "extension/extension.js", "extension/lsp_connection.js",
               "extension/language-configuration.json", "extension/syntaxes/diy2lvb.tmLanguage.json",
               "extension/README.md", "extension.vsixmanifest"]:
    if needed not in names:
        problems.append("missing " + needed)
for name in names:
    if name.endswith((".test.js", ".py", ".sh")) or "node_modules" in name:
        problems.append("should not hold " + name)

manifest = json.loads(zipfile.ZipFile(path).read("extension/package.json"))
contributes = manifest.get("contributes", {})
if manifest.get("version") != version:
    problems.append("version %r, expected %r" % (manifest.get("version"), version))
if [l.get("id") for l in contributes.get("languages", [])] != ["diy2lvb"]:
    problems.append("no diy2lvb language")
if not any(g.get("language") == "diy2lvb" for g in contributes.get("grammars", [])):
    problems.append("no grammar for diy2lvb")
if contributes.get("configurationDefaults", {}).get("[diy2lvb]", {}).get("files.encoding") != "gbk":
    problems.append("files.encoding is not gbk by default")
if not any(c.get("command") == "diy2lvb.switchLanguage" for c in contributes.get("commands", [])):
    problems.append("no switch command")
for grammar in contributes.get("grammars", []):
    json.loads(zipfile.ZipFile(path).read("extension/" + grammar["path"].lstrip("./")))

for p in problems:
    print("FAIL: %s: %s" % (path, p))
if problems:
    sys.exit(1)
print("%s: %d files, the manifest as expected" % (path, len(names)))
