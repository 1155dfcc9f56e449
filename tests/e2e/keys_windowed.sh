#!/usr/bin/env bash
# A desktop player's keys under Xvfb, pressed from outside with xdotool: Space held walks the
# character through the hold tutorial as a held finger does, Escape leaves a level for the main
# screen, and Enter there presses Play.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb

echo '{"consentGiven": true}' >"$work/sdk.json"
"$bin" --data-dir "$work/data" --sdk "$work/sdk.json" --start-level 2 --window 540x960 \
    --verbose >"$work/out" 2>"$work/err" &
game=$!
log="$work/data/stumbrix.log"
key() { xdotool "$@" 2>/dev/null || true; }
wait_for() {  # PATTERN FILE SECONDS
  local until=$((SECONDS + $3))
  while [ $SECONDS -lt $until ]; do
    game_alive
    grep -q -- "$1" "$2" 2>/dev/null && return 0
    sleep 0.5
  done
  echo "no \"$1\" in $2 after $3 s"; tail -20 "$log"; exit 1
}
win=""
for _ in $(seq 120); do
  win=$(xdotool search --onlyvisible --name Stumbrix 2>/dev/null | tail -n1 || true)
  [ -n "$win" ] && break
  sleep 0.5
done
[ -n "$win" ] || { echo "no window"; exit 1; }
key windowactivate --sync "$win"

# Held from before the level is on screen (its loading and intro), Space walks the tutorial to
# its finish.
key keydown space
wait_for '"level":"Tutorial Hold","progression":2,"success":true' "$work/out" 240
key keyup space

# On to the next level: a revealed skin waits for a click on "Not now", Next takes Enter.
until=$((SECONDS + 120))
while ! grep -q "Loading level Gap And Ramp" "$log"; do
  [ $SECONDS -lt $until ] || { echo "the next level never came"; tail -20 "$log"; exit 1; }
  game_alive
  key key Return
  sleep 1
  key mousemove --window "$win" 200 825 click 1
  sleep 1
done

# Escape in the level goes home; Enter on the main screen plays it again.
sleep 4
before=$(grep -c "\[GameController\] Play" "$log" || true)
key key Escape
wait_for "\[GameController\] Home" "$log" 30
until=$((SECONDS + 60))
while [ "$(grep -c "\[GameController\] Play" "$log" || true)" -le "$before" ]; do
  [ $SECONDS -lt $until ] || { echo "Enter on the main screen did not play"; tail -20 "$log"; exit 1; }
  game_alive
  key key Return  # the main screen takes it once it has faded in
  sleep 1
done
xdotool search --name Stumbrix windowclose 2>/dev/null || kill -TERM $game 2>/dev/null || true
for _ in $(seq 50); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
echo "Space walked, Escape went home, Enter pressed Play"
