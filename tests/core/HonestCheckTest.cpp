// The checks against chance, held to what their reports claim: ties compared as fractions, the
// global search's floor, the printed p on the side of its verdict, the summary's correction,
// and the verdicts calibrated on fair histories from a generator of this file's own.
#include "support/TestSupport.h"

#include "backtest/BacktestCommands.h"
#include "backtest/Replay.h"
#include "backtest/Selection.h"
#include "significance/Check.h"
#include "significance/Messages.h"
#include "significance/Randomness.h"
#include "significance/Significance.h"
#include "significance/Summary.h"
#include "significance/WalkForward.h"
#include "stats/Ranking.h"
#include "textio/TextCodec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

constexpr RuleId AllRules[] = {RuleId::Minimum, RuleId::Maximum, RuleId::Staleness};

// A fair lottery of this file's own: a partial Fisher-Yates over 1..N, each pick by rejection
// from the raw 64-bit output, so nothing of the program's generator is shared.
class FairLottery {
  public:
    explicit FairLottery(std::uint64_t seed) : engine_(seed * 0x9E3779B97F4A7C15ULL + 12345) {}

    std::unique_ptr<DrawArchive> History(int k, int n, int draws) {
        auto archive = std::make_unique<DrawArchive>();
        archive->K = k;
        archive->N = n;
        archive->DrawCount = draws;
        for (int r = 1; r <= draws; ++r) {
            std::vector<int> pool(static_cast<size_t>(n));
            std::iota(pool.begin(), pool.end(), 1);
            tyr& row = archive->Rows[static_cast<size_t>(r)];
            row.DrawNo = r;
            for (int c = 0; c < k; ++c) {
                const auto pick = static_cast<size_t>(c) + Below(static_cast<std::uint64_t>(n - c));
                std::swap(pool[static_cast<size_t>(c)], pool[pick]);
                row.Numbers[static_cast<size_t>(c + 1)] = pool[static_cast<size_t>(c)];
            }
        }
        return archive;
    }

  private:
    std::uint64_t Below(std::uint64_t bound) {
        const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
        for (;;) {
            const std::uint64_t x = engine_();
            if (x < limit)
                return x % bound;
        }
    }
    std::mt19937_64 engine_;
};

// Hits of the top `size` numbers of `rule` over rows start..DrawCount, each ranking made anew
// from the rows before its row: the literal reading of a back-test.
std::int64_t LiteralHits(const DrawArchive& a, RankingRule rule, int start, int size) {
    std::int64_t hits = 0;
    for (int r = start; r <= a.DrawCount; ++r) {
        const Ranking ranking = rule(a, r - 1);
        const tyr& row = a.Rows[static_cast<size_t>(r)];
        for (int i = 1; i <= size; ++i)
            hits += std::count(row.Numbers.begin() + 1, row.Numbers.begin() + 1 + a.K,
                               ranking.Numbers[static_cast<size_t>(i)]) > 0;
    }
    return hits;
}

// a >= b for hits / (size x draws): equal when their reduced fractions are; otherwise apart by
// at least 1 / (MaxN x MaxRows)^2, far beyond the rounding of a long double quotient.
bool AtLeast(const ExactEfficiency& a, const ExactEfficiency& b) {
    const auto reduced = [](const ExactEfficiency& e) {
        const std::int64_t whole = std::int64_t{e.Size} * e.Draws;
        const std::int64_t divisor = std::gcd(e.Hits, whole);
        return std::pair{e.Hits / divisor, whole / divisor};
    };
    if (reduced(a) == reduced(b))
        return true;
    return static_cast<long double>(a.Hits) / (std::int64_t{a.Size} * a.Draws) >
           static_cast<long double>(b.Hits) / (std::int64_t{b.Size} * b.Draws);
}

// E over `draws` draws as the engine forms it: each draw's hits / M x 100, summed in order.
double EngineMean(const std::vector<int>& hitsByDraw, int size) {
    double sum = 0;
    for (const int hits : hitsByDraw)
        sum = AddEfficiency(sum, DrawEfficiency(hits, size));
    return MeanEfficiency(sum, static_cast<std::int32_t>(hitsByDraw.size()));
}

