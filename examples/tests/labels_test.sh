#!/bin/sh
# labels_test.sh - builds the example program and checks its VICE label file
# (written by build.sh with tvdump --labels=vice) against the listings and the map.
#
#   labels_test.sh <bin-dir> <work-dir>
#
# The expected labels are worked out here, independently of tvdump: every
# module is assembled again with a listing (-p), whose symbol table gives each
# symbol's value and segment, and the map gives each module's CSEG and DSEG
# base. A label's address is its value, plus the base of
# its segment when it is relocatable; its name is cut to 6 characters, as the
# cross-reference files keep it. Every module of the program is relocatable, so
# its absolute symbols are constants (EQU, =), which the VICE file leaves out
# unless --constants asks for them. The VICE file must hold exactly that set.
set -u
bin=$(cd "$1" && pwd) || exit 1
work=$2
src=$(cd "$(dirname "$0")/.." && pwd) || exit 1
modules="main mul16 div16 hexstr cksum puts"

sh "$src/build.sh" "$bin" "$work" >"$work.build.log" 2>&1 || { cat "$work.build.log"; exit 1; }
cd "$work" || exit 1
[ -s main.lbl ] || { echo "build.sh wrote no main.lbl"; cat "$work.build.log"; exit 1; }
for m in $modules; do
  "$bin/tvx6502" "$m" -r -p >/dev/null 2>&1 || { echo "tvx6502 $m -p failed"; exit 1; }
done

# The bases of each module from the map: "<module> <CSEG base> <DSEG base>".
tr -d '\r' <main.map | awk -F'\t' '
  /^Modules:/ { on = 1; next }
  /^(Common blocks|Labels):/ { on = 0 }
  !on { next }
  $2 == "Module:" { name = $3; code[name] = ""; data[name] = ""; seg = $4; order[++n] = name }
  $1 == "" && $2 == "" && $3 == "" { seg = $4 }
  seg != "" {
    split(seg, w, " ")
    if (w[1] == "CSEG") code[name] = substr(w[3], 3)
    if (w[1] == "DSEG") data[name] = substr(w[3], 3)
    seg = ""
  }
  END { for (i = 1; i <= n; i++) print order[i], code[order[i]], data[order[i]] }
' >bases.txt

# Every symbol of the listings, placed: "<name cut to 6> <address>", sorted.
# The symbol table at the end of a listing gives each symbol's segment (C code,
# D data, X external, blank absolute) and value; a symbol set again with "="
# (the counter N of the repeat block) has a value on each of its "=" lines.
for m in $modules; do
  tr -d '\r' <"$m.prn" | awk -v module="$m" -v bases="bases.txt" '
    function hex(s,   i, v) { v = 0; for (i = 1; i <= length(s); i++) v = v * 16 + index("0123456789ABCDEF", substr(s, i, 1)) - 1; return v }
    function place(nm, t, v) {
      if (t == "C") v += hex(cb)
      if (t == "D") v += hex(db)
      printf "%s %04X %s\n", substr(nm, 1, 6), v % 65536, (t == "C" || t == "D") ? "label" : "constant"
    }
    BEGIN { while ((getline line < bases) > 0) { split(line, b, " "); if (b[1] == module) { cb = b[2]; db = b[3] } } }
    # The symbol table follows the error count; in a listing with macros, after
    # their names under "Macros:" and the header "Symbols:".
    /^ +[0-9]+ errors?$/ { table = 1; next }
    table && /^     Macros:/ { macros = 1; next }
    table && /^     Symbols:/ { macros = 0; next }
    table && !macros {
      # Cells of 23 characters: the type letter, a blank, four digits, a blank, the name.
      for (col = 0; col + 6 <= length($0); col += 23) {
        cell = substr($0, col + 1, 23)
        if (cell !~ /^[CDX ] [0-9A-F][0-9A-F][0-9A-F][0-9A-F] /) continue
        t = substr(cell, 1, 1); nm = substr(cell, 8); sub(/ +$/, "", nm)
        if (nm == "" || t == "X") continue
        type[nm] = t
        place(nm, t, hex(substr(cell, 3, 4)))
      }
      next
    }
    /^[0-9A-F][0-9A-F][0-9A-F][0-9A-F]/ && $3 == "=" && substr($0, 17, 1) != " " {
      sets[++n] = $2; setv[n] = substr($0, 1, 4)
    }
    END { for (i = 1; i <= n; i++) place(sets[i], type[sets[i]], hex(setv[i])) }'
done | sort -u >placed.txt
awk '$3 == "label" { print $1, $2 }' placed.txt | sort -u >expected.txt
awk '{ print $1, $2 }' placed.txt | sort -u >expected_all.txt

# The VICE file as the same pairs.
awk '$1 == "al" { print substr($3, 2), substr($2, 3) }' main.lbl | sort -u >actual.txt
lines=$(wc -l <main.lbl)
pairs=$(wc -l <actual.txt)

fail=0
[ "$lines" -eq "$pairs" ] || { echo "main.lbl has $lines lines but $pairs distinct labels"; fail=1; }
grep -v '^al C:[0-9A-F]\{4\} \.[^ ]*$' main.lbl && { echo "lines above are not VICE label lines"; fail=1; }
if ! cmp -s expected.txt actual.txt; then
  echo "labels differ (< from the listings and the map, > from main.lbl):"
  diff expected.txt actual.txt
  fail=1
fi
# With --constants, every symbol.
"$bin/tvdump" --labels=vice --constants main.map *.xrf 2>/dev/null |
  awk '$1 == "al" { print substr($3, 2), substr($2, 3) }' | sort -u >actual_all.txt
if ! cmp -s expected_all.txt actual_all.txt; then
  echo "labels with --constants differ (< from the listings and the map, > from tvdump):"
  diff expected_all.txt actual_all.txt
  fail=1
fi
# A few that the map shows too: its Labels section gives every public's final value.
for pub in START MUL16 DIV16 HEX4 CKSUM PUTS; do
  want=$(tr -d '\r' <main.map | tr '\t' '\n' | awk -v p="$pub" 'found { print substr($0, 3); exit } $0 == p { found = 1 }')
  grep -qx "al C:$want \.$pub" main.lbl || { echo "$pub: the map gives $want, main.lbl does not"; fail=1; }
done
[ $fail -eq 0 ] && echo "main.lbl: $lines labels, each at the address the listings and the map give"
exit $fail
