#pragma once

#include "archive/AppState.h"
#include "significance/Check.h"
#include "significance/Messages.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvelo {

// The forecasts for row `row` made from rows 1..row-1 only, as the commands would make them on
// a file that ends there: each global back-test's ranking over those rows cut to its best size
// (minimum, maximum, staleness), and the combination of the three with the last of those rows.
struct ForecastsBefore {
    std::array<std::vector<std::int32_t>, 3> ByRule;
    std::vector<std::int32_t> Combination;
};
ForecastsBefore ForecastFor(const DrawArchive& archive, std::int32_t row);

// Hits, expectation and p-values of one forecast series, from the law of the total for the
// sizes the forecasts had.
struct SeriesTotal {
    std::int64_t Hits = 0;
    double Expected = 0;
    double P = 1;        // P(total >= Hits): as many hits or more
    double Lower = 1;    // P(total <= Hits): as few hits or fewer
    double TwoSided = 1; // twice the smaller tail, at most 1
};
SeriesTotal SeriesTotalOf(std::int32_t n, std::int32_t k, std::span<const std::int32_t> sizes,
                          std::int64_t hits);

// One scored row per draw from the fourth on, oldest first; empty when cancelled.
std::vector<ReplayScoreRow> WalkForward(const DrawArchive& archive, unsigned threads,
                                        CheckControl& control);

} // namespace tarvelo
