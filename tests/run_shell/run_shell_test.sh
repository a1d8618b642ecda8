#!/usr/bin/env bash
# Runs the kit's programs as child processes the way an unlucky user's shell
# does, and checks that every output is the old file or the complete new one:
#   descriptors  closed standard descriptors never take console text into a file
#   signals      SIGINT, SIGTERM and SIGHUP remove the run's temporaries and end
#                it by the same signal; an ignored SIGHUP stays ignored
#   limits       a file size limit (SIGXFSZ), a reader that goes away (SIGPIPE)
#                and a full device end in the documented status, with a message
#   permissions  a writable output in a folder the user cannot write
# run_shell_test.sh <bin> <group> <work folder>; exits 77 (skipped) when the
# group cannot run here.
set -u
bin=$1 group=$2 work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
fail=0
bad() { echo "FAIL: $*"; fail=1; }

# No temporary of any run is left in the folder.
no_temporaries() {
  local left
  left=$(find . -name '*.tmp' -o -name '*.$$$' | sort | tr '\n' ' ')
  [ -z "$left" ] || bad "$1: temporaries left: $left"
}

# Sources and modules the cases share: a CSEG module with a warning in its
# second pass (a public name cut to six characters), a module that calls a
# third one, and a library of 2,000 copies of that one, whose listing passes
# the console's 64 KiB buffer.
printf '\tCSEG\n\tPUBLIC\tLONGNAME\nLONGNAME:\tNOP\n\tNOP\n\tEND\n' >w.asm
printf '\tCSEG\n\tEXTRN\tLAB\n\tJSR\tLAB\n\tEND\n' >main.asm
printf '\tCSEG\n\tPUBLIC\tLAB\nLAB:\tRTS\n\tEND\n' >m.asm
# A source whose listing is about 1.5 MB: more than any pipe holds.
{ printf '\tCSEG\n'; for i in $(seq 1 20000); do printf 'L%d:\tLDA\t#%d\t; line %d of the long source\n' "$i" $((i % 256)) "$i"; done; printf '\tEND\n'; } >long.asm
for s in w main m; do "$bin/tvx6502" $s -q -s -r >/dev/null 2>&1; done
"$bin/tvx6502" long -q -ns -nh -r >/dev/null 2>&1
[ -f w.rel ] && [ -f main.rel ] && [ -f m.rel ] && [ -f long.rel ] || { echo "the fixtures could not be assembled"; exit 1; }
# A library is its modules' bytes one after another and one end-of-file byte.
big_library() {
  local body
  body=$(head -c -1 m.rel | od -An -v -tx1 | tr -d ' \n' | sed 's/../\\x&/g')
  { for _ in $(seq 1 2000); do printf "$body"; done; printf '\x9e'; } >"$1"
}

case $group in
descriptors)
  # The run with closed descriptors writes exactly what a run with all three open does.
  same_outputs() {  # <what> <files...>
    local what=$1 f; shift
    for f in "$@"; do cmp -s "ref/$f" "$f" || bad "$what: $f differs from the run with open descriptors"; done
  }
  mkdir ref
  "$bin/tvx6502" w -x >/dev/null 2>&1
  cp w.rel w.xrf ref/
  rm -f w.rel w.xrf
  "$bin/tvx6502" w -x <&- >&- 2>warning.txt
  same_outputs "tvx6502 <&- >&-" w.rel w.xrf
  rm -f w.rel w.xrf
  "$bin/tvx6502" w -x -q <&- >&- 2>&-
  same_outputs "tvx6502 -q <&- >&- 2>&-" w.rel w.xrf

  "$bin/tvk" main m -m -x >/dev/null 2>&1
  cp main.hex main.map main.xrf main.sym ref/
  rm -f main.hex main.map main.xrf main.sym
  "$bin/tvk" main m -m -x <&- >&- 2>&-
  same_outputs "tvk <&- >&- 2>&-" main.hex main.map main.xrf main.sym

  # The librarian's console is closed: its listing cannot be written, which is
  # error 3, and the library stays as it was.
  big_library lib.rel
  cp lib.rel ref/lib.rel
  "$bin/tvr" lib -m -m -m -m -m -d m >&- 2>err.txt
  status=$?
  [ $status -eq 255 ] || bad "tvr >&-: status $status, expected 255"
  grep -qF 'Error 3 -- Close error on:  standard output' err.txt || bad "tvr >&-: no error 3 for the console"
  cmp -s ref/lib.rel lib.rel || bad "tvr >&-: lib.rel changed"
  # Help and version that cannot be written are a failed run, with the reason.
  for p in tvx6502 tvk tvr tvdump tvsim; do
    for a in --help --version; do
      "$bin/$p" $a >&- 2>err.txt
      status=$?
      [ $status -ne 0 ] || bad "$p $a >&-: status 0, the text was lost"
      [ -s err.txt ] || bad "$p $a >&-: nothing on standard error"
    done
  done
  no_temporaries "closed descriptors"
  ;;

