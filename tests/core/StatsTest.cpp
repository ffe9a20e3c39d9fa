#include "support/TestSupport.h"

#include "archive/Messages.h"
#include "base/CommandError.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "stats/Ranking.h"
#include "stats/Report.h"
#include "stats/StatsCommands.h"

#include <filesystem>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::int32_t> Order(const Ranking& ranking) {
    return {ranking.Numbers.begin() + 1, ranking.Numbers.begin() + 1 + ranking.Count};
}
std::vector<std::int32_t> Keys(const Ranking& ranking) {
    return {ranking.Keys.begin() + 1, ranking.Keys.begin() + 1 + ranking.Count};
}

TEST(RankingTest, EqualCountsAndNeverDrawnNumbers) {
    // Of 1..8: 3 and 8 seven times each, 5 twice, 1, 2, 4, 6 and 7 never; a number that stands
    // twice in a row counts twice.
    std::vector<std::vector<int>> draws(7, {3, 8});
    draws[0] = {5, 5};
    draws.push_back({3, 8});
    draws[1] = {3, 3};
    draws[2] = {8, 8};
    const DrawArchive archive = MakeArchive(2, 8, 1, draws);
    EXPECT_EQ(Order(RankByMinimum(archive, 8)), (std::vector<int>{1, 2, 4, 6, 7, 5, 3, 8}));
    EXPECT_EQ(Keys(RankByMinimum(archive, 8)), (std::vector<int>{0, 0, 0, 0, 0, 2, 7, 7}));
    EXPECT_EQ(Order(RankByMaximum(archive, 8)), (std::vector<int>{8, 3, 5, 7, 6, 4, 2, 1}));
    // Each number keeps its own count: the keys come reversed with the numbers.
    EXPECT_EQ(Keys(RankByMaximum(archive, 8)), (std::vector<int>{7, 7, 2, 0, 0, 0, 0, 0}));
    // Over the first row alone only 5 came out.
    EXPECT_EQ(Order(RankByMaximum(archive, 1)), (std::vector<int>{5, 8, 7, 6, 4, 3, 2, 1}));
    // No rows: every count 0.
    EXPECT_EQ(Order(RankByMinimum(archive, 0)), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(Order(RankByMaximum(archive, 0)), (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(RankingTest, StalenessByLatestAppearance) {
    // K = 3 and the last row holding 30, 5, 12: the ranking ends 5, 12, 30.
    const DrawArchive archive =
        MakeArchive(3, 30, 1001, {{1, 2, 3}, {30, 2, 4}, {7, 3, 1}, {30, 5, 12}});
    const Ranking ranking = RankByStaleness(archive, 4);
    std::vector<int> expected = {6,  8,  9,  10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                 23, 24, 25, 26, 27, 28, 29, 2,  4,  1,  3,  7,  5,  12, 30};
    EXPECT_EQ(Order(ranking), expected);
    EXPECT_EQ(Keys(ranking)[22], 1002);
    EXPECT_EQ(Keys(ranking)[29], 1004);
    // Over rows 1..2: 30 was last seen in draw 1002 like 2 and 4; 1 and 3 in 1001.
    EXPECT_EQ(Order(RankByStaleness(archive, 2)).back(), 30);
    EXPECT_EQ(Order(RankByStaleness(archive, 0)),
              (std::vector<int>(Order(RankByMinimum(archive, 0)))));
}

TEST(NumberListTest, TenTokensALine) {
    struct Case {
        int count;
        std::string tail; // the last bytes of the list
        size_t lineBreaks;
    } const cases[] = {{0, "", 0},
                       {7, "07 ", 0},
                       {10, "09 10 \r\n", 1},
                       {12, "\r\n11 12 ", 1},
                       {40, "40 \r\n", 4},
                       {45, "\r\n41 42 43 44 45 ", 4}};
    for (const Case& c : cases) {
        std::vector<std::int32_t> numbers;
        for (int i = 1; i <= c.count; ++i)
            numbers.push_back(i);
        const std::string text = NumberList(numbers);
        EXPECT_TRUE(text.ends_with(c.tail)) << c.count << ": " << text;
        EXPECT_EQ(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')), c.lineBreaks);
        if (c.count > 0) {
            EXPECT_TRUE(text.starts_with("01 ")) << c.count;
        }
    }
}

TEST(FormatFixed2Test, EighteenDigitsThenHalfUp) {
    struct Case {
        long double value;
        const char* text;
    } const cases[] = {
        {40.0L / 3, "13.33"},
        {20.0L / 3, "6.67"},
        {12.125L, "12.13"},
        {100, "100.00"},
        {0, "0.00"},
        {0.5L, "0.50"},
        {0.005L, "0.01"},
        {0.004999L, "0.00"},
        {99.995L, "100.00"},
        {9.999L, "10.00"},
        {-2.5L, "-2.50"},
        {1234.5678L, "1234.57"},
        {6.0L / 45 * 100, "13.33"},
        {5.0L / 36 * 100, "13.89"},
        // The double nearest 1.005 lies below it, but its 18 digits read 1.00499999999999989..
        {static_cast<long double>(1.005), "1.00"},
        // 0.125 exactly, and a value whose 18-digit form rounds to ...5 at the third decimal.
        {0.125L, "0.13"},
        {static_cast<long double>(2.675), "2.67"},
        {static_cast<long double>(100.0 / 3 * 3), "100.00"},
        // 17 digits would read these doubles as 0.105 and 10.045 and round them up; 18 show
        // that each lies below.
        {static_cast<long double>(0.105), "0.10"},
        {static_cast<long double>(10.045), "10.04"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed2(c.value), c.text) << static_cast<double>(c.value);
}

class StatsCommandTest : public InTempDir {};

TEST_F(StatsCommandTest, MinimumWritesReportAndGrid) {
    // 12 numbers, two draws of six: 1..6 and then 1, 3, 5, 7, 9, 11.
    Load(DrawsFile(6, 12, 5, {{1, 2, 3, 4, 5, 6}, {1, 3, 5, 7, 9, 11}}));
    window.memo.assign(210, "old");
    Button2Click(*state, window);
    EXPECT_EQ(ReadBytes("result.txt"),
              Cp1251("После 2 тиражей лотереи типа 6 из 12 номера по минимуму выпадений "
                     "расположены:\r\n") +
                  "08 10 12 02 04 06 07 09 11 01 \r\n03 05 ");
    ASSERT_EQ(window.memo.size(), 3u);
    EXPECT_EQ(window.memo[2], "03 05 ");
    EXPECT_EQ(window.Cell(0, 0), "Номер");
    EXPECT_EQ(window.Cell(1, 0), "Кол. выпадений");
    EXPECT_EQ(window.colWidths[1], 100);
    EXPECT_EQ(window.colWidths[0], 45);
    EXPECT_EQ(window.rowCount, 13);
    EXPECT_EQ(window.colCount, 2);
    EXPECT_EQ(window.Cell(0, 1), "8");
    EXPECT_EQ(window.Cell(1, 12), "2");
    EXPECT_EQ(window.Cell(0, 12), "5");

    Button7Click(*state, window);
    EXPECT_TRUE(ReadBytes("result.txt").ends_with(":\r\n05 03 01 11 09 07 06 04 02 12 \r\n10 08 "));
    Button3Click(*state, window);
    EXPECT_EQ(window.Cell(1, 0), "Последний тираж");
    EXPECT_EQ(window.Cell(0, 1), "8");
    EXPECT_EQ(window.Cell(1, 1), "0");
    EXPECT_EQ(window.Cell(0, 12), "11");
    EXPECT_EQ(window.Cell(1, 12), "6");
    EXPECT_TRUE(ReadBytes("result.txt").ends_with(":\r\n08 10 12 02 04 06 01 03 05 07 \r\n09 11 "));
}

TEST_F(StatsCommandTest, BlanksOnlyTheFirst201LinesBeforeAFailedWrite) {
    Load(DrawsFile(2, 4, 1, {{1, 2}, {3, 4}}));
    window.memo.assign(205, "old");
    fs::create_directory("result.txt"); // cannot be created as a file
    EXPECT_THROW(Button2Click(*state, window), CommandError);
    ASSERT_EQ(window.memo.size(), 205u);
    EXPECT_EQ(window.memo[200], "");
    EXPECT_EQ(window.memo[201], "old");
    EXPECT_EQ(window.rowCount, 200);
}

TEST_F(StatsCommandTest, NoFileOnlyTheMessage) {
    for (auto command : {Button2Click, Button7Click, Button3Click})
        command(*state, window);
    EXPECT_EQ(window.messages, std::vector<std::string>(3, MustOpenFileMessage));
    EXPECT_EQ(window.memo.size(), 150u);
    EXPECT_FALSE(fs::exists("result.txt"));
}

TEST_F(StatsCommandTest, HeaderOnlyFileRanksEveryNumberAtZero) {
    Load("03 12\r\n");
    Button7Click(*state, window);
    EXPECT_EQ(ReadBytes("result.txt"),
              Cp1251("После 0 тиражей лотереи типа 3 из 12 номера по максимуму выпадений "
                     "расположены:\r\n") +
                  "12 11 10 09 08 07 06 05 04 03 \r\n02 01 ");
}

TEST(PluralTest, TheNounAgreesWithTheNumber) {
    const struct {
        std::int64_t count;
        const char* draws;     // nominative
        const char* atNumbers; // "при ..."
    } cases[] = {
        {0, "0 тиражей", "при 0 номерах"},       {1, "1 тираж", "при 1 номере"},
        {2, "2 тиража", "при 2 номерах"},        {4, "4 тиража", "при 4 номерах"},
        {5, "5 тиражей", "при 5 номерах"},       {11, "11 тиражей", "при 11 номерах"},
        {12, "12 тиражей", "при 12 номерах"},    {14, "14 тиражей", "при 14 номерах"},
        {21, "21 тираж", "при 21 номере"},       {22, "22 тиража", "при 22 номерах"},
        {81, "81 тираж", "при 81 номере"},       {100, "100 тиражей", "при 100 номерах"},
        {101, "101 тираж", "при 101 номере"},    {111, "111 тиражей", "при 111 номерах"},
        {112, "112 тиражей", "при 112 номерах"}, {1004, "1004 тиража", "при 1004 номерах"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountOf(c.count, DrawsNominative), c.draws);
        EXPECT_EQ("при " + CountOf(c.count, NumbersPrepositional), c.atNumbers);
    }
    EXPECT_EQ(CountOf(21, ValuesNominative), "21 число");
    EXPECT_EQ(CountOf(3, DrawsGenitive), "3 тиражей");
}

} // namespace
} // namespace tarvelo::test
