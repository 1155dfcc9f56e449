#!/usr/bin/env bash
# The game installs to a prefix, still runs after the prefix is moved (it finds its content beside
# itself, not in the source tree), and packs into a .deb holding the game and its content.
set -euo pipefail
build="${STX_BUILD_DIR:?}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" >/dev/null
mv "$work/prefix" "$work/moved"
cd "$work"
out=$("$work/moved/bin/stumbrix" --headless --autoplay hold --levels 3 --data-dir "$work/data")
[ "$(echo "$out" | grep -c '"event":"level_finished"')" -eq 3 ] || { echo "$out"; exit 1; }
grep -q "Content from $work/moved/share/stumbrix/content" "$work/data/stumbrix.log" ||
    { echo "content not read from the installed place"; cat "$work/data/stumbrix.log"; exit 1; }

# Without its content the game says where it looked and stops.
rm -rf "$work/moved/share"
set +e
XDG_DATA_DIRS="$work/none" "$work/moved/bin/stumbrix" --headless --frames 10 \
    --data-dir "$work/data" 2>"$work/err"
code=$?
set -e
[ "$code" -eq 1 ] || { echo "missing content exited $code"; exit 1; }
grep -q "No content folder found" "$work/err"

for tool in dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing, the package is not checked"; exit 77; }
done
cpack --config "$build/CPackConfig.cmake" -B "$work/pkg" >/dev/null
deb=$(ls "$work"/pkg/stumbrix_*.deb)
dpkg-deb -c "$deb" >"$work/list"
grep -q '\./usr/bin/stumbrix$' "$work/list"
grep -q '\./usr/share/stumbrix/content/settings/settings.json$' "$work/list"
grep -q '\./usr/share/stumbrix/content/fonts/Comfortaa-Regular.ttf$' "$work/list"
if grep -q 'bench' "$work/list"; then echo "the package carries a benchmark"; exit 1; fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libsdl2-mixer libbullet libsqlite3 libfreetype libharfbuzz libglew; do
    echo "$depends" | grep -q "$lib" || { echo "Depends lacks $lib: $depends"; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
"$work/root/usr/bin/stumbrix" --headless --frames 30 --data-dir "$work/data2" | grep -q "30 frames"
