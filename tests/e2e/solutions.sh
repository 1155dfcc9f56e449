#!/usr/bin/env bash
# Every level of the order has a committed solution, and each replays to a win on its level
# from a fresh data folder. A level changed so that its recording no longer wins fails here:
# re-record it with scripts/record-solution LEVEL.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
root="$(cd "$(dirname "$0")/../.." && pwd)"
exec python3 - "$root" "$bin" <<'PY'
import json, os, subprocess, sys, tempfile, shutil
from concurrent.futures import ThreadPoolExecutor

root, binary = sys.argv[1], sys.argv[2]
order = json.load(open(os.path.join(root, "content/settings/level_management.json")))["orderedLevels"]
stems = [os.path.splitext(os.path.basename(e["scenePath"]))[0] for e in order]


def replay(number):
    stem = stems[number - 1]
    rec = os.path.join(root, "content/solutions", stem + ".rec")
    if not os.path.exists(rec):
        return stem, "has no solution"
    data = tempfile.mkdtemp(prefix="stx_replay_")
    try:
        p = subprocess.run([binary, "--headless", "--data-dir", data, "--start-level", str(number),
                            "--levels", "1", "--max-seconds", "120", "--replay", rec],
                           capture_output=True, text=True, timeout=900)
        for line in p.stdout.splitlines():
            if '"level_finished"' in line:
                info = json.loads(line)
                if info["level"] != order[number - 1].get("sceneName", info["level"]):
                    return stem, f"replayed on {info['level']}"
                return stem, None if info["success"] else "was lost"
        return stem, "never finished"
    finally:
        shutil.rmtree(data, ignore_errors=True)


with ThreadPoolExecutor(max_workers=int(os.environ.get("JOBS", "3"))) as pool:
    results = list(pool.map(replay, range(1, len(stems) + 1)))
bad = [(s, why) for s, why in results if why]
for s, why in results:
    print(f"{s}: {why or 'won'}")
sys.exit(1 if bad else 0)
PY