// ---- ties

// 1600/101 % reached with one number (16 hits of 101) and with three (48 hits of 303): equal as
// fractions, apart as the engine's doubles. Whatever the double order, the count is exact.
TEST(ExactTieTest, EqualFractionsCountAsATieWhateverTheirDoubles) {
    const std::vector<int> one = [] {
        std::vector<int> hits(101, 0);
        std::fill(hits.begin(), hits.begin() + 16, 1);
        return hits;
    }();
    // Some order of 48 single hits among 101 draws of three numbers lands below the other.
    std::vector<int> three(101, 0);
    std::fill(three.begin(), three.begin() + 48, 1);
    double threeMean = EngineMean(three, 3);
    const double oneMean = EngineMean(one, 1);
    for (int shift = 0; shift < 101 && threeMean >= oneMean; ++shift) {
        std::rotate(three.begin(), three.begin() + 1, three.end());
        threeMean = EngineMean(three, 3);
    }
    for (int twos = 1; twos <= 24 && threeMean >= oneMean; ++twos) {
        std::fill(three.begin(), three.end(), 0);
        std::fill(three.begin(), three.begin() + twos, 2);
        std::fill(three.begin() + twos, three.begin() + 48 - twos, 1);
        threeMean = EngineMean(three, 3);
    }
    ASSERT_LT(threeMean, oneMean) << "the fixture needs a pair whose doubles differ";

    SearchChanceRecord record;
    record.Observed = oneMean;
    record.ObservedExact = {16, 1, 101};
    record.Simulated = {threeMean, threeMean, oneMean};
    record.SimulatedExact = {{48, 3, 101}, {47, 3, 101}, {16, 1, 101}};
    record.Runs = 3;
    EXPECT_EQ(CountAtLeastObserved(record), 2); // the tie by M = 3 counts; 47 of 303 does not
    record.ObservedExact = {48, 3, 101};
    EXPECT_EQ(CountAtLeastObserved(record), 2);
}

// Tie-heavy lotteries: every choice's hits agree with a literal replay, and the count of each
// history against all the others with a count on whole fractions, where comparing the doubles
// loses ties.
TEST(ExactTieTest, ChoicesCarryTheirHitsAndCountsAgreeWithWholeFractions) {
    struct Case {
        int k, n, draws, start; // start 0: the global search
        int histories;
    };
    const Case cases[] = {{2, 5, 14, 0, 40}, {2, 6, 30, 9, 40}, {6, 45, 130, 100, 40}};
    int doublesWouldLose = 0;
    for (const Case& c : cases)
        for (const RuleId rule : AllRules) {
            FairLottery lottery(static_cast<std::uint64_t>(c.n * 1000 + c.start));
            std::vector<ExactEfficiency> exact;
            std::vector<double> doubles;
            for (int h = 0; h < c.histories; ++h) {
                const auto a = lottery.History(c.k, c.n, c.draws);
                const SearchChoice choice = c.start == 0
                                                ? ChooseGlobal(*a, RuleOf(rule))
                                                : ChooseFromStart(*a, RuleOf(rule), c.start);
                ASSERT_EQ(choice.Draws, c.draws - choice.StartRow + 1);
                ASSERT_EQ(choice.Hits, LiteralHits(*a, RuleOf(rule), choice.StartRow, choice.Size))
                    << c.n << " " << h;
                ASSERT_NEAR(choice.Efficiency,
                            100.0 * static_cast<double>(choice.Hits) / (choice.Size * choice.Draws),
                            1e-9);
                exact.push_back({choice.Hits, choice.Size, choice.Draws});
                doubles.push_back(choice.Efficiency);
            }
            for (size_t i = 0; i < exact.size(); ++i) {
                SearchChanceRecord record;
                record.Observed = doubles[i];
                record.ObservedExact = exact[i];
                std::int64_t expected = 0;
                std::int64_t byDoubles = 0;
                for (size_t j = 0; j < exact.size(); ++j) {
                    if (j == i)
                        continue;
                    record.Simulated.push_back(doubles[j]);
                    record.SimulatedExact.push_back(exact[j]);
                    expected += AtLeast(exact[j], exact[i]);
                    byDoubles += doubles[j] >= doubles[i];
                }
                EXPECT_EQ(CountAtLeastObserved(record), expected) << c.n << " " << i;
                doublesWouldLose += byDoubles < expected;
            }
        }
    // The fixture shows the fault that comparing doubles had.
    EXPECT_GT(doublesWouldLose, 0);
}

