#!/usr/bin/env bash
# Builds the suite and runs every test; then builds and runs the thread tests under ThreadSanitizer,
# and in one more tree the thread, start-up, picture and layout tests under AddressSanitizer with
# UndefinedBehaviorSanitizer beside the fuzz targets: each replays its corpus and tries a fixed
# number of new inputs.
source "$(dirname "$0")/scripts/env.sh"
cd "$ROOT"

step() { echo "== $1 ($(date +%T))"; }

step "library layers, the thread table, class names and the language packages"
python3 scripts/check-layers.py
python3 scripts/check-thread-locks.py
python3 scripts/check-names.py
python3 tools/lang-gen.py --check

step "configure and build"
configure_main_tree
cmake --build build -j "$JOBS"

status=0
step "tests"
ctest --test-dir build --output-on-failure -j "$JOBS" || status=$?

step "ThreadSanitizer pass"
configure_tsan_tree
cmake --build build-tsan -j "$JOBS" --target sanitize_tests
ctest --test-dir build-tsan --output-on-failure -j "$JOBS" -L sanitize || status=$?

step "AddressSanitizer, UndefinedBehaviorSanitizer and fuzzing pass"
configure_san_tree
cmake --build build-san -j "$JOBS" --target sanitize_tests fuzz_targets
ctest --test-dir build-san --output-on-failure -j "$JOBS" -L 'sanitize|ubsan|fuzz' || status=$?

step "done"
exit $status
