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
out=$("$work/moved/games/stumbrix" --headless --autoplay hold --levels 3 --data-dir "$work/data")
[ "$(echo "$out" | grep -c '"event":"level_finished"')" -eq 3 ] || { echo "$out"; exit 1; }
grep -q "Content from $work/moved/share/stumbrix/content" "$work/data/stumbrix.log" ||
    { echo "content not read from the installed place"; cat "$work/data/stumbrix.log"; exit 1; }

# Without its content the game says where it looked and stops.
rm -rf "$work/moved/share"
set +e
XDG_DATA_DIRS="$work/none" "$work/moved/games/stumbrix" --headless --frames 10 \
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
grep -q '\./usr/games/stumbrix$' "$work/list"
grep -q '\./usr/share/stumbrix/content/settings/settings.json$' "$work/list"
# The font is Debian's (Depends: fonts-comfortaa), reached through a relative link, not a copy.
grep -q '\./usr/share/stumbrix/content/fonts/Comfortaa-Regular.ttf -> \.\./\.\./\.\./fonts/truetype/comfortaa/Comfortaa-Regular.ttf$' "$work/list"
dpkg-deb -f "$deb" Depends | grep -q 'fonts-comfortaa'
if grep -q 'bench' "$work/list"; then echo "the package carries a benchmark"; exit 1; fi
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libsdl2-mixer libbullet libsqlite3 libfreetype libharfbuzz libglew; do
    echo "$depends" | grep -q "$lib" || { echo "Depends lacks $lib: $depends"; exit 1; }
done
dpkg-deb -x "$deb" "$work/root"
ln -s /usr/share/fonts "$work/root/usr/share/fonts"  # as fonts-comfortaa provides them
"$work/root/usr/games/stumbrix" --headless --frames 30 --data-dir "$work/data2" | grep -q "30 frames"

# The package belongs on a desktop: a menu entry, icons, metainfo, a manual page, and nothing
# lintian warns about that is not overridden (with the reason) in the package's overrides.
for path in usr/share/applications/net.stumbrix.Stumbrix.desktop \
    usr/share/metainfo/net.stumbrix.Stumbrix.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/stumbrix.svg \
    usr/share/icons/hicolor/48x48/apps/stumbrix.png usr/share/icons/hicolor/512x512/apps/stumbrix.png \
    usr/share/man/man6/stumbrix.6.gz usr/share/doc/stumbrix/copyright \
    usr/share/doc/stumbrix/changelog.Debian.gz; do
    [ -s "$work/root/$path" ] || { echo "the package lacks $path"; exit 1; }
done
file -b "$work/root/usr/share/icons/hicolor/512x512/apps/stumbrix.png" | grep -q 'PNG image data, 512 x 512'
zcat "$work/root/usr/share/man/man6/stumbrix.6.gz" >"$work/man"
grep -q '^\.TH STUMBRIX "6"' "$work/man"
grep -q 'fB\\-\\-headless' "$work/man"
recommends=$(dpkg-deb -f "$deb" Recommends)
for p in systemd libnotify-bin xdg-utils; do
    echo "$recommends" | grep -q "$p" || { echo "Recommends lacks $p: $recommends"; exit 1; }
done
for tool in lintian desktop-file-validate appstreamcli; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool missing (scripts/deps installs it)"; exit 77; }
done
desktop-file-validate "$work/root/usr/share/applications/net.stumbrix.Stumbrix.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/net.stumbrix.Stumbrix.metainfo.xml"
lintian --fail-on error,warning --display-info "$deb"
