#!/usr/bin/env bash
# Runs every test test.sh runs (all of the main tree, and each sanitizer tree's labels) ROUNDS
# times (3 unless given) beside and under stress-ng, then prints each test's passes:
#   scripts/test-under-load.sh [--form beside|under|both|every-core] [--cores 0,1] [--main-only]
#                              [--no-build] [ROUNDS] [-- CTEST-ARGS...]
# beside: the tests on two cores (--cores, default 0,1) while stress-ng keeps every other core of
#   the machine busy, as CI on two cores of a shared machine with busy neighbours;
# under: the tests on the same two cores while stress-ng keeps those two busy as well;
# both (default): each round runs beside, then under;
# every-core: the tests on every core this script may use, all of them kept busy (pin the script
#   itself, e.g. `taskset -c 0-3 scripts/test-under-load.sh --form every-core`).
# --main-only runs the main tree alone; CTEST-ARGS (e.g. -R 'e2e_comparison') pick tests in each
# tree. On two cores the waits stretch as test.sh stretches them there (LUMARO_TEST_TIME_SCALE=3).
# Builds what test.sh builds first, on every core, before any load starts (--no-build: the trees
# as they are). Exit status 1 when a
# test failed in any round.
source "$(dirname "$0")/env.sh"
cd "$ROOT"

form=both
cores=0,1
main_only=0
build=1
rounds=3
while [ $# -gt 0 ]; do
  case "$1" in
    --form) form="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    --main-only) main_only=1; shift ;;
    --no-build) build=0; shift ;;
    --) shift; break ;;
    [0-9]*) rounds="$1"; shift ;;
    *) echo "test-under-load.sh: unknown argument $1 (see the head of this script)" >&2; exit 2 ;;
  esac
done
case "$form" in
  beside) forms=(beside) ;;
  under) forms=(under) ;;
  both) forms=(beside under) ;;
  every-core) forms=(every-core) ;;
  *) echo "test-under-load.sh: --form beside, under, both or every-core, not $form" >&2; exit 2 ;;
esac
command -v stress-ng > /dev/null || { echo "test-under-load.sh: stress-ng is not installed (scripts/deps.sh)" >&2; exit 1; }

log="$(mktemp -d)"
if [ "$build" = 1 ]; then
  configure_main_tree
  cmake --build build -j "$JOBS"
fi
runs=("build:")
if [ "$main_only" = 0 ]; then
  if [ "$build" = 1 ]; then
    configure_tsan_tree
    cmake --build build-tsan -j "$JOBS" --target sanitize_tests
    configure_san_tree
    cmake --build build-san -j "$JOBS" --target sanitize_tests fuzz_targets
  fi
  # tree:label, the label a regular expression as test.sh passes it (empty: every test)
  runs+=("build-tsan:sanitize" "build-san:sanitize|ubsan|fuzz")
fi

# The machine's cores other than the tests' (for beside); every core this script may use.
mine="$(taskset -pc $$ | sed 's/.*: //')"
others="$(python3 -c '
import sys
def expand(text):
    out = set()
    for part in text.split(","):
        a, _, b = part.partition("-")
        out.update(range(int(a), int(b or a) + 1))
    return out
tests = expand(sys.argv[1])
print(",".join(str(c) for c in sorted(set(range(int(sys.argv[2]))) - tests)))
' "$cores" "$(getconf _NPROCESSORS_ONLN)")"
test_cores="$(tr ',' '\n' <<<"$cores" | grep -c .)"

load=""
stop_load() {
  if [ -n "$load" ]; then
    kill "$load" 2>/dev/null || true
    wait "$load" 2>/dev/null || true
    load=""
  fi
}
trap stop_load EXIT
# start_load CPUS CORES: one busy worker per core of CORES, bounded in time even if this script is killed.
start_load() {
  stress-ng --cpu "$1" --cpu-load 100 --taskset "$2" --timeout 6h --quiet &
  load=$!
}

for round in $(seq "$rounds"); do
  for f in "${forms[@]}"; do
    case "$f" in
      beside)
        [ -n "$others" ] || { echo "test-under-load.sh: no core is left beside $cores" >&2; exit 1; }
        start_load "$(tr ',' '\n' <<<"$others" | grep -c .)" "$others"
        pin=(taskset -c "$cores") jobs="$test_cores" scale=3 ;;
      under)
        start_load "$test_cores" "$cores"
        pin=(taskset -c "$cores") jobs="$test_cores" scale=3 ;;
      every-core)
        start_load "$(nproc)" "$mine"
        pin=() jobs="$JOBS" scale="$LUMARO_TEST_TIME_SCALE"
        [ "$scale" -lt 2 ] && scale=2 ;;
    esac
    if [ "$jobs" -le 2 ] && [ "$scale" -lt 3 ]; then scale=3; fi
    for run in "${runs[@]}"; do
      tree="${run%%:*}" label="${run#*:}"
      echo "== round $round, $f: ${label:-every test} in $tree ($(date +%T), load average $(cut -d' ' -f1-3 /proc/loadavg))"
      LUMARO_TEST_TIME_SCALE="$scale" ${pin[@]+"${pin[@]}"} ctest --test-dir "$tree" --output-on-failure -j "$jobs" \
        ${label:+-L "$label"} "$@" > "$log/$round-$f-$tree.txt" 2>&1 || true
      grep -E '^ *[0-9]+/[0-9]+ Test +#' "$log/$round-$f-$tree.txt" || true
    done
    stop_load
  done
done

# "12/30 Test #7: e2e_ocr_test ....   Passed  81.2 sec" -> "beside build e2e_ocr_test 1"
echo "== passes of $rounds rounds (logs in $log)"
for file in "$log"/*.txt; do
  base="$(basename "$file" .txt)"
  base="${base#*-}"
  f="${base%%-*}"
  [ "$f" = every ] && f=every-core && base="${base#every-}"
  tree="${base#*-}"
  sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .*/\1/p' "$file" | while read -r name; do
    # A test that skips itself (a missing peer, said in its output) counts as passed.
    if grep -qE "Test +#[0-9]+: $name \.+ +(Passed|\*\*\*Skipped)" "$file"; then echo "$f $tree $name 1"; else echo "$f $tree $name 0"; fi
  done
done | awk '{ passes[$1 " " $2 " " $3] += $4; seen[$1 " " $2 " " $3]++ }
            END { for (t in passes) printf "%-70s %d/%d\n", t, passes[t], seen[t] }' | sort
if grep -qE 'Test +#[0-9]+: .*(\*\*\*(Failed|Timeout|Exception|Not Run)| Failed )' "$log"/*.txt; then
  exit 1
fi
