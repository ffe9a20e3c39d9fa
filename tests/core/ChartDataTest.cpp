#include "charts/ChartData.h"
#include "charts/ChanceFunnel.h"

#include "backtest/BacktestCommands.h"
#include "backtest/GlobalCommands.h"
#include "base/NumberFormat.h"
#include "significance/ChanceLaw.h"
#include "stats/StatsCommands.h"
#include "support/TestSupport.h"
#include "textio/TextFile.h"
#include "window/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <utility>

namespace tarvelo::test {
namespace {

std::vector<double> BarHeights(const ChartData& chart) {
    std::vector<double> heights;
    for (const ChartBar& bar : chart.Bars.Items)
        heights.push_back(bar.Y);
    return heights;
}

std::vector<double> MarkedX(const ChartData& chart) {
    std::vector<double> xs;
    for (const ChartBar& bar : chart.Bars.Items)
        if (bar.Marked)
            xs.push_back(bar.X);
    return xs;
}

// 30 draws of 2 from 7: number 1 in every draw, 2..6 in turn beside it, 7 never.
std::string BiasedDraws() {
    std::vector<std::vector<int>> draws;
    for (int r = 0; r < 30; ++r)
        draws.push_back({1, 2 + r % 5});
    return DrawsFile(2, 7, 1, draws);
}

// 8 draws of 3 from 9, every number out.
std::string SmallDrawsFile() {
    return DrawsFile(
        3, 9, 1,
        {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 4, 7}, {2, 5, 8}, {3, 6, 9}, {1, 5, 9}, {2, 4, 6}});
}

class ChartDataTest : public InTempDir {};

TEST_F(ChartDataTest, FrequenciesAgainstTheBandOfChance) {
    Load(BiasedDraws());
    const ChartData chart = BuildChart(*state, ChartKind::Frequencies);
    ASSERT_EQ(chart.Placeholder, "");
    EXPECT_EQ(BarHeights(chart), (std::vector<double>{30, 6, 6, 6, 6, 6, 0}));

    // D·K/N ± 2σ with σ² = D (K/N)(1 - K/N).
    const double mean = 30.0 * 2 / 7;
    const double sigma = std::sqrt(30.0 * 2 / 7 * 5 / 7);
    ASSERT_EQ(chart.Bands.size(), 1u);
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_DOUBLE_EQ(chart.Bands[0].Low[i], mean - 2 * sigma);
        EXPECT_DOUBLE_EQ(chart.Bands[0].High[i], mean + 2 * sigma);
    }
    EXPECT_DOUBLE_EQ(chart.Lines.at(0).Points.at(3).Y, mean);
    EXPECT_EQ(MarkedX(chart), (std::vector<double>{1, 7}));
    EXPECT_NE(chart.Note.find("Вне полосы 2 из 7"), std::string::npos) << chart.Note;
    EXPECT_NE(chart.Note.find("5 %"), std::string::npos);
    EXPECT_GE(chart.YAxis.Max, 30);
}

TEST_F(ChartDataTest, StalenessAgainstTheGeometricLaw) {
    Load(BiasedDraws());
    const ChartData chart = BuildChart(*state, ChartKind::Staleness);
    ASSERT_EQ(chart.Placeholder, "");
    // The last draw holds 1 and 6; 7 never came out, so it counts all 30 draws.
    EXPECT_EQ(BarHeights(chart), (std::vector<double>{0, 4, 3, 2, 1, 0, 30}));
    // P(gap >= g) = (5/7)^g: the 97.5 % point is the first g with (5/7)^(g+1) <= 0.025.
    EXPECT_EQ(chart.Bands.at(0).Low.at(0), 0);
    EXPECT_EQ(chart.Bands.at(0).High.at(0), 10);
    EXPECT_EQ(MarkedX(chart), (std::vector<double>{7}));
    // The mean of the law cut at D: the sum of (5/7)^g for g = 1..30.
    const double q = 5.0 / 7;
    EXPECT_NEAR(chart.Lines.at(0).Points.at(0).Y, q * (1 - std::pow(q, 30)) / (1 - q), 1e-12);
    // Numbers of the last draw (gap 0) are values, not missing data.
    EXPECT_TRUE(chart.Bars.ZeroShown);
    // The band starts at 0, so only gaps above 10 fall outside: (5/7)^11 = 2.47 % of 7 numbers.
    EXPECT_EQ(chart.Bands.at(0).Legend, "Случай: 98 % геометрического закона");
    EXPECT_NE(chart.Note.find("около 2 % номеров (около 0)"), std::string::npos) << chart.Note;
}

