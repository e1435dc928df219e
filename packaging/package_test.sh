#!/usr/bin/env bash
# What the packages in dist/ hold works: the Debian package's control data and
# files, its lvbtool compiling the demo level to the reviewed bytes; the zip's
# files, its guide as Windows opens it, its lvbtool.exe under Wine doing the
# same. With --install (root, a scratch machine), `dpkg -i` and `dpkg -r`
# leave no file behind.
# usage: package_test.sh [--install] DIST_DIR SOURCE_DIR
set -u
install=0
if [[ ${1-} == --install ]]; then install=1; shift; fi
dist=$(cd "$1" && pwd) source=$(cd "$2" && pwd)
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^project(diy2lvb VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
[[ -n $version ]] || { echo "FAIL: no project version in CMakeLists.txt"; exit 1; }
# VS Code wants three numbers.
vsix_version=$version
[[ $vsix_version == *.*.* ]] || vsix_version=$version.0
deb=$dist/diy2lvb_${version}_amd64.deb
zip=$dist/diy2lvb-${version}-win64.zip
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The page opens from where it lies: one file, nothing it loads beside it.
page_is_whole() {
  [[ -f $1 ]] || { fail "$2 page is missing"; return; }
  ! grep -qE '<script src=|<link rel="stylesheet"' "$1" || fail "$2 page loads files beside it"
  grep -q 'diy2lvbWorkerSource' "$1" || fail "$2 page holds no core"
}

# The demo's reviewed bytes carry their time stamp in the first four bytes.
demo=$source/examples/demo.lvb
stamp=$(od -An -tu4 -N4 "$demo" | tr -d ' ')

# diy2lvb stamps the current time, and the checksum is seeded with it: the
# bytes between the two are what must match.
same_level() {
  local size
  size=$(stat -c %s "$demo")
  [[ -f $1 && $(stat -c %s "$1") == "$size" ]] &&
    cmp -s <(head -c $((size - 4)) "$demo" | tail -c +5) <(head -c $((size - 4)) "$1" | tail -c +5)
}

examples=$(cd "$source/examples" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)

# --- the Debian package
if [[ ! -f $deb ]]; then
  fail "$deb is missing"
else
  for field in Package Version Architecture Maintainer Depends Section Description; do
    value=$(dpkg-deb -f "$deb" "$field" 2>/dev/null)
    [[ -n $value ]] || fail "the Debian package has no $field"
  done
  [[ $(dpkg-deb -f "$deb" Package) == diy2lvb ]] || fail "the Debian package is not named diy2lvb"
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "the Debian package's version is not $version"
  [[ $(dpkg-deb -f "$deb" Depends) == *libstdc++6* ]] || fail "the Debian package does not depend on libstdc++6"

  # Owners and modes: everything root's, programs and folders 755, the rest 644.
  listing=$(dpkg-deb -c "$deb")
  odd=$(awk '$2 != "root/root" ||
             ($1 !~ /^(-rw-r--r--|-rwxr-xr-x|drwxr-xr-x)$/)' <<< "$listing")
  [[ -z $odd ]] || fail "entries of the Debian package with other owners or modes:"$'\n'"$odd"
  execs=$(awk '$1 == "-rwxr-xr-x" { print $6 }' <<< "$listing")
  [[ $execs == $'./usr/bin/diy2lvb\n./usr/bin/lvbtool' ]] || fail "the executable files are not the two programs: $execs"

  expected=$( {
    printf '%s\n' usr/bin/diy2lvb usr/bin/lvbtool \
      usr/share/man/man1/diy2lvb.1.gz usr/share/man/man1/lvbtool.1.gz \
      usr/share/man/zh_CN/man1/diy2lvb.1.gz usr/share/man/zh_CN/man1/lvbtool.1.gz \
      usr/share/bash-completion/completions/lvbtool \
      usr/share/doc/diy2lvb/README.md usr/share/doc/diy2lvb/docs/lvbtool.md usr/share/doc/diy2lvb/docs/guide.zh.md \
      usr/share/doc/diy2lvb/copyright usr/share/doc/diy2lvb/changelog.gz \
      usr/share/nvim/site/lua/lvbtool.lua "usr/share/diy2lvb/diy2lvb-$version.vsix" usr/share/diy2lvb/关卡编辑器.html
    sed 's|^|usr/share/doc/diy2lvb/examples/|' <<< "$examples"
  } | LC_ALL=C sort)
  root=$work/deb
  dpkg-deb -x "$deb" "$root"
  got=$(cd "$root" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  [[ $got == "$expected" ]] || fail "the Debian package's files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$got"))"

  if [[ -x $root/usr/bin/lvbtool ]]; then
    [[ $("$root/usr/bin/lvbtool" --version) == "lvbtool $version "* ]] || fail "the packaged lvbtool is not version $version"
    "$root/usr/bin/lvbtool" compile "$root/usr/share/doc/diy2lvb/examples/demo.ini" -o "$work/deb-demo.lvb" --timestamp "$stamp" &&
      cmp -s "$demo" "$work/deb-demo.lvb" || fail "the packaged lvbtool compiles demo.ini to other bytes"
    printf '%s\n%s\n' "$root/usr/share/doc/diy2lvb/examples/demo.ini" "$work/deb-dialogue.lvb" |
      "$root/usr/bin/diy2lvb" >/dev/null
    same_level "$work/deb-dialogue.lvb" || fail "the packaged diy2lvb compiles demo.ini to other bytes"
    for page in man1/diy2lvb man1/lvbtool zh_CN/man1/diy2lvb zh_CN/man1/lvbtool; do
      zcat "$root/usr/share/man/$page.1.gz" | grep -q "^\.TH .* \"diy2lvb $version\"" ||
        fail "$page.1 does not name version $version"
    done
  fi
  if [[ -f $root/usr/share/diy2lvb/diy2lvb-$version.vsix ]]; then
    python3 "$source/editors/vscode/check_vsix.py" "$root/usr/share/diy2lvb/diy2lvb-$version.vsix" "$vsix_version" >/dev/null ||
      fail "the Debian package's .vsix is not as expected (for every platform, lvbtool from PATH)"
  fi
  cmp -s "$source/editors/nvim/lvbtool.lua" "$root/usr/share/nvim/site/lua/lvbtool.lua" ||
    fail "the Debian package's Neovim setup is not editors/nvim/lvbtool.lua"
  # The licence as Debian's machine-readable copyright, with LICENSE's own words.
  grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$root/usr/share/doc/diy2lvb/copyright" &&
    grep -q '^License: Expat$' "$root/usr/share/doc/diy2lvb/copyright" &&
    diff <(sed -n '/^Permission/,$p' "$source/LICENSE") \
         <(sed -n '/^ Permission/,$p' "$root/usr/share/doc/diy2lvb/copyright" | sed 's/^ \.$//; s/^ //') >/dev/null ||
    fail "the Debian package's copyright is not LICENSE in Debian's form"
  if command -v lintian >/dev/null; then
    # Root is what CI runs as; lintian only warns about it.
    tags=$(lintian --fail-on error "$deb" 2>&1)
    status=$?
    tags=$(grep -v 'running with root privileges' <<< "$tags")
    [[ $status == 0 ]] || fail "lintian finds errors in the Debian package:"$'\n'"$tags"
    [[ -z $tags ]] && echo "lintian: no errors or warnings" || echo "lintian: $tags"
  else
    echo "lintian not found: the Debian package's policy check is skipped"
  fi
  page_is_whole "$root/usr/share/diy2lvb/关卡编辑器.html" "the Debian package's"
fi

# --- the Windows zip
if [[ ! -f $zip ]]; then
  fail "$zip is missing"
else
  top=diy2lvb-${version}-win64
  expected=$( {
    printf '%s\n' "$top/diy2lvb.exe" "$top/lvbtool.exe" "$top/使用说明.txt" "$top/LICENSE.txt" "$top/关卡编辑器.html" \
      "$top/editors/diy2lvb-$version.vsix" "$top/editors/nvim/lvbtool.lua"
    sed "s|^|$top/examples/|" <<< "$examples"
  } | LC_ALL=C sort)
  got=$(unzip -Z1 "$zip" | grep -v '/$' | LC_ALL=C sort)
  [[ $got == "$expected" ]] || fail "the zip's files differ:"$'\n'"$(diff <(echo "$expected") <(echo "$got"))"
  [[ $(unzip -Z1 "$zip" | grep -v '/$') == "$expected" ]] || fail "the zip's entries are not in name order"
  cmp -s <(unzip -p "$zip" "$top/LICENSE.txt") "$source/LICENSE" || fail "the zip's LICENSE.txt is not LICENSE"
  (cd "$work" && unzip -q "$zip") || fail "unzip $zip failed"
  guide=$work/$top/使用说明.txt
  if [[ ! -f $guide ]]; then
    fail "the zip holds no 使用说明.txt"
  else
    [[ $(head -c 3 "$guide" | od -An -tx1 | tr -d ' ') == efbbbf ]] || fail "使用说明.txt does not start with a UTF-8 byte-order mark"
    lone=$(tr -d '\r' < "$guide" | wc -l)
    pairs=$(grep -c $'\r$' "$guide")
    [[ $lone -gt 0 && $lone == "$pairs" ]] || fail "使用说明.txt has line ends other than CRLF"
    iconv -f UTF-8 -t UTF-16 "$guide" >/dev/null 2>&1 || fail "使用说明.txt is not UTF-8"
  fi
  page_is_whole "$work/$top/关卡编辑器.html" "the zip's"
  vsix=$work/$top/editors/diy2lvb-$version.vsix
  if [[ -f $vsix ]]; then
    python3 "$source/editors/vscode/check_vsix.py" "$vsix" "$vsix_version" win32-x64 >/dev/null ||
      fail "the zip's .vsix is not as expected (for win32-x64, carrying lvbtool.exe)"
  fi
  exe=$work/$top/lvbtool.exe
  if [[ ! -f $exe ]]; then
    fail "the zip holds no lvbtool.exe"
  else
    if command -v wine >/dev/null; then
      wine() { "$source/tests/wine_fixed_layout.sh" "$@"; }
      # Relative paths: the Windows program sees them as they are.
      (cd "$work/$top" && WINEDEBUG=-all LC_ALL=zh_CN.UTF-8 wine lvbtool.exe compile examples/demo.ini \
         -o demo.lvb --timestamp "$stamp" </dev/null) &&
        cmp -s "$demo" "$work/$top/demo.lvb" || fail "the zip's lvbtool.exe compiles demo.ini to other bytes"
      (cd "$work/$top" && printf 'examples\\demo.ini\r\ndialogue.lvb\r\n' |
         WINEDEBUG=-all LC_ALL=zh_CN.UTF-8 wine diy2lvb.exe >/dev/null)
      same_level "$work/$top/dialogue.lvb" || fail "the zip's diy2lvb.exe compiles demo.ini to other bytes"
      exe_version=$(cd "$work/$top" && WINEDEBUG=-all wine lvbtool.exe --version </dev/null | tr -d '\r')
      [[ $exe_version == "lvbtool $version "* ]] || fail "the zip's lvbtool.exe is not version $version: $exe_version"
    else
      echo "wine not found: the zip's lvbtool.exe is not run"
    fi
    for program in diy2lvb lvbtool; do
      # Static: no DLL beyond those every Windows has.
      dlls=$(objdump -p "$work/$top/$program.exe" 2>/dev/null | sed -n 's/^\tDLL Name: //p' |
             grep -viE '^(kernel32|msvcrt|user32|advapi32|shell32|ucrtbase|api-ms-win-.*)\.dll$')
      [[ -z $dlls ]] || fail "$program.exe needs $dlls"
    done
  fi
fi

# --- the guide names the editor files where the packages put them
for said in '/usr/share/diy2lvb/diy2lvb-版本.vsix' '/usr/share/nvim/site/lua/' \
            'editors\diy2lvb-版本.vsix' 'editors\nvim\lvbtool.lua' '/usr/share/diy2lvb/关卡编辑器.html' '关卡编辑器.html'; do
  grep -qF -- "$said" "$source/docs/guide.zh.md" || fail "the guide does not name $said"
done

# --- what the guide names is in the package it names
if [[ -d $work/deb && -d $work/$top ]]; then
  faults=$(python3 "$source/packaging/guide_mentions.py" "$source/docs/guide.zh.md" "$version" "$work/deb" "$work/$top") ||
    fail "the guide names what the packages lack:"$'\n'"$faults"
fi

# --- install and remove (changes the machine: only where asked)
if [[ $install == 1 && -f $deb ]]; then
  paths=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|; s|/$||' | grep -v '^$')
  before=$(while read -r p; do [[ -e $p ]] && echo "$p"; done <<< "$paths")
  if dpkg -i "$deb" >/dev/null; then
    [[ $(lvbtool --version) == "lvbtool $version "* ]] || fail "the installed lvbtool is not on PATH or not version $version"
    dpkg -r diy2lvb >/dev/null || fail "dpkg -r diy2lvb failed"
    after=$(while read -r p; do [[ -e $p ]] && echo "$p"; done <<< "$paths")
    [[ $after == "$before" ]] || fail "dpkg -r left these behind:"$'\n'"$(comm -13 <(echo "$before") <(echo "$after"))"
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' diy2lvb 2>/dev/null)
    [[ -z $status || $status == "un "* || $status == "n "* ]] || fail "dpkg still knows diy2lvb as '$status'"
  else
    fail "dpkg -i $deb failed"
  fi
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures package check(s) failed"
  exit 1
fi
echo "package checks passed"
