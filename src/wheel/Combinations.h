#pragma once

#include "wheel/Wheel.h"

#include <array>
#include <bit>
#include <cstdint>

namespace tarvelo {

// The colex rank of a set of at most MaxTicketNumbers positions: its place among the sets of as
// many positions taken in increasing order of their masks.
class ColexRank {
  public:
    ColexRank() {
        for (int n = 0; n <= MaxWheelPool; ++n)
            for (int r = 0; r <= MaxTicketNumbers; ++r)
                binom_[static_cast<size_t>(n)][static_cast<size_t>(r)] = Binomial(n, r);
    }
    std::uint64_t operator()(NumberMask set) const {
        std::uint64_t rank = 0;
        size_t i = 1;
        for (; set != 0; set &= set - 1)
            rank += binom_[static_cast<size_t>(std::countr_zero(set))][i++];
        return rank;
    }

  private:
    std::array<std::array<std::uint64_t, MaxTicketNumbers + 1>, MaxWheelPool + 1> binom_{};
};

namespace detail {
template <typename F> void Subsets(NumberMask mask, int n, int r, NumberMask chosen, F& f) {
    if (r == 0) {
        f(chosen);
        return;
    }
    while (n >= r) {
        const NumberMask low = mask & (~mask + 1);
        mask ^= low;
        --n;
        Subsets(mask, n, r - 1, chosen | low, f);
    }
}
} // namespace detail

// Calls f(subset) for every r-subset of the bits of `mask`.
template <typename F> void ForEachSubset(NumberMask mask, int r, F&& f) {
    if (r >= 0)
        detail::Subsets(mask, std::popcount(mask), r, 0, f);
}

} // namespace tarvelo