// The p of a significance run is recounted from its chart data alone, as a reader would.
class RecountTest : public InTempDir {};

TEST_F(RecountTest, ChartDataRecountsTheReportsCount) {
    WriteFile("draws.txt", ReadBytes(DataFile("lotto-5-36.txt")));
    for (const char* analysis :
         {"--start 150 draws.txt backtest-maximum", "draws.txt global-minimum"}) {
        const CliResult result =
            RunCli(std::string("-q --runs 300 --seed 3 --chart-data chart.tsv ") + analysis +
                       " significance",
                   dir / "stderr");
        ASSERT_EQ(result.status, 0) << result.err;
        std::istringstream chart(ReadBytes("chart.tsv"));
        std::string line;
        while (std::getline(chart, line) && line != "# exact: hits size draws") {
        }
        std::vector<ExactEfficiency> rows;
        ExactEfficiency e;
        while (chart >> e.Hits >> e.Size >> e.Draws)
            rows.push_back(e);
        ASSERT_EQ(rows.size(), 301u) << analysis;
        const auto atLeast = std::count_if(rows.begin() + 1, rows.end(),
                                           [&](const auto& s) { return AtLeast(s, rows[0]); });
        const std::string report = Cp1251ToUtf8(ReadBytes("znachim.txt"));
        EXPECT_NE(report.find("Историй с эффективностью не ниже найденной - " +
                              std::to_string(atLeast) + " из 300\r\n"),
                  std::string::npos)
            << report;
        EXPECT_NE(report.find("С учётом поиска: " + FormatP((1.0 + atLeast) / 301)),
                  std::string::npos);
    }
}

// ---- the floor of the global search

// Every history of a tiny lottery: the share whose global choice is 100 % is the floor exactly.
TEST(SearchFloorTest, EveryHistoryOfATinyLotteryAgreesWithTheFloor) {
    struct Case {
        int k, n, draws;
    };
    for (const Case c : {Case{2, 4, 4}, Case{1, 3, 5}, Case{2, 5, 4}}) {
        std::vector<std::vector<int>> subsets;
        for (int mask = 0; mask < (1 << c.n); ++mask)
            if (std::popcount(static_cast<unsigned>(mask)) == c.k) {
                std::vector<int> numbers;
                for (int x = 1; x <= c.n; ++x)
                    if (mask & (1 << (x - 1)))
                        numbers.push_back(x);
                subsets.push_back(numbers);
            }
        auto a = std::make_unique<DrawArchive>(MakeArchive(c.k, c.n, 1, {}));
        a->DrawCount = c.draws;
        std::int64_t total = 1;
        for (int d = 0; d < c.draws; ++d)
            total *= static_cast<std::int64_t>(subsets.size());
        const SearchFloor floor = GlobalSearchFloor(c.k, c.n);
        EXPECT_EQ(floor.Numerator * c.n * c.n, floor.Denominator * c.k * c.k); // (K/N)^2
        EXPECT_EQ(std::gcd(floor.Numerator, floor.Denominator), 1);
        for (const RuleId rule : AllRules) {
            std::int64_t perfect = 0;
            for (std::int64_t code = 0; code < total; ++code) {
                std::int64_t rest = code;
                for (int r = 1; r <= c.draws; ++r) {
                    const auto& s = subsets[static_cast<size_t>(rest % std::ssize(subsets))];
                    rest /= std::ssize(subsets);
                    std::copy(s.begin(), s.end(),
                              a->Rows[static_cast<size_t>(r)].Numbers.begin() + 1);
                }
                const SearchChoice choice = ChooseGlobal(*a, RuleOf(rule));
                perfect += choice.Hits == std::int64_t{choice.Size} * choice.Draws;
            }
            EXPECT_EQ(perfect * floor.Denominator, total * floor.Numerator)
                << c.k << " of " << c.n << ", rule " << static_cast<int>(rule);
        }
    }
}

