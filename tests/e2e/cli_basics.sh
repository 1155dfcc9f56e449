#!/usr/bin/env bash
# The executable boots headless for a number of frames, and refuses unknown flags.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
out=$("$bin" --headless --frames 120 --data-dir "$work/data" 2>"$work/err")
echo "$out"
echo "$out" | grep -q "120 frames"
[ -f "$work/data/prefs.sqlite3" ] || { echo "no store written"; exit 1; }
[ -f "$work/data/stumbrix.log" ] || { echo "no log written"; exit 1; }
# Headless, standard error carries only warnings and errors; the log file keeps everything.
if grep -q "^info:" "$work/err"; then echo "information lines on stderr:"; head "$work/err"; exit 1; fi
grep -q -E "^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:.]+Z info:" "$work/data/stumbrix.log" ||
    { echo "the log file lost its information lines or their times"; head -3 "$work/data/stumbrix.log"; exit 1; }
"$bin" --headless --verbose --frames 30 --data-dir "$work/data" >/dev/null 2>"$work/err_verbose"
grep -q "^info:" "$work/err_verbose" || { echo "--verbose shows no information lines"; exit 1; }
set +e
"$bin" --no-such-flag >/dev/null 2>"$work/usage"
code=$?
set -e
[ "$code" -eq 2 ] || { echo "unknown flag exited $code"; exit 1; }
grep -q -- "--headless" "$work/usage"
# Flags that would write to an unexpected place or allocate gigabytes are refused up front.
for args in "--data-dir=" "--window=16384x16384" "--content-dir=$work"; do
    set +e
    "$bin" --headless --frames 1 "${args%%=*}" "${args#*=}" >/dev/null 2>"$work/usage"
    code=$?
    set -e
    [ "$code" -eq 2 ] || { echo "$args exited $code"; cat "$work/usage"; exit 1; }
done
grep -q "holds no game content" "$work/usage"
"$bin" --help | grep -q -- "--autoplay"
