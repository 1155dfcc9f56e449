#!/usr/bin/env bash
# The committed prop models are what tools/gen_models.py writes, byte for byte: a model edited
# by hand, or a generator change whose models were not written again, fails here.
set -euo pipefail
command -v python3 >/dev/null || { echo "SKIP: python3 missing"; exit 77; }
here="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
python3 "$here/tools/gen_models.py" "$out"
diff -r "$here/content/models" "$out"
echo "$(ls "$out" | wc -l) models as the generator writes them"