// On fair histories of real sizes, the adjusted p of a global back-test never goes far below
// the floor, and the share of histories at 100 % matches it.
TEST(SearchFloorTest, SimulatedGlobalSearchesReachTheFloorAsOftenAsItSays) {
    struct Case {
        int k, n, draws, histories;
    };
    for (const Case c : {Case{6, 45, 12, 3000}, Case{20, 80, 8, 1500}}) {
        FairLottery lottery(static_cast<std::uint64_t>(c.n));
        const double floor = GlobalSearchFloor(c.k, c.n).P;
        int perfect = 0;
        for (int h = 0; h < c.histories; ++h) {
            const auto a = lottery.History(c.k, c.n, c.draws);
            const SearchChoice choice = ChooseGlobal(*a, RuleOf(AllRules[h % 3]));
            perfect += choice.Hits == std::int64_t{choice.Size} * choice.Draws;
        }
        // Binomial: within 4.5 standard deviations of the floor's count.
        const double mean = c.histories * floor;
        const double sd = std::sqrt(mean * (1 - floor));
        EXPECT_NEAR(perfect, mean, 4.5 * sd) << c.k << " of " << c.n;
    }
}

// ---- the printed p and its verdict

TEST(PrintedPTest, NeverOnTheOtherSideOfTheLevelFromItsVerdict) {
    const auto check = [](double p) {
        const std::string text = FormatP(p);
        ASSERT_TRUE(text.starts_with("p = ") || text.starts_with("p < ")) << text;
        const double read = std::strtod(text.c_str() + 4, nullptr);
        const bool rare = VerdictLine(p).find("нередко") == std::string::npos;
        EXPECT_EQ(read <= SignificanceLevel, rare) << p << " " << text;
        EXPECT_EQ(rare, p <= SignificanceLevel) << p;
        EXPECT_NE(VerdictLine(p).find(text), std::string::npos);
    };
    // Every p a significance run can give for up to 1000 runs, and the boundary itself.
    for (int runs = 1; runs <= 1000; ++runs)
        for (int atLeast = 0; atLeast <= runs; atLeast += runs > 200 ? 7 : 1)
            check((1.0 + atLeast) / (runs + 1));
    for (double p = 0.0490; p < 0.0510; p += 0.000013)
        check(p);
    for (const double p :
         {0.05, std::nextafter(0.05, 1.0), std::nextafter(0.05, 0.0), 0.0502, 0.05004, 0.04996})
        check(p);
    EXPECT_EQ(FormatP(0.0502), "p = 0.0502");
    EXPECT_EQ(FormatP(0.04996), "p = 0.050");
}

TEST(VerdictTest, WordsSayHowOftenChanceGivesTheResult) {
    EXPECT_EQ(VerdictLine(0.012),
              "Вывод: честная лотерея даёт такой результат редко (не чаще, чем в 5% историй), "
              "p = 0.012.");
    EXPECT_EQ(VerdictLine(0.3),
              "Вывод: такой результат честная лотерея даёт нередко (чаще, чем в 5% историй), "
              "p = 0.30.");
    // Against shuffled draws the verdict speaks of the order only.
    EXPECT_NE(ShuffledVerdictLine(0.5).find("порядок тиражей не добавляет"), std::string::npos);
    EXPECT_NE(ShuffledVerdictLine(0.5).find("о частотах чисел"), std::string::npos);
    EXPECT_NE(ShuffledVerdictLine(0.01).find("порядок тиражей к нему что-то добавляет"),
              std::string::npos);
    for (const double p : {0.01, 0.5})
        for (const std::string& line : {VerdictLine(p), ShuffledVerdictLine(p)}) {
            EXPECT_EQ(line.find("лучше случайного"), std::string::npos);
            EXPECT_EQ(line.find("объясняется случайностью"), std::string::npos);
        }
}

// ---- Holm's correction

