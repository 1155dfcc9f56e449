#!/usr/bin/env bash
# The real executable from outside: autoplay wins the first three levels on a fresh data folder,
# progress lands in the store, idle finishes nothing, and a recorded run replays to the same lines.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$bin" --headless --data-dir "$work/a" --autoplay hold --levels 3 --max-seconds 600 \
  --record "$work/run.rec" >"$work/a.out" 2>"$work/a.err" || { cat "$work/a.err" | tail -20; exit 1; }
lines=$(grep -c '"event":"level_finished"' "$work/a.out" || true)
wins=$(grep -c '"success":true' "$work/a.out" || true)
echo "hold: $lines levels finished, $wins won"
grep '"event"' "$work/a.out" || true
[ "$lines" -eq 3 ] && [ "$wins" -eq 3 ]

store="$work/a/prefs.sqlite3"
progression=$(sqlite3 "$store" "select value from preferences where key='Level Progression'")
first=$(sqlite3 "$store" "select value from preferences where key='IsFirstLaunch'")
echo "Level Progression=$progression IsFirstLaunch=$first"
[ "$progression" = "4" ] && [ "$first" = "0" ]

"$bin" --headless --data-dir "$work/b" --autoplay idle --max-seconds 30 >"$work/b.out" 2>/dev/null
idle=$(grep -c '"event":"level_finished"' "$work/b.out" || true)
echo "idle: $idle levels finished"
[ "$idle" -eq 0 ]

"$bin" --headless --data-dir "$work/c" --replay "$work/run.rec" --levels 3 --max-seconds 600 \
  >"$work/c.out" 2>/dev/null
if ! diff <(grep '"event"' "$work/a.out") <(grep '"event"' "$work/c.out"); then
  echo "the replay ended differently"
  exit 1
fi
echo "replay matches"
