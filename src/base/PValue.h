#pragma once

#include <string>

namespace tarvelo {

inline constexpr double SignificanceLevel = 0.05;

// A p-value as the reports write it: "p = 0.012", a dot and at least two significant digits,
// more where fewer would put the written value on the other side of SignificanceLevel than p
// (0.0502 is written 0.0502, not 0.050); never 0, and "p < 0.000001" below a millionth.
std::string FormatP(double p);
// The same number without "p = " ("< 0.000001" below a millionth), for a probability that is
// not a check's p-value.
std::string FormatProbability(double p);
inline constexpr double SmallestWrittenP = 1e-6;

} // namespace tarvelo
