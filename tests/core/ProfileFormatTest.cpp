/*
 * These tests check game profile parsing, ticket odds and history checks against answers computed
 * independently. Profile text or a shipped TOML file becomes a profile, tickets are parsed against
 * it, and the resulting chances, payments and report lines are compared with draws enumerated or
 * summed here. Small combinatorial helpers supply the expected side and call none of the odds
 * code, so an error there can't hide in both halves. Result vectors have one slot per tier in the
 * profile's order plus a last slot for no win, which makes tier order part of what is tested.
 * Refused input is checked through the text of the CommandError it raises.
 */
#include "support/TestSupport.h"

#include "base/CommandError.h"
#include "tickets/Game.h"
#include "tickets/Messages.h"
#include "tickets/Odds.h"
#include "tickets/Tickets.h"
#include "tickets/TicketsCommands.h"
#include "tickets/TicketsOdds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {
namespace {

// The file name passed here is what the parser can quote in its messages. No file is read, so the
// profile text is the whole input.
GameProfile Game(const std::string& text) {
    return ParseGameProfile(text, "игра.toml");
}

// Lists the k-element subsets depth first, keeping the order of the input inside each subset. The
// result has C(size, k) entries: 4 of the five numbers 7 to 11 give 5 sets. With k = 0 it holds
// one empty set, and with k above the input's size it holds none.
std::vector<std::vector<int>> Subsets(const std::vector<int>& from, int k) {
    std::vector<std::vector<int>> all;
    std::vector<int> chosen;
    // A lambda can't name itself inside its own body, so it receives itself as the first argument.
    // The explicit void return type is needed because the recursive call is met before a return
    // type could be deduced.
    const auto walk = [&](auto&& self, size_t next) -> void {
        if (static_cast<int>(chosen.size()) == k) {
            all.push_back(chosen);
            return;
        }
        for (size_t i = next; i < from.size(); ++i) {
            chosen.push_back(from[i]);
            // Continuing from i + 1 rather than from next keeps each number to one use and stops
            // the same set from appearing again in another order.
            self(self, i + 1);
            // Undoes the push so that the next candidate takes the same position; without it the
            // sets would grow past k and the size test would not stop them.
            chosen.pop_back();
        }
    };
    walk(walk, 0);
    return all;
}

// The numbers of a drum, 1 to n: position 0 holds 1, since lottery numbers start at one and
// indexes at zero.
std::vector<int> Range(int n) {
    std::vector<int> numbers(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        numbers[static_cast<size_t>(i)] = i + 1;
    return numbers;
}

// Matches between a bet and a draw. Neither list has to be sorted. A number repeated in the first
// list would be counted each time, so callers pass lists without duplicates.
int Common(const std::vector<int>& a, const std::vector<int>& b) {
    int count = 0;
    for (int x : a)
        count += std::count(b.begin(), b.end(), x) > 0 ? 1 : 0;
    return count;
}

// A tier as the test reads it: its ways to win as (main, bonus) with -1 for any bonus count,
// and what it pays.
struct Way {
    // A tier may be won in several ways, so 2+1 and 2+2 sit in one tier as two patterns. Main
    // matches must be equal, not at least as many.
    std::vector<std::pair<int, int>> patterns;
    double pays = 0;
};

// The first matching tier wins, so a narrow pattern must stand before a wide one. In BonusTiers, 3
// main and 1 bonus stop at (3, 1), which pays 200, while 3 and 0 fall through to (3, -1), which
// pays 50. If nothing matches, the result is the number of tiers, which callers use as the index
// of the no-win slot.
size_t TierOf(const std::vector<Way>& tiers, int m, int j) {
    for (size_t t = 0; t < tiers.size(); ++t)
        for (const auto& [pm, pj] : tiers[t].patterns)
            if (pm == m && (pj < 0 || pj == j))
                return t;
    return tiers.size();
}

// 4 main numbers of 12 and then 2 bonus numbers of the other 8; a bet of 4 numbers wins by its
// matches of each.
const char* const BonusGame = R"(format = 2
name = "Бонусная"
price = 2
main = [4, 12]
bonus = 2
[source]
status = "approximate"
checked = 2026-12-01
missing = "суммы придуманы для проверки"
[[tier]]
main = 4
prize = 1000
[[tier]]
main = 3
bonus = 1
prize = 200
[[tier]]
main = 3
prize = 50
[[tier]]
match = ["2+1", "2+2"]
prize = 10
[[tier]]
main = 1
bonus = 2
prize = 5
[[tier]]
main = 0
bonus = 2
refund = true
)";

// The same table as BonusGame, written out by hand in the same order, because results are compared
// by index. The last tier pays 2 since a refund is worth the price of the bet. A change to the
// profile text has to be repeated here.
const std::vector<Way> BonusTiers = {{{{4, -1}}, 1000},      {{{3, 1}}, 200}, {{{3, -1}}, 50},
                                     {{{2, 1}, {2, 2}}, 10}, {{{1, 2}}, 5},   {{{0, 2}}, 2}};

// Scores each possible draw by hand and holds the three non-simulated method settings to that
// count, then checks the simulation within its own error.
TEST(ProfileFormatTest, BonusFromTheSameDrumMatchesEveryDrawScoredByHand) {
    const GameProfile game = Game(BonusGame);
    ASSERT_EQ(game.Bonus, 2);
    EXPECT_EQ(game.Tiers[3].Caption(), "2+1 или 2+2");
    const TicketSet set =
        ParseTickets("1 2 3 4\n3 4 5 6\n1 2 3 4\n7 8 9 10 11\n", game, "билеты.txt");
    // The last ticket line marks five numbers where a bet has four, so it stands for its 5 subsets
    // of four. With the three plain lines that makes 8 bets, and the repeated 1 2 3 4 stays as a
    // bet of its own.
    std::vector<std::vector<int>> bets = {{1, 2, 3, 4}, {3, 4, 5, 6}, {1, 2, 3, 4}};
    for (const auto& four : Subsets({7, 8, 9, 10, 11}, 4))
        bets.push_back(four);
    ASSERT_EQ(set.Bets.size(), bets.size());

    const size_t tiers = BonusTiers.size();
    // Three different counts over the same draws: the best tier reached by the set, the number of
    // bets in each tier, and the tier of the first bet alone. The last slot of each collects the
    // draws or bets that win nothing.
    std::vector<double> best(tiers + 1, 0);
    std::vector<double> winners(tiers + 1, 0);
    std::vector<double> single(tiers + 1, 0);
    double total = 0;
    for (const auto& main : Subsets(Range(12), 4)) {
        // Bonus numbers come from the drum after the main ones have left it, so they are chosen
        // among the remaining 8 numbers and can't repeat a main number.
        std::vector<int> rest;
        for (int x = 1; x <= 12; ++x)
            if (std::count(main.begin(), main.end(), x) == 0)
                rest.push_back(x);
        for (const auto& bonus : Subsets(rest, 2)) {
            total += 1;
            size_t top = tiers;
            for (size_t b = 0; b < bets.size(); ++b) {
                const size_t t = TierOf(BonusTiers, Common(bets[b], main), Common(bets[b], bonus));
                // Adds one per bet, so these counts sum to 8 times the number of draws. Divided by
                // the draws they give the expected number of bets in each tier, which may exceed 1
                // in the no-win slot.
                winners[t] += 1;
                single[t] += b == 0 ? 1 : 0;
                // The test for an unset top must come before the comparison, since BonusTiers has
                // no element at that index. The best tier is chosen by what it pays rather than by
                // its position.
                if (t < tiers && (top == tiers || BonusTiers[t].pays > BonusTiers[top].pays))
                    top = t;
            }
            // Once per draw, after the loop over the bets, so the slots sum to the number of draws
            // and the last one counts draws where no bet won.
            best[top] += 1;
        }
    }
    // C(12, 4) = 495 main draws times C(8, 2) = 28 bonus pairs, 13,860 equally likely outcomes.
    // The divisions below rest on this total, so a wrong count ends the test here.
    ASSERT_EQ(total, 495 * 28);
    const std::vector<double> law = SingleBetLaw(game);
    // The bound is inclusive because the law carries the chance of no win after the last tier.
    for (size_t t = 0; t <= tiers; ++t)
        EXPECT_NEAR(law[t], single[t] / total, 1e-15) << "tier " << t;
    // Different methods must give the same numbers, so each setting is compared with the
    // enumeration and not with the others; an error they share would still show.
    for (OddsMethod method : {OddsMethod::AllDraws, OddsMethod::Groups, OddsMethod::Auto}) {
        OddsSettings settings;
        settings.Method = method;
        const SetOdds odds = ComputeOdds(game, set.Bets, settings);
        for (size_t t = 0; t <= tiers; ++t) {
            EXPECT_NEAR(odds.Best[t], best[t] / total, 1e-14) << "tier " << t;
            EXPECT_NEAR(odds.Winners[t], winners[t] / total, 1e-14) << "tier " << t;
        }
        // The chance that at least one bet wins is one minus the no-win slot of the best-tier law.
        // Summing the expected winners instead would count a draw once for each winning bet.
        EXPECT_NEAR(odds.Any, 1 - best[tiers] / total, 1e-14);
    }
    OddsSettings settings;
    settings.Method = OddsMethod::Simulation;
    settings.SimulatedDraws = 100000;
    const SetOdds simulated = ComputeOdds(game, set.Bets, settings);
    // Simulated chances are compared within five of the standard errors the result itself reports.
    // The added 1e-9 keeps the bound above zero where the reported error is zero.
    for (size_t t = 0; t <= tiers; ++t)
        EXPECT_LE(std::abs(simulated.Best[t] - best[t] / total), 5 * simulated.BestError[t] + 1e-9)
            << "tier " << t;
}
// A bonus game's history holds the bonus numbers as a draws file of their own, paired by draw
// number as a second pool's is.
TEST(ProfileFormatTest, HistoryOfABonusGameTakesItsBonusNumbersFromTheirOwnFile) {
    const GameProfile game = Game(BonusGame);
    const TicketSet set = ParseTickets("1 2 3 4\n1 2 5 6\n9 10 11 12\n", game, "билеты.txt");
    // Draw i of the main list goes with pair i of the bonus list. Bet 1 2 3 4 scores 3+1 in the
    // first draw for 200, 0+2 in the second for a refund of 2, and 2+0 in the third for nothing:
    // 202 in all. Bet 1 2 5 6 scores 2+0, then 2+2 twice, for 20.
    const std::vector<std::vector<int>> mains = {{1, 2, 3, 9}, {5, 6, 7, 8}, {1, 2, 10, 11}};
    const std::vector<std::vector<int>> bonuses = {{4, 12}, {1, 2}, {5, 6}};
    const DrawArchive draws = test::MakeArchive(4, 12, 1, mains);
    const DrawArchive bonus = test::MakeArchive(2, 12, 1, bonuses);
    const TicketsCheck check = CheckTickets(game, set, draws, &bonus);
    const std::vector<std::vector<int>> bets = {{1, 2, 3, 4}, {1, 2, 5, 6}, {9, 10, 11, 12}};
    for (size_t b = 0; b < bets.size(); ++b) {
        std::vector<int> wins(BonusTiers.size() + 1, 0);
        double won = 0;
        for (size_t d = 0; d < mains.size(); ++d) {
            const size_t t =
                TierOf(BonusTiers, Common(bets[b], mains[d]), Common(bets[b], bonuses[d]));
            ++wins[t];
            // A losing draw has the index past the last tier, so it is checked before BonusTiers
            // is read.
            won += t < BonusTiers.size() ? BonusTiers[t].pays : 0;
        }
        for (size_t t = 0; t < BonusTiers.size(); ++t)
            EXPECT_EQ(check.Wins[b][t], wins[t]) << "bet " << b << " tier " << t;
        // The check keeps winnings in hundredths while the hand-made table is in whole units,
        // hence the factor 100: the first bet's 202 is compared as 20,200.
        EXPECT_EQ(static_cast<double>(check.Won[b]), won * 100) << "bet " << b;
    }
    // A bonus game can't be scored from its main draws alone, because 3+1 and 3+0 pay differently.
    // Leaving out the second archive must therefore be an error and not a count of zero bonus
    // matches.
    EXPECT_THROW(CheckTickets(game, set, draws, nullptr), CommandError);
    // The second draw's main numbers are 5 6 7 8 and its bonus pair here holds 5, which one drum
    // can't give twice. The expected message names draw 2, the one at odds.
    const DrawArchive wrong = test::MakeArchive(2, 12, 1, {{4, 12}, {5, 1}, {5, 6}});
    try {
        CheckTickets(game, set, draws, &wrong);
        // Reached only if the call above did not throw. Without it a profile or archive accepted
        // by mistake would pass the test silently; the other refusal tests use the same pattern.
        ADD_FAILURE() << "accepted";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), BonusAmongMainMessage(2).c_str());
    }
}

