#!/usr/bin/env bash
# The simulator's CPU core against sim65 on one long program (bench/cpu/mix.asm,
# about 1.3 billion cycles): builds a Release tree, assembles the program with
# the kit, converts it with hex2sim65, checks that both simulators count the
# same cycles, and times them in alternating runs (the core, then sim65, BENCH_REPS
# times), each timed by /usr/bin/time.
#
#   bench/cpu/run.sh [profile]     (profile: 6502 by default, or 65C02, R65C02, W65C02S)
#
# Environment: BENCH_BUILD (build folder, default build-bench), BENCH_REPS (runs, default 5).
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
reps=${BENCH_REPS:-5}
profile=${1:-6502}
command -v sim65 >/dev/null || { echo "sim65 (cc65) is not installed" >&2; exit 1; }
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTVKIT_TESTS=OFF -DTVKIT_SANITIZE=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_cpu_run tvx6502 hex2sim65 >/dev/null
work=$build/work/cpu
mkdir -p "$work"
cp "$root/bench/cpu/mix.asm" "$work/"
cd "$work"
"$build/bin/tvx6502" mix.asm >/dev/null
"$build/bin/hex2sim65" -s F0 -c 6502 mix.hex mix.sim >/dev/null
theirs=$(sim65 -c mix.sim)
ours=$("$build/bin/bench_cpu_run" "$profile" mix.sim)
echo "sim65: $theirs; core ($profile): $ours"
[ "$theirs" = "$ours" ] || { echo "the cycle counts differ" >&2; exit 1; }
for _ in $(seq "$reps"); do
  /usr/bin/time -f "core  %U s user" "$build/bin/bench_cpu_run" "$profile" mix.sim >/dev/null
  /usr/bin/time -f "sim65 %U s user" sim65 -c mix.sim >/dev/null
done