TEST_F(ChartDataTest, EfficiencyBySizeIsWhatTheBacktestComputed) {
    Load(ReadBytes(DataFile("lotto-5-36.txt")));
    window.edit1 = std::to_string(state->Archive.Rows[150].DrawNo);
    Button4Click(*state, window);
    ASSERT_EQ(state->LastCommand.Kind, AnalysisKind::Backtest);
    const std::int32_t draws = state->Archive.DrawCount - 150 + 1;

    const ChartData chart = BuildChart(*state, ChartKind::EfficiencyBySize);
    ASSERT_EQ(chart.Placeholder, "");
    // The grid lists (size, efficiency) in the order of efficiency.
    std::map<std::string, std::string> grid;
    for (int row = 1; row <= 36; ++row)
        grid[window.Cell(0, row)] = window.Cell(1, row);
    const ChartLine& measured = chart.Lines.at(0);
    ASSERT_EQ(measured.Points.size(), 36u);
    for (const ChartPoint& point : measured.Points) {
        const std::string size = std::to_string(static_cast<int>(point.X));
        EXPECT_EQ(FormatFixed2(point.Y), grid[size]) << "size " << size;
        // Wiring only: the band's own values are checked in ChanceLawTest.
        const ChanceBand band = EfficiencyBand(36, 5, static_cast<int>(point.X), draws);
        EXPECT_EQ(chart.Bands[0].Low[static_cast<size_t>(point.X) - 1], band.Low);
        EXPECT_EQ(chart.Bands[0].High[static_cast<size_t>(point.X) - 1], band.High);
    }
    EXPECT_EQ(chart.Lines.at(1).Points.at(0).Y, 5.0 / 36 * 100);
    ASSERT_EQ(chart.Marks.size(), 1u);
    EXPECT_EQ(chart.Marks[0].X, state->NextDrawForecast.Count);
    ASSERT_EQ(draws, 51);
    EXPECT_NE(chart.Title.find("(51 тираж проверки)"), std::string::npos) << chart.Title;
}

TEST_F(ChartDataTest, GlobalBacktestChartsShowItsStartsAndItsChoice) {
    Load(ReadBytes(DataFile("lotto-5-36.txt")));
    Button6Click(*state, window);
    const std::int32_t starts = state->Archive.DrawCount - 2;
    const std::string bestStart = window.Cell(0, starts);

    std::vector<int> percents;
    const ChartData byStart = BuildChart(*state, ChartKind::EfficiencyByStart,
                                         [&percents](int percent) { percents.push_back(percent); });
    ASSERT_EQ(byStart.Placeholder, "");
    // Told once for each start measured, rising to 100.
    ASSERT_EQ(percents.size(), static_cast<size_t>(starts));
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(percents.back(), 100);
    std::map<std::string, std::string> grid;
    for (int row = 1; row <= starts; ++row)
        grid[window.Cell(0, row)] = window.Cell(1, row);
    const ChartLine& best = byStart.Lines.at(0);
    ASSERT_EQ(best.Points.size(), static_cast<size_t>(starts));
    for (const ChartPoint& point : best.Points)
        EXPECT_EQ(FormatFixed2(point.Y), grid[std::to_string(static_cast<int>(point.X))]);
    EXPECT_EQ(std::to_string(static_cast<int>(byStart.Marks.at(0).X)), bestStart);
    // The funnel of chance widens as the starts leave fewer test draws.
    ASSERT_EQ(byStart.Bands.size(), 2u);
    EXPECT_TRUE(byStart.Bands[0].Wide); // painted first, beneath
    const ChartBand& funnel = byStart.Bands.at(1);
    EXPECT_GT(funnel.High.back() - funnel.Low.back(), 4 * (funnel.High[0] - funnel.Low[0]));
    for (size_t i = 0; i < funnel.X.size(); ++i)
        EXPECT_LE(funnel.Low[i], funnel.High[i]);
    // Wiring only: start 2 has 199 test draws, the last start (199) has 2.
    const std::vector<ChanceBand> law = BestOfSizesFunnel(36, 5, 199).Pointwise;
    EXPECT_EQ(funnel.X.front(), 2);
    EXPECT_EQ(funnel.Low.front(), law[199].Low);
    EXPECT_EQ(funnel.High.front(), law[199].High);
    EXPECT_EQ(funnel.X.back(), 199);
    EXPECT_EQ(funnel.Low.back(), law[2].Low);
    EXPECT_EQ(funnel.High.back(), law[2].High);

    const ChartData bySize = BuildChart(*state, ChartKind::EfficiencyBySize);
    ASSERT_EQ(bySize.Placeholder, "");
    EXPECT_EQ(bySize.Marks.at(0).X, state->NextDrawForecast.Count);
    EXPECT_NE(bySize.Title.find("тираж №" + bestStart), std::string::npos) << bySize.Title;
}

