#!/bin/sh
# labels_sim65_test.sh - loads the example program's plain label list into real
# tools: ca65 assembles a table from it (the list is included as it is), and a
# small C harness, compiled with cl65 for sim65, prints every label of the table.
# The run must print the list back line for line.
#
#   labels_sim65_test.sh <bin-dir> <work-dir> <cl65> <sim65>
#
# ca65 takes a name once, and only names of letters, digits and _, so the
# harness uses the labels whose name is such and stands for one address (the
# example's N, set with = again and again, and the assembler's ??0000 are left
# out).
set -u
bin=$(cd "$1" && pwd) || exit 1
work=$2
cl65=$3
sim65=$4
src=$(cd "$(dirname "$0")/.." && pwd) || exit 1

sh "$src/build.sh" "$bin" "$work" >"$work.build.log" 2>&1 || { cat "$work.build.log"; exit 1; }
cd "$work" || exit 1
"$bin/tvdump" --labels=plain main.map *.xrf >main.labels 2>labels.err || { cat labels.err; exit 1; }

awk '$2 == "=" && $1 ~ /^[A-Za-z_][A-Za-z0-9_]*$/ && $1 !~ /^[AaXxYySs]$/ { n[$1]++; line[$1] = $0; order[++k] = $1 }
     END { for (i = 1; i <= k; i++) if (n[order[i]] == 1) print line[order[i]] }' main.labels >labels.inc
count=$(wc -l <labels.inc)
[ "$count" -gt 50 ] || { echo "only $count labels to check"; exit 1; }
grep -qx 'START = \$0242' labels.inc || { echo "START is not at \$0242, where the program starts"; exit 1; }

# The table: the list included as ca65 source, then each label's value and name.
{
  echo '        .include "labels.inc"'
  echo '        .export _label_names, _label_values, _label_count'
  echo '        .rodata'
  awk '{ printf "        .word   %s\n", $1 }' labels.inc | sed '1s/^        /_label_values:/'
  awk '{ printf "        .addr   n%d\n", NR }' labels.inc | sed '1s/^        /_label_names: /'
  awk '{ printf "n%d:     .asciiz \"%s\"\n", NR, $1 }' labels.inc
  echo "_label_count: .word $count"
} >table.s
cat >harness.c <<'CEOF'
#include <stdio.h>
extern const char* const label_names[];
extern const unsigned label_values[];
extern const unsigned label_count;
int main(void) {
    unsigned i;
    for (i = 0; i < label_count; ++i) printf("%s = $%04X\n", label_names[i], label_values[i]);
    return 0;
}
CEOF
"$cl65" -t sim6502 -o harness harness.c table.s || { echo "cl65 could not build the harness"; exit 1; }
"$sim65" harness >printed.txt || { echo "sim65 harness failed"; exit 1; }
if ! cmp -s labels.inc printed.txt; then
  echo "the harness printed other values (< the list, > sim65):"
  diff labels.inc printed.txt
  exit 1
fi
echo "sim65 printed all $count labels of the list as ca65 read them"
