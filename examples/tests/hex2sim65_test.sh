#!/bin/sh
# Checks hex2sim65 on small HEX files whose sim65 form was worked out by hand.
#   hex2sim65_test.sh <hex2sim65> <this folder> <work folder> [<sim65>]
# tiny.hex loads LDA #42, JMP $FFF9 at $0200 and the byte 55 at $0208, with
# the start address $0200; tiny.sim is its sim65 program file (header, then
# $0200-$0208 with the gap filled with zeros).  Run on sim65 it exits with 42.
set -u
conv=$1 dir=$2 work=$3 sim65=${4:-}
mkdir -p "$work" || exit 1
fail=0

"$conv" "$dir/tiny.hex" "$work/tiny.sim" || fail=1
cmp "$dir/tiny.sim" "$work/tiny.sim" || fail=1

# A record with a wrong checksum is refused and no output is left behind.
rm -f "$work/bad.sim"
if "$conv" "$dir/badsum.hex" "$work/bad.sim" 2>/dev/null; then
  echo "badsum.hex was accepted"; fail=1
fi
[ -e "$work/bad.sim" ] && { echo "bad.sim was written"; fail=1; }

if [ -n "$sim65" ]; then
  "$sim65" "$work/tiny.sim"
  status=$?
  [ "$status" -eq 42 ] || { echo "tiny.sim: sim65 exit status $status, expected 42"; fail=1; }
fi
exit $fail
