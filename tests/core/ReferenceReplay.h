#pragma once

// A literal replay of the back-tests for the tests: every step exactly as the back-test is told,
// recomputing the ranking for every replayed draw of every size and every start row. It is
// slow on purpose (1.6 million rankings for one global run on 200 draws of 80 numbers) and
// shares nothing with the engine but the rankings themselves.

#include "archive/AppState.h"
#include "stats/Ranking.h"
#include "window/RecordingWindow.h"

#include <array>
#include <cstdint>
#include <vector>

namespace tarvelo::test {

struct LiteralSize {
    double Efficiency;
    std::int32_t Size;
};

// The replay from start row r0 to the last row, for every size.
struct LiteralReplay {
    std::array<double, MaxN + 1> E{}; // E(1..N)
    std::vector<LiteralSize> Order;   // (E, M) in the stable ascending order; best last
    double Best = 0;
    std::int32_t BestSize = 0;
};

LiteralReplay LiteralReplayFrom(const DrawArchive& archive, RankingRule rule, std::int32_t r0);

struct LiteralStart {
    std::int32_t StartDrawNo;
    double Efficiency;
    std::int32_t ForecastSize;
};

struct LiteralGlobal {
    std::vector<LiteralReplay> Replays;             // start rows 2, 3, .., DrawCount - 1
    std::vector<LiteralStart> ByStart;              // the same order
    std::vector<LiteralStart> ByEfficiency;         // stable ascending; best last
    std::vector<RecordingWindow::GaugeMove> Gauges; // every move of the run, in order
    std::array<std::int32_t, MaxN + 1> Forecast{};  // NextDrawForecast.Numbers
    std::int32_t Count = 0;                         // NextDrawForecast.Count
};

LiteralGlobal LiteralGlobalBacktest(const DrawArchive& archive, RankingRule rule);

// How many draw rows one literal global run scans through its rankings: a measure of its cost.
std::int64_t LiteralGlobalWork(std::int32_t drawCount, std::int32_t k, std::int32_t n);

} // namespace tarvelo::test