signals)
  # Starts a run that blocks opening a FIFO while it holds temporaries, waits
  # until they are there, sends the signal, and checks how the run ended.
  #   interrupted <signal> <number> <fifo> <temporary pattern> <program> <args...>
  interrupted() {
    local sig=$1 number=$2 fifo=$3 pattern=$4; shift 4
    rm -f "$fifo"; mkfifo "$fifo"
    # A background job of a script starts with SIGINT ignored: give it back.
    env --default-signal=INT "$bin/$1" "${@:2}" >/dev/null 2>&1 &
    local pid=$!
    appears "$pattern" || { bad "$1 $sig: no temporary $pattern appeared"; kill -KILL $pid; wait $pid; return; }
    kill -s "$sig" $pid
    ended $pid || bad "$1 $sig: the run did not end"
    wait $pid
    local status=$?
    [ $status -eq $((128 + number)) ] || bad "$1 $sig: status $status, not death by the signal ($((128 + number)))"
    no_temporaries "$1 $sig"
    rm -f "$fifo" ./*.tmp ./*.'$$$'
  }
  # Waits up to ten seconds for a file to appear.
  appears() {
    local tries=0
    until compgen -G "$1" >/dev/null; do
      sleep 0.05; tries=$((tries + 1))
      [ $tries -lt 200 ] || return 1
    done
  }
  # Waits up to ten seconds for a process to end; kills it and fails after that.
  ended() {
    local tries=0
    while kill -0 "$1" 2>/dev/null; do
      sleep 0.05; tries=$((tries + 1))
      [ $tries -lt 200 ] || { kill -KILL "$1"; return 1; }
    done
  }
  for s in INT:2 TERM:15 HUP:1; do
    sig=${s%:*} n=${s#*:}
    # The assembler holds the REL and cross-reference temporaries when it opens the listing.
    interrupted $sig $n ff.prn 'w.rel.*.tmp' tvx6502 w -x -p ff.prn
    # The linker holds the cross-reference temporary when it opens the HEX file.
    interrupted $sig $n ff.hex 'main.xrf.*.tmp' tvk main m -x -h ff.hex
    # The librarian holds lib.$$$ from the start, and blocks reading the module.
    printf '\x9e' >lib.rel
    interrupted $sig $n ff.rel 'lib.$$$' tvr lib -a ff
  done
  # A run started with SIGHUP ignored (nohup) keeps it ignored and completes.
  mkfifo ff.prn
  ( trap '' HUP; exec "$bin/tvx6502" w -p ff.prn ) >/dev/null 2>&1 &
  pid=$!
  appears 'w.rel.*.tmp' || bad "an ignored SIGHUP: no temporary appeared"
  kill -HUP $pid
  timeout 10 cat ff.prn >/dev/null
  ended $pid || bad "an ignored SIGHUP: the run did not end"
  wait $pid
  status=$?
  [ $status -eq 0 ] || bad "an ignored SIGHUP: status $status, expected 0"
  no_temporaries "an ignored SIGHUP"
  ;;

limits)
  # A file size limit: the write fails (EFBIG) and takes the failed-write
  # path: a message naming the file, the documented status, no temporary, and
  # the old file where there was one.
  #   limited <what> <status> <output> <message> <program> <args...>
  limited() {
    local what=$1 want=$2 out=$3 message=$4; shift 4
    cp m.rel old.bin
    cp old.bin "$out"
    ( ulimit -f 1; exec "$bin/$1" "${@:2}" ) >out.txt 2>err.txt
    local status=$?
    [ $status -eq "$want" ] || bad "$what: status $status, expected $want"
    grep -qF "$message" out.txt err.txt || bad "$what: no message \"$message\""
    cmp -s old.bin "$out" || bad "$what: $out is not the old file"
    no_temporaries "$what"
  }
  limited "tvx6502 under ulimit -f" 255 long.prn long.prn tvx6502 long -q -ns -nh -nr -p
  limited "tvk under ulimit -f" 1 all.hex all.hex tvk long -q -ns -h all
  big_library big.rel
  limited "tvr under ulimit -f" 255 lib.rel 'Error 3 -- Close error on:  lib.$$$' tvr lib -q -a big

  # A reader that goes away: the console listing is lost (status 255), the
  # files are written.
  rm -f long.rel
  "$bin/tvx6502" long -c -ns -nh -r 2>err.txt | true
  status=${PIPESTATUS[0]}
  [ "$status" -eq 255 ] || bad "tvx6502 -c | true: status $status, expected 255"
  [ -f long.rel ] || bad "tvx6502 -c | true: long.rel was not written"
  no_temporaries "a reader that went away"
  # A full device as the console.
  "$bin/tvx6502" long -c -ns -nh -nr >/dev/full 2>err.txt
  status=$?
  [ $status -eq 255 ] || bad "tvx6502 -c >/dev/full: status $status, expected 255"
  ;;

permissions)
  [ "$(id -u)" -eq 0 ] || { echo "needs root to run a child as a user without rights: skipped"; exit 77; }
  id nobody >/dev/null 2>&1 || { echo "no user nobody: skipped"; exit 77; }
  as_nobody() {
    if command -v setpriv >/dev/null 2>&1; then
      setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
    elif command -v runuser >/dev/null 2>&1; then
      runuser -u nobody -- "$@"
    else
      return 125
    fi
  }
  as_nobody true || { echo "cannot run a child as nobody: skipped"; exit 77; }
  # The folder is root's and not writable by nobody; the outputs in it are.
  mkdir locked
  cp w.asm locked/p.asm
  printf 'old' >locked/p.rel
  printf 'old' >locked/p.xrf
  chmod 666 locked/p.rel locked/p.xrf
  chmod 755 locked
  chmod 755 "$work"
  as_nobody test -r locked/p.asm || { echo "nobody cannot reach $work: skipped"; exit 77; }
  (cd locked && as_nobody "$bin/tvx6502" p -q -r -x -ns) >out.txt 2>&1
  status=$?
  [ $status -eq 0 ] || { cat out.txt; bad "tvx6502 in a folder nobody cannot write: status $status"; }
  mkdir free
  cp w.asm free/p.asm
  (cd free && "$bin/tvx6502" p -q -r -x -ns) >/dev/null 2>&1
  for f in p.rel p.xrf; do cmp -s free/$f locked/$f || bad "$f was not written in place"; done
  # A file the user cannot write is still refused.
  chmod 644 locked/p.rel
  printf 'old' >locked/p.rel
  (cd locked && as_nobody "$bin/tvx6502" p -q -r -nx -ns) >out.txt 2>&1
  status=$?
  [ $status -eq 255 ] || bad "an unwritable p.rel: status $status, expected 255"
  [ "$(cat locked/p.rel)" = old ] || bad "an unwritable p.rel was changed"
  ;;
*)
  echo "unknown group $group"; exit 1 ;;
esac
exit $fail
