#!/usr/bin/env bash
# A windowed run under Xvfb driven from outside with xdotool: levels are won with F9 and Next
# until the first interstitial comes (45 s into the run), which is closed by its button.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb

echo '{"consentGiven": true}' >"$work/sdk.json"
"$bin" --debug --data-dir "$work/data" --sdk "$work/sdk.json" --window 540x960 >"$work/out" 2>"$work/err" &
game=$!
log="$work/data/stumbrix.log"
click() { xdotool mousemove --window "$win" "$1" "$2" click 1 2>/dev/null || true; }
shown=0
closed=0
# About a minute on an idle machine; a busy one draws fewer frames a second and its game time
# runs slower, so the checks go by deadlines, not by counts of tries.
deadline=$((SECONDS + 600))
while [ $SECONDS -lt $deadline ]; do
  game_alive
  win=$(xdotool search --onlyvisible --name Stumbrix 2>/dev/null | tail -n1 || true)
  [ -n "$win" ] || { sleep 1; continue; }
  if grep -q "\[PublisherSdk\] Interstitial shown" "$log" 2>/dev/null; then
    shown=1
    # Its close button appears when the countdown ends, low in the middle of the test ad;
    # a press before that does nothing.
    close_by=$((SECONDS + 120))
    while [ $SECONDS -lt $close_by ]; do
      game_alive
      click 270 680
      sleep 1
      grep -q "\[PublisherSdk\] Interstitial closed" "$log" && { closed=1; break; }
    done
    break
  fi
  # A tap as a player gives (the tutorials wait for one), F9 wins the running level, then one
  # press where the win screen has Next and a revealed skin has "Not now".
  click 270 500
  sleep 0.5
  xdotool key --window "$win" F9 2>/dev/null || true
  sleep 1.5
  click 200 825
  sleep 1
done
xdotool search --name Stumbrix windowclose 2>/dev/null || kill -TERM $game 2>/dev/null || true
for _ in $(seq 50); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
[ "$shown" -eq 1 ] || { echo "no interstitial came"; grep -v StateMachine "$log" | tail -30; exit 1; }
[ "$closed" -eq 1 ] || { echo "the interstitial did not close"; grep -v StateMachine "$log" | tail -30; exit 1; }
echo "interstitial shown and closed by its button"
