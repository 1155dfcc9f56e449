# Helpers for scripts that check what a run reported against what it stored.

# The stored "Level Progression" of a data folder (1 when none is stored).
stored_progression() {
  local value
  value=$(sqlite3 "$1/prefs.sqlite3" "select value from preferences where key = 'Level Progression'")
  echo "${value:-1}"
}

# The progression the store must hold at least, after the level_finished lines in file $1: one
# past the last level reported won, else the last one reported lost, else 1.
reported_progression() {
  python3 - "$1" <<'PY'
import json, sys
need = 1
for line in open(sys.argv[1]):
    if '"level_finished"' not in line:
        continue
    j = json.loads(line)
    need = max(need, j["progression"] + (1 if j["success"] else 0))
print(need)
PY
}

# Fails when the store of folder $1 is behind what output file $2 reported.
expect_stored_as_reported() {
  local stored reported
  stored=$(stored_progression "$1")
  reported=$(reported_progression "$2")
  echo "reported up to progression $reported, stored $stored"
  [ "$stored" -ge "$reported" ] || { echo "a reported level is not stored"; exit 1; }
}
