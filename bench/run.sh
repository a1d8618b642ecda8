#!/usr/bin/env bash
# Benchmarks of tvx6502, tvk and tvr, side by side with 64tass and ld65 when they
# are installed. Builds a Release tree of its own, generates the inputs, runs every
# case several times and prints a Markdown table of median wall time and median
# peak memory, the ratio against the peer and the growth of time from N to 2N.
#
#   bench/run.sh [--quick]
#
# Environment: BENCH_BUILD (build folder, default build-bench at the top of the
# tree), BENCH_REPS (runs per case, default 5; 3 with --quick), BENCH_CASES (which
# groups to run, default "asm shapes link library"; shapes: the assembler on a
# macro-heavy and an INCLUDE-heavy program), BENCH_NO_MACROS=1 (assembler sources
# with every macro call written out, for an assembler that has no macros yet).
# --quick runs sizes ten times smaller, to try the script out.
set -uo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD:-$root/build-bench}
work=$build/work
quick=0
[ "${1:-}" = "--quick" ] && quick=1
reps=${BENCH_REPS:-$([ $quick = 1 ] && echo 3 || echo 5)}
div=$([ $quick = 1 ] && echo 10 || echo 1)
cases=" ${BENCH_CASES:-asm shapes link library} "
wanted() { [[ $cases == *" $1 "* ]]; }

asm_sizes=(100000 200000 500000 1000000)
shape_sizes=(100000 1000000)
link_sizes=(500 1000)
lib_sizes=(500 1000)

# --- build --------------------------------------------------------------------
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTVKIT_TESTS=OFF -DTVKIT_SANITIZE=OFF >/dev/null ||
  { echo "configure failed" >&2; exit 1; }
have=()
for t in bench_gen_asm bench_gen_link bench_hex_compare tvx6502 tvk tvr; do
  if cmake --build "$build" -j"$(nproc)" --target "$t" >"$build/build-$t.log" 2>&1; then
    have+=("$t")
  fi
done
has() { local t; for t in "${have[@]}"; do [ "$t" = "$1" ] && return 0; done; return 1; }
for t in bench_gen_asm bench_gen_link bench_hex_compare; do
  has "$t" || { echo "cannot build $t (see $build/build-$t.log)" >&2; exit 1; }
done
bin=$build/bin
peer() { command -v "$1" >/dev/null 2>&1; }

# --- measuring ------------------------------------------------------------------
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT

# Median of the numbers on standard input.
median() { sort -g | awk '{a[NR]=$1} END {if (NR==0) print "nan"; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

# measure LOG SETUP CMD...: runs SETUP (untimed) and CMD in the current folder
# $reps times; sets T (median seconds), M (median peak KiB) and S (last status).
measure() {
  local log=$1 setup=$2; shift 2
  local times="" mems="" r start end
  S=0
  for ((r = 0; r < reps; r++)); do
    eval "$setup"
    start=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$tmp" "$@" >"$log.out" 2>"$log.err"
    S=$?
    end=$EPOCHREALTIME
    times+="$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.6f", b - a}')"$'\n'
    mems+="$(tail -n 1 "$tmp")"$'\n'
  done
  T=$(printf '%s' "$times" | median)
  M=$(printf '%s' "$mems" | median)
}

# Label lists as "NAME VALUE" lines, sorted: from a kit symbol file (tvx6502 or tvk;
# its module lines start with a marked byte and are left out), from a 64tass label
# file, from an ld65 label file.
kit_labels() { tr -d '\r' <"$1" | awk 'NF == 2 && $2 ~ /^[A-Za-z_?]/ {print $2, $1}' | sort; }
tass_labels() { awk '{v = toupper($3); gsub(/\$/, "", v); while (length(v) < 4) v = "0" v; print $1, v}' "$1" | sort; }
ld65_labels() { awk '{print substr($3, 2), toupper(substr($2, 3))}' "$1" | sort; }

# same_labels KIT_SYM PEER_FILE PEER_FORMAT: whether every label of the peer has the same
# value in the kit's symbol file (which may list more, such as the ??nnnn locals).
same_labels() {
  local a b n bad
  a=$(mktemp) b=$(mktemp)
  kit_labels "$1" >"$a"
  "$3"_labels "$2" >"$b"
  n=$(wc -l <"$b")
  bad=$( (join "$a" "$b" | awk '$2 != $3'; join -v2 "$a" "$b") | wc -l)
  rm -f "$a" "$b"
  if [ "$bad" = 0 ]; then echo "labels: same $n"; else echo "labels: $bad of $n differ"; fi
}

