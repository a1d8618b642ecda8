#!/usr/bin/env bash
# Makes the Debian package of the built tree with CPack and checks what it holds.
#   deb_test.sh <build folder> <work folder> <program>...
# Exits 77 (skipped) when dpkg-deb is not installed.
set -u
build=$1 work=$2
shift 2
command -v dpkg-deb >/dev/null 2>&1 || { echo "dpkg-deb not found: no package made"; exit 77; }
rm -rf "$work" && mkdir -p "$work" || exit 1
fail=0
bad() { echo "$*"; fail=1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; exit 1; }
debs=("$work"/tvkit_*.deb)
[ -f "${debs[0]}" ] || { cat "$work/cpack.log"; echo "no .deb was made"; exit 1; }
deb=${debs[0]}

dpkg-deb -f "$deb" Package | grep -qx tvkit || bad "the package is not named tvkit"
dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./||' >"$work/contents"
for program in "$@"; do
  grep -qx "usr/bin/$program" "$work/contents" || bad "usr/bin/$program is not in the package"
  grep -qx "usr/share/man/man1/$program.1" "$work/contents" || bad "its man page $program.1 is not in the package"
done
grep -qx "usr/share/doc/tvkit/docs/programs.md" "$work/contents" || bad "docs/programs.md is not in the package"
[ $fail -eq 0 ] || cat "$work/contents"
exit $fail
