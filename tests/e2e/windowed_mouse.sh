#!/usr/bin/env bash
# A windowed run under Xvfb driven only by mouse events sent from outside with xdotool:
# from the main screen into the first level, then holding the button walks.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb sqlite3

# A second launch shows the main screen first: mark the first launch as done.
mkdir -p "$work/data"
# The privacy question is answered already; this run is about walking.
echo '{"consentGiven": true}' >"$work/sdk.json"
"$bin" --headless --data-dir "$work/data" --sdk "$work/sdk.json" --frames 60 >/dev/null 2>"$work/first" ||
  { echo "the first launch failed"; tail -20 "$work/first"; exit 1; }
sqlite3 "$work/data/prefs.sqlite3" \
  "insert or replace into preferences(key, kind, value) values ('IsFirstLaunch', 'int', 0)"

"$bin" --data-dir "$work/data" --sdk "$work/sdk.json" --window 540x960 >"$work/out" 2>"$work/err" &
game=$!
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name Stumbrix 2>/dev/null | head -n1 || true)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || { echo "no window"; tail -20 "$work/err"; exit 1; }
# Software GL is slow and the machine may be busy: keep trying, as a player would, until the
# main screen has given way to the level and holding the button walks.
walked=0
for attempt in $(seq 12); do
  # The window may have been made again while the GL context was chosen: look it up afresh.
  win=$(xdotool search --onlyvisible --name Stumbrix 2>/dev/null | tail -n1 || true)
  [ -n "$win" ] || { sleep 1; continue; }
  # The Play button sits in the lower middle of the portrait main screen.
  xdotool mousemove --window "$win" 270 760 click 1 2>/dev/null || continue
  sleep 3
  before=$(grep -c "Starting state Foot[LR]StepState" "$work/err" || true)
  # Hold the finger on the course, clear of the corner buttons.
  xdotool mousemove --window "$win" 270 620 mousedown 1 2>/dev/null || continue
  sleep 3
  xdotool mouseup 1 2>/dev/null || true
  sleep 0.5
  after=$(grep -c "Starting state Foot[LR]StepState" "$work/err" || true)
  echo "attempt $attempt: steps before holding $before, after $after"
  if [ "$after" -gt "$((before + 2))" ]; then walked=1; break; fi
done
xdotool windowclose "$win" 2>/dev/null || kill -TERM $game 2>/dev/null || true
for _ in $(seq 50); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
if [ "$walked" -eq 1 ]; then
  echo "walked"
else
  echo "the character did not walk"; grep -v StateMachine "$work/err" | tail -30; exit 1
fi