rows=()
asm_keys=() link_keys=() build_keys=() rebuild_keys=() insert_keys=()
declare -A time_of
# row CASE N TOOL EXTRA: appends a table row from T, M and S.
row() {
  local status_note=""
  [ "$S" != 0 ] && status_note=" (exit $S)"
  time_of["$1/$2/$3"]=$T
  rows+=("| $1 | $2 | $3 | $(printf '%.3f' "$T") | $(awk -v m="$M" 'BEGIN {printf "%.1f", m / 1024}') | $4$status_note |")
}
# ratio A B: A/B with three decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }

# --- assembler ------------------------------------------------------------------
wanted asm || asm_sizes=()
wanted shapes || shape_sizes=()
wanted link || link_sizes=()
wanted library || lib_sizes=()
# asm_pair CASE DIR [GENERATOR_OPTION]: generates the program into DIR, runs tvx6502 and
# 64tass on it and adds their rows under CASE (the peak memory against the budget, the
# ratio, the images and the labels compared); sets key to the input's description.
asm_pair() {
  local case=$1 d=$2
  rm -rf "$d" && mkdir -p "$d"
  read -r lines bytes symbols < <("$bin/bench_gen_asm" "$d" "$n" ${3:-})
  key="$lines lines, $symbols symbols, $((bytes / 1024)) KiB"
  cd "$d" || exit 1
  if has tvx6502; then
    measure "$d/tvx6502" "rm -f prog.hex prog.sym" "$bin/tvx6502" prog
    limit=$((3 * bytes + 200 * symbols))
    mem_note=$(awk -v m="$M" -v l="$limit" 'BEGIN {printf "peak %.1f MiB, budget %.1f MiB: %s", m/1024, l/1048576, (m*1024 <= l ? "met" : "missed")}')
    row "$case" "$key" tvx6502 "$mem_note"
  fi
  if peer 64tass; then
    measure "$d/64tass" "rm -f prog64.hex prog64.lbl" 64tass -q --intel-hex -o prog64.hex -l prog64.lbl prog64.s
    note=""
    if has tvx6502 && [ -f prog.hex ]; then
      note="tvx6502/64tass $(ratio "${time_of["$case/$key/tvx6502"]:-0}" "$T"); image: $("$bin/bench_hex_compare" prog.hex prog64.hex); $(same_labels prog.sym prog64.lbl tass)"
    fi
    row "$case" "$key" 64tass "$note"
  fi
}

for size in "${asm_sizes[@]}"; do
  n=$((size / div))
  d=$work/asm-$n
  asm_pair asm "$d" ${BENCH_NO_MACROS:+--no-macros}
  # The same program with the listing file on (-p against 64tass -L).
  if has tvx6502; then
    measure "$d/tvx6502-list" "rm -f prog.hex prog.sym prog.prn" "$bin/tvx6502" prog -p
    row "asm listing" "$key" tvx6502 "listing $(($(stat -c %s prog.prn 2>/dev/null || echo 0) / 1024)) KiB"
  fi
  if peer 64tass; then
    measure "$d/64tass-list" "rm -f prog64.hex prog64.lbl prog64.lst" 64tass -q --intel-hex -o prog64.hex -l prog64.lbl -L prog64.lst prog64.s
    note="listing $(($(stat -c %s prog64.lst 2>/dev/null || echo 0) / 1024)) KiB"
    has tvx6502 && note="tvx6502/64tass $(ratio "${time_of["asm listing/$key/tvx6502"]:-0}" "$T"); $note"
    row "asm listing" "$key" 64tass "$note"
  fi
  asm_keys+=("asm/$key")
done
# The same kind of program with a macro call in every unit, and with 20 units in each
# INCLUDE file (500 files at 10^5 lines).
for size in "${shape_sizes[@]}"; do
  n=$((size / div))
  asm_pair "asm macro-heavy" "$work/asm-macro-$n" --macro-heavy
  asm_pair "asm INCLUDE-heavy" "$work/asm-include-$n" --include-heavy
done

