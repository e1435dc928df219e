#!/usr/bin/env bash
# Packages the extension with the project's version: a copy of editors/vscode
# in WORK, @vscode/vsce installed there by npm (its scripts not run), the
# .vsix into OUT, then checked.
# usage: package_vsix.sh WORK OUT
set -euo pipefail
work=$1 out=$2
here=$(cd "$(dirname "$0")" && pwd)
vsce_version=2.32.0  # the last that runs on Debian 12's Node 18
version=$(sed -n 's/^project(diy2lvb VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
[[ $version == *.*.* ]] || version=$version.0

mkdir -p "$work" "$out"
work=$(cd "$work" && pwd)
rm -rf "$work/extension"
cp -r "$here" "$work/extension"
vsce=$work/tools/node_modules/.bin/vsce
[[ -x $vsce ]] || npm install --no-audit --no-fund --ignore-scripts --omit=optional --prefix "$work/tools" \
  "@vscode/vsce@$vsce_version" >/dev/null
vsix=$(cd "$out" && pwd)/diy2lvb-$version.vsix
(cd "$work/extension" && npm pkg set "version=$version" &&
  "$vsce" package --no-dependencies --skip-license --allow-missing-repository -o "$vsix")
python3 "$here/check_vsix.py" "$vsix" "$version"
