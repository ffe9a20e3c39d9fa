#pragma once

#include "archive/AppState.h"
#include "support/TestSupport.h"
#include "textio/TextFile.h"
#include "window/Command.h"
#include "window/RecordingWindow.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tarvelo {

// Found by argument-dependent lookup, so they live beside the window.
inline bool operator==(const RecordingWindow::GaugeMove& a, const RecordingWindow::GaugeMove& b) {
    return a.gauge == b.gauge && a.added == b.added && a.amount == b.amount &&
           a.progress == b.progress;
}

inline void PrintTo(const RecordingWindow::GaugeMove& move, std::ostream* out) {
    *out << (move.gauge == Gauge::Gauge1 ? "Gauge1" : "Gauge2") << (move.added ? " +" : " := ")
         << move.amount << " -> " << move.progress;
}

} // namespace tarvelo

namespace tarvelo::test {

inline std::vector<std::int32_t> ForecastNumbers(const AppState& state) {
    return {state.NextDrawForecast.Numbers.begin() + 1, state.NextDrawForecast.Numbers.end()};
}

// Rows 0..rowCount-1 of the grid as tab-separated lines, as tarvelo-cli writes them.
inline std::vector<std::string> GridLines(const RecordingWindow& window) {
    std::vector<std::string> lines;
    for (int row = 0; row < window.rowCount; ++row) {
        std::string line;
        for (int column = 0; column < window.colCount; ++column)
            line += (column > 0 ? "\t" : "") + window.Cell(column, row);
        lines.push_back(line);
    }
    return lines;
}

// One command run on a small fixture and everything it must leave.
struct ReportCase {
    const char* name;
    Command command;
    std::string report; // UTF-8
    std::vector<std::string> grid;
    std::vector<std::int32_t> forecast; // the first slots of NextDrawForecast.Numbers
    std::int32_t count;
};

inline void PrintTo(const ReportCase& c, std::ostream* out) {
    *out << c.name;
}

// What a back-test command must leave after its run in the current directory: result.txt and
// Memo1 holding the report, the grid (column 0 `column0Width` wide) and NextDrawForecast.
inline void ExpectReport(const ReportCase& c, const AppState& state, const RecordingWindow& window,
                         int column0Width) {
    EXPECT_EQ(ReadFileBytes("result.txt"), Cp1251(c.report));
    EXPECT_EQ(window.memo, SplitMemoLines(c.report));
    EXPECT_EQ(GridLines(window), c.grid);
    EXPECT_EQ(window.colWidths.at(0), column0Width);
    std::vector<std::int32_t> forecast = c.forecast;
    forecast.resize(MaxN, 0);
    EXPECT_EQ(ForecastNumbers(state), forecast);
    EXPECT_EQ(state.NextDrawForecast.Count, c.count);
}

} // namespace tarvelo::test
