#include "base/PValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvelo {

std::string FormatProbability(double p) {
    // Below a millionth the digits tell a player nothing more, and a long run of zeros reads
    // as 0; the bound is written instead, which also covers a value that rounding took to 0.
    if (!(p >= SmallestWrittenP))
        return "< 0.000001";
    p = std::min(p, 1.0);
    // Two significant digits of the value as it will be rounded: 0.000999 is written 0.0010.
    char text[32];
    std::snprintf(text, sizeof text, "%.1e", p);
    const double rounded = std::strtod(text, nullptr);
    int decimals = 2;
    if (rounded < 0.1)
        decimals = 1 - static_cast<int>(std::floor(std::log10(rounded)));
    std::snprintf(text, sizeof text, "%.*f", decimals, p);
    // 0.0502 is not 0.050: a value on the far side of the level from p gets the digits that
    // put it back on p's side, so that the number read never contradicts the verdict.
    const bool below = p <= SignificanceLevel;
    while ((std::strtod(text, nullptr) <= SignificanceLevel) != below && decimals < 20)
        std::snprintf(text, sizeof text, "%.*f", ++decimals, p);
    return text;
}

std::string FormatP(double p) {
    const std::string number = FormatProbability(p);
    return number.starts_with('<') ? "p " + number : "p = " + number;
}

} // namespace tarvelo
