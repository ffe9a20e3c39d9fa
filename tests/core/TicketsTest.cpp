#include "support/TestSupport.h"

#include "archive/Loader.h"
#include "base/CommandError.h"
#include "base/SumLaw.h"
#include "charts/ChartData.h"
#include "charts/Messages.h"
#include "tickets/Game.h"
#include "tickets/Messages.h"
#include "tickets/Odds.h"
#include "tickets/Tickets.h"
#include "tickets/TicketsCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numeric>
#include <random>
#include <tuple>

namespace tarvelo {
namespace {

using test::InTempDir;

// 5 of 20 with a 1 of 4 second pool: small enough to score every pair of draws by hand.
const char* const SmallGame = R"(name = "Малая"
price = 10
main = [5, 20]
second = [1, 4]
tickets_sold = 5000
[[tier]]
main = 5
second = 1
shared = 100000
[[tier]]
main = 5
prize = 5000
[[tier]]
main = 4
second = 1
prize = 500
[[tier]]
main = 4
prize = 100
[[tier]]
main = 3
prize = 20
[[tier]]
main = 0
second = 1
prize = 10
)";

GameProfile Game(const std::string& text) {
    return ParseGameProfile(text, "игра.toml");
}

TicketSet Tickets(const std::string& text, const GameProfile& game) {
    return ParseTickets(text, game, "билеты.txt");
}

// Every k-subset of 1..n.
std::vector<std::vector<int>> AllDraws(int k, int n) {
    std::vector<std::vector<int>> draws;
    std::vector<int> draw;
    const auto walk = [&](auto&& self, int from) -> void {
        if (static_cast<int>(draw.size()) == k) {
            draws.push_back(draw);
            return;
        }
        for (int x = from; x <= n; ++x) {
            draw.push_back(x);
            self(self, x + 1);
            draw.pop_back();
        }
    };
    walk(walk, 1);
    return draws;
}

int Common(const std::vector<int>& a, const std::vector<int>& b) {
    int count = 0;
    for (int x : a)
        count += std::count(b.begin(), b.end(), x) > 0 ? 1 : 0;
    return count;
}

// Every bet wins the first tier its counts meet, read from the profile text's order
// (tiers.size() for none); the set's best is the tier that pays most.
struct Brute {
    std::vector<double> best;
    std::vector<double> winners;
    double any = 0;
};

// The set's best prize is the one that pays most (fixed prizes here), ties to the earlier tier.
bool Better(const GameProfile& game, size_t a, size_t b) {
    if (b >= game.Tiers.size())
        return a < game.Tiers.size();
    if (a >= game.Tiers.size())
        return false;
    return game.Tiers[a].Amount > game.Tiers[b].Amount ||
           (game.Tiers[a].Amount == game.Tiers[b].Amount && a < b);
}

Brute BruteForce(const GameProfile& game, const std::vector<std::vector<int>>& mains,
                 const std::vector<std::vector<int>>& seconds) {
    const size_t tiers = game.Tiers.size();
    Brute brute{std::vector<double>(tiers + 1, 0), std::vector<double>(tiers + 1, 0), 0};
    const auto mainDraws = AllDraws(game.K, game.N);
    const auto secondDraws =
        game.HasSecond() ? AllDraws(game.K2, game.N2) : std::vector<std::vector<int>>{{}};
    const double total = static_cast<double>(mainDraws.size() * secondDraws.size());
    for (const auto& d : mainDraws)
        for (const auto& e : secondDraws) {
            size_t best = tiers;
            for (size_t b = 0; b < mains.size(); ++b) {
                const int m = Common(mains[b], d);
                const int j = game.HasSecond() ? Common(seconds[b], e) : 0;
                size_t t = 0;
                while (t < tiers && !(game.Tiers[t].Main == m &&
                                      (game.Tiers[t].Second < 0 || game.Tiers[t].Second == j)))
                    ++t;
                brute.winners[t] += 1;
                best = Better(game, t, best) ? t : best;
            }
            brute.best[best] += 1;
        }
    for (size_t t = 0; t <= tiers; ++t) {
        brute.best[t] /= total;
        brute.winners[t] /= total;
    }
    brute.any = 1 - brute.best[tiers];
    return brute;
}

TEST(TicketsOddsTest, SetOfBetsMatchesBruteForceOverEveryDrawByEveryMethod) {
    const GameProfile game = Game(SmallGame);
    // Overlapping mains, a shared and a distinct second-pool number, a system bet of 6 numbers.
    const TicketSet set = Tickets("1 2 3 4 5 | 1\n3 4 5 6 7 + 1\n10,11,12,13,14,15 | 3\n", game);
    std::vector<std::vector<int>> mains;
    std::vector<std::vector<int>> seconds;
    for (int i = 0; i < 2; ++i) {
        mains.push_back(set.Written[static_cast<size_t>(i)].Main);
        seconds.push_back(set.Written[static_cast<size_t>(i)].Second);
    }
    for (const auto& five : AllDraws(5, 6)) { // the system bet, by hand
        std::vector<int> bet;
        for (int i : five)
            bet.push_back(9 + i);
        mains.push_back(bet);
        seconds.push_back({3});
    }
    ASSERT_EQ(set.Bets.size(), mains.size());
    const Brute brute = BruteForce(game, mains, seconds);

    for (OddsMethod method : {OddsMethod::AllDraws, OddsMethod::Groups, OddsMethod::Auto}) {
        OddsSettings settings;
        settings.Method = method;
        const SetOdds odds = ComputeOdds(game, set.Bets, settings);
        for (size_t t = 0; t <= game.Tiers.size(); ++t) {
            EXPECT_NEAR(odds.Best[t], brute.best[t], 1e-12) << "tier " << t;
            EXPECT_NEAR(odds.Winners[t], brute.winners[t], 1e-12) << "tier " << t;
        }
        EXPECT_NEAR(odds.Any, brute.any, 1e-12);
    }
    // The simulation stays within five of its stated standard errors.
    OddsSettings settings;
    settings.Method = OddsMethod::Simulation;
    settings.SimulatedDraws = 200000;
    const SetOdds simulated = ComputeOdds(game, set.Bets, settings);
    for (size_t t = 0; t <= game.Tiers.size(); ++t) {
        EXPECT_LE(std::abs(simulated.Best[t] - brute.best[t]), 5 * simulated.BestError[t] + 1e-9)
            << "tier " << t;
        // A standard error, not the spread of one draw: a share of [0, 1] has a variance of at
        // most b (1 - b), so its mean's error is at most sqrt(b (1 - b) / (n - 1)); the error is
        // estimated from the simulated share, which strays from b by a few of its errors, so
        // half as much again (the spread of one draw would be 447 times as much).
        const double bound = std::sqrt(brute.best[t] * (1 - brute.best[t]) / (200000 - 1));
        EXPECT_LE(simulated.BestError[t], 1.5 * bound + 1e-12) << "tier " << t;
        if (brute.best[t] > 0) {
            EXPECT_GT(simulated.BestError[t], 0) << "tier " << t;
        }
    }
}

// A ticket marks fewer numbers than are drawn (4 of 6 drawn from 14) and the second pool draws
// two of five, with tiers that ask for exactly 0, 1 and 2 second-pool matches and one that asks
// for none: the single bet's law and every method against every draw, scored by hand.
TEST(TicketsOddsTest, FewerMarkedThanDrawnAndExactSecondCountsMatchBruteForce) {
    const GameProfile game = Game(R"(price = 1
main = [6, 14]
pick = 4
second = [2, 5]
[[tier]]
main = 4
second = 2
prize = 100
[[tier]]
main = 4
second = 1
prize = 50
[[tier]]
main = 4
prize = 20
[[tier]]
main = 3
second = 0
prize = 5
[[tier]]
main = 2
second = 2
prize = 2
)");
    ASSERT_EQ(game.Pick, 4);
    const Brute one = BruteForce(game, {{1, 2, 3, 4}}, {{1, 2}});
    const std::vector<double> law = SingleBetLaw(game);
    ASSERT_EQ(law.size(), game.Tiers.size() + 1);
    for (size_t t = 0; t <= game.Tiers.size(); ++t)
        EXPECT_NEAR(law[t], one.best[t], 1e-15) << "tier " << t;

    // Two overlapping bets and a system bet of five marked numbers (five bets of four).
    const TicketSet set = Tickets("1 2 3 4 | 1 2\n3 4 5 6 | 2 3\n7 8 9 10 11 | 4 5\n", game);
    std::vector<std::vector<int>> mains = {{1, 2, 3, 4}, {3, 4, 5, 6}};
    std::vector<std::vector<int>> seconds = {{1, 2}, {2, 3}};
    for (const auto& four : AllDraws(4, 5)) {
        std::vector<int> bet;
        for (int i : four)
            bet.push_back(6 + i);
        mains.push_back(bet);
        seconds.push_back({4, 5});
    }
    ASSERT_EQ(set.Bets.size(), mains.size());
    const Brute brute = BruteForce(game, mains, seconds);
    for (OddsMethod method : {OddsMethod::AllDraws, OddsMethod::Groups}) {
        OddsSettings settings;
        settings.Method = method;
        const SetOdds odds = ComputeOdds(game, set.Bets, settings);
        for (size_t t = 0; t <= game.Tiers.size(); ++t) {
            EXPECT_NEAR(odds.Best[t], brute.best[t], 1e-12) << "tier " << t;
            EXPECT_NEAR(odds.Winners[t], brute.winners[t], 1e-12) << "tier " << t;
        }
    }
}

// The order of the tiers says which tier a bet wins where two overlap; the set's best prize is
// the one that pays most, however the profile lists them.
TEST(TicketsOddsTest, BestPrizeIsTheLargestWhateverOrderTheTiersAreListedIn) {
    const std::string tiers[] = {"[[tier]]\nmain = 3\nprize = 1000\n",
                                 "[[tier]]\nmain = 2\nprize = 50\n",
                                 "[[tier]]\nmain = 1\nprize = 2\n"};
    const std::string head = "price = 1\nmain = [3, 10]\n";
    const GameProfile bestFirst = Game(head + tiers[0] + tiers[1] + tiers[2]);
    const GameProfile worstFirst = Game(head + tiers[2] + tiers[1] + tiers[0]);
    const GameProfile mixed = Game(head + tiers[1] + tiers[2] + tiers[0]);
    const std::vector<std::vector<int>> mains = {{1, 2, 3}, {2, 3, 4}, {5, 6, 7}, {1, 5, 9}};
    std::string lines;
    for (const auto& ticket : mains)
        lines += std::to_string(ticket[0]) + " " + std::to_string(ticket[1]) + " " +
                 std::to_string(ticket[2]) + "\n";
    for (const GameProfile* game : {&bestFirst, &worstFirst, &mixed}) {
        const Brute brute = BruteForce(*game, mains, std::vector<std::vector<int>>(4));
        const TicketSet set = Tickets(lines, *game);
        for (OddsMethod method : {OddsMethod::AllDraws, OddsMethod::Groups}) {
            OddsSettings settings;
            settings.Method = method;
            const SetOdds odds = ComputeOdds(*game, set.Bets, settings);
            for (size_t t = 0; t <= game->Tiers.size(); ++t)
                EXPECT_NEAR(odds.Best[t], brute.best[t], 1e-12) << game->Tiers[0].Caption() << t;
        }
        // Independent random bets: P(best = t) = (1 - F before t)^n - (1 - F up to t)^n, with
        // the tiers taken from the largest prize down.
        const std::vector<double> single = SingleBetLaw(*game);
        const RandomOdds random =
            RandomBetsOdds(single, 4, TiersBestFirst(TierValues(*game, single)));
        double before = 0;
        for (int matches = 3; matches >= 1; --matches) {
            const size_t t = static_cast<size_t>(game->TierOf(matches, 0));
            const double upTo = before + single[t];
            EXPECT_NEAR(random.Best[t], std::pow(1 - before, 4) - std::pow(1 - upTo, 4), 1e-14);
            before = upTo;
        }
    }
    // Every shipped profile lists its tiers best first, so its reports are as they were.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TARVELO_SOURCE_DIR) + "/examples/games")) {
        const GameProfile game = LoadGameProfile(entry.path().string());
        const std::vector<size_t> order =
            TiersBestFirst(game, TierValues(game, SingleBetLaw(game)));
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << entry.path();
    }
}

