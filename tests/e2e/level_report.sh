#!/usr/bin/env bash
# The level report over every level, failing on the design rules CI holds the levels to
# (standing still wins nothing); the report's other rules (docs/levels.md: five waits on the
# main screen, the 0.15 s window, every hazard met, the curve) are printed for the designer, and
# STX_REPORT_RULES=waits,window,standing,hazards,curve holds a run to them all.
set -euo pipefail
report="${STX_BUILD_DIR:?}/stumbrix-level-report"
[ -x "$report" ] || { echo "no $report: build it" >&2; exit 1; }
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
exec "$report" --jobs "$jobs" --check --rules "${STX_REPORT_RULES:-standing}"
