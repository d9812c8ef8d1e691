#include "AnalyticsReport.h"

#include "unicode/Utf8.h"

#include "server/api/LevelsData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

namespace updraft::server {
namespace {

using nlohmann::json;

constexpr size_t maxShownNameLength = 40;

// Reads a number that the record stores as a JSON string; a missing key or a bare JSON number
// gives nothing.
std::optional<double> number(const json& values, const char* key) {
    auto it = values.find(key);
    if (it == values.end() || !it->is_string()) return std::nullopt;
    const std::string& text = it->get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so the end must be the end of the text:
    // "12" passes and "12abc" does not.
    if (end != text.c_str() + text.size()) return std::nullopt;
    return value;
}

// Takes a copy because it sorts. With an even count it averages the middle two: 1, 3, 4, 10 gives
// 3.5.
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Up to seven significant digits, as the game writes its numbers.
std::string shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

// The characters of `text` that any XML or terminal takes: a byte that is not part of strict
// UTF-8 becomes U+FFFD; controls, surrogates and the non-characters (U+FFFE, U+FFFF, ...) go.
std::u32string characters(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();) {
        std::optional<unicode::Decoded> one = unicode::decodeAt(text, i);
        if (!one) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        i += one->length;
        char32_t c = one->point;
        bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
        bool nonCharacter = (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
        if (!control && !nonCharacter) out += c;
    }
    return out;
}

// At most `fits` characters (never a cut inside one), "..." ending a longer text.
std::string cutToFit(const std::u32string& text, size_t fits) {
    if (text.size() <= fits) return unicode::encode(text);
    return unicode::encode(text.substr(0, fits - 3)) + "...";
}

// Names come from devices: only characters any output takes, and a length that fits a column.
std::string printable(const std::string& name) { return cutToFit(characters(name), maxShownNameLength); }

// Works on one character at a time, so the ampersands it adds are not escaped again: "a<b" becomes
// "a&lt;b". Apostrophes stay as they are, so the result suits element text and double-quoted
// attributes.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The position in the result is the level number, so an entry that is not an object still adds an
// empty name to keep the later ones in place.
std::vector<std::string> builtInLevelNames() {
    std::vector<std::string> names;
    // With exceptions switched off, bad JSON yields a discarded value, which fails the is_object()
    // test below and leaves the list empty.
    json levels = json::parse(levelsJson(), nullptr, false);
    if (!levels.is_object() || !levels["levels"].is_array()) return names;
    for (const auto& level : levels["levels"]) {
        std::string name = level.is_object() ? level.value("name", "") : "";
        // "Low sky: planes only, wide gaps" is shown as "Low sky".
        names.push_back(name.substr(0, name.find(':')));
    }
    return names;
}

std::string levelLabel(const RunEndReport& report, int32_t level) {
    // This must come before the cast to size_t below, which would turn -1 into a huge index.
    if (level < 0) return "level unknown";
    std::string label = "level " + std::to_string(level);
    if (static_cast<size_t>(level) < report.levelNames.size() && !report.levelNames[level].empty())
        label += " " + report.levelNames[level];
    return label;
}

// "Level 0 · Low sky" for the chart's bands.
std::string heading(const RunEndReport& report, int32_t level) {
    std::string label = printable(levelLabel(report, level));
    label[0] = 'L';
    // Index 5 is the space after "Level", so the search starts at 6, on the number, and finds the
    // space before the name. A level without a name has no such space and stays as it is.
    if (size_t space = label.find(' ', 6); level >= 0 && space != std::string::npos) label.replace(space, 1, " · ");
    return label;
}

// What fits left of the bars.
std::string shortened(const std::string& label) { return cutToFit(characters(label), 26); }

// A level's total has an empty obstacle, shown as "all".
std::string obstacleLabel(const RunEndRow& row) {
    if (row.obstacle.empty()) return "all";
    return printable(row.obstacle);
}

} // namespace

// Each line ends up either in `runs` or in `unreadable`. Levels come out in ascending order, with
// -1 for an unknown level first, because the groups live in ordered maps.
RunEndReport buildRunEndReport(const std::vector<std::string>& gameOverLines) {
    struct Runs {
        std::vector<double> scores, pressTimes;
    };
    // An obstacle key of "" gathers the level's total; an obstacle the record names as "" is kept as "(none)".
    std::map<int32_t, std::map<std::string, Runs>> byLevel;
    RunEndReport report;
    report.levelNames = builtInLevelNames();
    for (const std::string& line : gameOverLines) {
        json record = json::parse(line, nullptr, false);
        const json* values = record.is_object() && record.contains("values") ? &record["values"] : nullptr;
        if (!values || !values->is_object()) {
            ++report.unreadable;
            continue;
        }
        auto score = number(*values, "score");
        auto pressTime = number(*values, "pressTime");
        // A run needs both numbers, which keeps the two lists of a group equally long. A missing
        // level or obstacle does not discard the run.
        if (!score || !pressTime) {
            ++report.unreadable;
            continue;
        }
        int32_t level = -1;
        // The range is tested before the cast, since converting a double that does not fit an
        // int32_t is undefined. The last comparison rejects fractions: "3" gives level 3, while
        // "2.5" stays at -1.
        if (auto levelNumber = number(*values, "level"); levelNumber && *levelNumber >= 0 && *levelNumber < 1e6 &&
                                                         *levelNumber == static_cast<int32_t>(*levelNumber))
            level = static_cast<int32_t>(*levelNumber);
        std::string obstacle = values->contains("obstacle") && (*values)["obstacle"].is_string()
                                   ? (*values)["obstacle"].get<std::string>()
                                   : std::string();
        // Without this the loop below would add the run twice to the level's total.
        if (obstacle.empty()) obstacle = "(none)";
        // Every run is counted under the total and under its obstacle, so the total's median comes
        // from all the runs and not from the obstacles' medians. Scores 1 and 9 on one obstacle
        // and 5 on another give a total of 3 runs with median 5.
        for (const std::string& key : {std::string(), obstacle}) {
            Runs& runs = byLevel[level][key];
            runs.scores.push_back(*score);
            runs.pressTimes.push_back(*pressTime);
        }
        ++report.runs;
    }
    for (const auto& [level, obstacles] : byLevel)
        for (const auto& [obstacle, runs] : obstacles) // "" sorts first: the level's total
            report.rows.push_back({level, obstacle, static_cast<int64_t>(runs.scores.size()), median(runs.scores),
                                   median(runs.pressTimes)});
    return report;
}

std::string runEndReportText(const RunEndReport& report) {
    std::ostringstream out;
    out << "Where runs ended: " << report.runs << " runs on obstacles, per level and obstacle";
    if (report.unreadable) out << " (" << report.unreadable << " records unreadable)";
    out << "\n\n";
    if (report.rows.empty()) {
        out << "No runs have been uploaded yet.\n";
        return out.str();
    }
    // snprintf cuts a longer row to the buffer. The fixed columns take 93 characters, line break
    // included.
    char line[256];
    std::snprintf(line, sizeof line, "%-26s %-26s %6s %13s %17s\n", "level", "obstacle", "runs", "median score",
                  "median press (s)");
    out << line;
    for (const RunEndRow& row : report.rows) {
        // The level is named only on its total row, so the obstacle rows below it read as a group.
        std::string level = row.obstacle.empty() ? levelLabel(report, row.level) : "";
        std::snprintf(line, sizeof line, "%-26s %-26s %6lld %13s %17s\n", level.c_str(),
                      shortened(obstacleLabel(row)).c_str(), static_cast<long long>(row.runs),
                      shown(row.medianScore).c_str(), shown(row.medianPressTime).c_str());
        out << line;
    }
    return out.str();
}

std::string runEndReportSvg(const RunEndReport& report) {
    constexpr int width = 960, margin = 32, rowHeight = 30, headerHeight = 40, titleHeight = 96;
    constexpr int labelX = margin + 16, barX = 260, barMaxWidth = 380, scoreX = 790, pressX = 920;
    // Starts at 1 so the bar width never divides by zero. Level totals are left out, as they would
    // shrink the obstacle bars.
    int64_t most = 1;
    int levels = 0;
    for (const RunEndRow& row : report.rows) {
        if (row.obstacle.empty())
            ++levels;
        else
            most = std::max(most, row.runs);
    }
    int obstacleRows = static_cast<int>(report.rows.size()) - levels;
    // Must match how far `y` moves below. One level with two obstacles gives 96 + 40 + 60 + 32 =
    // 228, and an empty report 96 + 32 + 40 = 168.
    int height =
        titleHeight + levels * headerHeight + obstacleRows * rowHeight + margin + (report.rows.empty() ? 40 : 0);

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\" viewBox=\"0 0 " << width << " " << height << "\" font-family=\"DejaVu Sans, sans-serif\">\n";
    svg << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    svg << "<text x=\"" << margin << "\" y=\"44\" font-size=\"24\" font-weight=\"bold\" fill=\"#1d2733\">"
        << "Where runs ended</text>\n";
    svg << "<text x=\"" << margin << "\" y=\"70\" font-size=\"14\" fill=\"#5b6775\">" << report.runs
        << " runs on obstacles; bar: runs that ended there; medians of the score and of the longest press"
        << "</text>\n";
    if (report.rows.empty())
        svg << "<text x=\"" << margin << "\" y=\"" << titleHeight + 20
            << "\" font-size=\"16\" fill=\"#1d2733\">No runs have been uploaded yet.</text>\n";
    // Column heads.
    if (!report.rows.empty()) {
        svg << "<text x=\"" << scoreX << "\" y=\"" << titleHeight - 8
            << "\" font-size=\"12\" fill=\"#5b6775\" text-anchor=\"end\">median score</text>\n";
        svg << "<text x=\"" << pressX << "\" y=\"" << titleHeight - 8
            << "\" font-size=\"12\" fill=\"#5b6775\" text-anchor=\"end\">median press</text>\n";
    }

    // The top edge of the current row; each branch below moves it on by its own row height.
    int y = titleHeight;
    for (const RunEndRow& row : report.rows) {
        if (row.obstacle.empty()) {
            svg << "<rect x=\"" << margin << "\" y=\"" << y + 6 << "\" width=\"" << width - 2 * margin << "\" height=\""
                << headerHeight - 10 << "\" rx=\"4\" fill=\"#e9eef5\"/>\n";
            svg << "<text x=\"" << labelX << "\" y=\"" << y + 27 << "\" font-size=\"15\" font-weight=\"bold\" "
                << "fill=\"#1d2733\">" << xmlEscaped(heading(report, row.level)) << " — " << row.runs
                << (row.runs == 1 ? " run" : " runs") << "</text>\n";
            svg << "<text x=\"" << scoreX << "\" y=\"" << y + 27
                << "\" font-size=\"14\" font-weight=\"bold\" fill=\"#1d2733\" text-anchor=\"end\">"
                << shown(row.medianScore) << "</text>\n";
            svg << "<text x=\"" << pressX << "\" y=\"" << y + 27
                << "\" font-size=\"14\" font-weight=\"bold\" fill=\"#1d2733\" text-anchor=\"end\">"
                << shown(row.medianPressTime) << " s</text>\n";
            y += headerHeight;
            continue;
        }
        // Multiplies before dividing to keep the fraction: 5 runs of at most 20 give 380 * 5 / 20
        // = 95 pixels. The minimum of 2 keeps rare obstacles visible.
        int barWidth = std::max<int>(2, static_cast<int>(barMaxWidth * row.runs / most));
        // The label is shortened before it is escaped, so the cut cannot fall inside an entity
        // such as "&amp;".
        svg << "<text x=\"" << barX - 12 << "\" y=\"" << y + 20
            << "\" font-size=\"14\" fill=\"#1d2733\" text-anchor=\"end\">" << xmlEscaped(shortened(obstacleLabel(row)))
            << "</text>\n";
        svg << "<rect x=\"" << barX << "\" y=\"" << y + 6 << "\" width=\"" << barWidth << "\" height=\""
            << rowHeight - 10 << "\" rx=\"3\" fill=\"#3b7dd8\"/>\n";
        svg << "<text x=\"" << barX + barWidth + 8 << "\" y=\"" << y + 20 << "\" font-size=\"13\" fill=\"#1d2733\">"
            << row.runs << "</text>\n";
        svg << "<text x=\"" << scoreX << "\" y=\"" << y + 20
            << "\" font-size=\"14\" fill=\"#1d2733\" text-anchor=\"end\">" << shown(row.medianScore) << "</text>\n";
        svg << "<text x=\"" << pressX << "\" y=\"" << y + 20
            << "\" font-size=\"14\" fill=\"#1d2733\" text-anchor=\"end\">" << shown(row.medianPressTime)
            << " s</text>\n";
        y += rowHeight;
    }
    svg << "</svg>\n";
    return svg.str();
}

} // namespace updraft::server
