#!/usr/bin/env bash
# Legendary skins from outside. A fresh data folder plays twenty levels taking every video (no
# offer can come yet: the classic family is not half-way through its sixth skin); from that
# state one run watches the legendary offer when it comes and wears the skin, another lets it
# go, which leaves the skin's "_unlockable" entry.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
value() { sqlite3 "$1/prefs.sqlite3" "select value from preferences where key='$2'"; }

"$bin" --headless --data-dir "$work/start" --autoplay hold,rv:watch --levels 20 --max-seconds 1800 \
  >"$work/start.out" 2>"$work/start.err" || { tail -20 "$work/start.err"; exit 1; }
! grep -q 'UltimateSkin_RV' "$work/start.err"
[ "$(value "$work/start" UltimateUnlockedSkinsAmount)" = "0" ]
echo "after 20 levels: $(value "$work/start" UnlockedSkinsAmount) classic skins, $(value "$work/start" ClassicSkinsPresented) presented"

for answer in watch decline; do
  cp -r "$work/start" "$work/$answer"
  "$bin" --headless --data-dir "$work/$answer" --autoplay "hold,rv:$answer" --levels 8 \
    --max-seconds 900 >"$work/$answer.out" 2>"$work/$answer.err" || { tail -20 "$work/$answer.err"; exit 1; }
  grep -q 'UltimateSkin_RV' "$work/$answer.err" || { echo "no legendary offer with rv:$answer"; exit 1; }
  grep -q '"placement":"UltimateSkin_RV"' "$work/$answer/analytics.jsonl"
done

skin="$(value "$work/watch" UltimateCurrentSkinName)"
echo "watching: UltimateUnlockedSkinsAmount=$(value "$work/watch" UltimateUnlockedSkinsAmount), wearing $skin"
[ "$(value "$work/watch" UltimateUnlockedSkinsAmount)" = "1" ]
[ "$(value "$work/watch" "skin_$skin")" = "0" ]
[ "$(value "$work/watch" IsCurrentSkinUltimate)" = "1" ]
# Every level after the one that brought the offer is played in the new skin.
grep '"event"' "$work/watch.out" | tail -1 | grep -q "\"skin\":\"$skin\""
[ "$(grep -c "\"skin\":\"$skin\"" "$work/watch.out")" -ge 1 ]

echo "declining: UltimateUnlockedSkinsAmount=$(value "$work/decline" UltimateUnlockedSkinsAmount)"
[ "$(value "$work/decline" UltimateUnlockedSkinsAmount)" = "0" ]
[ "$(value "$work/decline" "${skin}_unlockable")" = "1" ]
[ -z "$(value "$work/decline" "skin_$skin")" ]
! grep -q "\"skin\":\"$skin\"" "$work/decline.out"
echo "the declined skin keeps its _unlockable entry"
