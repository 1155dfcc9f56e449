# Sourced by the windowed checks: skips without the tools, starts a private X server and sets
# DISPLAY, work (a temporary folder) and game (the pid to stop) for the caller; all are cleaned
# up on exit. Usage: start_xvfb TOOL...
start_xvfb() {
  for tool in Xvfb xdotool "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
  done
  work="$(mktemp -d)"
  game=""
  # The server picks a free display itself: checks running side by side never share one.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $game $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}

# Fails at once, with the game's last words, when the game started as $game has gone: a check
# waiting on its deadline would otherwise sit out the whole of it.
game_alive() {
  kill -0 "$game" 2>/dev/null && return 0
  echo "the game exited early:"
  tail -20 "$work/err" 2>/dev/null || true
  exit 1
}