// The best of the sizes' mean efficiencies over every way the K drawn numbers can fall on the
// N ranks, T draws in a row, each equally likely.
std::map<double, double> ExactBestLaw(int n, int k, int draws) {
    std::vector<std::uint32_t> subsets;
    for (std::uint32_t mask = 0; mask < (1u << n); ++mask)
        if (std::popcount(mask) == k)
            subsets.push_back(mask);
    std::map<double, double> law;
    const auto total = static_cast<double>(std::pow(subsets.size(), draws));
    std::vector<size_t> pick(static_cast<size_t>(draws), 0);
    for (;;) {
        double best = 0;
        for (int m = 1; m <= n; ++m) {
            double sum = 0;
            for (const size_t s : pick)
                sum += 100.0 * std::popcount(subsets[s] & ((1u << m) - 1)) / m;
            best = std::max(best, sum / draws);
        }
        law[std::round(best * 1e6) / 1e6] += 1 / total;
        size_t i = 0;
        while (i < pick.size() && ++pick[i] == subsets.size())
            pick[i++] = 0;
        if (i == pick.size())
            break;
    }
    return law;
}

TEST(BestOfSizesFunnelTest, HoldsNinetyFivePercentOfTheExactLaw) {
    const std::vector<ChanceBand> funnel = BestOfSizesFunnel(5, 2, 3).Pointwise;
    ASSERT_EQ(funnel.size(), 4u);
    for (int draws = 1; draws <= 3; ++draws) {
        const std::map<double, double> law = ExactBestLaw(5, 2, draws);
        const ChanceBand band = funnel[static_cast<size_t>(draws)];
        double below = 0, atOrBelowLow = 0, above = 0, atOrAboveHigh = 0;
        for (const auto& [value, p] : law) {
            below += value < band.Low - 1e-6 ? p : 0;
            atOrBelowLow += value <= band.Low + 1e-6 ? p : 0;
            above += value > band.High + 1e-6 ? p : 0;
            atOrAboveHigh += value >= band.High - 1e-6 ? p : 0;
        }
        // Simulated quantiles of 1000 runs: within a couple of standard errors of the law's.
        EXPECT_LE(below, 0.045) << draws;
        EXPECT_GE(atOrBelowLow, 0.005) << draws;
        EXPECT_LE(above, 0.045) << draws;
        EXPECT_GE(atOrAboveHigh, 0.005) << draws;
    }
    // Seeded: the same funnel every time.
    const std::vector<ChanceBand> again = BestOfSizesFunnel(5, 2, 3).Pointwise;
    EXPECT_EQ(again[3].High, funnel[3].High);
}

// Share of the paths (path[slot], slots from `first`) that stay within the band at every slot.
double WhollyInside(const std::vector<std::vector<double>>& paths,
                    const std::vector<ChanceBand>& band, size_t first) {
    int inside = 0;
    for (const std::vector<double>& path : paths) {
        bool in = true;
        for (size_t slot = first; slot < path.size(); ++slot)
            in = in && path[slot] >= band[slot].Low - 1e-9 && path[slot] <= band[slot].High + 1e-9;
        inside += in;
    }
    return static_cast<double>(inside) / static_cast<double>(paths.size());
}

