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

// The law of the hits of a forecast of m numbers in one draw of k of n, tilted by t per hit
// (a drum that favours the forecast's numbers): P(h) is the hypergeometric term times t^h.
std::vector<double> TiltedHits(int k, int n, int m, double t) {
    std::vector<double> law(static_cast<size_t>(std::min(k, m)) + 1, 0.0);
    double total = 0;
    for (int h = std::max(0, k - (n - m)); h <= std::min(k, m); ++h) {
        const double ways = std::lgamma(m + 1.0) - std::lgamma(h + 1.0) - std::lgamma(m - h + 1.0) +
                            std::lgamma(n - m + 1.0) - std::lgamma(k - h + 1.0) -
                            std::lgamma(n - m - k + h + 1.0);
        law[static_cast<size_t>(h)] = std::exp(ways + h * std::log(t));
        total += law[static_cast<size_t>(h)];
    }
    for (double& p : law)
        p /= total;
    return law;
}

// The tilt whose mean share of hits is the chance k/n times (1 + edge), by bisection.
std::vector<double> LawWithEdge(int k, int n, int m, double edge) {
    const double target = m * double(k) / n * (1 + edge);
    double low = -10, high = 10;
    for (int step = 0; step < 100; ++step) {
        const double mid = (low + high) / 2;
        const std::vector<double> law = TiltedHits(k, n, m, std::exp(mid));
        double mean = 0;
        for (size_t h = 0; h < law.size(); ++h)
            mean += double(h) * law[h];
        (mean < target ? low : high) = mid;
    }
    return TiltedHits(k, n, m, std::exp(low));
}

std::discrete_distribution<int> Hits(const std::vector<double>& law) {
    return std::discrete_distribution<int>(law.begin(), law.end());
}

// The searched forecast's edge: on a drum tilted to give the forecast's numbers that edge, the
// share of hits passes the critical share (chance plus a few of its standard errors, as a
// search's 95 % point does) in about 80 % of the histories.
TEST(PowerTest, ForecastEdgePassesTheCriticalShareFourTimesInFive) {
    struct Case {
        int size, draws;
        double sigmas; // the critical share above chance, in standard errors at chance
    };
    const int k = 6, n = 49, histories = 4000;
    const double chance = double(k) / n;
    std::mt19937_64 generator(33);
    for (const Case c : {Case{10, 200, 1.645}, Case{5, 60, 2.5}, Case{20, 1000, 3.0}}) {
        SCOPED_TRACE(c.size);
        const double sigma =
            std::sqrt(chance * (1 - chance) * (n - c.size) / ((n - 1.0) * c.size * c.draws));
        const double critical = chance + c.sigmas * sigma;
        const double edge = DetectableForecastEdge(k, n, c.size, c.draws, critical);
        std::discrete_distribution<int> law = Hits(LawWithEdge(k, n, c.size, edge));
        int passed = 0;
        for (int h = 0; h < histories; ++h) {
            long hits = 0;
            for (int d = 0; d < c.draws; ++d)
                hits += law(generator);
            passed += double(hits) / (double(c.size) * c.draws) >= critical;
        }
        // 4,000 histories: a standard error of 0.006; the share's law is discrete and skewed.
        EXPECT_NEAR(passed / double(histories), 0.8, 0.04);
    }
}

// A series of forecasts of changing sizes, one of four looked at together: the two-sided test of
// its total at Sidak's level 1 - 0.95^(1/4) = 0.01274 (z = 2.492, from the table) rejects about
// 80 % of the histories whose numbers come out the edge more often, or less.
TEST(PowerTest, SeriesEdgeIsSeenEitherWayAtTheLevelOfFourSeries) {
    const int k = 6, n = 45, histories = 3000;
    const double chance = double(k) / n;
    std::vector<std::int32_t> sizes;
    for (int d = 0; d < 197; ++d)
        sizes.push_back(d % 3 == 0 ? 4 : 11);
    double mean = 0, variance = 0;
    for (const int m : sizes) {
        mean += m * chance;
        variance += m * chance * (1 - chance) * (n - m) / (n - 1.0);
    }
    const double edge = DetectableSeriesEdge(k, n, sizes, 4);
    std::mt19937_64 generator(4);
    for (const double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        std::discrete_distribution<int> four = Hits(LawWithEdge(k, n, 4, sign * edge));
        std::discrete_distribution<int> eleven = Hits(LawWithEdge(k, n, 11, sign * edge));
        int rejected = 0;
        for (int h = 0; h < histories; ++h) {
            long total = 0;
            for (const int m : sizes)
                total += m == 4 ? four(generator) : eleven(generator);
            rejected += std::abs(double(total) - mean) > 2.492 * std::sqrt(variance);
        }
        EXPECT_NEAR(rejected / double(histories), 0.8, 0.04);
    }
    // Forecasts of one number each, one series: the number named in advance.
    const std::vector<std::int32_t> ones(3757, 1);
    EXPECT_NEAR(DetectableSeriesEdge(6, 49, ones, 1), Spread * std::sqrt(43 / (6.0 * 3757)), 1e-5);
}

} // namespace
} // namespace tarvelo
