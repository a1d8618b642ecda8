#!/usr/bin/env bash
# Runs the worked Makefile of docs/make-example/ with real make on a copy of the
# example's sources: the first make builds the library and the program (which
# runs on sim65 with its exit status 239, worked out in main.asm), a second make
# does nothing, touching one routine rebuilds that module, the library and the
# link only, and touching defs.lib rebuilds every module. After an edit of the
# library in place the library is still made anew, and a source with an error
# fails every make until it is mended. The Makefile shown in docs/make.md must
# be the same as the file.
#   example_test.sh <bin> <source folder> <work folder> [<sim65>]
# Exits 77 (skipped) when make is not installed.
set -u
bin=$1 src=$2 work=$3 sim65=${4:-}
command -v make >/dev/null 2>&1 || { echo "make not found: skipped"; exit 77; }
fail=0
bad() { echo "$*"; fail=1; }

shown=$(awk '/^```make$/ {inside = 1; next} /^```$/ {inside = 0} inside' "$src/docs/make.md")
[ "$shown" = "$(cat "$src/docs/make-example/Makefile")" ] ||
  bad "the Makefile in docs/make.md differs from docs/make-example/Makefile"

rm -rf "$work" && mkdir -p "$work/src" "$work/build" || exit 1
cp "$src"/examples/*.asm "$src"/examples/defs.lib "$work/src/" && cp "$src/docs/make-example/Makefile" "$work/build/" ||
  exit 1
cd "$work/build" || exit 1
run_make() { make SRC=../src TVKIT="$bin/" "$@" >make.log 2>&1 || { cat make.log; bad "make $* failed"; }; }
mtime() { stat -c %Y "$1"; }
age() { touch -d "2020-01-01 00:0$1:00" "${@:2}"; }

run_make
for f in main.hex main.sym main.map mathlib.rel mul16.rel mul16.d main.d; do
  [ -s "$f" ] || bad "make did not write $f"
done
# With -q the programs print nothing: make shows only its commands.
if grep -v '^/\|^rm ' make.log; then bad "the quiet build printed more than its commands"; fi
if [ -n "$sim65" ]; then
  "$bin/hex2sim65" -s 00 main.hex main.sim >/dev/null && "$sim65" -x 10000000 main.sim >/dev/null
  status=$?
  [ $status -eq 239 ] || bad "the program made by the Makefile ended with $status on sim65, not 239"
fi

# Inputs old, outputs newer, so that each step below sees a clear order.
settle() { age 0 ../src/*; age 1 ./*.rel ./*.d main.hex main.sym main.map; }
settle
make -q SRC=../src TVKIT="$bin/" all || bad "make would rebuild although nothing changed"

age 2 ../src/mul16.asm
run_make
[ "$(mtime mul16.rel)" -gt "$(date -d '2020-01-01 00:02:00' +%s)" ] || bad "touching mul16.asm did not rebuild mul16.rel"
[ "$(mtime div16.rel)" = "$(date -d '2020-01-01 00:01:00' +%s)" ] || bad "touching mul16.asm rebuilt div16.rel"
[ "$(mtime main.rel)" = "$(date -d '2020-01-01 00:01:00' +%s)" ] || bad "touching mul16.asm rebuilt main.rel"
[ "$(mtime main.hex)" -gt "$(date -d '2020-01-01 00:02:00' +%s)" ] || bad "touching mul16.asm did not link again"

settle
age 2 ../src/defs.lib
run_make
for m in main mul16 div16 hexstr cksum puts fill; do
  [ "$(mtime $m.rel)" -gt "$(date -d '2020-01-01 00:02:00' +%s)" ] || bad "touching defs.lib did not rebuild $m.rel"
done

# An edit in place leaves the library's backup; the rule that makes the
# library anew removes it with the library, and the build goes on working.
"$bin/tvr" mathlib -q -r puts puts >/dev/null || bad "tvr mathlib -r puts puts failed"
[ -f mathlib.bak ] || bad "the edit in place left no mathlib.bak"
settle
age 2 ../src/fill.asm
run_make
[ ! -e mathlib.bak ] || bad "making the library anew left mathlib.bak"
[ "$(mtime main.hex)" -gt "$(date -d '2020-01-01 00:02:00' +%s)" ] || bad "touching fill.asm did not link again"

# A source with an error: the assembler still writes its module (status 255),
# make stops, and removes the module, so that the next make fails again
# rather than link it. Mended, the source builds again.
cp ../src/mul16.asm mul16.asm.good
sed -i 's/^\(MUL16: *PHX\)$/\1\n        LDA     NOSUCH/' ../src/mul16.asm
grep -q NOSUCH ../src/mul16.asm || bad "the source could not be broken"
for attempt in first second; do
  if make SRC=../src TVKIT="$bin/" >make.log 2>&1; then
    bad "the $attempt make after an error in mul16.asm succeeded"
  fi
  grep -q 'Undefined label' make.log || { cat make.log; bad "the $attempt make did not assemble mul16.asm"; }
  [ ! -e mul16.rel ] || bad "the $attempt make kept mul16.rel of a source with errors"
done
cp mul16.asm.good ../src/mul16.asm
run_make
[ -s mul16.rel ] || bad "the mended source was not assembled"

run_make clean
[ -z "$(ls ./*.rel ./*.d ./*.bak main.hex 2>/dev/null)" ] || bad "make clean left outputs"
exit $fail