// Fair histories made here, not by the program: the best mean efficiency over the sizes after
// each count of draws, one path a history.
TEST(BestOfSizesFunnelTest, TheSimultaneousBandHoldsWholePathsThePointwiseOneDoesNot) {
    constexpr int N = 36, K = 5, MaxDraws = 199, Histories = 600;
    std::mt19937 engine(4242);
    std::vector<std::vector<double>> paths;
    for (int h = 0; h < Histories; ++h) {
        std::vector<double> path(MaxDraws + 1), sums(N + 1);
        std::vector<int> ranks(N);
        std::iota(ranks.begin(), ranks.end(), 1);
        for (int t = 1; t <= MaxDraws; ++t) {
            std::shuffle(ranks.begin(), ranks.end(), engine);
            std::vector<int> drawn(N + 1);
            for (int i = 0; i < K; ++i)
                drawn[static_cast<size_t>(ranks[static_cast<size_t>(i)])] = 1;
            double best = 0;
            int hits = 0;
            for (int m = 1; m <= N; ++m) {
                hits += drawn[static_cast<size_t>(m)];
                sums[static_cast<size_t>(m)] += 100.0 * hits / m;
                best = std::max(best, sums[static_cast<size_t>(m)] / t);
            }
            path[static_cast<size_t>(t)] = best;
        }
        paths.push_back(path);
    }
    const ChanceFunnel funnel = BestOfSizesFunnel(N, K, MaxDraws);
    // 95 % of 600 is 570 with a standard error of about 5.3.
    EXPECT_GE(WhollyInside(paths, funnel.Simultaneous, 2), 0.92);
    EXPECT_LE(WhollyInside(paths, funnel.Simultaneous, 2), 0.985);
    EXPECT_LT(WhollyInside(paths, funnel.Pointwise, 2), 0.9);
}

TEST_F(ChartDataTest, SearchChanceIsAHistogramOfTheSimulatedChoices) {
    Load(BiasedDraws());
    SearchChanceRecord& search = state->LastSearchChance;
    search.Of = {AnalysisKind::GlobalBacktest, RuleId::Maximum};
    for (int i = 0; i < 400; ++i)
        search.Simulated.push_back(25 + (i % 40) * 0.5);
    search.Observed = 40;
    search.AdjustedP = 0.012;
    search.Runs = 400;
    search.Seed = 7;
    state->LastCommand = {AnalysisKind::Significance};

    const ChartData chart = BuildChart(*state, ChartKind::SearchChance);
    ASSERT_EQ(chart.Placeholder, "");
    const std::vector<double> heights = BarHeights(chart);
    EXPECT_EQ(std::accumulate(heights.begin(), heights.end(), 0.0), 400);
    EXPECT_NE(chart.Title.find("p = 0.012"), std::string::npos) << chart.Title;
    EXPECT_NE(chart.Title.find("глобальный анализ по максимуму"), std::string::npos);
    const ChartMark& observed = chart.Marks.at(0);
    EXPECT_TRUE(observed.Vertical);
    EXPECT_EQ(observed.X, 40);
    // Marked: the bins that reach the observed value, and only they.
    const double half = (chart.Bars.Items[1].X - chart.Bars.Items[0].X) / 2;
    for (const ChartBar& bar : chart.Bars.Items)
        EXPECT_EQ(bar.Marked, bar.X + half > 40) << bar.X;
    EXPECT_GE(chart.XAxis.Max, 40);
    EXPECT_LE(chart.XAxis.Min, 25);
}

