#include "support/TestSupport.h"

#include "archive/Loader.h"
#include "archive/Messages.h"
#include "backtest/BacktestCommands.h"
#include "backtest/GlobalCommands.h"
#include "backtest/Replay.h"
#include "backtest/Selection.h"
#include "base/CommandError.h"
#include "base/NumberFormat.h"
#include "base/Random.h"
#include "forecast/Combination.h"
#include "significance/ChanceLaw.h"
#include "significance/Check.h"
#include "significance/FairDraws.h"
#include "significance/Randomness.h"
#include "significance/Significance.h"
#include "significance/WalkForward.h"
#include "stats/Report.h"
#include "window/Command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

constexpr RuleId AllRules[] = {RuleId::Minimum, RuleId::Maximum, RuleId::Staleness};

// A fair history of `draws` draws of K from N, from its own seed.
std::unique_ptr<DrawArchive> FairHistory(int k, int n, int draws, std::uint64_t seed) {
    auto archive = std::make_unique<DrawArchive>();
    archive->K = k;
    archive->N = n;
    archive->DrawCount = draws;
    for (int r = 1; r <= draws; ++r)
        archive->Rows[static_cast<size_t>(r)].DrawNo = r;
    std::mt19937_64 generator = RunGenerator(seed, 0xFA1Bu);
    FillFairDraws(*archive, generator);
    return archive;
}

// The numbers 1..10 weigh twice as much as the others in every draw.
std::unique_ptr<DrawArchive> BiasedHistory(int k, int n, int draws, std::uint64_t seed) {
    auto archive = FairHistory(k, n, draws, seed);
    std::mt19937_64 generator = RunGenerator(seed, 0xB1A5u);
    for (int r = 1; r <= draws; ++r) {
        std::vector<int> pool;
        for (int x = 1; x <= n; ++x)
            pool.insert(pool.end(), x <= 10 ? 2 : 1, x);
        for (int c = 1; c <= k; ++c) {
            const int x = pool[UniformBelow(generator, pool.size())];
            std::erase(pool, x);
            archive->Rows[static_cast<size_t>(r)].Numbers[static_cast<size_t>(c)] = x;
        }
    }
    return archive;
}

// The archive of a file as "Открыть" loads it. The load writes its two reports beside the file, so
// it opens a copy in a folder of its own.
std::unique_ptr<DrawArchive> Loaded(const std::string& dataFile) {
    const TempFolder folder;
    const fs::path copy = folder.Path() / "draws.txt";
    fs::copy_file(dataFile, copy);
    const auto state = std::make_unique<AppState>();
    RecordingWindow window;
    window.dialogAnswer = copy.string();
    const fs::path here = fs::current_path();
    N2Click(*state, window);
    fs::current_path(here);
    return std::make_unique<DrawArchive>(state->Archive);
}

// ---- the generator

TEST(RandomTest, FairDrawsAreDistinctNumbersOfTheRangeAndUniform) {
    const auto archive = FairHistory(6, 45, 200, 7);
    std::vector<int> counts(46, 0);
    for (int r = 1; r <= 200; ++r) {
        std::set<int> seen;
        for (int c = 1; c <= 6; ++c) {
            const int x = archive->Rows[static_cast<size_t>(r)].Numbers[static_cast<size_t>(c)];
            ASSERT_GE(x, 1);
            ASSERT_LE(x, 45);
            seen.insert(x);
            ++counts[static_cast<size_t>(x)];
        }
        ASSERT_EQ(seen.size(), 6u);
    }
    // 1200 numbers over 45: about 26.7 each; a gross skew of the bounded integers shows here.
    EXPECT_GT(*std::min_element(counts.begin() + 1, counts.end()), 8);
    EXPECT_LT(*std::max_element(counts.begin() + 1, counts.end()), 50);
}

TEST(RandomTest, ShuffleKeepsDrawNumbersAndTheMultisetOfDraws) {
    const auto real = FairHistory(5, 36, 50, 3);
    DrawArchive shuffled = *real;
    std::mt19937_64 generator = RunGenerator(1, 2);
    ShuffleDraws(shuffled, generator);
    std::multiset<std::array<std::int32_t, MaxK + 1>> before, after;
    bool moved = false;
    for (int r = 1; r <= 50; ++r) {
        EXPECT_EQ(shuffled.Rows[static_cast<size_t>(r)].DrawNo, r);
        before.insert(real->Rows[static_cast<size_t>(r)].Numbers);
        after.insert(shuffled.Rows[static_cast<size_t>(r)].Numbers);
        moved |= shuffled.Rows[static_cast<size_t>(r)].Numbers !=
                 real->Rows[static_cast<size_t>(r)].Numbers;
    }
    EXPECT_EQ(before, after);
    EXPECT_TRUE(moved);
}

