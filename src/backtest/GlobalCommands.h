#pragma once

#include "archive/AppState.h"
#include "backtest/Messages.h"
#include "stats/Ranking.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tarvelo {

class Window;

// One start row of a global back-test and the best size of the replay from it.
struct StartResult {
    std::int32_t StartDrawNo = 0;
    double Efficiency = 0;
    std::int32_t ForecastSize = 0;
};

struct GlobalResult {
    static constexpr int MaxStarts = MaxAcceptedDraws - 2;

    std::array<StartResult, MaxStarts + 1> ByStart{};      // 1..Count, start rows 2, 3, ..
    std::array<StartResult, MaxStarts + 1> ByEfficiency{}; // 1..Count, stable ascending; best last
    std::int32_t Count = 0;
};

// The steps of measuring every start, in the order they happen: one Measuring before each start
// row is recorded, one AllMeasured, then one Placed for each row placed in the order.
enum class StartStep { Measuring, AllMeasured, Placed };
using StartProgress = std::function<void(StartStep)>;

// Measures every start row 2..DrawCount-1 and orders them, telling `progress` (which may be
// empty) each step. Needs 0 <= DrawCount <= 200, K 1..20 and N 1..80.
void MeasureAllStarts(const DrawArchive& archive, RankingRule rule, const StartProgress& progress,
                      GlobalResult& result);

// The same, moving the gauges as the command shows its progress: Gauge1 +1 before each start
// row, then 100; Gauge2 +5 for each row placed in the order.
void MeasureAllStarts(const DrawArchive& archive, RankingRule rule, Window& window,
                      GlobalResult& result);

// The forecast size of the best start row that MeasureAllStarts would put last in ByEfficiency
// (0 without a start row), telling the same steps, without measuring the other starts' best.
std::int32_t BestStartForecastSize(const DrawArchive& archive, RankingRule rule,
                                   const StartProgress& progress);
std::int32_t BestStartForecastSize(const DrawArchive& archive, RankingRule rule, Window& window);

// What a global back-test leaves besides NextDrawForecast and the gauges.
enum class GlobalOutput {
    // result.txt, Memo1, the start table in StringGrid1 and the state's last back-test.
    Shown,
    // Nothing else: a step of a command whose next step replaces all of it.
    ForecastOnly,
};

// The back-test from every start draw: gauges, result.txt with the best start and size, Memo1,
// the start table in StringGrid1 and NextDrawForecast (the ranking over all draws, counted by
// the best start's size).
void GlobalBacktest(AppState& state, Window& window, RuleId rule,
                    GlobalOutput output = GlobalOutput::Shown);

// «Анализ по мин.»
void Button6Click(AppState& state, Window& window);
// «Анализ по макс.»
void Button10Click(AppState& state, Window& window);
// «Анализ по давности» (group Глобальный анализ)
void Button11Click(AppState& state, Window& window);

} // namespace tarvelo
