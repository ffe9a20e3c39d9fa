#include "charts/ChanceFunnel.h"

#include "archive/AppState.h"
#include "base/Random.h"
#include "significance/Significance.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

namespace tarvelo {

namespace {

constexpr std::uint64_t FunnelSeed = 20260101;

ChanceFunnel Simulate(std::int32_t n, std::int32_t k, std::int32_t maxDraws) {
    ChanceFunnel funnel;
    funnel.Pointwise.resize(static_cast<size_t>(std::max(maxDraws, 0)) + 1);
    funnel.Simultaneous = funnel.Pointwise;
    if (maxDraws < 1 || n < 1 || k < 1 || k > n || n > MaxN)
        return funnel;
    // best[T][run]; slot 0 stays empty
    std::vector<std::vector<double>> best(static_cast<size_t>(maxDraws) + 1,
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
            best[static_cast<size_t>(t)][static_cast<size_t>(run)] = top / t;
        }
    }
    funnel.Simultaneous = SimultaneousBand(best, 2);
    for (std::int32_t t = 1; t <= maxDraws; ++t) {
        std::vector<double>& values = best[static_cast<size_t>(t)];
        std::sort(values.begin(), values.end());
        funnel.Pointwise[static_cast<size_t>(t)] = {SortedQuantile(values, 0.025),
                                                    SortedQuantile(values, 0.975)};
    }
    return funnel;
}

} // namespace

std::vector<ChanceBand> SimultaneousBand(const std::vector<std::vector<double>>& paths,
                                         size_t first) {
    std::vector<ChanceBand> band(paths.size());
    if (first >= paths.size() || paths[first].empty())
        return band;
    const size_t runs = paths[first].size();
    // extreme[run]: the smallest count, over the slots, of paths at least as far out as it
    std::vector<size_t> extreme(runs, runs);
    std::vector<std::vector<double>> sorted(paths.size());
    for (size_t slot = first; slot < paths.size(); ++slot) {
        sorted[slot] = paths[slot];
        std::sort(sorted[slot].begin(), sorted[slot].end());
        const std::vector<double>& values = sorted[slot];
        for (size_t run = 0; run < runs; ++run) {
            const double v = paths[slot][run];
            const auto atMost = static_cast<size_t>(
                std::upper_bound(values.begin(), values.end(), v) - values.begin());
            const auto atLeast = static_cast<size_t>(
                values.end() - std::lower_bound(values.begin(), values.end(), v));
            extreme[run] = std::min({extreme[run], atMost, atLeast});
        }
    }
    // The largest j with at most 5 % of the paths below it: counts sorted, the path just past
    // the allowance decides.
    std::sort(extreme.begin(), extreme.end());
    const auto allowed = static_cast<size_t>(std::floor(0.05 * static_cast<double>(runs)));
    const size_t j = std::clamp<size_t>(extreme[std::min(allowed, runs - 1)], 1, runs);
    for (size_t slot = first; slot < paths.size(); ++slot)
        band[slot] = {sorted[slot][j - 1], sorted[slot][runs - j]};
    return band;
}

ChanceFunnel BestOfSizesFunnel(std::int32_t n, std::int32_t k, std::int32_t maxDraws) {
    static BandMemo<ChanceFunnel> funnels;
    return funnels.Get(n, k, maxDraws, [&] { return Simulate(n, k, maxDraws); });
}

} // namespace tarvelo
