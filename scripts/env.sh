# Shared set-up of run.sh and test.sh: packages, ccache and the build.
# Sourced, not run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"

bash "$ROOT/scripts/deps.sh"

# A fresh clone's headers are new files: their times must not defeat the cache. The precompiled
# headers (cmake/LumaroPch.cmake) hold no time macros, and their defines are the compiler's to check.
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

# build_tree DIR [cmake args...]: configure when needed, then build everything by default.
configure_tree() {
  local dir="$1"; shift
  # What configuring reads besides the arguments: the waits' scale (ctest's bounds) and the cores
  # (the desktops the walks share).
  local key
  key="$* scale=${LUMARO_TEST_TIME_SCALE:-} cores=$(nproc)"
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$ROOT" -B "$dir" -G Ninja "$@"
  elif [ "$(cat "$dir/lumaro-configured" 2>/dev/null)" != "$key" ]; then
    cmake "$dir" "$@" > /dev/null
  fi
  # Configured alike before: left to the build, which configures again when a CMakeLists.txt
  # changed (configuring costs minutes on a busy machine).
  echo "$key" > "$dir/lumaro-configured"
}

# Cache hits across checkouts in different folders (worktrees, CI's fresh clone).
export CCACHE_BASEDIR="$ROOT"
export CCACHE_NOHASHDIR=1

# The programs and tests, built with clang when it is there: it compiles the suite in about two
# thirds of gcc's time. The fuzz targets' corpus replays are then left to the AddressSanitizer tree,
# which replays every corpus before it tries new inputs.
configure_main_tree() {
  if command -v clang++ > /dev/null; then
    configure_tree build -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLUMARO_FUZZ_REPLAY=OFF
  else
    configure_tree build
  fi
}

# The sanitizer trees test.sh and test-under-load.sh build, with clang where it is there (it shares
# the precompiled headers): ThreadSanitizer; AddressSanitizer with UndefinedBehaviorSanitizer and
# the fuzz targets (without clang: gcc, and the fuzz targets as replay tests).
configure_tsan_tree() {
  if command -v clang++ > /dev/null; then
    configure_tree build-tsan -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DLUMARO_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo
  else
    configure_tree build-tsan -DLUMARO_SANITIZE=thread -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
}
configure_san_tree() {
  if command -v clang++ > /dev/null; then
    configure_tree build-san -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLUMARO_FUZZ=ON \
      -DLUMARO_SANITIZE=address -DCMAKE_BUILD_TYPE=RelWithDebInfo
  else
    configure_tree build-san -DLUMARO_SANITIZE=address -DCMAKE_BUILD_TYPE=RelWithDebInfo
  fi
}

# Waits in the tests stretch where cores are few or already busy with other work (a bound only
# costs time on a failure).
if [ -z "${LUMARO_TEST_TIME_SCALE:-}" ]; then
  if [ "$JOBS" -le 2 ] || [ "$(nproc)" -le 2 ]; then LUMARO_TEST_TIME_SCALE=3
  elif [ "$JOBS" -le 4 ] || [ "$(nproc)" -le 4 ]; then LUMARO_TEST_TIME_SCALE=2
  else LUMARO_TEST_TIME_SCALE=1
  fi
  # The last minute's load against the cores this run may use.
  busy="$(awk -v cores="$(nproc)" '{ print int($1 / cores) }' /proc/loadavg)"
  if [ "$busy" -ge 2 ]; then busy=3; elif [ "$busy" -ge 1 ]; then busy=2; else busy=1; fi
  if [ "$busy" -gt "$LUMARO_TEST_TIME_SCALE" ]; then LUMARO_TEST_TIME_SCALE="$busy"; fi
fi
export LUMARO_TEST_TIME_SCALE
