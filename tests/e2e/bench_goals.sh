#!/usr/bin/env bash
# The benchmark goals fail the run as they say: figures at their goals pass, each goal moved
# past its figure fails, a figure no benchmark printed fails, and an unusable goals file stops.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
check="$root/bench/check_goals.py"
goals="$root/bench/goals.json"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Figures exactly at every goal, and a line that is no figure.
python3 - "$goals" >"$work/figures" <<'PY'
import json, sys
for name, goal in json.load(open(sys.argv[1]))["goals"].items():
    print(f"{name}: {goal.get('max', goal.get('min'))}")
print("game bench: every level tried once")
PY
python3 "$check" "$goals" "$work/figures" >"$work/out" || { cat "$work/out"; echo "figures at their goals failed"; exit 1; }

# Each goal in turn made a fifth stricter than the allowance forgives.
names=$(python3 -c 'import json,sys; print(" ".join(json.load(open(sys.argv[1]))["goals"]))' "$goals")
for name in $names; do
    python3 - "$goals" "$name" >"$work/mutated.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
goal = doc["goals"][sys.argv[2]]
if "max" in goal:
    goal["max"] /= 1 + doc["allowance"] + 0.2
else:
    goal["min"] *= 1 + doc["allowance"] + 0.2
json.dump(doc, sys.stdout)
PY
    set +e
    python3 "$check" "$work/mutated.json" "$work/figures" >"$work/out"
    code=$?
    set -e
    [ "$code" -eq 1 ] || { cat "$work/out"; echo "a stricter $name passed (exit $code)"; exit 1; }
    grep -q "^FAIL $name:" "$work/out" || { cat "$work/out"; exit 1; }
done

# A benchmark that stopped printing a figure.
grep -v '^peak-rss-mb:' "$work/figures" >"$work/fewer"
set +e
python3 "$check" "$goals" "$work/fewer" >"$work/out"
missing=$?
echo '{"goals": []}' >"$work/broken.json"
python3 "$check" "$work/broken.json" "$work/figures" >/dev/null 2>&1
broken=$?
set -e
[ "$missing" -eq 1 ] && grep -q "FAIL peak-rss-mb: not printed" "$work/out" ||
    { cat "$work/out"; echo "a missing figure passed"; exit 1; }
[ "$broken" -eq 2 ] || { echo "an unusable goals file exited $broken"; exit 1; }
echo "$(echo "$names" | wc -w) goals, each failing the run when missed"
