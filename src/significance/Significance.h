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
                                       const CheckSettings& settings, TaskControl& control);

// How many simulated histories chose an efficiency at least the observed one, compared as
// fractions: a tie counts against the real history whatever the last bits of the doubles.
std::int64_t CountAtLeastObserved(const SearchChanceRecord& record);

// What chance gives for one fixed forecast size, ignoring the search that chose it.
struct NominalChance {
    std::int32_t Draws = 0; // test draws T
    std::int64_t Hits = 0;  // total hits behind the efficiency
    double P = 1;           // P(total >= Hits) under a fair lottery
    double BandLow = 0;     // the central 95 % of E(M)
    double BandHigh = 0;
};
NominalChance NominalChanceOf(const DrawArchive& archive, const ExactEfficiency& chosen);
// The same from the efficiency as a double, its hits recovered by rounding.
NominalChance NominalChanceOf(const DrawArchive& archive, double efficiency, std::int32_t size,
                              std::int32_t startRow);

// The smallest p-value the significance of a global back-test can come to on a K of N lottery,
// whatever the rule and the draws: the global search ends at the start that leaves two test
// draws, so its best is 100 % exactly when the top-ranked number came out in each of the last
// two draws, which a fair lottery does with probability (K/N)^2; that share of fair histories
// ties with any real one. As a reduced fraction.
struct SearchFloor {
    std::int64_t Numerator = 1;
    std::int64_t Denominator = 1;
    double P = 1;
};
SearchFloor GlobalSearchFloor(std::int32_t k, std::int32_t n);

// The value below which a share q of the sorted values lies (nearest rank).
double SortedQuantile(const std::vector<double>& sorted, double q);

// What the report calls the analysis put to the test.
std::string AnalysisName(const DrawArchive& archive, const AnalysisRecord& of);

} // namespace tarvelo
