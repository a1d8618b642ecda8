#!/bin/sh
# build.sh - builds the example program with the kit and runs it on tvsim (or sim65).
#
#   examples/build.sh <bin-dir> [<out-dir>] [--run] [--expect <status>] [--sim65 <program>]
#
#   <bin-dir>   the folder that holds tvx6502, tvk, tvr and hex2sim65, tvdump
#               for the label file and tvsim to run the program (<build>/bin
#               after a CMake build)
#   <out-dir>   the work and output folder, made when missing;
#               default: <bin-dir>/../example
#   --run       run the linked program on tvsim, the kit's simulator, and show
#               its exit status
#   --expect N  with --run: succeed only when the program ran and the exit
#               status is N
#   --sim65 P   with --run: run the program on sim65 instead, the simulator of
#               cc65, as P (a path, or sim65 to take it from PATH; skipped
#               with a note when it is not installed)
#
# The sources are copied into <out-dir> and every step runs there, so the
# programs' messages show plain file names.  Afterwards <out-dir> holds:
#   *.rel        the REL modules, one per source file
#   *.xrf        the assembler's cross-reference file of each module
#   mathlib.rel  the library of the six routine modules (fill is not linked)
#   main.prn     the assembler's listing of main.asm
#   main.hex     the linked program as Intel HEX
#   main.map     the linker's map: segments, modules and labels
#   main.sym     the linker's symbol file
#   main.sim     the program in sim65's load format
#   main.lbl     every label of the program at its final address, for the
#                VICE monitor (tvdump --labels=vice; when tvdump is there)

set -u

usage() {
  echo "usage: build.sh <bin-dir> [<out-dir>] [--run] [--expect <status>] [--sim65 <program>]" >&2
  exit 2
}

[ $# -ge 1 ] || usage
bin=$1
shift
out=""
run=no
expect=""
sim65=""
while [ $# -gt 0 ]; do
  case $1 in
    --run) run=yes ;;
    --expect) [ $# -ge 2 ] || usage; expect=$2; shift ;;
    --sim65) [ $# -ge 2 ] || usage; sim65=$2; shift ;;
    -*) usage ;;
    *) [ -z "$out" ] || usage; out=$1 ;;
  esac
  shift
done
[ -n "$out" ] || out=$bin/../example

src=$(cd "$(dirname "$0")" && pwd) || exit 1
bin=$(cd "$bin" && pwd) || exit 1
for program in tvx6502 tvk tvr hex2sim65; do
  [ -x "$bin/$program" ] || { echo "build.sh: $bin/$program not found; build the kit first" >&2; exit 1; }
done
mkdir -p "$out" && out=$(cd "$out" && pwd) || exit 1

# Runs one program of the kit from <bin-dir>, showing its command line first.
step() {
  program=$1
  shift
  echo
  echo "\$ $program $*"
  "$bin/$program" "$@"
  status=$?
  if [ $status -ne 0 ]; then
    echo "build.sh: $program ended with exit status $status" >&2
    exit 1
  fi
}

modules="mul16 div16 hexstr cksum puts fill"

cp "$src"/*.asm "$src"/defs.lib "$out"/ || exit 1
cd "$out" || exit 1
# Start from a fresh library: -a adds modules to whatever the library holds.
rm -f ./*.rel ./*.xrf mathlib.bak 'mathlib.$$$' main.hex main.map main.sym main.prn main.sim main.lbl

# Assemble each library routine to a REL module, then the main program,
# with a listing (main.prn); each with its cross-reference file (.xrf).
for module in $modules; do
  step tvx6502 "$module" -r -x
done
step tvx6502 main -r -p -x

# Collect the routines in the library mathlib.rel and list it.
# shellcheck disable=SC2086
step tvr mathlib -a $modules -m

# Link: main.rel first, the modules it needs from the library, code from
# $0200 (sim65 loads programs there), map file on.
step tvk main -l mathlib -c 200 -m

# Turn the Intel HEX file into sim65's format; the header names $00 as the
# parameter stack pointer of sim65's write hook (CSP in defs.lib).
step hex2sim65 -s 00 main.hex main.sim

# The labels of every linked module at their final addresses, for a debugger:
# the map gives each module's bases, the .xrf files their labels.
if [ -x "$bin/tvdump" ]; then
  echo
  echo "\$ tvdump --labels=vice main.map *.xrf > main.lbl"
  "$bin/tvdump" --labels=vice main.map *.xrf >main.lbl ||
    { echo "build.sh: tvdump ended with exit status $?" >&2; exit 1; }
fi

echo
echo "Output in $out:"
echo "  main.hex (Intel HEX), main.map (map), main.sym (symbols),"
echo "  main.sim (sim65 program), main.prn (listing), mathlib.rel (library)"
[ -f main.lbl ] && echo "  main.lbl (labels for the VICE monitor), *.xrf (cross-references)"

[ $run = yes ] || exit 0

# Shows a simulator's exit status; with --expect, fails unless it is the one expected.
finish() {
  echo "$1 exit status: $2"
  if [ -n "$expect" ] && [ "$2" -ne "$expect" ]; then
    echo "build.sh: expected exit status $expect" >&2
    exit 1
  fi
  exit 0
}

if [ -z "$sim65" ]; then
  [ -x "$bin/tvsim" ] || { echo "build.sh: $bin/tvsim not found; build the kit first" >&2; exit 1; }
  echo
  echo "\$ tvsim main.sim --labels main.lbl"
  # The same sim65 program file runs on the kit's simulator, with sim65's hooks;
  # the labels name the places in its messages. The cycle limit stops a program
  # that would never end.
  if [ -f main.lbl ]; then
    "$bin/tvsim" main.sim --labels main.lbl --max-cycles 10000000
  else
    "$bin/tvsim" main.sim --max-cycles 10000000
  fi
  finish tvsim $?
fi

if ! command -v "$sim65" >/dev/null 2>&1; then
  echo
  echo "build.sh: $sim65 not found; install the cc65 package to run the program"
  [ -z "$expect" ] || exit 1
  exit 0
fi

echo
echo "\$ sim65 main.sim"
# The cycle limit stops a program that would never end.
"$sim65" -x 10000000 main.sim
finish sim65 $?
