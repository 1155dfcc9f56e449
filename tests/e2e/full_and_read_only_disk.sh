#!/usr/bin/env bash
# A disk that fills during a run and a data folder on a read-only file system, on small tmpfs
# mounts (skipped where this machine cannot mount one). Nothing is reported that is not stored,
# the run says which file could not be written and fails; a returning player whose store cannot
# be opened is told so, not given a fresh game, and the store is left exactly as it was.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
source "$(dirname "$0")/lib/store.sh"
work="$(mktemp -d)"
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir "$work/full" "$work/ro"
if ! mount -t tmpfs -o size=96k tmpfs "$work/full" 2>/dev/null; then
  echo "cannot mount a tmpfs here: skipped"; exit 77
fi
mounts+=("$work/full")

# The disk fills during the run (the log and the store's write-ahead log fill 96 KiB).
set +e
timeout 300 "$bin" --headless --autoplay hold --levels 26 --data-dir "$work/full" >"$work/full.out" 2>"$work/full.err"
code=$?
set -e
echo "disk full: exit $code, $(grep -c '"level_finished"' "$work/full.out" || true) levels reported"
[ "$code" -eq 1 ] || { tail -5 "$work/full.err"; exit 1; }
grep -q "Saving the preference store $work/full/prefs.sqlite3 failed (.*full" "$work/full.err" || { cat "$work/full.err"; exit 1; }
grep -q "Progress of this run could not be saved" "$work/full.err" || { tail -5 "$work/full.err"; exit 1; }
expect_stored_as_reported "$work/full" "$work/full.out"
# The other files: each failed write is said, naming its file; what is there is whole.
grep -q "Cannot append to $work/full/analytics.jsonl: No space left on device" "$work/full.err" || { cat "$work/full.err"; exit 1; }
grep -q "\[Log\] Cannot append to $work/full/stumbrix.log: No space left on device" "$work/full.err" || { cat "$work/full.err"; exit 1; }
python3 - "$work/full" <<'PY'
import json, os, sys
folder = sys.argv[1]
for line in open(os.path.join(folder, "analytics.jsonl")):
    json.loads(line)  # no line cut short
state = os.path.join(folder, "publisher_sdk.json")
if os.path.exists(state):
    json.load(open(state))  # never a 0-byte or half-written file
leftovers = [n for n in os.listdir(folder) if ".tmp" in n]
assert not leftovers, leftovers
PY

# A returning player on a file system that has gone read-only.
mount -t tmpfs -o size=8m tmpfs "$work/ro"
mounts+=("$work/ro")
timeout 120 "$bin" --headless --autoplay hold --levels 3 --data-dir "$work/ro" >/dev/null
stored=$(stored_progression "$work/ro")
sum=$(sha256sum "$work/ro/prefs.sqlite3")
mount -o remount,ro "$work/ro"
set +e
timeout 120 "$bin" --headless --autoplay hold --levels 3 --data-dir "$work/ro" >"$work/ro.out" 2>"$work/ro.err"
code=$?
set -e
echo "read-only: exit $code"
[ "$code" -eq 1 ] || { cat "$work/ro.err"; exit 1; }
grep -q "Progress cannot be saved in $work/ro/prefs.sqlite3 (.*read-only" "$work/ro.err" || { cat "$work/ro.err"; exit 1; }
if grep -q '"level_finished"' "$work/ro.out"; then echo "a level was reported on a read-only disk"; exit 1; fi
mount -o remount,rw "$work/ro"
[ "$(sha256sum "$work/ro/prefs.sqlite3")" = "$sum" ] || { echo "the store was changed"; exit 1; }
timeout 120 "$bin" --headless --autoplay hold --levels 1 --data-dir "$work/ro" >"$work/back.out"
played=$(python3 -c 'import json,sys; print(json.loads([l for l in open(sys.argv[1]) if "level_finished" in l][0])["progression"])' "$work/back.out")
echo "stored progression $stored; writable again, the game plays progression $played"
[ "$played" -eq "$stored" ] || { echo "the player did not go on where the store left off"; exit 1; }
