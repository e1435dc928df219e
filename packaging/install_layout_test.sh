#!/usr/bin/env bash
# `cmake --install` into an empty prefix lays out exactly the files a user
# gets, and the installed lvbtool compiles the demo level to its reviewed bytes.
# usage: install_layout_test.sh BUILD_DIR SOURCE_DIR
set -eu
build=$1 source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null

expected=$( {
  printf '%s\n' bin/diy2lvb bin/lvbtool \
    share/man/man1/diy2lvb.1.gz share/man/man1/lvbtool.1.gz \
    share/man/zh_CN/man1/diy2lvb.1.gz share/man/zh_CN/man1/lvbtool.1.gz \
    share/bash-completion/completions/lvbtool \
    share/doc/diy2lvb/README.md share/doc/diy2lvb/docs/lvbtool.md share/doc/diy2lvb/docs/guide.zh.md share/doc/diy2lvb/copyright \
    share/doc/diy2lvb/changelog.gz \
    share/nvim/site/lua/lvbtool.lua
  (cd "$source/examples" && find . -type f | sed 's|^\./|share/doc/diy2lvb/examples/|')
} | LC_ALL=C sort)
got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [[ $got != "$expected" ]]; then
  echo "FAIL: the installed files differ from the expected layout:"
  diff <(echo "$expected") <(echo "$got") || true
  exit 1
fi
for program in diy2lvb lvbtool; do
  [[ -x $prefix/bin/$program ]] || { echo "FAIL: bin/$program is not executable"; exit 1; }
done

# The demo's reviewed bytes carry their time stamp in the first four bytes.
demo=$source/examples/demo.lvb
stamp=$(od -An -tu4 -N4 "$demo" | tr -d ' ')
"$prefix/bin/lvbtool" compile "$prefix/share/doc/diy2lvb/examples/demo.ini" -o "$prefix/demo.lvb" --timestamp "$stamp"
cmp "$demo" "$prefix/demo.lvb" || { echo "FAIL: the installed lvbtool compiles demo.ini to other bytes"; exit 1; }
echo "install layout checks passed"
