# The set-up and the comparisons that the image tests share: sourced by
# images_test.sh and assembler_images_test.sh with $1 $2 $3 = <bin> <source
# folder> <work folder>. Exits 77 (skipped) when none of objcopy, srec_cat and
# 64tass is installed; otherwise the work folder is a fresh copy of the sources.
set -u
bin=$1 src=$2 work=$3
have() { command -v "$1" >/dev/null 2>&1; }
have objcopy || have srec_cat || have 64tass || { echo "no objcopy, srec_cat or 64tass: skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work" && cp -a "$src/." "$work/" && cd "$work" || exit 1
fail=0
bad() { echo "$*"; fail=1; }
compared=0
# same IMAGE OTHER WHAT: the image and the other tool's file hold the same bytes.
same() {
  if cmp -s "$1" "$2"; then compared=$((compared + 1)); else bad "$1 differs from $3"; cmp "$1" "$2" | head -3; fi
}
# hex_to_bin HEX FILL FIRST END OUT: srec_cat's image of HEX from FIRST up to END (exclusive).
hex_to_bin() {
  srec_cat -disable-sequence-warnings "$1" -intel -fill "$2" "$3" "$4" -offset -"$3" -o "$5" -binary
}
