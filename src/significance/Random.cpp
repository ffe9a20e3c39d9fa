#include "significance/Random.h"

#include <array>
#include <numeric>
#include <utility>

namespace tarvelo {

namespace {

// SplitMix64's finaliser: spreads neighbouring seeds and run indices over the whole state.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

} // namespace

std::mt19937_64 RunGenerator(std::uint64_t seed, std::uint64_t run) {
    return std::mt19937_64(Mix(Mix(seed) ^ run));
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

void FillFairDraws(DrawArchive& archive, std::mt19937_64& generator) {
    std::array<std::int32_t, MaxN + 1> pool{};
    const auto n = static_cast<std::uint64_t>(archive.N);
    for (std::int32_t r = 1; r <= archive.DrawCount; ++r) {
        std::iota(pool.begin() + 1, pool.begin() + 1 + archive.N, 1);
        tyr& row = archive.Rows[static_cast<size_t>(r)];
        // The first K steps of a Fisher-Yates shuffle: slot c takes one of the numbers left.
        for (std::int32_t c = 1; c <= archive.K; ++c) {
            const auto pick =
                static_cast<size_t>(c) + static_cast<size_t>(UniformBelow(generator, n - (c - 1)));
            std::swap(pool[static_cast<size_t>(c)], pool[pick]);
            row.Numbers[static_cast<size_t>(c)] = pool[static_cast<size_t>(c)];
        }
    }
}

void ShuffleDraws(DrawArchive& archive, std::mt19937_64& generator) {
    for (std::int32_t r = archive.DrawCount; r >= 2; --r) {
        const auto other =
            1 + static_cast<size_t>(UniformBelow(generator, static_cast<std::uint64_t>(r)));
        std::swap(archive.Rows[static_cast<size_t>(r)].Numbers, archive.Rows[other].Numbers);
    }
}

} // namespace tarvelo
