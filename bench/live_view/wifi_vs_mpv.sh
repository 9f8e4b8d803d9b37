#!/usr/bin/env bash
# CPU of the Wi-Fi program's live picture (Lumaro_wifi on the simulated camera's 1920x1080 JPEG stream
# at 15 fps) against mpv showing the same camera's stream full-screen (mpv --vo=x11 --fs
# --demuxer-lavf-format=mpjpeg http://.../stream). Each side runs on a private desktop as a user's: an
# Xvfb of 1920x1080 below :10 with openbox, which maximizes the program's window (the picture fitted
# between its bars at 83 %) and makes mpv's full-screen; the X server's CPU is counted with the side
# (openbox's is not). The program's and mpv's CPU are read over SECONDS after a warm-up
# (the program's start is not counted); the sides alternate within each round and the medians of the
# rounds are printed with the load average. Both are fed the camera's 15 frames a second and the
# pictures shown are not counted here, so the ratio is of CPU per second (per camera frame). mpv is
# only the peer: without it the script says so and ends with status 77 (skipped).
#   bench/live_view/wifi_vs_mpv.sh [BUILD_DIR] [ROUNDS] [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
rounds="${2:-5}"
seconds="${3:-10}"
warmup="${WARMUP_SECONDS:-4}"
program="$build/bin/Lumaro_wifi"
simcam="$build/bin/kavix-simcam"
for f in "$program" "$simcam"; do
  [ -x "$f" ] || { echo "$f not built" >&2; exit 1; }
done
if ! command -v mpv > /dev/null; then
  echo "wifi_vs_mpv: skipped, mpv (the peer of this measurement) is not installed (apt-get install mpv)"
  exit 77
fi
tck="$(getconf CLK_TCK)"
work="$(mktemp -d)"
source "$root/bench/live_view/peer_side.sh"
xpid=""
wmpid=""
cpid=""
spid=""
cleanup() {
  [ -n "$spid" ] && kill "$spid" 2> /dev/null && wait "$spid" 2> /dev/null
  end_desktop
  [ -n "$cpid" ] && kill "$cpid" 2> /dev/null && wait "$cpid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The camera, on a free port it reports.
"$simcam" --port 0 --res 1920x1080@15 --max-seconds $(((seconds + warmup + 30) * rounds * 2 + 60)) \
  > "$work/simcam" 2> /dev/null &
cpid=$!
for _ in $(seq 200); do
  grep -q LISTENING "$work/simcam" 2> /dev/null && break
  sleep 0.05
done
port="$(awk '/LISTENING/ { print $2 }' "$work/simcam")"
[ -n "$port" ] || { echo "the simulated camera did not start" >&2; exit 1; }

# CPU of a process and its children still running (mpv's and the program's threads are one process).
tree_cpu() {
  local total=0 p
  for p in $1 $(pgrep -P "$1" 2> /dev/null); do
    [ -r "/proc/$p/stat" ] && total="$(awk -v a="$total" -v b="$(cpu_of "$p")" 'BEGIN { printf "%.3f", a + b }')"
  done
  echo "$total"
}

# One side: prints "process_cpu x_cpu" over the measured seconds.
run_side() {
  local display="" p0 p1 x0 x1 home="$work/home"
  start_x
  rm -rf "$home"
  mkdir -p "$home/run"
  chmod 700 "$home/run"
  if [ "$1" = program ]; then
    HOME="$home" XDG_RUNTIME_DIR="$home/run" XDG_CONFIG_HOME="$home/.config" DISPLAY="$display" \
      QT_QPA_PLATFORM=xcb KAVIX_CAMERA="127.0.0.1:$port" taskset -c 2-7 "$program" > /dev/null 2>&1 &
  else
    DISPLAY="$display" taskset -c 2-7 mpv --no-config --really-quiet --no-audio --vo=x11 --fs \
      --demuxer-lavf-format=mpjpeg "http://127.0.0.1:$port/stream" > /dev/null 2>&1 &
  fi
  spid=$!
  sleep "$warmup"
  p0="$(tree_cpu "$spid")"
  x0="$(cpu_of "$xpid")"
  sleep "$seconds"
  p1="$(tree_cpu "$spid")"
  x1="$(cpu_of "$xpid")"
  kill -INT "$spid" 2> /dev/null || true
  for _ in $(seq 100); do kill -0 "$spid" 2> /dev/null || break; sleep 0.1; done
  kill -KILL "$spid" 2> /dev/null || true
  wait "$spid" 2> /dev/null || true
  spid=""
  stop_x
  awk -v a="$p0" -v b="$p1" -v c="$x0" -v d="$x1" 'BEGIN { printf "%.3f %.3f\n", b - a, d - c }'
}

: > "$work/program"
: > "$work/mpv"
: > "$work/ratio"
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then order="program mpv"; else order="mpv program"; fi
  for side in $order; do
    run_side "$side" > "$work/last"
    read -r p x < "$work/last"
    echo "$p $x" >> "$work/$side"
    echo "round $round $side: process $p s, X server $x s in ${seconds} s," \
      "load average $(cut -d' ' -f1-3 /proc/loadavg)"
  done
  paste -d' ' "$work/program" "$work/mpv" | tail -n1 | awk '{ printf "%.3f\n", ($1 + $2) / ($3 + $4) }' >> "$work/ratio"
done
per_core() { awk -v s="$seconds" '{ print ($1 + $2) / s * 100 }' "$1" | median; }
per_frame() { awk -v s="$seconds" '{ printf "%.2f\n", ($1 + $2) / (s * 15) * 1000 }' "$1" | median; }
echo "medians of $rounds interleaved rounds, 1920x1080 JPEG at 15 fps, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Lumaro_wifi $(per_core "$work/program") % of a core, $(per_frame "$work/program") ms per camera frame (process and X server)"
echo "mpv         $(per_core "$work/mpv") % of a core, $(per_frame "$work/mpv") ms per camera frame (process and X server)"
echo "ratio       $(median < "$work/ratio") (rounds $(spread < "$work/ratio"); goal <= 1.0)"
