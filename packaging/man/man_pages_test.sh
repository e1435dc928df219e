#!/usr/bin/env bash
# The man pages: groff reads them without a warning, and lvbtool.1 describes,
# as an item of its own, every command and option that `lvbtool --help` (and
# each command's --help) shows.
# usage: man_pages_test.sh LVBTOOL LVBTOOL_PAGE OTHER_PAGE...
set -u
tool=$1 page=$2
failures=0

if command -v groff >/dev/null; then
  for p in "${@:2}"; do
    # groff cannot break or adjust a run of Chinese without blanks; man shows it all the same.
    quiet=()
    [[ $p == */zh_CN/* ]] && quiet=(-Wbreak)
    warnings=$(groff -man -ww "${quiet[@]}" -z -Tutf8 "$p" 2>&1)
    if [[ -n $warnings ]]; then
      echo "FAIL: groff warns on $p:"
      echo "$warnings"
      failures=$((failures + 1))
    fi
  done
else
  echo "groff not found: the warning check is skipped"
fi

# The lines that name an item (the line after each .TP), with roff's \- as -.
tags=$(awk 'tp { print; tp = 0 } /^\.TP/ { tp = 1 }' "$page" | sed 's/\\-/-/g')

help=$(LANGUAGE=en "$tool" --help)
commands=$(sed -n '/^commands:/,/^$/s/^  \([a-z][a-z0-9-]*\).*/\1/p' <<< "$help")
[[ -n $commands ]] || { echo "FAIL: no commands found in lvbtool --help"; exit 1; }
for command in $commands; do
  help+=$'\n'$(LANGUAGE=en "$tool" "$command" --help)
  if ! grep -qE "^\.[BIR]* *\"?$command([^a-z-]|$)" <<< "$tags"; then
    echo "FAIL: the command '$command' has no item in $page"
    failures=$((failures + 1))
  fi
done

options=$( {
  grep -oE -- '--[a-z][a-z0-9-]*' <<< "$help"
  grep -oE -- '(^|[[:space:][(,])-[A-Za-z]([]=,[:space:]]|$)' <<< "$help" | grep -oE -- '-[A-Za-z]'
} | sort -u)
for option in $options; do
  if ! grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<< "$tags"; then
    echo "FAIL: the option '$option' of lvbtool --help is not described in $page (add an item to packaging/man/lvbtool.1.in)"
    failures=$((failures + 1))
  fi
done

if ((failures)); then
  echo "$failures man page checks failed"
  exit 1
fi
echo "man page checks passed"
