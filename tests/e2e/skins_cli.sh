#!/usr/bin/env bash
# Skins from outside, on fresh data folders: the stored starting skins after one level, a hold
# run that unlocks the first skin (its entry stored, the next level wearing it), a run saying
# not now that unlocks it but keeps wearing the first, and a run without the archives that still plays in the built-in look.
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
# Not now unlocks the skin on offer but keeps the worn one.
echo "not-now run: $(value "$work/reject" UnlockedSkinsAmount) unlocked, wearing $(value "$work/reject" CurrentSkinName)"
[ "$(value "$work/reject" "skin_Female_Nurse Skin")" = "1" ]
[ "$(value "$work/reject" CurrentSkinName)" = "Male_Police Skin" ]
[ "$(grep -c '"skin":"Male_Police Skin"' "$work/reject.out")" = "4" ]

mkdir "$work/no_archives"
STX_ASSETS_DIR="$work/no_archives" "$bin" --headless --data-dir "$work/bare" --autoplay hold \
  --levels 2 --max-seconds 600 >"$work/bare.out" 2>"$work/bare.err"
[ "$(grep -c '"success":true' "$work/bare.out")" = "2" ]
grep -q 'AssetBundle skins_classic was not loaded' "$work/bare/stumbrix.log"
grep -q '"skin":""' "$work/bare.out"
echo "without archives: two levels won in the built-in look"

# Damaged archives: each is named in an error with the entry and what is wrong with it, and the
# game plays on (in the built-in look where the worn skin is lost).
src="$(dirname "$0")/../../content/skins/classic"
inner="Assets/_Game/Skins/Classic"
pack() {  # pack NAME: zips $work/stage/NAME as the build does, into $work/damaged/NAME/
  mkdir -p "$work/damaged/$1"
  cp "$STX_BUILD_DIR/assets/skins_ultimate" "$work/damaged/$1/"
  (cd "$work/stage/$1" && cmake -E tar cf "$work/damaged/$1/skins_classic" --format=zip Assets)
}
stage() {  # stage NAME: a copy of the classic sources to damage
  mkdir -p "$work/stage/$1/$inner"
  cp "$src"/* "$work/stage/$1/$inner/"
  echo "$work/stage/$1/$inner"
}
dir=$(stage wrong_kind)
sed -i 's/"title": "[^"]*"/"title": 5/' "$dir/Male_Police Skin.asset"
pack wrong_kind
dir=$(stage huge_number)
sed -i '0,/"name": "Male_Police Skin",/s//&"layer": 1e300,/' "$dir/Male_Police Skin.prefab"
pack huge_number
dir=$(stage not_an_image)
printf 'PNG? no' >"$dir/Male_Police Skin_default.png"
pack not_an_image
mkdir -p "$work/damaged/junk" "$work/damaged/cut_short"
printf 'PK\003\004 not really a zip' >"$work/damaged/junk/skins_classic"
size=$(stat -c %s "$STX_BUILD_DIR/assets/skins_classic")
head -c $((size / 2)) "$STX_BUILD_DIR/assets/skins_classic" >"$work/damaged/cut_short/skins_classic"
for name in junk cut_short; do cp "$STX_BUILD_DIR/assets/skins_ultimate" "$work/damaged/$name/"; done

while IFS='|' read -r name expected; do
  STX_ASSETS_DIR="$work/damaged/$name" "$bin" --headless --data-dir "$work/d_$name" \
    --autoplay hold --levels 1 --max-seconds 300 >"$work/d_$name.out" 2>"$work/d_$name.err" ||
    { echo "$name: the game failed"; tail -20 "$work/d_$name.err"; exit 1; }
  grep -q '"success":true' "$work/d_$name.out" || { echo "$name: the level was not won"; exit 1; }
  grep -F "$expected" "$work/d_$name.err" | head -1 | grep -q . ||
    { echo "$name: no error saying \"$expected\""; grep -v '^info' "$work/d_$name.err"; exit 1; }
  echo "damaged archive $name: reported, level won"
done <<'CASES'
junk|damaged/junk/skins_classic could not be opened
cut_short|damaged/cut_short/skins_classic could not be opened
wrong_kind|Male_Police Skin.asset: field "title" is 5, not a text
huge_number|Male_Police Skin.prefab: layer is 1e+300, out of range
not_an_image|Male_Police Skin_default.png is not an image
CASES
