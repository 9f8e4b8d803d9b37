#!/usr/bin/env bash
# Builds the suite and runs every test; then builds and runs the thread tests under ThreadSanitizer.
source "$(dirname "$0")/scripts/env.sh"
cd "$ROOT"

step() { echo "== $1 ($(date +%T))"; }

step "library layers"
python3 scripts/check-layers.py

step "configure and build"
configure_tree build
cmake --build build -j "$JOBS"

status=0
step "tests"
ctest --test-dir build --output-on-failure -j "$JOBS" || status=$?

step "ThreadSanitizer pass"
configure_tree build-tsan -DLUMARO_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-tsan -j "$JOBS" --target sanitize_tests
ctest --test-dir build-tsan --output-on-failure -j "$JOBS" -L sanitize || status=$?

step "AddressSanitizer pass"
configure_tree build-asan -DLUMARO_SANITIZE=address -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-asan -j "$JOBS" --target sanitize_tests
ctest --test-dir build-asan --output-on-failure -j "$JOBS" -L sanitize || status=$?

step "done"
exit $status
