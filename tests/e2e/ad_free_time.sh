#!/usr/bin/env bash
# Ad-free time from outside. In the "AdFreeTime" cohort a fresh hold run is granted its time at
# the first start, sees no interstitial while it lasts (the same run outside the cohort does)
# and leaves the six "_AFT" entries in the store, the refill time on the clock it was given.
# A player whose time is used up is offered more at the next level start: ",rv:watch" takes
# it, ",rv:decline" and no suffix turn it down.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat >"$work/aft.json" <<'JSON'
{"cohort": "AdFreeTime", "consentGiven": true, "rewardedLoad": 1, "rewardedSeconds": 2}
JSON
cat >"$work/control.json" <<'JSON'
{"cohort": "Control", "consentGiven": true, "rewardedLoad": 1, "rewardedSeconds": 2}
JSON
interstitials() { grep '"event":"ad_request"' "$1/analytics.jsonl" | grep -c '"ad":"interstitial"' || true; }
entry() { sqlite3 "$1/prefs.sqlite3" "select value from preferences where key='$2'"; }

run() {  # folder sdk strategy levels
  "$bin" --headless --data-dir "$work/$1" --sdk "$work/$2" --autoplay "$3" --levels "$4" \
    --clock 2030-06-01T12:00:00Z --max-seconds 900 >"$work/$1.out" 2>"$work/$1.err" ||
    { tail -20 "$work/$1.err"; exit 1; }
  [ "$(grep -c '"event":"level_finished"' "$work/$1.out")" -eq "$4" ]
}

run aft aft.json hold 9
run control control.json hold 9
echo "interstitials asked for: ad-free $(interstitials "$work/aft"), control $(interstitials "$work/control")"
[ "$(interstitials "$work/aft")" -eq 0 ]
[ "$(interstitials "$work/control")" -ge 1 ]
sqlite3 "$work/aft/prefs.sqlite3" "select key, value from preferences where key like '%AFT%' order by key"
[ "$(entry "$work/aft" _IsAFTInitialized)" = 1 ]
[ "$(entry "$work/aft" _AFTExtendsCount)" = 3 ]
[ "$(entry "$work/aft" _AFTAdditionalAFTIndex)" = 0 ]
[ "$(entry "$work/aft" _AFTExtendsResetTime)" = "2030-06-01T12:00:00Z" ] ||
  [ "$(entry "$work/aft" _AFTExtendsResetTime)" = "2030-06-01T12:00:01Z" ]
awk -v left="$(entry "$work/aft" _AFT)" -v full="$(entry "$work/aft" _TotalAFT)" \
  'BEGIN { exit !(full == 1800 && left > 0 && left < full) }'
[ -z "$(sqlite3 "$work/control/prefs.sqlite3" "select key from preferences where key like '%AFT%'")" ]

# Time used up, extensions left: the offer at the next level start, answered by the popup's
# buttons.
spent() {
  mkdir -p "$work/$1"
  sqlite3 "$work/$1/prefs.sqlite3" "create table preferences (key text primary key not null,
      kind text not null check (kind in ('int','float','string')), value not null);
    insert into preferences values ('_IsAFTInitialized','int',1), ('_AFT','float',0),
      ('_TotalAFT','float',1800), ('_AFTExtendsCount','int',3),
      ('_AFTExtendsResetTime','string','2030-06-01T11:00:00Z'),
      ('_AFTAdditionalAFTIndex','int',0);"
}
for answer in watch decline none; do
  spent "offer_$answer"
  strategy=hold; [ "$answer" = none ] || strategy="hold,rv:$answer"
  run "offer_$answer" aft.json "$strategy" 2
  videos=$(grep -c '"event":"rewarded_video_finished".*"placement":"AFT".*"result":"watched"' \
    "$work/offer_$answer/analytics.jsonl" || true)
  left=$(entry "$work/offer_$answer" _AFT)
  echo "$answer: AFT videos watched $videos, seconds left $left"
  if [ "$answer" = watch ]; then
    [ "$videos" -eq 1 ]
    awk -v left="$left" 'BEGIN { exit !(left > 800 && left <= 900) }'
  else
    [ "$videos" -eq 0 ]
    awk -v left="$left" 'BEGIN { exit !(left == 0) }'
  fi
done
