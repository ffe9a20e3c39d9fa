#pragma once

#include "archive/AppState.h"
#include "stats/Ranking.h"

#include <cstdint>

namespace tarvelo {

// What a back-test's search settles on, without a window: the start row, the size and the
// efficiency that the command reports as its best.
struct SearchChoice {
    double Efficiency = 0;
    std::int32_t StartRow = 0; // 0: no start row could be measured
    std::int32_t Size = 0;
    std::int64_t Hits = 0;  // hits of that size over the test draws, behind Efficiency
    std::int32_t Draws = 0; // test draws: DrawCount - StartRow + 1
};

// The back-test from start row `startRow` (2..DrawCount): the best size of that replay.
SearchChoice ChooseFromStart(const DrawArchive& archive, RankingRule rule, std::int32_t startRow);

// The global back-test: every start row 2..DrawCount-1 with its best size, and of them the one
// MeasureAllStarts puts last in its order (the highest efficiency, the later start on a tie).
SearchChoice ChooseGlobal(const DrawArchive& archive, RankingRule rule);

} // namespace tarvelo
