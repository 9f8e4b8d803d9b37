#!/usr/bin/env bash
# CPU of the USB camera's live picture path (live_view_player) against mpv showing the same 1920x1080
# MJPEG frames at 30 fps full-screen, turned 90 degrees as for a portrait camera (DEGREES 90, the
# default) or upright (0: the view fits the picture, mpv shows it as it is). Each side runs on a
# private desktop as a user's (an Xvfb of 1920x1080 with openbox, which makes mpv's window
# full-screen), the X server's CPU counted with it (openbox's not); the sides alternate within each
# round and the medians of the rounds are printed with the load average. mpv is only the peer of
# the measurement: without it the script says so and ends with status 77 (skipped).
#   bench/live_view/live_view_vs_mpv.sh [BUILD_DIR] [ROUNDS] [SECONDS] [DEGREES]
# MPV_VO picks mpv's video output (default x11: software scaling into shared memory, as the view; the
# Xvfb has no XVideo adaptor, and mpv's OpenGL outputs would render in software). mpv shows every
# frame (--framedrop=no) and decodes with its default threads; the view's frames painted are counted;
# the ratio is of CPU per frame shown. MPV_TURN picks how mpv turns the picture: transpose (default,
# --vf=transpose=clock, an exact quarter turn, mpv's cheapest) or rotate (--video-rotate=90, which
# under the x11 output inserts a general rotation filter working in 4:4:4, several times dearer).
# MPV_OPTIONS adds options of mpv's (e.g. --vd-lavc-threads=1).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
rounds="${2:-5}"
seconds="${3:-10}"
degrees="${4:-90}"
player="$build/bin/live_view_player"
vo="${MPV_VO:-x11}"
case "${MPV_TURN:-transpose}" in
  transpose) turn=(--vf=transpose=clock) ;;
  rotate) turn=(--video-rotate=90) ;;
  *) echo "MPV_TURN is transpose or rotate" >&2; exit 2 ;;
esac
case "$degrees" in
  90) goal=0.6 ;;
  0) turn=() goal=1.0 ;;
  *) echo "DEGREES is 90 or 0" >&2; exit 2 ;;
esac
[ -x "$player" ] || { echo "$player not built (the tree was configured with -DLUMARO_BENCH=OFF?)" >&2; exit 1; }
if ! command -v mpv > /dev/null; then
  echo "live_view_vs_mpv: skipped, mpv (the peer of this measurement) is not installed (apt-get install mpv)"
  exit 77
fi
tck="$(getconf CLK_TCK)"
work="$(mktemp -d)"
source "$root/bench/live_view/peer_side.sh"
xpid=""
wmpid=""
cleanup() {
  end_desktop
  rm -rf "$work"
}
trap cleanup EXIT

frames=$(((seconds + 1) * 30))
"$player" --write "$work/frames.mjpeg" "$frames"
ffmpeg -loglevel error -f mjpeg -framerate 30 -i "$work/frames.mjpeg" -c copy "$work/frames.mkv"

# mpv's frames shown and dropped, written when the file ends.
cat > "$work/count.lua" << 'LUA'
mp.add_hook("on_unload", 50, function()
  local f = io.open(os.getenv("COUNT_FILE"), "w")
  f:write(string.format("%d %d %d\n", (mp.get_property_number("estimated-frame-number") or -1) + 1,
    mp.get_property_number("frame-drop-count") or 0, mp.get_property_number("decoder-frame-drop-count") or 0))
  f:close()
end)
LUA

# One side on a fresh Xvfb: prints "process_cpu x_cpu frames_shown" (seconds, frames).
run_side() {
  local display="" x0 x1 shown dropped decoder_dropped
  start_x
  x0="$(cpu_of "$xpid")"
  if [ "$1" = view ]; then
    DISPLAY="$display" QT_QPA_PLATFORM=xcb /usr/bin/time -o "$work/time" -f '%U %S' timeout $((seconds + 60)) \
      taskset -c 2-7 "$player" --play "$seconds" "$degrees" > "$work/out" 2> "$work/err"
    shown="$(awk '/^frames entered/ { print $5 }' "$work/out")"
  else
    rm -f "$work/count"
    # shellcheck disable=SC2086 # MPV_OPTIONS is a word list
    DISPLAY="$display" COUNT_FILE="$work/count" /usr/bin/time -o "$work/time" -f '%U %S' \
      timeout $((seconds + 60)) taskset -c 2-7 mpv --no-config --really-quiet --no-audio --vo="$vo" \
      --framedrop=no --script="$work/count.lua" --geometry=1920x1080+0+0 --no-border --fs \
      ${turn[@]+"${turn[@]}"} ${MPV_OPTIONS:-} --length="$seconds" "$work/frames.mkv" > "$work/out" 2> "$work/err"
    if grep -q "Shared memory not supported" "$work/err"; then
      echo "mpv could not use shared memory on $display" >&2
      exit 1
    fi
    read -r shown dropped decoder_dropped < "$work/count"
    if [ "$dropped" != 0 ] || [ "$decoder_dropped" != 0 ]; then
      echo "mpv dropped $dropped frames in output, $decoder_dropped in decoding" >&2
    fi
  fi
  x1="$(cpu_of "$xpid")"
  stop_x
  awk -v s="$(tail -n1 "$work/time")" -v a="$x0" -v b="$x1" -v n="$shown" \
    'BEGIN { split(s, u, " "); printf "%.3f %.3f %d\n", u[1] + u[2], b - a, n }'
}

: > "$work/view"
: > "$work/mpv"
: > "$work/ratio"
for round in $(seq "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then order="view mpv"; else order="mpv view"; fi
  for side in $order; do
    run_side "$side" > "$work/last"
    read -r p x n < "$work/last"
    echo "$p $x $n" >> "$work/$side"
    echo "round $round $side: process $p s, X server $x s, $n frames shown in ${seconds} s," \
      "load average $(cut -d' ' -f1-3 /proc/loadavg)"
  done
  # CPU per frame shown, process and X server, of this round's two sides.
  paste -d' ' "$work/view" "$work/mpv" | tail -n1 \
    | awk '{ printf "%.3f\n", (($1 + $2) / $3) / (($4 + $5) / $6) }' >> "$work/ratio"
done
per_core() { awk -v s="$seconds" '{ print ($1 + $2) / s * 100 }' "$1" | median; }
per_frame() { awk '{ printf "%.2f\n", ($1 + $2) / $3 * 1000 }' "$1" | median; }
echo "medians of $rounds interleaved rounds, ${degrees} degrees, load average $(cut -d' ' -f1-3 /proc/loadavg), mpv --vo=$vo ${turn[*]:-} ${MPV_OPTIONS:-}"
echo "live view  $(per_core "$work/view") % of a core, $(per_frame "$work/view") ms per frame shown (process and X server)"
echo "mpv        $(per_core "$work/mpv") % of a core, $(per_frame "$work/mpv") ms per frame shown (process and X server)"
echo "ratio      $(median < "$work/ratio") per frame shown (rounds $(spread < "$work/ratio"); goal <= $goal)"
