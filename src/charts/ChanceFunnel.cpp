#include "charts/ChanceFunnel.h"

#include "archive/AppState.h"
#include "significance/Random.h"
#include "significance/Significance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace tarvelo {

namespace {

constexpr std::uint64_t FunnelSeed = 20260101;

std::vector<ChanceBand> Simulate(std::int32_t n, std::int32_t k, std::int32_t maxDraws) {
    std::vector<ChanceBand> funnel(static_cast<size_t>(maxDraws) + 1);
    if (maxDraws < 1 || n < 1 || k < 1 || k > n || n > MaxN)
        return funnel;
    // best[T - 1][run]
    std::vector<std::vector<double>> best(static_cast<size_t>(maxDraws),
                                          std::vector<double>(FunnelRuns));
    std::mt19937_64 generator(FunnelSeed);
    std::array<std::int32_t, MaxN> ranks{};
    std::array<std::int32_t, MaxN + 1> drawnAt{};
    std::array<double, MaxN + 1> sums{};
    // Plain double arithmetic: the funnel is a picture of chance, not a value a tie depends on.
    std::array<double, MaxN + 1> scale{};
    for (std::int32_t m = 1; m <= n; ++m)
        scale[static_cast<size_t>(m)] = 100.0 / m;
    for (std::int32_t run = 0; run < FunnelRuns; ++run) {
        sums.fill(0);
        for (std::int32_t t = 1; t <= maxDraws; ++t) {
            // The ranks of the K drawn numbers: the first K of a partial shuffle.
            std::iota(ranks.begin(), ranks.begin() + n, 1);
            drawnAt.fill(0);
            for (std::int32_t i = 0; i < k; ++i) {
                const auto j = i + static_cast<std::int32_t>(
                                       UniformBelow(generator, static_cast<std::uint64_t>(n - i)));
                std::swap(ranks[static_cast<size_t>(i)], ranks[static_cast<size_t>(j)]);
                drawnAt[static_cast<size_t>(ranks[static_cast<size_t>(i)])] = 1;
            }
            std::int32_t hits = 0;
            double top = 0;
            for (std::int32_t m = 1; m <= n; ++m) {
                hits += drawnAt[static_cast<size_t>(m)];
                sums[static_cast<size_t>(m)] += hits * scale[static_cast<size_t>(m)];
                top = std::max(top, sums[static_cast<size_t>(m)]);
            }
            best[static_cast<size_t>(t - 1)][static_cast<size_t>(run)] = top / t;
        }
    }
    for (std::int32_t t = 1; t <= maxDraws; ++t) {
        std::vector<double>& values = best[static_cast<size_t>(t - 1)];
        std::sort(values.begin(), values.end());
        funnel[static_cast<size_t>(t)] = {SortedQuantile(values, 0.025),
                                          SortedQuantile(values, 0.975)};
    }
    return funnel;
}

} // namespace

std::vector<ChanceBand> BestOfSizesFunnel(std::int32_t n, std::int32_t k, std::int32_t maxDraws) {
    static BandMemo funnels;
    return funnels.Get(n, k, maxDraws, [&] { return Simulate(n, k, maxDraws); });
}

} // namespace tarvelo
