#pragma once

#include "charts/ChartData.h"

#include <string>

namespace tarvelo {

// A chart as tab-separated text (UTF-8, LF): "# " lines with the title and the note, a header
// row, then one row per X value with every bar, line and band at that X (empty where a series
// has no value), and the marks as "# " lines at the end. A placeholder chart is its one "# "
// line.
std::string ChartTable(const ChartData& chart);

// `--chart-data FILE`: the chart that fits the last command, as ChartTable writes it.
std::string ChartOfLastCommand(const AppState& state);

} // namespace tarvelo
