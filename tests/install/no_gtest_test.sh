#!/usr/bin/env bash
# Configures the tree as if GoogleTest were not installed: the configure step
# succeeds, says that the unit tests are left out, and the programs build.
#   no_gtest_test.sh <source folder> <work folder> <cmake option>...
set -u
src=$1 work=$2
shift 2
rm -rf "$work" && mkdir -p "$work" || exit 1
fail=0
if ! cmake -S "$src" -B "$work/build" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON "$@" >"$work/configure.log" 2>&1; then
  cat "$work/configure.log"
  echo "configuring without GoogleTest failed"
  exit 1
fi
grep -q "GoogleTest not found: the unit tests are left out" "$work/configure.log" ||
  { cat "$work/configure.log"; echo "the configure step does not say that the unit tests are left out"; fail=1; }
if ! cmake --build "$work/build" -j2 --target tvr >"$work/build.log" 2>&1; then
  tail -n 30 "$work/build.log"
  echo "tvr does not build without GoogleTest"
  fail=1
fi
# The end-to-end cases are still there, the unit tests are not.
listed=$(ctest --test-dir "$work/build" -N)
grep -q "case/tvr/usage" <<<"$listed" || { echo "the end-to-end cases are missing"; fail=1; }
if grep -q "librarian\." <<<"$listed"; then echo "unit tests are listed without GoogleTest"; fail=1; fi
exit $fail
