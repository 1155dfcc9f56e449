#!/usr/bin/env bash
# A windowed run under Xvfb driven from outside with xdotool, as a tester at a keyboard: F1
# opens the debug options on the main screen, the filter finds the coins, a new balance is typed
# into the field, and the game takes it at once: the counter shows it (its label, as logged),
# the store holds it, and a restart shows it again.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb sqlite3

echo '{"consentGiven": true}' >"$work/sdk.json"
# A returning player: the main screen, with its coin counter, comes first.
"$bin" --headless --data-dir "$work/data" --sdk "$work/sdk.json" --frames 60 >/dev/null 2>&1
sqlite3 "$work/data/prefs.sqlite3" \
  "insert or replace into preferences(key, kind, value) values ('IsFirstLaunch', 'int', 0)"
stored() { sqlite3 "$work/data/prefs.sqlite3" "select value from preferences where key='$1'"; }
[ "$(stored Currency)" != 4321 ]

"$bin" --debug --data-dir "$work/data" --sdk "$work/sdk.json" --window 540x960 >"$work/out" 2>"$work/err" &
game=$!
log="$work/data/stumbrix.log"
count() { grep -c "$1" "$log" 2>/dev/null || true; }
# Held for a few frames: a key pressed and let go within one frame is lost to the panel.
press() {
  xdotool keydown "$1" 2>/dev/null || true
  sleep 0.15
  xdotool keyup "$1" 2>/dev/null || true
  sleep 0.15
}
set_ok=0
# A busy machine draws fewer frames a second: every step waits on what the game reports.
deadline=$((SECONDS + 300))
while [ $SECONDS -lt $deadline ]; do
  game_alive
  win=$(xdotool search --onlyvisible --name Stumbrix 2>/dev/null | tail -n1 || true)
  [ -n "$win" ] || { sleep 1; continue; }
  xdotool windowfocus --sync "$win" 2>/dev/null || true
  shown=$(count "Debug options shown")
  xdotool key F1 2>/dev/null || true
  for _ in $(seq 20); do [ "$(count "Debug options shown")" -gt "$shown" ] && break; sleep 0.25; done
  if [ "$(count "Debug options shown")" -le "$shown" ]; then echo "F1 not taken yet"; sleep 1; continue; fi
  sleep 1
  # The filter has the keyboard as the panel opens (select what a try before left in it); Tab
  # moves on to the one field left.
  press ctrl+a
  xdotool type --delay 60 "_Currency" 2>/dev/null || true
  sleep 0.5
  press Tab
  press ctrl+a
  xdotool type --delay 60 "4321" 2>/dev/null || true
  press Return
  for _ in $(seq 40); do [ "$(stored Currency)" = 4321 ] && break; sleep 0.25; done
  if [ "$(stored Currency)" = 4321 ]; then set_ok=1; break; fi
  # Not taken (the options were not registered yet): close the panel and try again.
  echo "attempt: the balance is still $(stored Currency)"
  press F1
  sleep 1
done
[ "$set_ok" -eq 1 ] || { echo "the panel never set the coins"; grep -v StateMachine "$work/err" | tail -30; exit 1; }
grep -q "\[MainScreenController\] The counter shows 4321 coins" "$log" || {
  echo "the counter did not follow"
  grep -i "counter\|debug" "$log" | tail -10
  exit 1
}
echo "the panel set the coins to 4321 and the counter shows them"

# F1 again hides the panel; quitting (SIGTERM is the window's close request) keeps the coins.
press F1
kill -TERM $game 2>/dev/null || true
for _ in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
[ "$(stored Currency)" = 4321 ]
"$bin" --headless --data-dir "$work/data" --sdk "$work/sdk.json" --frames 300 --verbose \
  >/dev/null 2>"$work/again"
grep -q "The counter shows 4321 coins" "$work/again"
echo "after a restart the counter shows 4321 coins"
