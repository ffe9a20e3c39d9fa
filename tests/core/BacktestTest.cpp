#include "BacktestSupport.h"
#include "ReferenceReplay.h"
#include "support/TestSupport.h"

#include "backtest/BacktestCommands.h"
#include "backtest/GlobalCommands.h"
#include "backtest/Replay.h"
#include "base/CommandError.h"
#include "base/Integer.h"
#include "base/NumberFormat.h"
#include "textio/TextFile.h"

#include <filesystem>
#include <random>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

using Command = void (*)(AppState&, Window&);

// 100 draws of 6 from 45 numbered from firstDrawNo.
std::string HundredDraws(int firstDrawNo = 1) {
    std::mt19937 random(4501);
    std::vector<std::vector<int>> draws(100);
    for (auto& draw : draws)
        for (int c = 0; c < 6; ++c)
            draw.push_back(static_cast<int>(random() % 45) + 1);
    return DrawsFile(6, 45, firstDrawNo, draws);
}

class BacktestTest : public InTempDir {
  protected:
    // What a refused command must leave untouched.
    void Mark() {
        state->NextDrawForecast.Numbers.fill(77);
        state->NextDrawForecast.Count = 33;
        window.memo.assign(250, "old");
        window.GridSetCell(0, 1, "old cell");
        window.messages.clear();
    }
    void ExpectUntouched() {
        EXPECT_EQ(ForecastNumbers(*state), std::vector<std::int32_t>(80, 77));
        EXPECT_EQ(state->NextDrawForecast.Count, 33);
        EXPECT_EQ(window.memo, std::vector<std::string>(250, "old"));
        EXPECT_EQ(window.Cell(0, 1), "old cell");
        EXPECT_FALSE(fs::exists("result.txt"));
    }
};

enum class Setup { NoFile, HundredDraws, HundredFrom5001, SingleDraw, NoDraws, RefusedFile };
enum class Outcome { NotANumber, Refused, Runs };

struct StartCase {
    const char* name;
    Setup setup;
    const char* edit1;
    Outcome outcome;
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class StartDrawTest : public BacktestTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartDrawTest, ChecksTheStartDrawInOrder) {
    const StartCase& c = GetParam();
    switch (c.setup) {
    case Setup::NoFile:
        break;
    case Setup::HundredDraws:
        Load(HundredDraws());
        break;
    case Setup::HundredFrom5001:
        Load(HundredDraws(5001));
        break;
    case Setup::SingleDraw:
        Load(DrawsFile(6, 45, 1, {{1, 2, 3, 4, 5, 6}}));
        break;
    case Setup::NoDraws:
        Load("06 45\r\n");
        break;
    case Setup::RefusedFile:
        Load(ReadBytes(DataFile("lotto-6-45-201.txt")));
        break;
    }
    Mark();
    window.edit1 = c.edit1;

    switch (c.outcome) {
    case Outcome::NotANumber:
        try {
            Button4Click(*state, window);
            FAIL() << "no error";
        } catch (const CommandError& error) {
            EXPECT_STREQ(error.what(), "Введите номер тиража!");
        }
        EXPECT_TRUE(window.messages.empty());
        ExpectUntouched();
        break;
    case Outcome::Refused:
        Button4Click(*state, window);
        EXPECT_EQ(window.messages,
                  std::vector<std::string>{
                      "Вы должны сначала открыть файл или ввести правильный тираж!"});
        ExpectUntouched();
        break;
    case Outcome::Runs: {
        Button4Click(*state, window);
        EXPECT_TRUE(window.messages.empty());
        // The replay starts at the row of the typed draw: its best size and efficiency are
        // those of the literal replay from that row.
        const int startRow = *ParseInteger(c.edit1) - state->Archive.Rows[1].DrawNo + 1;
        const LiteralReplay literal = LiteralReplayFrom(state->Archive, RankByMinimum, startRow);
        ASSERT_FALSE(window.memo.empty());
        EXPECT_EQ(window.memo[0], "Максимальная эффективность прогноза по минимуму " +
                                      FormatFixed2(literal.Best) + "% достигается при " +
                                      std::to_string(literal.BestSize) + " номерах прогноза");
        EXPECT_EQ(state->NextDrawForecast.Count, literal.BestSize);
        break;
    }
    }
}

