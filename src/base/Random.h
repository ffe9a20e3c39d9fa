#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace tarvelo {

// Simulated histories must come out the same on every machine, library and thread count, so
// everything random here rests on std::mt19937_64, whose output the standard fixes, and on
// methods written down below rather than the library's distributions, whose output it does not.

// SplitMix64's finaliser after its step: spreads neighbouring seeds over the whole state. Every
// generator here is seeded through it.
constexpr std::uint64_t SplitMix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// The generator of run `run` of a check with seed `seed`: independent of which thread runs it
// and of the runs before it.
std::mt19937_64 RunGenerator(std::uint64_t seed, std::uint64_t run);

// A uniform integer in 0..bound-1 (bound >= 1), by rejection of the uneven remainder.
std::uint64_t UniformBelow(std::mt19937_64& generator, std::uint64_t bound);

// A value of a discrete law in constant time per draw (Walker's alias method): simulated
// histories draw millions of them. The law is (value, probability) pairs, fewer than 2^32.
class AliasSampler {
  public:
    explicit AliasSampler(const std::vector<std::pair<double, double>>& law);
    double Draw(std::mt19937_64& generator) const {
        // Fewer than 2^32 values: the high half of one output picks a column evenly enough.
        const size_t i = static_cast<size_t>(((generator() >> 32) * values_.size()) >> 32);
        const double u = static_cast<double>(generator() >> 11) * 0x1.0p-53;
        return values_[u < threshold_[i] ? i : alias_[i]];
    }

  private:
    std::vector<double> values_;
    std::vector<double> threshold_;
    std::vector<size_t> alias_;
};

// Sums of `draws` independent values of `law` in each of `histories` seeded histories, drawn
// history after history, each history's values in order, from RunGenerator(seed, 1).
struct SimulatedSums {
    std::vector<double> Totals; // each history's sum, in the order simulated
    // Asked for (pointwise): at each draw d (slot d - 1), the 2.5 % and 97.5 % points of the
    // running sums up to it, taken as CentralPoints takes them; the last ones are those of Totals.
    std::vector<double> Low, High;
};
SimulatedSums SimulateSums(const std::vector<std::pair<double, double>>& law, int draws,
                           int histories, std::uint64_t seed, bool pointwise);

// The 2.5 % and 97.5 % points of simulated values (at least 40 of them): the values of ranks
// floor(0.025 n) and floor(0.975 n) - 1 from 0 in increasing order. Reorders `values`.
std::pair<double, double> CentralPoints(std::vector<double>& values);

} // namespace tarvelo
