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
# The offer's button is reported to analytics as it shows (the log has it at information level).
offered() { grep -q '"placement":"UltimateSkin_RV"' "$work/$1/analytics.jsonl"; }
if offered start; then echo "a legendary offer came too soon"; exit 1; fi
[ "$(value "$work/start" UltimateUnlockedSkinsAmount)" = "0" ]
echo "after 20 levels: $(value "$work/start" UnlockedSkinsAmount) classic skins, $(value "$work/start" ClassicSkinsPresented) presented"

play() {  # folder strategy levels
  "$bin" --headless --data-dir "$work/$1" --autoplay "$2" --levels "$3" --max-seconds 900 \
    >>"$work/$1.out" 2>>"$work/$1.err" || { tail -20 "$work/$1.err"; exit 1; }
}
cp -r "$work/start" "$work/watch"
play watch hold,rv:watch 14
offered watch || { echo "no legendary offer with rv:watch"; exit 1; }
# The declining player reaches the same offer: the levels before it are played as the watching
# player played them (a declined classic video or skip would change the schedule), then the
# offer is turned down. (awk reads to the end: leaving early breaks the pipe under pipefail.)
before="$(tail -n +"$(($(wc -l <"$work/start/analytics.jsonl") + 1))" "$work/watch/analytics.jsonl" |
  awk '/"placement":"UltimateSkin_RV"/ { offered = 1 }
       !offered && /"event":"game_finished"/ { n++ } END { print n + 0 }')"
cp -r "$work/start" "$work/decline"
[ "$before" -le 1 ] || play decline hold,rv:watch $((before - 1))
: >"$work/decline.out"
: >"$work/decline.err"
play decline hold,rv:decline 3
offered decline || { echo "no legendary offer with rv:decline"; exit 1; }

skin="$(value "$work/watch" UltimateCurrentSkinName)"
echo "watching: UltimateUnlockedSkinsAmount=$(value "$work/watch" UltimateUnlockedSkinsAmount), wearing $skin"
[ "$(value "$work/watch" UltimateUnlockedSkinsAmount)" = "1" ]
[ "$(value "$work/watch" "skin_$skin")" = "0" ]
# The levels after the one that brought the offer are played in the new skin, until a classic
# skin unlocked later in the run is put on (the walk's course decides whether one comes, and
# whether another classic skin came before the offer).
[ "$(grep -c "\"skin\":\"$skin\"" "$work/watch.out")" -ge 1 ]
if [ "$(value "$work/watch" IsCurrentSkinUltimate)" = "1" ]; then
  grep '"event"' "$work/watch.out" | tail -1 | grep -q "\"skin\":\"$skin\""
else
  echo "a classic skin unlocked after it was put on"
  [ "$(value "$work/watch" UnlockedSkinsAmount)" -gt "$(value "$work/start" UnlockedSkinsAmount)" ]
  if grep '"event"' "$work/watch.out" | tail -1 | grep -q "\"skin\":\"$skin\""; then exit 1; fi
fi

echo "declining: UltimateUnlockedSkinsAmount=$(value "$work/decline" UltimateUnlockedSkinsAmount)"
[ "$(value "$work/decline" UltimateUnlockedSkinsAmount)" = "0" ]
[ "$(value "$work/decline" "${skin}_unlockable")" = "1" ]
[ -z "$(value "$work/decline" "skin_$skin")" ]
if grep -q "\"skin\":\"$skin\"" "$work/decline.out"; then echo "the declined skin was worn"; exit 1; fi
echo "the declined skin keeps its _unlockable entry"
