#pragma once

#include <string>

namespace tarvelo {

// Fixed point with two decimals and "." whatever the locale: the value is first written with 18
// significant digits, then cut after the second decimal, rounding half away from zero
// (12.125 -> 12.13, 6.666.. -> 6.67, 100 -> 100.00).
std::string FormatFixed2(long double value);

// The same text through the C library's conversion, for every value: FormatFixed2 takes this
// path outside 1..10000 and its own exact integer arithmetic inside.
std::string FormatFixed2Reference(long double value);

// Four decimals through the C library ("%.4f"): amounts per draw can be a fraction of the
// smallest coin.
std::string Fixed4(double value);

// A percentage with two decimals and a blank before the sign: "12.50 %", as the charts write it.
std::string Percent(double value);
// A share of a whole with two decimals and no blank, as the tickets' reports write it: "12.50%";
// "-" when the whole is not positive.
std::string PercentOf(double part, double whole);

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
