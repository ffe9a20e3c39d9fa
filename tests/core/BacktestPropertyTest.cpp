// The engine against the literal replay, bit for bit, on seeded random archives.
#include "BacktestSupport.h"
#include "ReferenceReplay.h"
#include "support/TestSupport.h"

#include "backtest/BacktestCommands.h"
#include "backtest/GlobalCommands.h"
#include "backtest/Replay.h"
#include "base/NumberFormat.h"

#include <bit>
#include <random>
#include <sstream>

namespace tarvelo::test {
namespace {

using Command = void (*)(AppState&, Window&);

// Asked through its function pointer like any rule the engine does not know.
Ranking RankByMinimumElsewhere(const DrawArchive& archive, std::int32_t R) {
    return RankByMinimum(archive, R);
}

struct Rule {
    const char* name;
    RankingRule rank;
    Command fromDraw;
    Command global;
};

const Rule Rules[] = {
    {"minimum", RankByMinimum, Button4Click, Button6Click},
    {"maximum", RankByMaximum, Button8Click, Button10Click},
    {"staleness", RankByStaleness, Button9Click, Button11Click},
};

struct Shape {
    int k, n, draws, first;
};

std::string Describe(std::uint32_t seed, const Shape& shape) {
    std::ostringstream text;
    text << "seed " << seed << ": " << shape.draws << " draws of " << shape.k << " from " << shape.n
         << ", first draw " << shape.first;
    return text.str();
}

int Uniform(std::mt19937& random, int low, int high) {
    return low + static_cast<int>(random() % static_cast<std::uint32_t>(high - low + 1));
}

// First draw numbers of one to four digits, the last still within four.
int FirstDrawNo(std::mt19937& random, int draws) {
    switch (random() % 5) {
    case 0:
        return 1;
    case 1:
        return Uniform(random, 2, 9);
    case 2:
        return Uniform(random, 10, 99);
    case 3:
        return Uniform(random, 100, 999);
    default:
        return Uniform(random, 1000, 10000 - draws);
    }
}

// Distinct numbers in most rows; about one row in six repeats one of its numbers.
DrawArchive RandomArchive(std::mt19937& random, const Shape& shape) {
    std::vector<std::vector<int>> draws(static_cast<size_t>(shape.draws));
    for (auto& draw : draws) {
        std::vector<int> pool(static_cast<size_t>(shape.n));
        for (int x = 1; x <= shape.n; ++x)
            pool[static_cast<size_t>(x - 1)] = x;
        for (int c = 0; c < shape.k; ++c) {
            const int pick = Uniform(random, c, shape.n - 1);
            std::swap(pool[static_cast<size_t>(c)], pool[static_cast<size_t>(pick)]);
            draw.push_back(pool[static_cast<size_t>(c)]);
        }
        if (shape.k >= 2 && random() % 6 == 0)
            draw[static_cast<size_t>(Uniform(random, 1, shape.k - 1))] =
                draw[static_cast<size_t>(Uniform(random, 0, shape.k - 2))];
    }
    return MakeArchive(shape.k, shape.n, shape.first, draws);
}

void ExpectSameBits(double engine, double literal, const std::string& what) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(engine), std::bit_cast<std::uint64_t>(literal))
        << what << ": engine " << FormatFixed2(engine) << ", literal " << FormatFixed2(literal);
}

class BacktestPropertyTest : public InTempDir {
  protected:
    void Use(const DrawArchive& archive) {
        state->Archive = archive;
        state->FileLoaded = 1;
        state->NextDrawForecast.Numbers.fill(77);
    }

