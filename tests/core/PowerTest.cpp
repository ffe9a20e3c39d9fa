#include "significance/Power.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

namespace tarvelo {
namespace {

// z(0.975) + z(0.8), from the normal table.
constexpr double Spread = 1.959964 + 0.841621;

// A number named in advance: the figures a player is quoted for 6 of 49, 53 % on 200 draws and
// 12 % on 3,757, by the normal law of its count.
TEST(PowerTest, NumberNamedInAdvanceIsSeenFromTheQuotedBias) {
    struct Case {
        std::int32_t k, n;
        std::int64_t draws;
        long percent;
    };
    for (const Case c : {Case{6, 49, 200, 53}, Case{6, 49, 3757, 12}, Case{20, 80, 100000, 2}}) {
        SCOPED_TRACE(c.draws);
        const double bias = DetectableNumberBias(c.k, c.n, c.draws);
        EXPECT_NEAR(bias, Spread * std::sqrt((c.n - c.k) / (double(c.k) * double(c.draws))), 1e-5);
        EXPECT_EQ(std::lround(100 * bias), c.percent);
    }
}

// The exact binomial chance that the two-sided test of one number's count rejects when the
// number comes out `bias` more often: near 80 % once the count is large.
double ExactNumberPower(int k, int n, int draws, double bias) {
    const double p0 = double(k) / n, p1 = p0 * (1 + bias);
    const double mean = draws * p0, sigma = std::sqrt(draws * p0 * (1 - p0));
    double power = 0;
    for (int c = 0; c <= draws; ++c) {
        if (std::abs(c - mean) <= 1.959964 * sigma)
            continue;
        power += std::exp(std::lgamma(draws + 1.0) - std::lgamma(c + 1.0) -
                          std::lgamma(draws - c + 1.0) + c * std::log(p1) +
                          (draws - c) * std::log(1 - p1));
    }
    return power;
}

TEST(PowerTest, NumberBiasGivesItsPowerByTheExactLawOfTheCount) {
    EXPECT_NEAR(ExactNumberPower(6, 49, 3757, DetectableNumberBias(6, 49, 3757)), 0.8, 0.02);
    // On 200 draws the count's normal law is rougher: the quoted bias is a little optimistic.
    const double few = ExactNumberPower(6, 49, 200, DetectableNumberBias(6, 49, 200));
    EXPECT_GT(few, 0.7);
    EXPECT_LT(few, 0.85);
}

// The frequency check over all numbers, simulated: a drum that gives number 1 the bias (the
// others evenly less), the corrected chi-squared against its 95 % point for 48 degrees of
// freedom (65.171, from the table). It rejects in about 80 % of the histories.
TEST(PowerTest, FrequencyBiasIsSeenByTheChiSquaredCheckFourTimesInFive) {
    const int k = 6, n = 49, draws = 1000, histories = 1000;
    const double bias = DetectableFrequencyBias(k, n, draws);
    // Far above one number named in advance: the check looks at 49 at once.
    EXPECT_GT(bias, 1.5 * DetectableNumberBias(k, n, draws));
    const double first = double(k) / n * (1 + bias);
    ASSERT_LT(first, 1.0);
    std::mt19937_64 generator(17);
    std::uniform_real_distribution<double> uniform(0, 1);
    int rejected = 0;
    for (int h = 0; h < histories; ++h) {
        std::vector<int> counts(static_cast<size_t>(n) + 1, 0);
        std::vector<int> others(static_cast<size_t>(n - 1));
        std::iota(others.begin(), others.end(), 2);
        for (int d = 0; d < draws; ++d) {
            // Number 1 with its chance, the rest a fair choice among the others.
            const bool one = uniform(generator) < first;
            counts[1] += one;
            for (int c = 0; c < k - one; ++c) {
                std::uniform_int_distribution<int> pick(c, n - 2);
                std::swap(others[static_cast<size_t>(c)],
                          others[static_cast<size_t>(pick(generator))]);
                ++counts[static_cast<size_t>(others[static_cast<size_t>(c)])];
            }
        }
        const double expected = double(draws) * k / n;
        double x2 = 0;
        for (int x = 1; x <= n; ++x)
            x2 += (counts[static_cast<size_t>(x)] - expected) *
                  (counts[static_cast<size_t>(x)] - expected) / expected;
        rejected += x2 * (n - 1) / (n - k) > 65.171;
    }
    // 1,000 histories: a standard error of 0.013.
    EXPECT_NEAR(rejected / double(histories), 0.8, 0.045);
}

// The repeats check: the mean and variance of the numbers two draws share, counted over every
// pair of draws of 3 of 9.
TEST(PowerTest, RepeatsChangeFollowsTheSharedCountOfEveryPairOfDraws) {
    std::vector<std::uint32_t> draws;
    for (std::uint32_t mask = 0; mask < (1u << 9); ++mask)
        if (std::popcount(mask) == 3)
            draws.push_back(mask);
    double sum = 0, squares = 0;
    for (const std::uint32_t a : draws)
        for (const std::uint32_t b : draws) {
            const int shared = std::popcount(a & b);
            sum += shared;
            squares += shared * shared;
        }
    const double pairs = double(draws.size()) * double(draws.size());
    const double mean = sum / pairs, variance = squares / pairs - mean * mean;
    for (const std::int64_t d : {2, 200, 5000}) {
        SCOPED_TRACE(d);
        EXPECT_NEAR(DetectableRepeatsChange(3, 9, d),
                    Spread * std::sqrt(variance / double(d - 1)) / mean, 1e-6);
    }
    EXPECT_TRUE(std::isinf(DetectableRepeatsChange(3, 9, 1)));
}

} // namespace
} // namespace tarvelo