// A generator that mixed seed and run by a plain sum or a shift would give run r + 1 of seed s the
// stream of run r of seed s + 1: two checks with neighbouring seeds would share runs.
TEST(RandomTest, RunGeneratorsOfNeighbouringSeedsAndRunsDiffer) {
    std::set<std::uint64_t> firsts;
    for (std::uint64_t seed = 0; seed < 4; ++seed)
        for (std::uint64_t run = 0; run < 4; ++run)
            firsts.insert(RunGenerator(seed, run)());
    EXPECT_EQ(firsts.size(), 16u);
    EXPECT_NE(RunGenerator(7, 3)(), RunGenerator(7, 4)());
    EXPECT_NE(RunGenerator(7, 3)(), RunGenerator(8, 3)());
}

// A shuffle that only rotated (each row swapped with a strictly earlier one) would never leave a
// row in place: of the 6 orders of 3 rows it reaches the 2 cyclic ones.
TEST(RandomTest, ShuffleReachesEveryOrder) {
    const DrawArchive rows = MakeArchive(1, 3, 1, {{1}, {2}, {3}});
    std::map<std::array<int, 3>, int> orders;
    for (std::uint64_t run = 0; run < 600; ++run) {
        DrawArchive shuffled = rows;
        std::mt19937_64 generator = RunGenerator(5, run);
        ShuffleDraws(shuffled, generator);
        ++orders[{shuffled.Rows[1].Numbers[1], shuffled.Rows[2].Numbers[1],
                  shuffled.Rows[3].Numbers[1]}];
    }
    ASSERT_EQ(orders.size(), 6u);
    // 100 expected each; 60..140 holds a uniform shuffle's counts with probability near 1.
    for (const auto& [order, count] : orders) {
        EXPECT_GT(count, 60) << order[0] << order[1] << order[2];
        EXPECT_LT(count, 140) << order[0] << order[1] << order[2];
    }
}

// ---- the searches without a window choose what the commands report

TEST(SelectionTest, GlobalChoiceIsTheBestOfMeasureAllStarts) {
    std::vector<std::unique_ptr<DrawArchive>> archives;
    archives.push_back(Loaded(DataFile("lotto-20-80.txt")));
    archives.push_back(Loaded(DataFile("lotto-5-36.txt")));
    for (std::uint64_t seed = 1; seed <= 6; ++seed)
        archives.push_back(FairHistory(2, 5, 12 + static_cast<int>(seed), seed)); // many ties
    RecordingWindow window;
    const auto result = std::make_unique<GlobalResult>();
    for (const auto& archive : archives)
        for (const RuleId rule : AllRules) {
            MeasureAllStarts(*archive, RuleOf(rule), window, *result);
            const StartResult& best = result->ByEfficiency[static_cast<size_t>(result->Count)];
            const SearchChoice choice = ChooseGlobal(*archive, RuleOf(rule));
            EXPECT_EQ(choice.Efficiency, best.Efficiency);
            EXPECT_EQ(archive->Rows[1].DrawNo + choice.StartRow - 1, best.StartDrawNo);
            EXPECT_EQ(choice.Size, best.ForecastSize);
        }
}

TEST(SelectionTest, StartChoiceIsTheBestOfTheSizeOrder) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        const auto archive = FairHistory(2, 6, 30, seed);
        for (const RuleId rule : AllRules)
            for (int start : {2, 9, 30}) {
                SizeEfficiencies efficiencies{};
                ReplayTable(*archive, RuleOf(rule), start)
                    .SizeEfficienciesFrom(start, efficiencies);
                const SizeResult best = OrderSizes(efficiencies, 6).Best();
                const SearchChoice choice = ChooseFromStart(*archive, RuleOf(rule), start);
                EXPECT_EQ(choice.Efficiency, best.Efficiency);
                EXPECT_EQ(choice.Size, best.Size);
            }
    }
}