    // Every E of every start row, the best size and StartResult of each, their order, the gauges,
    // the report's first line, the grid and NextDrawForecast.
    void CheckGlobal(const DrawArchive& archive, const Rule& rule) {
        SCOPED_TRACE(std::string("global, ") + rule.name);
        const LiteralGlobal literal = LiteralGlobalBacktest(archive, rule.rank);
        const int starts = archive.DrawCount - 2;
        ASSERT_EQ(static_cast<int>(literal.ByStart.size()), starts);

        const auto replay = std::make_unique<ReplayTable>(archive, rule.rank, 2);
        SizeEfficiencies efficiencies{};
        std::vector<SizeEfficiencies> all(static_cast<size_t>(starts));
        replay->SizeEfficienciesFromEach(2, archive.DrawCount - 1, all.data());
        for (int s = 2; s <= archive.DrawCount - 1; ++s) {
            replay->SizeEfficienciesFrom(s, efficiencies);
            for (int M = 1; M <= archive.N; ++M) {
                const double expected =
                    literal.Replays[static_cast<size_t>(s - 2)].E[static_cast<size_t>(M)];
                const std::string what =
                    "E of start row " + std::to_string(s) + ", size " + std::to_string(M);
                ExpectSameBits(efficiencies[static_cast<size_t>(M)], expected, what);
                ExpectSameBits(all[static_cast<size_t>(s - 2)][static_cast<size_t>(M)], expected,
                               what + ", all starts at once");
            }
        }

        RecordingWindow measureWindow;
        const auto result = std::make_unique<GlobalResult>();
        MeasureAllStarts(archive, rule.rank, measureWindow, *result);
        ASSERT_EQ(result->Count, starts);
        for (int i = 1; i <= starts; ++i) {
            const StartResult& engine = result->ByStart[static_cast<size_t>(i)];
            const LiteralStart& expected = literal.ByStart[static_cast<size_t>(i - 1)];
            EXPECT_EQ(engine.StartDrawNo, expected.StartDrawNo);
            ExpectSameBits(engine.Efficiency, expected.Efficiency,
                           "start row " + std::to_string(i + 1));
            EXPECT_EQ(engine.ForecastSize, expected.ForecastSize) << "start row " << i + 1;
            EXPECT_EQ(result->ByEfficiency[static_cast<size_t>(i)].StartDrawNo,
                      literal.ByEfficiency[static_cast<size_t>(i - 1)].StartDrawNo)
                << "place " << i;
        }

        Use(archive);
        window = RecordingWindow();
        rule.global(*state, window);
        EXPECT_EQ(window.gaugeMoves, literal.Gauges);
        std::vector<std::string> grid = {"Тираж\tЭффективность\tКол. номеров"};
        for (const LiteralStart& row : literal.ByEfficiency)
            grid.push_back(std::to_string(row.StartDrawNo) + "\t" + FormatFixed2(row.Efficiency) +
                           "\t" + std::to_string(row.ForecastSize));
        EXPECT_EQ(GridLines(window), grid);
        EXPECT_EQ(state->NextDrawForecast.Numbers, literal.Forecast);
        EXPECT_EQ(state->NextDrawForecast.Count, literal.Count);
        const LiteralStart& best = literal.ByEfficiency.back();
        ASSERT_FALSE(window.memo.empty());
        EXPECT_NE(window.memo[0].find(FormatFixed2(best.Efficiency) + "% достигается при " +
                                      std::to_string(best.ForecastSize) +
                                      " номерах прогноза. Начало прогноза с тиража №" +
                                      std::to_string(best.StartDrawNo)),
                  std::string::npos)
            << window.memo[0];
    }

    // The back-test from one draw: every E, the order of the sizes and NextDrawForecast.
    void CheckFromDraw(const DrawArchive& archive, const Rule& rule, int startRow) {
        SCOPED_TRACE(std::string("from start row ") + std::to_string(startRow) + ", " + rule.name);
        const LiteralReplay literal = LiteralReplayFrom(archive, rule.rank, startRow);
        SizeEfficiencies efficiencies{};
        std::make_unique<ReplayTable>(archive, rule.rank, startRow)
            ->SizeEfficienciesFrom(startRow, efficiencies);
        for (int M = 1; M <= archive.N; ++M)
            ExpectSameBits(efficiencies[static_cast<size_t>(M)], literal.E[static_cast<size_t>(M)],
                           "size " + std::to_string(M));

        Use(archive);
        window = RecordingWindow();
        window.edit1 = std::to_string(archive.Rows[1].DrawNo + startRow - 1);
        rule.fromDraw(*state, window);
        ASSERT_TRUE(window.messages.empty());
        std::vector<std::string> grid = {"Кол. номеров\tЭффективность"};
        for (const LiteralSize& pair : literal.Order)
            grid.push_back(std::to_string(pair.Size) + "\t" + FormatFixed2(pair.Efficiency));
        EXPECT_EQ(GridLines(window), grid);
        EXPECT_EQ(state->NextDrawForecast.Count, literal.BestSize);
        const Ranking next = rule.rank(archive, archive.DrawCount);
        std::array<std::int32_t, MaxN + 1> forecast{};
        std::copy(next.Numbers.begin() + 1, next.Numbers.begin() + 1 + archive.N,
                  forecast.begin() + 1);
        EXPECT_EQ(state->NextDrawForecast.Numbers, forecast);
    }

