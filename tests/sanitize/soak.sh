#!/usr/bin/env bash
# Plays every level twice with the holding autoplayer: the authored order and the replay after
# it in one store, then the tutorials (which the replay leaves out) again from a fresh store.
# scripts/test --sanitize runs it on the sanitizer build, where any fault ends the run.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
levels=$(grep -c '"scenePath"' "$(dirname "$0")/../../content/settings/level_management.json")
"$bin" --headless --autoplay hold --levels $((2 * levels)) --data-dir "$work/first" >"$work/out"
"$bin" --headless --autoplay hold --levels 2 --seed 7 --data-dir "$work/second" >>"$work/out"
cat "$work/out"
finished=$(grep -c '"event":"level_finished"' "$work/out")
[ "$finished" -eq $((2 * levels + 2)) ] || { echo "soak: $finished levels finished"; exit 1; }
names=$(sed -n 's/.*"level":"\([^"]*\)".*/\1/p' "$work/out" | sort | uniq -c)
echo "$names"
if echo "$names" | awk '$1 < 2 { bad = 1 } END { exit !bad }'; then
    echo "soak: a level was played fewer than twice"
    exit 1
fi