TEST(SelectionTest, NoStartRowLeavesNoChoice) {
    EXPECT_EQ(ChooseGlobal(*FairHistory(2, 5, 2, 1), RankByMinimum).StartRow, 0);
    EXPECT_EQ(ChooseFromStart(*FairHistory(2, 5, 9, 1), RankByMinimum, 10).StartRow, 0);
}

// ---- significance of the search

TEST(SearchChanceTest, SameSeedSameRunsOnAnyThreadCount) {
    const auto archive = FairHistory(5, 36, 40, 11);
    for (const bool shuffled : {false, true}) {
        CheckSettings settings{.Runs = 60, .Seed = 42, .Shuffled = shuffled, .Threads = 1};
        TaskControl control;
        const AnalysisRecord of{AnalysisKind::GlobalBacktest, RuleId::Staleness};
        const SearchChanceRecord one = MeasureSearchChance(*archive, of, settings, control);
        for (const unsigned threads : {2u, 3u, 7u}) {
            settings.Threads = threads;
            TaskControl again;
            const SearchChanceRecord many = MeasureSearchChance(*archive, of, settings, again);
            EXPECT_EQ(many.Simulated, one.Simulated) << threads;
            EXPECT_EQ(many.AdjustedP, one.AdjustedP);
        }
        settings.Seed = 43;
        TaskControl other;
        EXPECT_NE(MeasureSearchChance(*archive, of, settings, other).Simulated, one.Simulated);
        EXPECT_EQ(one.Runs, 60);
        EXPECT_EQ(control.Done, 60);
    }
}

TEST(SearchChanceTest, CancelledBeforeTheFirstRunMeasuresNothing) {
    const auto archive = FairHistory(5, 36, 40, 11);
    TaskControl control;
    control.Cancel = true;
    const SearchChanceRecord record =
        MeasureSearchChance(*archive, {AnalysisKind::GlobalBacktest, RuleId::Minimum},
                            {.Runs = 50, .Threads = 2}, control);
    EXPECT_EQ(record.Runs, 0);
    EXPECT_EQ(control.Done, 0);
}

// On fair histories the adjusted p-value of the global back-test is (at worst conservatively)
// uniform, while the nominal p-value of the chosen size calls most of them findings.
TEST(SearchChanceTest, AdjustedPIsCalibratedAndTheNominalPIsNot) {
    constexpr int Histories = 200;
    int adjustedLow = 0;
    int nominalLow = 0;
    for (int h = 0; h < Histories; ++h) {
        const auto archive = FairHistory(5, 25, 20, 1000 + static_cast<std::uint64_t>(h));
        TaskControl control;
        const SearchChanceRecord record =
            MeasureSearchChance(*archive, {AnalysisKind::GlobalBacktest, RuleId::Minimum},
                                {.Runs = 99, .Seed = static_cast<std::uint64_t>(h)}, control);
        adjustedLow += record.AdjustedP <= 0.05;
        nominalLow +=
            NominalChanceOf(*archive, record.Observed, record.ObservedSize, record.ObservedStartRow)
                .P <= 0.05;
    }
    // Binomial(200, 0.05): mean 10; 0..21 holds it with probability above 0.999. Ties count
    // against the real history, which can only make the share smaller.
    EXPECT_LE(adjustedLow, 21) << nominalLow;
    EXPECT_GE(adjustedLow, 1);
    EXPECT_GE(nominalLow, 30) << adjustedLow;
}

TEST(SearchChanceTest, PlantedBiasIsFoundByTheMaximumRuleFromAFixedStart) {
    const auto archive = BiasedHistory(20, 80, 200, 5);
    TaskControl control;
    const SearchChanceRecord record = MeasureSearchChance(
        *archive, {AnalysisKind::Backtest, RuleId::Maximum, 11}, {.Runs = 199, .Seed = 1}, control);
    EXPECT_LE(record.AdjustedP, 0.01);
    EXPECT_EQ(record.AdjustedP, 1.0 / 200); // never 0
}

