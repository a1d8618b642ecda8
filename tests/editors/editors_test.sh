#!/usr/bin/env bash
# Runs the assembler on a source with errors in the main file and in an
# INCLUDE file and a warning, then lets one editor read the output with the
# kit's editor file and jump from message to message: each must land on its
# file and line, a warning marked as one (expected-warnings.txt, worked out
# from the sources by hand). Vim also takes each error's column from its caret
# line: the cursor must land on the column and character the caret points at
# (expected-columns.txt, by hand: a tab counts to the next multiple of 8). Both the console output (with banner, listing
# and caret lines, CR LF, and the warning from standard error) and the error
# file of -e, which holds the errors only (expected.txt), are read, the latter
# also with its carriage returns removed.
#   editors_test.sh <bin> <source folder> <work folder> vim|emacs|vscode
# Exits 77 (skipped) when the editor is not installed.
set -u
bin=$1 src=$2 work=$3 editor=$4
here=$src/tests/editors
editors=$src/editors
case $editor in
  vim) tool=vim ;;
  emacs) tool=emacs ;;
  vscode) tool=node ;;
  *) echo "unknown editor $editor"; exit 2 ;;
esac
command -v "$tool" >/dev/null 2>&1 || { echo "$tool not found: the $editor test is skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work" && cp -a "$here/src/." "$work/" || exit 1
cd "$work" || exit 1

"$bin/tvx6502" prog >console.txt 2>&1
[ $? -eq 255 ] || { echo "tvx6502 prog did not end with status 255"; exit 1; }
"$bin/tvx6502" prog -e >/dev/null 2>&1
[ -f prog.err ] || { echo "tvx6502 prog -e wrote no prog.err"; exit 1; }
tr -d '\r' <prog.err >prog-lf.err
# The same errors from a make run in another folder (make -C prints where it works).
mkdir -p top/proj && cp -a "$here/src/." top/proj/ &&
  printf 'prog.hex: prog.asm\n\t%s/tvx6502 prog -q\n' "$bin" >top/proj/Makefile || exit 1
(cd top && make -C proj >../make.txt 2>&1)

# jumps OUTPUT RESULT: the editor's landing places for the errors in OUTPUT.
jumps() {
  case $editor in
    vim)
      vim -u NONE -i NONE -N -es --cmd "let g:editors='$editors'" --cmd "let g:output='$1'" \
        --cmd "let g:result='$2'" -S "$here/quickfix.vim" </dev/null >/dev/null 2>&1 ;;
    emacs)
      emacs --batch -Q -l "$editors/emacs/tvx6502.el" -l "$here/jumps.el" "$1" >"$2" 2>/dev/null ;;
    vscode)
      node "$here/problem_matcher.js" "$editors/vscode/tasks.json" "$1" . >"$2" ;;
  esac
}

fail=0
# columns RESULT EXPECTED: Vim's landing columns, from quickfix.vim's second file.
columns() {
  [ "$editor" = vim ] || return 0
  if [ "$(cat "$1" 2>/dev/null)" != "$2" ]; then
    echo "--- vim's columns in $1: expected, then where the cursor landed"
    echo "$2"; echo "---"; cat "$1" 2>/dev/null
    fail=1
  fi
}
outputs=(console.txt prog.err prog-lf.err)
# VS Code's matcher takes names relative to a fixed folder and does not follow make.
if [ "$editor" != vscode ] && command -v make >/dev/null 2>&1; then outputs+=(make.txt); fi
for output in "${outputs[@]}"; do
  if [ "$output" = make.txt ]; then
    # The names are relative to top/, where make was started.
    (cd top && jumps ../make.txt ../make.txt.jumps)
    expected=$(sed 's|^|proj/|' "$here/expected-warnings.txt")
    if [ "$(cat make.txt.jumps 2>/dev/null)" != "$expected" ]; then
      echo "--- $editor on the output of make -C: expected, then where the errors landed"
      echo "$expected"; echo "---"; cat make.txt.jumps 2>/dev/null; cat make.txt
      fail=1
    fi
    columns make.txt.jumps.columns "$(sed 's|^|proj/|' "$here/expected-columns.txt")"
    continue
  fi
  jumps "$output" "$output.jumps"
  list=$here/expected.txt
  [ "$output" = console.txt ] && list=$here/expected-warnings.txt
  # The VS Code file has two tasks with the same matcher; each must give the list.
  if [ "$editor" = vscode ]; then
    expected=$(cat "$list" "$list")
  else
    expected=$(cat "$list")
  fi
  if [ "$(cat "$output.jumps" 2>/dev/null)" != "$expected" ]; then
    echo "--- $editor on $output: expected, then where the errors landed"
    echo "$expected"
    echo "---"
    cat "$output.jumps" 2>/dev/null
    fail=1
  fi
  columns "$output.jumps.columns" "$(cat "$here/expected-columns.txt")"
done

# The VS Code task that assembles the current file passes the -i folders of the
# setting tvx6502.includeOptions: uses.asm INCLUDEs defs.lib, which only the
# folder inc/ holds (expected-include.txt, by hand). Without the folder the
# file is not found.
if [ "$editor" = vscode ]; then
  printf '{ "tvx6502.includeOptions": "-i inc" }\n' >with-folder.json
  printf '{ "tvx6502.includeOptions": "" }\n' >without-folder.json
  PATH=$bin:$PATH node "$here/run_task.js" "$editors/vscode/tasks.json" with-folder.json uses.asm >task.txt
  PATH=$bin:$PATH node "$here/run_task.js" "$editors/vscode/tasks.json" without-folder.json uses.asm >task-none.txt
  jumps task.txt task.txt.jumps
  expected=$(cat "$here/expected-include.txt" "$here/expected-include.txt")
  if [ "$(cat task.txt.jumps)" != "$expected" ]; then
    echo "--- the VS Code task with -i inc: expected, then where the errors landed"
    echo "$expected"; echo "---"; cat task.txt.jumps; cat task.txt
    fail=1
  fi
  grep -q "Cannot open:  defs.lib" task-none.txt || { echo "without the setting's folder defs.lib was found"; cat task-none.txt; fail=1; }
  node -e 'JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"))["tvx6502.includeOptions"] === "" || process.exit(1)' \
    "$editors/vscode/settings.json" || { echo "editors/vscode/settings.json does not define tvx6502.includeOptions"; fail=1; }
fi
exit $fail
