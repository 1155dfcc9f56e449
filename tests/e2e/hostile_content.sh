#!/usr/bin/env bash
# Hostile content, one edit at a time on a copy of the game's content and its skin archives.
# Each case must end soon with the fault named (the file, and the reason), in the way a player
# can live with: the level stood in for by the next one, the skin left in its built-in look, or
# the run ended non-zero at once; and --check-content must list the same fault with its file.
set -euo pipefail
build="${STX_BUILD_DIR:?}"
bin="$build/stumbrix"
content="$(cd "$(dirname "$0")/../../content" && pwd)"
command -v python3 >/dev/null || { echo "SKIP: python3 missing"; exit 77; }
command -v mkfifo >/dev/null || { echo "SKIP: mkfifo missing"; exit 77; }
[ -d "$build/assets" ] || { echo "no skin archives in $build/assets"; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Rewrites one entry of a zip archive: "deep" nests the prefab 100,000 levels deep, "bomb"
# makes the directory claim 3 GiB for it (what a zip bomb's directory says, before inflating).
cat >"$work/zipedit.py" <<'EOF'
import struct, sys, zipfile
mode, path, entry = sys.argv[1], sys.argv[2], sys.argv[3]
source = zipfile.ZipFile(path)
items = [(i, source.read(i.filename)) for i in source.infolist()]
source.close()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as out:
    for info, data in items:
        if info.filename == entry and mode == "deep":
            data = data.rstrip()[:-1] + b', "deep": ' + b"[" * 100000 + b"]" * 100000 + b"}"
        out.writestr(info, data)
if mode == "bomb":
    raw = bytearray(open(path, "rb").read())
    name = entry.encode()
    at = raw.find(b"PK\x01\x02")
    while at >= 0:
        length = struct.unpack_from("<H", raw, at + 28)[0]
        if raw[at + 46:at + 46 + length] == name:
            # The size in the directory and in the entry's own header agree, as a real one's do.
            struct.pack_into("<I", raw, at + 24, 3 << 30)
            local = struct.unpack_from("<I", raw, at + 42)[0]
            struct.pack_into("<I", raw, local + 22, 3 << 30)
        at = raw.find(b"PK\x01\x02", at + 4)
    open(path, "wb").write(raw)
EOF

level() { python3 -c "
import json, sys
d = json.load(open(sys.argv[1]))
print([e.get('scenePath') for e in d['orderedLevels']].index(sys.argv[2]) + 1)" \
  "$content/settings/level_management.json" "$1"; }
# Points the first level's entry at another scene path.
first_level_at() { python3 - "$work/game/content/settings/level_management.json" "$1" <<'EOF'
import json, sys
d = json.load(open(sys.argv[1]))
d["orderedLevels"][0]["scenePath"] = sys.argv[2]
json.dump(d, open(sys.argv[1], "w"), indent=1)
EOF
}
classic="Assets/_Game/Skins/Classic"

# The edits. Each works on $work/game (content/ and assets/ side by side, as installed).
deep_prefab() { python3 "$work/zipedit.py" deep "$work/game/assets/skins_classic" "$classic/Male_Police Skin.prefab"; }
zip_bomb() { python3 "$work/zipedit.py" bomb "$work/game/assets/skins_classic" "$classic/Male_Police Skin.prefab"; }
no_scene_context() { python3 - "$work/game/content/scenes/levels/beach_balls.json" <<'EOF'
import json, sys
d = json.load(open(sys.argv[1]))
d["objects"] = [o for o in d["objects"] if o.get("name") != "Scene Context"]
json.dump(d, open(sys.argv[1], "w"), indent=1)
EOF
}
fifo_scene() { mkfifo "$work/game/content/scenes/levels/fifo.json"; first_level_at scenes/levels/fifo.json; }
dev_zero() { ln -s /dev/zero "$work/game/content/scenes/levels/zero.json"; first_level_at scenes/levels/zero.json; }
passwd() { first_level_at ../../../../../../etc/passwd; }
symlink_out() {
  mkdir -p "$work/outside"
  mv "$work/game/content/scenes/levels/tutorial_tap.json" "$work/outside/"
  ln -s "$work/outside/tutorial_tap.json" "$work/game/content/scenes/levels/tutorial_tap.json"
}
deep_scene() { python3 - "$work/game/content/scenes/levels/tutorial_tap.json" <<'EOF'
import sys
path = sys.argv[1]
text = open(path).read().rstrip()
open(path, "w").write(text[:-1] + ', "deep": ' + "[" * 100000 + "]" * 100000 + "}")
EOF
}
huge_texts() { truncate -s 20M "$work/game/content/localization/en.json"; }
zero_channels() { printf '\0\0' | dd of="$work/game/content/sounds/footstep_1.wav" bs=1 seek=22 conv=notrunc status=none; }
no_sound_bank() { rm "$work/game/content/sounds/sounds.json"; }
link_in_next() { python3 - "$work/game/content/localization/en.json" <<'EOF'
import json, sys
d = json.load(open(sys.argv[1]))
d["texts"]["WinScreen/NextLevel"] = '<link="https://example.invalid">Next level</link>'
json.dump(d, open(sys.argv[1], "w"), indent=1)
EOF
}

# name | edit | level to start at | levels to finish | game's exit | stderr names | check lists
cases=(
  "deep_prefab|deep_prefab|1|1|0|Male_Police Skin.prefab: nested more than 200 levels deep|assets/skins_classic: .*Male_Police Skin.prefab: nested more than 200 levels deep"
  "zip_bomb|zip_bomb|1|1|0|Male_Police Skin.prefab: the entry holds 3221225472 bytes|assets/skins_classic: .*Male_Police Skin.prefab: the entry holds 3221225472 bytes"
  "no_scene_context|no_scene_context|$(level scenes/levels/beach_balls.json)|1|0|beach_balls.json: the level scene has no SceneContext object.*playing Stomping Hand in its place|content/scenes/levels/beach_balls.json: objects: the level scene has no SceneContext"
  "fifo_scene|fifo_scene|1|1|0|fifo.json: is a FIFO.*in its place|level_management.json: orderedLevels\[0\]: .*fifo.json: is a FIFO"
  "dev_zero|dev_zero|1|1|0|zero.json\" leads out of the content folder \(to /dev/zero\).*in its place|level_management.json: orderedLevels\[0\]: .*zero.json\" leads out of the content folder"
  "passwd|passwd|1|0|1|orderedLevels\[0\]: \"../../../../../../etc/passwd\" leads out of the content folder|level_management.json: orderedLevels\[0\]: \"../../../../../../etc/passwd\" leads out"
  "symlink_out|symlink_out|1|1|0|tutorial_tap.json\" leads out of the content folder.*in its place|content/scenes/levels/tutorial_tap.json: .*leads out of the content folder"
  "deep_scene|deep_scene|1|1|0|tutorial_tap.json: nested more than 200 levels deep.*in its place|content/scenes/levels/tutorial_tap.json: .*nested more than 200 levels deep"
  "huge_texts|huge_texts|1|1|0|en.json: is 20971520 bytes, more than the 16777216|content/localization/en.json: .*is 20971520 bytes"
  "zero_channels|zero_channels|1|1|0|Sound \"FootStep\": cannot load .*footstep_1.wav|content/sounds/sounds.json: .*footstep_1.wav"
  "no_sound_bank|no_sound_bank|1|1|0|No sound manifest .*sounds.json|content/sounds/sounds.json: .*No sound manifest"
  "link_in_next|link_in_next|1|2|0||"
)

failed=0
for row in "${cases[@]}"; do
  IFS='|' read -r name edit start levels code said listed <<<"$row"
  rm -rf "$work/game" "$work/outside"
  mkdir "$work/game"
  cp -r "$content" "$work/game/content"
  cp -r "$build/assets" "$work/game/assets"
  "$edit"
  began=$(date +%s)
  set +e
  # Ninety seconds of game time and two minutes on the clock: a case that hangs or soft-locks
  # ends here and fails below.
  timeout 120 "$bin" --headless --content-dir "$work/game/content" --data-dir "$work/data-$name" \
    --autoplay hold --start-level "$start" --levels "$levels" --max-seconds 90 \
    >"$work/out" 2>"$work/err"
  got=$?
  timeout 120 "$bin" --check-content --content-dir "$work/game/content" >"$work/check" 2>&1
  checked=$?
  set -e
  took=$(($(date +%s) - began))
  finished=$(grep -c '"event":"level_finished"' "$work/out" || true)
  problem=""
  [ "$got" -eq "$code" ] || problem="exit $got, expected $code"
  [ "$finished" -eq "$levels" ] || problem="$problem; $finished levels finished, expected $levels"
  if [ -n "$said" ]; then
    tr '\n' ' ' <"$work/err" | grep -qE -- "$said" || problem="$problem; stderr does not say: $said"
  fi
  if [ -n "$listed" ]; then
    [ "$checked" -eq 1 ] || problem="$problem; --check-content exit $checked, expected 1"
    grep -qE -- "$listed" "$work/check" || problem="$problem; --check-content does not list: $listed"
  else
    [ "$checked" -eq 0 ] || problem="$problem; --check-content found problems: $(head -3 "$work/check")"
  fi
  if [ -n "$problem" ]; then
    echo "FAIL $name (${took}s): ${problem#; }"
    tail -5 "$work/err"
    tail -5 "$work/check"
    failed=1
  else
    echo "ok   $name (${took}s): exit $got, $finished levels; $(tail -1 "$work/check")"
  fi
done
exit "$failed"
