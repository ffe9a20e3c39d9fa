#include "BacktestSupport.h"
#include "support/TestSupport.h"

#include "backtest/GlobalCommands.h"
#include "forecast/Combination.h"
#include "stats/Report.h"
#include "textio/TextFile.h"

#include <algorithm>
#include <filesystem>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

struct RepeatCase {
    const char* name;
    std::vector<std::int32_t> merged;
    std::vector<std::int32_t> kept;
};

void PrintTo(const RepeatCase& c, std::ostream* out) {
    *out << c.name;
}

class WithoutRepeatsTest : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(WithoutRepeatsTest, FirstOccurrenceWins) {
    EXPECT_EQ(WithoutRepeats(GetParam().merged), GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(
    Combination, WithoutRepeatsTest,
    ::testing::Values(RepeatCase{"RunAcrossForecasts", {7, 7, 7, 9}, {7, 9}},
                      RepeatCase{"Empty", {}, {}},
                      RepeatCase{"NoRepeats", {5, 3, 80, 1}, {5, 3, 80, 1}},
                      RepeatCase{"LaterRepeatsDropped", {3, 1, 3, 2, 1, 80, 2, 80}, {3, 1, 2, 80}},
                      RepeatCase{"AllTheSame", {4, 4, 4, 4, 4}, {4}}),
    [](const auto& info) { return std::string(info.param.name); });

class CombinationTest : public InTempDir {};

// 1 of 2, draws 1230..1234 holding 1, 1, 2, 1, 2. The three global back-tests leave 2 (minimum,
// size 1), 1 2 (maximum, size 2) and 1 (staleness, size 1); the last draw holds 2.
TEST_F(CombinationTest, MergesTheThreeForecastsAndTheLastDraw) {
    Load(DrawsFile(1, 2, 1230, {{1}, {1}, {2}, {1}, {2}}));
    Button13Click(*state, window);

    const std::string comb = "Кобинационный прогноз на 1235 тираж по трем параметрам с "
                             "использованием предыдущего тиража. Всего чисел - 2.\r\n02 01 ";
    EXPECT_EQ(ReadBytes("comb.txt"), Cp1251(comb));
    EXPECT_EQ(window.memo, SplitMemoLines(comb));
    // The staleness back-test ran last: its report and table stay.
    EXPECT_NE(LoadMemoLines("result.txt")[0].find("по давности"), std::string::npos);
    EXPECT_EQ(window.Cell(0, 3), "1233");
    EXPECT_EQ(window.gaugeMoves.size(), 3u * 9);
    EXPECT_TRUE(window.messages.empty());
}

// Three global back-tests over 20 of 80 add up to far more than 80 numbers before the repeats
// go; every number is kept at most once and the header counts what is left.
TEST_F(CombinationTest, RealFileKeepsEachNumberOnce) {
    Load(ReadBytes(DataFile("lotto-20-80.txt")));
    Button13Click(*state, window);
    const std::vector<std::string> lines = LoadMemoLines("comb.txt");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].rfind("Кобинационный прогноз на 201 тираж", 0), 0u);
    std::vector<std::string> tokens;
    for (size_t i = 1; i < lines.size(); ++i)
        for (size_t at = 0; at + 3 <= lines[i].size(); at += 3)
            tokens.push_back(lines[i].substr(at, 2));
    const std::string total = "Всего чисел - " + std::to_string(tokens.size()) + ".";
    EXPECT_NE(lines[0].find(total), std::string::npos) << lines[0];
    std::sort(tokens.begin(), tokens.end());
    EXPECT_EQ(std::adjacent_find(tokens.begin(), tokens.end()), tokens.end());
}

// The two back-tests before the staleness one compute their forecasts alone: what stays is
// exactly what the staleness back-test leaves on its own, file, pane, table and state.
TEST_F(CombinationTest, LeavesWhatTheStalenessBackTestAloneLeaves) {
    const std::string history = ReadBytes(DataFile("lotto-20-80.txt"));
    Load(history);
    Button11Click(*state, window);
    const std::string result = ReadBytes("result.txt");
    const auto cells = window.cells;
    const int rows = window.rowCount;
    const std::vector<std::string> memo = window.memo;

    Load(history);
    window.memo.assign(3, "old");
    window.cells.clear();
    Button13Click(*state, window);
    EXPECT_EQ(ReadBytes("result.txt"), result);
    EXPECT_EQ(window.cells, cells);
    EXPECT_EQ(window.rowCount, rows);
    EXPECT_EQ(window.colCount, 3);
    EXPECT_EQ(LoadMemoLines("result.txt"), memo);
    EXPECT_EQ(state->LastBacktest.Kind, AnalysisKind::GlobalBacktest);
    EXPECT_EQ(state->LastBacktest.Rule, RuleId::Staleness);
    EXPECT_EQ(state->LastCommand.Kind, AnalysisKind::Combination);
}

