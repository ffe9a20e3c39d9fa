#pragma once

#include "base/UInt128.h"

#include <cstdint>

namespace tarvelo {

// C(n, r); 0 when r < 0 or r > n; `cap` + 1 once it is known to exceed `cap`. Each step
// divides before it multiplies and the partial values only grow towards the result, so nothing
// larger than the result has to fit: exact for every n up to 127.
constexpr UInt128 WideBinomial(int n, int r, UInt128 cap = ~UInt128{0} - 1) {
    if (r < 0 || r > n)
        return 0;
    r = r < n - r ? r : n - r;
    UInt128 result = 1;
    for (int i = 0; i < r; ++i) {
        // result x (n - i) is a multiple of i + 1, and result / g shares no factor with
        // (i + 1) / g, so (i + 1) / g divides n - i.
        const auto next = static_cast<UInt128>(i + 1);
        UInt128 g = result, b = next;
        while (b != 0) {
            const UInt128 rest = g % b;
            g = b;
            b = rest;
        }
        const UInt128 left = result / g;
        const UInt128 factor = static_cast<UInt128>(n - i) / (next / g);
        if (left > cap / factor)
            return cap + 1;
        result = left * factor;
    }
    return result;
}

// The same, held at UINT64_MAX when it does not fit 64 bits.
constexpr std::uint64_t Binomial(int n, int r) {
    const UInt128 value = WideBinomial(n, r, UInt128{UINT64_MAX} - 1);
    return static_cast<std::uint64_t>(value);
}

} // namespace tarvelo
