#!/usr/bin/env bash
# Coins and worlds from outside, on fresh data folders: every coin a held run reports is in the
# store on top of the 15 a fresh install has, and the world position matches the world sizes
# (judged on the levels that exist) and the levels won.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
get() { sqlite3 "$1/prefs.sqlite3" "select value from preferences where key='$2'"; }

"$bin" --headless --data-dir "$work/one" --autoplay hold --levels 1 --max-seconds 300 \
  >"$work/one.out" 2>"$work/one.err" || { tail -20 "$work/one.err"; exit 1; }
echo "after one level: Level Progression=$(get "$work/one" 'Level Progression')" \
  "Level Index=$(get "$work/one" 'Level Index')"
[ "$(get "$work/one" 'Level Progression')" = 2 ] && [ "$(get "$work/one" 'Level Index')" = 1 ]

# Every classic skin is already the player's, so no offer comes and no coins are spent: the
# balance is the start plus the pickups.
skins=$(ls "$(dirname "$0")/../../content/skins/classic/"*.asset | grep -vc "Skin Order")
mkdir -p "$work/nine"
sqlite3 "$work/nine/prefs.sqlite3" "CREATE TABLE preferences (key TEXT PRIMARY KEY NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('int','float','string')), value NOT NULL);
  INSERT INTO preferences VALUES ('UnlockedSkinsAmount', 'int', $skins);"
"$bin" --headless --data-dir "$work/nine" --autoplay hold,reject --levels 9 --max-seconds 1200 \
  >"$work/nine.out" 2>"$work/nine.err" || { tail -20 "$work/nine.err"; exit 1; }
grep '"event":"level_finished"' "$work/nine.out"
lines=$(grep -c '"event":"level_finished"' "$work/nine.out" || true)
[ "$lines" -eq 9 ]
coins=$(grep -o '"coins":[0-9]*' "$work/nine.out" | cut -d: -f2 | paste -sd+ | bc)
stored=$(get "$work/nine" Currency)
echo "coins reported: $coins, stored: $stored"
[ "$coins" -gt 0 ] && [ $((coins + 15)) -eq "$stored" ]

# The worlds the nine lines name, against the sizes in settings and the levels that exist.
python3 - "$work/nine.out" "$(get "$work/nine" WorldIndex)" \
  "$(get "$work/nine" LevelsCompletedSinceNewWorld)" <<'PY'
import json, os, sys
root = os.path.join(os.path.dirname(os.environ["STX_BUILD_DIR"]), "content")
root = root if os.path.isdir(root) else os.path.join(os.getcwd(), "content")
settings = json.load(open(os.path.join(root, "settings/settings.json")))
authored = len(json.load(open(os.path.join(root, "settings/level_management.json")))["orderedLevels"])
sizes, first = settings["levelsPerWorld"], settings["showWorldProgressFromLevel"]
size = lambda w: sizes[min(w, len(sizes) - 1)]
def in_world(w):
    start = first - 1 + sum(size(i) for i in range(w))
    existing = max(0, min(size(w), authored - start))
    return existing or size(w)
world, done = 0, 0
for line in open(sys.argv[1]):
    if '"level_finished"' not in line:
        continue
    d = json.loads(line)
    assert d["world"] == world, (d, world)
    if d["success"] and d["progression"] >= first and world < len(settings["worlds"]) - 1:
        done += 1
        if done >= in_world(world):
            world, done = world + 1, 0
print(f"expected WorldIndex={world} LevelsCompletedSinceNewWorld={done}; stored {sys.argv[2]} {sys.argv[3]}")
assert (world, done) == (int(sys.argv[2]), int(sys.argv[3]))
PY
