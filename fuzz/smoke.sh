#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in a tree of their own, replays every saved regression input, and runs each target
# for a bounded number of inputs over its seed corpus. Exits non-zero on any finding.
#
#   fuzz/smoke.sh                       FUZZ_RUNS inputs per target (default 2000),
#                                       random seed FUZZ_SEED (default 1)
#   fuzz/smoke.sh fuzz_tvk -max_total_time=1800 -jobs=4
#                                       one target, any libFuzzer flags (a long run)
#
# The assembler targets run with a 512 KiB heap budget and end a run after 4096 lines
# read, both as out of memory ends it (fuzz/assembler_run.h), so that a macro calling
# itself or a repeat count of millions ends in about a second instead of timing out.
#
# Environment: FUZZ_BUILD (build folder, default build-fuzz at the top of the tree).
# Inputs that still fail are listed in fuzz/regressions/open (one file name a line):
# they are replayed and reported, but do not fail the smoke run until they are fixed.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD:-$root/build-fuzz}
runs=${FUZZ_RUNS:-2000}
seed=${FUZZ_SEED:-1}   # a fixed seed keeps the bounded runs the same from one CI run to the next
all_targets=(fuzz_tvx6502 fuzz_tvx6502_args fuzz_tvx6502_walk fuzz_tvx6502_rel fuzz_tvk fuzz_tvk_args fuzz_tvr fuzz_tvr_args fuzz_tvdump fuzz_tvsim fuzz_tvsim_args)

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTVKIT_FUZZ=ON -DTVKIT_TESTS=OFF >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
targets=()
known=$(cmake --build "$build" --target help)
for t in "${all_targets[@]}"; do
  # A target exists once its program's library is in the tree.
  if grep -qw -- "$t" <<<"$known"; then
    cmake --build "$build" -j"$(nproc)" --target "$t" >"$build/build-$t.log" 2>&1 ||
      { tail -n 30 "$build/build-$t.log"; exit 1; }
    targets+=("$t")
  fi
done
cmake --build "$build" -j"$(nproc)" --target bench_gen_asm bench_gen_link >/dev/null 2>&1 || true
bash "$root/fuzz/seeds.sh" "$build" || exit 1

# Flags of every run: a hang is a finding after 10 s, memory after 2 GiB.
common=(-timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1)

if [ $# -gt 0 ]; then
  t=$1
  shift
  mkdir -p "$build/live/$t"
  cd "$build" && exec "$build/bin/$t" "${common[@]}" -artifact_prefix="$build/artifacts-$t-" "$@" \
    "$build/live/$t" "$build/corpus/$t"
fi

failed=0
is_open() { [ -f "$root/fuzz/regressions/open" ] && grep -qxF "$1" "$root/fuzz/regressions/open"; }
for t in "${targets[@]}"; do
  # Regression inputs: fuzz/regressions/<program>/<target>-<what>.
  for f in "$root"/fuzz/regressions/*/"$t"-*; do
    [ -f "$f" ] || continue
    rel=${f#"$root/fuzz/regressions/"}
    # A reproducer is small: a fixed program takes far less than the 3 s allowed here.
    if (cd "$build" && "$build/bin/$t" "${common[@]}" -timeout=3 "$f" >"$build/replay.log" 2>&1); then
      is_open "$rel" && echo "fixed, remove from fuzz/regressions/open: $rel"
    elif is_open "$rel"; then
      echo "still open: $rel"
    else
      echo "REGRESSION: $rel"
      tail -n 30 "$build/replay.log"
      failed=1
    fi
  done
  scratch=$(mktemp -d)
  if (cd "$build" && "$build/bin/$t" "${common[@]}" -runs="$runs" -seed="$seed" -artifact_prefix="$scratch/" \
        "$scratch" "$build/corpus/$t" >"$build/smoke-$t.log" 2>&1); then
    echo "ok: $t ($(grep -o 'stat::number_of_executed_units: [0-9]*' "$build/smoke-$t.log" | awk '{print $2}') inputs)"
  else
    echo "FINDING: $t (log $build/smoke-$t.log)"
    grep -m 5 -E 'ERROR|SUMMARY|==[0-9]+==' "$build/smoke-$t.log"
    # The log's end (the message and the stack) and the input itself, so that a CI log
    # alone is enough to reproduce the finding: save the bytes and replay them.
    tail -n 40 "$build/smoke-$t.log"
    for a in "$scratch"/crash-* "$scratch"/leak-* "$scratch"/timeout-* "$scratch"/oom-*; do
      [ -f "$a" ] || continue
      echo "input $(basename "$a") ($(wc -c <"$a") bytes), base64:"
      base64 "$a"
      mkdir -p "$build/findings" && cp "$a" "$build/findings/$t-$(basename "$a")"
    done
    failed=1
  fi
  rm -rf "$scratch"
done
exit $failed
