#!/usr/bin/env bash
# Installs the built tree into a fresh prefix, as a packager would, checks that
# every program, man page and document is in its place, and builds and runs the
# example program with the installed programs only.
#   install_test.sh <build folder> <work folder> sim65=<sim65 or nothing> <program>...
# (the sim65 argument carries its name, so that an empty one is not dropped)
set -u
build=$1 work=$2 sim65=${3#sim65=}
shift 3
programs=("$@")
rm -rf "$work" && mkdir -p "$work" || exit 1
prefix=$work/prefix
fail=0
bad() { echo "$*"; fail=1; }

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; exit 1; }

for program in "${programs[@]}"; do
  [ -x "$prefix/bin/$program" ] || bad "bin/$program is not installed"
  [ -f "$prefix/share/man/man1/$program.1" ] || bad "share/man/man1/$program.1 is not installed"
  # man finds the page through the prefix's man folder.
  page=$(MANPATH=$prefix/share/man man -w "$program" 2>/dev/null)
  [ "$page" = "$prefix/share/man/man1/$program.1" ] || bad "man -w $program gives '$page'"
done
doc=$prefix/share/doc/tvkit
for f in README.md docs/programs.md docs/assembler.md docs/errors.md docs/example.md docs/rel-format.md \
         examples/main.asm examples/defs.lib editors/README.md editors/vim/compiler/tvx6502.vim; do
  [ -f "$doc/$f" ] || bad "share/doc/tvkit/$f is not installed"
done
[ -x "$doc/examples/build.sh" ] || bad "share/doc/tvkit/examples/build.sh is not installed as a program"
[ -x "$doc/examples/test.sh" ] || bad "share/doc/tvkit/examples/test.sh is not installed as a program"
# Nothing but the programs goes to bin/: no test, benchmark or fuzz program.
extra=$(cd "$prefix/bin" && ls | grep -vxF -f <(printf '%s\n' "${programs[@]}"))
[ -z "$extra" ] || bad "unexpected programs in bin/: $extra"

# The example, from the installed docs folder with the installed programs;
# its exit status is 239 (worked out by hand in main.asm) on tvsim, and on
# sim65 when it is installed.
runs=("--run --expect 239")
if [ -n "$sim65" ]; then
  runs+=("--run --expect 239 --sim65 $sim65")
else
  echo "sim65 not found: the example runs on tvsim only"
fi
for run in "${runs[@]}"; do
  # shellcheck disable=SC2086
  if ! "$doc/examples/build.sh" "$prefix/bin" "$work/example" $run >"$work/example.log" 2>&1; then
    cat "$work/example.log"
    bad "the example failed with the installed programs ($run)"
  fi
done
# The routine test of the example, with the installed programs.
if ! "$doc/examples/test.sh" "$prefix/bin" "$work/routine-test" >"$work/routine-test.log" 2>&1; then
  cat "$work/routine-test.log"
  bad "the example's routine test failed with the installed programs"
fi
for f in main.hex main.map main.sym mathlib.rel; do
  [ -s "$work/example/$f" ] || bad "the example did not write $f"
done
exit $fail
