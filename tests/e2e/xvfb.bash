# start_xvfb SCREEN: a private Xvfb (SCREEN such as 1280x1024x24) on a
# display number it picks itself, DISPLAY exported for it and xpid its
# process, which the caller's exit trap ends; $tmp must exist. Where no X
# server can start, the test is skipped (exit 77, CTest's skip) saying why.
# -noreset: a window opened right after another closed never meets a server
# starting afresh (it resets when its last client leaves).
start_xvfb() {
  command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed, so no X server can be started"; exit 77; }
  Xvfb -displayfd 3 -screen 0 "$1" -noreset -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
  xpid=$!
  for _ in $(seq 100); do   # at most ten seconds
    grep -q . "$tmp/display" 2>/dev/null && break
    kill -0 "$xpid" 2>/dev/null || break
    sleep 0.1
  done
  if ! grep -q . "$tmp/display" 2>/dev/null; then
    echo "SKIP: Xvfb could not start an X server here:"; cat "$tmp/xvfb.log"
    exit 77
  fi
  export DISPLAY=":$(head -n1 "$tmp/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  export XDG_CACHE_HOME="$tmp/cache"  # the compose table's cache stays in the test's own place
}