// A set whose exact count exceeds the budget is simulated within the same budget, both pools
// drawn at random, and stays within its stated errors of the brute force; progress is reported
// and can stop the run.
TEST(TicketsOddsTest, LargeSetsAreSimulatedWithinTheBudgetAndCanBeStopped) {
    const GameProfile game = Game(SmallGame);
    const TicketSet set = Tickets("1 2 3 4 5 | 1\n3 4 5 6 7 + 1\n8 9 10 11 12 | 2\n", game);
    std::vector<std::vector<int>> mains;
    std::vector<std::vector<int>> seconds;
    for (const WrittenTicket& ticket : set.Written) {
        mains.push_back(ticket.Main);
        seconds.push_back(ticket.Second);
    }
    const Brute brute = BruteForce(game, mains, seconds);
    OddsSettings settings;
    settings.Method = OddsMethod::Simulation;
    settings.MaxExactWork = 3 * 150000; // scorings: 150,000 draws of the 3 bets
    std::vector<std::uint64_t> seen;
    settings.Progress = [&](std::uint64_t done, std::uint64_t total) {
        seen.push_back(done);
        return done <= total;
    };
    const SetOdds odds = ComputeOdds(game, set.Bets, settings);
    ASSERT_EQ(odds.Method, OddsMethod::Simulation);
    EXPECT_EQ(odds.Cases, 150000u);
    EXPECT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    for (size_t t = 0; t <= game.Tiers.size(); ++t) {
        EXPECT_LE(std::abs(odds.Best[t] - brute.best[t]), 5 * odds.BestError[t] + 1e-9) << t;
        // The error is the binomial one of the count.
        const double p = static_cast<double>(odds.BestCount[t]) / 150000;
        EXPECT_NEAR(odds.BestError[t], std::sqrt(p * (1 - p) / 150000), 1e-15) << t;
        EXPECT_NEAR(odds.Winners[t], brute.winners[t], 1e-12) << t;
    }

    settings.Progress = [](std::uint64_t done, std::uint64_t) { return done < 50000; };
    try {
        ComputeOdds(game, set.Bets, settings);
        ADD_FAILURE() << "not stopped";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), OddsCancelledMessage);
    }
    // A budget that cannot simulate enough draws is refused at once, with the sizes.
    settings.Progress = {};
    settings.MaxExactWork = 300;
    try {
        ComputeOdds(game, set.Bets, settings);
        ADD_FAILURE() << "accepted";
    } catch (const CommandError& error) {
        EXPECT_NE(std::string(error.what()).find("ставок - 3;"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("лишь 100 тиражей"), std::string::npos)
            << error.what();
    }

    // Left to choose, a set that the budget cannot count exactly is simulated within it.
    const GameProfile lotto = Game("price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nprize = 1\n"
                                   "[[tier]]\nmain = 3\nprize = 1\n");
    std::string lines;
    for (int t = 0; t < 200; ++t)
        for (int i = 0; i < 6; ++i)
            lines += std::to_string(1 + (t * 7 + i * 11) % 45) + (i < 5 ? " " : "\n");
    const TicketSet many = Tickets(lines, lotto);
    OddsSettings budget;
    budget.MaxExactWork = 3e6;
    const SetOdds simulated = ComputeOdds(lotto, many.Bets, budget);
    EXPECT_EQ(simulated.Method, OddsMethod::Simulation);
    EXPECT_EQ(simulated.Cases, 15000u);
    EXPECT_EQ(simulated.ExactWork, 8145060.0 * 200);
}