TEST(FormatPTest, DotAndTwoSignificantDigits) {
    const std::pair<double, const char*> cases[] = {
        {1, "p = 1.00"},         {0.57, "p = 0.57"},         {0.1, "p = 0.10"},
        {0.012, "p = 0.012"},    {1.0 / 1001, "p = 0.0010"}, {0.0050, "p = 0.0050"},
        {2e-6, "p = 0.0000020"}, {1e-9, "p < 0.000001"},     {0, "p < 0.000001"},
    };
    for (const auto& [p, text] : cases)
        EXPECT_EQ(FormatP(p), text) << p;
    EXPECT_EQ(VerdictLine(0.05),
              "Вывод: честная лотерея даёт такой результат редко (не чаще, чем в 5% историй), "
              "p = 0.050.");
    EXPECT_EQ(VerdictLine(0.051),
              "Вывод: такой результат честная лотерея даёт нередко (чаще, чем в 5% историй), "
              "p = 0.051.");
}

TEST(PercentileTest, QuantilesOfALawAndNearestRanksOfASample) {
    const struct {
        std::vector<double> law;
        double q;
        std::int32_t x;
    } laws[] = {
        {{0.5, 0.5}, 0.5, 0},
        {{0.25, 0.25, 0.5}, 0.6, 2},
        // 0.7 + 0.2 falls a hair under 0.9 in doubles.
        {{0.7, 0.2, 0.1}, 0.9, 1},
        {{0.1, 0.2, 0.7}, 1, 2},
    };
    for (const auto& c : laws)
        EXPECT_EQ(Quantile(c.law, c.q), c.x) << c.q;

    std::vector<double> twenty;
    for (int i = 1; i <= 20; ++i)
        twenty.push_back(i);
    const struct {
        std::vector<double> sorted;
        double q;
        double value;
    } samples[] = {
        {{1, 2, 3, 4}, 0.5, 2}, // the 2nd of 4, not the mean of the middle two
        {twenty, 0.95, 19},     {twenty, 0.5, 10}, {{1, 2, 3}, 0.01, 1},
        {{1, 2, 3}, 1, 3},      {{}, 0.5, 0},
    };
    for (const auto& c : samples)
        EXPECT_EQ(SortedQuantile(c.sorted, c.q), c.value) << c.sorted.size() << " at " << c.q;
}

TEST(NominalChanceTest, HitsAreTheEfficiencyTimesSizeAndDrawsRounded) {
    // 10 draws of 2 from 7: from start row 9 the test covers 2 draws.
    const DrawArchive archive = MakeArchive(2, 7, 1, std::vector<std::vector<int>>(10, {1, 2}));
    const struct {
        double efficiency;
        std::int32_t size, startRow;
        std::int64_t hits;
    } cases[] = {
        {33.33, 3, 10, 1}, // 0.9999 hits: what the two decimals of 1 in 3 give
        {66.67, 3, 10, 2}, {50, 2, 9, 2}, {0, 2, 9, 0}, {83.33, 3, 9, 5}, // 4.9998
    };
    for (const auto& c : cases)
        EXPECT_EQ(NominalChanceOf(archive, c.efficiency, c.size, c.startRow).Hits, c.hits)
            << c.efficiency << " at " << c.size;
}

// ---- the honest replay

TEST(WalkForwardTest, ForecastsAreTheCommandsForecastsOnTheDrawsBefore) {
    const auto archive = Loaded(DataFile("lotto-6-45.txt"));
    for (const int row : {4, 57, 200}) {
        // The file cut before `row`, put through the commands themselves.
        const fs::path here = fs::current_path();
        const TempFolder folder;
        const fs::path& dir = folder.Path();
        std::vector<std::vector<int>> draws;
        for (int r = 1; r < row; ++r)
            draws.emplace_back(archive->Rows[static_cast<size_t>(r)].Numbers.begin() + 1,
                               archive->Rows[static_cast<size_t>(r)].Numbers.begin() + 7);
        std::ofstream(dir / "draws.txt", std::ios::binary) << DrawsFile(6, 45, 1, draws);
        auto state = std::make_unique<AppState>();
        RecordingWindow window;
        window.dialogAnswer = (dir / "draws.txt").string();
        N2Click(*state, window);

        const ForecastsBefore forecasts = ForecastFor(*archive, row);
        const Command globals[] = {Button6Click, Button10Click, Button11Click};
        for (size_t i = 0; i < 3; ++i) {
            globals[i](*state, window);
            const NextDrawForecastCells& cells = state->NextDrawForecast;
            EXPECT_EQ(forecasts.ByRule[i],
                      std::vector<std::int32_t>(cells.Numbers.begin() + 1,
                                                cells.Numbers.begin() + 1 + cells.Count))
                << row;
        }
        Button13Click(*state, window);
        std::stringstream comb;
        comb << std::ifstream("comb.txt", std::ios::binary).rdbuf();
        EXPECT_TRUE(comb.str().ends_with(NumberList(forecasts.Combination))) << row;
        fs::current_path(here);
    }
}

