#!/usr/bin/env bash
# Values from flags and files that once soft-locked the game: each is refused at once with the
# usage status and a reason, or brought within range with a warning so that levels still get
# played.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
command -v sqlite3 >/dev/null || { echo "SKIP: sqlite3 missing"; exit 77; }
command -v mkfifo >/dev/null || { echo "SKIP: mkfifo missing"; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkfifo "$work/fifo.rec"
mkdir "$work/folder.rec"
echo '{"bannerHeight": 1920}' >"$work/tall_banner.json"

# A returning player whose stored world index lies far past the list of worlds.
"$bin" --headless --data-dir "$work/far" --autoplay hold --levels 1 --max-seconds 120 \
  >/dev/null 2>&1
sqlite3 "$work/far/prefs.sqlite3" \
  "update preferences set value = 2147483647 where key = 'WorldIndex'"
[ "$(sqlite3 "$work/far/prefs.sqlite3" "select value from preferences where key = 'WorldIndex'")" \
  = 2147483647 ] || { echo "the store has no WorldIndex entry to damage"; exit 1; }

# flags | exit | levels finished | stderr says
cases=(
  "--autoplay tap:nan|2|0|--autoplay takes"
  "--autoplay tap:inf|2|0|--autoplay takes"
  "--autoplay tap:1e300|2|0|--autoplay takes"
  "--autoplay hold --max-seconds nan|2|0|--max-seconds needs a number"
  "--autoplay hold --max-seconds inf|2|0|--max-seconds needs a number"
  "--replay /dev/zero|2|0|Cannot replay /dev/zero: is a device"
  "--replay $work/fifo.rec|2|0|fifo.rec: is a FIFO"
  "--replay $work/folder.rec|2|0|folder.rec: is a folder"
  "--autoplay hold --levels 3 --sdk $work/tall_banner.json|0|3|\"bannerHeight\" is 1920, outside 0..300"
  "--autoplay hold --levels 3 --data-dir $work/far|0|3|"
)

failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r flags code levels said <<<"$row"
  read -r -a args <<<"$flags"
  data=(--data-dir "$(mktemp -d -p "$work")")
  [[ "$flags" == *--data-dir* ]] && data=()
  set +e
  timeout 300 "$bin" --headless "${data[@]}" --max-seconds 300 "${args[@]}" \
    >"$work/out" 2>"$work/err" </dev/null
  got=$?
  set -e
  finished=$(grep -c '"event":"level_finished"' "$work/out" || true)
  problem=""
  [ "$got" -eq "$code" ] || problem="exit $got, expected $code"
  [ "$finished" -eq "$levels" ] || problem="$problem; $finished levels finished, expected $levels"
  if [ -n "$said" ]; then
    grep -qF -- "$said" "$work/err" || problem="$problem; stderr does not say: $said"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $flags: ${problem#; }"
    tail -5 "$work/err"
    failed=1
  else
    echo "ok   $flags: exit $got, $finished levels"
  fi
done
exit "$failed"
