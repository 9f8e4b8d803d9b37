#!/usr/bin/env bash
# CPU of the USB camera's live picture path (live_view_player) against mpv showing the same 1920x1080
# MJPEG frames at 30 fps full-screen, turned 90 degrees as for a portrait camera. Each side runs on a
# private Xvfb of 1920x1080 whose CPU is counted with it; the sides alternate within each round and
# the medians of the rounds are printed with the load average. mpv is only the peer of the
# measurement: it is installed from the distribution when missing.
#   bench/live_view/live_view_vs_mpv.sh [BUILD_DIR] [ROUNDS] [SECONDS]
# MPV_VO picks mpv's video output (default x11: software scaling into shared memory, as the view).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
rounds="${2:-5}"
seconds="${3:-10}"
player="$build/bin/live_view_player"
vo="${MPV_VO:-x11}"
[ -x "$player" ] || { echo "$player not built (configure with -DLUMARO_BENCH=ON)" >&2; exit 1; }
if ! command -v mpv > /dev/null; then
  echo "installing mpv, the peer of this measurement" >&2
  apt-get install -y mpv > /dev/null
fi
tck="$(getconf CLK_TCK)"
work="$(mktemp -d)"
xpid=""
cleanup() {
  [ -n "$xpid" ] && kill "$xpid" 2> /dev/null && wait "$xpid" 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT

frames=$(((seconds + 1) * 30))
"$player" --write "$work/frames.mjpeg" "$frames"
ffmpeg -loglevel error -f mjpeg -framerate 30 -i "$work/frames.mjpeg" -c copy "$work/frames.mkv"

# CPU seconds (user + system) of a running process.
cpu_of() { awk -v t="$tck" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }

# One side on a fresh Xvfb: prints "process_cpu x_cpu" in seconds.
run_side() {
  rm -f "$work/fd"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3> "$work/fd" 2> /dev/null &
  xpid=$!
  for _ in $(seq 200); do
    [ -s "$work/fd" ] && break
    kill -0 "$xpid" 2> /dev/null || break
    sleep 0.05
  done
  [ -s "$work/fd" ] || { echo "Xvfb did not start" >&2; exit 1; }
  local display=":$(head -n1 "$work/fd")" x0 x1 side_cpu
  x0="$(cpu_of "$xpid")"
  if [ "$1" = view ]; then
    side_cpu="$(DISPLAY="$display" QT_QPA_PLATFORM=xcb /usr/bin/time -f '%U %S' timeout $((seconds + 60)) \
      taskset -c 2-7 "$player" --play "$seconds" 2>&1 > /dev/null | tail -n1)"
  else
    side_cpu="$(DISPLAY="$display" /usr/bin/time -f '%U %S' timeout $((seconds + 60)) taskset -c 2-7 mpv \
      --no-config --really-quiet --no-audio --vo="$vo" --geometry=1920x1080+0+0 --no-border --fs \
      --video-rotate=90 --length="$seconds" "$work/frames.mkv" 2>&1 > /dev/null | tail -n1)"
  fi
  x1="$(cpu_of "$xpid")"
  kill "$xpid"
  wait "$xpid" 2> /dev/null || true
  xpid=""
  awk -v s="$side_cpu" -v a="$x0" -v b="$x1" 'BEGIN { split(s, u, " "); printf "%.3f %.3f\n", u[1] + u[2], b - a }'
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

: > "$work/view"
: > "$work/mpv"
: > "$work/ratio"
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then order="view mpv"; else order="mpv view"; fi
  for side in $order; do
    run_side "$side" > "$work/last"
    read -r p x < "$work/last"
    echo "$p $x" >> "$work/$side"
    echo "round $round $side: process $p s, X server $x s (${seconds} s shown)"
  done
  paste "$work/view" "$work/mpv" | tail -n1 | awk '{ printf "%.3f\n", ($1 + $2) / ($3 + $4) }' >> "$work/ratio"
done
per_core() { awk -v s="$seconds" '{ print ($1 + $2) / s * 100 }' "$1" | median; }
echo "medians of $rounds interleaved rounds, load average $(cut -d' ' -f1-3 /proc/loadavg), mpv --vo=$vo"
echo "live view  $(per_core "$work/view") % of a core (process and X server)"
echo "mpv        $(per_core "$work/mpv") % of a core (process and X server)"
echo "ratio      $(median < "$work/ratio") (goal <= 1.0)"