TEST(HolmTest, HandWorkedAdjustments) {
    struct Case {
        std::vector<double> p, adjusted;
    };
    const Case cases[] = {
        {{0.5}, {0.5}},
        {{0.01, 0.04, 0.03}, {0.03, 0.06, 0.06}}, // 3 x 0.01; 2 x 0.03; 0.04 raised to 0.06
        {{0.9, 0.01}, {0.9, 0.02}},
        {{0.2, 0.2}, {0.4, 0.4}},
        {{0.6, 0.7}, {1, 1}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> got = HolmAdjusted(c.p);
        ASSERT_EQ(got.size(), c.adjusted.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], c.adjusted[i], 1e-15) << i;
    }
}

// ---- calibration on fair histories

// Binomial(n, 0.05) stays at or below this with probability above 0.999.
int UpperBoundAtFivePercent(int n) {
    const double mean = 0.05 * n;
    return static_cast<int>(std::ceil(mean + 3.1 * std::sqrt(mean * 0.95)));
}

class CalibrationTest : public InTempDir {};

// Each verdict, and the summary's correction over all of them, says "rare" on at most about 5 %
// of fair histories; without the correction, at least one of five checks does far more often.
TEST_F(CalibrationTest, VerdictsAndTheSummaryHoldTheLevelOnFairHistories) {
    constexpr int Histories = 240;
    constexpr int K = 5, N = 25, Draws = 24, Start = 13;
    FairLottery lottery(77);
    std::array<int, 6> rare{}; // three back-tests, shuffled, replay, randomness
    int anyRaw = 0;
    int anyHolm = 0;
    for (int h = 0; h < Histories; ++h) {
        const auto a = lottery.History(K, N, Draws);
        state->Archive = *a;
        state->FileLoaded = 1;
        state->ChecksRun.clear();
        const CheckSettings fair{.Runs = 99, .Seed = static_cast<std::uint64_t>(h + 1)};
        for (const RuleId rule : AllRules) {
            state->LastBacktest = {AnalysisKind::Backtest, rule, Start};
            RunCheck(PrepareSignificance, *state, window, fair);
        }
        CheckSettings shuffled = fair;
        shuffled.Shuffled = true;
        state->LastBacktest = {AnalysisKind::Backtest, RuleId::Maximum, Start};
        RunCheck(PrepareSignificance, *state, window, shuffled);
        // Every fair history of the replay's own ranking is a whole replay: 19 keep the test
        // quick and still let p reach 0.05 (1 in 20).
        CheckSettings replay = fair;
        replay.Runs = 19;
        RunCheck(PrepareWalkForward, *state, window, replay);
        // The randomness verdict's p, without the simulated range of its report.
        state->ChecksRun.push_back({"", MeasureRandomness(*a).OverallP});
        ASSERT_EQ(state->ChecksRun.size(), rare.size());

        std::vector<double> p;
        for (size_t i = 0; i < rare.size(); ++i) {
            p.push_back(state->ChecksRun[i].P);
            rare[i] += p.back() <= SignificanceLevel;
        }
        anyRaw += *std::min_element(p.begin(), p.end()) <= SignificanceLevel;
        const std::vector<double> holm = HolmAdjusted(p);
        anyHolm += *std::min_element(holm.begin(), holm.end()) <= SignificanceLevel;
    }
    for (size_t i = 0; i < rare.size(); ++i)
        EXPECT_LE(rare[i], UpperBoundAtFivePercent(Histories)) << "check " << i;
    EXPECT_LE(anyHolm, UpperBoundAtFivePercent(Histories));
    EXPECT_GT(anyRaw, anyHolm);
}

// ---- the honest replay's two tails

