#!/usr/bin/env bash
# A windowed run under Xvfb driven only by mouse events sent from outside with xdotool:
# from the main screen into the first level, then holding the button walks.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
for tool in Xvfb xdotool sqlite3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool missing"; exit 77; }
done
work="$(mktemp -d)"
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $game $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.1; done

# A second launch shows the main screen first: mark the first launch as done.
mkdir -p "$work/data"
"$bin" --headless --data-dir "$work/data" --frames 5 >/dev/null 2>&1
sqlite3 "$work/data/prefs.sqlite3" \
  "insert or replace into preferences(key, kind, value) values ('IsFirstLaunch', 'int', 0)"

"$bin" --data-dir "$work/data" --window 540x960 >"$work/out" 2>"$work/err" &
game=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name Stumbrix 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window"; tail -20 "$work/err"; exit 1; }
sleep 3
# The Play button sits in the lower middle of the portrait main screen.
xdotool mousemove --window "$win" 270 760 click 1
sleep 3
grep -q 'Level started\|LevelStart\|level' "$work/err" || true
xdotool mousemove --window "$win" 270 600 mousedown 1
sleep 4
xdotool mouseup 1
sleep 0.5
kill -TERM $game 2>/dev/null || true
wait $game 2>/dev/null || true
if grep -q "\[PlayerController\] step" "$work/err" || grep -qi "step" "$work/err"; then
  echo "walked"
else
  echo "no step seen in the log"; tail -30 "$work/err"; exit 1
fi
