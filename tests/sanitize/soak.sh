#!/usr/bin/env bash
# Plays every level at least twice in one long session: the authored order and the replay after
# it in one store, taking the rewarded skip where holding cannot win a level (so a level the
# holding player keeps losing does not hold the run), then the tutorials (which the replay
# leaves out) again from a fresh store. scripts/test --sanitize runs it on the sanitizer build,
# where any fault ends the run.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
levels=$(grep -c '"scenePath"' "$(dirname "$0")/../../content/settings/level_management.json")
# Lost tries and skips are finished levels too: three per level reach every level twice.
first=$((3 * levels))
"$bin" --headless --autoplay hold,rv:watch --levels "$first" --data-dir "$work/first" >"$work/out"
"$bin" --headless --autoplay hold --levels 2 --seed 7 --data-dir "$work/second" >>"$work/out"
finished=$(grep -c '"event":"level_finished"' "$work/out")
[ "$finished" -eq $((first + 2)) ] || { cat "$work/out"; echo "soak: $finished levels finished"; exit 1; }
names=$(sed -n 's/.*"level":"\([^"]*\)".*/\1/p' "$work/out" | sort | uniq -c)
echo "$names"
played=$(echo "$names" | wc -l)
[ "$played" -eq "$levels" ] || { echo "soak: $played of $levels levels played"; exit 1; }
if echo "$names" | awk '$1 < 2 { bad = 1 } END { exit !bad }'; then
    echo "soak: a level was played fewer than twice"
    exit 1
fi
echo "soak: $finished levels finished, every one of the $levels at least twice"
