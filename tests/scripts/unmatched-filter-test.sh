#!/usr/bin/env bash
# Each test program given (as argument) fails, with a line naming the filter, when its filter
# matches none of its tests, and still lists its tests when the filter matches.
set -uo pipefail
failed=0
for program in "$@"; do
  name="$(basename "$program")"
  out="$(GTEST_FILTER='NoSuchSuite.NoSuchCase' timeout 120 "$program" 2>&1)"
  rc=$?
  if [ $rc -eq 0 ] || ! grep -q "no test matches the filter 'NoSuchSuite.NoSuchCase'" <<<"$out"; then
    echo "$name: exit status $rc on a filter that matches nothing; it said:"
    tail -n 5 <<<"$out"
    failed=1
  fi
  if ! timeout 120 "$program" --gtest_list_tests > /dev/null 2>&1; then
    echo "$name: --gtest_list_tests failed"
    failed=1
  fi
done
exit $failed
