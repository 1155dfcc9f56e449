# Sourced by the windowed checks: skips without the tools, starts a private X server and sets
# DISPLAY, work (a temporary folder) and game (the pid to stop) for the caller; all are cleaned
# up on exit. Usage: start_xvfb TOOL...
start_xvfb() {
  for tool in Xvfb xdotool "$@"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
  done
  work="$(mktemp -d)"
  game=""
  local display=":$((90 + RANDOM % 200))"
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  trap 'kill $game $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
  export DISPLAY="$display"
  for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done
}