TEST(WalkForwardTest, ChangingADrawChangesNoForecastUpToIt) {
    const auto archive = FairHistory(6, 45, 40, 9);
    auto changed = std::make_unique<DrawArchive>(*archive);
    const int t = 20;
    changed->Rows[t].Numbers = {0, 1, 2, 3, 4, 5, 6};
    for (int row = 4; row <= 40; ++row) {
        const ForecastsBefore a = ForecastFor(*archive, row);
        const ForecastsBefore b = ForecastFor(*changed, row);
        if (row <= t) {
            EXPECT_EQ(a.Combination, b.Combination) << row;
            EXPECT_EQ(a.ByRule, b.ByRule) << row;
        }
    }
    // The draw does reach the forecasts after it.
    EXPECT_NE(ForecastFor(*archive, t + 1).Combination, ForecastFor(*changed, t + 1).Combination);

    TaskControl one, two;
    const std::vector<ReplayScoreRow> rows = WalkForward(*archive, 1, one);
    EXPECT_EQ(WalkForward(*changed, 3, two).front().Size, rows.front().Size);
    ASSERT_EQ(rows.size(), 37u);
    EXPECT_EQ(rows.front().DrawNo, 4);
    const ForecastsBefore last = ForecastFor(*archive, 40);
    EXPECT_EQ(rows.back().Size, static_cast<int>(last.Combination.size()));
    EXPECT_DOUBLE_EQ(rows.back().Expected, rows.back().Size * 6.0 / 45);
}

TEST(WalkForwardTest, PlantedBiasBeatsChanceInTheHonestReplay) {
    const auto archive = BiasedHistory(20, 80, 120, 5);
    TaskControl control;
    const std::vector<ReplayScoreRow> rows = WalkForward(*archive, 0, control);
    std::int64_t hits = 0;
    double expected = 0;
    for (const ReplayScoreRow& row : rows) {
        hits += row.RuleHits[1];
        expected += row.RuleSizes[1] * 20.0 / 80;
    }
    EXPECT_GT(static_cast<double>(hits), 1.3 * expected) << hits << " " << expected;
}

// ---- randomness of the history

TEST(RandomnessTest, HandWorkedFrequenciesAndRepeats) {
    // 2 of 4: counts 2, 1, 1, 0; e = 1, X2 = 2, corrected 2 x 3 / 2 = 3 on 3 degrees.
    const DrawArchive archive = MakeArchive(2, 4, 1, {{1, 2}, {1, 3}});
    const RandomnessResult r = MeasureRandomness(archive);
    EXPECT_DOUBLE_EQ(r.PearsonX2, 2);
    EXPECT_DOUBLE_EQ(r.CorrectedX2, 3);
    EXPECT_NEAR(r.FrequencyP, 0.391625, 1e-6);
    EXPECT_EQ(r.Repeats, 1);
    EXPECT_DOUBLE_EQ(r.ExpectedRepeats, 1);
    EXPECT_DOUBLE_EQ(r.RepeatsP, 1);             // the middle of the law {1/6, 2/3, 1/6}
    EXPECT_NEAR(r.OverallP, 2 * 0.391625, 1e-6); // the smaller p, doubled for the two tests
}

TEST(RandomnessTest, CorrectedFrequencyTestHoldsItsLevelOnFairHistories) {
    int low = 0;
    constexpr int Histories = 400;
    for (int h = 0; h < Histories; ++h)
        low += MeasureRandomness(*FairHistory(20, 80, 30, 5000 + static_cast<std::uint64_t>(h)))
                   .FrequencyP <= 0.05;
    // Binomial(400, 0.05): mean 20, 7..36 with probability above 0.999. Without the correction
    // almost none would fall this low.
    EXPECT_GE(low, 7) << low;
    EXPECT_LE(low, 36);
}