TEST(TicketsOddsTest, EstimatesAreWrittenToTheDigitsTheirErrorSupports) {
    const struct {
        double p;
        double error;
        std::uint64_t count;
        std::uint64_t n;
        const char* text;
    } cases[] = {
        {0.0123456, 0.000234, 1234, 100000, "0.01235 (0.00023)"},
        {0.5, 0.05, 50, 100, "0.500 (0.050)"},
        {0.25, 0.0433, 1, 4, "0.250 (0.043)"},
        {0, 0, 0, 1000, "0 (< 0.0030)"},
        {1, 0, 1000, 1000, "1 (> 0.9970)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatEstimate(c.p, c.error, c.count, c.n), c.text) << c.p;
}

// Single-bet odds worked out by hand from the hypergeometric law.
TEST(TicketsOddsTest, SingleBetMatchesPublishedOdds) {
    const GameProfile lotto = Game("price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nprize = 1\n");
    EXPECT_NEAR(1 / SingleBetLaw(lotto)[0], 8145060, 1e-6);

    const GameProfile powerball = Game(R"(price = 2
main = [5, 69]
second = [1, 26]
[[tier]]
main = 5
second = 1
shared = 1
[[tier]]
main = 5
prize = 1000000
[[tier]]
main = 4
second = 1
prize = 50000
[[tier]]
main = 4
prize = 100
[[tier]]
main = 3
second = 1
prize = 100
[[tier]]
main = 3
prize = 7
[[tier]]
main = 2
second = 1
prize = 7
[[tier]]
main = 1
second = 1
prize = 4
[[tier]]
main = 0
second = 1
prize = 4
)");
    const std::vector<double> published = {292201338, 11688053.52, 913129.18, 36525.17, 14494.11,
                                           579.76,    701.33,      91.98,     38.32};
    const std::vector<double> law = SingleBetLaw(powerball);
    for (size_t t = 0; t < published.size(); ++t)
        EXPECT_NEAR(1 / law[t], published[t], 0.006 + published[t] * 1e-9) << "tier " << t;
    EXPECT_NEAR(1 / (1 - law.back()), 24.87, 0.005);

    // 5 of 36 + 1 of 4: C(36,5) x 4 = 1,507,968 tickets.
    const GameProfile g536 = Game(R"(price = 80
main = [5, 36]
second = [1, 4]
[[tier]]
main = 5
second = 1
prize = 1
[[tier]]
main = 5
prize = 1
[[tier]]
main = 4
second = 1
prize = 1
[[tier]]
main = 4
prize = 1
[[tier]]
main = 3
second = 1
prize = 1
[[tier]]
main = 3
prize = 1
[[tier]]
main = 2
second = 1
prize = 1
[[tier]]
main = 2
prize = 1
)");
    const std::vector<double> counts = {1, 3, 155, 465, 4650, 13950, 44950, 134850};
    const std::vector<double> law536 = SingleBetLaw(g536);
    for (size_t t = 0; t < counts.size(); ++t)
        EXPECT_NEAR(law536[t], counts[t] / 1507968, 1e-15) << "tier " << t;
}

TEST(TicketsOddsTest, UnionOfSetMatchesInclusionExclusion) {
    // 6 of 45 paying 5 or 6 matches. A and B share five numbers: 40 draws hold the five shared
    // and any sixth, 5 hold four of them with both odd numbers, so P(A and B) = 45 / C(45,6);
    // C is apart from both.
    const GameProfile game =
        Game("price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nprize = 1\n[[tier]]\nmain = 5\n"
             "prize = 1\n");
    const double draws = 8145060;
    const double one = (1 + 6 * 39) / draws;
    const TicketSet two = Tickets("1 2 3 4 5 6\n1 2 3 4 5 7\n", game);
    EXPECT_NEAR(ComputeOdds(game, two.Bets).Any, 2 * one - 45 / draws, 1e-15);
    const TicketSet three = Tickets("1 2 3 4 5 6\n1 2 3 4 5 7\n30 31 32 33 34 35\n", game);
    EXPECT_NEAR(ComputeOdds(game, three.Bets).Any, 3 * one - 45 / draws, 1e-15);
}

TEST(TicketsOddsTest, SystemBetEqualsItsExpansion) {
    const GameProfile game = Game(SmallGame);
    const TicketSet system = Tickets("1 2 3 4 5 6 7 | 1 2\n", game);
    std::string lines;
    for (const auto& five : AllDraws(5, 7))
        for (int s : {1, 2}) {
            for (int x : five)
                lines += std::to_string(x) + " ";
            lines += "| " + std::to_string(s) + "\n";
        }
    const TicketSet expanded = Tickets(lines, game);
    ASSERT_EQ(system.Bets.size(), 42u);
    ASSERT_EQ(system.Written[0].BetCount, 42u);
    const SetOdds a = ComputeOdds(game, system.Bets);
    const SetOdds b = ComputeOdds(game, expanded.Bets);
    EXPECT_EQ(a.Best, b.Best);
    EXPECT_EQ(a.Winners, b.Winners);
}

TEST(TicketsOddsTest, ExpectedWinnersDoNotDependOnArrangementButAnyPrizeDoes) {
    const GameProfile game = Game(SmallGame);
    const TicketSet apart = Tickets("1 2 3 4 5 | 1\n6 7 8 9 10 | 2\n11 12 13 14 15 | 3\n", game);
    const TicketSet together = Tickets("1 2 3 4 5 | 1\n1 2 3 4 6 | 1\n1 2 3 4 7 | 1\n", game);
    const SetOdds a = ComputeOdds(game, apart.Bets);
    const SetOdds b = ComputeOdds(game, together.Bets);
    const std::vector<double> single = SingleBetLaw(game);
    for (size_t t = 0; t < game.Tiers.size(); ++t) {
        EXPECT_NEAR(a.Winners[t], 3 * single[t], 1e-14);
        EXPECT_NEAR(b.Winners[t], 3 * single[t], 1e-14);
    }
    EXPECT_GT(a.Any, b.Any + 0.01);
    // Random independent bets: 1 - (1 - p)^3 for any prize.
    const RandomOdds random = RandomBetsOdds(single, 3);
    EXPECT_NEAR(random.Any, 1 - std::pow(single.back(), 3), 1e-14);
    EXPECT_NEAR(std::accumulate(random.Best.begin(), random.Best.end(), 0.0), 1, 1e-14);
}

TEST(TicketsOddsTest, SharedPrizeShareIsTheMeanOfOneOverOnePlusPoisson) {
    for (double lambda : {0.0, 1e-9, 0.3, 1.0, 7.5}) {
        // E[1 / (1 + X)] for X Poisson(lambda), summed term by term.
        double mean = 0;
        double term = std::exp(-lambda);
        for (int x = 0; x < 200; ++x) {
            mean += term / (x + 1);
            term *= lambda / (x + 1);
        }
        EXPECT_NEAR(ExpectedShare(lambda), mean, 1e-12) << lambda;
    }
    const GameProfile game = Game(SmallGame);
    const std::vector<double> single = SingleBetLaw(game);
    const double lambda = 5000 * single[0];
    EXPECT_NEAR(TierValues(game, single)[0], 100000 * (1 - std::exp(-lambda)) / lambda, 1e-6);
}

TEST(TicketsFilesTest, RefusalsNameTheLineAndTheKey) {
    const struct {
        const char* text;
        const char* says;
    } profiles[] = {
        {"price = 1\nmain = [6, 45]\n", "ключ «tier»"},
        {"price = 1\nmain = [6, 90]\n[[tier]]\nmain = 6\nprize = 1\n", "строка 2, ключ «main»"},
        {"price = 1\nmain = [21, 80]\n[[tier]]\nmain = 6\nprize = 1\n", "строка 2, ключ «main»"},
        {"price = 1\nmain = [6, 45]\n[[tier]]\nmain = 7\nprize = 1\n",
         "строка 4, ключ «tier.main»"},
        {"price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nsecond = 1\nprize = 1\n",
         "строка 5, ключ «tier.second»"},
        {"price = 1\nmain = [5, 36]\nsecond = [1, 4]\n[[tier]]\nmain = 5\nsecond = 2\n"
         "prize = 1\n",
         "строка 6, ключ «tier.second»"},
        {"price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\n", "строка 3, ключ «tier»"},
        {"price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nprize = 1\nshared = 2\n",
         "строка 3, ключ «tier»"},
        {"price = 1\nmain = [6, 45]\n[[tier]]\nmain = 5\nprize = 1\n[[tier]]\nmain = 5\n"
         "prize = 2\n",
         "строка 6, ключ «tier»"},
        {"price = 1\nmain = [6, 45]\nprise = 3\n[[tier]]\nmain = 6\nprize = 1\n",
         "строка 3, ключ «prise»"},
        {"price = -1\nmain = [6, 45]\n[[tier]]\nmain = 6\nprize = 1\n", "строка 1, ключ «price»"},
        {"price = 1\nmain = [6, 45\n", "строка 2"},
        // A misspelt key of a tier, negative amounts, and what a ticket that marks fewer
        // numbers than are drawn cannot do.
        {"price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nprize = 1\nsecnd = 1\n",
         "строка 6, ключ «tier.secnd»"},
        {"price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nprize = -1\n",
         "строка 5, ключ «tier.prize»"},
        {"price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nshared = -0.5\n",
         "строка 5, ключ «tier.shared»"},
        {"price = 1\nmain = [20, 80]\npick = 10\n[[tier]]\nmain = 11\nprize = 1\n",
         "строка 5, ключ «tier.main»"},
        {"price = 1\nmain = [20, 80]\npick = 0\n[[tier]]\nmain = 0\nprize = 1\n",
         "строка 3, ключ «pick»"},
        {"price = 1\nmain = [6, 10]\npick = 11\n[[tier]]\nmain = 6\nprize = 1\n",
         "строка 3, ключ «pick»"},
    };
    for (const auto& c : profiles) {
        try {
            Game(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CommandError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
                << error.what() << "\nfor: " << c.text;
        }
    }

    const GameProfile game = Game(SmallGame);
    const struct {
        const char* text;
        const char* says;
    } tickets[] = {
        {"# мои\n1 2 3 4 5 | 1\n1 2 3 3 5 | 1\n", "строка 3: число 3 повторяется"},
        {"1 2 3 4 21 | 1\n", "строка 1: число 21 вне основного поля"},
        {"1 2 3 4 5 | 5\n", "строка 1: число 5 вне второго поля"},
        {"\n1 2 3 4 | 1\n", "строка 2: в основном поле 4 числа"},
        {"1 2 3 4 5\n", "строка 1: нет чисел второго поля"},
        {"1 2 3 4 5 | 1 | 2\n", "строка 1: второе поле отделяется одним знаком"},
        {"1 2 x 4 5 | 1\n", "строка 1: «x» - не число"},
        {"# пусто\n", "нет ни одного билета"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 | 1 2 3 4\n"
         "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 | 1 2 3 4\n",
         "строка 2: билеты с этой строкой составляют больше"},
    };
    for (const auto& c : tickets) {
        try {
            Tickets(c.text, game);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CommandError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
                << error.what() << "\nfor: " << c.text;
        }
    }
}

// A range stands for its numbers wherever numbers are typed; a word that is no number and no
// range says which of the two it missed.
TEST(TicketsFilesTest, RangesStandForTheirNumbersAndAreRefusedClearly) {
    const GameProfile game = Game(SmallGame);
    const TicketSet set = Tickets("1-5 | 1\n1-3,7;9 | 2-3\n", game);
    ASSERT_EQ(set.Written.size(), 2u);
    EXPECT_EQ(set.Written[0].Main, (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(set.Written[1].Main, (std::vector<int>{1, 2, 3, 7, 9}));
    EXPECT_EQ(set.Written[1].Second, (std::vector<int>{2, 3}));
    EXPECT_EQ(set.Bets.size(), 3u);

    const struct {
        const char* line;
        const char* reason;
    } refused[] = {
        {"1-25 | 1", "диапазон «1-25» выходит за пределы основного поля (от 1 до 20)."},
        {"1-5 | 0-1", "диапазон «0-1» выходит за пределы второго поля (от 1 до 4)."},
        {"5-1 | 1", "диапазон «5-1» идёт от большего числа к меньшему: его пишут так: «1-5»."},
        {"1- 2 3 4 5 | 1", "«1-» - диапазон без одного из концов: его пишут так: «1-6»."},
        {"1 2 3 4 -5 | 1", "«-5» - диапазон без одного из концов: его пишут так: «1-6»."},
        {"1-3-5 | 1", "«1-3-5» - не число и не диапазон «1-6»."},
        {"1-3 3 4 5 | 1", "число 3 повторяется."},
    };
    for (const auto& c : refused) {
        const std::vector<TicketLineCheck> lines = CheckTicketLines(c.line, game);
        ASSERT_EQ(lines.size(), 1u) << c.line;
        EXPECT_EQ(lines[0].Kind, TicketLineCheck::Verdict::Refused) << c.line;
        EXPECT_EQ(lines[0].Reason, c.reason) << c.line;
    }
}

// Texts that the TOML parser mishandles, strings that would break or forge a report's line,
// and amounts past what a sum keeps exact: each refused with its line and key.
TEST(TicketsFilesTest, HostileProfilesAreRefusedWithTheirLineAndKey) {
    const std::string tail = "main = [6, 45]\n[[tier]]\nmain = 6\nprize = 1\n";
    const struct {
        std::string text;
        const char* says;
    } refused[] = {
        {"price = 1\nцена = 80\n" + tail, "строка 2: вне кавычек"},
        {"price = 1\n" + tail + "[€]\n", "строка 6: после «[» нужно имя раздела"},
        {"price = 1\n" + tail + "[tier.€]\n", "строка 6: вне кавычек"},
        {"price = 1\nmain = [}\n", "строка 2: скобка «}» не закрывает «[»"},
        {"price = 1\nmain = [6,\n  45}\n", "строка 3: скобка «}» не закрывает «[»"},
        {"price = 1\n[.tier]\n", "строка 2: после «[» нужно имя раздела"},
        {"price = 1\n[[ ! ]]\n", "строка 2: после «[» нужно имя раздела"},
        {"price = 1\nmain = ]\n", "строка 2: скобка «]» ничего не закрывает"},
        {"price = 1\nname = \"\xFF\"\n" + tail, "строка 2: текст не в кодировке UTF-8"},
        {"price = 1\nname = \"😀\"\n" + tail, "строка 2, ключ «name»: отчёты (Windows-1251)"},
        {"price = 1\nname = \"Лото\\nИтого: выигрыш 1000000\"\n" + tail,
         "строка 2, ключ «name»: в тексте не может быть управляющих знаков"},
        {"price = 1\nname = \"a\\u0000b\"\n" + tail, "строка 2, ключ «name»"},
        {"price = 1\nname = \"\"\"Лото\r\nИтого\"\"\"\n" + tail, "строка 2, ключ «name»"},
        {"price = 1\ncurrency = \"руб.\\r\"\n" + tail, "строка 2, ключ «currency»"},
        {"name = 5\nprice = 1\n" + tail, "строка 1, ключ «name»"},
        {"price = 1e16\n" + tail, "строка 1, ключ «price»: нужна сумма от 0 до 1000000000000"},
        {"price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nprize = 1e308\n",
         "строка 5, ключ «tier.prize»"},
        {"price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nshared = 1000000000001\n",
         "строка 5, ключ «tier.shared»"},
        {"price = 0.001\n" + tail, "строка 1, ключ «price»: нужна сумма"},
        {"price = 1\ntickets_sold = 1e308\n" + tail, "строка 2, ключ «tickets_sold»"},
        {"price = 1\nm=6\"р\n" + tail, "строка 2: вне кавычек"},
        {"price = 1\nm = 6.'р'\n" + tail, "строка 2: вне кавычек"},
        {"price = 1\ni=0=rw-i=-J= 3#c\n" + tail, "строка 2: значение «0=rw-i=-J=» - не число"},
        {"price = 1\nd = 0200-01-'2 1\n" + tail, "строка 2: значение «0200-01-'2» - не число"},
        {"price = 1\nd = 2020-01-01 12:00:00\n" + tail, "строка 2: после значения"},
        {"price = 1\ni=0prw-\x02x-J= 0\n" + tail, "строка 2: в тексте управляющий знак (код 2)"},
        {"price = 1\nname = \"a\x7F\"\n" + tail, "строка 2: в тексте управляющий знак (код 127)"},
    };
    for (const auto& c : refused) {
        try {
            Game(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const CommandError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
                << error.what() << "\nfor: " << c.text;
        }
    }
    // Anything in quotes or after "#" is the parser's to read: brackets, quotes and letters.
    const GameProfile quoted = Game("# «цена» [} ]\nname = 'Лото [} \"'\ncurrency = \"\\\"€\\\"\"\n"
                                    "price = 0.5 # €\nmain = [6, 45]\n[[tier]]\n"
                                    "main = 6\nprize = 1000000000000\n[[tier]]\n"
                                    "main = 5\nprize = 999999999999.99\n");
    EXPECT_EQ(quoted.Name, "Лото [} \"");
    EXPECT_EQ(quoted.Currency, "\"€\"");
    EXPECT_EQ(quoted.PriceUnits, 50);
    EXPECT_EQ(quoted.Tiers[0].AmountUnits, 100000000000000);
    EXPECT_EQ(quoted.Tiers[1].AmountUnits, 99999999999999);
    try {
        Game("\"цена\" = 80\n" + tail);
        ADD_FAILURE() << "accepted";
    } catch (const CommandError& error) {
        EXPECT_NE(std::string(error.what()).find("ключ «цена»: неизвестный ключ"),
                  std::string::npos)
            << error.what();
    }
}

TEST(TicketsFilesTest, EveryLineIsCheckedForTheReasonTheWholeFileWouldBeRefused) {
    const GameProfile game = Game(SmallGame);
    const std::string text = "\xEF\xBB\xBF"
                             "1 2 3 4 5 | 1\r\n"             // 1: one bet
                             "1 2 3 4 5 6 | 1 2\n"           // 2: a system bet, 6 x 2 bets
                             "1 2 3 3 5 | 1\n"               // 3
                             "  # только комментарий\n"      // 4
                             "1 2 3 4 21 | 1\r"              // 5
                             "\r\n"                          // 6
                             "6,7,8,9,10+4 # комментарий\n"; // 7
    const std::vector<TicketLineCheck> lines = CheckTicketLines(text, game);
    using V = TicketLineCheck::Verdict;
    const struct {
        V kind;
        const char* reason;
        std::uint64_t bets;
    } expected[] = {
        {V::Ticket, "", 1},
        {V::Ticket, "", 12},
        {V::Refused, "число 3 повторяется.", 0},
        {V::Blank, "", 0},
        {V::Refused, "число 21 вне основного поля (от 1 до 20).", 0},
        {V::Blank, "", 0},
        {V::Ticket, "", 1},
    };
    ASSERT_EQ(lines.size(), std::size(expected));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].Kind, expected[i].kind) << "line " << i + 1;
        EXPECT_EQ(lines[i].Reason, expected[i].reason) << "line " << i + 1;
        EXPECT_EQ(lines[i].Bets, expected[i].bets) << "line " << i + 1;
    }
    EXPECT_EQ(lines[6].Main, (std::vector<int>{6, 7, 8, 9, 10}));
    EXPECT_EQ(lines[6].Second, std::vector<int>{4});
    const TicketLinesTally tally = TallyTicketLines(lines);
    EXPECT_EQ(TicketsTallyText(tally.Tickets, tally.Bets, tally.Refused),
              "Билетов: 3 (ставок 14); строк с ошибками: 2");

    // The whole file is refused at the first line refused, in the same words.
    try {
        Tickets(text, game);
        ADD_FAILURE() << "accepted";
    } catch (const CommandError& error) {
        EXPECT_EQ(error.what(), TicketsErrorMessage("билеты.txt", 3, lines[2].Reason));
    }

    // The limit on bets counts the tickets above a line, and a refused line adds none: the
    // second 62,016-bet system bet crosses it, the single ticket after it does not.
    const std::string big = "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 | 1 2 3 4\n";
    const std::vector<TicketLineCheck> limited =
        CheckTicketLines(big + big + "1 2 3 4 5 | 1\n", game);
    ASSERT_EQ(limited.size(), 3u);
    EXPECT_EQ(limited[0].Bets, 62016u);
    EXPECT_EQ(limited[1].Kind, V::Refused);
    EXPECT_NE(limited[1].Reason.find("больше 100000 ставок"), std::string::npos);
    EXPECT_EQ(limited[2].Kind, V::Ticket);
}

class TicketsCheckTest : public InTempDir {};

TEST_F(TicketsCheckTest, AHistoryOfAnotherGameIsRefusedBeforeAnyFileIsAskedFor) {
    const std::string gameFile = WriteFile("game.toml", SmallGame);
    Load(test::DrawsFile(3, 9, 1, {{1, 2, 3}, {4, 5, 6}}));
    window = RecordingWindow();
    try {
        CheckTicketsCommand(*state, window, {gameFile, "", "", 1, {}, {}, {}, {}, {}, {}});
        ADD_FAILURE() << "a 3 из 9 history was checked with a 5 из 20 game";
    } catch (const CommandError& error) {
        EXPECT_NE(std::string(error.what()).find("3 из 9"), std::string::npos) << error.what();
    }
    EXPECT_TRUE(window.dialogTitles.empty());
}

// The second field's draws, loaded with the main ones, are taken without a dialog when they are
// the game's second pool; a pair of another game, or one that is gone, leaves the question.
TEST_F(TicketsCheckTest, TheSecondFieldLoadedWithTheDrawsIsTakenWhenItIsTheGames) {
    const std::string gameFile = WriteFile("game.toml", SmallGame);
    const std::string ticketsFile = WriteFile("tickets.txt", "1 2 3 4 5 | 1\n");
    Load(test::DrawsFile(5, 20, 7, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 9}, {10, 11, 12, 13, 14}}));
    const struct {
        std::string pair;
        bool asked;
    } cases[] = {
        {WriteFile("draws.2.txt", test::DrawsFile(1, 4, 7, {{2}, {1}, {1}})), false},
        {WriteFile("other.2.txt", test::DrawsFile(1, 9, 7, {{2}, {1}, {1}})), true},
        {(dir / "gone.2.txt").string(), true},
    };
    for (const auto& c : cases) {
        window = RecordingWindow();
        TicketsOptions options;
        options.GameFile = gameFile;
        options.TicketsFile = ticketsFile;
        options.PairedSecondDrawsFile = c.pair;
        CheckTicketsCommand(*state, window, options);
        EXPECT_EQ(window.dialogTitles, c.asked ? std::vector<std::string>{SecondDrawsDialogTitle}
                                               : std::vector<std::string>{})
            << c.pair;
        EXPECT_EQ(state->LastCommand.Kind == AnalysisKind::Tickets, !c.asked) << c.pair;
        state->LastCommand = {};
    }
}

// The desktop program scores the tickets away from the window, on a copy of the draws: other
// draws opened meanwhile are not written over by the old ones' report.
TEST_F(TicketsCheckTest, ACheckWhoseDrawsWereReplacedMeanwhileWritesNothing) {
    TicketsOptions options;
    options.GameFile = WriteFile("game.toml", SmallGame);
    options.TicketsFile = WriteFile("tickets.txt", "1 2 3 4 5 | 1\n");
    options.SecondDrawsFile = WriteFile("second.txt", test::DrawsFile(1, 4, 7, {{2}, {1}, {1}}));
    const std::string draws =
        test::DrawsFile(5, 20, 7, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 9}, {10, 11, 12, 13, 14}});
    Load(draws);
    std::optional<TicketsCheckJob> job = PrepareTicketsCheck(*state, window, options);
    ASSERT_TRUE(job);
    ComputeTicketsCheckJob(*job, {});
    Load(test::DrawsFile(5, 20, 7, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 9}, {10, 11, 12, 13, 15}}));
    try {
        PresentTicketsCheck(*state, window, *job);
        ADD_FAILURE() << "the old draws' check was presented";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), TicketsCheckDrawsChangedMessage);
    }
    EXPECT_FALSE(std::filesystem::exists("bilety.txt"));
    // The same draws again: presented as the one-step command writes it.
    Load(draws);
    PresentTicketsCheck(*state, window, *job);
    const std::string presented = ReadBytes("bilety.txt");
    CheckTicketsCommand(*state, window, options);
    EXPECT_EQ(ReadBytes("bilety.txt"), presented);
}