// Every draw of 2 of 6 enumerated for forecasts of 1, 3 and 2 numbers: the law of the total,
// read from both ends.
TEST(ReplayTailsTest, BothTailsAgreeWithEveryDrawEnumerated) {
    const std::vector<std::int32_t> sizes = {1, 3, 2};
    std::vector<std::vector<int>> pairs;
    for (int a = 1; a <= 6; ++a)
        for (int b = a + 1; b <= 6; ++b)
            pairs.push_back({a, b});
    std::vector<std::int64_t> ways(7, 0);
    std::int64_t all = 0;
    for (const auto& d1 : pairs)
        for (const auto& d2 : pairs)
            for (const auto& d3 : pairs) {
                int hits = 0;
                const std::vector<int>* draws[] = {&d1, &d2, &d3};
                for (size_t t = 0; t < 3; ++t)
                    for (const int x : *draws[t])
                        hits += x <= sizes[t]; // the forecast is 1..M
                ++ways[static_cast<size_t>(hits)];
                ++all;
            }
    for (std::int64_t h = 0; h <= 6; ++h) {
        std::int64_t atLeast = 0;
        std::int64_t atMost = 0;
        for (std::int64_t x = 0; x <= 6; ++x)
            (x >= h ? atLeast : atMost) += ways[static_cast<size_t>(x)];
        atMost += ways[static_cast<size_t>(h)];
        const double up = static_cast<double>(atLeast) / all;
        const double down = static_cast<double>(atMost) / all;
        const SeriesTotal total = SeriesTotalOf(6, 2, sizes, h);
        EXPECT_NEAR(total.P, up, 1e-12) << h;
        EXPECT_NEAR(total.Lower, down, 1e-12) << h;
        EXPECT_NEAR(total.TwoSided, std::min(1.0, 2 * std::min(up, down)), 1e-12) << h;
        EXPECT_NEAR(total.Expected, 6 * 2.0 / 6, 1e-12);
    }
}

// ---- numbers outside two sigmas

TEST(OutsideChanceTest, ExactMeanAndARangeThatHoldsOnFairHistories) {
    struct Case {
        int k, n, draws;
    };
    for (const Case c : {Case{6, 45, 200}, Case{20, 80, 30}, Case{5, 36, 120}}) {
        const OutsideChance chance = OutsideCountChance(c.k, c.n, c.draws);
        // One number's count is binomial(D, K/N); its tail beyond two sigmas, by lgamma.
        const double p = static_cast<double>(c.k) / c.n;
        const double mean = c.draws * p;
        const double sigma = std::sqrt(c.draws * p * (1 - p));
        double tail = 0;
        for (int x = 0; x <= c.draws; ++x)
            if (std::abs(x - mean) > 2 * sigma)
                tail += std::exp(std::lgamma(c.draws + 1.0) - std::lgamma(x + 1.0) -
                                 std::lgamma(c.draws - x + 1.0) + x * std::log(p) +
                                 (c.draws - x) * std::log1p(-p));
        EXPECT_NEAR(chance.Expected, c.n * tail, 1e-9) << c.n;
        EXPECT_GT(chance.Expected / c.n, 0.02);
        EXPECT_LT(chance.Expected / c.n, 0.05);
        EXPECT_LE(chance.Low, std::lround(chance.Expected));
        EXPECT_GE(chance.High, std::lround(chance.Expected));

        constexpr int Histories = 400;
        FairLottery lottery(static_cast<std::uint64_t>(c.n + c.draws));
        int beyond = 0;
        for (int h = 0; h < Histories; ++h) {
            const auto outside = static_cast<std::int32_t>(
                MeasureRandomness(*lottery.History(c.k, c.n, c.draws)).Outside.size());
            beyond += outside < chance.Low || outside > chance.High;
        }
        EXPECT_LE(beyond, UpperBoundAtFivePercent(Histories)) << c.n;
    }
}

