/*
 * Reads the intended difficulty curve out of a Markdown table, one row to a level. ReadCurve goes
 * through the file line by line, has Cells cut the lines that start with a bar, and keeps those
 * whose first cell is a number. A bad role or share skips that row and sets `error`, so the good
 * rows still come back beside the message.
 */
#include "tools/level_report/curve.h"

#include <fmt/format.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace level_report {

namespace {

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// Text becomes a cell once a bar closes it, so "| 12 | Gate |" gives "12" and "Gate".
std::vector<std::string> Cells(const std::string& line) {
    std::vector<std::string> cells;
    size_t at = 1;
    while (at < line.size()) {
        size_t bar = line.find('|', at);
        if (bar == std::string::npos) break;
        cells.push_back(Trim(line.substr(at, bar - at)));
        at = bar + 1;
    }
    return cells;
}

const std::set<std::string> kRoles = {"tutorial", "breather", "rise", "peak", "finale", "stand"};

}  // namespace

std::vector<CurveRow> ReadCurve(const std::string& path, std::string& error) {
    std::vector<CurveRow> rows;
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read; no intended curve";
        return rows;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("|", 0) != 0) continue;
        auto cells = Cells(line);
        if (cells.size() < 4) continue;
        char* end = nullptr;
        long place = std::strtol(cells[0].c_str(), &end, 10);
        if (cells[0].empty() || *end) continue;  // the header and its rule
        CurveRow row;
        row.number = static_cast<int>(place);
        row.name = cells[1];
        row.role = cells[2];
        row.share = std::strtod(cells[3].c_str(), &end);
        if (!kRoles.count(row.role) || *end || row.share < 0 || row.share > 1) {
            // A later bad row overwrites the message, so the last one in the file is reported.
            error = fmt::format("{}:{}: a row needs a role ({}) and a share from 0 to 1", path,
                                number, "tutorial, breather, rise, peak, finale or stand");
            continue;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace level_report
