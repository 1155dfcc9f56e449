#!/usr/bin/env bash
# A windowed run under Xvfb driven by mouse events from xdotool: the selection panel opens from
# the main screen, a tap on an unlocked skin dresses the character behind it, and after a
# restart the character still wears that skin.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
source "$(dirname "$0")/lib/xvfb.sh"
start_xvfb sqlite3

# A returning player who has unlocked the nurse (catalogue index 1) and wears the police officer.
mkdir -p "$work/data"
# The privacy question is answered already; this run is about skins.
echo '{"consentGiven": true}' >"$work/sdk.json"
"$bin" --headless --data-dir "$work/data" --sdk "$work/sdk.json" --frames 60 >/dev/null 2>&1
sqlite3 "$work/data/prefs.sqlite3" "insert or replace into preferences(key, kind, value) values
  ('IsFirstLaunch', 'int', 0), ('skin_Female_Nurse Skin', 'int', 1),
  ('UnlockedSkinsAmount', 'int', 2), ('UnlockableSkinIndex', 'int', 2)"

"$bin" --data-dir "$work/data" --sdk "$work/sdk.json" --window 540x960 >"$work/out" 2>"$work/err" &
game=$!
worn=0
for attempt in $(seq 12); do
  win=$(xdotool search --onlyvisible --name Stumbrix 2>/dev/null | tail -n1 || true)
  [ -n "$win" ] || { sleep 1; continue; }
  # The characters button sits under Play, above the banner; the nurse is the second card of
  # the first row.
  xdotool mousemove --window "$win" 270 842 click 1 2>/dev/null || continue
  sleep 2
  xdotool mousemove --window "$win" 387 283 click 1 2>/dev/null || continue
  sleep 1
  if grep -q "Wearing Female_Nurse Skin" "$work/err"; then worn=1; break; fi
  echo "attempt $attempt: not yet"
done
[ "$worn" -eq 1 ] || { echo "the nurse was never worn"; grep -v StateMachine "$work/err" | tail -30; exit 1; }
# Done closes the panel; quitting (SIGTERM is the window's close request) stores everything.
xdotool mousemove --window "$win" 270 772 click 1 2>/dev/null || true
sleep 1
kill -TERM $game 2>/dev/null || true
for _ in $(seq 100); do kill -0 $game 2>/dev/null || break; sleep 0.1; done
stored=$(sqlite3 "$work/data/prefs.sqlite3" "select value from preferences where key='CurrentSkinName'")
echo "stored skin: $stored"
[ "$stored" = "Female_Nurse Skin" ]

"$bin" --headless --data-dir "$work/data" --sdk "$work/sdk.json" --autoplay hold --levels 1 --max-seconds 300 \
  >"$work/again.out" 2>/dev/null
grep '"event"' "$work/again.out"
grep -q '"skin":"Female_Nurse Skin"' "$work/again.out"
echo "after a restart the character still wears the nurse"
