// The checks on 200 draws of 20 from 80: the significance of a global back-test with 1000
// simulated histories, and the honest replay of the forecasts, on every core.
#include "BenchSupport.h"

#include "significance/Significance.h"
#include "significance/WalkForward.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tarvelo;

const DrawArchive& Draws() {
    static const std::unique_ptr<DrawArchive> archive = [] {
        const auto state = std::make_unique<AppState>();
        RecordingWindow window;
        bench::LoadCopy(TARVELO_DRAWS_20_80, *state, window);
        return std::make_unique<DrawArchive>(state->Archive);
    }();
    return *archive;
}

void BM_SignificanceGlobal(benchmark::State& run) {
    const CheckSettings settings{.Runs = static_cast<std::int32_t>(run.range(0)),
                                 .Seed = 1,
                                 .Threads = static_cast<unsigned>(run.range(1))};
    for (auto _ : run) {
        TaskControl control;
        const SearchChanceRecord record = MeasureSearchChance(
            Draws(), {AnalysisKind::GlobalBacktest, RuleId::Minimum}, settings, control);
        benchmark::DoNotOptimize(record.AdjustedP);
    }
}
// Runs, threads (0: one per core).
BENCHMARK(BM_SignificanceGlobal)
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_WalkForward(benchmark::State& run) {
    for (auto _ : run) {
        TaskControl control;
        const auto rows = WalkForward(Draws(), static_cast<unsigned>(run.range(0)), control);
        benchmark::DoNotOptimize(rows.back().Hits);
    }
}
BENCHMARK(BM_WalkForward)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