// Covers what a report says about the origin of the prize sums, and how a refund tier is valued
// and captioned.
TEST(ProfileFormatTest, ReportsNameTheStatusAndDatesAndRefundsAreWorthThePrice) {
    const GameProfile game = Game(BonusGame);
    EXPECT_EQ(game.StatusLine(),
              "Суммы ориентировочные: суммы придуманы для проверки (проверено на 2026-12-01).");
    EXPECT_EQ(game.Tiers[5].Kind, PrizeKind::Refund);
    // The profile gives the refund tier no sum of its own; its value is taken from the price of
    // the bet, here 2.
    EXPECT_EQ(TierValues(game, SingleBetLaw(game))[5], 2.0);
    const TicketsOdds odds = ComputeTicketsOdds(game, ParseTickets("1 2 3 4\n", game, "б"));
    EXPECT_NE(std::find(odds.Lines.begin(), odds.Lines.end(), game.StatusLine()), odds.Lines.end());
    EXPECT_NE(std::find_if(odds.Lines.begin(), odds.Lines.end(),
                           [](const std::string& line) {
                               // Searching backwards from position 0 succeeds only if the line
                               // begins with this text. The rest of the line holds computed
                               // figures, which this test leaves open.
                               return line.rfind("0+2 (возврат цены ставки); ", 0) == 0;
                           }),
              odds.Lines.end());

    // A profile with an end date is described as replaced, and both dates and the source address
    // go into the line. The date is fixed in the text, so the expected sentence does not change
    // with the day the test runs.
    const GameProfile verified = Game(R"(format = 2
price = 2
main = [6, 59]
bonus = 1
[source]
status = "verified"
checked = 2025-04-08
url = "https://example.org/rules"
valid_from = 2015-10-10
valid_until = 2030-01-01
[[tier]]
main = 2
free_ticket = true
)");
    EXPECT_EQ(verified.StatusLine(),
              "Таблица призов проверена у организатора на 2025-04-08; таблица действует с "
              "2015-10-10 по 2030-01-01 (заменена); источник: https://example.org/rules.");
    // The text under missing is carried word for word into the report, and amounts_of_draw adds a
    // second clause tying the sums to that one draw.
    const GameProfile announced = Game(R"(format = 2
price = 80
main = [5, 36]
[source]
status = "approximate"
checked = 2026-11-02
missing = "доли категорий организатор назначает на каждый тираж"
amounts_of_draw = 12345
[[tier]]
main = 5
prize = 300000
)");
    EXPECT_EQ(announced.StatusLine(),
              "Суммы ориентировочные: доли категорий организатор назначает на каждый тираж "
              "(проверено на 2026-11-02); суммы - объявленные организатором на тираж 12345, в "
              "другом тираже они другие.");
    // A format-1 profile says nothing of it, and its reports do not either.
    EXPECT_EQ(Game("price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nprize = 1\n").StatusLine(), "");
}

