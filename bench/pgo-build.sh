#!/usr/bin/env bash
# A profile-guided Release build of the kit, in two stages in one build folder:
#
#   bench/pgo-build.sh [BUILD_DIR] [CMAKE_ARGS...]
#
# 1. The programs are built with profiling (g++: -fprofile-generate; clang++:
#    -fprofile-instr-generate) and run on the training inputs, which the kit's own
#    generators write afresh: the benchmark's assembler program of 10^5 lines
#    (bench_gen_asm; assembled plain, with the listing, and as a REL module with the
#    cross-reference file) and its macro-heavy and INCLUDE-heavy shapes, the linker's
#    and librarian's 500 modules (bench_gen_link: tvk, tvr, tvdump) and the
#    simulator's benchmark program for a few million cycles.
# 2. The same folder is configured again with the profile (g++: -fprofile-use
#    -fprofile-partial-training, so that code the training does not reach is still
#    optimized as in a plain Release build; clang++: the merged profile through
#    -fprofile-instr-use) and everything is built anew.
#
# The programs behave exactly as the plain Release build's; only their speed differs.
# The profile lives in the build folder only (the .gcda files beside the objects, or
# BUILD_DIR/pgo/ for clang++) and is made again on every run, so nothing of it is kept
# in the tree. The training inputs are the same on every run, and the runs are made
# without address randomization where the system allows it, so the same compiler and
# the same sources give the same profile; only tvr's depends a little on the inode
# numbers of its freshly written inputs (it keeps the files it reads in a hash set).
#
# BUILD_DIR defaults to build-pgo at the top of the tree. CMAKE_ARGS go to both
# configure steps (for example -DCMAKE_CXX_COMPILER=clang++ or -DCMAKE_INSTALL_PREFIX=...);
# the test suite is off in both (give -DTVKIT_TESTS=ON to build it in the second).
# CXXFLAGS, if set, comes before the profile options. Then, as after a plain build:
#   cmake --install BUILD_DIR --prefix /usr/local
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-pgo}
[ $# -gt 0 ] && shift
mkdir -p "$build"
build=$(cd "$build" && pwd)
jobs=${PGO_JOBS:-4}
log=$build/pgo.log
: >"$log"
say() { echo "pgo-build: $*"; }
fail() { echo "pgo-build: $* (see $log)" >&2; exit 1; }

configure() {  # configure FLAGS: the Release build of the programs with FLAGS added
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTVKIT_TESTS=OFF -DTVKIT_SANITIZE=OFF \
    "$@" >>"$log" 2>&1 || fail "configure failed"
}

# The compiler, from a configure step without any profile options.
configure -DCMAKE_CXX_FLAGS="${CXXFLAGS:-}" "$@"
compiler=$(sed -n 's/^set(CMAKE_CXX_COMPILER_ID "\(.*\)")$/\1/p' "$build"/CMakeFiles/*/CMakeCXXCompiler.cmake | head -n 1)
prof=$build/pgo
rm -rf "$prof"
mkdir -p "$prof"
# A profile of an earlier run would be added to this one's counts.
find "$build" -name '*.gcda' -delete
case $compiler in
  GNU)
    gen_flags="-fprofile-generate -fprofile-update=single"
    use_flags="-fprofile-use -fprofile-partial-training -Wno-missing-profile"
    ;;
  Clang)
    cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
    major=$("$cxx" -dumpversion | cut -d. -f1)
    profdata=""
    for p in "$(dirname "$(readlink -f "$(command -v "$cxx")")")/llvm-profdata" "llvm-profdata-$major" llvm-profdata; do
      if command -v "$p" >/dev/null 2>&1; then profdata=$p; break; fi
    done
    [ -n "$profdata" ] || fail "llvm-profdata (of clang $major) is needed to merge the profile"
    gen_flags="-fprofile-instr-generate"
    use_flags="-fprofile-instr-use=$prof/tvkit.profdata -Wno-profile-instr-unprofiled -Wno-profile-instr-out-of-date"
    export LLVM_PROFILE_FILE=$prof/%p.profraw
    ;;
  *) fail "a profile-guided build needs g++ or clang++, not '$compiler'" ;;
esac

say "stage 1: $compiler with $gen_flags"
configure -DCMAKE_CXX_FLAGS="${CXXFLAGS:-} $gen_flags" "$@"
cmake --build "$build" -j"$jobs" --target tvx6502 tvk tvr tvdump tvsim bench_gen_asm bench_gen_link \
  >>"$log" 2>&1 || fail "the profiling build failed"
bin=$build/bin

say "training runs"
train=$prof/train
# g++ also profiles the values of some pointers; without address randomization
# (where the system allows it) those are the same on every run.
same_addresses=()
if command -v setarch >/dev/null 2>&1 && setarch "$(uname -m)" -R true 2>/dev/null; then
  same_addresses=(setarch "$(uname -m)" -R)
fi
run() {  # run COMMAND...: one training run, its outputs thrown away (some end with a status of 1)
  echo "+ $*" >>"$log"
  "${same_addresses[@]}" "$@" >/dev/null 2>&1 || echo "  status $?" >>"$log"
}
mkdir -p "$train/asm" "$train/macro" "$train/include" "$train/link" "$train/cpu"
cd "$train/asm"
"$bin/bench_gen_asm" . 100000 >>"$log"
run "$bin/tvx6502" prog -q
run "$bin/tvx6502" prog -q -p
run "$bin/tvx6502" prog -q -r -x
for shape in macro include; do
  cd "$train/$shape"
  "$bin/bench_gen_asm" . 100000 --$shape-heavy >>"$log"
  run "$bin/tvx6502" prog -q
done
cd "$train/link"
"$bin/bench_gen_link" . 500 >>"$log"
run "$bin/tvk" -f link.tvk
run "$bin/tvr" new -f build.tvr
cp lib.rel work.rel
run "$bin/tvr" work -r B0250 b0250
run "$bin/tvdump" lib.rel
cd "$train/cpu"
cp "$root/bench/cpu/mix.asm" .
run "$bin/tvx6502" mix -q
run "$bin/tvsim" --sim65 --cpu 6502 --start '$0200' --max-cycles 5000000 mix.hex
run "$bin/tvsim" --sim65 --cpu W65C02S --start '$0200' --max-cycles 5000000 mix.hex
cd "$root"
rm -rf "$train"
if [ "$compiler" = Clang ]; then
  "$profdata" merge -output="$prof/tvkit.profdata" "$prof"/*.profraw >>"$log" 2>&1 || fail "llvm-profdata failed"
  rm -f "$prof"/*.profraw
fi

say "stage 2: $compiler with $use_flags"
configure -DCMAKE_CXX_FLAGS="${CXXFLAGS:-} $use_flags" "$@"
cmake --build "$build" -j"$jobs" >>"$log" 2>&1 || fail "the build with the profile failed"
say "done: the programs are in $bin"
