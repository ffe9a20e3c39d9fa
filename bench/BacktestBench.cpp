// The global back-test on 200 draws of 20 from 80: the engine that ranks each replayed row once
// against the literal replay that ranks it again for every size and every start row.
#include "BenchSupport.h"
#include "ReferenceReplay.h"

#include "backtest/GlobalCommands.h"
#include "backtest/Replay.h"
#include "base/NumberFormat.h"
#include "forecast/Combination.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using namespace tarvelo;

struct Loaded {
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    RecordingWindow window;

    Loaded() { bench::LoadCopy(TARVELO_DRAWS_20_80, *state, window); }
};

Loaded& Draws() {
    static Loaded loaded;
    return loaded;
}

void BM_GlobalMeasure_Engine(benchmark::State& run) {
    Loaded& draws = Draws();
    auto result = std::make_unique<GlobalResult>();
    for (auto _ : run) {
        draws.window.gaugeMoves.clear();
        MeasureAllStarts(draws.state->Archive, RankByMinimum, draws.window, *result);
        benchmark::DoNotOptimize(result->ByEfficiency[static_cast<size_t>(result->Count)]);
    }
}
BENCHMARK(BM_GlobalMeasure_Engine)->Unit(benchmark::kMillisecond);

// The replay table of a global run, built again in the same memory.
void BM_ReplayTable_Build(benchmark::State& run) {
    Loaded& draws = Draws();
    ReplayTable table;
    for (auto _ : run) {
        table.Rebuild(draws.state->Archive, RankByMinimum, 2);
        benchmark::DoNotOptimize(table.At(2, 1));
    }
}
BENCHMARK(BM_ReplayTable_Build)->Unit(benchmark::kMicrosecond);

// The sums of a global run: every size efficiency of every start row.
void BM_ReplayTable_AllStarts(benchmark::State& run) {
    Loaded& draws = Draws();
    const ReplayTable table(draws.state->Archive, RankByMinimum, 2);
    SizeEfficiencies efficiencies{};
    for (auto _ : run)
        for (std::int32_t start = 2; start < table.LastRow(); ++start) {
            table.SizeEfficienciesFrom(start, efficiencies);
            benchmark::DoNotOptimize(efficiencies);
        }
}
BENCHMARK(BM_ReplayTable_AllStarts)->Unit(benchmark::kMicrosecond);

// What a global back-test asks of the same table: the best size of every start row.
void BM_ReplayTable_BestSizes(benchmark::State& run) {
    Loaded& draws = Draws();
    const ReplayTable table(draws.state->Archive, RankByMinimum, 2);
    std::vector<SizeResult> best(static_cast<size_t>(table.LastRow()));
    for (auto _ : run) {
        table.BestSizesFromEach(2, table.LastRow() - 1, best.data());
        benchmark::DoNotOptimize(best.data());
    }
}
BENCHMARK(BM_ReplayTable_BestSizes)->Unit(benchmark::kMicrosecond);

// The 198 efficiencies of a global run's grid, through the exact integer path and through the
// C library.
std::vector<double> GridEfficiencies() {
    Loaded& draws = Draws();
    auto result = std::make_unique<GlobalResult>();
    MeasureAllStarts(draws.state->Archive, RankByMinimum, draws.window, *result);
    std::vector<double> values;
    for (std::int32_t i = 1; i <= result->Count; ++i)
        values.push_back(result->ByEfficiency[static_cast<size_t>(i)].Efficiency);
    return values;
}

void BM_FormatFixed2(benchmark::State& run, std::string (*format)(long double)) {
    const std::vector<double> values = GridEfficiencies();
    for (auto _ : run)
        for (const double value : values)
            benchmark::DoNotOptimize(format(value));
}
BENCHMARK_CAPTURE(BM_FormatFixed2, IntegerPath, FormatFixed2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FormatFixed2, Reference, FormatFixed2Reference)->Unit(benchmark::kMicrosecond);

void BM_GlobalMeasure_Literal(benchmark::State& run) {
    Loaded& draws = Draws();
    for (auto _ : run) {
        test::LiteralGlobal global =
            test::LiteralGlobalBacktest(draws.state->Archive, RankByMinimum);
        benchmark::DoNotOptimize(global.ByEfficiency.back());
    }
}
BENCHMARK(BM_GlobalMeasure_Literal)->Unit(benchmark::kMillisecond)->Iterations(1);

// The whole command, with result.txt, Memo1 and the grid.
void BM_GlobalCommand_Engine(benchmark::State& run) {
    Loaded& draws = Draws();
    for (auto _ : run) {
        draws.window.gaugeMoves.clear();
        Button6Click(*draws.state, draws.window);
    }
}
BENCHMARK(BM_GlobalCommand_Engine)->Unit(benchmark::kMillisecond);

// «Комбинация»: three global back-tests and comb.txt.
void BM_Combination_Engine(benchmark::State& run) {
    Loaded& draws = Draws();
    for (auto _ : run) {
        draws.window.gaugeMoves.clear();
        Button13Click(*draws.state, draws.window);
    }
}
BENCHMARK(BM_Combination_Engine)->Unit(benchmark::kMillisecond);

void BM_Combination_Literal(benchmark::State& run) {
    Loaded& draws = Draws();
    for (auto _ : run)
        for (const RankingRule rule : {RankByMinimum, RankByMaximum, RankByStaleness}) {
            test::LiteralGlobal global = test::LiteralGlobalBacktest(draws.state->Archive, rule);
            benchmark::DoNotOptimize(global.ByEfficiency.back());
        }
}
BENCHMARK(BM_Combination_Literal)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
