#pragma once

#include "base/Combinatorics.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

// Sets of wheeled numbers are bit masks over their positions in the wheeled list.
using NumberMask = std::uint64_t;
inline constexpr int MaxWheelPool = 64;
inline constexpr int MaxTicketNumbers = 20;
inline constexpr int MaxGameNumber = 80;
// The proof visits every m-set of the pool once; past this the pool is refused.
inline constexpr std::uint64_t MaxConditionSets = 20'000'000;
inline constexpr std::uint64_t MaxFullTickets = 200'000;

enum class WheelKind {
    Full,        // every combination of the pool
    Abbreviated, // "t if m": every m numbers of the pool meet some ticket in at least t
};

// What the player asks for. The key numbers stand in every ticket; the rest of the pool is
// wheeled, and the guarantee speaks of the wheeled numbers.
struct WheelRequest {
    std::vector<int> Pool;
    std::vector<int> Keys;
    int K = 6;
    WheelKind Kind = WheelKind::Abbreviated;
    int T = 3;
    int M = 4;
    // The game's field 1..N and how many numbers a draw takes; 0: unknown (N: numbers up to 80
    // are allowed and no probability is given; Drawn: K).
    int N = 0;
    int Drawn = 0;
};

// The request in the search's terms: V wheeled numbers, tickets of K wheeled numbers, every
// M-set met in at least T.
struct CoverProblem {
    int V = 0;
    int K = 0;
    int T = 0;
    int M = 0;
    bool operator==(const CoverProblem&) const = default;
};

// A checked request: the wheeled numbers in increasing order and its problem.
struct WheelPlan {
    WheelRequest Request;
    std::vector<int> Wheeled;
    std::vector<int> Keys;
    CoverProblem Problem;
    int DrawnCount() const { return Request.Drawn > 0 ? Request.Drawn : Request.K; }
};

// Refuses a request that cannot be met, in the user's words; otherwise its plan.
struct PlanOutcome {
    std::optional<WheelPlan> Plan;
    std::string Error;
};
PlanOutcome PlanWheel(const WheelRequest& request);

// The ticket masks back to sorted numbers (keys included) and the other way.
std::vector<std::vector<int>> TicketsOf(const WheelPlan& plan,
                                        const std::vector<NumberMask>& masks);

// The outcome of the exhaustive proof.
struct WheelProof {
    bool Holds = false;
    std::string Error;          // a malformed ticket, in the user's words
    std::vector<int> Uncovered; // an M-set of wheeled numbers no ticket meets in T, when one exists
    std::uint64_t SetsChecked = 0;
};
// Checks every M-set of the wheeled numbers against the tickets (each of exactly K distinct
// numbers of 1..N holding every key). Nothing is assumed about how the tickets were made.
WheelProof ProveWheel(const WheelPlan& plan, const std::vector<std::vector<int>>& tickets);
// The same over masks of the problem's positions, for the search and the benchmark.
bool ProveCover(const CoverProblem& problem, const std::vector<NumberMask>& tickets,
                std::vector<int>* uncovered = nullptr);

// Schönheim's bound for coverings C(v, k, t).
std::uint64_t SchonheimBound(int v, int k, int t);
// How many M-sets one ticket meets in at least T numbers: sum_{i>=T} C(K,i) C(V-K, M-i).
std::uint64_t SetsMetByTicket(const CoverProblem& p);
// Every M-set must be met; one ticket meets at most sum_{i>=T} C(K,i) C(V-K, M-i) of them, so
// at least C(V,M) over that many tickets are needed. Valid for every T <= M, weaker than
// Schönheim's when T = M.
std::uint64_t CountingBound(const CoverProblem& p);
// The better of the two valid bounds, and which it is.
struct LowerBound {
    std::uint64_t Value = 0;
    bool Schonheim = false;
};
LowerBound WheelLowerBound(const CoverProblem& p);

// An exact probability as a reduced fraction, with its value.
struct ExactChance {
    std::string Numerator;
    std::string Denominator;
    double Value = 0;
};
// The probability that at least m of the `drawn` numbers of a draw from 1..n fall among `pool`
// given numbers (hypergeometric, summed in exact integers).
ExactChance AtLeastInPool(int n, int drawn, int pool, int m);

} // namespace tarvelo
