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
template <typename Bands = std::vector<ChanceBand>> class BandMemo {
  public:
    template <typename Compute>
    Bands Get(std::int32_t n, std::int32_t k, std::int32_t draws, Compute compute) {
        const std::lock_guard lock(mutex_);
        const auto key = std::make_tuple(n, k, draws);
        auto it = bands_.find(key);
        if (it == bands_.end())
            it = bands_.emplace(key, compute()).first;
        return it->second;
    }

  private:
    std::mutex mutex_;
    std::map<std::tuple<std::int32_t, std::int32_t, std::int32_t>, Bands> bands_;
};

// The central 95 % of simulated paths drawn two ways, slot by slot (slot 0 is empty).
// Pointwise: at each slot alone, 95 % of the paths lie within. Simultaneous: 95 % of the paths
// lie within at every slot of the range at once, which is what a reader who scans the whole
// curve for a point outside the band needs; it is wider.
struct ChanceFunnel {
    std::vector<ChanceBand> Pointwise;
    std::vector<ChanceBand> Simultaneous; // empty slots outside the range it holds for
};

// What chance gives for the best efficiency over the forecast sizes 1..N after T test draws,
// for T = 1..maxDraws (slot T); its simultaneous band holds over T = 2..maxDraws, the test
// draws the global back-test's starts leave.
//
// Under a fair lottery a ranking built from earlier draws knows nothing of the next one, so the
// K drawn numbers take K of the ranks 1..N uniformly at random, whatever the rule; the hits of
// the top M are those ranks up to M. Each simulated history replays its draws from the last
// back, so one history gives the best over sizes for every T at once, as the global back-test's
// later starts are suffixes of its earlier ones: a history is one path over the starts. Seeded:
// the same N, K and maxDraws always give the same funnel. Kept once computed.
ChanceFunnel BestOfSizesFunnel(std::int32_t n, std::int32_t k, std::int32_t maxDraws);

// The global rank envelope of simulated paths (Myllymäki, Mrkvička, Grabarnik, Seijo and
// Hahn, "Global envelope tests for spatial processes", 2017): each path is as extreme as its
// most extreme slot, ranked from either end with ties counted in its favour; the band runs
// from the j-th smallest to the j-th largest value of every slot, for the largest j that leaves
// at most 5 % of the paths outside somewhere. Ties make it hold for more than 95 %, never less.
// `paths[slot][run]`; slots before `first` get empty bands and do not count.
std::vector<ChanceBand> SimultaneousBand(const std::vector<std::vector<double>>& paths,
                                         size_t first);

// The number of simulated histories behind a funnel.
inline constexpr std::int32_t FunnelRuns = 1000;

} // namespace tarvelo