    void CheckAll(std::uint32_t seed, const Shape& shape) {
        SCOPED_TRACE(Describe(seed, shape));
        std::mt19937 random(seed);
        const DrawArchive archive = RandomArchive(random, shape);
        for (const Rule& rule : Rules) {
            CheckGlobal(archive, rule);
            CheckFromDraw(archive, rule, Uniform(random, 2, shape.draws));
        }
        CheckFromDraw(archive,
                      {"minimum asked afresh", RankByMinimumElsewhere, Button4Click, Button6Click},
                      Uniform(random, 2, shape.draws));
    }
};

// Random shapes whose literal replay stays small: long histories come with few numbers, wide
// lotteries with short histories.
TEST_F(BacktestPropertyTest, EngineMatchesLiteralReplayOnRandomArchives) {
    constexpr std::int64_t WorkCap = 4'000'000;
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed * 7919u);
        Shape shape{};
        do {
            shape.draws = Uniform(random, 3, 200);
            shape.k = Uniform(random, 1, 20);
            shape.n = Uniform(random, shape.k, 80);
        } while (LiteralGlobalWork(shape.draws, shape.k, shape.n) > WorkCap);
        shape.first = FirstDrawNo(random, shape.draws);
        CheckAll(seed, shape);
    }
}

// The corners of the data model: every number in every draw (all sizes tie at M = N), a single
// number, the longest history with few numbers, the widest lottery.
TEST_F(BacktestPropertyTest, EngineMatchesLiteralReplayAtTheLimits) {
    const Shape shapes[] = {
        {1, 1, 200, 1},   {20, 20, 40, 9960}, {1, 2, 200, 5},  {2, 3, 200, 100},
        {1, 80, 30, 1},   {20, 80, 12, 1000}, {20, 21, 25, 1}, {3, 3, 3, 9997},
        {6, 45, 20, 999}, {5, 36, 3, 42},     {4, 12, 80, 1},  {10, 30, 40, 77},
    };
    std::uint32_t seed = 1000;
    for (const Shape& shape : shapes)
        CheckAll(++seed, shape);
}

// Full size, 200 draws of 20 from 80: the literal replay of a whole global run takes seconds,
// so it is run from a few start rows only, including the engine's best.
TEST_F(BacktestPropertyTest, EngineMatchesLiteralReplayOnFullSizeStarts) {
    std::mt19937 random(2080);
    DrawArchive real;
    {
        Load(ReadBytes(DataFile("lotto-20-80.txt")));
        real = state->Archive;
    }
    const DrawArchive archives[] = {real, RandomArchive(random, {20, 80, 200, 1})};
    for (const DrawArchive& archive : archives) {
        const Rule& rule = Rules[random() % 3];
        SCOPED_TRACE(rule.name);
        RecordingWindow measureWindow;
        const auto result = std::make_unique<GlobalResult>();
        MeasureAllStarts(archive, rule.rank, measureWindow, *result);
        const int bestRow = result->ByEfficiency[static_cast<size_t>(result->Count)].StartDrawNo -
                            archive.Rows[1].DrawNo + 1;
        for (const int s : {2, Uniform(random, 3, 198), 199, bestRow}) {
            const LiteralReplay literal = LiteralReplayFrom(archive, rule.rank, s);
            const StartResult& engine = result->ByStart[static_cast<size_t>(s - 1)];
            ExpectSameBits(engine.Efficiency, literal.Best, "start row " + std::to_string(s));
            EXPECT_EQ(engine.ForecastSize, literal.BestSize) << "start row " << s;
        }
    }
}