# --- linker and librarian -------------------------------------------------------
for size in "${link_sizes[@]}"; do
  n=$((size / div))
  d=$work/link-$n
  mkdir -p "$d"
  read -r modules labels < <("$bin/bench_gen_link" "$d" "$n")
  cd "$d" || exit 1
  key="$modules modules + library of $modules, $labels labels"
  if has tvk; then
    measure "$d/tvk" "rm -f link.hex link.sym" "$bin/tvk" -f link.tvk
    row link "$key" tvk ""
  fi
  if peer ca65 && peer ld65 && peer ar65; then
    # The same modules as ca65 objects: the ordinary ones in main.lib, which root.o
    # pulls in whole, and the library modules in lib.lib.
    if [ ! -f lib.lib ] || [ ! -f main.lib ]; then
      for f in root.s m*.s b*.s; do ca65 -o "${f%.s}.o" "$f" || exit 1; done
      rm -f main.lib lib.lib
      ar65 a main.lib m*.o && ar65 a lib.lib b*.o || exit 1
    fi
    measure "$d/ld65" "rm -f link.bin link.lbl" ld65 -C ld65.cfg -o link.bin -Ln link.lbl root.o main.lib lib.lib
    note=""
    if has tvk && [ -f link.hex ]; then
      note="tvk/ld65 $(ratio "${time_of["link/$key/tvk"]:-0}" "$T"); image: $("$bin/bench_hex_compare" link.hex link.bin@1000); $(same_labels link.sym link.lbl ld65)"
    fi
    row link "$key" ld65 "$note"
  fi
  link_keys+=("link/$key")
done
for size in "${lib_sizes[@]}"; do
  n=$((size / div))
  d=$work/link-$n
  [ -f "$d/lib.rel" ] || { mkdir -p "$d" && "$bin/bench_gen_link" "$d" "$n" >/dev/null; }
  cd "$d" || exit 1
  if has tvr; then
    measure "$d/tvr-build" 'rm -f new.rel new.bak new.\$\$\$' "$bin/tvr" new -f build.tvr
    row "library build" "$n modules added" tvr ""
    build_keys+=("library build/$n modules added")
    mid=$(printf 'B%04d' $((n / 2)))
    measure "$d/tvr-replace" 'cp lib.rel work.rel; rm -f work.bak' "$bin/tvr" work -r "$mid" "$(printf 'b%04d' $((n / 2)))"
    row "library rebuild" "$n modules, one replaced" tvr ""
    rebuild_keys+=("library rebuild/$n modules, one replaced")
    # Every file of the build inserted before the first module (-i with many files).
    { printf -- '-i B0000'; sed '1s/^-a//' build.tvr; } > insert.tvr
    measure "$d/tvr-insert" 'cp lib.rel work.rel; rm -f work.bak' "$bin/tvr" work -f insert.tvr
    row "library insert" "$n modules inserted before one" tvr ""
    insert_keys+=("library insert/$n modules inserted before one")
  fi
done

# --- growth from N to 2N ----------------------------------------------------------
growth=()
# grow TOOL KEY_N KEY_2N: the time ratio of the two sizes for one tool.
grow() {
  local a=${time_of["$2/$1"]:-} b=${time_of["$3/$1"]:-}
  [ -n "$a" ] && [ -n "$b" ] && growth+=("| $1 | ${2#*/} | ${3#*/} | $(ratio "$b" "$a") |")
}
for tool in tvx6502 64tass; do
  grow $tool "${asm_keys[0]:-}" "${asm_keys[1]:-}"
  grow $tool "${asm_keys[2]:-}" "${asm_keys[3]:-}"
done
for tool in tvk ld65; do grow $tool "${link_keys[0]:-}" "${link_keys[1]:-}"; done
grow tvr "${build_keys[0]:-}" "${build_keys[1]:-}"
grow tvr "${rebuild_keys[0]:-}" "${rebuild_keys[1]:-}"
grow tvr "${insert_keys[0]:-}" "${insert_keys[1]:-}"

# --- report ----------------------------------------------------------------------
{
  echo "Machine: $(nproc) CPUs, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo), $(uname -sr)."
  echo "Medians of $reps runs; wall time from the shell, peak memory (maximum resident set) from /usr/bin/time."
  [ -n "${BENCH_NO_MACROS:-}" ] && echo "Assembler sources without macros (BENCH_NO_MACROS): every call written out."
  echo
  echo "| case | input | program | wall s | peak MiB | notes |"
  echo "|---|---|---|---|---|---|"
  printf '%s\n' "${rows[@]}"
  echo
  echo "| program | N | 2N | time 2N / N |"
  echo "|---|---|---|---|"
  printf '%s\n' "${growth[@]}"
} | tee "$build/results.md"
