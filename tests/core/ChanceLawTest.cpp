#include "significance/ChanceLaw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

namespace tarvelo {
namespace {

// Every K-subset of 1..N as a bit mask, the forecast being the numbers 1..M.
std::vector<double> BruteHitsLaw(int n, int k, int m) {
    std::vector<double> law(static_cast<size_t>(std::min(k, m)) + 1, 0.0);
    const std::uint32_t forecast = (1u << m) - 1;
    int draws = 0;
    for (std::uint32_t draw = 0; draw < (1u << n); ++draw) {
        if (std::popcount(draw) != k)
            continue;
        ++draws;
        law[static_cast<size_t>(std::popcount(draw & forecast))] += 1;
    }
    for (double& p : law)
        p /= draws;
    return law;
}

struct LotteryCase {
    const char* name;
    int n, k, m;
};

class HitsLawTest : public testing::TestWithParam<LotteryCase> {};

TEST_P(HitsLawTest, MatchesEveryDrawCounted) {
    const LotteryCase& c = GetParam();
    const std::vector<double> expected = BruteHitsLaw(c.n, c.k, c.m);
    const std::vector<double> law = HitsLaw(c.n, c.k, c.m);
    ASSERT_EQ(law.size(), expected.size());
    for (size_t h = 0; h < law.size(); ++h)
        EXPECT_NEAR(law[h], expected[h], 1e-14) << "h = " << h;
}

INSTANTIATE_TEST_SUITE_P(Tiny, HitsLawTest,
                         testing::Values(LotteryCase{"n6k2m3", 6, 2, 3},
                                         LotteryCase{"n10k4m7", 10, 4, 7},
                                         LotteryCase{"n12k5m1", 12, 5, 1},
                                         LotteryCase{"n12k5m12", 12, 5, 12},
                                         LotteryCase{"n9k6m8", 9, 6, 8}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TotalHitsLawTest, ConvolutionMatchesEveryPairOfDraws) {
    // Two draws of 2 from 6, forecasts of 3 and then 4 numbers.
    const std::vector<double> first = BruteHitsLaw(6, 2, 3);
    const std::vector<double> second = BruteHitsLaw(6, 2, 4);
    std::vector<double> expected(first.size() + second.size() - 1, 0.0);
    for (size_t a = 0; a < first.size(); ++a)
        for (size_t b = 0; b < second.size(); ++b)
            expected[a + b] += first[a] * second[b];
    const std::vector<std::int32_t> sizes{3, 4};
    const std::vector<double> law = TotalHitsLaw(6, 2, sizes);
    ASSERT_EQ(law.size(), expected.size());
    for (size_t h = 0; h < law.size(); ++h)
        EXPECT_NEAR(law[h], expected[h], 1e-14);
    EXPECT_NEAR(UpperTail(law, 3), expected[3] + expected[4], 1e-14);
}

TEST(TotalHitsLawTest, RepeatedSquaringEqualsDrawByDraw) {
    const std::vector<std::int32_t> sizes(37, 9);
    const std::vector<double> byDraw = TotalHitsLaw(45, 6, sizes);
    const std::vector<double> squared = TotalHitsLaw(45, 6, 9, 37);
    ASSERT_EQ(byDraw.size(), squared.size());
    for (size_t h = 0; h < byDraw.size(); ++h)
        EXPECT_NEAR(byDraw[h], squared[h], 1e-15);
}

// A long history's law keeps only where its mass is, and every tail a report can print stays the
// whole law's: 1,000 draws of 6 of 49, convolved draw by draw.
TEST(TotalHitsLawTest, TrimmedLawKeepsEveryTailOfTheWholeOne) {
    const std::vector<std::int32_t> sizes(1000, 6);
    const std::vector<double> whole = TotalHitsLaw(49, 6, sizes);
    const ShiftedLaw trimmed = TrimmedTotalHitsLaw(49, 6, 6, 1000);
    EXPECT_LT(trimmed.P.size() * 4, whole.size());
    for (std::int64_t observed = 0; observed < static_cast<std::int64_t>(whole.size());
         observed += 7) {
        SCOPED_TRACE(observed);
        const double tail = UpperTail(whole, observed);
        const double kept = UpperTail(trimmed.P, observed - trimmed.Offset);
        // Small tails to nine digits; near 1, the sum's own rounding.
        EXPECT_NEAR(kept, tail, tail < 0.5 ? 1e-17 + 1e-9 * tail : 1e-12);
    }
}

TEST(EfficiencyBandTest, EdgesAreTheTwoAndAHalfAndNinetySevenAndAHalfPercentPoints) {
    // 2 draws of 2 from 7, a forecast of 2: one draw hits 0, 1, 2 with 10, 10, 1 in 21, two draws
    // 0..4 with 100, 200, 120, 20, 1 in 441. P(<= 2) = 420/441 = 0.952 falls short of 97.5 %,
    // P(<= 3) = 0.998 reaches it: the upper edge is 3 hits in 4 tries, 75 %.
    const ChanceBand band = EfficiencyBand(7, 2, 2, 2);
    EXPECT_DOUBLE_EQ(band.Low, 0);
    EXPECT_DOUBLE_EQ(band.High, 75);
    // 1 draw of 6 from 8, a forecast of 4: 2, 3, 4 hits with 6, 16, 6 in 28. P(<= 2) = 0.214.
    const ChanceBand narrow = EfficiencyBand(8, 6, 4, 1);
    EXPECT_DOUBLE_EQ(narrow.Low, 50);
    EXPECT_DOUBLE_EQ(narrow.High, 100);
}

TEST(EfficiencyBandTest, HoldsTheTheoreticalEfficiencyAndNarrowsWithMoreDraws) {
    const ChanceBand few = EfficiencyBand(80, 20, 10, 5);
    const ChanceBand many = EfficiencyBand(80, 20, 10, 150);
    EXPECT_LT(few.Low, 25.0);
    EXPECT_GT(few.High, 25.0);
    EXPECT_LT(few.Low, many.Low);
    EXPECT_GT(few.High, many.High);
    EXPECT_LT(many.Low, 25.0);
    EXPECT_GT(many.High, 25.0);
}

} // namespace
} // namespace tarvelo
