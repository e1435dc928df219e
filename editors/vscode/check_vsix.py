#!/usr/bin/env python3
"""Checks a packaged extension: the files it must hold, none it must not, a
bundle that needs no module but VS Code's, and a manifest that declares the
language, the grammar, the GBK default, the commands and the version it was
built for. With a TARGET, the package is for that platform and carries lvbtool.
usage: check_vsix.py EXTENSION.vsix VERSION [TARGET]"""
import json
import re
import sys
import zipfile

path, version = sys.argv[1], sys.argv[2]
target = sys.argv[3] if len(sys.argv) > 3 else ""
vsix = zipfile.ZipFile(path)
names = set(vsix.namelist())
problems = []
program = ("extension/bin/lvbtool.exe" if target.startswith("win32") else "extension/bin/lvbtool") if target else ""
for needed in ["extension/package.json", "extension/dist/extension.js",
               "extension/language-configuration.json", "extension/syntaxes/diy2lvb.tmLanguage.json",
               "extension/README.md", "extension/LICENSE.txt", "extension.vsixmanifest"] + ([program] if program else []):
    if needed not in names:
        problems.append("missing " + needed)
for name in names:
    if name.endswith((".test.js", ".py", ".sh", "package-lock.json")) or "node_modules" in name or \
            (name.startswith("extension/bin/") and name != program) or \
            (name.endswith(".js") and name != "extension/dist/extension.js"):
        problems.append("should not hold " + name)
if program in names and not (vsix.getinfo(program).external_attr >> 16) & 0o111:
    problems.append(program + " is not executable")

bundle = vsix.read("extension/dist/extension.js").decode("utf-8") if "extension/dist/extension.js" in names else ""
required = set(re.findall(r"""\brequire\(["']([^"']+)["']\)""", bundle))
builtin = {"vscode", "child_process", "crypto", "events", "fs", "net", "os", "path", "url", "util", "assert",
           "stream", "buffer", "string_decoder", "timers", "tty"}
for module in sorted(required - builtin):
    if not module.startswith("node:"):
        problems.append("the bundle needs the module %r" % module)
if "LanguageClient" not in bundle:
    problems.append("vscode-languageclient is not in the bundle")
manifest_xml = vsix.read("extension.vsixmanifest").decode("utf-8") if "extension.vsixmanifest" in names else ""
if target and 'TargetPlatform="%s"' % target not in manifest_xml:
    problems.append("the manifest is not for %s" % target)
if not target and "TargetPlatform=" in manifest_xml:
    problems.append("a package for every platform names a platform")

manifest = json.loads(vsix.read("extension/package.json"))
contributes = manifest.get("contributes", {})
if manifest.get("version") != version:
    problems.append("version %r, expected %r" % (manifest.get("version"), version))
if [l.get("id") for l in contributes.get("languages", [])] != ["diy2lvb"]:
    problems.append("no diy2lvb language")
if not any(g.get("language") == "diy2lvb" for g in contributes.get("grammars", [])):
    problems.append("no grammar for diy2lvb")
if contributes.get("configurationDefaults", {}).get("[diy2lvb]", {}).get("files.encoding") != "gbk":
    problems.append("files.encoding is not gbk by default")
for command in ["diy2lvb.switchLanguage", "diy2lvb.restartServer"]:
    if not any(c.get("command") == command for c in contributes.get("commands", [])):
        problems.append("no command " + command)
if manifest.get("main") != "./dist/extension.js":
    problems.append("main is %r, not the bundle" % manifest.get("main"))
if manifest.get("dependencies"):
    problems.append("the manifest names dependencies that the bundle holds")
for grammar in contributes.get("grammars", []):
    json.loads(vsix.read("extension/" + grammar["path"].lstrip("./")))

for p in problems:
    print("FAIL: %s: %s" % (path, p))
if problems:
    sys.exit(1)
print("%s: %d files, the manifest as expected" % (path, len(names)))