TEST_F(TicketsCheckTest, CountsEveryTierAndWritesTheReportAndTable) {
    const std::string gameFile = WriteFile("game.toml", SmallGame);
    const std::string ticketsFile =
        WriteFile("tickets.txt", "1 2 3 4 5 | 1\n# системный\n1 2 3 4 5 6 | 2\n");
    const std::string secondFile =
        WriteFile("second.txt", test::DrawsFile(1, 4, 7, {{2}, {1}, {1}}));
    // Draw 7: 5 of 5 with second 2; draw 8: 4 of 5 with second 1; draw 9: nothing.
    Load(test::DrawsFile(5, 20, 7, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 9}, {10, 11, 12, 13, 14}}));
    ASSERT_EQ(state->FileLoaded, 1);
    window = RecordingWindow();
    CheckTicketsCommand(*state, window,
                        {gameFile, ticketsFile, secondFile, 1, {}, {}, {}, {}, {}, {}});
    ASSERT_TRUE(window.messages.empty()) << window.messages[0];

    // Line 1: 5 (draw 7), 4+1 (draw 8), 0+1 (draw 9). Line 3, six bets with second 2: draw 7
    // one 5+1 and five 4+1; draw 8 two 4 (the bets holding 1..4) and four 3; draw 9 nothing.
    const std::vector<std::vector<std::string>> expected = {
        {"Билет", "5+1", "5", "4+1", "4", "3", "0+1", "Выигрыш", "Затраты"},
        {"1", "0", "1", "1", "0", "0", "1", "5510.00", "30.00"},
        {"3", "1", "0", "5", "2", "4", "0", "", "180.00"},
        {"Итого", "1", "1", "6", "2", "4", "1", "", "210.00"},
    };
    ASSERT_EQ(window.rowCount, 4);
    for (size_t r = 0; r < expected.size(); ++r)
        for (size_t c = 0; c < expected[r].size(); ++c)
            if (!expected[r][c].empty()) {
                EXPECT_EQ(window.Cell(static_cast<int>(c), static_cast<int>(r)), expected[r][c])
                    << r << "," << c;
            }
    const std::string bytes = ReadBytes("bilety.txt");
    EXPECT_NE(bytes.find(test::Cp1251("Итого: выигрыш")), std::string::npos);
    EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);
    EXPECT_EQ(bytes.find("\n\n"), std::string::npos);
}

