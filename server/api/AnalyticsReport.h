#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace updraft::server {

// Where runs ended, from the game-over records the devices uploaded ("service": "engine",
// "event": "gameOver"), for tuning the course.
struct RunEndRow {
    int32_t level = -1;   // -1: the record names no level
    std::string obstacle; // empty: the total of the level over all its obstacles
    int64_t runs = 0;
    double medianScore = 0;
    double medianPressTime = 0; // the median of the runs' longest presses, in seconds
};

struct RunEndReport {
    std::vector<RunEndRow> rows;         // by level; each level's total first, then its obstacles by name
    std::vector<std::string> levelNames; // the game's levels, as built into the server
    int64_t runs = 0;
    int64_t unreadable = 0; // records that were not game-over records with numbers
};

// Builds the report from stored lines (each a JSON object with "values").
RunEndReport buildRunEndReport(const std::vector<std::string>& gameOverLines);
// The report as a table for a terminal.
std::string runEndReportText(const RunEndReport& report);
// The same as a bar chart: one bar per level and obstacle, its length the runs that ended there.
std::string runEndReportSvg(const RunEndReport& report);

} // namespace updraft::server