// The marked bars must hold exactly the histories that count towards p (ties included), so no
// bar may straddle the observed value.
TEST_F(ChartDataTest, SearchChanceMarksExactlyTheHistoriesNotBelowTheObserved) {
    Load(BiasedDraws());
    // 215 of 1000 histories just below the observed 12.59 and the rest from it up to 30: with
    // bins laid from the lowest value, the bin of 12.59 also held the 215.
    std::vector<double> clustered;
    for (int i = 0; i < 215; ++i)
        clustered.push_back(12.2 + i * 0.001);
    for (int i = 0; i < 785; ++i)
        clustered.push_back(12.59 + i * (30 - 12.59) / 784);
    std::vector<double> spread;
    for (int i = 0; i < 400; ++i)
        spread.push_back(25 + (i % 40) * 0.5);
    const struct {
        const char* name;
        const std::vector<double>& simulated;
        double observed;
    } cases[] = {
        {"cluster below the observed", clustered, 12.59},
        {"observed equal to many", spread, 30},
        {"observed inside a run", spread, 31.3},
        {"observed below all", spread, 10},
        {"observed above all", spread, 50},
        {"observed the lowest", spread, 25},
        {"observed the highest", spread, 44.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchChanceRecord& search = state->LastSearchChance;
        search = {};
        search.Of = {AnalysisKind::GlobalBacktest, RuleId::Maximum};
        search.Simulated = c.simulated;
        search.Observed = c.observed;
        search.Runs = static_cast<std::int32_t>(c.simulated.size());
        search.AdjustedP = 0.5;
        const ChartData chart = BuildChart(*state, ChartKind::SearchChance);
        ASSERT_EQ(chart.Placeholder, "");
        const auto notBelow = std::count_if(c.simulated.begin(), c.simulated.end(),
                                            [&](double v) { return v >= c.observed; });
        double marked = 0, unmarked = 0;
        ASSERT_GE(chart.Bars.Items.size(), 2u);
        const double half = (chart.Bars.Items[1].X - chart.Bars.Items[0].X) / 2;
        for (const ChartBar& bar : chart.Bars.Items) {
            (bar.Marked ? marked : unmarked) += bar.Y;
            if (bar.Marked)
                EXPECT_GE(bar.X - half, c.observed - 1e-9) << bar.X;
            else
                EXPECT_LE(bar.X + half, c.observed + 1e-9) << bar.X;
        }
        EXPECT_EQ(marked, static_cast<double>(notBelow));
        EXPECT_EQ(unmarked, static_cast<double>(c.simulated.size() - notBelow));
        EXPECT_LE(chart.XAxis.Min, std::min(c.observed, c.simulated.front()));
        EXPECT_GE(chart.XAxis.Max, std::max(c.observed, c.simulated.back()));
    }
}

// p counts the histories whose efficiency, as a fraction, is not below the observed one; the
// doubles of tied fractions can land on either side of the observed double, and the marked bars
// must still hold exactly the tied histories too.
TEST_F(ChartDataTest, SearchChanceMarksTiesByTheirFractions) {
    Load(BiasedDraws());
    SearchChanceRecord& search = state->LastSearchChance;
    search = {};
    search.Of = {AnalysisKind::GlobalBacktest, RuleId::Maximum};
    search.ObservedExact = {87, 5, 100}; // 17.4 %
    search.Observed = 17.4;
    const double justBelow = std::nextafter(17.4, 0.0);
    const double justAbove = std::nextafter(17.4, 100.0);
    // (fraction, its double as a differently summed mean would give it)
    const std::vector<std::pair<ExactEfficiency, double>> histories = {
        {{174, 10, 100}, justBelow}, {{174, 10, 100}, justBelow}, {{261, 15, 100}, justBelow},
        {{87, 5, 100}, 17.4},        {{86, 5, 100}, 17.2},        {{86, 5, 100}, 17.2},
        {{90, 5, 100}, 18.0},        {{50, 5, 100}, 10.0},        {{171, 10, 100}, 17.1},
        {{173, 10, 100}, justAbove}, // below as a fraction, above as a double
    };
    for (const auto& [fraction, value] : histories) {
        search.SimulatedExact.push_back(fraction);
        search.Simulated.push_back(value);
    }
    search.Runs = static_cast<std::int32_t>(histories.size());
    search.AdjustedP = 0.5;
    // Counted here by cross-multiplying: 87/500 against Hits/(Size x Draws).
    const auto notBelow = std::count_if(histories.begin(), histories.end(), [](const auto& h) {
        return h.first.Hits * 500 >= 87 * h.first.Size * h.first.Draws;
    });
    ASSERT_EQ(notBelow, 5);
    const ChartData chart = BuildChart(*state, ChartKind::SearchChance);
    double marked = 0, unmarked = 0;
    for (const ChartBar& bar : chart.Bars.Items)
        (bar.Marked ? marked : unmarked) += bar.Y;
    EXPECT_EQ(marked, 5);
    EXPECT_EQ(unmarked, 5);
}

TEST_F(ChartDataTest, ReplayAddsUpHitsAgainstTheLawOfTheirSizes) {
    Load(BiasedDraws());
    const std::vector<ReplayScoreRow> rows = {
        {4, 3, 1, 3 * 2.0 / 7}, {5, 0, 0, 0}, {6, 7, 2, 2}, {7, 2, 2, 2 * 2.0 / 7}};
    state->LastReplay = rows;
    state->LastCommand = {AnalysisKind::WalkForward};

    const ChartData chart = BuildChart(*state, ChartKind::Replay);
    ASSERT_EQ(chart.Placeholder, "");
    const ChartLine& hits = chart.Lines.at(0);
    const ChartLine& expected = chart.Lines.at(1);
    // The 2.5 % and 97.5 % points of the total hits, by hand. A forecast of 3 of 7 against 2
    // drawn hits 0, 1, 2 times with 6, 12, 3 in 21; one of 7 always hits 2; one of 2 hits 0, 1, 2
    // with 10, 10, 1 in 21. After the fourth draw P(total = 6) = 3/441 and P(total >= 5) =
    // 45/441, so 97.5 % is reached at 5.
    const double low[] = {0, 0, 2, 2};
    const double high[] = {2, 2, 4, 5};
    double h = 0, e = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        h += rows[i].Hits;
        e += rows[i].Expected;
        // Drawn as the excess over the expected hits.
        EXPECT_EQ(hits.Points[i].X, rows[i].DrawNo);
        EXPECT_DOUBLE_EQ(hits.Points[i].Y, h - e);
        EXPECT_EQ(expected.Points[i].Y, 0);
        EXPECT_DOUBLE_EQ(chart.Bands[1].Low[i], low[i] - e) << i;
        EXPECT_DOUBLE_EQ(chart.Bands[1].High[i], high[i] - e) << i;
    }
    EXPECT_TRUE(chart.Bands[0].Wide);
}

