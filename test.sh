#!/usr/bin/env bash
# Builds the suite and runs every test; then builds and runs the thread tests under ThreadSanitizer and
# AddressSanitizer, the start-up, picture, layout and fuzz replay tests under UndefinedBehaviorSanitizer, and
# fuzzes the readers of outside bytes for a bounded time.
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

step "UndefinedBehaviorSanitizer pass"
configure_tree build-ubsan -DLUMARO_SANITIZE=undefined -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build-ubsan -j "$JOBS" --target sanitize_tests
ctest --test-dir build-ubsan --output-on-failure -j "$JOBS" -L ubsan || status=$?

# Each reader of outside bytes fuzzed for a bounded time from its seed corpus (tests/fuzz/);
# without clang the same targets ran above as replay tests.
if command -v clang++ > /dev/null; then
  step "fuzzing pass"
  configure_tree build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLUMARO_FUZZ=ON \
    -DLUMARO_SANITIZE=address -DCMAKE_BUILD_TYPE=RelWithDebInfo
  cmake --build build-fuzz -j "$JOBS" --target fuzz_targets
  ctest --test-dir build-fuzz --output-on-failure -j "$JOBS" -L fuzz || status=$?
fi

step "done"
exit $status
