#!/usr/bin/env bash
# Builds the seed corpus of every fuzz target from the test fixtures, the benchmark
# generators and the hand-written seeds in fuzz/seeds/.
#
#   fuzz/seeds.sh <build folder>     writes <build folder>/corpus/<target>/
#
# A seed is a bundle (see fuzz/bundle.h): an ARGS line, then the files of one run.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
corpus=$build/corpus
rm -rf "$corpus"
mkdir -p "$corpus"
n=0

# bundle OUT ARGS FILE...: a seed with the arguments and the files, each under its own name.
bundle() {
  local out=$1 args=$2 f
  shift 2
  mkdir -p "$(dirname "$out")"
  {
    [ -n "$args" ] && printf ';;;ARGS: %s\n' "$args"
    local sep=""
    for f in "$@"; do
      printf '%s;;;FILE:%s\n' "$sep" "$(basename "$f")"
      cat "$f"
      sep=$'\n'
    done
  } >"$out"
  n=$((n + 1))
}

# End-to-end cases: every command line of a case, with the case's input files.
for case_dir in "$root"/tests/cases/*/*/; do
  [ -f "$case_dir/cmd" ] || continue
  files=()
  if [ -d "$case_dir/in" ]; then
    while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$case_dir/in" -maxdepth 1 -type f -print0)
  fi
  k=0
  while read -r program args || [ -n "${program:-}" ]; do
    [ -z "${program:-}" ] && continue
    name=$(basename "$case_dir")-$k
    case $program in
      tvx6502) targets=(fuzz_tvx6502 fuzz_tvx6502_args) ;;
      tvk) targets=(fuzz_tvk fuzz_tvk_args) ;;
      tvr) targets=(fuzz_tvr fuzz_tvr_args) ;;
      tvsim) targets=(fuzz_tvsim fuzz_tvsim_args) ;;
      *) targets=() ;;
    esac
    for t in "${targets[@]}"; do bundle "$corpus/$t/case-$name" "$args" "${files[@]}"; done
    k=$((k + 1))
    program=""
  done <"$case_dir/cmd"
done

# tvdump: every REL file of the cases, item by item.
while IFS= read -r -d '' f; do
  b=$(basename "$f")
  bundle "$corpus/fuzz_tvdump/rel-$(basename "$(dirname "$(dirname "$f")")")-$b" "--items --hex $b" "$f"
done < <(find "$root"/tests/cases/*/*/in -maxdepth 1 -name '*.rel' -type f -print0 2>/dev/null)

# Generated links and libraries: two and five modules, with a library of as many.
gen=$(mktemp -d)
trap 'rm -rf "$gen"' EXIT
if [ -x "$build/bin/bench_gen_link" ]; then
  for m in 2 5; do
    d=$gen/link-$m
    mkdir -p "$d"
    "$build/bin/bench_gen_link" "$d" $m >/dev/null
    mods=$(cd "$d" && ls m*.rel | sed 's/\.rel$//' | tr '\n' ' ')
    bundle "$corpus/fuzz_tvk/gen-link-$m" "-m -x -c 1000 $mods -l lib" "$d"/m*.rel "$d/lib.rel"
    bundle "$corpus/fuzz_tvk/gen-iterative-$m" "-m -s -x -i lib m0000" "$d/m0000.rel" "$d/lib.rel"
    bundle "$corpus/fuzz_tvr/gen-replace-$m" "lib -r B0001 b0000 -a b0001 -m -e *" "$d/lib.rel" "$d/b0000.rel" "$d/b0001.rel"
    bundle "$corpus/fuzz_tvr/gen-delete-$m" "lib -d B0000 -i B0001 m0000 -m" "$d/lib.rel" "$d/m0000.rel"
    bundle "$corpus/fuzz_tvdump/gen-items-$m" "--json --items --hex lib" "$d/lib.rel"
    bundle "$corpus/fuzz_tvdump/gen-summary-$m" "--summary lib m0000" "$d/lib.rel" "$d/m0000.rel"
  done
fi
# A generated program of a few hundred lines with its INCLUDE file.
if [ -x "$build/bin/bench_gen_asm" ]; then
  d=$gen/asm
  mkdir -p "$d"
  "$build/bin/bench_gen_asm" "$d" 300 >/dev/null
  bundle "$corpus/fuzz_tvx6502/gen-program" "prog -p -x -r" "$d/prog.asm" "$d"/part*.lib
fi

# Hand-written seeds: fuzz/seeds/<target>/<seed> are bundles already.
for t in "$root"/fuzz/seeds/*/; do
  [ -d "$t" ] || continue
  mkdir -p "$corpus/$(basename "$t")"
  cp "$t"/* "$corpus/$(basename "$t")/" 2>/dev/null && n=$((n + $(ls "$t" | wc -l)))
done
# The walk target replays the source corpus and the source target's reproducers.
mkdir -p "$corpus/fuzz_tvx6502_walk"
cp "$corpus/fuzz_tvx6502"/* "$corpus/fuzz_tvx6502_walk/" 2>/dev/null || true
cp "$root"/fuzz/regressions/tvx6502/fuzz_tvx6502-* "$corpus/fuzz_tvx6502_walk/" 2>/dev/null || true
# So does the REL target, beside its own seeds.
mkdir -p "$corpus/fuzz_tvx6502_rel"
cp "$corpus/fuzz_tvx6502"/* "$corpus/fuzz_tvx6502_rel/" 2>/dev/null || true
# Every target has a corpus folder, even when empty.
for t in fuzz_tvx6502 fuzz_tvx6502_args fuzz_tvx6502_walk fuzz_tvx6502_rel fuzz_tvk fuzz_tvk_args fuzz_tvr fuzz_tvr_args fuzz_tvdump fuzz_tvsim fuzz_tvsim_args; do mkdir -p "$corpus/$t"; done
echo "seeds: $n"
