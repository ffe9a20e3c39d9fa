#pragma once

// The table of the charts: one row per chart says all that the program knows of it. The
// chooser's order, the names, the settings' keys, when a chart is offered and how it is built
// are read from these rows and from nowhere else.

#include "charts/ChartData.h"

#include <span>

namespace tarvelo {

struct ChartRow {
    ChartKind Kind;
    const char* Name; // as the chooser lists it
    // As the settings store the chosen chart; a stored key is read back by later versions, so it
    // never changes once shipped.
    const char* Key;
    // The chart of a last command of this record, when it is offered.
    bool (*Fits)(const AnalysisRecord& last);
    bool (*Offered)(const AppState& state); // listed by the chooser
    // Built, once the file holds draws; else a placeholder of the Missing text. Not always the
    // same as Offered: a global back-test of too few draws is not offered, but says why it is
    // empty when asked for.
    bool (*Ready)(const AppState& state);
    const char* Missing;
    ChartData (*Build)(const AppState& state, const ChartProgress& progress);
};

// Every chart, in the chooser's order.
std::span<const ChartRow> ChartRows();

// The row of `kind`; nullptr for a value that names no chart.
const ChartRow* ChartRowOf(ChartKind kind);

} // namespace tarvelo
