#pragma once

// The charts of the analyses, as data: what to draw and where, against what chance gives. The
// desktop program draws a ChartData, the batch front end writes it out as a table; neither
// computes anything of its own.

#include "archive/AppState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

enum class ChartKind : std::int32_t {
    Frequencies,        // how often each number came out
    Staleness,          // draws since each number last came out
    EfficiencyBySize,   // E(M) of one replay for every forecast size
    EfficiencyByStart,  // the best efficiency of every start draw of a global back-test
    SearchChance,       // what chance gives after the search of a back-test
    Replay,             // the honest replay: cumulative hits against chance
    TicketsMoney,       // a check of tickets: money won minus money spent over the draws
    HistoryFrequencies, // how often each number came out over a history's latest epoch
};

struct ChartPoint {
    double X = 0;
    double Y = 0;
};

struct ChartAxis {
    std::string Title;
    double Min = 0;
    double Max = 1;
    bool Integer = false; // ticks only at whole numbers
};

// Bars standing on 0, centred on X.
struct ChartBar {
    double X = 0;
    double Y = 0;
    bool Marked = false; // drawn in the marked colour
};

struct ChartBars {
    std::string Legend;
    std::string MarkedLegend; // legend of the marked bars; empty when none can be marked
    double Width = 0.7;       // in X units
    bool ZeroShown = false;   // a bar of 0 is a value, drawn as a sliver, not an empty place
    std::vector<ChartBar> Items;
};

// A shaded range of what chance gives at each X: between Low and High.
struct ChartBand {
    std::string Legend;
    std::vector<double> X, Low, High;
    bool Steps = false; // true: each X covers X +- 1/2 flat; false: straight edges from X to X
    bool Wide = false;  // holds for every X at once: drawn lighter, beneath the pointwise bands
};

enum class LineRole : std::int32_t {
    Measured, // what the history gave
    Expected, // what chance gives on average
};

struct ChartLine {
    std::string Legend;
    LineRole Role = LineRole::Measured;
    std::vector<ChartPoint> Points;
};

// A value pointed out on the chart: a dot at (X, Y), or a vertical line at X over the whole plot.
struct ChartMark {
    std::string Label;
    double X = 0;
    double Y = 0;
    bool Vertical = false;
    LineRole Role = LineRole::Measured;
};

// Whole numbers behind the chart's figure, so that anyone can recount it: a title that names the
// columns and one row of numbers per item.
struct ChartRecount {
    std::string Title; // empty: the chart has none
    std::vector<std::vector<std::int64_t>> Rows;
};

struct ChartData {
    ChartKind Kind = ChartKind::Frequencies;
    // Not empty: there is nothing to draw, and this text says why and what to do.
    std::string Placeholder;
    std::string Title;
    std::string Note; // one or two sentences under the plot
    ChartAxis XAxis, YAxis;
    ChartBars Bars;
    std::vector<ChartBand> Bands;
    std::vector<ChartLine> Lines;
    std::vector<ChartMark> Marks;
    ChartRecount Recount;
};

// The charts themselves, each in one row, are in charts/ChartTable.h; these read its rows.

// The name of a chart as the chooser lists it.
const char* ChartName(ChartKind kind);

// The key under which the settings keep a chosen chart.
const char* ChartKey(ChartKind kind);

// The chart that a stored setting names: its key, or the ChartKind's value as a whole number, as
// the settings of earlier versions hold it; nothing for any other text.
std::optional<ChartKind> StoredChart(std::string_view stored);

// The charts that the loaded file and the analyses computed since give, in the chooser's order.
std::vector<ChartKind> AvailableCharts(const AppState& state);

// The chart of what was computed last; Frequencies when nothing fits (or no file is open: its
// chart is then a placeholder).
ChartKind FittingChart(const AppState& state);

// How far a chart has got, in percent, for a front end that shows it: told while the starts of
// a global back-test are measured, the part of a chart that can take a while.
using ChartProgress = std::function<void(int percent)>;

// The chart of `kind` for the state; a placeholder when the state does not give it. `progress`
// may be empty.
ChartData BuildChart(const AppState& state, ChartKind kind, const ChartProgress& progress = {});

// Round tick values within [min, max]: steps of 1, 2 or 5 times a power of ten, at most
// `maxTicks` of them (at least 2 asked for), whole numbers only when `integer`.
std::vector<double> NiceTicks(double min, double max, int maxTicks, bool integer);

// A number as the charts' tables write it: the shortest text that reads back the same.
std::string FormatChartNumber(double value);

} // namespace tarvelo
