#!/usr/bin/env bash
# --check-content passes the shipped content and fails, listing each fault, on a broken folder.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
here="$(cd "$(dirname "$0")" && pwd)"
"$bin" --check-content | tee /dev/stderr | grep -q "0 problems"
set +e
out=$("$bin" --check-content --content-dir "$here/../flow/fixtures/broken_content")
code=$?
set -e
echo "$out"
[ "$code" -eq 1 ] || { echo "a broken folder exited $code"; exit 1; }
echo "$out" | grep -q 'bad_level.json: objects\[0\].components\[0\]: unknown component type "Teleporter"'
echo "$out" | grep -q 'level_management.json: orderedLevels\[1\]'