// Paths of hits over expected made here by dealing the numbers: the wide band holds about 95 %
// of them whole, the pointwise one far fewer.
TEST_F(ChartDataTest, ReplaysSimultaneousBandHoldsWholePaths) {
    Load(BiasedDraws()); // 2 of 7
    std::vector<ReplayScoreRow> rows;
    for (int i = 0; i < 80; ++i) {
        const int size = 1 + i % 6;
        rows.push_back({4 + i, size, 0, size * 2.0 / 7});
    }
    state->LastReplay = rows;
    state->LastCommand = {AnalysisKind::WalkForward};
    const ChartData chart = BuildChart(*state, ChartKind::Replay);
    ASSERT_EQ(chart.Bands.size(), 2u);
    std::vector<ChanceBand> wide, pointwise;
    for (size_t i = 0; i < rows.size(); ++i) {
        wide.push_back({chart.Bands[0].Low[i], chart.Bands[0].High[i]});
        pointwise.push_back({chart.Bands[1].Low[i], chart.Bands[1].High[i]});
    }
    std::mt19937 engine(99);
    std::vector<std::vector<double>> paths;
    for (int h = 0; h < 600; ++h) {
        std::vector<double> path;
        double total = 0;
        for (const ReplayScoreRow& row : rows) {
            std::vector<int> numbers = {1, 2, 3, 4, 5, 6, 7};
            std::shuffle(numbers.begin(), numbers.end(), engine);
            // The forecast is numbers 1..size; the draw is the first two after the shuffle.
            total += (numbers[0] <= row.Size) + (numbers[1] <= row.Size) - row.Expected;
            path.push_back(total);
        }
        paths.push_back(path);
    }
    EXPECT_GE(WhollyInside(paths, wide, 0), 0.92);
    EXPECT_LE(WhollyInside(paths, wide, 0), 0.985);
    EXPECT_LT(WhollyInside(paths, pointwise, 0), 0.85);
}

// The settings of earlier versions hold a chart as its number; these numbers never move.
TEST(StoredChartTest, ReadsEveryKeyAndTheNumbersOfEarlierSettings) {
    using K = ChartKind;
    const std::vector<std::pair<std::string, K>> earlier = {
        {"0", K::Frequencies},       {"1", K::Staleness},    {"2", K::EfficiencyBySize},
        {"3", K::EfficiencyByStart}, {"4", K::SearchChance}, {"5", K::Replay},
        {"6", K::TicketsMoney}};
    std::set<std::string> keys;
    for (const auto& [number, kind] : earlier) {
        EXPECT_EQ(StoredChart(number), kind) << number;
        const std::string key = ChartKey(kind);
        EXPECT_TRUE(keys.insert(key).second) << key;
        EXPECT_EQ(StoredChart(key), kind) << key;
    }
    for (const char* refused :
         {"", "7", "99", "-1", "1 ", " 1", "1.0", "0x1", "Staleness", "replay!"})
        EXPECT_EQ(StoredChart(refused), std::nullopt) << refused;
}

