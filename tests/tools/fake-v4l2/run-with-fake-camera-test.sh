#!/usr/bin/env bash
# run-with-fake-camera without FAKE_V4L2_DIR: each run a new folder only its account can enter,
# gone when the program ends (also when the script is stopped), the program's exit status passed
# on; with FAKE_V4L2_DIR the given folder, left in place.
#   run-with-fake-camera-test.sh SCRIPT LIBRARY
set -uo pipefail
script="$1"
export FAKE_V4L2_LIB="$2"
unset FAKE_V4L2_DIR
export TMPDIR="$(mktemp -d)"
trap 'rm -rf "$TMPDIR"' EXIT
failed=0
fail() { echo "$*"; failed=1; }
scale="${LUMARO_TEST_TIME_SCALE:-1}"

# What the program sees: its folder and that folder's mode.
probe='echo "$FAKE_V4L2_DIR $(stat -c %a "$FAKE_V4L2_DIR")"; exit 3'
first="$("$script" sh -c "$probe" 2>/dev/null)"; rc1=$?
second="$("$script" sh -c "$probe" 2>/dev/null)"; rc2=$?
[ $rc1 -eq 3 ] && [ $rc2 -eq 3 ] || fail "exit status $rc1 and $rc2, not the program's 3"
dir1="${first% *}" dir2="${second% *}"
[ -n "$dir1" ] && [ "$dir1" != "$dir2" ] || fail "two runs shared the folder '$dir1'"
case "$dir1" in "$TMPDIR"/*) ;; *) fail "the folder $dir1 is not under the temporary folder $TMPDIR" ;; esac
[ "${first##* }" = 700 ] || fail "the folder's mode is ${first##* }, not 700"
[ ! -e "$dir1" ] && [ ! -e "$dir2" ] || fail "a folder stayed after its program ended: $(ls "$TMPDIR")"

# Stopped from outside while the program runs: the program is stopped and the folder goes.
"$script" sh -c 'touch "$FAKE_V4L2_DIR/started"; exec sleep 600' 2>/dev/null &
run=$!
for _ in $(seq $((100 * scale))); do
  ls "$TMPDIR"/fake-v4l2-*/started > /dev/null 2>&1 && break
  sleep 0.1
done
dir="$(dirname "$(ls "$TMPDIR"/fake-v4l2-*/started 2>/dev/null | head -n1)")"
[ -d "$dir" ] || fail "the long program did not start"
kill -TERM "$run"
ended=0
for _ in $(seq $((100 * scale))); do
  kill -0 "$run" 2>/dev/null || { ended=1; break; }
  sleep 0.1
done
[ $ended = 1 ] || { fail "the script did not end on TERM"; kill -9 "$run"; }
wait "$run" 2>/dev/null
[ ! -e "$dir" ] || fail "the folder $dir stayed after TERM"

# A folder given is used and kept.
given="$TMPDIR/given"
out="$(FAKE_V4L2_DIR="$given" "$script" sh -c 'echo "$FAKE_V4L2_DIR"' 2>/dev/null)"
[ "$out" = "$given" ] && [ -d "$given" ] || fail "the given folder was not used or not kept ($out)"
exit $failed
