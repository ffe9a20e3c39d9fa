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

// The four series of a replay: the combination, then the three global back-tests.
std::array<SeriesTotal, 4> SeriesTotals(std::int32_t n, std::int32_t k,
                                        std::span<const ReplayScoreRow> rows);

// One scored row per draw from the fourth on, oldest first; empty when cancelled.
std::vector<ReplayScoreRow> WalkForward(const DrawArchive& archive, unsigned threads,
                                        TaskControl& control);

// The law of the totals above holds for sizes fixed in advance, but each forecast's size is
// chosen from the draws before it, so it depends on the hits already made; the law is then only
// near the truth (at 5 % it said "rare" on 5.3-6.2 % of fair histories). The verdict instead
// ranks the real replay among fair histories replayed the same way, which is exact at any level
// whatever the sizes do: with R histories, P(p <= (j + 1) / (R + 1)) <= (j + 1) / (R + 1).
// Each history is a whole replay (about 40 ms for 200 draws), so at most this many are run.
inline constexpr std::int32_t ReplayRunsCap = 200;

struct ReplayChance {
    std::int32_t Runs = 0;
    std::int32_t AtLeastAsFar = 0; // fair histories whose farthest series was as far or farther
    std::uint64_t Seed = 0;
    double P = 1; // (AtLeastAsFar + 1) / (Runs + 1)
};

// How far from chance a replay's farthest series is, as the smallest of the four two-sided
// p-values of SeriesTotals: the smaller, the farther.
double FarthestTwoSided(std::int32_t n, std::int32_t k, std::span<const ReplayScoreRow> rows);

// Replays min(runs, ReplayRunsCap) fair histories of the archive's size, seeded per run, and
// ranks the observed farthest series among them. Empty (Runs == 0) when cancelled.
ReplayChance MeasureReplayChance(const DrawArchive& archive, double observed,
                                 const CheckSettings& settings, TaskControl& control);

} // namespace tarvelo
