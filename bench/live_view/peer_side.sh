# Shell functions the peer scripts share (sourced): CPU of a process, a private Xvfb below :10, and
# the median and spread of a column of figures. The caller sets tck (getconf CLK_TCK) and keeps
# xpid and display.

# CPU seconds (user + system) of a running process.
cpu_of() { awk -v t="$tck" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }

# A fresh Xvfb on a display number below 10: mpv takes only those for local displays and puts its
# pictures through shared memory there (on any other it sends every picture over the socket, which
# costs mpv and the X server more); Qt tests the shared memory itself. A number whose socket or
# lock file exists (another X server, another engineer's test) is passed over.
start_x() {
  local n
  for n in 1 2 3 4 5 6 7 8 9; do
    { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
    Xvfb ":$n" -screen 0 1920x1080x24 -nolisten tcp 2> /dev/null &
    xpid=$!
    for _ in $(seq 200); do
      [ -S "/tmp/.X11-unix/X$n" ] && DISPLAY=":$n" xdpyinfo > /dev/null 2>&1 && break
      kill -0 "$xpid" 2> /dev/null || break
      sleep 0.05
    done
    if kill -0 "$xpid" 2> /dev/null && DISPLAY=":$n" xdpyinfo > /dev/null 2>&1; then
      display=":$n"
      return 0
    fi
    kill "$xpid" 2> /dev/null
    wait "$xpid" 2> /dev/null
    xpid=""
  done
  echo "no free X display below 10" >&2
  exit 1
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "%s-%s", v[1], v[NR] }'; }
