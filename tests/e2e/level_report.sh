#!/usr/bin/env bash
# The level report over every level, failing on the design rules CI holds the levels to: each
# recorded solution wins with Play pressed after five different waits on the main screen (the
# props keep time with the level, not with the scene behind the menu), and standing still wins
# nothing. The report's other rules (docs/levels.md: the 0.15 s window, every hazard met, the
# curve) are printed for the designer; STX_REPORT_RULES=waits,window,standing,hazards,curve
# holds a run to them all.
set -euo pipefail
report="${STX_BUILD_DIR:?}/stumbrix-level-report"
[ -x "$report" ] || { echo "no $report: build it" >&2; exit 1; }
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
exec "$report" --jobs "$jobs" --check --rules "${STX_REPORT_RULES:-waits,standing}"
