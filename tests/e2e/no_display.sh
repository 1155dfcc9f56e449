#!/usr/bin/env bash
# A windowed start with no display, or one that cannot be reached, says why and how to play
# without a window, and ends with a failure instead of running on unseen.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# display settings: no display at all, an empty one, and one nobody serves
cases=("" "DISPLAY=" "DISPLAY=:93127")
for env_case in "${cases[@]}"; do
    set +e
    env -u DISPLAY -u WAYLAND_DISPLAY $env_case timeout 30 "$bin" --frames 600 \
        --data-dir "$work/data" >"$work/out" 2>"$work/err"
    code=$?
    set -e
    [ "$code" -eq 1 ] || { echo "[$env_case] exited $code, not 1"; cat "$work/err"; exit 1; }
    grep -q -- "--headless" "$work/err" || { echo "[$env_case] no hint of --headless:"; cat "$work/err"; exit 1; }
    grep -q -i "display" "$work/err" || { echo "[$env_case] the cause is not named:"; cat "$work/err"; exit 1; }
    if grep -q "stumbrix: [1-9][0-9]* frames" "$work/out"; then echo "[$env_case] it ran frames anyway"; cat "$work/out"; exit 1; fi
done

# Asked for, headless still runs without any display.
env -u DISPLAY -u WAYLAND_DISPLAY "$bin" --headless --frames 30 --data-dir "$work/data" | grep -q "30 frames"