// The best size of every start row is looked for only among the sizes whose sum comes near the
// highest; it must be the best of all N size efficiencies, ties and near ties included. Engine
// against engine, so many archives: small lotteries, where sizes tie or miss a tie by one
// rounding, and the real draws. Ranges of start rows that begin past row 2 as well.
TEST_F(BacktestPropertyTest, BestSizesAreTheBestOfEverySizeEfficiency) {
    std::vector<DrawArchive> archives;
    for (const char* name : {"lotto-20-80.txt", "lotto-5-36.txt", "lotto-6-45.txt"}) {
        Load(ReadBytes(DataFile(name)));
        archives.push_back(state->Archive);
    }
    std::mt19937 random(4242);
    for (int i = 0; i < 150; ++i) {
        Shape shape{};
        shape.draws = Uniform(random, 3, 200);
        shape.k = Uniform(random, 1, i % 3 == 0 ? 20 : 4);
        shape.n = Uniform(random, shape.k, i % 3 == 0 ? 80 : 8);
        shape.first = 1;
        archives.push_back(RandomArchive(random, shape));
    }
    for (size_t a = 0; a < archives.size(); ++a) {
        const DrawArchive& archive = archives[a];
        for (const Rule& rule : Rules) {
            SCOPED_TRACE("archive " + std::to_string(a) + ", " + rule.name);
            const int last = archive.DrawCount - 1;
            const int first = a % 2 == 0 ? 2 : Uniform(random, 2, last);
            const auto replay = std::make_unique<ReplayTable>(archive, rule.rank, 2);
            std::vector<SizeEfficiencies> all(static_cast<size_t>(last - first + 1));
            replay->SizeEfficienciesFromEach(first, last, all.data());
            std::vector<SizeResult> best(all.size());
            replay->BestSizesFromEach(first, last, best.data());
            for (int s = first; s <= last; ++s) {
                const SizeResult expected =
                    BestSize(all[static_cast<size_t>(s - first)], archive.N);
                const SizeResult& got = best[static_cast<size_t>(s - first)];
                ExpectSameBits(got.Efficiency, expected.Efficiency,
                               "start row " + std::to_string(s));
                ASSERT_EQ(got.Size, expected.Size) << "start row " << s;
            }
        }
    }
}

// The best start of all is looked for only among the starts and sizes whose backward mean comes
// near the highest of all; it must be what the stable order of every start's best puts last,
// with the same steps told. Archives where starts tie: the same draw over and over, a lottery
// of one number, draws that never meet the forecast's first sizes.
TEST_F(BacktestPropertyTest, BestOfAllStartsIsWhatTheOrderOfEveryStartPutsLast) {
    std::vector<DrawArchive> archives;
    Load(ReadBytes(DataFile("lotto-20-80.txt")));
    archives.push_back(state->Archive);
    archives.push_back(MakeArchive(2, 5, 1, std::vector<std::vector<int>>(40, {1, 2})));
    archives.push_back(MakeArchive(1, 1, 1, std::vector<std::vector<int>>(7, {1})));
    archives.push_back(MakeArchive(1, 3, 1, {{3}, {3}, {3}, {1}, {3}, {3}}));
    std::mt19937 random(777);
    for (int i = 0; i < 150; ++i) {
        Shape shape{};
        shape.draws = Uniform(random, 1, 200);
        shape.k = Uniform(random, 1, i % 3 == 0 ? 20 : 3);
        shape.n = Uniform(random, shape.k, i % 3 == 0 ? 80 : 6);
        shape.first = 1;
        archives.push_back(RandomArchive(random, shape));
    }
    for (size_t a = 0; a < archives.size(); ++a) {
        const DrawArchive& archive = archives[a];
        for (const Rule& rule : Rules) {
            SCOPED_TRACE("archive " + std::to_string(a) + ", " + rule.name);
            std::string allSteps, bestSteps;
            const auto record = [](std::string& steps) {
                return [&steps](StartStep step) { steps += static_cast<char>('0' + int(step)); };
            };
            const auto all = std::make_unique<GlobalResult>();
            MeasureAllStarts(archive, rule.rank, record(allSteps), *all);
            const std::int32_t size = BestStartForecastSize(archive, rule.rank, record(bestSteps));
            EXPECT_EQ(bestSteps, allSteps);
            EXPECT_EQ(size, all->Count > 0
                                ? all->ByEfficiency[static_cast<size_t>(all->Count)].ForecastSize
                                : 0);
            if (archive.DrawCount < 4)
                continue;
            // From a later first start too, against the best sizes of each start in order.
            const int last = archive.DrawCount - 1;
            const int first = Uniform(random, 2, last);
            const auto replay = std::make_unique<ReplayTable>(archive, rule.rank, 2);
            std::vector<SizeResult> best(static_cast<size_t>(last - first + 1));
            replay->BestSizesFromEach(first, last, best.data());
            StartSizeResult expected{first, best[0]};
            for (int s = first; s <= last; ++s)
                if (best[static_cast<size_t>(s - first)].Efficiency >= expected.Best.Efficiency)
                    expected = {s, best[static_cast<size_t>(s - first)]};
            const StartSizeResult got = replay->BestOfAllStarts(first, last);
            EXPECT_EQ(got.Start, expected.Start) << "first start row " << first;
            EXPECT_EQ(got.Best.Size, expected.Best.Size) << "first start row " << first;
            ExpectSameBits(got.Best.Efficiency, expected.Best.Efficiency, "the best efficiency");
        }
    }
}

} // namespace
} // namespace tarvelo::test
