#!/usr/bin/env bash
# Over every level of the order, on fresh data folders: holding blindly wins between half and
# nine tenths of the first tries (later levels need timing), and standing still wins none.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
root="$(cd "$(dirname "$0")/../.." && pwd)"
exec python3 - "$root" "$bin" <<'PY'
import json, os, subprocess, sys, tempfile, shutil
from concurrent.futures import ThreadPoolExecutor

root, binary = sys.argv[1], sys.argv[2]
count = len(json.load(open(os.path.join(root, "content/settings/level_management.json")))["orderedLevels"])


def first_try(args):
    number, strategy = args
    data = tempfile.mkdtemp(prefix="stx_balance_")
    try:
        out = subprocess.run([binary, "--headless", "--data-dir", data, "--start-level", str(number),
                              "--levels", "1", "--max-seconds", "45", "--autoplay", strategy],
                             capture_output=True, text=True, timeout=900).stdout
        return any('"level_finished"' in l and json.loads(l)["success"] for l in out.splitlines())
    finally:
        shutil.rmtree(data, ignore_errors=True)


with ThreadPoolExecutor(max_workers=int(os.environ.get("JOBS", "3"))) as pool:
    held = list(pool.map(first_try, [(n, "hold") for n in range(1, count + 1)]))
    idle = list(pool.map(first_try, [(n, "idle") for n in range(1, count + 1)]))
print(f"hold wins {sum(held)} of {count}: levels {[n + 1 for n, w in enumerate(held) if not w]} need timing")
print(f"idle wins {sum(idle)} of {count}")
ok = 0.5 <= sum(held) / count <= 0.9 and sum(idle) == 0
sys.exit(0 if ok else 1)
PY