TEST(RandomnessTest, CatchesBiasAndRepeatedDraws) {
    EXPECT_LT(MeasureRandomness(*BiasedHistory(20, 80, 200, 5)).FrequencyP, 1e-6);

    // Every draw keeps four of the previous draw's six numbers.
    auto repeating = FairHistory(6, 45, 100, 4);
    for (int r = 2; r <= 100; ++r)
        for (int c = 1; c <= 4; ++c)
            repeating->Rows[static_cast<size_t>(r)].Numbers[static_cast<size_t>(c)] =
                repeating->Rows[static_cast<size_t>(r - 1)].Numbers[static_cast<size_t>(c)];
    // Keep the draws free of repeated numbers.
    for (int r = 2; r <= 100; ++r) {
        auto& numbers = repeating->Rows[static_cast<size_t>(r)].Numbers;
        for (int c = 5; c <= 6; ++c)
            while (std::count(numbers.begin() + 1, numbers.begin() + 7, numbers[c]) > 1)
                numbers[c] = numbers[c] % 45 + 1;
    }
    const RandomnessResult r = MeasureRandomness(*repeating);
    EXPECT_LT(r.RepeatsP, 1e-6);
    EXPECT_LT(r.OverallP, 0.05);
}

// ---- the commands

class CheckCommandTest : public InTempDir {};

TEST_F(CheckCommandTest, RefusalsSayWhyAndWriteNothing) {
    const CheckSettings settings;
    RunCheck(PrepareSignificance, *state, window, settings);
    RunCheck(PrepareWalkForward, *state, window, settings);
    RunCheck(PrepareRandomness, *state, window, settings);
    EXPECT_EQ(window.messages, std::vector<std::string>(3, MustOpenFileMessage));

    window.messages.clear();
    Load(DrawsFile(2, 5, 1, {{1, 2}, {3, 4}}));
    window.messages.clear();
    RunCheck(PrepareSignificance, *state, window, settings);
    RunCheck(PrepareWalkForward, *state, window, settings);
    Button6Click(*state, window); // no start row: "Нет ни одного начального тиража"
    RunCheck(PrepareSignificance, *state, window, settings);
    EXPECT_EQ(window.messages,
              (std::vector<std::string>{NoBacktestMessage, TooFewDrawsToReplayMessage,
                                        NoStartToTestMessage}));
    Load(DrawsFile(2, 5, 1, {}));
    window.messages.clear();
    RunCheck(PrepareRandomness, *state, window, settings);
    EXPECT_EQ(window.messages, std::vector<std::string>{NoDrawsToTestMessage});

    for (const char* report : {"znachim.txt", "progon.txt", "sluchai.txt"})
        EXPECT_FALSE(fs::exists(report)) << report;
    EXPECT_EQ(state->LastSearchChance.Runs, 0);
    EXPECT_TRUE(state->LastReplay.empty());
}