// The same over a history of any length: the exact mean beyond what a draws file holds, a range
// that fair histories keep to, and the same range on any number of threads.
TEST(OutsideChanceTest, OverAnyLengthTheSameMeanAndARangeOnAnyThreads) {
    struct Case {
        int k, n, draws;
    };
    for (const Case c : {Case{6, 45, 200}, Case{5, 36, 120}, Case{6, 49, 3757}}) {
        SCOPED_TRACE(c.draws);
        TaskControl control;
        const OutsideChance one = OutsideCountChanceOver(c.k, c.n, c.draws, 400, control, 1);
        TaskControl other;
        const OutsideChance three = OutsideCountChanceOver(c.k, c.n, c.draws, 400, other, 3);
        EXPECT_EQ(control.Done.load(), 400);
        EXPECT_EQ(one.Low, three.Low);
        EXPECT_EQ(one.High, three.High);
        const double p = static_cast<double>(c.k) / c.n;
        const double mean = c.draws * p;
        const double sigma = std::sqrt(c.draws * p * (1 - p));
        double tail = 0;
        for (int x = 0; x <= c.draws; ++x)
            if (std::abs(x - mean) > 2 * sigma)
                tail += std::exp(std::lgamma(c.draws + 1.0) - std::lgamma(x + 1.0) -
                                 std::lgamma(c.draws - x + 1.0) + x * std::log(p) +
                                 (c.draws - x) * std::log1p(-p));
        EXPECT_NEAR(one.Expected, c.n * tail, 1e-9);
        if (c.draws > MaxRows)
            continue;
        constexpr int Histories = 400;
        FairLottery lottery(static_cast<std::uint64_t>(c.n + c.draws + 1));
        int beyond = 0;
        for (int h = 0; h < Histories; ++h) {
            const auto outside = static_cast<std::int32_t>(
                MeasureRandomness(*lottery.History(c.k, c.n, c.draws)).Outside.size());
            beyond += outside < one.Low || outside > one.High;
        }
        EXPECT_LE(beyond, UpperBoundAtFivePercent(Histories));
    }
    // Cancelled, it leaves nothing to present.
    TaskControl cancelled;
    cancelled.Cancel = true;
    EXPECT_EQ(OutsideCountChanceOver(6, 45, 200, 400, cancelled).High, 0);
}

// ---- the summary of the checks

class SummaryTest : public InTempDir {};

TEST_F(SummaryTest, ListsTheChecksSinceTheFileWasOpenedWithHolmsCorrection) {
    ShowCheckSummary(*state, window);
    Load(ReadBytes(DataFile("lotto-5-36.txt")));
    window.messages.clear();
    ShowCheckSummary(*state, window);
    EXPECT_EQ(window.messages, std::vector<std::string>{NoChecksToSummariseMessage});
    EXPECT_FALSE(fs::exists("svodka.txt"));

    window.edit1 = "150";
    Button8Click(*state, window);
    RunCheck(PrepareSignificance, *state, window, {.Runs = 40, .Seed = 2});
    RunCheck(PrepareRandomness, *state, window, {});
    state->ChecksRun.push_back({"Третья", 0.01});
    ShowCheckSummary(*state, window);
    const std::string report = Cp1251ToUtf8(ReadBytes("svodka.txt"));
    const std::vector<double> p = {state->ChecksRun[0].P, state->ChecksRun[1].P, 0.01};
    const std::vector<double> holm = HolmAdjusted(p);
    EXPECT_TRUE(report.starts_with("Сводка проверок с момента открытия файла: 3\r\n")) << report;
    EXPECT_NE(report.find("1. Значимость: анализ по максимуму от тиража №150: " + FormatP(p[0]) +
                          ", с поправкой " + FormatP(holm[0]) +
                          "; заметно с вероятностью 80%: числа прогноза на "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("2. Случайность истории: " + FormatP(p[1]) + ", с поправкой " +
                          FormatP(holm[1]) + "; заметно с вероятностью 80%: одно число на "),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("3. Третья: p = 0.010, с поправкой " + FormatP(holm[2]) + "\r\n"),
              std::string::npos);
    EXPECT_EQ(window.rowCount, 4);
    EXPECT_EQ(window.Cell(1, 3), "Третья");
    EXPECT_EQ(window.Cell(3, 3), FormatProbability(holm[2]));
    EXPECT_EQ(window.Cell(4, 0), "Заметно с вероятностью 80%");
    EXPECT_EQ(window.Cell(4, 2), state->ChecksRun[1].Detectable);
    EXPECT_EQ(window.Cell(4, 3), "");

    // A new file starts a new family of checks.
    Load(ReadBytes(DataFile("lotto-5-36.txt")));
    EXPECT_TRUE(state->ChecksRun.empty());
}

} // namespace
} // namespace tarvelo::test
