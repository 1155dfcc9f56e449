#!/usr/bin/env python3
"""Compares the figures benchmarks printed with bench/goals.json.

Usage: check_goals.py GOALS FIGURES...   (FIGURES: files of the benchmarks' output)
Prints one line per goal and exits 1 when a figure misses its goal by more than the allowance,
or when a goal's figure was never printed; 2 when the goals file is unusable.
"""
import json
import re
import sys

FIGURE = re.compile(r"^([a-z][a-z0-9.-]*): (-?[0-9]+(?:\.[0-9]+)?)%?\s*$")


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1]) as f:
            doc = json.load(f)
        allowance = float(doc["allowance"])
        goals = doc["goals"]
        if not isinstance(goals, dict) or not 0 <= allowance < 1:
            raise ValueError("goals must be an object and the allowance between 0 and 1")
    except (OSError, ValueError, KeyError, TypeError) as e:
        print(f"{argv[1]}: {e}", file=sys.stderr)
        return 2
    figures = {}
    for path in argv[2:]:
        with open(path) as f:
            for line in f:
                m = FIGURE.match(line)
                if m:
                    figures[m.group(1)] = float(m.group(2))
    failed = 0
    for name, goal in sorted(goals.items()):
        value = figures.get(name)
        if value is None:
            print(f"FAIL {name}: not printed by any benchmark")
            failed += 1
            continue
        if "max" in goal:
            limit = goal["max"] * (1 + allowance)
            ok = value <= limit
            print(f"{'ok  ' if ok else 'FAIL'} {name}: {value:g}, goal at most {goal['max']:g} "
                  f"(fails above {limit:.3g})")
        elif "min" in goal:
            limit = goal["min"] * (1 - allowance)
            ok = value >= limit
            print(f"{'ok  ' if ok else 'FAIL'} {name}: {value:g}, goal at least {goal['min']:g} "
                  f"(fails below {limit:.3g})")
        else:
            print(f"{argv[1]}: the goal for {name} has neither max nor min", file=sys.stderr)
            return 2
        failed += not ok
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
