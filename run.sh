#!/usr/bin/env bash
# Builds and starts Lumaro. With no V4L2 camera attached, a demo camera stands in.
source "$(dirname "$0")/scripts/env.sh"
cd "$ROOT"
configure_tree build
cmake --build build -j "$JOBS" --target Lumaro

has_camera=0
for n in /sys/class/video4linux/video*; do
  [ -e "$n" ] && has_camera=1 && break
done
if [ -z "${OV_DEMO_CAMERAS+x}" ] && [ "$has_camera" = 0 ]; then
  export OV_DEMO_CAMERAS=1
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
exec "$ROOT/build/bin/Lumaro" "$@"
