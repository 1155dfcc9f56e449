#pragma once
// The intended difficulty curve, as docs/levels.md writes it: a table with a row a level,
//   | 12 | Stomping Hand | peak | 0.30 | what the player meets |
// (place in the order, level name, its role in its world, the share of the report's family of
// timings meant to win it, notes). Roles: tutorial, breather, rise, peak, finale, and stand for a
// level whose objective is to stand still.

#include <string>
#include <vector>

namespace level_report {

struct CurveRow {
    int number = 0;
    std::string name, role;
    double share = 0;
};

// The rows of the file's table; a missing file or a malformed row is said in `error`.
std::vector<CurveRow> ReadCurve(const std::string& path, std::string& error);

}  // namespace level_report
