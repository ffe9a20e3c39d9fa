#pragma once

#include <cstdint>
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

namespace tarvelo {

// The numbers of the texts a player reads in the desktop program's workspace (the reports keep
// the formats above): digits in groups of three split by a blank from four digits on
// ("292 201 338", "1 000", "999"), a decimal comma.
std::string GroupedInteger(std::int64_t value);
// `decimals` places after the comma: CommaFixed(1234.5, 2) is "1 234,50".
std::string CommaFixed(double value, int decimals);
// `digits` significant digits, none after the comma that the integer part already gives:
// CommaSignificant(0.00012284, 4) is "0,0001228", CommaSignificant(8145060.2, 4) "8 145 060".
std::string CommaSignificant(double value, int digits);
// A chance as "1 к N" from its probability: a whole N from 100 on, else to hundredths below 10
// and tenths below 100; with a simulation's standard error of p, N only to the digits that error
// leaves (two of its own). "—" for a probability of 0.
std::string OneIn(double p, double error = 0);

} // namespace tarvelo
