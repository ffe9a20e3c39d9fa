#pragma once

// What the chart families share, and the builder of each chart, for the chart table
// (ChartTable.cpp) to name in its rows. Not for the front ends: they go through ChartData.h.

#include "charts/ChartData.h"
#include "charts/Messages.h"

#include <initializer_list>
#include <vector>

namespace tarvelo::chart_parts {

// Room above the highest value, so that no bar or line touches the top of the plot.
inline constexpr double Headroom = 1.08;

// What the state holds, as the charts need it.
bool HasDraws(const AppState& state);
bool HasBacktest(const AppState& state);
bool HasGlobal(const AppState& state);
bool HasSearch(const AppState& state);
bool HasReplay(const AppState& state);
bool HasTickets(const AppState& state);
bool HasHistoryCounts(const AppState& state);

ChartData Placeholder(ChartKind kind, const char* text);

// The largest of `start` and every value of the lists.
double Largest(double start, std::initializer_list<const std::vector<double>*> lists);

// The builders, one per row of the table: each is called only when its row's Ready holds.
// NumberCharts.cpp
ChartData FrequencyChart(const AppState& state, const ChartProgress& progress);
ChartData StalenessChart(const AppState& state, const ChartProgress& progress);
ChartData HistoryFrequencyChart(const AppState& state, const ChartProgress& progress);
// BacktestCharts.cpp
ChartData SizeChart(const AppState& state, const ChartProgress& progress);
ChartData StartChart(const AppState& state, const ChartProgress& progress);
// CheckCharts.cpp
ChartData SearchChart(const AppState& state, const ChartProgress& progress);
ChartData ReplayChart(const AppState& state, const ChartProgress& progress);
// TicketsChart.cpp
ChartData TicketsChart(const AppState& state, const ChartProgress& progress);

} // namespace tarvelo::chart_parts
