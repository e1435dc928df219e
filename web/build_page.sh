#!/usr/bin/env bash
# The page into OUT: the editor bundled by esbuild from the packages the
# committed lock file names (npm ci into WORK, never into the tree), the
# worker with the core joined in front of it, and the templates.
# usage: build_page.sh WORK CORE OUT   (CORE: the built diy2lvb-core.js)
set -euo pipefail
work=$1 core=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
mkdir -p "$work" "$out"
npm_dir=$work/npm
# Installed again only when the lock file changed: offline after the first time.
if ! cmp -s "$here/package-lock.json" "$npm_dir/package-lock.json" || [[ ! -d $npm_dir/node_modules ]]; then
  rm -rf "$npm_dir" && mkdir -p "$npm_dir"
  cp "$here/package.json" "$here/package-lock.json" "$npm_dir/"
  (cd "$npm_dir" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error >/dev/null)
fi
esbuild=$npm_dir/node_modules/.bin/esbuild
export NODE_PATH=$npm_dir/node_modules
"$esbuild" "$here/editor/worker.js" --bundle --format=iife --minify --log-level=warning --outfile="$work/worker-code.js"
"$esbuild" "$here/editor/main.js" --bundle --format=iife --minify --log-level=warning --target=es2020 \
  --outfile="$out/page.js"
# A Worker cannot be started from a file beside a page opened from disk, so
# the page starts it from this text.
node -e '
const fs = require("fs");
const [core, code, target] = process.argv.slice(1);
const source = fs.readFileSync(core, "utf8") + "\n" + fs.readFileSync(code, "utf8");
fs.writeFileSync(target, "self.diy2lvbWorkerSource = " + JSON.stringify(source) + ";\n");
' "$core" "$work/worker-code.js" "$out/worker.js"
# The templates as their files bytes: the core reads them as it reads any description.
node -e '
const fs = require("fs");
const [target, ...pairs] = process.argv.slice(1);
const templates = [];
for (let i = 0; i < pairs.length; i += 3)
  templates.push({title: pairs[i], fileName: pairs[i + 1], bytes: fs.readFileSync(pairs[i + 2]).toString("base64")});
fs.writeFileSync(target, "self.diy2lvbTemplates = " + JSON.stringify(templates) + ";\n");
' "$out/templates.js" \
  "最简单的关卡（三波）" "新关卡.ini" "$here/templates/minimal.ini" \
  "示例关卡（examples/demo.ini）" "示例关卡.ini" "$root/examples/demo.ini" \
  "长关卡（examples/large.ini）" "长关卡.ini" "$root/examples/large.ini"
cp "$here/index.html" "$here/page.css" "$out/"
# The same page as one file, for the packages: an author double-clicks it,
# and nothing beside it can go missing.
node -e '
const fs = require("fs");
const path = require("path");
const [folder, target] = process.argv.slice(1);
const read = (name) => fs.readFileSync(path.join(folder, name), "utf8");
// Inside a script element nothing may close it early.
const script = (name) => "<script>" + read(name).replace(/<\/script/gi, "<\\/script") + "</script>";
let page = read("index.html");
page = page.replace(/<link rel="stylesheet" href="page.css">/, () => "<style>" + read("page.css") + "</style>");
for (const name of ["worker.js", "templates.js", "page.js"])
  page = page.replace(`<script src="${name}"></script>`, () => script(name));
if (/<script src=|<link rel="stylesheet"/.test(page)) throw new Error("a file of the page was left out");
fs.writeFileSync(target, page);
' "$out" "$out/关卡编辑器.html"
