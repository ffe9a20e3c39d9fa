// The chances of sets of tickets and the check of many tickets against 200 draws.
#include "BenchSupport.h"

#include "base/Random.h"
#include "tickets/Game.h"
#include "tickets/Odds.h"
#include "tickets/Tickets.h"
#include "tickets/TicketsCommands.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>

namespace {

using namespace tarvelo;

const char* const Lotto645 = "price = 100\nmain = [6, 45]\ntickets_sold = 1000000\n"
                             "[[tier]]\nmain = 6\nshared = 10000000\n[[tier]]\nmain = 5\n"
                             "prize = 15000\n[[tier]]\nmain = 4\nprize = 1500\n[[tier]]\n"
                             "main = 3\nprize = 150\n";

// `count` seeded random tickets of `marked` numbers of 1..n, one a line.
std::string RandomTickets(int count, int marked, int n) {
    std::mt19937_64 generator = RunGenerator(7, 0);
    std::string text;
    for (int t = 0; t < count; ++t) {
        std::vector<int> field(static_cast<size_t>(n));
        std::iota(field.begin(), field.end(), 1);
        for (int i = 0; i < marked; ++i) {
            std::swap(field[static_cast<size_t>(i)],
                      field[static_cast<size_t>(i) +
                            UniformBelow(generator, static_cast<std::uint64_t>(n - i))]);
            text += std::to_string(field[static_cast<size_t>(i)]) + " ";
        }
        text += "\n";
    }
    return text;
}

void BM_Odds10Of645(benchmark::State& run) {
    const GameProfile game = ParseGameProfile(Lotto645, "6-45");
    const TicketSet set = ParseTickets(RandomTickets(10, 6, 45), game, "10");
    OddsSettings settings;
    settings.Method = static_cast<OddsMethod>(run.range(0));
    for (auto _ : run)
        benchmark::DoNotOptimize(ComputeOdds(game, set.Bets, settings).Any);
}
// Auto (the groups here), every draw.
BENCHMARK(BM_Odds10Of645)
    ->Arg(static_cast<int>(OddsMethod::Auto))
    ->Arg(static_cast<int>(OddsMethod::AllDraws))
    ->Unit(benchmark::kMillisecond);

// The law of one draw's winnings of 6 tickets of a game whose every play draws a multiplier (Mega
// Millions' matrix and law): at the multiplier's mean (argument 0) and mixed by its law (1).
void BM_LawWithDrawnMultiplier(benchmark::State& run) {
    const GameProfile game =
        ParseGameProfile("format = 2\nprice = 5\nmain = [5, 70]\nsecond = [1, 24]\n[multiplier]\n"
                         "values = [2, 3, 4, 5, 10]\nweights = [15, 10, 4, 2, 1]\n[source]\n"
                         "status = \"approximate\"\nmissing = \"bench\"\n"
                         "[[tier]]\nmain = 5\nsecond = 1\nunknown = true\n"
                         "[[tier]]\nmain = 5\nsecond = 0\nprize = 1000000\nmultiplied = true\n"
                         "[[tier]]\nmain = 4\nsecond = 1\nprize = 10000\nmultiplied = true\n"
                         "[[tier]]\nmain = 4\nsecond = 0\nprize = 500\nmultiplied = true\n"
                         "[[tier]]\nmain = 3\nsecond = 1\nprize = 200\nmultiplied = true\n"
                         "[[tier]]\nmain = 3\nsecond = 0\nprize = 10\nmultiplied = true\n"
                         "[[tier]]\nmain = 2\nsecond = 1\nprize = 10\nmultiplied = true\n"
                         "[[tier]]\nmain = 1\nsecond = 1\nprize = 7\nmultiplied = true\n"
                         "[[tier]]\nmain = 0\nsecond = 1\nprize = 5\nmultiplied = true\n",
                         "mm");
    std::string text;
    const std::string mains = RandomTickets(6, 5, 70);
    for (size_t start = 0, line = 0; start < mains.size(); ++line) {
        const size_t end = mains.find('\n', start);
        text += mains.substr(start, end - start) + "| " + std::to_string(line % 24 + 1) + "\n";
        start = end + 1;
    }
    const TicketSet set = ParseTickets(text, game, "6");
    OddsSettings settings;
    settings.WithReturnLaw = true;
    if (run.range(0) == 0)
        settings.MaxMixturePairs = 0;
    for (auto _ : run)
        benchmark::DoNotOptimize(ComputeOdds(game, set.Bets, settings).ReturnLaw.size());
}
BENCHMARK(BM_LawWithDrawnMultiplier)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_KenoThreeOverlapping(benchmark::State& run) {
    const GameProfile game =
        ParseGameProfile("price = 10\nmain = [20, 80]\npick = 10\n[[tier]]\nmain = 10\n"
                         "prize = 1000000\n[[tier]]\nmain = 9\nprize = 10000\n[[tier]]\n"
                         "main = 8\nprize = 1000\n[[tier]]\nmain = 7\nprize = 100\n[[tier]]\n"
                         "main = 6\nprize = 20\n[[tier]]\nmain = 5\nprize = 5\n[[tier]]\n"
                         "main = 0\nprize = 5\n",
                         "keno");
    const TicketSet set = ParseTickets("1 2 3 4 5 6 7 8 9 10\n6 7 8 9 10 11 12 13 14 15\n"
                                       "1 3 5 7 9 11 13 15 17 19\n",
                                       game, "keno");
    for (auto _ : run)
        benchmark::DoNotOptimize(ComputeOdds(game, set.Bets).Any);
}
BENCHMARK(BM_KenoThreeOverlapping)->Unit(benchmark::kMillisecond);

void BM_Check1000TicketsOver200Draws(benchmark::State& run) {
    const auto state = std::make_unique<AppState>();
    RecordingWindow window;
    bench::LoadCopy(TARVELO_DRAWS_6_45, *state, window);
    const GameProfile game = ParseGameProfile(Lotto645, "6-45");
    const TicketSet set = ParseTickets(RandomTickets(1000, 6, 45), game, "1000");
    for (auto _ : run)
        benchmark::DoNotOptimize(CheckTickets(game, set, state->Archive, nullptr).P);
}
BENCHMARK(BM_Check1000TicketsOver200Draws)->Unit(benchmark::kMillisecond);

// The band of the money chart after that check: the same 10,000 histories with every running
// sum kept and its central 95 % taken at each of the 200 draws.
void BM_MoneyChartBand1000TicketsOver200Draws(benchmark::State& run) {
    const auto state = std::make_unique<AppState>();
    RecordingWindow window;
    bench::LoadCopy(TARVELO_DRAWS_6_45, *state, window);
    const GameProfile game = ParseGameProfile(Lotto645, "6-45");
    const TicketSet set = ParseTickets(RandomTickets(1000, 6, 45), game, "1000");
    const TicketsCheck check = CheckTickets(game, set, state->Archive, nullptr);
    for (auto _ : run)
        benchmark::DoNotOptimize(SimulateSums(check.PerDraw.ReturnLaw, state->Archive.DrawCount,
                                              ChanceHistories, 1, true)
                                     .Low.back());
}
BENCHMARK(BM_MoneyChartBand1000TicketsOver200Draws)->Unit(benchmark::kMillisecond);

} // namespace