TEST_F(ChartDataTest, TheChartsOnOfferAndTheOneThatFitsFollowTheCommands) {
    EXPECT_TRUE(AvailableCharts(*state).empty());
    EXPECT_NE(BuildChart(*state, FittingChart(*state)).Placeholder, "");

    Load(SmallDrawsFile());
    using K = ChartKind;
    EXPECT_EQ(AvailableCharts(*state), (std::vector<K>{K::Frequencies, K::Staleness}));
    EXPECT_EQ(FittingChart(*state), K::Frequencies);
    // Unavailable charts say what to run first instead of drawing nothing.
    EXPECT_NE(BuildChart(*state, K::Replay).Placeholder, "");

    struct Step {
        Command command;
        K fits;
        std::vector<K> offered;
    };
    const std::vector<Step> steps = {
        {Button3Click, K::Staleness, {K::Frequencies, K::Staleness}},
        {Button2Click, K::Frequencies, {K::Frequencies, K::Staleness}},
        {Button11Click,
         K::EfficiencyByStart,
         {K::Frequencies, K::Staleness, K::EfficiencyBySize, K::EfficiencyByStart}},
        {Button4Click, K::EfficiencyBySize, {K::Frequencies, K::Staleness, K::EfficiencyBySize}},
        {Button7Click, K::Frequencies, {K::Frequencies, K::Staleness, K::EfficiencyBySize}},
    };
    window.edit1 = "5";
    for (const Step& step : steps) {
        step.command(*state, window);
        EXPECT_EQ(FittingChart(*state), step.fits);
        EXPECT_EQ(AvailableCharts(*state), step.offered);
        for (const K kind : step.offered)
            EXPECT_EQ(BuildChart(*state, kind).Placeholder, "") << ChartName(kind);
    }

    state->LastSearchChance = {
        {AnalysisKind::Backtest, RuleId::Minimum, 5}, {30, 40}, 35, 5, 3, 0.5, 2, 1};
    state->LastCommand = {AnalysisKind::Significance};
    EXPECT_EQ(FittingChart(*state), K::SearchChance);
    state->LastReplay = {{5, 3, 1, 1}};
    state->LastCommand = {AnalysisKind::WalkForward};
    EXPECT_EQ(FittingChart(*state), K::Replay);
    EXPECT_EQ(AvailableCharts(*state).size(), 5u);

    // A new file forgets every analysis.
    Load(SmallDrawsFile());
    EXPECT_EQ(AvailableCharts(*state), (std::vector<K>{K::Frequencies, K::Staleness}));

    // A global back-test of two draws has no start to measure: neither of its charts is offered.
    Load(DrawsFile(3, 9, 1, {{1, 2, 3}, {4, 5, 6}}));
    Button11Click(*state, window);
    EXPECT_EQ(AvailableCharts(*state), (std::vector<K>{K::Frequencies, K::Staleness}));
}

TEST(NiceTicksTest, RoundStepsWithinTheRange) {
    struct Case {
        double min, max;
        int maxTicks;
        bool integer;
        std::vector<double> ticks;
    };
    const std::vector<Case> cases = {
        {0, 70, 8, true, {0, 10, 20, 30, 40, 50, 60, 70}},
        {0.5, 80.5, 9, true, {10, 20, 30, 40, 50, 60, 70, 80}},
        {0, 1, 5, false, {0, 0.5, 1}},
        {0, 3, 10, true, {0, 1, 2, 3}},
        {0, 0.3, 4, false, {0, 0.1, 0.2, 0.3}},
        {-7, 12, 5, false, {-5, 0, 5, 10}},
        {5, 5, 5, false, {}},
    };
    for (const Case& c : cases) {
        const std::vector<double> ticks = NiceTicks(c.min, c.max, c.maxTicks, c.integer);
        ASSERT_EQ(ticks.size(), c.ticks.size()) << c.min << ".." << c.max;
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12);
    }
}

} // namespace
} // namespace tarvelo::test
