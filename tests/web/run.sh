#!/usr/bin/env bash
# Builds the web page (scripts/web --build) and tests it in Debian's headless Chromium beside
# the desktop build in build/ (tests/web/browser_e2e.js). Exits 77, saying why, when what the
# test stands on cannot be had here (emscripten and the libraries' sources, Chromium, the
# browser driver from npm); a page that builds and then fails fails.
#   STX_SHOTS=DIR tests/web/run.sh    also leaves the phone-sized screenshots in DIR
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${STX_WEB_BUILD_DIR:-$root/build-web}"
native="${STX_BUILD_DIR:-$root/build}/stumbrix"
mkdir -p "$out"
skip() {
  echo "web test SKIPPED: $1"
  exit 77
}

[ -x "$native" ] || skip "no desktop build at $native to compare with"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
if ! dpkg-query -W -f='${Status}' chromium 2>/dev/null | grep -q "install ok installed"; then
  echo "Installing: chromium"
  { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq \
      --no-install-recommends chromium; } >"$out/chromium-install.log" 2>&1 ||
    skip "Debian's chromium could not be installed (see $out/chromium-install.log)"
fi
# The driver speaks the DevTools protocol to the system's Chromium; it downloads no browser.
node_dir="$out/node"
driver_version=1.66.1
if [ ! -f "$node_dir/node_modules/playwright-core/package.json" ] ||
  ! grep -q "\"version\": \"$driver_version\"" "$node_dir/node_modules/playwright-core/package.json"; then
  mkdir -p "$node_dir"
  (cd "$node_dir" && npm install --no-audit --no-fund --silent "playwright-core@$driver_version") \
    >"$out/npm-install.log" 2>&1 || skip "playwright-core could not be installed from npm (see $out/npm-install.log)"
fi

# The libraries first: a machine that cannot fetch or build them cannot build the page.
prefix="$(STX_JOBS="${STX_JOBS:-$(nproc)}" "$root/scripts/web-deps" "$out" 2>"$out/deps.log")" ||
  skip "the web libraries could not be built (see $out/deps.log)"
[ -f "$prefix/.complete" ] || skip "the web libraries could not be built (see $out/deps.log)"
start=$(date +%s)
"$root/scripts/web" --build || { echo "web build FAILED"; exit 1; }
echo "web build: $(($(date +%s) - start)) s"

STX_WEB_PAGE="$out/game/page" STX_NATIVE="$native" STX_NODE_MODULES="$node_dir/node_modules" \
  STX_CHROMIUM="$(command -v chromium)" STX_SHOTS="${STX_SHOTS:-}" \
  timeout 900 node "$root/tests/web/browser_e2e.js"
