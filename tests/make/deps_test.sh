#!/usr/bin/env bash
# Runs real make on a two-file project whose rule uses the assembler's -d:
# the first make builds, a second one does nothing, touching the INCLUDE file
# or the source rebuilds, and an INCLUDE file that is removed together with its
# INCLUDE line does not stop make (its empty rule in the .d file).
#   deps_test.sh <bin> <work folder>
# Exits 77 (skipped) when make is not installed.
set -u
bin=$1 work=$2
command -v make >/dev/null 2>&1 || { echo "make not found: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
fail=0
bad() { echo "$*"; fail=1; }

printf "\tINCLUDE 'defs'\n\tLDA #VALUE\n\tEND\n" >prog.asm
printf 'VALUE\tEQU\t7\n' >defs.lib
printf 'prog.hex: prog.asm\n\t%s/tvx6502 prog -q -ns -d\n\n-include prog.d\n' "$bin" >Makefile

# Old times for the inputs, a later one for the outputs, so that every step
# below sees a clear order without waiting for the clock.
age() { touch -d "2020-01-01 00:0$1:00" "${@:2}"; }
built() { make -s >make.log 2>&1 || { cat make.log; bad "make failed: $1"; }; }
up_to_date() { make -q 2>/dev/null; }

built "first build"
[ -f prog.hex ] || bad "the first make wrote no prog.hex"
[ "$(tr -d '\r' <prog.d)" = "$(printf 'prog.hex: prog.asm defs.lib\ndefs.lib:')" ] ||
  { cat -A prog.d; bad "prog.d is not the expected rule"; }
grep -q ':02000000A907' prog.hex || bad "prog.hex does not hold LDA #7"

age 0 prog.asm defs.lib; age 1 prog.hex prog.d
up_to_date || bad "make would rebuild although nothing changed"
built "second build"
[ "$(stat -c %Y prog.hex)" = "$(date -d '2020-01-01 00:01:00' +%s)" ] || bad "the second make rebuilt prog.hex"

age 2 defs.lib
up_to_date && bad "make does not see the touched INCLUDE file"
built "after touching defs.lib"
[ "$(stat -c %Y prog.hex)" -gt "$(date -d '2020-01-01 00:02:00' +%s)" ] || bad "touching defs.lib did not rebuild"

age 0 prog.asm defs.lib; age 1 prog.hex prog.d
age 2 prog.asm
up_to_date && bad "make does not see the touched source"

# The INCLUDE file goes away with its INCLUDE line: the empty rule for it lets
# make go on, and the new prog.d no longer names it.
printf "\tLDA #9\n\tEND\n" >prog.asm
rm defs.lib
built "after removing defs.lib"
grep -q ':02000000A909' prog.hex || bad "prog.hex was not rebuilt without defs.lib"
[ "$(tr -d '\r' <prog.d)" = "prog.hex: prog.asm" ] || { cat -A prog.d; bad "prog.d still names defs.lib"; }

# A source with an error: the assembler writes its outputs (and fails), and its
# rule makes the next make run it again, so the second make fails too instead
# of taking the output the failed run left. Mended, the build goes on as before.
age 0 prog.asm; age 1 prog.hex prog.d
printf "\tLDA #9\n\tNOP 1\n\tEND\n" >prog.asm
make -s >make.log 2>&1 && bad "make took a source with an error"
[ -f prog.hex ] || bad "the failed run wrote no prog.hex"
make -s >make.log 2>&1 && bad "the second make took the output of the failed run"
grep -q 'Error 4' make.log || { cat make.log; bad "the second make did not run the assembler again"; }
printf "\tLDA #9\n\tEND\n" >prog.asm
built "after mending the source"
up_to_date || bad "make would rebuild after the mended build"

# INCLUDE names with characters make reads specially. Those it takes escaped
# (':' and the wildcards as \: \* \? \[, blanks and '#' with '\', '$' as $$)
# build, match the real file (touching it rebuilds; br1.lib, which br[1].lib
# would glob to, changes nothing) and leave make with nothing to do.
for inc in 'a:b' 'w*' 'q?' 'br[1]' 'sp ace' 'h#sh' 'd$ll'; do
  d=$work/name-$(printf '%s' "$inc" | od -An -tx1 | tr -d ' \n') && mkdir -p "$d" && cd "$d" || exit 1
  printf "\tINCLUDE '%s'\n\tLDA #VALUE\n\tEND\n" "$inc" >prog.asm
  printf 'VALUE\tEQU\t7\n' >"$inc.lib"
  printf 'VALUE\tEQU\t8\n' >br1.lib
  printf 'prog.hex: prog.asm\n\t%s/tvx6502 prog -q -ns -d\n\n-include prog.d\n' "$bin" >Makefile
  built "INCLUDE '$inc'"
  age 0 prog.asm "$inc.lib" br1.lib; age 1 prog.hex prog.d
  up_to_date || { cat -A prog.d; bad "INCLUDE '$inc': make would rebuild although nothing changed"; }
  age 2 br1.lib
  up_to_date || { cat -A prog.d; bad "INCLUDE '$inc': touching br1.lib rebuilds"; }
  age 2 "$inc.lib"
  up_to_date && { cat -A prog.d; bad "INCLUDE '$inc': make does not see the touched INCLUDE file"; }
done

# Names make cannot express at all: no rule, the reason on standard error, and
# status 255; the other outputs are written as usual.
cd "$work" || exit 1
printf 'VALUE\tEQU\t7\n' >defs.lib
for name in 'semi;colon.lib' 'pc%.lib' 'pipe|.lib' '~home.lib' 'x.a(m)' 'x.amp&' 'eq=x.lib'; do
  rm -f prog.d
  printf "\tINCLUDE '%s'\n\tLDA #VALUE\n\tEND\n" "$name" >prog.asm
  cp defs.lib "$name"
  "$bin/tvx6502" prog -q -ns -d >out.txt 2>err.txt
  status=$?
  [ $status = 255 ] || bad "INCLUDE of $(printf %q "$name"): status $status"
  [ -f prog.d ] && { cat -A prog.d; bad "INCLUDE of $(printf %q "$name"): a rule was written"; }
  grep -q "^Cannot open:  prog.d -- make " err.txt || { cat err.txt; bad "INCLUDE of $(printf %q "$name"): no reason"; }
  rm -f -- "$name"
done
for source in 'a=b' $'nl\nx'; do
  printf "\tNOP\n\tEND\n" >"$source.asm"
  "$bin/tvx6502" "$source" -q -ns -d 2>err.txt && bad "a source $(printf %q "$source").asm: status 0"
  [ -f "$source.d" ] && bad "a source $(printf %q "$source").asm: a rule was written"
  grep -q "^Cannot open:  .* -- make cannot take" err.txt || { cat err.txt; bad "$(printf %q "$source").asm: no reason"; }
done

# Only outputs really written are targets: a HEX file whose write failed (a
# link to /dev/full, written directly as a device is) is not.
printf "\tNOP\n\tEND\n" >full.asm
ln -s /dev/full full.hex
"$bin/tvx6502" full -q -d 2>err.txt && bad "full.hex on /dev/full: status 0"
[ "$(tr -d '\r' <full.d | head -1)" = "full.sym: full.asm .tvx6502-failed" ] || { cat -A full.d; bad "full.d is not the rule of full.sym"; }
exit $fail