// Each case breaks one rule and expects the message to point at the offending key, mostly with its
// line. The line numbers are counted in the joined text, so adding a line to a shared fragment
// shifts the expected numbers of the cases built on it.
TEST(ProfileFormatTest, RefusalsNameTheLineAndTheKey) {
    const std::string head = "format = 2\nprice = 1\nmain = [6, 45]\n";
    const std::string source = "[source]\nstatus = \"verified\"\nchecked = 2025-01-01\n";
    const std::string tier = "[[tier]]\nmain = 6\nprize = 1\n";
    const struct {
        std::string text;
        // A fragment of the message, not the whole of it. Where a required key is absent there may
        // be no line to name, so some cases give the key alone.
        const char* says;
    } refused[] = {
        {head + tier, "ключ «source»"},
        {head + "[source]\nstatus = \"maybe\"\nchecked = 2025-01-01\n" + tier,
         "строка 5, ключ «source.status»"},
        {head + "[source]\nstatus = \"approximate\"\nchecked = 2025-01-01\n" + tier,
         "ключ «source.missing»"},
        {head + "[source]\nstatus = \"verified\"\nchecked = \"2025-01-01\"\n" + tier,
         "строка 6, ключ «source.checked»"},
        {head + "second = [1, 4]\nbonus = 1\n" + source + tier, "строка 5, ключ «bonus»"},
        {head + "bonus = 40\n" + source + tier, "строка 4, ключ «bonus»"},
        {head + source + "[[tier]]\nmain = 5\nbonus = 1\nprize = 1\n",
         "строка 9, ключ «tier.bonus»"},
        {head + "bonus = 1\n" + source + "[[tier]]\nmain = 5\nsecond = 1\nprize = 1\n",
         "строка 10, ключ «tier.second»"},
        {head + "bonus = 1\n" + source + "[[tier]]\nmain = 6\nbonus = 1\nprize = 1\n",
         "строка 10, ключ «tier.bonus»"},
        {head + "bonus = 1\n" + source + "[[tier]]\nmatch = [\"2+x\"]\nprize = 1\n",
         "строка 9, ключ «tier.match»"},
        {head + "bonus = 1\n" + source + "[[tier]]\nmain = 2\nmatch = [\"2+1\"]\nprize = 1\n",
         "строка 10, ключ «tier.match»"},
        {head + "bonus = 1\n" + source + "[[tier]]\nmain = 2\nprize = 1\n" +
             "[[tier]]\nmatch = [\"3\", \"2+1\"]\nprize = 1\n",
         "строка 11, ключ «tier»"},
        {head + source + "[[tier]]\nmain = 6\nrefund = false\n", "строка 9, ключ «tier.refund»"},
        {head + source + "[[tier]]\nmain = 6\nrefund = true\nprize = 2\n", "строка 7, ключ «tier»"},
        {"format = 3\nprice = 1\n", "строка 1, ключ «format»"},
        {head + "[multiplier]\nvalues = [2, 3]\nweights = [1]\n" + source + tier,
         "строка 6, ключ «multiplier.weights»"},
        {head + "[multiplier]\nvalues = [2]\nweights = [1]\n" + source +
             "[[tier]]\nmain = 6\nshared = 5\nmultiplied = true\n",
         "ключ «tier.multiplied»"},
        {head + source + "[[tier]]\nmain = 6\nprize = 5\nmultiplied = true\n",
         "строка 10, ключ «tier.multiplied»"},
        // Epochs: each from its own date, later than the one before, which no [source] states.
        {head + source + "[[epoch]]\nprice = 2\n[[epoch]]\nprice = 3\n" + tier,
         "строка 9, ключ «epoch.valid_from»"},
        {head + source +
             "[[epoch]]\nvalid_from = 2020-01-01\n[[epoch]]\nvalid_from = 2020-01-01\n" + tier,
         "строка 10, ключ «epoch.valid_from»"},
        {head + source + "[[epoch]]\nvalid_from = 2020-01-01\nname = \"x\"\n" + tier,
         "строка 9, ключ «epoch.name»"},
        {head + "[source]\nstatus = \"verified\"\nvalid_from = 2019-01-01\n" +
             "[[epoch]]\nvalid_from = 2020-01-01\n" + tier,
         "строка 6, ключ «source.valid_from»"},
        {head + source +
             "[[epoch]]\nvalid_from = 2020-01-01\n[[epoch.tier]]\nmain = 7\nprize = 1\n",
         "строка 10, ключ «tier.main»"},
        // A jackpot is the first tier, a pool; what passes its cap goes to pools below it.
        {head + source + "[jackpot]\nminimum = 5\n" + tier, "строка 7, ключ «jackpot»"},
        {head + source + "[jackpot]\nminimum = 5\ncap = 4\nrolldown = [\"5\"]\n" +
             "[[tier]]\nmain = 6\nunknown = true\n[[tier]]\nmain = 5\nshared = 1\n",
         "строка 9, ключ «jackpot.cap»"},
        {head + source + "[jackpot]\ncap = 4\n" + "[[tier]]\nmain = 6\nunknown = true\n",
         "строка 8, ключ «jackpot.rolldown»"},
        {head + source + "[jackpot]\ncap = 4\nrolldown = [\"5\"]\n" +
             "[[tier]]\nmain = 6\nunknown = true\n[[tier]]\nmain = 5\nprize = 1\n",
         "строка 9, ключ «jackpot.rolldown»"},
        {head + source + "[jackpot]\ncap = 4\nrolldown = [\"6\"]\n" +
             "[[tier]]\nmain = 6\nunknown = true\n",
         "строка 9, ключ «jackpot.rolldown»"},
        {head + source + "[jackpot]\nrolldown = [\"5\"]\n" +
             "[[tier]]\nmain = 6\nunknown = true\n" + "[[tier]]\nmain = 5\nunknown = true\n",
         "строка 8, ключ «jackpot.rolldown»"},
        {head + source + "[jackpot]\ncap = 4\nrolldown = [\"5\", \"4\"]\n" +
             "rolldown_shares = [0.5, 0.6]\n[[tier]]\nmain = 6\nunknown = true\n" +
             "[[tier]]\nmain = 5\nunknown = true\n[[tier]]\nmain = 4\nunknown = true\n",
         "строка 10, ключ «jackpot.rolldown_shares»"},
        // A paid multiplier touches fixed prizes alone, each either multiplied or replaced.
        {head + source + "[[tier]]\nmain = 6\nprize = 5\npaid_multiplied = true\n",
         "строка 10, ключ «tier.paid_multiplied»"},
        {head + "[paid_multiplier]\nprice = 1\nvalues = [2]\nweights = [1]\n" + source +
             "[[tier]]\nmain = 6\nshared = 5\npaid_prize = 10\n",
         "строка 14, ключ «tier.paid_prize»"},
        {head + "[paid_multiplier]\nprice = 1\nvalues = [2]\nweights = [1]\n" +
             "[[paid_multiplier.condition]]\nvalue = 3\njackpot_at_most = 10\n" + source + tier,
         "строка 9, ключ «paid_multiplier.condition.value»"},
        {head + "[paid_multiplier]\nvalues = [2]\nweights = [1]\n" + source + tier,
         "строка 4, ключ «paid_multiplier.price»"},
        // Keno of several picks: each tier names its pick, each pick has a tier.
        {head + "picks = [2, 3]\n" + source + "[[tier]]\nmain = 2\nprize = 1\n",
         "строка 8, ключ «tier.pick»"},
        {head + "picks = [2, 3]\n" + source + "[[tier]]\npick = 2\nmain = 3\nprize = 1\n",
         "строка 10, ключ «tier.main»"},
        {head + "picks = [2, 3]\n" + source + "[[tier]]\npick = 2\nmain = 2\nprize = 1\n",
         "строка 4, ключ «picks»"},
        {head + "picks = [3, 2]\n" + source + tier, "строка 4, ключ «picks»"},
        {head + source + "[[tier]]\npick = 6\nmain = 6\nprize = 1\n", "строка 8, ключ «tier.pick»"},
        // Format 1 knows none of the new keys.
        {"price = 1\nmain = [6, 45]\nbonus = 1\n" + tier, "строка 3, ключ «bonus»"},
        {"price = 1\nmain = [6, 45]\n[[epoch]]\nvalid_from = 2020-01-01\n" + tier,
         "строка 3, ключ «epoch»"},
        {"price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nrefund = true\n",
         "строка 5, ключ «tier.refund»"},
    };
    for (const auto& [text, says] : refused) {
        try {
            Game(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const CommandError& error) {
            // A substring search leaves the wording around the line and key free to change. On
            // failure both the message and the profile text are printed, because the cases have no
            // names.
            EXPECT_NE(std::string(error.what()).find(says), std::string::npos)
                << error.what() << "\n"
                << text;
        }
    }
}

// One file of two epochs: the later one sets a new price, second pool and table, and takes the
// rest from the file; the earlier one holds until the day before it.
TEST(ProfileFormatTest, EpochsHoldFromTheirDateToTheDayBeforeTheNext) {
    // Each epoch states its own date, price and tiers, but only the first states a second pool.
    // That gives one value set by an epoch and one inherited from the top of the file.
    const std::string text = "format = 2\nname = \"Игра\"\nmain = [5, 70]\nsecond = [1, 24]\n"
                             "[source]\nstatus = \"approximate\"\nmissing = \"пример\"\n"
                             "[[epoch]]\nvalid_from = 2017-10-28\nprice = 2\nsecond = [1, 25]\n"
                             "[[epoch.tier]]\nmain = 5\nsecond = 0\nprize = 1000000\n"
                             "[[epoch]]\nvalid_from = 2024-03-01\nprice = 5\n"
                             "[[epoch.tier]]\nmain = 5\nsecond = 0\nprize = 2000000\n"
                             "[[epoch.tier]]\nmain = 0\nsecond = 1\nprize = 10\n";
    const std::vector<GameProfile> epochs = ParseGameEpochs(text, "игра.toml");
    // Stops the test if the file was not split in two, since the lines below index both epochs.
    ASSERT_EQ(epochs.size(), 2u);
    EXPECT_EQ(epochs[0].Price, 2);
    // The first epoch's 1 of 25 replaces the file's 1 of 24, and must not leak into the second
    // epoch, which states no pool and gets 24 again.
    EXPECT_EQ(epochs[0].N2, 25);
    ASSERT_EQ(epochs[0].Tiers.size(), 1u);
    EXPECT_EQ(epochs[0].Tiers[0].Amount, 1000000);
    EXPECT_EQ(epochs[1].Price, 5);
    EXPECT_EQ(epochs[1].N2, 24);
    EXPECT_EQ(epochs[1].Tiers.size(), 2u);
    // The end date is derived: the day before the next epoch's 2024-03-01. The file itself states
    // no end for either table.
    EXPECT_EQ(epochs[0].Provenance.ValidUntil, "2024-02-29"); // a leap year
    EXPECT_EQ(epochs[1].Provenance.ValidUntil, "");
    EXPECT_EQ(epochs[0].StatusLine(),
              "Суммы ориентировочные: пример; таблица действует с 2017-10-28 по 2024-02-29 "
              "(заменена).");
    // Without a date the newest, as the one profile a file of one table is.
    EXPECT_EQ(Game(text).Price, 5);
    // Both ends of an epoch belong to it: 2017-10-28 and 2024-02-29 give the price 2, and the next
    // day gives 5. A date long after the last start still falls in the last epoch, which has no
    // end.
    const struct {
        const char* date;
        double price;
    } dated[] = {
        {"", 5}, {"2017-10-28", 2}, {"2024-02-29", 2}, {"2024-03-01", 5}, {"2030-01-01", 5}};
    for (const auto& [date, price] : dated)
        EXPECT_EQ(EpochOn(epochs, date, "игра.toml").Price, price) << date;
    // Two different refusals: a real date one day before the first epoch, and a date of the right
    // shape that the calendar does not have. The second must be caught as a bad date and not
    // placed in the epoch before March.
    for (const auto& [date, says] : std::vector<std::pair<std::string, std::string>>{
             {"2017-10-27", "В профиле игры игра.toml нет таблицы призов на 2017-10-27: таблицы "
                            "действуют с 2017-10-28."},
             {"2024-02-30", "Дата \"2024-02-30\" записывается как гггг-мм-дд, например "
                            "2025-04-08."}}) {
        try {
            EpochOn(epochs, date, "игра.toml");
            ADD_FAILURE() << date;
        } catch (const CommandError& error) {
            EXPECT_EQ(error.what(), says);
        }
    }
}

// An advertised jackpot is taken within the game's minimum and cap, the money above the cap
// rolling down to the named pools by their shares. 3 of 10, one bet: the three tiers' chances
// are C(3,m) C(7,3-m) / 120, that is 1, 21 and 63 in 120.
TEST(ProfileFormatTest, AdvertisedJackpotStaysWithinItsMinimumAndCapAndTheRestRollsDown) {
    // The cap is 1,000 and its excess is split 75 % to the tier of two matches and 25 % to the
    // tier of one. The lowest tier's own sum is unknown, so money rolling down is all it can pay
    // in this test.
    const std::string text = "format = 2\nprice = 1\nmain = [3, 10]\n[source]\n"
                             "status = \"approximate\"\nmissing = \"пример\"\n"
                             "[jackpot]\nminimum = 100\ncap = 1000\nrolldown = [\"2\", \"1\"]\n"
                             "rolldown_shares = [0.75, 0.25]\n"
                             "[[tier]]\nmain = 3\nunknown = true\n"
                             "[[tier]]\nmain = 2\nshared = 40\n"
                             "[[tier]]\nmain = 1\nunknown = true\n";
    const struct {
        double advertised;
        // Worked for 1,400 advertised: the jackpot stays at 1,000 and 400 is over the cap. 300
        // joins the 40 of the second pool and 100 goes to the third, so the mean per draw is (1000
        // + 21 x 340 + 63 x 100) / 120 = 120.33.
        double jackpot, second, third; // the three pools
        const char* says;
    } cases[] = {
        {50, 100, 40, 0,
         "Джекпот (3) взят по объявленной сумме 50.00 руб., но не меньше минимума игры: 100.00 "
         "руб."},
        {500, 500, 40, 0, "Джекпот (3) взят по объявленной сумме 500.00 руб."},
        {1400, 1000, 40 + 300, 100,
         "Джекпот (3) взят по объявленной сумме 1400.00 руб.; выше потолка 1000.00 руб. сумма "
         "сверх него, 400.00 руб., уходит в 2 (75 %), 1 (25 %)."},
    };
    for (const auto& [advertised, jackpot, second, third, says] : cases) {
        SCOPED_TRACE(advertised);
        // Parsed anew for each case because advertising a jackpot changes the profile in place; a
        // shared profile would carry one case's sum into the next.
        GameProfile game = Game(text);
        // The sum is passed in hundredths, rounded rather than cut so that a product just below a
        // whole number does not lose one. It has to be set before the odds are computed, which
        // read it from the profile.
        AdvertiseJackpot(game, std::llround(advertised * 100));
        const TicketsOdds odds = ComputeTicketsOdds(game, {{1, 2, 3}}, {}, "билеты");
        // Without tickets_sold a pool is taken whole.
        EXPECT_NEAR(odds.PerDraw, (jackpot + 21 * second + 63 * third) / 120, 1e-9);
        EXPECT_NE(std::find(odds.Lines.begin(), odds.Lines.end(), says), odds.Lines.end());
    }
    // The top tier here has a fixed prize, so an advertised sum has nothing to replace and must be
    // refused rather than ignored.
    GameProfile fixed = Game("format = 2\nprice = 1\nmain = [3, 10]\n[source]\nstatus = "
                             "\"verified\"\n[[tier]]\nmain = 3\nprize = 100\n");
    try {
        AdvertiseJackpot(fixed, 100);
        ADD_FAILURE();
    } catch (const CommandError& error) {
        EXPECT_EQ(error.what(), FixedJackpotMessage("3"));
    }
}

// A paid multiplier changes no chance, only the fixed prizes it names: 3 of 10 at 2 a bet, the
// multiplier 1 more, x2, x3 or x10 in weights 2, 1, 1, the x10 only while the advertised
// jackpot is at most 1000. One bet wins 2 (5, multiplied) with 21/120 and 1 (1, or 4 with the
// multiplier) with 63/120.
TEST(ProfileFormatTest, PaidMultiplierGivesTheReturnWithAndWithoutIt) {
    // Tier two has its prize multiplied, tier one has a different prize for payers, and the
    // jackpot has neither key, so the three tiers cover the three ways a paid multiplier can act.
    const std::string text = "format = 2\nprice = 2\nmain = [3, 10]\n[source]\n"
                             "status = \"approximate\"\nmissing = \"пример\"\n"
                             "[paid_multiplier]\nname = \"Power Play\"\nprice = 1\n"
                             "values = [2, 3, 10]\nweights = [2, 1, 1]\n"
                             "[[paid_multiplier.condition]]\nvalue = 10\njackpot_at_most = 1000\n"
                             "[[tier]]\nmain = 3\nunknown = true\n"
                             "[[tier]]\nmain = 2\nprize = 5\npaid_multiplied = true\n"
                             "[[tier]]\nmain = 1\nprize = 1\npaid_prize = 4\n";
    const struct {
        double advertised; // 0: none
        // With x10 offered the mean is (2 x 2 + 3 + 10) / 4 = 4.25. Without it the weights 2 and 1
        // stay as they are and are divided by their own sum, (2 x 2 + 3) / 3 = 2.33. The cases
        // 1000 and 1001 stand on either side of the limit, which itself still allows x10.
        double mean;       // of the values offered
        const char* says;
    } cases[] = {
        {0, (2 * 2 + 3 + 10) / 4.0,
         "x10 предлагается, только пока объявленный джекпот не больше 1000.00 руб.: джекпот не "
         "указан (--jackpot), x10 взят предложенным."},
        {1000, (2 * 2 + 3 + 10) / 4.0,
         "x10 предлагается, только пока объявленный джекпот не больше 1000.00 руб.: при "
         "объявленном джекпоте он предлагается."},
        {1001, (2 * 2 + 3) / 3.0,
         "x10 предлагается, только пока объявленный джекпот не больше 1000.00 руб.: при "
         "объявленном джекпоте его нет, у остальных значений - прежние веса."},
    };
    for (const auto& [advertised, mean, says] : cases) {
        SCOPED_TRACE(advertised);
        GameProfile game = Game(text);
        // Zero means that no jackpot was advertised, so the call is skipped. Advertising a sum of
        // zero would be a different input, and the first case expects the report to say that none
        // was given.
        if (advertised > 0)
            AdvertiseJackpot(game, std::llround(advertised * 100));
        const TicketsOdds odds = ComputeTicketsOdds(game, {{1, 2, 3}}, {}, "билеты");
        // One bet hits all three numbers in 1 of 120 draws. With nothing advertised the unknown
        // jackpot adds nothing to the mean.
        const double jackpot = advertised / 120;
        EXPECT_NEAR(odds.PerDraw, jackpot + (21 * 5 + 63 * 1) / 120.0, 1e-9);
        // Only the 5 is scaled by the mean. The 4 is a replacement sum and is taken as it stands,
        // and the jackpot is the same with or without the multiplier.
        EXPECT_NEAR(odds.PaidPerDraw, jackpot + (21 * 5 * mean + 63 * 4) / 120.0, 1e-9);
        // The bet's price of 2 plus 1 for the multiplier; the return with the multiplier is
        // measured against this larger spending.
        EXPECT_DOUBLE_EQ(odds.PaidSpent, 3);
        EXPECT_NE(std::find(odds.Lines.begin(), odds.Lines.end(), says), odds.Lines.end());
    }
    // The figures in the sentence follow from the table: without the multiplier (21 x 5 + 63) /
    // 120 = 1.40 on a price of 2, or 70 %; with it (21 x 5 x 4.25 + 63 x 4) / 120 = 5.81875 on 3,
    // or 193.96 %.
    const TicketsOdds odds = ComputeTicketsOdds(Game(text), {{1, 2, 3}}, {}, "билеты");
    EXPECT_NE(std::find(odds.Lines.begin(), odds.Lines.end(),
                        "С множителем «Power Play» (1.00 руб. за ставку; x2, x3, x10, в среднем "
                        "x4.25): ожидаемый выигрыш за тираж - 5.8187 руб. при затратах 3.00 руб. "
                        "(возврат 193.96%); без него - возврат 70.00%."),
              odds.Lines.end());
}

// Keno of several picks: 5 numbers drawn of 12, a ticket marks 2, 3 or 4 of them, each count
// with its own table. The chance of each tier for sets of one pick is checked against every
// one of the 792 draws scored here.
TEST(ProfileFormatTest, KenoOfSeveralPicksScoresEachTicketByTheTableOfItsPick) {
    // Pick 4 pays for 4, 3 and 0 matches but not for 1 or 2, so a tier can't be read as that many
    // matches or more. Pick 3 pays for 2 matches while pick 4 does not, which shows up any mixing
    // of the tables.
    const std::string text = "format = 2\nprice = 1\nmain = [5, 12]\npicks = [2, 3, 4]\n"
                             "[source]\nstatus = \"approximate\"\nmissing = \"пример\"\n"
                             "[[tier]]\npick = 2\nmain = 2\nprize = 10\n"
                             "[[tier]]\npick = 3\nmain = 3\nprize = 30\n"
                             "[[tier]]\npick = 3\nmain = 2\nprize = 2\n"
                             "[[tier]]\npick = 4\nmain = 4\nprize = 100\n"
                             "[[tier]]\npick = 4\nmain = 3\nprize = 5\n"
                             "[[tier]]\npick = 4\nmain = 0\nprize = 1\n";
    const GameProfile game = Game(text);
    // Each pick's table as (matches, prize), best first.
    const std::vector<std::vector<std::pair<int, double>>> tables = {
        {{2, 10}}, {{3, 30}, {2, 2}}, {{4, 100}, {3, 5}, {0, 1}}};
    // Single tickets of each pick, then a pair that overlaps in one number and a pair with none in
    // common. Within one set the tickets mark equally many numbers, because one table pays the
    // whole set.
    const std::vector<std::vector<std::vector<int>>> sets = {{{1, 2}},
                                                             {{1, 2, 3}},
                                                             {{1, 2, 3, 4}},
                                                             {{1, 2, 3}, {3, 4, 5}},
                                                             {{1, 2, 3, 4}, {9, 10, 11, 12}}};
    const std::vector<std::vector<int>> draws = Subsets(Range(12), 5);
    for (const std::vector<std::vector<int>>& set : sets) {
        // Makes a readable label for a failure: two tickets of three numbers appear as 23.
        SCOPED_TRACE(set.size() * 10 + set.front().size());
        // The tables start at pick 2, so the number of marks less 2 is the index.
        const auto& table = tables[set.front().size() - 2];
        std::vector<double> best(table.size() + 1, 0);
        double expected = 0;
        for (const std::vector<int>& draw : draws) {
            size_t top = table.size();
            for (const std::vector<int>& ticket : set) {
                const int matches = Common(ticket, draw);
                for (size_t t = 0; t < table.size(); ++t)
                    if (table[t].first == matches) {
                        // The tables run from best to worst, so the smaller index is the better
                        // prize. The draw counts once in the best tier, while the expected sum
                        // takes the prize of each winning ticket.
                        top = std::min(top, t);
                        expected += table[t].second;
                    }
            }
            best[top] += 1.0 / static_cast<double>(draws.size());
        }
        const TicketsOdds odds = ComputeTicketsOdds(game, set, {}, "билеты");
        // The odds cover the tiers of the chosen pick and the no-win slot, not the six tiers of
        // the whole profile. A wrong size would put the comparison below out of range, so the test
        // ends here.
        ASSERT_EQ(odds.Odds.Best.size(), best.size());
        for (size_t t = 0; t < best.size(); ++t)
            EXPECT_NEAR(odds.Odds.Best[t], best[t], 1e-12) << t;
        EXPECT_NEAR(odds.PerDraw, expected / static_cast<double>(draws.size()), 1e-9);
        EXPECT_NE(odds.Game.find("на билете " + std::to_string(set.front().size()) + " чисел"),
                  std::string::npos)
            << odds.Game;
    }
    // A ticket marks one of the picks; one table pays a set, so its tickets mark alike.
    const struct {
        const char* tickets;
        std::string says;
    } refused[] = {
        {"1 2 3 4 5\n", "строка 1: в основном поле 5 чисел, а отмечают 2, 3, 4."},
        {"1\n", "строка 1: в основном поле 1 число, а отмечают 2, 3, 4."},
        {"1 2\n1 2 3\n", MixedPicksMessage(2, 3)},
    };
    for (const auto& [tickets, says] : refused) {
        try {
            // Both steps stand inside the try, as a wrong number of marks and a mix of picks need
            // not be refused by the same one.
            GameForTickets(game, ParseTickets(tickets, game, "билеты"));
            ADD_FAILURE() << tickets;
        } catch (const CommandError& error) {
            EXPECT_NE(std::string(error.what()).find(says), std::string::npos) << error.what();
        }
    }
}

// A multiplier drawn for every play enters the law of one draw's winnings by its own law: each
// winning bet of a multiplied tier draws x2 (3 in 4) or x5 (1 in 4) of its own. 3 of 8, two
// bets; every draw and every assignment of values to its winning bets is listed here.
TEST(ProfileFormatTest, MultiplierDrawnForEveryPlayEntersTheLawOfADrawExactly) {
    // The weights 3 and 1 give x2 in 3 of 4 cases and x5 in 1 of 4, a mean of (3 x 2 + 5) / 4 =
    // 2.75. The tier of one match is left unmultiplied so that fixed and random sums meet in one
    // draw.
    const GameProfile game = Game("format = 2\nprice = 1\nmain = [3, 8]\n[source]\n"
                                  "status = \"approximate\"\nmissing = \"пример\"\n"
                                  "[multiplier]\nvalues = [2, 5]\nweights = [3, 1]\n"
                                  "[[tier]]\nmain = 3\nprize = 10\nmultiplied = true\n"
                                  "[[tier]]\nmain = 2\nprize = 1\nmultiplied = true\n"
                                  "[[tier]]\nmain = 1\nprize = 0.5\n");
    const std::vector<std::vector<int>> bets = {{1, 2, 3}, {3, 4, 5}};
    const TicketSet set = ParseTickets("1 2 3\n3 4 5\n", game, "билеты");
    const double base[] = {0, 0.5, 1, 10}; // by matches
    // Builds the law of one draw's total winnings. With mixed set, a multiplied win splits into
    // its two possible sums; without it, the win is paid once at the mean 2.75, which is what the
    // odds are expected to fall back to.
    const auto law = [&](bool mixed) {
        // Keyed by whole hundredths, so equal totals reached by different draws merge exactly,
        // which keys in floating point could fail to do. The map also keeps them ascending, the
        // order in which the result is compared.
        std::map<std::int64_t, double> found;
        const std::vector<std::vector<int>> draws = Subsets(Range(8), 3);
        for (const std::vector<int>& draw : draws) {
            // Starts from a total of zero with the chance of this one draw, 1 in C(8, 3) = 56.
            // Each bet then widens the list.
            std::vector<std::pair<std::int64_t, double>> sums = {{0, 1.0 / draws.size()}};
            for (const std::vector<int>& bet : bets) {
                const int m = Common(bet, draw);
                std::vector<std::pair<double, double>> pays = {{base[m], 1}};
                if (m >= 2)
                    pays = mixed ? std::vector<std::pair<double, double>>{{base[m] * 2, 0.75},
                                                                          {base[m] * 5, 0.25}}
                                 : std::vector<std::pair<double, double>>{{base[m] * 2.75, 1}};
                // Combines each total so far with each possible pay of this bet, multiplying the
                // chances because the bets draw their multipliers independently. For the draw 1 2
                // 3, the first bet gives 20 or 50 and the second 0.50, so the totals are 20.50
                // with 0.75 / 56 and 50.50 with 0.25 / 56.
                std::vector<std::pair<std::int64_t, double>> next;
                for (const auto& [sum, p] : sums)
                    for (const auto& [pay, q] : pays)
                        next.emplace_back(sum + std::llround(pay * 100), p * q);
                sums = next;
            }
            for (const auto& [sum, p] : sums)
                found[sum] += p;
        }
        return found;
    };
    for (const bool mixed : {true, false}) {
        SCOPED_TRACE(mixed);
        OddsSettings settings;
        settings.WithReturnLaw = true;
        if (!mixed)
            settings.MaxMixturePairs = 1; // past its budget the law keeps the mean
        const SetOdds odds = ComputeOdds(game, set.Bets, settings);
        EXPECT_EQ(odds.MultiplierExact, mixed);
        const std::map<std::int64_t, double> expected = law(mixed);
        // The sizes must agree before the two lists are walked side by side. A total that is
        // missing or split in two would otherwise shift the rest of the comparison.
        ASSERT_EQ(odds.ReturnLaw.size(), expected.size());
        size_t i = 0;
        for (const auto& [kopecks, p] : expected) {
            EXPECT_EQ(std::llround(odds.ReturnLaw[i].first * 100), kopecks);
            EXPECT_NEAR(odds.ReturnLaw[i].second, p, 1e-14);
            ++i;
        }
    }
    // The history check's p is then exact: two draws, {1 2 3} paying 10 x 2.75 + 0.5 as paid
    // at the mean, and {6 7 8} nothing; P(two independent draws give at least 28).
    const DrawArchive draws = test::MakeArchive(3, 8, 1, {{1, 2, 3}, {6, 7, 8}});
    const TicketsCheck check = CheckTickets(game, set, draws, nullptr);
    EXPECT_TRUE(check.Exact);
    EXPECT_TRUE(check.PerDraw.MultiplierExact);
    // The p-value is taken from the full law although the draw in the history was paid at the
    // mean. The two differ: 28.00 comes from 10 x 2.75 + 0.50, whereas the law itself has 20.50
    // and 50.50 for that draw.
    const std::map<std::int64_t, double> one = law(true);
    double atLeast = 0;
    for (const auto& [a, p] : one)
        for (const auto& [b, q] : one)
            atLeast += a + b >= 2800 ? p * q : 0;
    EXPECT_EQ(static_cast<double>(check.TotalWon), 2800);
    EXPECT_NEAR(check.P, atLeast, 1e-12);
}

// A h E[1 / (h + X)] for X Poisson(lambda), summed term by term.
double OwnShare(double amount, int h, double lambda) {
    double mean = 0;
    double term = std::exp(-lambda);
    // Each Poisson term comes from the one before by the factor lambda / (x + 1), which avoids
    // factorials that would overflow. 400 terms reach far beyond the largest lambda used here, 60.
    // At lambda 0 only the first term remains and the result is the whole amount. h must be
    // positive, as the first term divides by it.
    for (int x = 0; x < 400; ++x) {
        mean += term / (h + x);
        term *= lambda / (x + 1);
    }
    return amount * h * mean;
}

// Reads a profile from the examples in the source tree, through the path the build defines. Tests
// using it check the shipped data as well as the code, so editing an example can break them.
GameProfile Shipped(const std::string& name) {
    return LoadGameProfile(std::string(TARVELO_SOURCE_DIR) + "/examples/games/" + name);
}

// Several of the set's own bets that win one shared tier in one draw share it with each other
// too: together they never get more than the whole amount.
TEST(SharedPrizeTest, OwnBetsOfOneSharedTierShareItWithEachOther) {
    // Pairs of own winning bets and mean number of other winners, from hardly any others to 60.
    // The last pair has none, where the set takes the whole sum however many of its bets won. The
    // tolerance of 1e-4 is on a million, about one part in 10^10.
    for (const auto& [h, lambda] : std::vector<std::pair<int, double>>{
             {1, 0.3}, {2, 0.02}, {2, 3.5}, {10, 0.0684}, {7, 60.0}, {3, 0.0}})
        EXPECT_NEAR(SharedTotal(1e6, h, lambda), OwnShare(1e6, h, lambda), 1e-4)
            << h << " " << lambda;

    // Two identical jackpot lines of 5 of 36 + 1 of 4 that win: 6,000,000 among them and about
    // 0.2 other winners.
    const GameProfile g536 = Shipped("5-36-1-4.toml");
    ASSERT_TRUE(g536.Tiers[0].Shared);
    const TicketSet two = ParseTickets("1 2 3 4 5 | 1\n1 2 3 4 5 | 1\n", g536, "билеты.txt");
    const DrawArchive draws = test::MakeArchive(5, 36, 1, {{1, 2, 3, 4, 5}});
    const DrawArchive second = test::MakeArchive(1, 4, 1, {{1}});
    const TicketsCheck check = CheckTickets(g536, two, draws, &second);
    // The mean number of other winners is 300,000 over the C(36, 5) x 4 = 1,507,968 combinations,
    // about 0.199. The model is pinned to a number on the next line, so a slip in the summing
    // helper would show as well.
    const double model = OwnShare(6000000, 2, 300000.0 / 1507968);
    EXPECT_NEAR(model, 5621140.77, 0.005);
    EXPECT_EQ(check.TotalWon, 562114077);
    EXPECT_EQ(check.Won[0] + check.Won[1], 562114077);
    // The total in hundredths is odd and can't be halved, so the two equal bets differ by one
    // hundredth and the first takes it. The shares must still add up to the total, which separate
    // rounding of each half would not ensure.
    EXPECT_LE(static_cast<std::int64_t>(check.Won[0] - check.Won[1]), 1);
    EXPECT_GE(static_cast<std::int64_t>(check.Won[0] - check.Won[1]), 0);

    // Ten identical lines of 5 of 69 + 1 of 26: the jackpot's part of the return falls from ten
    // full shares to what ten winners together get.
    const GameProfile powerball = Shipped("5-69-1-26.toml");
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += "1 2 3 4 5 | 1\n";
    const TicketsOdds odds = ComputeTicketsOdds(powerball, ParseTickets(lines, powerball, "б"));
    const double p = 1.0 / 292201338;
    // The expected number of other jackpot winners is the tickets sold times the chance of one
    // ticket. It is read from the profile, so the model follows a change in the sales figure.
    const double lambda = powerball.TicketsSold * p;
    double fixed = 0; // the fixed tiers, each won by all ten bets at once
    const std::vector<double> law = SingleBetLaw(powerball);
    // Starts after the jackpot, which is modelled separately. Identical lines win together, and a
    // fixed prize is paid to each in full, so ten bets simply bring ten times the expected sum of
    // one.
    for (size_t t = 1; t < powerball.Tiers.size(); ++t)
        fixed += 10 * law[t] * powerball.Tiers[t].Amount;
    // The jackpot's chance is p and not 10 p, because identical lines hit in the same draw; they
    // then get together the share that ten winners have among themselves and the others.
    const double expected = p * OwnShare(powerball.Tiers[0].Amount, 10, lambda) + fixed;
    EXPECT_NEAR(odds.Odds.Paid[0], p * OwnShare(powerball.Tiers[0].Amount, 10, lambda), 1e-9);
    EXPECT_NEAR(odds.PerDraw, expected, 1e-9);
    EXPECT_NEAR(odds.PerDraw / odds.Spent, 0.1769, 0.00005);
}

// Returns zero for impossible counts, so the formulas below may ask for any combination of
// matches. Multiplying before dividing keeps each intermediate value whole, since after step i it
// equals C(n - k + i, i): for 7 over 2 it goes 6, then 6 x 7 / 2 = 21.
double Choose(int n, int k) {
    if (k < 0 || k > n)
        return 0;
    double c = 1;
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}

// Each shipped game: its matrix, as the test reads it, and the operator's published "1 in N" for
// each tier in the profile's order, with the digits it was published to. Each tier's chance is
// enumerated here from the matrix alone, over every count of main and extra matches.
struct Published {
    const char* file;
    int k, n, k2, n2, bonus; // k2 of n2: a second pool; bonus: from the main drum
    // One inner list per tier, holding the ways to win it as text: main matches, or main and extra
    // matches joined by a plus. The order must be that of the profile, and the published figures
    // below follow it index by index.
    std::vector<std::vector<std::string>> tiers;
    // As published: a figure stands for every value within one unit of its last digit (some
    // operators round, some cut off); empty: not published.
    std::vector<std::string> oneIn;
};

TEST(ShippedProfilesTest, EveryTierHasTheOperatorsPublishedOdds) {
    using S = std::vector<std::string>;
    // The table of 4 of 20 twice: a pair pays when at least one side has two matches or more. Of
    // the 25 pairs the four with both sides at 0 or 1 drop out, which leaves 21.
    std::vector<std::vector<std::string>> pairs420;
    for (int a = 4; a >= 0; --a)
        for (int b = 4; b >= 0; --b)
            if (a >= 2 || b >= 2)
                pairs420.push_back({std::to_string(a) + "+" + std::to_string(b)});
    std::vector<std::string> odds420(pairs420.size());
    // Only the top tier is given a published figure, C(20, 4) squared = 4,845 x 4,845. The other
    // tiers are still compared with the enumerated chance.
    odds420[0] = "23474025";
    const std::vector<Published> games = {
        {"us-powerball",
         5,
         69,
         1,
         26,
         0,
         {S{"5+1"}, S{"5+0"}, S{"4+1"}, S{"4+0"}, S{"3+1"}, S{"3+0"}, S{"2+1"}, S{"1+1"}, S{"0+1"}},
         {"292201338", "11688053.52", "913129.18", "36525.17", "14494.11", "579.76", "701.33",
          "91.98", "38.32"}},
        {"us-mega-millions",
         5,
         70,
         1,
         24,
         0,
         {S{"5+1"}, S{"5+0"}, S{"4+1"}, S{"4+0"}, S{"3+1"}, S{"3+0"}, S{"2+1"}, S{"1+1"}, S{"0+1"}},
         {"290472336", "12629232", "893761", "38859", "13965", "607", "665", "86", "35"}},
        {"euromillions",
         5,
         50,
         2,
         12,
         0,
         {S{"5+2"}, S{"5+1"}, S{"5+0"}, S{"4+2"}, S{"4+1"}, S{"3+2"}, S{"4+0"}, S{"2+2"}, S{"3+1"},
          S{"3+0"}, S{"1+2"}, S{"2+1"}, S{"2+0"}},
         {"139838160", "6991908", "3107514.67", "621502.93", "31075.15", "14125.07", "13811.18",
          "985.47", "706.25", "313.89", "187.71", "49.27", "21.90"}},
        {"eurojackpot",
         5,
         50,
         2,
         12,
         0,
         {S{"5+2"}, S{"5+1"}, S{"5+0"}, S{"4+2"}, S{"4+1"}, S{"3+2"}, S{"4+0"}, S{"2+2"}, S{"3+1"},
          S{"3+0"}, S{"1+2"}, S{"2+1"}},
         {"139838160", "6991908", "3107514.67", "621502.93", "31075.15", "14125.07", "13811.18",
          "985.47", "706.25", "313.89", "187.71", "49.27"}},
        {"de-lotto-6aus49",
         6,
         49,
         1,
         10,
         0,
         {S{"6+1"}, S{"6+0"}, S{"5+1"}, S{"5+0"}, S{"4+1"}, S{"4+0"}, S{"3+1"}, S{"3+0"}, S{"2+1"}},
         {"139838160", "15537573", "542008", "60223", "10324", "1147", "567", "63", "76"}},
        {"uk-lotto",
         6,
         59,
         0,
         0,
         1,
         {S{"6"}, S{"5+1"}, S{"5+0"}, S{"4"}, S{"3"}, S{"2"}},
         {"45057474", "7509579", "144415", "2179.8", "96.17", "10.26"}},
        {"ca-lotto-649",
         6,
         49,
         0,
         0,
         1,
         {S{"6"}, S{"5+1"}, S{"5+0"}, S{"4"}, S{"3"}, S{"2+1"}, S{"2+0"}},
         {"13983816", "2330636", "55492", "1033", "56.7", "81.2", "8.3"}},
        {"fr-loto",
         5,
         49,
         1,
         10,
         0,
         {S{"5+1"}, S{"5+0"}, S{"4+1"}, S{"4+0"}, S{"3+1"}, S{"3+0"}, S{"2+1"}, S{"2+0"},
          S{"1+1", "0+1"}},
         {"19068840", "2118760", "86677", "9631", "2016", "224", "144", "16.0", "10.8"}},
        {"be-lotto",
         6,
         45,
         0,
         0,
         1,
         {S{"6"}, S{"5+1"}, S{"5+0"}, S{"4+1"}, S{"4+0"}, S{"3+1"}, S{"3+0"}, S{"2+1"}, S{"1+1"}},
         {"8145060", "1357510", "35724", "14290", "772", "579", "48.3", "64.4", "18.4"}},
        {"vikinglotto",
         6,
         48,
         1,
         5,
         0,
         {S{"6+1"}, S{"6+0"}, S{"5+1"}, S{"5+0"}, S{"4+1"}, S{"4+0"}, S{"3+1"}, S{"3+0"}},
         {"61357560", "15339390", "243482", "60870", "4750", "1187", "267", "66"}},
        {"jp-loto7",
         7,
         37,
         0,
         0,
         2,
         {S{"7"}, S{"6+1"}, S{"6+0"}, S{"5"}, S{"4"}, S{"3+1", "3+2"}},
         // Published as 1, 14, 196, 9,135, 142,100 and 242,550 tickets of 10,295,472.
         {"10295472", "735390.857", "52527.918", "1127.036", "72.452", "42.447"}},
        {"br-mega-sena", 6, 60, 0, 0, 0, {S{"6"}, S{"5"}, S{"4"}}, {"50063860", "154518", "2332"}},
        {"br-lotofacil",
         15,
         25,
         0,
         0,
         0,
         {S{"15"}, S{"14"}, S{"13"}, S{"12"}, S{"11"}},
         {"3268760", "21792", "692", "59.9", "11.4"}},
        {"br-quina",
         5,
         80,
         0,
         0,
         0,
         {S{"5"}, S{"4"}, S{"3"}, S{"2"}},
         {"24040016", "64107", "866", "35.6"}},
        {"ru-gosloto-5-36",
         5,
         36,
         1,
         4,
         0,
         {S{"5+1"}, S{"5+0"}, S{"4+1"}, S{"4+0"}, S{"3+1"}, S{"3+0"}, S{"2+0", "2+1"}},
         {"1507968", "502656", "9729", "3243", "324", "108", "8.39"}},
        {"ru-gosloto-6-45",
         6,
         45,
         0,
         0,
         0,
         {S{"6"}, S{"5"}, S{"4"}, S{"3"}, S{"2"}},
         {"8145060", "34808", "733", "44.6", "6.6"}},
        {"ru-gosloto-7-49",
         7,
         49,
         0,
         0,
         0,
         {S{"7"}, S{"6"}, S{"5"}, S{"4"}, S{"3"}},
         {"85900584", "292179", "4751", "214", "21.9"}},
        {"ru-gosloto-4-20", 4, 20, 4, 20, 0, pairs420, odds420},
        {"ru-sportloto-6-49",
         6,
         49,
         0,
         0,
         1,
         {S{"6"}, S{"5+1"}, S{"5+0"}, S{"4"}, S{"3"}},
         {"13983816", "2330636", "55491", "1032", "56.7"}},
        {"ru-rapido",
         8,
         20,
         1,
         4,
         0,
         {S{"8+1"}, S{"8+0"}, S{"7+1"}, S{"7+0"}, S{"6+1"}, S{"6+0"}, S{"5+1"}, S{"5+0"}, S{"4+1"}},
         {"503880", "167960", "5249", "1750", "273", "90.9", "40.9", "13.6", "14.5"}},
    };
    for (const Published& g : games) {
        SCOPED_TRACE(g.file);
        const GameProfile game = Shipped(std::string(g.file) + ".toml");
        // The matrix has to agree before any chance is compared: the expected side is computed
        // from the test's own numbers, and a different drum would make each tier fail without
        // naming the cause.
        ASSERT_EQ(game.K, g.k);
        ASSERT_EQ(game.N, g.n);
        ASSERT_EQ(game.K2, g.k2);
        ASSERT_EQ(game.N2, g.n2);
        ASSERT_EQ(game.Bonus, g.bonus);
        ASSERT_EQ(game.Tiers.size(), g.tiers.size());
        EXPECT_TRUE(game.Provenance.Stated);
        // No shipped profile claims a date on which the operator was asked: none is known.
        EXPECT_TRUE(game.Provenance.Checked.empty());
        EXPECT_FALSE(game.Provenance.Source.empty());
        // The tiers the test names, first match wins, as a player reads the operator's table.
        std::vector<Way> ways;
        for (const auto& patterns : g.tiers) {
            Way way;
            for (const std::string& text : patterns) {
                // Text without a plus gives a search result of npos, so the first part is the
                // whole string and the extra count becomes -1, any. Thus 4 reads as (4, -1) and
                // 5+1 as (5, 1).
                const size_t plus = text.find('+');
                way.patterns.emplace_back(
                    std::stoi(text.substr(0, plus)),
                    plus == std::string::npos ? -1 : std::stoi(text.substr(plus + 1)));
            }
            ways.push_back(way);
        }
        std::vector<double> chance(ways.size() + 1, 0);
        // How many extra numbers can match. With neither a bonus nor a second pool it is 0, and
        // the inner loop runs once.
        const int extra = g.bonus > 0 ? g.bonus : g.k2;
        for (int m = 0; m <= g.k; ++m)
            for (int j = 0; j <= extra; ++j) {
                // The chance of exactly m main and j extra matches. For 6 of 59 with one bonus
                // number, 5+1 gives C(6, 5) x C(1, 1) x C(52, 0) / C(59, 6) = 6 / 45,057,474, or 1
                // in 7,509,579. With a second pool the two drums are independent, so their chances
                // multiply.
                double p = 0;
                if (g.bonus > 0) // of the k marked: m main, j bonus, the rest neither
                    p = Choose(g.k, m) * Choose(g.bonus, j) *
                        Choose(g.n - g.k - g.bonus, g.k - m - j) / Choose(g.n, g.k);
                else
                    p = Choose(g.k, m) * Choose(g.n - g.k, g.k - m) / Choose(g.n, g.k) *
                        (g.k2 > 0
                             ? Choose(g.k2, j) * Choose(g.n2 - g.k2, g.k2 - j) / Choose(g.n2, g.k2)
                             : (j == 0 ? 1 : 0));
                // Several match counts may fall in one tier and add up there. Combinations that
                // pay nothing go to the extra last slot, which is why the vector is one longer
                // than the list of tiers.
                chance[TierOf(ways, m, j)] += p;
            }
        const std::vector<double> law = SingleBetLaw(game);
        for (size_t t = 0; t < ways.size(); ++t) {
            // The tolerance is relative, because the chances run from near one in two down to
            // about one in 290 million; a fixed one would be meaningless for the rarest tiers.
            EXPECT_NEAR(law[t], chance[t], chance[t] * 1e-12) << "tier " << t;
            if (!g.oneIn[t].empty()) {
                // Works out one unit of the last published digit: 2179.8 has one digit after the
                // point, so it allows 0.1, and a figure without a point allows 1.
                const size_t point = g.oneIn[t].find('.');
                const double unit =
                    point == std::string::npos
                        ? 1
                        : std::pow(10.0, -static_cast<double>(g.oneIn[t].size() - point - 1));
                EXPECT_NEAR(1 / chance[t], std::stod(g.oneIn[t]), unit) << "tier " << t;
            }
        }
        // The order holds tier indexes sorted by value. If it comes out ascending, the profile
        // already lists its tiers from best to worst at the values the code gives them.
        const std::vector<size_t> order = TiersBestFirst(game, TierValues(game, law));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    }
}

// A multiplier drawn for every play enters the expected return as its mean: Mega Millions' base
// prizes times 3.00.
TEST(ShippedProfilesTest, MultiplierEntersTheExpectedReturnAsItsMean) {
    const GameProfile game = Shipped("us-mega-millions.toml");
    // The weights 15, 10, 4, 2 and 1 sum to 32 and the weighted values to 96, which gives the 3
    // used as the factor below.
    EXPECT_DOUBLE_EQ(game.MultiplierMean, (2 * 15 + 3 * 10 + 4 * 4 + 5 * 2 + 10 * 1) / 32.0);
    // Base prizes in the order of the match counts below. The jackpot is entered as 0, so the
    // expected return contains no jackpot money.
    const double base[] = {0, 1000000, 10000, 500, 200, 10, 10, 7, 5};
    const int counts[][2] = {{5, 1}, {5, 0}, {4, 1}, {4, 0}, {3, 1},
                             {3, 0}, {2, 1}, {1, 1}, {0, 1}};
    double expected = 0;
    for (size_t t = 0; t < std::size(base); ++t) {
        const auto [m, j] = counts[t];
        // A hypergeometric chance for 5 of 70 times the second pool's: one number of 24 matches
        // with 1 / 24 and misses with 23 / 24.
        const double p =
            Choose(5, m) * Choose(65, 5 - m) / Choose(70, 5) * (j == 1 ? 1.0 / 24 : 23.0 / 24);
        expected += p * base[t] * 3;
    }
    const TicketsOdds odds = ComputeTicketsOdds(game, ParseTickets("1 2 3 4 5 | 1\n", game, "б"));
    EXPECT_NEAR(odds.PerDraw, expected, 1e-9);
    EXPECT_NE(std::find(odds.Lines.begin(), odds.Lines.end(),
                        "Множитель каждой ставки (x2, x3, x4, x5, x10, в среднем x3.00) в "
                        "ожидаемом выигрыше взят средним, и это точно; проверка по истории берёт "
                        "его закон целиком, где точный расчёт это позволяет."),
              odds.Lines.end());
}

// The example profiles that stated a wrong price or a table other than the game's.
TEST(ShippedProfilesTest, CorrectedExamplesStateTheGamesOwnRules) {
    EXPECT_EQ(Shipped("lotto-4-35.toml").PriceUnits, 100);
    const GameProfile g545 = Shipped("lotto-5-45.toml");
    EXPECT_EQ(g545.PriceUnits, 50);
    EXPECT_EQ(g545.Tiers[0].Kind, PrizeKind::Unknown); // a rolling jackpot
    // Three matched pay only with one or two of the two bonus numbers.
    const GameProfile g737 = Shipped("lotto-7-37.toml");
    // Three of the seven marked numbers are main, one or two of the other four are bonus, and the
    // rest come from the 28 numbers not drawn: 35 x (2 x 3276 + 378) = 242,550 tickets of
    // 10,295,472.
    const double three = Choose(7, 3) *
                         (Choose(2, 1) * Choose(28, 3) + Choose(2, 2) * Choose(28, 2)) /
                         Choose(37, 7);
    EXPECT_NEAR(1 / three, 42.45, 0.005);
    EXPECT_NEAR(SingleBetLaw(g737)[5], three, three * 1e-12);
    EXPECT_EQ(Shipped("lotto-6-45.toml").Tiers.size(), 9u);
    EXPECT_EQ(Shipped("5-36-1-4.toml").Tiers.size(), 7u);
    EXPECT_EQ(Shipped("4-20-4-20.toml").Tiers.size(), 21u);
    // The loop may run over a member of the returned profile because the loop's reference to a
    // data member extends the life of the whole temporary. Through an accessor that returns a
    // reference, the profile would be gone before the first step under the rules before C++23.
    for (const PrizeTier& tier : Shipped("lotto-5-36.toml").Tiers)
        EXPECT_EQ(tier.Kind, PrizeKind::Unknown);
}

} // namespace
} // namespace tarvelo
