#pragma once

#include "significance/ChanceLaw.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace tarvelo {

// Bands of chance that depend only on N, K and a count of draws, each kept once computed: one
// can cost a few hundred milliseconds, and the charts ask for the same ones again whenever they
// are redrawn. Safe to use from several threads.
class BandMemo {
  public:
    template <typename Compute>
    std::vector<ChanceBand> Get(std::int32_t n, std::int32_t k, std::int32_t draws,
                                Compute compute) {
        const std::lock_guard lock(mutex_);
        const auto key = std::make_tuple(n, k, draws);
        auto it = bands_.find(key);
        if (it == bands_.end())
            it = bands_.emplace(key, compute()).first;
        return it->second;
    }

  private:
    std::mutex mutex_;
    std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, std::vector<ChanceBand>> bands_;
};

// What chance gives for the best efficiency over the forecast sizes 1..N after T test draws:
// the central 95 % of max over M of E(M), for T = 1..maxDraws (slot T; slot 0 is empty).
//
// Under a fair lottery a ranking built from earlier draws knows nothing of the next one, so the
// K drawn numbers take K of the ranks 1..N uniformly at random, whatever the rule; the hits of
// the top M are those ranks up to M. Each simulated history replays its draws from the last
// back, so one history gives the best over sizes for every T at once, as the global back-test's
// later starts are suffixes of its earlier ones. Seeded: the same N, K and maxDraws always give
// the same funnel. Kept once computed.
std::vector<ChanceBand> BestOfSizesFunnel(std::int32_t n, std::int32_t k, std::int32_t maxDraws);

// The number of simulated histories behind a funnel.
inline constexpr std::int32_t FunnelRuns = 1000;

} // namespace tarvelo
