/*
 * Writes a number with two decimals by rounding its decimal digits as text, with halves going away
 * from zero: 0.125 becomes 0.13.
 */
#include "backtest/NumberFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tarvelo {

std::string FormatFixed2(long double value) {
    // The digit loop below stops only at an 'e', which the text of a NaN or an infinity lacks.
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";

    // 18 significant digits: "[-]d.ddddddddddddddddde[+-]XX"; the C library does not depend
    // on the locale for this conversion's digits, and the point is not kept.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17Le", value);
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    std::string digits;
    for (; *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits += *p;
    const int exponent = std::atoi(p + 1);

    // digits[0..pointPos) stand before the decimal point.
    int pointPos = exponent + 1;
    // Zeros are put in front until one digit stands before the point: 0.05 has exponent -2, gets
    // two zeros and starts "005".
    if (pointPos <= 0) {
        digits.insert(0, static_cast<size_t>(1 - pointPos), '0');
        pointPos = 1;
    }
    const size_t keep = static_cast<size_t>(pointPos) + 2;
    if (digits.size() < keep + 1)
        digits.append(keep + 1 - digits.size(), '0');
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
    // The carry runs left through the nines: 99.999 keeps "9999", which turns to "0000" and gains
    // a leading 1, giving 100.00.
    if (roundUp) {
        size_t i = keep;
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0)
            digits.insert(0, 1, '1');
        else
            ++digits[i - 1];
    }
    size_t lead = 0;
    while (lead + 3 < digits.size() && digits[lead] == '0')
        ++lead;
    digits.erase(0, lead);
    std::string text = digits.substr(0, digits.size() - 2) + "." + digits.substr(digits.size() - 2);
    // A negative value that rounds to zero loses its sign: -0.001 gives 0.00.
    if (negative && text.find_first_not_of("0.") != std::string::npos)
        text.insert(0, 1, '-');
    return text;
}

} // namespace tarvelo
