#!/usr/bin/env bash
# Loads the lvbtool completion into bash and completes command lines against
# a real lvbtool: commands, options, option values and files by command.
# usage: completion_test.sh COMPLETION_SCRIPT LVBTOOL
set -u
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
tool_dir=$(cd "$(dirname "$2")" && pwd)
PATH=$tool_dir:$PATH
# shellcheck source=/dev/null
source "$script"
complete -p lvbtool >/dev/null || { echo "FAIL: the script registers no completion for lvbtool"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
mkdir sub
touch a.ini B.INI 'with space.ini' c.lvb notes.txt sub/d.ini

failures=0
# check "WORDS" "EXPECTED": completes the last word of WORDS (a trailing space
# starts a new, empty word) and compares the sorted replies with EXPECTED.
check() {
  local line=$1 expected=$2 got
  read -r -a COMP_WORDS <<< "$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  _lvbtool
  got=$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd'|')
  if [[ $got != "$expected" ]]; then
    echo "FAIL: '$line' completes to '$got', expected '$expected'"
    failures=$((failures + 1))
  fi
}
# contains "WORDS" "WORD...": each WORD is among the replies.
contains() {
  local line=$1 w
  shift
  read -r -a COMP_WORDS <<< "$line"
  [[ $line == *' ' ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _lvbtool
  for w in "$@"; do
    if ! printf '%s\n' "${COMPREPLY[@]}" | grep -qxF -- "$w"; then
      echo "FAIL: '$line' does not offer '$w' (offers: ${COMPREPLY[*]})"
      failures=$((failures + 1))
    fi
  done
}

contains 'lvbtool ' compile dump decompile lint chart lsp
check 'lvbtool co' 'compile'
check 'lvbtool de' 'decompile'
check 'lvbtool --v' '--version'
check 'lvbtool compile ' 'B.INI|a.ini|sub|with space.ini'
check 'lvbtool lint a' 'a.ini'
check 'lvbtool lint sub/' 'sub/d.ini'
check 'lvbtool dump ' 'c.lvb|sub'
check 'lvbtool decompile ' 'c.lvb|sub'
check 'lvbtool names ' 'difficulties|plants|scenes|zombies'
check 'lvbtool names z' 'zombies'
contains 'lvbtool compile -' --output --timestamp --help
check 'lvbtool compile --t' '--timestamp'
check 'lvbtool dump --j' '--json'
check 'lvbtool compile a.ini -o ' 'c.lvb|sub'
check 'lvbtool compile a.ini --output ' 'c.lvb|sub'
check 'lvbtool compile a.ini --output = ' 'c.lvb|sub'
check 'lvbtool decompile c.lvb -o ' 'B.INI|a.ini|sub|with space.ini'
check 'lvbtool compile a.ini --timestamp ' ''
check 'lvbtool dump --json ' 'c.lvb|sub'
check 'lvbtool chart ' 'B.INI|a.ini|c.lvb|sub|with space.ini'
check 'lvbtool chart a.ini -o ' 'sub'

if ((failures)); then
  echo "$failures completion checks failed"
  exit 1
fi
echo "completion checks passed"
