#!/usr/bin/env bash
# Runs one end-to-end case and compares everything it produces byte for byte.
#
# A case folder holds:
#   cmd              one line per command: the program (tvx6502, tvk or tvr) and its
#                    arguments, split at blanks with no shell quoting; the commands
#                    run one after another in the same folder
#   expected/status  the exit status of each command, one per line
#   in/              files copied into an empty working folder before the run
#   expected/stdout  standard output, exact bytes (optional: absent means empty)
#   expected/stderr  standard error, exact bytes (optional: absent means empty)
#   expected/files/  every file here must exist after the run with these bytes
#   expected/absent  names of files that must not exist after the run
set -u
bin=$1
case_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ -d "$case_dir/in" ]; then cp -a "$case_dir/in/." "$work/"; fi
statuses=""
: >"$work/.stdout"
: >"$work/.stderr"
while read -r -a argv || [ ${#argv[@]} -gt 0 ]; do
  [ ${#argv[@]} -eq 0 ] && continue
  program=${argv[0]}
  args=("${argv[@]:1}")
  (cd "$work" && exec "$bin/$program" "${args[@]}" </dev/null >>"$work/.stdout" 2>>"$work/.stderr")
  statuses+="$? "
done < "$case_dir/cmd"
fail=0

want_status=$(tr -s ' \r\n' ' ' < "$case_dir/expected/status")
if [ "${statuses% }" != "${want_status% }" ]; then
  echo "exit statuses ${statuses% }, expected ${want_status% }"
  fail=1
fi
for stream in stdout stderr; do
  want="$case_dir/expected/$stream"
  [ -f "$want" ] || want=/dev/null
  if ! cmp -s "$want" "$work/.$stream"; then
    echo "--- $stream differs (expected, then actual, shown with cat -A):"
    cat -A "$want"; echo "---"; cat -A "$work/.$stream"
    fail=1
  fi
done
if [ -d "$case_dir/expected/files" ]; then
  while IFS= read -r -d '' f; do
    rel=${f#"$case_dir/expected/files/"}
    if [ ! -f "$work/$rel" ]; then
      echo "missing output file: $rel"
      fail=1
    elif ! cmp -s "$f" "$work/$rel"; then
      echo "--- $rel differs:"
      cmp -l "$f" "$work/$rel" | head -n 20
      fail=1
    fi
  done < <(find "$case_dir/expected/files" -type f -print0)
fi
if [ -f "$case_dir/expected/absent" ]; then
  while IFS= read -r name; do
    [ -z "$name" ] && continue
    if [ -e "$work/$name" ]; then echo "file should not exist: $name"; fail=1; fi
  done < "$case_dir/expected/absent"
fi
exit $fail