std::vector<std::int32_t> Forecast(const AppState& state) {
    const NextDrawForecastCells& forecast = state.NextDrawForecast;
    return {forecast.Numbers.begin() + 1, forecast.Numbers.begin() + 1 + forecast.Count};
}

// The combination against its parts run one by one on a real history, where each part (the
// three forecasts and the last draw, down to its last number) adds a number no other one holds.
// On all 200 draws the maximum forecast holds the last draw's last number: 196 draws it is.
TEST_F(CombinationTest, EqualsTheMergeOfTheThreeGlobalRunsAndTheLastDraw) {
    const std::string history = ReadBytes(DataFile("lotto-20-80.txt"));
    size_t end = 0;
    for (int line = 0; line < 1 + 196; ++line)
        end = history.find('\n', end) + 1;
    Load(history.substr(0, end));
    ASSERT_EQ(state->Archive.DrawCount, 196);
    std::vector<std::vector<std::int32_t>> parts;
    for (const Command command : {Button6Click, Button10Click, Button11Click}) {
        command(*state, window);
        parts.push_back(Forecast(*state));
    }
    const tyr& last = state->Archive.Rows[196];
    parts.emplace_back(last.Numbers.begin() + 1, last.Numbers.begin() + 21);

    const auto merge = [&](size_t without) {
        std::vector<std::int32_t> merged;
        for (size_t i = 0; i < parts.size(); ++i)
            if (i != without)
                merged.insert(merged.end(), parts[i].begin(), parts[i].end());
        return WithoutRepeats(merged);
    };
    const std::vector<std::int32_t> combination = merge(parts.size());
    for (size_t i = 0; i < parts.size(); ++i)
        ASSERT_LT(merge(i).size(), combination.size()) << "part " << i << " adds nothing";
    const std::int32_t lastNumber = parts.back().back();
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        ASSERT_EQ(std::count(parts[i].begin(), parts[i].end(), lastNumber), 0) << "part " << i;
    Button13Click(*state, window);
    EXPECT_EQ(ReadBytes("comb.txt"),
              Cp1251("Кобинационный прогноз на 197 тираж по трем параметрам с использованием "
                     "предыдущего тиража. Всего чисел - " +
                     std::to_string(combination.size()) + ".\r\n" + NumberList(combination)));
}

TEST_F(CombinationTest, FewerThanThreeDrawsGiveTheLastDrawAlone) {
    Load(DrawsFile(3, 9, 41, {{1, 2, 3}, {4, 9, 4}}));
    window.messages.clear(); // not every number came out
    Button13Click(*state, window);
    EXPECT_EQ(ReadBytes("comb.txt"),
              Cp1251("Кобинационный прогноз на 43 тираж по трем параметрам с использованием "
                     "предыдущего тиража. Всего чисел - 2.\r\n04 09 "));
    EXPECT_TRUE(window.messages.empty());
}

TEST_F(CombinationTest, FileWithoutDrawsWritesNoCombination) {
    Load("02 05\r\n");
    window.messages.clear();
    Button13Click(*state, window);
    EXPECT_EQ(window.messages,
              std::vector<std::string>{"В файле нет ни одного тиража: комбинационный прогноз не "
                                       "составлен."});
    EXPECT_FALSE(fs::exists("comb.txt"));
    // Memo1 keeps the report of the staleness back-test.
    EXPECT_EQ(window.memo, LoadMemoLines("result.txt"));
}

TEST_F(CombinationTest, WithoutAFileEachBackTestSaysSo) {
    window.memo.assign(3, "old");
    Button13Click(*state, window);
    EXPECT_EQ(window.messages, std::vector<std::string>(3, "Вы должны сначала открыть файл!"));
    EXPECT_FALSE(fs::exists("comb.txt"));
    EXPECT_EQ(window.memo, std::vector<std::string>(3, "old"));
}

} // namespace
} // namespace tarvelo::test