TEST_F(CheckCommandTest, SignificanceReportsTableAndRecord) {
    Load(ReadBytes(DataFile("lotto-5-36.txt")));
    window.edit1 = "150";
    Button8Click(*state, window);
    const AnalysisRecord tested = state->LastBacktest;
    RunCheck(PrepareSignificance, *state, window, {.Runs = 30, .Seed = 7});

    const std::string report = ReadBytes("znachim.txt");
    EXPECT_TRUE(
        report.starts_with(Cp1251("Проверка значимости: анализ по максимуму от тиража №150\r\n")));
    EXPECT_NE(report.find(Cp1251("Случайных историй - 30, зерно - 7\r\n")), std::string::npos);
    EXPECT_NE(report.find(Cp1251("Нулевая гипотеза: честная лотерея 5 из 36, 200 тиражей")),
              std::string::npos);
    EXPECT_TRUE(report.ends_with(Cp1251(VerdictLine(state->LastSearchChance.AdjustedP)) + "\r\n"));
    EXPECT_EQ(window.memo.back(), VerdictLine(state->LastSearchChance.AdjustedP));

    const SearchChanceRecord& record = state->LastSearchChance;
    EXPECT_EQ(record.Runs, 30);
    EXPECT_EQ(record.Seed, 7u);
    EXPECT_EQ(record.Simulated.size(), 30u);
    EXPECT_EQ(record.ObservedStartRow, 150);
    EXPECT_EQ(state->LastCommand.Kind, AnalysisKind::Significance);
    EXPECT_EQ(state->LastBacktest.Kind, tested.Kind);
    EXPECT_EQ(window.rowCount, 31);
    EXPECT_EQ(window.Cell(0, 0), "Прогон");
    EXPECT_EQ(window.Cell(1, 30), FormatFixed2(record.Simulated[29]));

    // The edge it could have seen: the forecast's share must pass the searched histories' 95 %
    // point (nearest rank) by z(0.8) of its own spread, on the 51 draws from №150.
    std::vector<double> sorted = record.Simulated;
    std::sort(sorted.begin(), sorted.end());
    const double critical = sorted[static_cast<size_t>(std::ceil(0.95 * 30)) - 1] / 100;
    const int size = record.ObservedSize, draws = 51;
    double share = critical;
    for (int step = 0; step < 50; ++step)
        share = critical +
                0.841621 * std::sqrt(share * (1 - share) * (36.0 - size) / (35.0 * size * draws));
    const double percent = 100 * (share / (5.0 / 36) - 1);
    ASSERT_GE(percent, 10);
    char figure[16];
    std::snprintf(figure, sizeof figure, "%.0f%%", percent);
    EXPECT_NE(report.find(Cp1251("\r\nЗаметно с вероятностью 80% при уровне 0.05 с учётом поиска: "
                                 "прогноз из " +
                                 std::to_string(size) + " номер")),
              std::string::npos)
        << report;
    EXPECT_NE(report.find(Cp1251(" на 51 тираже, если его числа выпадают на " +
                                 std::string(figure) + " чаще, чем у честной лотереи\r\n")),
              std::string::npos)
        << figure;

    // The same file, R and seed: the same bytes, on any number of threads.
    RunCheck(PrepareSignificance, *state, window, {.Runs = 30, .Seed = 7, .Threads = 1});
    EXPECT_EQ(ReadBytes("znachim.txt"), report);
}

// Every history of a 2-of-2 lottery ties with the real one: ties count as reaching it.
TEST_F(CheckCommandTest, SimulatedHistoriesThatTieCountAsReachingTheFoundEfficiency) {
    Load(DrawsFile(2, 2, 1, {{1, 2}, {1, 2}, {1, 2}}));
    window.edit1 = "2";
    Button4Click(*state, window);
    RunCheck(PrepareSignificance, *state, window, {.Runs = 5, .Seed = 1});
    const std::string report = ReadBytes("znachim.txt");
    EXPECT_NE(report.find(Cp1251("Историй с эффективностью не ниже найденной - 5 из 5\r\n")),
              std::string::npos)
        << report;
    EXPECT_EQ(state->LastSearchChance.AdjustedP, 1);
}

TEST_F(CheckCommandTest, RunCountsUpToTheLargestAreAccepted) {
    Load(DrawsFile(2, 2, 1, {{1, 2}, {1, 2}, {1, 2}}));
    window.edit1 = "2";
    Button4Click(*state, window);
    RunCheck(PrepareSignificance, *state, window, {.Runs = CheckSettings::MaxRuns});
    EXPECT_EQ(state->LastSearchChance.Runs, CheckSettings::MaxRuns);
    EXPECT_THROW(
        RunCheck(PrepareSignificance, *state, window, {.Runs = CheckSettings::MaxRuns + 1}),
        CommandError);
    EXPECT_THROW(RunCheck(PrepareSignificance, *state, window, {.Runs = 0}), CommandError);
}

// The p-value of a report's line that starts with `title`: the number after "p = ", or 0 for
// "p < 0.000001".
double PAfter(const std::string& report, const std::string& title) {
    const size_t line = report.find("\n" + Cp1251(title));
    if (line == std::string::npos) {
        ADD_FAILURE() << "no line " << title;
        return -1;
    }
    const std::string text = report.substr(line, report.find('\r', line) - line);
    const size_t at = text.find("p = ");
    return at == std::string::npos ? 0 : std::stod(text.substr(at + 4));
}

