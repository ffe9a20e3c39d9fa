// The exhaustive proof of a wheel: 300 tickets on a 20-number pool, every set of the condition
// visited.
#include "wheel/Designs.h"
#include "wheel/Search.h"
#include "wheel/Wheel.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using namespace tarvelo;

// A wheel that holds, so that the proof visits every set: random tickets first, then a "3 if 4"
// wheel from the search, whose tickets the proof reaches last.
std::vector<NumberMask> HoldingWheel(const CoverProblem& p, size_t size) {
    SearchSettings settings;
    settings.Seconds = 2;
    settings.Threads = 1;
    const std::vector<NumberMask> found = SearchCover(p, settings).Tickets;
    std::vector<NumberMask> tickets;
    std::mt19937_64 random(1);
    while (tickets.size() + found.size() < size) {
        NumberMask ticket = 0;
        while (std::popcount(ticket) < p.K)
            ticket |= NumberMask{1} << (random() % static_cast<unsigned>(p.V));
        tickets.push_back(ticket);
    }
    tickets.insert(tickets.end(), found.begin(), found.end());
    return tickets;
}

void BM_ProveWheel300On20(benchmark::State& state) {
    const CoverProblem p{20, 6, 3, static_cast<int>(state.range(0))};
    const std::vector<NumberMask> tickets = HoldingWheel(p, 300);
    for (auto _ : state) {
        const bool holds = ProveCover(p, tickets);
        if (!holds)
            state.SkipWithError("the wheel does not hold");
        benchmark::DoNotOptimize(holds);
    }
    state.counters["sets"] = static_cast<double>(Binomial(p.V, p.M));
}
BENCHMARK(BM_ProveWheel300On20)->Arg(3)->Arg(4)->Arg(5)->Arg(6)->Unit(benchmark::kMillisecond);

// Large pools: a constructed wheel proven over every set, sharing the sets among threads where
// the proof is long (and building it, which is part of what a player waits for).
void BM_ConstructAndProveLargePool(benchmark::State& state) {
    const CoverProblem p{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                         static_cast<int>(state.range(2)), static_cast<int>(state.range(3))};
    size_t tickets = 0;
    for (auto _ : state) {
        const Construction built = ConstructWheel(p);
        const bool holds = ProveCover(p, built.Tickets);
        if (!holds)
            state.SkipWithError("the wheel does not hold");
        tickets = built.Tickets.size();
        benchmark::DoNotOptimize(holds);
    }
    state.counters["sets"] = static_cast<double>(Binomial(p.V, p.M));
    state.counters["tickets"] = static_cast<double>(tickets);
}
BENCHMARK(BM_ConstructAndProveLargePool)
    ->Args({64, 20, 3, 5})
    ->Args({40, 8, 3, 4})
    ->Args({45, 6, 3, 4})
    ->Args({30, 6, 3, 3})
    ->Unit(benchmark::kMillisecond);

// Rounds of the search, a fixed number of them: what a round costs beside its work, where the
// walkers' threads must be handed every round. Args: the pool, the ticket, T, M, the threads and
// the work of a round (the default 2,000,000 set visits, or so little that the handing over
// shows).
void BM_SearchRounds(benchmark::State& state) {
    const CoverProblem p{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                         static_cast<int>(state.range(2)), static_cast<int>(state.range(3))};
    SearchSettings settings;
    settings.Seconds = 1e6;
    settings.Threads = static_cast<int>(state.range(4));
    settings.WorkPerRound = static_cast<std::uint64_t>(state.range(5));
    settings.MaxRounds = settings.WorkPerRound < 100'000 ? 5000 : 500;
    std::uint64_t rounds = 0;
    for (auto _ : state) {
        const SearchResult result = SearchCover(p, settings);
        rounds += result.Rounds;
        benchmark::DoNotOptimize(result.Tickets.data());
    }
    state.counters["rounds/s"] =
        benchmark::Counter(static_cast<double>(rounds), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SearchRounds)
    ->Args({16, 6, 4, 5, 4, 2'000'000})
    ->Args({20, 6, 3, 3, 4, 2'000'000})
    ->Args({16, 6, 4, 5, 15, 2'000'000})
    ->Args({16, 6, 4, 5, 4, 10'000})
    ->Args({16, 6, 4, 5, 15, 10'000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
