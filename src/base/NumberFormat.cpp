#include "base/NumberFormat.h"

#include "base/UInt128.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tarvelo {

std::string FormatFixed2Reference(long double value) {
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
    if (pointPos <= 0) {
        digits.insert(0, static_cast<size_t>(1 - pointPos), '0');
        pointPos = 1;
    }
    const size_t keep = static_cast<size_t>(pointPos) + 2;
    if (digits.size() < keep + 1)
        digits.append(keep + 1 - digits.size(), '0');
    const bool roundUp = digits[keep] >= '5';
    digits.resize(keep);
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
    if (negative && text.find_first_not_of("0.") != std::string::npos)
        text.insert(0, 1, '-');
    return text;
}

std::string FormatFixed2(long double value) {
    // Every efficiency the grids show lies here; anything else takes the C library's path.
    if (!(value >= 1 && value < 10000))
        return FormatFixed2Reference(value);

    // value = m / 2^q exactly, with the whole 64-bit significand in m.
    int exponent = 0;
    const long double fraction = std::frexp(value, &exponent); // [0.5, 1) x 2^exponent, 1..14
    const auto m = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
    const int q = 64 - exponent;
    const std::uint64_t whole = m >> q;
    const int digitsBefore = whole < 10 ? 1 : whole < 100 ? 2 : whole < 1000 ? 3 : 4;
    constexpr std::uint64_t Pow10[] = {1,
                                       10,
                                       100,
                                       1000,
                                       10000,
                                       100000,
                                       1000000,
                                       10000000,
                                       100000000,
                                       1000000000,
                                       10000000000,
                                       100000000000,
                                       1000000000000,
                                       10000000000000,
                                       100000000000000,
                                       1000000000000000,
                                       10000000000000000,
                                       100000000000000000};

    // The 18 significant digits the C library writes: value x 10^(18 - d) rounded to an integer,
    // an exact half to even. Below 2^121, so the product is exact.
    const UInt128 product = UInt128{m} * Pow10[18 - digitsBefore];
    UInt128 digits = product >> q;
    const UInt128 rest = product & ((UInt128{1} << q) - 1);
    const UInt128 half = UInt128{1} << (q - 1);
    if (rest > half || (rest == half && (digits & 1) != 0))
        ++digits;

    // Cut after the second decimal, rounding half up on the digit that follows.
    const std::uint64_t scale = Pow10[16 - digitsBefore];
    std::uint64_t cents = static_cast<std::uint64_t>(digits / scale);
    if (static_cast<std::uint64_t>(digits % scale) >= scale / 2)
        ++cents;

    char buffer[32];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, cents / 100).ptr;
    *end++ = '.';
    *end++ = static_cast<char>('0' + cents % 100 / 10);
    *end++ = static_cast<char>('0' + cents % 10);
    return std::string(buffer, end);
}

std::string Fixed4(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

std::string Percent(double value) {
    return FormatFixed2(value) + " %";
}

std::string PercentOf(double part, double whole) {
    return whole > 0 ? FormatFixed2(100 * part / whole) + "%" : "-";
}

} // namespace tarvelo

namespace tarvelo {

namespace {

// Groups the digits of "[-]ddddd[.ddd]", the point becoming a comma.
std::string Grouped(const std::string& plain) {
    const size_t start = plain.starts_with('-') ? 1 : 0;
    const size_t point = plain.find('.');
    const size_t end = point == std::string::npos ? plain.size() : point;
    std::string whole = plain.substr(start, end - start);
    if (whole.size() >= 4)
        for (size_t at = whole.size() - 3; at > 0; at = at > 3 ? at - 3 : 0)
            whole.insert(at, " ");
    std::string text = plain.substr(0, start) + whole;
    if (point != std::string::npos)
        text += "," + plain.substr(point + 1);
    // "-0,00" is 0 to a reader.
    if (start == 1 && text.find_first_of("123456789") == std::string::npos)
        text.erase(0, 1);
    return text;
}

} // namespace

std::string GroupedInteger(std::int64_t value) {
    return Grouped(std::to_string(value));
}

std::string CommaFixed(double value, int decimals) {
    char text[400];
    std::snprintf(text, sizeof text, "%.*f", std::max(decimals, 0), value);
    return Grouped(text);
}

std::string CommaSignificant(double value, int digits) {
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? "0" : CommaFixed(value, 0);
    const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    return CommaFixed(value, std::clamp(digits - 1 - magnitude, 0, 40));
}

std::string OneIn(double p, double error) {
    if (!(p > 0))
        return "—";
    const double n = 1 / p;
    if (error > 0) {
        // 1 / p strays by about error / p^2: its two leading digits are the last shown.
        const int place = static_cast<int>(std::floor(std::log10(error / (p * p)))) - 1;
        if (place > 0) {
            const double unit = std::pow(10.0, place);
            return "1 к " + GroupedInteger(std::llround(std::round(n / unit) * unit));
        }
        return "1 к " + CommaFixed(n, std::min(-place, n < 10 ? 2 : n < 100 ? 1 : 0));
    }
    if (n >= 100)
        return "1 к " + GroupedInteger(std::llround(n));
    return "1 к " + CommaFixed(n, n < 10 ? 2 : 1);
}

} // namespace tarvelo
