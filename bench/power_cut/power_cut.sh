#!/usr/bin/env bash
# What a power cut leaves of a recording: the recorder (a demo camera, 640x480 at 15 fps, the test
# helper's "kill" mode) records onto an ext4 file system on a loop device; at each cut time the
# file system is shut down as a power cut does (EXT4_IOC_SHUTDOWN without flushing the journal
# or the data), mounted again, and FFmpeg's reader tells the time of the last picture that plays.
#   bench/power_cut/power_cut.sh [BUILD_DIR] [CUT_SECONDS...]   (default build, 5 and 45 s; as root)
# Prints, per container and cut time, the seconds recorded, the seconds that play and the loss.
set -euo pipefail
BUILD="${1:-build}"
shift || true
CUTS=("$@")
[ ${#CUTS[@]} -gt 0 ] || CUTS=(5 45)
CHILD="$BUILD/bin/ov_record_child"
[ -x "$CHILD" ] || { echo "no $CHILD: build the target ov_record_child" >&2; exit 2; }
[ "$(id -u)" = 0 ] || { echo "needs root (loop device, mount)" >&2; exit 2; }
command -v ffprobe > /dev/null || { echo "needs ffprobe" >&2; exit 2; }
# Its mounts live in a mount namespace of its own: a process that makes a namespace of its own
# meanwhile (a test's scratch disk does) would copy them, keep the shut-down file system alive
# past the unmount, and the next mount would get it back with every read failing.
if [ -z "${POWER_CUT_PRIVATE:-}" ]; then
  exec env POWER_CUT_PRIVATE=1 unshare --mount --propagation private bash "$0" "$BUILD" ${CUTS[@]+"${CUTS[@]}"}
fi

WORK="$(mktemp -d)"
IMAGE="$WORK/disk.img"
MNT="$WORK/mnt"
LOOP=""
PID=""
cleanup() {
  [ -n "$PID" ] && kill -9 "$PID" 2> /dev/null || true
  mountpoint -q "$MNT" && umount "$MNT" || true
  [ -n "$LOOP" ] && losetup -d "$LOOP" || true
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$MNT" "$WORK/state"
truncate -s 1G "$IMAGE"
mkfs.ext4 -q -F "$IMAGE"
LOOP="$(losetup -f --show "$IMAGE")"

# The time of the last video packet FFmpeg's reader finds, in seconds (-1 for none).
last_picture() {
  local t
  t="$(ffprobe -v quiet -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$1" 2> /dev/null \
       | grep -v '^N/A' | sort -g | tail -1 || true)"
  echo "${t:--1}"
}

printf '%-5s %6s %9s %9s %7s\n' file cut_s recorded_s plays_s lost_s
for cut in "${CUTS[@]}"; do
  for ext in mp4 avi; do
    mount "$LOOP" "$MNT"
    file="$MNT/lesson.$ext"
    XDG_STATE_HOME="$WORK/state" "$CHILD" kill "$file" 0 > "$WORK/out" 2>/dev/null &
    PID=$!
    for _ in $(seq 600); do grep -q recording "$WORK/out" && break; sleep 0.1; done
    grep -q recording "$WORK/out" || { echo "the recorder did not start" >&2; exit 1; }
    started=$(date +%s.%N)
    sleep "$cut"
    # The cut's instant: just before the call (the call itself may take a while on a busy disk).
    cut_at="$(python3 -c 'import fcntl, os, struct, sys, time
fd = os.open(sys.argv[1], os.O_RDONLY)
at = time.time()
fcntl.ioctl(fd, 0x8004587D, struct.pack("I", 2))  # EXT4_IOC_SHUTDOWN, EXT4_GOING_FLAGS_NOLOGFLUSH
print("%.3f %.3f" % (at, time.time() - at))
' "$MNT")"
    recorded=$(echo "${cut_at% *} - $started" | bc -l)
    echo "shutdown call took ${cut_at#* } s" >&2
    kill -9 "$PID"; wait "$PID" 2> /dev/null || true
    PID=""
    umount "$MNT"
    mount "$LOOP" "$MNT"
    plays="$(last_picture "$file")"
    printf '%-5s %6s %9.2f %9.2f %7.2f\n' "$ext" "$cut" "$recorded" "$plays" "$(echo "$recorded - $plays" | bc -l)"
    rm -f "$file"
    umount "$MNT"
  done
done