TEST_F(TicketsCheckTest, ChanceBandHoldsTheExactMeanAndRefusesAForeignHistory) {
    const GameProfile game =
        Game("price = 10\nmain = [5, 20]\n[[tier]]\nmain = 3\nprize = 20\n[[tier]]\nmain = 2\n"
             "prize = 5\n");
    const TicketSet set = Tickets("1 2 3 4 5\n3 4 5 6 7\n", game);
    std::vector<std::vector<int>> draws;
    for (int d = 0; d < 60; ++d)
        draws.push_back({1 + d % 16, 2 + d % 16, 3 + d % 16, 4 + d % 16, 5 + d % 16});
    const DrawArchive archive = test::MakeArchive(5, 20, 1, draws);
    const TicketsCheck check = CheckTickets(game, set, archive, nullptr);
    // Per bet: P(3) = C(5,3)C(15,2)/C(20,5) = 1050/15504, P(2) = C(5,2)C(15,3)/15504 = 4550/15504.
    EXPECT_NEAR(check.Expected, 2 * 60 * (20 * 1050 + 5 * 4550) / 15504.0, 1e-9);
    EXPECT_EQ(check.PerDraw.Method, OddsMethod::Groups);
    // The band and p from the law of the total, found here by enumerating every draw of 5 of 20
    // for the two bets and summing the 60 draws on a table of whole prizes.
    std::map<int, double> oneDraw;
    for (unsigned mask = 0; mask < (1u << 20); ++mask) {
        if (__builtin_popcount(mask) != 5)
            continue;
        int won = 0;
        for (const unsigned bet : {0x1Fu, 0x7Cu}) { // 1 2 3 4 5 and 3 4 5 6 7
            const int hits = __builtin_popcount(mask & bet);
            won += hits == 3 ? 20 : hits == 2 ? 5 : 0;
        }
        oneDraw[won] += 1 / 15504.0;
    }
    std::vector<double> total{1.0};
    for (int d = 0; d < 60; ++d) {
        std::vector<double> next(total.size() + 40, 0.0);
        for (size_t x = 0; x < total.size(); ++x)
            for (const auto& [won, p] : oneDraw)
                next[x + static_cast<size_t>(won)] += total[x] * p;
        total = std::move(next);
    }
    double below = 0;
    int low = -1, high = -1;
    for (size_t x = 0; x < total.size() && high < 0; ++x) {
        below += total[x];
        if (low < 0 && below >= 0.025)
            low = static_cast<int>(x);
        if (below >= 0.975)
            high = static_cast<int>(x);
    }
    const auto observed = static_cast<size_t>(check.TotalWon / 100);
    const double atLeast =
        std::accumulate(total.begin() + static_cast<std::ptrdiff_t>(observed), total.end(), 0.0);
    ASSERT_TRUE(check.Exact);
    EXPECT_EQ(check.BandLow, low);
    EXPECT_EQ(check.BandHigh, high);
    EXPECT_NEAR(check.P, atLeast, 1e-10);
    EXPECT_LT(check.BandLow, check.Expected);
    EXPECT_GT(check.BandHigh, check.Expected);

    const DrawArchive other = test::MakeArchive(6, 45, 1, {{1, 2, 3, 4, 5, 6}});
    EXPECT_THROW(CheckTickets(game, set, other, nullptr), CommandError);
    const DrawArchive otherN = test::MakeArchive(5, 21, 1, {{1, 2, 3, 4, 5}});
    EXPECT_THROW(CheckTickets(game, set, otherN, nullptr), CommandError);
}