// Draw numbers of HundredDraws run from 1 to 100: accepted are 1 < S <= 100.
INSTANTIATE_TEST_SUITE_P(
    Backtest, StartDrawTest,
    ::testing::Values(
        StartCase{"NoFileEmptyEdit1", Setup::NoFile, "", Outcome::NotANumber},
        StartCase{"NoFileLetters", Setup::NoFile, "ab", Outcome::NotANumber},
        StartCase{"NoFileNumber", Setup::NoFile, "5", Outcome::Refused},
        StartCase{"BlanksOnly", Setup::HundredDraws, "   ", Outcome::NotANumber},
        StartCase{"BlankAfterDigits", Setup::HundredDraws, "50 ", Outcome::NotANumber},
        StartCase{"FirstDraw", Setup::HundredDraws, "1", Outcome::Refused},
        StartCase{"BeforeFirst", Setup::HundredDraws, "0", Outcome::Refused},
        StartCase{"Negative", Setup::HundredDraws, "-5", Outcome::Refused},
        StartCase{"SecondDrawFromRowOneAlone", Setup::HundredDraws, "2", Outcome::Runs},
        StartCase{"BlankAndSignBefore", Setup::HundredDraws, " +50", Outcome::Runs},
        StartCase{"LastDrawAlone", Setup::HundredDraws, "100", Outcome::Runs},
        StartCase{"AfterLast", Setup::HundredDraws, "101", Outcome::Refused},
        // The draw number, not the row: draws 5001..5100 accept 5002..5100.
        StartCase{"RowNumberOfLaterDraws", Setup::HundredFrom5001, "50", Outcome::Refused},
        StartCase{"FirstOfLaterDraws", Setup::HundredFrom5001, "5001", Outcome::Refused},
        StartCase{"SecondOfLaterDraws", Setup::HundredFrom5001, "5002", Outcome::Runs},
        StartCase{"LastOfLaterDraws", Setup::HundredFrom5001, "5100", Outcome::Runs},
        StartCase{"AfterLastOfLaterDraws", Setup::HundredFrom5001, "5101", Outcome::Refused},
        StartCase{"SingleDrawFirst", Setup::SingleDraw, "1", Outcome::Refused},
        StartCase{"SingleDrawNext", Setup::SingleDraw, "2", Outcome::Refused},
        StartCase{"FileWithoutDraws", Setup::NoDraws, "1", Outcome::Refused},
        StartCase{"RefusedFile", Setup::RefusedFile, "100", Outcome::Refused},
        StartCase{"RefusedFileLetters", Setup::RefusedFile, "x", Outcome::NotANumber}),
    [](const auto& info) { return std::string(info.param.name); });

class BacktestReportTest : public BacktestTest, public ::testing::WithParamInterface<ReportCase> {};

// 2 of 5, draws 1..3; S = 3 replays draw 3 (5 and 1) alone, ranked over draws 1 and 2, where
// 5 never came out and 1..4 once each. Minimum and staleness both rank 5, 1, 2, 3, 4: sizes 1 and
// 2 share the highest efficiency, 100, and 2 wins. Maximum ranks 4, 3, 2, 1, 5.
TEST_P(BacktestReportTest, WritesReportGridAndForecast) {
    const ReportCase& c = GetParam();
    Load(DrawsFile(2, 5, 1, {{1, 2}, {3, 4}, {5, 1}}));
    state->NextDrawForecast.Numbers.fill(77);
    window.edit1 = "3";
    c.command(*state, window);

    ExpectReport(c, *state, window, 80);
}

INSTANTIATE_TEST_SUITE_P(
    Backtest, BacktestReportTest,
    ::testing::Values(
        ReportCase{"Minimum",
                   Button4Click,
                   "Максимальная эффективность прогноза по минимуму 100.00% достигается при 2 "
                   "номерах прогноза\r\nТеоретическая эффективность - 40.00%\r\n02 03 ",
                   {"Кол. номеров\tЭффективность", "5\t40.00", "4\t50.00", "3\t66.67", "1\t100.00",
                    "2\t100.00"},
                   {2, 3, 4, 5, 1},
                   2},
        ReportCase{"Maximum",
                   Button8Click,
                   "Максимальная эффективность прогноза по максимуму 40.00% достигается при 5 "
                   "номерах прогноза\r\nТеоретическая эффективность - 40.00%\r\n"
                   "01 05 04 03 02 ",
                   {"Кол. номеров\tЭффективность", "1\t0.00", "2\t0.00", "3\t0.00", "4\t25.00",
                    "5\t40.00"},
                   {1, 5, 4, 3, 2},
                   5},
        // Over all three draws 2 is stalest (draw 1), then 3 and 4 (draw 2), then 1 and 5.
        ReportCase{"Staleness",
                   Button9Click,
                   "Максимальная эффективность прогноза по давности 100.00% достигается при 2 "
                   "номерах прогноза\r\nТеоретическая эффективность - 40.00%\r\n02 03 ",
                   {"Кол. номеров\tЭффективность", "5\t40.00", "4\t50.00", "3\t66.67", "1\t100.00",
                    "2\t100.00"},
                   {2, 3, 4, 1, 5},
                   2}),
    [](const auto& info) { return std::string(info.param.name); });

struct BlankCase {
    const char* name;
    Command command;
    bool blanks;
};

