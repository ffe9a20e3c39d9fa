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

} // namespace tarvelo