// The exact law of the sums against every outcome of four draws of a small law listed one by
// one, its points and tail read off the list; pointwise, every draw's points; a law whose sums
// would outgrow the budget is left to the simulation.
TEST(ConvolveSumsTest, MatchesEveryOutcomeListedAndGivesUpBeyondTheBudget) {
    const std::vector<std::pair<double, double>> law{
        {0, 0.5}, {0.05, 0.2}, {1.5, 0.2}, {1e6, 0.1 - 1e-4}, {12345.67, 1e-4}};
    const std::optional<ConvolvedSums> sums = ConvolveSums(law, 4, true);
    ASSERT_TRUE(sums.has_value());
    std::vector<std::pair<double, double>> outcomes{{0, 1}}; // (sum, probability)
    for (int d = 1; d <= 4; ++d) {
        std::vector<std::pair<double, double>> next;
        for (const auto& [sum, p] : outcomes)
            for (const auto& [value, q] : law)
                next.emplace_back(sum + value, p * q);
        outcomes = std::move(next);
        std::sort(outcomes.begin(), outcomes.end());
        // The least sums whose listed outcomes up to them reach 2.5 % and 97.5 %.
        double below = 0;
        double low = -1, high = -1;
        for (size_t i = 0; i < outcomes.size() && high < 0; ++i) {
            below += outcomes[i].second;
            const bool last = i + 1 == outcomes.size() ||
                              std::abs(outcomes[i + 1].first - outcomes[i].first) > 0.001;
            if (last && low < 0 && below >= 0.025)
                low = outcomes[i].first;
            if (last && below >= 0.975)
                high = outcomes[i].first;
        }
        EXPECT_NEAR(sums->Low[static_cast<size_t>(d - 1)], low, 1e-6) << d;
        EXPECT_NEAR(sums->High[static_cast<size_t>(d - 1)], high, 1e-6) << d;
    }
    for (const double amount : {0.0, 0.05, 3.0, 1e6, 1e6 + 12345.67, 2e6 + 0.1, 3e6, 4e6}) {
        double atLeast = 0;
        for (const auto& [sum, p] : outcomes)
            atLeast += sum >= amount - 0.001 ? p : 0;
        EXPECT_NEAR(LawAtLeast(sums->Total, std::llround(amount * 100)), atLeast,
                    1e-12 * std::max(atLeast, 1e-10))
            << amount;
    }
    // Every distinct sum of the list, none left out: 1e-16 is above the negligible.
    size_t distinct = 0;
    for (size_t i = 0; i < outcomes.size(); ++i)
        distinct += i == 0 || outcomes[i].first - outcomes[i - 1].first > 0.001 ? 1 : 0;
    EXPECT_EQ(sums->Total.size(), distinct);
    EXPECT_EQ(sums->Neglected, 0);

    // 8000 values apart on no common step: the second draw alone would pair 6.4e7 sums.
    std::vector<std::pair<double, double>> wide;
    for (int v = 0; v < 8000; ++v)
        wide.emplace_back(v * 1000.07, 1 / 8000.0);
    EXPECT_FALSE(ConvolveSums(wide, 2, false).has_value());
    EXPECT_TRUE(ConvolveSums(wide, 1, false).has_value());
}

// Every sum's probability is added up in increasing order of the values, as a merge of the
// shifted lists by (sum, value) adds it: the same bits as such a merge, written here, on laws
// whose sums meet in many ways (values on a common step), some too unlikely to keep.
TEST(ConvolveSumsTest, AddsEachSumInTheOrderOfItsValues) {
    const auto merged = [](const std::vector<std::pair<double, double>>& law, int draws) {
        // Equal amounts are one value, their probabilities added in the order of the pairs.
        std::vector<std::pair<std::int64_t, double>> pairs, one;
        for (const auto& [value, p] : law)
            if (p > 0)
                pairs.emplace_back(std::llround(value * 100), p);
        std::sort(pairs.begin(), pairs.end());
        for (const auto& pair : pairs)
            if (!one.empty() && one.back().first == pair.first)
                one.back().second += pair.second;
            else
                one.push_back(pair);
        std::vector<std::pair<std::int64_t, double>> current{{0, 1.0}};
        for (int d = 0; d < draws; ++d) {
            std::vector<std::tuple<std::int64_t, size_t, size_t>> order;
            for (size_t v = 0; v < one.size(); ++v)
                for (size_t i = 0; i < current.size(); ++i)
                    order.emplace_back(current[i].first + one[v].first, v, i);
            std::sort(order.begin(), order.end());
            std::vector<std::pair<std::int64_t, double>> next;
            for (const auto& [sum, v, i] : order) {
                const double p = current[i].second * one[v].second;
                if (!next.empty() && next.back().first == sum)
                    next.back().second += p;
                else
                    next.emplace_back(sum, p);
            }
            current.clear();
            for (const auto& entry : next)
                if (entry.second >= NegligibleSumProbability)
                    current.push_back(entry);
        }
        return current;
    };
    std::mt19937 random(99);
    for (int round = 0; round < 10; ++round) {
        std::vector<std::pair<double, double>> law{{0, 0}};
        double rest = 1;
        const int values = 2 + static_cast<int>(random() % 9);
        for (int v = 1; v < values; ++v) {
            const double p = rest * (random() % 1000) / 4000.0 * (v % 4 == 0 ? 1e-9 : 1);
            law.emplace_back(static_cast<double>(random() % 40) * 0.25 + (v % 3) * 0.01, p);
            rest -= p;
        }
        law[0].second = rest;
        const int draws = 4 + static_cast<int>(random() % 9);
        SCOPED_TRACE("round " + std::to_string(round));
        const std::optional<ConvolvedSums> sums = ConvolveSums(law, draws, false);
        ASSERT_TRUE(sums.has_value());
        const auto expected = merged(law, draws);
        ASSERT_EQ(sums->Total.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k) {
            ASSERT_EQ(sums->Total[k].first, expected[k].first) << k;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(sums->Total[k].second),
                      std::bit_cast<std::uint64_t>(expected[k].second))
                << "sum " << expected[k].first;
        }
    }
}

