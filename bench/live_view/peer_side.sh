# Shell functions the peer scripts share (sourced): CPU of a process, a private Xvfb below :10, and
# the median and spread of a column of figures. The caller sets tck (getconf CLK_TCK) and keeps
# xpid and display.

# CPU seconds (user + system) of a running process.
cpu_of() { awk -v t="$tck" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }

# A fresh Xvfb on a display number below 10: mpv takes only those for local displays and puts its
# pictures through shared memory there (on any other it sends every picture over the socket, which
# costs mpv and the X server more); Qt tests the shared memory itself. A number whose socket or
# lock file exists is passed over. Another server may still take the same number first (the tests'
# servers pick the lowest free one); the display counts as ours only once our own server has written
# its number to -displayfd, which it does after it holds the lock and listens. The caller sets work.
start_x() {
  local n ready="$work/x-ready"
  for n in 1 2 3 4 5 6 7 8 9; do
    { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
    : > "$ready"
    Xvfb ":$n" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3> "$ready" 2> /dev/null &
    xpid=$!
    for _ in $(seq 400); do
      [ -s "$ready" ] && break
      kill -0 "$xpid" 2> /dev/null || break
      sleep 0.05
    done
    if [ -s "$ready" ] && kill -0 "$xpid" 2> /dev/null; then
      display=":$n"
      return 0
    fi
    # Under the callers' set -e: this server has usually ended by itself already.
    kill "$xpid" 2> /dev/null || true
    wait "$xpid" 2> /dev/null || true
    xpid=""
  done
  echo "no free X display below 10" >&2
  exit 1
}

# Ends the side's Xvfb; one that ended by itself during the side spoils the figures.
stop_x() {
  if ! kill "$xpid" 2> /dev/null; then
    echo "the X server on $display ended during the run" >&2
    exit 1
  fi
  wait "$xpid" 2> /dev/null || true
  xpid=""
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "%s-%s", v[1], v[NR] }'; }