TEST_F(CheckCommandTest, WalkForwardAndRandomnessReportsAndTables) {
    Load(ReadBytes(DataFile("lotto-6-45.txt")));
    RunCheck(PrepareWalkForward, *state, window, {.Runs = 10});
    const std::string replay = ReadBytes("progon.txt");
    EXPECT_TRUE(replay.starts_with(Cp1251("Честный прогон прогнозов: тиражи №4 - №200 (197)")));
    EXPECT_TRUE(replay.ends_with(".\r\n"));
    EXPECT_EQ(state->LastReplay.size(), 197u);
    EXPECT_EQ(state->LastCommand.Kind, AnalysisKind::WalkForward);
    EXPECT_EQ(window.rowCount, 199);
    EXPECT_EQ(window.Cell(0, 1), "4");
    EXPECT_EQ(window.Cell(0, 198), "Итого");
    std::int64_t hits = 0;
    for (const ReplayScoreRow& row : state->LastReplay)
        hits += row.Hits;
    EXPECT_EQ(window.Cell(2, 198), std::to_string(hits));
    // The combination's edge by the normal law of its total, at the level of the farthest of four
    // series (1 - 0.95^(1/4): z = 2.4918) with 80 % power (z = 0.8416).
    double numbers = 0, variance = 0;
    for (const ReplayScoreRow& row : state->LastReplay) {
        numbers += row.Size;
        variance += row.Size * (6.0 / 45) * (39.0 / 45) * (45.0 - row.Size) / 44;
    }
    const double edge = 100 * (2.4918 + 0.8416) * std::sqrt(variance) / (numbers * 6 / 45);
    ASSERT_GE(edge, 10);
    char figure[16];
    std::snprintf(figure, sizeof figure, "%.0f%%", edge);
    EXPECT_NE(replay.find(Cp1251("\r\nЗаметно с вероятностью 80% при уровне 0.05 с учётом четырёх "
                                 "прогнозов на 197 тиражах: прогноз, числа которого выпадают чаще "
                                 "или реже, чем у честной лотереи, на " +
                                 std::string(figure) + " (комбинация), ")),
              std::string::npos)
        << replay;
    RunCheck(PrepareRandomness, *state, window, {});
    const std::string randomness = ReadBytes("sluchai.txt");
    EXPECT_TRUE(randomness.starts_with(Cp1251("Случайность истории: 200 тиражей, 6 из 45\r\n")));
    EXPECT_TRUE(randomness.find(Cp1251("\r\nВывод: ")) != std::string::npos);
    // One number named in advance on 200 draws of 6 of 45: 2.8016 sqrt(39 / 1200) = 51 %.
    EXPECT_NE(randomness.find(Cp1251("\r\nЗаметно с вероятностью 80% при уровне 0.05 на 200 "
                                     "тиражах: число, названное заранее, если оно выпадает на 51% "
                                     "чаще, чем у честной лотереи; ")),
              std::string::npos)
        << randomness;
    EXPECT_NE(randomness.find(Cp1251("\r\nЗаметно так же: общих чисел у соседних тиражей в "
                                     "среднем на ")),
              std::string::npos);
    EXPECT_EQ(window.rowCount, 46);
    EXPECT_EQ(window.Cell(0, 0), "Число");
    EXPECT_EQ(state->LastCommand.Kind, AnalysisKind::Randomness);
    EXPECT_EQ(state->LastReplay.size(), 197u); // kept for the charts

    // On this 20 of 80 history the combination hits well below chance. The verdict ranks the
    // replay among fair histories replayed the same way: p = (count + 1) / (histories + 1).
    Load(ReadBytes(DataFile("lotto-20-80.txt")));
    RunCheck(PrepareWalkForward, *state, window, {.Runs = 19, .Seed = 3});
    const std::string lowReplay = ReadBytes("progon.txt");
    EXPECT_NE(lowReplay.find(Cp1251("\r\nЧестных историй - 19, зерно - 3\r\n")), std::string::npos);
    const std::string counted = Cp1251("не ближе к ожидаемому, чем здесь - ");
    const size_t at = lowReplay.find(counted);
    ASSERT_NE(at, std::string::npos);
    const int farther = std::stoi(lowReplay.substr(at + counted.size()));
    EXPECT_NE(lowReplay.find(" " + std::to_string(farther) + Cp1251(" из 19\r\n")),
              std::string::npos);
    const double overall = PAfter(lowReplay, "С учётом подбора размеров");
    EXPECT_NEAR(overall, (farther + 1) / 20.0, 0.00051);
    EXPECT_EQ(state->ChecksRun.back().P, (farther + 1) / 20.0);
    EXPECT_NE(lowReplay.find(Cp1251("Вывод: ")), std::string::npos);
}

} // namespace
} // namespace tarvelo::test