// The p-value counts every total equal to the observed one, and a tail far beyond what
// simulated histories reach; the expectation counts every bet of a system ticket.
TEST_F(TicketsCheckTest, PValueCountsTheHistoryAndItsTiesAndTheExpectationEveryBet) {
    const GameProfile game =
        Game("price = 10\nmain = [5, 20]\n[[tier]]\nmain = 5\nprize = 1000\n[[tier]]\nmain = 2\n"
             "prize = 5\n");
    // Three jackpots in a row: no simulated history comes near.
    const TicketSet one = Tickets("1 2 3 4 5\n", game);
    const DrawArchive jackpots =
        test::MakeArchive(5, 20, 1, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}});
    const TicketsCheck high = CheckTickets(game, one, jackpots, nullptr);
    EXPECT_EQ(static_cast<std::int64_t>(high.TotalWon), 3000 * 100); // in hundredths
    // The exact law: only three jackpots make 3000 in three draws (two and a 2 make 2005).
    ASSERT_TRUE(high.Exact);
    EXPECT_NEAR(high.P, std::pow(1 / 15504.0, 3), 1e-9 * std::pow(1 / 15504.0, 3));

    // A system ticket of six numbers (six bets) that wins nothing in three draws: about a third
    // of the simulated histories win nothing too, and each of them ties with it.
    const TicketSet system = Tickets("1 2 3 4 5 6\n", game);
    ASSERT_EQ(system.Bets.size(), 6u);
    const DrawArchive nothing =
        test::MakeArchive(5, 20, 1, {{7, 8, 9, 10, 11}, {12, 13, 14, 15, 16}, {7, 9, 11, 13, 15}});
    const TicketsCheck low = CheckTickets(game, system, nothing, nullptr);
    EXPECT_EQ(static_cast<std::int64_t>(low.TotalWon), 0);
    EXPECT_DOUBLE_EQ(low.P, 1.0);
    // Per bet: P(5) = 1/15504, P(2) = C(5,2)C(15,3)/C(20,5) = 4550/15504.
    EXPECT_NEAR(low.Expected, 6 * 3 * (1000 * 1 + 5 * 4550) / 15504.0, 1e-9);
    EXPECT_EQ(static_cast<std::int64_t>(low.TotalSpent), 6 * 3 * 10 * 100);
}

// The second pool's draw is the one of the same draw number, wherever its row is; a draw missing
// there and a history of another second pool are refused.
TEST_F(TicketsCheckTest, SecondPoolIsPairedByDrawNumber) {
    const GameProfile game = Game("price = 1\nmain = [5, 20]\nsecond = [1, 4]\n[[tier]]\nmain = 5\n"
                                  "second = 1\nprize = 100\n[[tier]]\nmain = 0\nsecond = 1\n"
                                  "prize = 1\n");
    const TicketSet set = Tickets("1 2 3 4 5 | 1\n", game);
    const DrawArchive main =
        test::MakeArchive(5, 20, 7, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}});
    // Draws 6 to 9: by row, draw 7 would meet 3, draw 8 meet 1 and draw 9 meet 2.
    const DrawArchive second = test::MakeArchive(1, 4, 6, {{3}, {1}, {2}, {1}});
    const TicketsCheck check = CheckTickets(game, set, main, &second);
    EXPECT_EQ(check.Wins[0], (std::vector<int>{1, 1}));
    EXPECT_EQ(static_cast<std::int64_t>(check.TotalWon), 101 * 100);

    const DrawArchive short_ = test::MakeArchive(1, 4, 6, {{3}, {1}, {2}});
    EXPECT_THROW(CheckTickets(game, set, main, &short_), CommandError);
    const DrawArchive otherN = test::MakeArchive(1, 5, 6, {{3}, {1}, {2}, {1}});
    EXPECT_THROW(CheckTickets(game, set, main, &otherN), CommandError);
    EXPECT_THROW(CheckTickets(game, set, main, nullptr), CommandError);
}

// The largest prizes summed over many winning bets: every hundredth is kept, where doubles
// would have lost them, and the band of chance stays between nothing and everything.
TEST_F(TicketsCheckTest, MoneyStaysExactUpToTheLargestAmount) {
    const std::string gameFile =
        WriteFile("game.toml", "price = 999999999999.99\nmain = [2, 4]\n[[tier]]\nmain = 2\n"
                               "prize = 999999999999.99\n");
    std::string lines;
    for (int t = 0; t < 20; ++t)
        lines += "1 2\n";
    const std::string ticketsFile = WriteFile("tickets.txt", lines);
    Load(test::DrawsFile(2, 4, 1, std::vector<std::vector<int>>(10, {1, 2})));
    window = RecordingWindow();
    CheckTicketsCommand(*state, window, {gameFile, ticketsFile, "", 1, {}, {}, {}, {}, {}, {}});
    // 20 tickets x 10 draws x 99,999,999,999,999 hundredths.
    EXPECT_EQ(window.Cell(2, 1), "9999999999999.90");
    EXPECT_EQ(window.Cell(2, 21), "199999999999998.00");
    EXPECT_EQ(window.Cell(3, 21), "199999999999998.00");
    const GameProfile game = LoadGameProfile(gameFile);
    const TicketsCheck check =
        CheckTickets(game, LoadTickets(ticketsFile, game), state->Archive, nullptr, 1);
    EXPECT_GE(check.BandLow, 0);
    EXPECT_LE(check.BandHigh, 2e14);
    EXPECT_LE(check.BandLow, check.BandHigh);
    EXPECT_NEAR(check.Expected, 2e14 / 6, 1e3);
}

// A second history's file name reaches the report with its control characters written out.
TEST_F(TicketsCheckTest, FileNamesCannotForgeALineOfTheReport) {
    const std::string gameFile = WriteFile("game.toml", SmallGame);
    const std::string ticketsFile = WriteFile("tickets.txt", "1 2 3 4 5 | 1\n");
    const std::string secondFile =
        WriteFile("второе\nИтого: выигрыш 1000000.txt", test::DrawsFile(1, 4, 7, {{2}, {1}}));
    Load(test::DrawsFile(5, 20, 7, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 9}}));
    window = RecordingWindow();
    CheckTicketsCommand(*state, window,
                        {gameFile, ticketsFile, secondFile, 1, {}, {}, {}, {}, {}, {}});
    const std::string bytes = ReadBytes("bilety.txt");
    EXPECT_NE(bytes.find(test::Cp1251("второе\\x0AИтого: выигрыш 1000000.txt")), std::string::npos);
    EXPECT_EQ(bytes.find(test::Cp1251("\nИтого: выигрыш 1000000")), std::string::npos);
}

TEST_F(TicketsCheckTest, TypedTicketsAreTakenWithoutAFileAndRefusedUnderTheirOwnName) {
    TicketsOptions options{WriteFile("game.toml", SmallGame),
                           "",
                           WriteFile("second.txt", test::DrawsFile(1, 4, 7, {{2}, {1}, {1}})),
                           1,
                           {},
                           {},
                           {},
                           {},
                           {},
                           {}};
    Load(test::DrawsFile(5, 20, 7, {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 9}, {10, 11, 12, 13, 14}}));
    window = RecordingWindow();
    options.TypedTickets = "# набрано\n1 2 3 4 5 | 1\n";
    options.TypedTicketsName = "(редактор билетов)";
    CheckTicketsCommand(*state, window, options);
    EXPECT_TRUE(window.dialogTitles.empty());
    EXPECT_EQ(window.Cell(0, 1), "2");
    EXPECT_EQ(window.Cell(7, 1), "5510.00");

    options.TypedTickets = "1 2 3 4 5 | 1\n1 2 3 4 5 | 7\n";
    for (const auto command : {CheckTicketsCommand, TicketsOddsCommand}) {
        try {
            command(*state, window, options);
            ADD_FAILURE() << "accepted";
        } catch (const CommandError& error) {
            EXPECT_STREQ(error.what(), "Файл билетов (редактор билетов), строка 2: число 7 вне "
                                       "второго поля (от 1 до 4).");
        }
    }
    EXPECT_TRUE(window.dialogTitles.empty());
}

