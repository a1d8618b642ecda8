#!/usr/bin/env bash
# Regenerates the generated case folders into a temporary folder and compares
# them with the checked-in ones, byte for byte (symbolic links by their target),
# so that a case folder and its generator cannot drift apart.
#
# Usage: check_generated.sh [cases-folder]   (default: the folder of this script)
set -u
cases=${1:-$(cd "$(dirname "$0")" && pwd)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
for generator in "$cases"/*/make_*cases.py; do
  program=$(basename "$(dirname "$generator")")
  if ! (cd "$work" && python3 "$generator" "$work/$program" >/dev/null); then
    echo "$generator failed"
    fail=1
    continue
  fi
  for made in "$work/$program"/*/; do
    name=$(basename "$made")
    if [ ! -d "$cases/$program/$name" ]; then
      echo "$program/$name is generated but not checked in"
      fail=1
    elif ! diff -r --no-dereference "$made" "$cases/$program/$name" >/dev/null; then
      echo "$program/$name differs from what $program/$(basename "$generator") writes:"
      diff -r --no-dereference "$made" "$cases/$program/$name" | head -n 20
      fail=1
    fi
  done
done
exit $fail
