#!/usr/bin/env bash
# Lower layers never include higher ones: platform/ < library/ < game/ and monetisation/.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
fail=0
check() {
    local dir="$1" pattern="$2"
    if grep -rnE "^#include \"($pattern)/" "$root/$dir" --include=*.h --include=*.cpp; then
        echo "$dir/ includes a higher layer"
        fail=1
    fi
}
check platform "library|game|monetisation"
check library "game|monetisation"
exit $fail
