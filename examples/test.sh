#!/bin/sh
# test.sh - tests a library routine of the example with tvsim, as a CI job would.
#
#   examples/test.sh <bin-dir> [<out-dir>]
#
#   <bin-dir>   the folder that holds tvx6502, tvk, tvdump and tvsim
#               (<build>/bin after a CMake build)
#   <out-dir>   the work folder, made when missing; default: <bin-dir>/../routine-test
#
# It assembles the routine MUL16 (mul16.asm) and its test (mul16_test.asm)
# with cross-reference files, links them, writes the test's labels with
# tvdump, and runs the test on tvsim until DONE with assertions on the
# results. The exit status is tvsim's: 0 when every assertion holds.

set -u
[ $# -ge 1 ] && [ $# -le 2 ] || { echo "usage: test.sh <bin-dir> [<out-dir>]" >&2; exit 2; }
src=$(cd "$(dirname "$0")" && pwd) || exit 1
bin=$(cd "$1" && pwd) || exit 1
out=${2:-$bin/../routine-test}
for program in tvx6502 tvk tvdump tvsim; do
  [ -x "$bin/$program" ] || { echo "test.sh: $bin/$program not found; build the kit first" >&2; exit 1; }
done
mkdir -p "$out" && out=$(cd "$out" && pwd) || exit 1
cp "$src"/mul16.asm "$src"/mul16_test.asm "$src"/defs.lib "$out"/ || exit 1
cd "$out" || exit 1
rm -f mul16.rel mul16.xrf mul16_test.rel mul16_test.xrf mul16_test.hex mul16_test.map mul16_test.lbl

# Runs one program of the kit quietly, showing its command line; stops at a failure.
step() {
  program=$1
  shift
  echo "\$ $program $*"
  "$bin/$program" "$@" >step.log 2>&1 || { cat step.log; echo "test.sh: $program failed" >&2; exit 1; }
}

step tvx6502 mul16 -r -x -q
step tvx6502 mul16_test -r -x -q
step tvk mul16_test mul16 -c 200 -m -q
echo "\$ tvdump --labels=plain mul16_test.map mul16_test.xrf mul16.xrf > mul16_test.lbl"
"$bin/tvdump" --labels=plain mul16_test.map mul16_test.xrf mul16.xrf >mul16_test.lbl 2>step.log ||
  { cat step.log; echo "test.sh: tvdump failed" >&2; exit 1; }

echo "\$ tvsim mul16_test.hex --labels mul16_test.lbl --until DONE --expect PRODA=\$0DF0 --expect RES=\$EA60 --expect X=\$5A --expect 'cycles<1700' --cycles"
"$bin/tvsim" mul16_test.hex --labels mul16_test.lbl --until DONE \
  --expect 'PRODA=$0DF0' --expect 'RES=$EA60' --expect 'X=$5A' --expect 'cycles<1700' --cycles
status=$?
[ $status -eq 0 ] && echo "test.sh: MUL16 passed" || echo "test.sh: MUL16 failed (tvsim exit status $status)"
exit $status
