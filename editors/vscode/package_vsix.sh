#!/usr/bin/env bash
# Builds the extension from editors/vscode: npm installs exactly what
# package-lock.json names (its scripts not run) into WORK/npm, esbuild bundles
# extension.js with vscode-languageclient into WORK/dist/extension.js; then
# @vscode/vsce packages the bundle with the project's version into OUT and the
# package is checked. With a TARGET (win32-x64, linux-x64...) and an lvbtool,
# the .vsix is for that platform and carries the program in bin/.
# usage: package_vsix.sh bundle WORK
#        package_vsix.sh WORK OUT [TARGET LVBTOOL]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

bundle() {
  local work=$1 npm=$1/npm
  mkdir -p "$npm"
  cp "$here"/package.json "$here"/package-lock.json "$npm/"
  find "$here" -maxdepth 1 -name '*.js' ! -name '*.test.js' -exec cp {} "$npm/" \;
  # The lock file unchanged since the last install: the same modules.
  if ! cmp -s "$npm/package-lock.json" "$npm/node_modules/.installed-lock.json"; then
    (cd "$npm" && npm ci --ignore-scripts --no-audit --no-fund --prefer-offline --loglevel=error >/dev/null)
    cp "$npm/package-lock.json" "$npm/node_modules/.installed-lock.json"
  fi
  # VS Code 1.82 runs extensions on Node 18; `vscode` is the editor's own.
  "$npm/node_modules/.bin/esbuild" "$npm/extension.js" --bundle --platform=node --target=node18 --format=cjs \
    --external:vscode --log-level=warning --outfile="$work/dist/extension.js"
}

if [[ $1 == bundle ]]; then
  bundle "$(mkdir -p "$2" && cd "$2" && pwd)"
  exit 0
fi

work=$1 out=$2 target=${3-} lvbtool=${4-}
vsce_version=2.32.0  # the last that runs on Debian 12's Node 18
version=$(sed -n 's/^project(diy2lvb VERSION \([0-9.]*\).*/\1/p' "$here/../../CMakeLists.txt")
[[ $version == *.*.* ]] || version=$version.0

mkdir -p "$work" "$out"
work=$(cd "$work" && pwd)
bundle "$work"
stage=$work/stage${target:+-$target}
rm -rf "$stage"
mkdir -p "$stage/dist"
cp -r "$here/package.json" "$here/README.md" "$here/language-configuration.json" "$here/syntaxes" "$stage/"
cp "$here/../../LICENSE" "$stage/LICENSE"
cp "$work/dist/extension.js" "$stage/dist/"
# The stage holds only what ships; this tells vsce so.
echo "**/.*" > "$stage/.vscodeignore"
if [[ -n $target ]]; then
  mkdir -p "$stage/bin"
  program=lvbtool strip=strip
  [[ $target == win32-* ]] && program=lvbtool.exe strip=x86_64-w64-mingw32-strip
  cp "$lvbtool" "$stage/bin/$program"
  chmod 755 "$stage/bin/$program"
  # As the packages' programs are: without their symbols.
  if command -v "$strip" >/dev/null; then "$strip" "$stage/bin/$program"; fi
fi
vsce=$work/tools/node_modules/.bin/vsce
[[ -x $vsce ]] || npm install --no-audit --no-fund --ignore-scripts --omit=optional --prefix "$work/tools" \
  "@vscode/vsce@$vsce_version" >/dev/null
vsix=$(cd "$out" && pwd)/diy2lvb-${target:+$target-}$version.vsix
(cd "$stage" && npm pkg set "version=$version" && npm pkg delete dependencies devDependencies &&
  "$vsce" package --no-dependencies --allow-missing-repository ${target:+--target "$target"} \
    -o "$vsix" >/dev/null)
python3 "$here/stable_zip.py" "$vsix"
python3 "$here/check_vsix.py" "$vsix" "$version" ${target:+"$target"}
