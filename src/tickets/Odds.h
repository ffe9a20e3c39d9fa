#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace tarvelo {

struct GameProfile;
struct Bet;

// How the chances of a set of bets were found.
enum class OddsMethod {
    Auto,      // the fastest exact method, or Simulation when both are too long
    AllDraws,  // every draw of the main pool scored
    Groups,    // the numbers grouped by which bets hold them, every split of a draw over the groups
    Simulation // seeded random draws of the main pool
};

struct OddsSettings {
    // The most bet scorings (draws or splits x bets x second-pool patterns) done exactly, about
    // 5 s on one core; a larger set is simulated, each simulated draw of both pools scoring
    // every bet once. A budget of work rather than of seconds, so that a seed gives one result
    // on any machine.
    double MaxExactWork = 1.5e9;
    // Simulated draws: 0 for as many as MaxExactWork scorings allow, at most MaxSimulatedDraws.
    std::uint64_t SimulatedDraws = 0;
    // The most memory (bytes) that the second pool's patterns of matches may take for the exact
    // methods; beyond it the set is simulated.
    double MaxPatternBytes = 256e6;
    std::uint64_t Seed = 1;
    OddsMethod Method = OddsMethod::Auto;
    // Also the law of the set's winnings in one draw (ReturnLaw).
    bool WithReturnLaw = false;
    // The most (sum, chance) pairs that mixing a multiplier drawn for every play into that law
    // may make over all cases, each winning bet with its own value; beyond them the law takes the
    // multiplier's mean. The budget of the exact band's convolution (SumLaw.h): work, not time,
    // so that the choice is the same on every machine.
    double MaxMixturePairs = 5e7;
    // Called now and then with the cases done and their total (draws, splits or simulated
    // draws); returning false stops the computation with a CommandError.
    std::function<bool(std::uint64_t done, std::uint64_t total)> Progress;
};

inline constexpr std::uint64_t MaxSimulatedDraws = 10000000;
// Fewer simulated draws than this say too little to be worth a report.
inline constexpr std::uint64_t MinSimulatedDraws = 1000;

// The chances of a set of bets in one draw. Every vector has one entry per tier of the profile
// and a last one for "no prize".
struct SetOdds {
    OddsMethod Method = OddsMethod::AllDraws;
    std::uint64_t Cases = 0;              // draws, splits or simulated draws of the main pool
    int Groups = 0;                       // groups of numbers (Groups)
    std::uint64_t SecondDraws = 1;        // draws of the second pool, every one taken exactly; in a
                                          // simulation 1, the second pool being simulated too
    double ExactWork = 0;                 // Simulation: the bet scorings an exact method would take
    std::vector<double> Best;             // the probability that the set's best prize is this tier
    std::vector<double> BestError;        // the standard error of Best (Simulation; 0 otherwise)
    std::vector<std::uint64_t> BestCount; // Simulation: the draws whose best was this tier
    std::vector<double> Winners;          // the expected number of winning bets of this tier
    double Any = 0;                       // the probability of at least one prize
    double AnyError = 0;
    // The expected winnings of this tier's bets in one draw: Winners x what one winning bet
    // brings, less what the set's own bets take from each other when several win one shared
    // tier in the same draw (SharedTotal). Exact but for a simulation's shared tiers.
    std::vector<double> Paid;
    double Expected = 0; // their sum
    // (winnings in roubles, probability), in increasing order of the winnings; shared prizes at
    // their expected share.
    std::vector<std::pair<double, double>> ReturnLaw;
    // Whether ReturnLaw holds the game's multiplier drawn for every play by its law; otherwise at
    // its mean, the mixture being beyond its budget (or the game having none).
    bool MultiplierExact = false;
};

// The law of one bet: the probability of each tier, and of no prize last. Exact.
std::vector<double> SingleBetLaw(const GameProfile& game);

// The tiers from the best to the worst: by what one winning bet brings (TierValues), ties in the
// profile's order. The set's best prize is the first of these that one of its bets wins. The
// profile's order only says which tier a bet wins where two tiers' counts overlap (5+1 before
// 5 with any second number), so it cannot say which prize is better.
std::vector<size_t> TiersBestFirst(const std::vector<double>& values);
// The same, a tier of unknown amount ranking with the tier listed above it (first: above all).
std::vector<size_t> TiersBestFirst(const GameProfile& game, const std::vector<double>& values);

// The expected share of a shared prize for one winning ticket when the other winners of the
// draw are Poisson with mean `lambda`: (1 - e^-lambda) / lambda.
double ExpectedShare(double lambda);

// What h winning bets of one draw bring together from a shared amount A, when the draw's other
// winners are Poisson with mean `lambda`: A h E[1 / (h + X)]. Never more than A; for h = 1 it is
// A ExpectedShare(lambda).
double SharedTotal(double amount, int h, double lambda);

// What one winning bet of each tier brings: a fixed prize, or a shared amount at its expected
// share, with lambda = tickets_sold x the tier's probability (the whole amount when the profile
// does not say how many tickets are sold).
std::vector<double> TierValues(const GameProfile& game, const std::vector<double>& single);

SetOdds ComputeOdds(const GameProfile& game, std::span<const Bet> bets,
                    const OddsSettings& settings = {});

// The same for `count` bets each chosen at random from every possible bet, independently of
// each other (repeats allowed, as quick picks). Exact: given the draw, each such bet wins a tier
// with the single-bet probability whatever the draw was, so the bets are independent.
struct RandomOdds {
    std::vector<double> Best;
    double Any = 0;
};
// `order` is TiersBestFirst's; without it the profile's order.
RandomOdds RandomBetsOdds(const std::vector<double>& single, std::uint64_t count,
                          const std::vector<size_t>& order);
RandomOdds RandomBetsOdds(const std::vector<double>& single, std::uint64_t count);

} // namespace tarvelo
