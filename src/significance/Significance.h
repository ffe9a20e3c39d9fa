#pragma once

#include "archive/AppState.h"
#include "significance/Check.h"
#include "significance/Messages.h"

#include <cstdint>
#include <string>

namespace tarvelo {

// The chosen efficiency of the search `of` on every simulated history, run by run, with what
// the real history gave. Returns early (Runs short) when the check is cancelled.
SearchChanceRecord MeasureSearchChance(const DrawArchive& archive, const AnalysisRecord& of,
                                       const CheckSettings& settings, CheckControl& control);

// What chance gives for one fixed forecast size, ignoring the search that chose it.
struct NominalChance {
    std::int32_t Draws = 0; // test draws T
    std::int64_t Hits = 0;  // total hits behind the efficiency
    double P = 1;           // P(total >= Hits) under a fair lottery
    double BandLow = 0;     // the central 95 % of E(M)
    double BandHigh = 0;
};
NominalChance NominalChanceOf(const DrawArchive& archive, double efficiency, std::int32_t size,
                              std::int32_t startRow);

// The value below which a share q of the sorted values lies (nearest rank).
double SortedQuantile(const std::vector<double>& sorted, double q);

// What the report calls the analysis put to the test.
std::string AnalysisName(const DrawArchive& archive, const AnalysisRecord& of);

} // namespace tarvelo
