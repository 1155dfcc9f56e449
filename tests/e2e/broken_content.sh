#!/usr/bin/env bash
# Content the game cannot run with ends a headless run at once with a non-zero exit and the
# reason on stderr, and a windowed run shows the same reason on its error screen.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
content="$(cd "$(dirname "$0")/../../content" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The game's content with an empty level list (a copy: scenes reached through links that lead
# out of the folder are refused).
cp -r "$content" "$work/content"
echo '{"orderedLevels": []}' >"$work/content/settings/level_management.json"

set +e
timeout 60 "$bin" --headless --content-dir "$work/content" --data-dir "$work/data" \
  --autoplay hold >"$work/out" 2>"$work/err"
code=$?
set -e
echo "exit $code"; grep "cannot start" "$work/err" || true
[ "$code" -eq 1 ] || { echo "expected exit 1"; cat "$work/err"; exit 1; }
grep -q "The game cannot start: No level can be loaded: the ordered levels list of .*level_management.json is empty" "$work/err"

# Windowed, the reason is drawn (once the publisher SDK is up and the game scene loads); the
# run still ends non-zero.
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run missing, the error screen is not checked"; exit 77; }
set +e
timeout 120 xvfb-run -a "$bin" --content-dir "$work/content" --data-dir "$work/data2" \
  --screenshot "$work/error.png" --frames 90 >/dev/null 2>"$work/err2"
code=$?
set -e
echo "windowed exit $code"
[ "$code" -eq 1 ] && [ -s "$work/error.png" ] || { tail "$work/err2"; exit 1; }
