#!/usr/bin/env bash
# Builds and starts Lumaro. With no V4L2 camera attached, a demo camera stands in.
source "$(dirname "$0")/scripts/env.sh"
cd "$ROOT"
configure_tree build
cmake --build build -j "$JOBS" --target Lumaro

if [ -z "${OV_DEMO_CAMERAS+x}" ] && ! "$ROOT/scripts/has-capture-camera"; then
  export OV_DEMO_CAMERAS=1
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
exec "$ROOT/build/bin/Lumaro" "$@"
