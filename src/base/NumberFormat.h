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

} // namespace tarvelo
