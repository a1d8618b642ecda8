#!/usr/bin/env bash
# Checks the man pages: each one passes the linters (mandoc -T lint, groff -ww)
# and renders with man -l without a complaint, and the options of tvx6502, tvk
# and tvr are the same in their man page and in docs/programs.md.
#   man_pages_test.sh <source folder>
set -u
src=$1
fail=0
bad() { echo "$*"; fail=1; }
linted=no

for page in "$src"/docs/man/*.1; do
  name=$(basename "$page")
  if command -v mandoc >/dev/null 2>&1; then
    out=$(mandoc -T lint "$page" 2>&1) || bad "mandoc -T lint $name failed"
    [ -z "$out" ] || bad "mandoc -T lint $name: $out"
    linted=yes
  fi
  if command -v groff >/dev/null 2>&1; then
    out=$(groff -ww -z -t -man "$page" 2>&1) || bad "groff -ww $name failed"
    [ -z "$out" ] || bad "groff -ww $name: $out"
    linted=yes
  fi
  if command -v man >/dev/null 2>&1; then
    out=$(MANWIDTH=80 man -l "$page" 2>&1 >/dev/null) || bad "man -l $name failed"
    [ -z "$out" ] || bad "man -l $name: $out"
    text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" EXAMPLES "SEE ALSO"; do
      grep -qx "$section" <<<"$text" || bad "$name has no $section section"
    done
  fi
done
[ $linted = yes ] || { echo "neither mandoc nor groff is installed: the man pages are not linted"; exit 77; }

# The options of one program in docs/programs.md: the first code span of every
# table row in the program's section, as "-x" (the letter) or "--word".
doc_options() {
  awk -v want="## $1," '/^## / {inside = index($0, want) == 1} inside' "$src/docs/programs.md" |
    grep -o '^| `-[^`]*`' | sed -E 's/^\| `//; s/`$//' | options
}
# The options of a man page: the tag line after every .TP of its OPTIONS section.
man_options() {
  awk '/^\.SH/ {inside = ($0 ~ /^\.SH OPTIONS/); next} inside && tp {print; tp = 0} /^\.TP/ {tp = 1}' \
    "$src/docs/man/$1.1" | sed -E 's/^\.[A-Z]+ //; s/\\-/-/g; s/"//g' | grep '^-' | options
}
# One option per line, from option words such as -[n]e, -e *, --help.
options() { sed -E 's/^-\[n\]/-/; s/^(--[a-z]+|-[a-zA-Z]).*/\1/' | sort -u; }

for program in tvx6502 tvk tvr; do
  from_doc=$(doc_options "$program")
  from_man=$(man_options "$program")
  [ -n "$from_doc" ] || bad "no options of $program found in docs/programs.md"
  if [ "$from_doc" != "$from_man" ]; then
    bad "the options of $program differ between docs/programs.md and $program.1:"
    diff <(echo "$from_doc") <(echo "$from_man")
  fi
done
exit $fail
