# Shell functions the peer scripts share (sourced): CPU of a process, a private desktop below :10
# (Xvfb and openbox), and the median and spread of a column of figures. The caller sets tck (getconf
# CLK_TCK) and keeps xpid, wmpid and display.

# CPU seconds (user + system) of a running process.
cpu_of() { awk -v t="$tck" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }

# A fresh Xvfb on a display number below 10, openbox on it (start_wm): mpv takes only those for local displays and puts its
# pictures through shared memory there (on any other it sends every picture over the socket, which
# costs mpv and the X server more); Qt tests the shared memory itself. A number whose socket or
# lock file exists is passed over, and the numbers are scanned again while all
# are taken. Another server may still take the same number first (the tests'
# servers pick the lowest free one); the display counts as ours only once our own server has written
# its number to -displayfd, which it does after it holds the lock and listens. The caller sets work.
start_x() {
  local n ready="$work/x-ready"
  # The tests' servers hold the low numbers while they run: the scan is repeated for up to a minute.
  for _ in $(seq 120); do
    for n in 1 2 3 4 5 6 7 8 9; do
      { [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; } && continue
      : > "$ready"
      Xvfb ":$n" -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3> "$ready" 2> /dev/null &
      xpid=$!
      for _ in $(seq 400); do
        [ -s "$ready" ] && break
        kill -0 "$xpid" 2> /dev/null || break
        sleep 0.05
      done
      if [ -s "$ready" ] && kill -0 "$xpid" 2> /dev/null; then
        display=":$n"
        start_wm
        return 0
      fi
      # Under the callers' set -e: this server has usually ended by itself already.
      kill "$xpid" 2> /dev/null || true
      wait "$xpid" 2> /dev/null || true
      xpid=""
    done
    sleep 0.5
  done
  echo "no free X display below 10 within a minute" >&2
  exit 1
}

# The window manager a user's desktop has, on the side's Xvfb: windows are placed, maximized and
# made full-screen by it, as the programs expect (without one the Wi-Fi program's window keeps the
# picture at 100 % instead of fitting it, and mpv sizes its own window). Its CPU is not counted.
start_wm() {
  command -v openbox > /dev/null || { echo "openbox (the desktop's window manager) is not installed" >&2; exit 1; }
  DISPLAY="$display" openbox --sm-disable > /dev/null 2>&1 &
  wmpid=$!
  for _ in $(seq 400); do
    DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id" && return 0
    kill -0 "$wmpid" 2> /dev/null || break
    sleep 0.05
  done
  echo "openbox did not start on $display" >&2
  exit 1
}

# Whatever of the desktop still runs, for the callers' exit.
end_desktop() {
  [ -n "${wmpid:-}" ] && kill "$wmpid" 2> /dev/null && wait "$wmpid" 2> /dev/null
  [ -n "${xpid:-}" ] && kill "$xpid" 2> /dev/null && wait "$xpid" 2> /dev/null
  wmpid=""
  xpid=""
}

# Ends the side's desktop; an X server that ended by itself during the side spoils the figures.
stop_x() {
  kill "$wmpid" 2> /dev/null || true
  wait "$wmpid" 2> /dev/null || true
  wmpid=""
  if ! kill "$xpid" 2> /dev/null; then
    echo "the X server on $display ended during the run" >&2
    exit 1
  fi
  wait "$xpid" 2> /dev/null || true
  xpid=""
}

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
spread() { sort -g | awk '{ v[NR] = $1 } END { printf "%s-%s", v[1], v[NR] }'; }
