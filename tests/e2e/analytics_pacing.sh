#!/usr/bin/env bash
# A fresh headless hold run writes analytics.jsonl: every level start and finish is there, the
# interstitials keep to the cohort's pacing, and the run wins the levels holding wins. With no fill no
# interstitial shows and the flow goes on.
set -euo pipefail
bin="${STX_BUILD_DIR:?}/stumbrix"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

out=$("$bin" --headless --autoplay hold --levels 9 --data-dir "$work/data" 2>"$work/err")
wins=$(echo "$out" | grep -c '"success":true' || true)
[ "$wins" -ge 5 ] || { echo "$out"; tail "$work/err"; exit 1; }
python3 - "$work/data/analytics.jsonl" "$wins" <<'PY'
import json, sys
events = [json.loads(line) for line in open(sys.argv[1])]
wins = int(sys.argv[2])
for e in events:
    assert "time" in e and "gameTime" in e and "event" in e, e
kinds = [e["event"] for e in events]
# Every level played (a retry is played anew) starts and finishes once; the wins match.
assert kinds.count("game_started") == 9 and kinds.count("game_finished") == 9, kinds
completed = [e for e in events if e["event"] == "game_finished" and e["completed"] == "true"]
assert len(completed) == wins, (len(completed), wins)
init = next(e["gameTime"] for e in events if e["event"] == "sdk_initialised")
shown = [e["gameTime"] for e in events if e["event"] == "ad_impression" and e["ad"] == "interstitial"]
# The default cohort paces 45 s after start-up and 30 s between two (the SDK counts from the end
# of the last, so impressions are at least that far apart).
assert shown, "no interstitial in nine levels"
assert shown[0] - init >= 45, shown
assert all(b - a >= 30 for a, b in zip(shown, shown[1:])), shown
refused = [e for e in events if e["event"] == "ad_request" and e["result"] != "filled"]
print(f"{len(shown)} interstitials at {shown}, {len(refused)} requests refused by pacing")
PY

echo '{"interstitialFill": 0}' >"$work/nofill.json"
out=$("$bin" --headless --autoplay hold --levels 9 --sdk "$work/nofill.json" \
  --data-dir "$work/nofill" 2>"$work/err2")
[ "$(echo "$out" | grep -c '"success":true' || true)" -ge 5 ] || { echo "$out"; tail "$work/err2"; exit 1; }
! grep -q '"ad_impression","ad":"interstitial"' "$work/nofill/analytics.jsonl" ||
  { echo "an interstitial showed without fill"; exit 1; }
grep -q '"result":"no fill"' "$work/nofill/analytics.jsonl" || { echo "no refused request"; exit 1; }
echo "no fill: no interstitial, the flow went on"
