#!/usr/bin/env bash
# One game per data folder: a second game on a folder in use (the first running or paused) is
# refused before it writes anything, and a killed game leaves the folder free at once. A store
# that another program holds locked for writing is waited for only briefly: nothing is reported
# until it is stored, the run says why and fails at its end; once the lock goes, what was kept
# lands and is reported.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
source "$(dirname "$0")/lib/store.sh"
work="$(mktemp -d)"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Waits (bounded) until file $1 holds $2 lines matching $3.
wait_for_lines() {
  for _ in $(seq 600); do
    [ "$(grep -c "$3" "$1" 2>/dev/null || true)" -ge "$2" ] && return 0
    sleep 0.1
  done
  echo "timed out waiting for $2 lines of $3 in $1"; exit 1
}

data="$work/data"
"$bin" --headless --autoplay hold --levels 100000 --data-dir "$data" >"$work/first.out" 2>"$work/first.err" &
first=$!
pids+=("$first")
wait_for_lines "$work/first.out" 2 '"level_finished"'
for state in running paused; do
  [ "$state" = paused ] && kill -STOP "$first"
  set +e
  timeout 60 "$bin" --headless --autoplay hold --levels 3 --data-dir "$data" >"$work/second.out" 2>"$work/second.err"
  code=$?
  set -e
  [ "$state" = paused ] && kill -CONT "$first"
  echo "second game beside a $state one: exit $code"
  [ "$code" -eq 3 ] || { cat "$work/second.err"; exit 1; }
  grep -q "The data folder $data is in use by another game" "$work/second.err" || { cat "$work/second.err"; exit 1; }
  if grep -q '"level_finished"' "$work/second.out"; then echo "the refused game played"; exit 1; fi
done
# It wrote nothing: the log holds one start, the first game's.
[ "$(grep -c '\[Main\] Content from' "$data/stumbrix.log")" -eq 1 ] || { echo "the refused game wrote the log"; exit 1; }
kill -TERM "$first"
wait "$first"
expect_stored_as_reported "$data" "$work/first.out"

# However the game ends (SIGKILL, SIGTERM, SIGINT), the folder is free at once and the next game
# starts where the store left off: nothing reported is lost, progression never goes back.
for signal in KILL TERM INT KILL; do
  before=$(stored_progression "$data")
  "$bin" --headless --autoplay hold --levels 100000 --data-dir "$data" >"$work/killed.out" 2>/dev/null &
  killed=$!
  pids+=("$killed")
  wait_for_lines "$work/killed.out" 2 '"level_finished"'
  kill -"$signal" "$killed"
  set +e
  wait "$killed"
  code=$?
  set -e
  if [ "$signal" != KILL ] && [ "$code" -ne 0 ]; then echo "SIG$signal: exit $code"; exit 1; fi
  expect_stored_as_reported "$data" "$work/killed.out"
  after=$(stored_progression "$data")
  [ "$after" -ge "$before" ] || { echo "progression went back after SIG$signal"; exit 1; }
  timeout 60 "$bin" --headless --autoplay hold --levels 1 --data-dir "$data" >"$work/after.out"
  first_level=$(python3 -c 'import json,sys; print(json.loads([l for l in open(sys.argv[1]) if "level_finished" in l][0])["progression"])' "$work/after.out")
  echo "SIG$signal: stored $before, then $after; the next game played progression $first_level"
  [ "$first_level" -eq "$after" ] || { echo "the next game did not go on from the store"; exit 1; }
done

# A write lock held by another program (kept open through a FIFO until this script closes it).
held="$work/held"
timeout 60 "$bin" --headless --autoplay hold --levels 2 --data-dir "$held" >/dev/null
stored=$(stored_progression "$held")
mkfifo "$work/sql"
sqlite3 "$held/prefs.sqlite3" <"$work/sql" &
pids+=("$!")
exec 3>"$work/sql"
echo "BEGIN IMMEDIATE; UPDATE preferences SET value = value;" >&3
for _ in $(seq 100); do
  sqlite3 "$held/prefs.sqlite3" "BEGIN IMMEDIATE; ROLLBACK;" 2>/dev/null || break
  sleep 0.05
done
set +e
timeout 60 "$bin" --headless --autoplay hold --levels 3 --data-dir "$held" >"$work/locked.out" 2>"$work/locked.err" 3>&-
code=$?
set -e
echo "while another program holds the store: exit $code"
[ "$code" -eq 1 ] || { cat "$work/locked.err"; exit 1; }
if grep -q '"level_finished"' "$work/locked.out"; then echo "a level was reported but not stored"; exit 1; fi
grep -q "Progress of this run could not be saved ($held/prefs.sqlite3: .*locked" "$work/locked.err" || { cat "$work/locked.err"; exit 1; }
exec 3>&-
wait "${pids[-1]}" || true
[ "$(stored_progression "$held")" -eq "$stored" ] || { echo "the store changed under the lock"; exit 1; }

# The lock goes while the game plays: what it kept lands, and is reported then.
sqlite3 "$held/prefs.sqlite3" <"$work/sql" &
pids+=("$!")
exec 3>"$work/sql"
echo "BEGIN IMMEDIATE; UPDATE preferences SET value = value;" >&3
timeout 60 "$bin" --headless --autoplay hold --levels 2 --data-dir "$held" >"$work/freed.out" 2>"$work/freed.err" 3>&- &
game=$!
pids+=("$game")
wait_for_lines "$work/freed.err" 1 "Saving the preference store .* failed"
exec 3>&-
wait "$game"
[ "$(grep -c '"level_finished"' "$work/freed.out")" -eq 2 ] || { cat "$work/freed.out"; exit 1; }
expect_stored_as_reported "$held" "$work/freed.out"
grep -q "is saved again" "$held/stumbrix.log" || { echo "saving did not resume"; exit 1; }
