#!/usr/bin/env bash
# Skins from outside, on fresh data folders: the stored starting skins after one level, a hold
# run that unlocks the first skin (its entry stored, the next level wearing it), a rejecting run
# that unlocks none, and a run without the archives that still plays in the built-in look.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
value() { sqlite3 "$1/prefs.sqlite3" "select value from preferences where key='$2'"; }

"$bin" --headless --data-dir "$work/one" --autoplay hold --levels 1 --max-seconds 300 \
  >"$work/one.out" 2>"$work/one.err" || { tail -20 "$work/one.err"; exit 1; }
echo "one level: $(value "$work/one" CurrentSkinName) / $(value "$work/one" UltimateCurrentSkinName) / $(value "$work/one" UltimateUnlockedSkinsAmount)"
[ "$(value "$work/one" CurrentSkinName)" = "Male_Police Skin" ]
[ "$(value "$work/one" UltimateCurrentSkinName)" = "Male_Astronaut Skin" ]
[ "$(value "$work/one" UltimateUnlockedSkinsAmount)" = "0" ]
grep -q '"skin":"Male_Police Skin"' "$work/one.out"

# content/installers/classic_skins.json: the first unlock needs two counted wins.
"$bin" --headless --data-dir "$work/take" --autoplay hold --levels 4 --max-seconds 900 \
  >"$work/take.out" 2>"$work/take.err" || { tail -20 "$work/take.err"; exit 1; }
grep '"event"' "$work/take.out"
[ "$(value "$work/take" "skin_Female_Nurse Skin")" = "1" ]
[ "$(value "$work/take" UnlockedSkinsAmount)" = "2" ]
sed -n 3p "$work/take.out" | grep -q '"skin":"Female_Nurse Skin"'

"$bin" --headless --data-dir "$work/reject" --autoplay hold,reject --levels 4 --max-seconds 900 \
  >"$work/reject.out" 2>"$work/reject.err" || { tail -20 "$work/reject.err"; exit 1; }
entries=$(sqlite3 "$work/reject/prefs.sqlite3" "select count(*) from preferences where key like 'skin_%'")
echo "rejecting run: $entries skin entries, next index $(value "$work/reject" UnlockableSkinIndex)"
[ "$entries" = "0" ]
[ "$(value "$work/reject" UnlockedSkinsAmount)" = "1" ]
[ "$(grep -c '"skin":"Male_Police Skin"' "$work/reject.out")" = "4" ]

mkdir "$work/no_archives"
STX_ASSETS_DIR="$work/no_archives" "$bin" --headless --data-dir "$work/bare" --autoplay hold \
  --levels 2 --max-seconds 600 >"$work/bare.out" 2>"$work/bare.err"
[ "$(grep -c '"success":true' "$work/bare.out")" = "2" ]
grep -q 'AssetBundle skins_classic was not loaded' "$work/bare/stumbrix.log"
grep -q '"skin":""' "$work/bare.out"
echo "without archives: two levels won in the built-in look"
