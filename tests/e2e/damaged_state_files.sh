#!/usr/bin/env bash
# Files of the data folder that the game finds damaged or planted: the SDK's state file holding
# the wrong JSON (null, a number, an array, nothing), a folder, a FIFO or a link in its place;
# links in place of the analytics, the log and the reminder; a folder in the reminder's place; a
# store entry of the wrong kind. Each is logged naming the file, moved aside (or refused) and the
# game plays on with defaults; nothing is written through a link to a file outside the folder,
# and the store keeps what it could not read.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
outside="$work/outside"
mkdir "$outside"

# Plays one level; fails unless the run ended well and reported it.
play() {
  local data="$1" name="$2"
  set +e
  timeout 120 "$bin" --headless --autoplay hold --levels 1 --data-dir "$data" >"$work/$name.out" 2>"$work/$name.err"
  local code=$?
  set -e
  if [ "$code" -ne 0 ] || ! grep -q '"level_finished"' "$work/$name.out"; then
    echo "$name: exit $code"; cat "$work/$name.err"; exit 1
  fi
  if grep -q "Fatal:" "$work/$name.err"; then cat "$work/$name.err"; exit 1; fi
}

sdk_case() {
  local name="$1" make="$2" reason="$3"
  local data="$work/sdk-$name"
  mkdir "$data"
  (cd "$data" && eval "$make")
  play "$data" "sdk-$name"
  grep -q "\[PublisherSdk\] $data/publisher_sdk.json is damaged ($reason.*); it was moved to $data/publisher_sdk.json.corrupt-" \
    "$work/sdk-$name.err" || { echo "sdk $name:"; cat "$work/sdk-$name.err"; exit 1; }
  ls "$data"/publisher_sdk.json.corrupt-* >/dev/null
  # The answer given in this run is saved as a whole, valid file again.
  python3 -c 'import json,sys; assert json.load(open(sys.argv[1]))["consent"] == "accepted"' "$data/publisher_sdk.json"
  echo "publisher_sdk.json $name: moved aside, saved anew"
}
sdk_case null 'echo "{\"consent\": null}" > publisher_sdk.json' '"consent" is null'
sdk_case number 'echo 42 > publisher_sdk.json' 'a JSON number'
sdk_case array 'echo "[1, 2]" > publisher_sdk.json' 'a JSON array'
sdk_case empty ': > publisher_sdk.json' 'not JSON'
sdk_case flag 'echo "{\"consent\": \"accepted\", \"rated\": \"yes\"}" > publisher_sdk.json' '"rated" is string'
sdk_case folder 'mkdir publisher_sdk.json' '.*is a folder'
sdk_case fifo 'mkfifo publisher_sdk.json' '.*is a FIFO'
echo secret >"$outside/sdk"
sdk_case link "ln -s $outside/sdk publisher_sdk.json" '.*is a symbolic link'
[ "$(cat "$outside/sdk")" = secret ] || { echo "written through a link"; exit 1; }

# Links planted where the game appends or replaces files.
data="$work/links"
mkdir "$data"
for name in analytics.jsonl stumbrix.log reminders.json reminders.json.tmp publisher_sdk.json.tmp; do
  : >"$outside/$name"
  ln -s "$outside/$name" "$data/$name"
done
play "$data" links
for name in analytics.jsonl stumbrix.log reminders.json reminders.json.tmp publisher_sdk.json.tmp; do
  [ ! -s "$outside/$name" ] || { echo "the game wrote through the link $name"; exit 1; }
done
grep -q "$data/analytics.jsonl is a symbolic link" "$work/links.err" || { cat "$work/links.err"; exit 1; }
grep -q "\[Log\] $data/stumbrix.log is a symbolic link" "$work/links.err" || { cat "$work/links.err"; exit 1; }
# The reminder replaced its link with a file of its own.
[ -f "$data/reminders.json" ] && [ ! -L "$data/reminders.json" ]
echo "links: nothing written outside the data folder"

# A folder where the pending reminder goes is moved aside, not deleted, and the reminder written.
data="$work/reminder-folder"
mkdir -p "$data/reminders.json/inner"
play "$data" reminder-folder
grep -q "$data/reminders.json is damaged (it is not a file); it was moved to $data/reminders.json.corrupt-" "$work/reminder-folder.err" || { cat "$work/reminder-folder.err"; exit 1; }
[ -d "$data"/reminders.json.corrupt-*/inner ] && [ -f "$data/reminders.json" ]
python3 -c 'import json,sys; json.load(open(sys.argv[1]))' "$data/reminders.json"
echo "reminders.json folder: moved aside, reminder written"

# A store entry of the wrong kind: logged with its key and kind, kept for recovery, and the
# game goes on with the default.
data="$work/kind"
play "$data" kind-first
sqlite3 "$data/prefs.sqlite3" "update preferences set kind = 'string', value = '100' where key = 'Currency'"
play "$data" kind
grep -q 'Stored entry "Currency" is a string ("100"), read as an int' "$work/kind.err" || { cat "$work/kind.err"; exit 1; }
kept=$(sqlite3 "$data/prefs.sqlite3" "select kind || ':' || value from preferences_recovered where key = 'Currency'")
now=$(sqlite3 "$data/prefs.sqlite3" "select kind from preferences where key = 'Currency'")
echo "Currency kept for recovery as $kept; stored now as $now"
[ "$kept" = "string:100" ] && [ "$now" = int ]
