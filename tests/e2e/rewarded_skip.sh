#!/usr/bin/env bash
# The rewarded skip from outside: a player who keeps giving up the first real level is offered
# the skip, watches the video and the level counts as won where he stands; one who declines
# every offer never gets past it.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$bin" --headless --data-dir "$work/a" --autoplay fall,rv:watch --levels 4 --max-seconds 600 \
  >"$work/a.out" 2>"$work/a.err" || { tail -20 "$work/a.err"; exit 1; }
grep '"event"' "$work/a.out" || true
# The tutorials are walked; the third level is given up until the skip is taken.
skipped=$(grep '"skipped":true' "$work/a.out" || true)
echo "skipped: $skipped"
echo "$skipped" | grep -q '"level":"Gap And Ramp".*"success":true'
[ "$(grep -c '"skipped":true' "$work/a.out")" -eq 1 ]
grep -q '"level":"Gap And Ramp","progression":3,"success":false' "$work/a.out"

store="$work/a/prefs.sqlite3"
tries=$(sqlite3 "$store" "select value from preferences where key='CurrentLevelTries'")
progression=$(sqlite3 "$store" "select value from preferences where key='Level Progression'")
echo "CurrentLevelTries=$tries Level Progression=$progression"
[ "$tries" = "0" ] && [ "$progression" = "4" ]
grep '"name":"Skip Level Info"' "$work/a/analytics.jsonl" | grep -q '"level":"i_003_Gap And Ramp"'

"$bin" --headless --data-dir "$work/b" --autoplay fall,rv:decline --max-seconds 90 \
  >"$work/b.out" 2>"$work/b.err" || { tail -20 "$work/b.err"; exit 1; }
if grep -q '"skipped":true' "$work/b.out"; then
  echo "a declining player was skipped"
  exit 1
fi
declined=$(sqlite3 "$work/b/prefs.sqlite3" "select value from preferences where key='CurrentLevelTries'")
echo "declining: CurrentLevelTries=$declined"
[ "$declined" -ge 1 ]
