#pragma once

#include "base/Random.h"
#include "base/UInt128.h"

#include <array>
#include <bit>
#include <cstdint>

namespace tarvelo {

// xoshiro256**, seeded through splitmix64: small, fast and the same on every platform.
class Rng {
  public:
    explicit Rng(std::uint64_t seed) {
        for (auto& word : state_) {
            word = SplitMix64(seed);
            seed += 0x9E3779B97F4A7C15ULL;
        }
    }
    std::uint64_t Next() {
        const std::uint64_t result = std::rotl(state_[1] * 5, 7) * 9;
        const std::uint64_t t = state_[1] << 17;
        state_[2] ^= state_[0];
        state_[3] ^= state_[1];
        state_[1] ^= state_[2];
        state_[0] ^= state_[3];
        state_[2] ^= t;
        state_[3] = std::rotl(state_[3], 45);
        return result;
    }
    // Uniform in [0, n), n > 0 (Lemire's multiply, the slight bias is of no matter here).
    std::uint64_t Below(std::uint64_t n) {
        return static_cast<std::uint64_t>((static_cast<UInt128>(Next()) * n) >> 64);
    }

  private:
    std::array<std::uint64_t, 4> state_{};
};

} // namespace tarvelo
