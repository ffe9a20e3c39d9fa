// FormatFixed2's integer path against the C library's conversion it replaces.
#include "base/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace tarvelo::test {
namespace {

void ExpectSameText(long double value) {
    ASSERT_EQ(FormatFixed2(value), FormatFixed2Reference(value))
        << std::hexfloat << static_cast<double>(value) << " (long double " << value << ")";
}

// Where the two decimals turn: every x.xx5 and its neighbours, the values whose 19th digit is
// an exact 5 (the 18-digit rounding of the C library goes to even there, and can carry into the
// third decimal), and the edges of the integer path.
TEST(NumberFormatTest, IntegerPathMatchesTheLibraryAtTheTurningPoints) {
    std::vector<long double> values = {1, 10000, 9999.995L, 99.995, 12.125, 6.665, 100, 33.335};
    for (int cents = 100; cents < 1000000; cents += 997) {
        const double half = (cents + 0.5) / 100;
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1e9));
        const long double wide = (cents + 0.5L) / 100;
        values.push_back(wide);
        values.push_back(std::nextafter(wide, 0.0L));
        values.push_back(std::nextafter(wide, 1e9L));
    }
    // 1 + k / 2^18 has 19 significant digits, the last a 5.
    for (int k = 1; k < 4096; k += 2)
        values.push_back(1 + std::ldexp(static_cast<double>(k), -18));
    // 5 + k / 2^16: the same with one digit fewer after the point, above the first decade.
    for (int k = 1; k < 4096; k += 2)
        values.push_back(std::ldexp(5.0, 0) + std::ldexp(static_cast<double>(k), -16));
    for (const long double value : values)
        ExpectSameText(value);
}

TEST(NumberFormatTest, IntegerPathMatchesTheLibraryOnRandomValues) {
    std::mt19937_64 random(2);
    std::uniform_real_distribution<double> efficiency(0.5, 120.0);
    std::uniform_real_distribution<double> wide(0.5, 12000.0);
    for (int i = 0; i < 100000; ++i) {
        ExpectSameText(efficiency(random));
        ExpectSameText(wide(random));
        // Every bit of a 64-bit significand in play.
        ExpectSameText(std::ldexp(static_cast<long double>(random() | 1ULL << 63),
                                  -63 + static_cast<int>(random() % 14)));
    }
}

// Values the integer path leaves to the library keep its text.
TEST(NumberFormatTest, OtherValuesKeepTheLibrarysText) {
    const std::pair<long double, const char*> cases[] = {
        {0, "0.00"},
        {-0.0L, "0.00"},
        {0.005, "0.01"},
        {0.994999, "0.99"},
        {-1.5, "-1.50"},
        {-0.001, "0.00"},
        {12345.678, "12345.68"},
        {1e20L, "100000000000000000000.00"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FormatFixed2(value), text) << value;
}

} // namespace
} // namespace tarvelo::test