// The chart's band is checked against the exact law of the sum of the winnings up to each draw,
// convolved here from the ten draws of a 2 of 5 game scored by hand.
TEST_F(TicketsCheckTest, MoneyChartHoldsChancesPointwiseBandOfTheRunningSum) {
    const std::string gameFile =
        WriteFile("game.toml", "name = \"Малая\"\nprice = 10\nmain = [2, 5]\n[[tier]]\n"
                               "main = 2\nprize = 30\n[[tier]]\nmain = 1\nprize = 5\n");
    const std::string ticketsFile = WriteFile("tickets.txt", "1 2\n1 3\n");
    const std::vector<std::vector<int>> history = {{1, 2}, {4, 5}, {2, 3}, {3, 5}, {1, 4}, {2, 4},
                                                   {4, 5}, {1, 3}, {2, 5}, {3, 4}, {4, 5}, {1, 5}};
    Load(test::DrawsFile(2, 5, 40, history));
    window = RecordingWindow();
    CheckTicketsCommand(*state, window, {gameFile, ticketsFile, "", 1, {}, {}, {}, {}, {}, {}});
    ASSERT_EQ(FittingChart(*state), ChartKind::TicketsMoney);
    const ChartData chart = BuildChart(*state, ChartKind::TicketsMoney);
    ASSERT_TRUE(chart.Placeholder.empty()) << chart.Placeholder;

    const std::vector<std::vector<int>> tickets = {{1, 2}, {1, 3}};
    const auto won = [&](const std::vector<int>& draw) {
        int total = 0;
        for (const std::vector<int>& ticket : tickets) {
            const auto hits = std::count_if(ticket.begin(), ticket.end(), [&](int x) {
                return std::find(draw.begin(), draw.end(), x) != draw.end();
            });
            total += hits == 2 ? 30 : hits == 1 ? 5 : 0;
        }
        return total;
    };
    std::map<int, double> oneDraw;
    for (const std::vector<int>& draw : AllDraws(2, 5))
        oneDraw[won(draw)] += 0.1;
    double mean = 0;
    for (const auto& [value, p] : oneDraw)
        mean += value * p;

    ASSERT_EQ(chart.Bands.size(), 1u);
    const ChartBand& band = chart.Bands[0];
    EXPECT_NE(band.Legend.find("для каждого тиража отдельно"), std::string::npos);
    ASSERT_EQ(band.X.size(), history.size());
    ASSERT_EQ(chart.Lines.size(), 2u);
    const ChartLine& net = chart.Lines[0];
    const ChartLine& expected = chart.Lines[1];
    std::map<int, double> sum{{0, 1.0}};
    double actual = 0;
    // The law is convolved exactly: only the rounding of the sums of probabilities is allowed.
    const double tolerance = 1e-12;
    EXPECT_NE(chart.Note.find("Она точная: закон суммы до каждого тиража найден свёрткой"),
              std::string::npos)
        << chart.Note;
    for (size_t d = 0; d < history.size(); ++d) {
        std::map<int, double> next;
        for (const auto& [a, p] : sum)
            for (const auto& [b, q] : oneDraw)
                next[a + b] += p * q;
        sum = std::move(next);
        const double spent = 20.0 * static_cast<double>(d + 1);
        actual += won(history[d]);
        SCOPED_TRACE("draw " + std::to_string(d + 1));
        EXPECT_EQ(band.X[d], 40 + static_cast<double>(d));
        EXPECT_NEAR(net.Points[d].Y, actual - spent, 1e-9);
        EXPECT_NEAR(expected.Points[d].Y, mean * static_cast<double>(d + 1) - spent, 1e-9);
        // Each edge is a value the sum can take, at the 2.5 % or 97.5 % point of its exact law.
        for (const auto& [edge, level] : {std::pair{band.Low[d], 0.025}, {band.High[d], 0.975}}) {
            const long total = std::lround(edge + spent);
            ASSERT_NEAR(edge + spent, static_cast<double>(total), 1e-6);
            ASSERT_TRUE(sum.count(static_cast<int>(total))) << total;
            double below = 0;
            for (const auto& [value, p] : sum)
                below += value < total ? p : 0;
            EXPECT_LE(below, level + tolerance) << total;
            EXPECT_GE(below + sum[static_cast<int>(total)], level - tolerance) << total;
        }
    }
    ASSERT_EQ(chart.Marks.size(), 1u);
    EXPECT_EQ(chart.Marks[0].Y, net.Points.back().Y);
    // At the last draw the band is the report's, from the same exact law.
    const GameProfile game = LoadGameProfile(gameFile);
    const TicketsCheck check =
        CheckTickets(game, LoadTickets(ticketsFile, game), state->Archive, nullptr, 1);
    const double spent = 20.0 * static_cast<double>(history.size());
    EXPECT_EQ(band.Low.back(), check.BandLow - spent);
    EXPECT_EQ(band.High.back(), check.BandHigh - spent);

    // A new file leaves no check of tickets behind.
    Load(test::DrawsFile(2, 5, 1, {{1, 2}, {3, 4}, {1, 5}}));
    const std::vector<ChartKind> offered = AvailableCharts(*state);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), ChartKind::TicketsMoney), 0);
    EXPECT_EQ(BuildChart(*state, ChartKind::TicketsMoney).Placeholder, NoTicketsText);
}

} // namespace
} // namespace tarvelo

namespace tarvelo::test {
namespace {

class TicketsCliTest : public InTempDir {
  protected:
    CliResult Run(const std::string& arguments) { return RunCli(arguments, dir / "stderr"); }
};

TEST_F(TicketsCliTest, RunsBothCommandsFromAnotherFolderAndRefusesBadFilesWith64) {
    const char* game = "price = 10\nmain = [2, 4]\n[[tier]]\nmain = 2\nprize = 60\n[[tier]]\n"
                       "main = 1\nprize = 5\n";
    WriteFile("game.toml", game);
    WriteFile("tickets.txt", "1 2\n1,2,3 # системный\n");
    std::filesystem::create_directory("data");
    WriteFile("data/draws.txt", DrawsFile(2, 4, 1, {{1, 2}, {3, 4}}));

    // The paths are relative to where tarvelo-cli started, though the load changes folder.
    const CliResult check =
        Run("--game game.toml --tickets tickets.txt --grid grid.tsv --chart-data chart.tsv "
            "data/draws.txt tickets");
    ASSERT_EQ(check.status, 0) << check.err;
    // Draw 1: "1 2" wins 2; of 12, 13, 23 one wins 2 and two win 1. Draw 2: "1 2" nothing,
    // 13 and 23 win 1 each.
    EXPECT_EQ(ReadBytes("grid.tsv"), "Билет\t2\t1\tВыигрыш\tЗатраты\n"
                                     "1\t1\t0\t60.00\t20.00\n"
                                     "2\t1\t4\t80.00\t60.00\n"
                                     "Итого\t2\t4\t140.00\t80.00\n");
    EXPECT_TRUE(std::filesystem::exists("data/bilety.txt"));
    const std::string report = ReadBytes("data/bilety.txt");
    EXPECT_NE(report.find(test::Cp1251("полоса и p точные")), std::string::npos);
    // An exact band and p owe nothing to the seed.
    const CliResult seeded =
        Run("--game game.toml --tickets tickets.txt --seed 7 data/draws.txt tickets");
    ASSERT_EQ(seeded.status, 0) << seeded.err;
    EXPECT_EQ(ReadBytes("data/bilety.txt"), report);
    // The chart of the check is its money: 130 won less 40 spent in draw 1, then 10 less 40.
    const std::string chart = ReadBytes("chart.tsv");
    EXPECT_NE(chart.find("\nТираж\tВыигрыш минус затраты\tОжидаемое у случая\tСлучай: 95 % для "
                         "каждого тиража отдельно (низ)\tСлучай: 95 % для каждого тиража "
                         "отдельно (верх)\n1\t90\t"),
              std::string::npos)
        << chart;
    EXPECT_NE(chart.find("\n2\t60\t"), std::string::npos) << chart;

    // Every pair of 1..4 is 1 in 6; the four bets 12, 12, 13, 23 hold three distinct pairs, so
    // the set's best is the top tier in 3 draws of 6, while 4 x 1/6 bets win it on average.
    const CliResult odds = Run("odds --game game.toml --tickets tickets.txt --grid odds.tsv -q");
    ASSERT_EQ(odds.status, 0) << odds.err;
    EXPECT_EQ(odds.out, "");
    const std::string grid = ReadBytes("odds.tsv");
    EXPECT_EQ(grid.substr(0, grid.find('\n')),
              "Категория\tВероятность\tШанс 1 к\tБилетов в среднем\tВыигрыш в среднем");
    EXPECT_NE(grid.find("\n2\t0.5000000000\t2.00\t0.666667\t40.0000\n"), std::string::npos) << grid;

    WriteFile("bad.toml", "price = 10\nmain = [2, 4]\n");
    WriteFile("two.toml", "price = 10\nmain = [2, 4]\nsecond = [2, 4]\n[[tier]]\nmain = 2\n"
                          "second = 2\nprize = 60\n");
    WriteFile("two.txt", "1 2 | 1 2\n");
    WriteFile("bad.txt", "1 2\n1 5\n");
    const struct {
        std::string arguments;
        std::string says;
    } refusals[] = {
        {"odds --game missing.toml --tickets tickets.txt", "missing.toml"},
        {"odds --game bad.toml --tickets tickets.txt", "ключ «tier»"},
        {"odds --game game.toml --tickets bad.txt", "строка 2"},
        {"odds --tickets tickets.txt", "--game"},
        {"--game game.toml --tickets bad.txt data/draws.txt tickets", "строка 2"},
        {"--game game.toml data/draws.txt tickets", "--tickets"},
        // The draws file holds the main field alone: it is no history of the second.
        {"--game two.toml --tickets two.txt data/draws.txt tickets", "параметром --second ФАЙЛ"},
    };
    for (const auto& r : refusals) {
        const CliResult result = Run(r.arguments);
        EXPECT_EQ(result.status, 64) << r.arguments;
        EXPECT_NE(result.err.find(r.says), std::string::npos) << r.arguments << ": " << result.err;
    }
}

} // namespace
} // namespace tarvelo::test
