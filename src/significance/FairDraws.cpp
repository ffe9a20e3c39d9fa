#include "significance/FairDraws.h"

#include "base/Random.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

namespace tarvelo {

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
