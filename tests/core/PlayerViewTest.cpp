// The texts a player reads in the workspace: their numbers, words and tables.
#include "support/TestSupport.h"

#include "archive/AppState.h"
#include "archive/Loader.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "tickets/Game.h"
#include "tickets/PlayerView.h"
#include "tickets/TicketsCommands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace tarvelo {
namespace {

using test::InTempDir;

TEST(PlayerNumbersTest, GroupDigitsAndWriteADecimalComma) {
    // 999 and 1000 lie on either side of the first separator. In -1234567 the minus does not count
    // as a digit, so the first group is a lone 1.
    const std::pair<std::int64_t, const char*> integers[] = {{0, "0"},
                                                             {999, "999"},
                                                             {1000, "1 000"},
                                                             {28343, "28 343"},
                                                             {292201338, "292 201 338"},
                                                             {-1234567, "-1 234 567"}};
    for (const auto& [value, text] : integers)
        EXPECT_EQ(GroupedInteger(value), text) << value;

    // -0.001 rounds to zero at two decimals and must then lose its minus sign. With no decimals
    // the comma goes too: 49.605 gives 50.
    const struct {
        double value;
        int decimals;
        const char* text;
    } fixed[] = {{1234.5, 2, "1 234,50"},
                 {0.0349, 4, "0,0349"},
                 {-0.001, 2, "0,00"},
                 {-2800, 2, "-2 800,00"},
                 {49.605, 0, "50"}};
    for (const auto& c : fixed)
        EXPECT_EQ(CommaFixed(c.value, c.decimals), c.text) << c.value;

    // Digits are counted from the first non-zero one: 0.00012284 to four becomes 0,0001228. The
    // whole part is kept even beyond the count, so 8145060.2 to four is 8 145 060 and not 8 145
    // 000. Trailing zeros fill up the count, as in 0,50.
    const struct {
        double value;
        int digits;
        const char* text;
    } significant[] = {
        {0.00012284, 4, "0,0001228"}, {8145060.2, 4, "8 145 060"}, {0.5, 2, "0,50"}, {0, 4, "0"}};
    for (const auto& c : significant)
        EXPECT_EQ(CommaSignificant(c.value, c.digits), c.text) << c.value;
}

TEST(PlayerNumbersTest, AChanceIsOneInAWholeNumberOrToThePrecisionItsErrorAllows) {
    // With an error of 0, small values get three significant digits, 8,15 or 56,7 or 123, while a
    // large one is written out as a whole number. A chance of 0 has no reciprocal and gives a
    // dash.
    const struct {
        double p;
        double error;
        const char* text;
    } cases[] = {
        {1 / 292201338.0, 0, "1 к 292 201 338"},
        {1 / 8.1454, 0, "1 к 8,15"},
        {1 / 56.66, 0, "1 к 56,7"},
        {1 / 123.4, 0, "1 к 123"},
        {0, 0, "—"},
        // 1 / p strays by about error / p^2: here 0.4, so tenths are the last digit kept.
        {1 / 53.73, 0.4 / (53.73 * 53.73), "1 к 53,7"},
        // Here 10 000 and 30 000: the thousands are the last.
        {1e-6, 1e-8, "1 к 1 000 000"},
        {1 / 1234567.0, 3e4 / (1234567.0 * 1234567.0), "1 к 1 235 000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OneIn(c.p, c.error), c.text) << c.p << " " << c.error;
}

TEST(PlayerNumbersTest, CountedNounsAgreeWithTheirNumber) {
    // The form follows the last digits: 28343 ends in 3 and takes the form used for 2 to 4, 21
    // takes that of 1, but 11 goes with 5 and 8 although it ends in 1.
    const struct {
        std::int64_t count;
        const NounForms& forms;
        const char* text;
    } cases[] = {
        {28343, WaysAccusative, "28 343 способа"},
        {2, GroupsAccusative, "2 группы"},
        {3, GroupsAccusative, "3 группы"},
        {5, GroupsAccusative, "5 групп"},
        {1, TimesNominative, "1 раз"},
        {22, TimesNominative, "22 раза"},
        {8, TimesNominative, "8 раз"},
        {11, TicketsNominative, "11 билетов"},
        {21, BetsNominative, "21 ставка"},
        {1, NumbersPrepositional, "1 номере"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GroupedCountOf(c.count, c.forms), c.text);
}

TEST(PlayerNumbersTest, TiersAreNamedByTheirMatches) {
    const GameProfile game = ParseGameProfile(R"(price = 10
main = [5, 36]
second = [1, 4]
[[tier]]
main = 5
second = 1
prize = 1000
[[tier]]
main = 3
prize = 10
[[tier]]
main = 2
second = 1
prize = 5
)",
                                              "игра.toml");
    ASSERT_EQ(game.Tiers.size(), 3u);
    // The noun agrees with the last number named, so 5 + 1 takes the singular.
    EXPECT_EQ(PlayerTierName(game.Tiers[0]), "5 + 1 совпадение");
    EXPECT_EQ(PlayerTierName(game.Tiers[1]), "3 совпадения");
    EXPECT_EQ(PlayerTierName(game.Tiers[2]), "2 + 1 совпадение");
    PrizeTier merged;
    // Each pair holds the matches among the main numbers, then among the second ones. With -1 the
    // name has no second part, as in the plain 4; a 0 is a demand, which the bonus naming below
    // spells out as "without the bonus".
    merged.Patterns = {{4, -1}, {3, 1}};
    EXPECT_EQ(PlayerTierName(merged), "4 или 3 + 1 совпадение");
    // Bonus numbers are matched among the ticket's own.
    EXPECT_EQ(PlayerTierName(game.Tiers[0], true), "5 совпадений + бонусное");
    EXPECT_EQ(PlayerTierName(game.Tiers[1], true), "3 совпадения");
    merged.Patterns = {{5, 0}, {4, 1}};
    EXPECT_EQ(PlayerTierName(merged, true),
              "5 совпадений без бонусного или 4 совпадения + бонусное");
}

// The sums expected below come from these values: a bet costs 100, three matches pay 150 and four
// pay 1500.
const char* const Lotto645 = R"(name = "Лото"
price = 100
main = [6, 45]
[[tier]]
main = 6
prize = 10000000
[[tier]]
main = 5
prize = 100000
[[tier]]
main = 4
prize = 1500
[[tier]]
main = 3
prize = 150
)";

// Binomial coefficient for 0 <= k <= n. Multiplying before dividing keeps each step whole, since
// after step i the value is C(n - k + i, i): Choose(6, 3) goes 4, 10, 20. The product before each
// division must fit in 64 bits.
std::uint64_t Choose(int n, int k) {
    std::uint64_t c = 1;
    for (int i = 1; i <= k; ++i)
        c = c * static_cast<std::uint64_t>(n - k + i) / static_cast<std::uint64_t>(i);
    return c;
}

TEST(PlayerViewTest, OddsOfOneTicketAreOneInTheCountOfItsDraws) {
    const GameProfile game = ParseGameProfile(Lotto645, "лото.toml");
    const TicketsOdds odds =
        ComputeTicketsOdds(game, ParseTickets("1 2 3 4 5 6\n", game, "билеты.txt"));
    const PlayerView view = PlayerOddsView(game, odds, "Билеты: файл билеты.txt.");
    ASSERT_EQ(view.Table.size(), 6u); // the titles, four tiers, any prize
    EXPECT_EQ(view.Table[0][0], "Лучший выигрыш");
    EXPECT_EQ(view.Table[1][0], "6 совпадений");
    EXPECT_EQ(view.Table[4][0], "3 совпадения");
    EXPECT_EQ(view.Table[5][0], "Любой выигрыш");
    // Counted here independently, so that the expected texts do not rest on the code under test.
    const std::uint64_t all = Choose(45, 6);
    ASSERT_EQ(all, 8145060u);
    EXPECT_EQ(view.Table[1][1], "1 к 8 145 060");
    // 3 of 6: C(6, 3) C(39, 3) of all draws, 1 in 44.56.
    const double three = static_cast<double>(Choose(6, 3) * Choose(39, 3)) / all;
    ASSERT_NEAR(1 / three, 44.56, 0.01);
    EXPECT_EQ(view.Table[4][1], "1 к 44,6");
    // One ticket is as good as a random one.
    EXPECT_EQ(view.Table[4][3], view.Table[4][1]);
    // Column 0 holds the tier names and is text, so the loop starts at 1.
    for (size_t c = 1; c < view.NumericColumns.size(); ++c)
        EXPECT_TRUE(view.NumericColumns[c]);
    EXPECT_FALSE(view.NumericColumns[0]);
    EXPECT_EQ(view.Lines[1], "1 ставка за тираж, затраты — 100,00 руб.");
    // The numbers in the ticket and the others: two groups, and 0..6 of the drawn in the first.
    EXPECT_EQ(view.Lines[2], "Точно: числа поля разбиты на 2 группы по тому, в каких ставках они "
                             "стоят, и перебраны все 7 способов разложить по ним выпавшие числа.");
}

// The check reads its draws from a file, so it needs the temporary folder; the odds test above
// works in memory.
class PlayerCheckViewTest : public InTempDir {};

TEST_F(PlayerCheckViewTest, SaysHowOftenEachTierWasWonAndWhatItBrought) {
    const GameProfile game = ParseGameProfile(Lotto645, "лото.toml");
    // Ticket 1 2 3 4 5 6: three matches in draws 1-8, four in draw 9.
    std::vector<std::vector<int>> draws;
    // The other numbers run over 10 to 17, 20 to 27 and 30 to 37, none of them 4, 5 or 6, so
    // ticket 1 has exactly three matches in each of these draws.
    for (int d = 0; d < 8; ++d)
        draws.push_back({1, 2, 3, 10 + d, 20 + d, 30 + d});
    draws.push_back({1, 2, 3, 4, 40, 41});
    const std::string path = WriteFile("draws.txt", test::DrawsFile(6, 45, 101, draws));
    DrawArchive archive;
    ReadDrawsFile(archive, path);
    ASSERT_EQ(archive.DrawCount, 9);
    const TicketSet tickets = ParseTickets("1 2 3 4 5 6\n7 8 9 10 11 12\n", game, "б.txt");
    const TicketsCheck check = CheckTickets(game, tickets, archive, nullptr);
    const PlayerView view = PlayerCheckView(game, tickets, check, archive, "Билеты: файл б.txt.");
    EXPECT_EQ(view.Lines[0], "9 тиражей, с №101 по №109; 2 билета.");
    // Tiers that were not won, six and five matches, are left out of this line, while the table
    // below keeps their columns and shows a dash.
    EXPECT_EQ(view.Lines[2], "Выигрыши: 4 совпадения — 1 раз; 3 совпадения — 8 раз.");
    // 8 x 150 + 1500 won against 2 tickets x 9 draws x 100.
    EXPECT_EQ(view.Lines[3],
              "Выиграно 2 700,00 руб. при затратах 1 800,00 руб.: возврат 150,00 %.");
    ASSERT_EQ(view.Table.size(), 3u);
    EXPECT_EQ(view.Table[0], (std::vector<std::string>{
                                 "Строка", "Билет", "6 совпадений", "5 совпадений", "4 совпадения",
                                 "3 совпадения", "Выигрыш", "Затраты", "Возврат"}));
    EXPECT_EQ(view.Table[1][0], "1");
    // Ticket 1 alone costs 9 x 100 = 900 and wins all of the 2700, hence 300 %; the two tickets
    // together cost 1800, hence the 150 % above.
    EXPECT_EQ(
        std::vector<std::string>(view.Table[1].begin() + 2, view.Table[1].end()),
        (std::vector<std::string>{"—", "—", "1", "8", "2 700,00 руб.", "900,00 руб.", "300,00 %"}));
    // Ticket 2 (7..12) meets draw 1 (10, 11), draw 2 (11), and so on: never 3.
    EXPECT_EQ(view.Table[2][8], "0,00 %");

    // The last argument caps the ticket rows: one row plus the titles makes two, and the first
    // note says how many there are in all.
    const PlayerView cut = PlayerCheckView(game, tickets, check, archive, "", 1);
    ASSERT_EQ(cut.Table.size(), 2u);
    EXPECT_EQ(cut.Notes.front(), "Показаны первые 1 строка из 2; все — в bilety.txt.");
}

} // namespace
} // namespace tarvelo
