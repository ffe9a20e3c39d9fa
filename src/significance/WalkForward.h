#pragma once

#include "archive/AppState.h"
#include "significance/Check.h"
#include "significance/Messages.h"

#include <array>
#include <cstdint>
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

// One scored row per draw from the fourth on, oldest first; empty when cancelled.
std::vector<ReplayScoreRow> WalkForward(const DrawArchive& archive, unsigned threads,
                                        CheckControl& control);

} // namespace tarvelo