void PrintTo(const BlankCase& c, std::ostream* out) {
    *out << c.name;
}

class MemoBlankingTest : public BacktestTest, public ::testing::WithParamInterface<BlankCase> {};

// The blanking shows only when the report cannot be written: Memo1 then keeps what the command
// did to it before the error. Of the back-tests from a draw only the maximum blanks it; every
// global back-test does.
TEST_P(MemoBlankingTest, BlanksMemoBeforeTheReportWhereTheCommandDoes) {
    const BlankCase& c = GetParam();
    Load(DrawsFile(2, 5, 1, {{1, 2}, {3, 4}, {5, 1}}));
    fs::create_directory("result.txt");
    window.edit1 = "3";
    Mark();

    EXPECT_THROW(c.command(*state, window), CommandError);

    std::vector<std::string> memo(250, "old");
    if (c.blanks)
        std::fill(memo.begin(), memo.begin() + 201, "");
    EXPECT_EQ(window.memo, memo);
    EXPECT_EQ(window.Cell(0, 1), "old cell");
    // The forecast is left before the report is written.
    EXPECT_NE(state->NextDrawForecast.Count, 33);
    EXPECT_EQ(state->NextDrawForecast.Numbers[6], 0);
}

INSTANTIATE_TEST_SUITE_P(Backtest, MemoBlankingTest,
                         ::testing::Values(BlankCase{"Minimum", Button4Click, false},
                                           BlankCase{"Maximum", Button8Click, true},
                                           BlankCase{"Staleness", Button9Click, false},
                                           BlankCase{"GlobalMinimum", Button6Click, true},
                                           BlankCase{"GlobalMaximum", Button10Click, true},
                                           BlankCase{"GlobalStaleness", Button11Click, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BacktestTest, RefusedStartLeavesMemoAlsoForMaximum) {
    Load(DrawsFile(2, 5, 1, {{1, 2}, {3, 4}, {5, 1}}));
    Mark();
    window.edit1 = "1";
    Button8Click(*state, window);
    ExpectUntouched();
}

struct TheoreticalCase {
    const char* name;
    const char* file;
    Command command;
    const char* line2;
};

void PrintTo(const TheoreticalCase& c, std::ostream* out) {
    *out << c.name;
}

class TheoreticalTest : public BacktestTest,
                        public ::testing::WithParamInterface<TheoreticalCase> {};

// K / N x 100 is written from its extended value: 6 of 45 is 13.333.., 5 of 36 13.888...
TEST_P(TheoreticalTest, ReportLineTwo) {
    const TheoreticalCase& c = GetParam();
    Load(ReadBytes(DataFile(c.file)));
    window.edit1 = "200";
    c.command(*state, window);
    ASSERT_GE(window.memo.size(), 2u);
    EXPECT_EQ(window.memo[1], c.line2);
}

INSTANTIATE_TEST_SUITE_P(
    Backtest, TheoreticalTest,
    ::testing::Values(TheoreticalCase{"SixOf45", "lotto-6-45.txt", Button4Click,
                                      "Теоретическая эффективность - 13.33%"},
                      TheoreticalCase{"FiveOf36", "lotto-5-36.txt", Button9Click,
                                      "Теоретическая эффективность - 13.89%"},
                      TheoreticalCase{"GlobalSixOf45", "lotto-6-45.txt", Button6Click,
                                      "Теоретическая эффективность - 13.33%"},
                      TheoreticalCase{"GlobalFiveOf36", "lotto-5-36.txt", Button10Click,
                                      "Теоретическая эффективность - 13.89%"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ArithmeticCase {
    const char* name;
    double value;
    double expected;
};

void PrintTo(const ArithmeticCase& c, std::ostream* out) {
    *out << c.name;
}

class EfficiencyArithmeticTest : public ::testing::TestWithParam<ArithmeticCase> {};

// Each value comes from the 64-bit significand, rounded to double once. Plain double arithmetic
// gives a different last bit in each of these cases.
TEST_P(EfficiencyArithmeticTest, RoundsToDoubleOnceFromExtended) {
    EXPECT_EQ(GetParam().value, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Backtest, EfficiencyArithmeticTest,
    ::testing::Values(
        // 1 / 3 and 4 / 6 rounded to 64 bits, times 100; in double both end in ..aaa.
        ArithmeticCase{"OneHitOfThree", DrawEfficiency(1, 3), 0x1.0aaaaaaaaaaabp+5},
        ArithmeticCase{"FourHitsOfSix", DrawEfficiency(4, 6), 0x1.0aaaaaaaaaaabp+6},
        // 1 + 2^-53 + 2^-105 rounds to 1 + 2^-53 in 64 bits, a tie that goes to even: 1.
        ArithmeticCase{"SumRoundsTwice", AddEfficiency(1.0, 0x1.0000000000001p-53), 1.0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvelo::test
