#include "base/Random.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

namespace tarvelo {

std::mt19937_64 RunGenerator(std::uint64_t seed, std::uint64_t run) {
    return std::mt19937_64(SplitMix64(SplitMix64(seed) ^ run));
}

std::uint64_t UniformBelow(std::mt19937_64& generator, std::uint64_t bound) {
    // 2^64 mod bound values at the bottom would make the low remainders more likely.
    const std::uint64_t uneven = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t x = generator();
        if (x >= uneven)
            return x % bound;
    }
}

AliasSampler::AliasSampler(const std::vector<std::pair<double, double>>& law) {
    const size_t n = law.size();
    double sum = 0;
    for (const auto& entry : law)
        sum += entry.second;
    std::vector<double> scaled;
    for (const auto& [value, p] : law) {
        values_.push_back(value);
        scaled.push_back(p / sum * static_cast<double>(n));
    }
    threshold_.assign(n, 1);
    alias_.resize(n);
    std::vector<size_t> small;
    std::vector<size_t> large;
    for (size_t i = 0; i < n; ++i)
        (scaled[i] < 1 ? small : large).push_back(i);
    while (!small.empty() && !large.empty()) {
        const size_t s = small.back();
        const size_t l = large.back();
        small.pop_back();
        threshold_[s] = scaled[s];
        alias_[s] = l;
        scaled[l] -= 1 - scaled[s];
        if (scaled[l] < 1) {
            large.pop_back();
            small.push_back(l);
        }
    }
}

std::pair<double, double> CentralPoints(std::vector<double>& values) {
    const size_t n = values.size();
    const auto low = static_cast<std::ptrdiff_t>(0.025 * static_cast<double>(n));
    const auto high = static_cast<std::ptrdiff_t>(0.975 * static_cast<double>(n)) - 1;
    std::nth_element(values.begin(), values.begin() + high, values.end());
    std::nth_element(values.begin(), values.begin() + low, values.begin() + high);
    return {values[static_cast<size_t>(low)], values[static_cast<size_t>(high)]};
}

SimulatedSums SimulateSums(const std::vector<std::pair<double, double>>& law, int draws,
                           int histories, std::uint64_t seed, bool pointwise) {
    SimulatedSums sums;
    if (law.empty() || draws <= 0 || histories <= 0)
        return sums;
    const AliasSampler sampler(law);
    std::mt19937_64 generator = RunGenerator(seed, 1);
    const auto d = static_cast<size_t>(draws);
    const auto h = static_cast<size_t>(histories);
    sums.Totals.reserve(h);
    if (!pointwise) {
        for (size_t i = 0; i < h; ++i) {
            double total = 0;
            for (size_t j = 0; j < d; ++j)
                total += sampler.Draw(generator);
            sums.Totals.push_back(total);
        }
        return sums;
    }
    // Draw by draw, every history's running sum: running[j * h + i]. The histories are
    // simulated a block at a time into a buffer that stays in the cache, then copied out a
    // draw's row at a time.
    constexpr size_t Block = 64;
    std::vector<double> running(d * h);
    std::vector<double> block(d * Block);
    for (size_t first = 0; first < h; first += Block) {
        const size_t count = std::min(Block, h - first);
        for (size_t i = 0; i < count; ++i) {
            double total = 0;
            for (size_t j = 0; j < d; ++j) {
                total += sampler.Draw(generator);
                block[j * Block + i] = total;
            }
            sums.Totals.push_back(total);
        }
        for (size_t j = 0; j < d; ++j)
            std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(j * Block), count,
                        running.begin() + static_cast<std::ptrdiff_t>(j * h + first));
    }
    std::vector<double> row(h);
    for (size_t j = 0; j < d; ++j) {
        std::copy_n(running.begin() + static_cast<std::ptrdiff_t>(j * h), h, row.begin());
        const auto [low, high] = CentralPoints(row);
        sums.Low.push_back(low);
        sums.High.push_back(high);
    }
    return sums;
}

} // namespace tarvelo
