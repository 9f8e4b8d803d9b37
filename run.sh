#!/usr/bin/env bash
# Builds and starts Lumaro. With no V4L2 camera attached, a demo camera stands in.
# `./run.sh wifi` starts Lumaro_wifi; without KAVIX_CAMERA it films kavix-simcam, the
# simulated Wi-Fi camera, on a free port and stops it when the program ends.
source "$(dirname "$0")/scripts/env.sh"
cd "$ROOT"
configure_main_tree
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"

if [ "${1:-}" = "wifi" ]; then
  shift
  cmake --build build -j "$JOBS" --target Lumaro_wifi kavix-simcam
  if [ -n "${KAVIX_CAMERA:-}" ]; then
    exec "$ROOT/build/bin/Lumaro_wifi" "$@"
  fi
  out="$(mktemp)"
  "$ROOT/build/bin/kavix-simcam" --port 0 --max-seconds 86400 >"$out" &
  camera=$!
  trap 'kill "$camera" 2>/dev/null; wait "$camera" 2>/dev/null; rm -f "$out"' EXIT
  port=""
  for _ in $(seq 100); do
    port="$(sed -n 's/^LISTENING \([0-9]*\)$/\1/p' "$out")"
    [ -n "$port" ] && break
    kill -0 "$camera" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "run.sh: the simulated camera did not start" >&2
    exit 1
  fi
  # The program a child, not this shell's replacement: the camera is stopped when it ends. A stop
  # asked of this script (TERM, HUP; a terminal's Ctrl-C reaches the program itself) is passed on.
  env --default-signal=INT,QUIT KAVIX_CAMERA="127.0.0.1:$port" "$ROOT/build/bin/Lumaro_wifi" "$@" &
  program=$!
  trap 'kill -TERM "$program" 2>/dev/null' TERM HUP
  trap ':' INT
  status=0
  while true; do
    wait "$program" && status=0 || status=$?
    kill -0 "$program" 2>/dev/null || break
  done
  exit "$status"
fi

cmake --build build -j "$JOBS" --target Lumaro

if [ -z "${OV_DEMO_CAMERAS+x}" ] && ! "$ROOT/scripts/has-capture-camera"; then
  export OV_DEMO_CAMERAS=1
fi
exec "$ROOT/build/bin/Lumaro" "$@"
