#!/usr/bin/env bash
# Lower layers never include higher ones (platform/ < library/ < game/ < bench/), the game
# carries no benchmark, and the game's own layers never include a backend (SDL, Bullet, OpenGL):
# those live behind platform/. Monetisation is part of the game layer (game/monetisation/).
# The rules are first run on a planted tree, so a rule that matches nothing fails here.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"

# Lines of `dir` under `tree` including a quoted path that starts with one of the folders.
higher() {  # tree dir folders-regex
    grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*\"($3)/" "$1/$2" \
        --include=*.h --include=*.cpp || true
}
# Lines of `dir` including SDL, Bullet or OpenGL headers, quoted or bracketed.
backends='SDL2?/|SDL[_.a-z]*\.h|GL/|GLES[0-9]*/|KHR/|bt[A-Z][A-Za-z0-9]*\.h|Bullet[A-Za-z]*/|LinearMath/'
backend() {  # tree dir
    grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($backends)" "$1/$2" \
        --include=*.h --include=*.cpp || true
}
# Every breach of the rules in `tree`, one line each.
breaches() {  # tree
    local t="$1" out
    for rule in "platform:library|game|bench|tools" \
                "library:game|bench|tools" \
                "game:bench|tools"; do
        out="$(higher "$t" "${rule%%:*}" "${rule#*:}")"
        [ -z "$out" ] || echo "$out" | sed "s|^|${rule%%:*}/ includes a higher layer: |"
    done
    [ ! -d "$t/monetisation" ] || echo "monetisation/ is outside the game layer: it belongs in game/monetisation/"
    for dir in library game; do
        out="$(backend "$t" "$dir")"
        [ -z "$out" ] || echo "$out" | sed "s|^|$dir/ includes a backend: |"
    done
}

planted="$(mktemp -d)"
trap 'rm -rf "$planted"' EXIT
mkdir -p "$planted"/{platform/core,library/views,game/ui,monetisation}
echo '#include "game/flow/signals.h"' >"$planted/monetisation/d.cpp"
cat >"$planted/platform/core/a.h" <<'EOF'
#include "library/views/b.h"
#include "game/ui/c.h"
#include "platform/core/fine.h"
EOF
cat >"$planted/library/views/b.h" <<'EOF'
#include "game/ui/c.h"
  #include <SDL2/SDL.h>
#include "platform/core/a.h"
EOF
cat >"$planted/game/ui/c.cpp" <<'EOF'
#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <GL/glew.h>
#include <SDL_mixer.h>
#include "library/views/b.h"
#include "bench/suite/game_bench.h"
#include <vector>
EOF
expected=10
found="$(breaches "$planted" | wc -l)"
[ "$found" -eq "$expected" ] || {
    echo "the rules found $found of the $expected planted breaches:"
    breaches "$planted"
    exit 1
}

out="$(breaches "$root")"
[ -z "$out" ] || { echo "$out"; exit 1; }
echo "layers hold"
