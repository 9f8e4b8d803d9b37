#!/usr/bin/env bash
# Runs every test test.sh runs (all of the main tree, and each sanitizer tree's labels) ROUNDS
# times (3 unless given) while stress-ng keeps every core this script may use busy, then prints
# each test's passes. Pin it like CI: `taskset -c 0,1 scripts/test-under-load.sh`. Builds what
# test.sh builds first.
source "$(dirname "$0")/env.sh"
cd "$ROOT"

rounds="${1:-3}"
# Every core will be busy with stress-ng as well as the tests: the waits stretch as they do
# where a machine is busy before test.sh starts.
if [ "$LUMARO_TEST_TIME_SCALE" -lt 2 ]; then export LUMARO_TEST_TIME_SCALE=2; fi
cores="$(nproc)"
log="$(mktemp -d)"

configure_main_tree
cmake --build build -j "$JOBS"
configure_tsan_tree
cmake --build build-tsan -j "$JOBS" --target sanitize_tests
configure_san_tree
cmake --build build-san -j "$JOBS" --target sanitize_tests fuzz_targets

# One busy worker per core, bounded in time even if this script is killed.
stress-ng --cpu "$cores" --cpu-load 100 --timeout "$((rounds * 3))h" --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null' EXIT

# tree:label, the label a regular expression as test.sh passes it (empty: every test)
runs=("build:" "build-tsan:sanitize" "build-san:sanitize|ubsan|fuzz")
for round in $(seq "$rounds"); do
  for run in "${runs[@]}"; do
    tree="${run%%:*}" label="${run#*:}"
    echo "== round $round: ${label:-every test} in $tree ($(date +%T))"
    ctest --test-dir "$tree" --output-on-failure -j "$JOBS" ${label:+-L "$label"} > "$log/$round-$tree.txt" 2>&1 || true
    grep -E '^ *[0-9]+/[0-9]+ Test +#' "$log/$round-$tree.txt" || true
  done
done

# "12/30 Test #7: e2e_ocr_test ....   Passed  81.2 sec" -> "build e2e_ocr_test 1"
echo "== passes of $rounds rounds with $cores cores busy (logs in $log)"
for f in "$log"/*.txt; do
  tree="$(basename "$f" .txt)"
  tree="${tree#*-}"
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .*/\1/p' "$f" | while read -r name; do
    if grep -qE "Test +#[0-9]+: $name \.+ +Passed" "$f"; then echo "$tree $name 1"; else echo "$tree $name 0"; fi
  done
done | awk '{ passes[$1 " " $2] += $3; seen[$1 " " $2]++ }
            END { for (t in passes) printf "%-60s %d/%d\n", t, passes[t], seen[t] }' | sort
if grep -qE 'Test +#[0-9]+: .*(Failed|\*\*\*)' "$log"/*.txt; then
  exit 1
fi
