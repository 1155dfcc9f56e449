#!/usr/bin/env bash
# Recordings that cannot be written fail the run loudly; a replay with a great many touches in
# one frame plays in time that grows with their number, not with its square (300,000 touches:
# seconds; before, many minutes).
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT


awk 'BEGIN {
  print "{\"recording\":1,\"seed\":1}";
  for (i = 0; i < 300000; i++) printf "{\"frame\":60,\"event\":\"down\",\"finger\":%d,\"x\":270,\"y\":300}\n", i;
  for (i = 0; i < 300000; i++) printf "{\"frame\":62,\"event\":\"up\",\"finger\":%d,\"x\":270,\"y\":300}\n", i;
}' >"$work/many.rec"
start=$(date +%s)
timeout 60 "$bin" --headless --data-dir "$work/b" --replay "$work/many.rec" --frames 90 \
  >"$work/out" 2>/dev/null || { echo "the replay of 300,000 touches did not finish in 60 s"; exit 1; }
echo "300,000 touches in one frame replayed in $(( $(date +%s) - start )) s"
grep -q "90 frames" "$work/out"

# Last, as it is the one block a machine without /dev/full skips.
[ -w /dev/full ] || { echo "SKIP: no writable /dev/full, a failing recording is not checked"; exit 77; }
set +e
"$bin" --headless --data-dir "$work/a" --frames 30 --record /dev/full >/dev/null 2>"$work/err"
code=$?
set -e
echo "--record /dev/full: exit $code"
[ "$code" -ne 0 ] || { echo "a recording that cannot be written exited 0"; exit 1; }
grep -q "Cannot write the recording /dev/full" "$work/err" || { cat "$work/err"; exit 1; }
