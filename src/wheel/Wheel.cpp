#include "wheel/Wheel.h"

#include "base/Combinatorics.h"
#include "wheel/Combinations.h"
#include "wheel/Messages.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <set>
#include <thread>

namespace tarvelo {

namespace {

std::string WideText(UInt128 value) {
    if (value == 0)
        return "0";
    std::string text;
    while (value > 0) {
        text.push_back(static_cast<char>('0' + static_cast<int>(value % 10)));
        value /= 10;
    }
    std::reverse(text.begin(), text.end());
    return text;
}

UInt128 Gcd(UInt128 a, UInt128 b) {
    while (b != 0) {
        const UInt128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// What is wrong with the pool and the keys, or nothing; `seen` gets every number of both.
std::string NumbersError(const WheelRequest& request, std::set<int>& seen) {
    const int limit = request.N > 0 ? request.N : MaxGameNumber;
    for (const std::vector<int>* list : {&request.Pool, &request.Keys}) {
        std::set<int> inList;
        for (int number : *list) {
            if (number < 1 || number > limit)
                return WheelNumberOutsideMessage(number, limit);
            if (!inList.insert(number).second)
                return WheelNumberRepeatedMessage(number);
            seen.insert(number);
        }
    }
    const int k = request.K;
    const int keyCount = static_cast<int>(request.Keys.size());
    if (keyCount > k)
        return WheelKeysAboveTicketMessage(keyCount, k);
    if (static_cast<int>(seen.size()) < k)
        return WheelPoolSmallMessage(static_cast<int>(seen.size()), k);
    return {};
}

// What is wrong with "t if m" on v wheeled numbers and tickets of wheeledK of them, or nothing.
std::string ConditionError(const WheelPlan& plan, int t, int m, int v, int wheeledK) {
    if (t < 1)
        return WheelGuaranteeZeroMessage;
    if (t > m)
        return WheelGuaranteeAboveConditionMessage(t, m);
    if (t > wheeledK)
        return WheelGuaranteeAboveTicketMessage(t, wheeledK);
    // "t if m" with m above the ticket is a wheel like any other; a condition that no draw meets
    // is not. Without a game the draw is at most the pool.
    const WheelRequest& request = plan.Request;
    const int drawn = request.Drawn > 0 || request.N > 0 ? plan.DrawnCount() : v;
    if (m > drawn)
        return WheelConditionAboveDrawMessage(m, drawn);
    if (m > v)
        return WheelConditionAbovePoolMessage(m, v);
    return {};
}

// A problem too large to search or, for a full wheel, to write; or nothing.
std::string SizeError(const WheelRequest& request, int v, int wheeledK, int m) {
    if (v > MaxWheelPool || Binomial(v, m) > MaxConditionSets)
        return WheelPoolTooLargeMessage(m, v, WideText(WideBinomial(v, m)));
    if (request.Kind == WheelKind::Full && Binomial(v, wheeledK) > MaxFullTickets)
        return WheelFullTooLargeMessage(WideText(WideBinomial(v, wheeledK)),
                                        static_cast<int>(MaxFullTickets));
    return {};
}

} // namespace

PlanOutcome PlanWheel(const WheelRequest& request) {
    PlanOutcome outcome;
    const int k = request.K;
    if (k < 1 || k > MaxTicketNumbers) {
        outcome.Error = WheelTicketSizeMessage(k);
        return outcome;
    }
    std::set<int> seen;
    outcome.Error = NumbersError(request, seen);
    if (!outcome.Error.empty())
        return outcome;
    WheelPlan plan;
    plan.Request = request;
    plan.Keys = request.Keys;
    std::sort(plan.Keys.begin(), plan.Keys.end());
    for (int number : seen)
        if (!std::binary_search(plan.Keys.begin(), plan.Keys.end(), number))
            plan.Wheeled.push_back(number);
    const int v = static_cast<int>(plan.Wheeled.size());
    const int wheeledK = k - static_cast<int>(request.Keys.size());
    int t = request.T;
    int m = request.M;
    if (request.Kind == WheelKind::Full)
        t = m = wheeledK;
    else
        outcome.Error = ConditionError(plan, t, m, v, wheeledK);
    if (outcome.Error.empty())
        outcome.Error = SizeError(request, v, wheeledK, m);
    if (!outcome.Error.empty())
        return outcome;
    plan.Problem = {v, wheeledK, t, m};
    outcome.Plan = std::move(plan);
    return outcome;
}

std::vector<std::vector<int>> TicketsOf(const WheelPlan& plan,
                                        const std::vector<NumberMask>& masks) {
    std::vector<std::vector<int>> tickets;
    tickets.reserve(masks.size());
    for (NumberMask mask : masks) {
        std::vector<int> ticket = plan.Keys;
        for (NumberMask rest = mask; rest != 0; rest &= rest - 1)
            ticket.push_back(plan.Wheeled[static_cast<size_t>(std::countr_zero(rest))]);
        std::sort(ticket.begin(), ticket.end());
        tickets.push_back(std::move(ticket));
    }
    return tickets;
}

namespace {

// Marks every M-set that some ticket meets in at least T numbers, then looks for one left
// unmarked. Linear in the tickets, where looking for a ticket set by set can visit every
// ticket for every set: a full wheel of 125,970 tickets took 13 s that way.
bool ProveByMarking(const CoverProblem& p, const std::vector<NumberMask>& tickets,
                    std::vector<int>* uncovered) {
    // Colex: the order in which NextCombination visits the sets.
    const ColexRank rank;
    const NumberMask all = FirstCombination(p.V);
    std::vector<bool> met(Binomial(p.V, p.M), false);
    for (NumberMask numbers : tickets) {
        // Only the pool's positions count, as in looking set by set.
        const NumberMask ticket = numbers & all;
        ForEachSetMet(ticket, all, p, [&](NumberMask set) { met[rank(set)] = true; });
    }
    const auto first = std::find(met.begin(), met.end(), false);
    if (first == met.end())
        return true;
    if (uncovered != nullptr) {
        NumberMask set = FirstCombination(p.M);
        for (auto at = met.begin(); at != first; ++at)
            set = NextCombination(set, p.V);
        uncovered->clear();
        for (NumberMask rest = set; rest != 0; rest &= rest - 1)
            uncovered->push_back(std::countr_zero(rest));
    }
    return false;
}

} // namespace

namespace {

// The first set in colex order whose highest number is `top` that no ticket meets, or 0.
NumberMask FirstUncoveredUnder(const CoverProblem& p, const std::vector<NumberMask>& tickets,
                               int top) {
    const NumberMask high = NumberMask{1} << top;
    size_t last = 0; // the ticket that met the previous set: neighbouring sets share it often
    for (NumberMask low = FirstCombination(p.M - 1);;) {
        const NumberMask set = low | high;
        bool met = std::popcount(set & tickets[last]) >= p.T;
        for (size_t i = 0; !met && i < tickets.size(); ++i)
            if (std::popcount(set & tickets[i]) >= p.T) {
                last = i;
                met = true;
            }
        if (!met)
            return set;
        if (p.M == 1 || top == p.M - 1)
            return 0;
        low = NextCombination(low, top);
        if (low == 0)
            return 0;
    }
}

// Colex order visits the sets by their highest number: those of each highest number are the
// (M-1)-sets below it with it, and go to the threads in turn. The first uncovered set in colex
// order is the first one of the lowest highest number that has one: that number is returned
// (V when every set is met) and its set is in firstUncovered, indexed from M - 1.
int LowestUncoveredTop(const CoverProblem& p, const std::vector<NumberMask>& tickets, double sets,
                       std::vector<NumberMask>& firstUncovered) {
    const int lowest = p.M - 1;
    firstUncovered.assign(static_cast<size_t>(p.V - lowest), 0);
    // Threads only where the proof is long: a few million sets or more.
    const int threads =
        sets * static_cast<double>(tickets.size()) < 5e7
            ? 1
            : std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    std::atomic<int> next{lowest};
    std::atomic<int> failedAt{p.V};
    const auto work = [&] {
        for (int top = next++; top < p.V && top < failedAt.load(); top = next++) {
            NumberMask& first = firstUncovered[static_cast<size_t>(top - lowest)];
            first = FirstUncoveredUnder(p, tickets, top);
            if (first != 0) {
                int seen = failedAt.load();
                while (top < seen && !failedAt.compare_exchange_weak(seen, top)) {
                }
            }
        }
    };
    std::vector<std::thread> workers;
    for (int i = 1; i < threads; ++i)
        workers.emplace_back(work);
    work();
    for (std::thread& worker : workers)
        worker.join();
    return failedAt.load();
}

} // namespace

bool ProveCover(const CoverProblem& p, const std::vector<NumberMask>& tickets,
                std::vector<int>* uncovered) {
    if (p.M == 0)
        return !tickets.empty();
    const size_t count = tickets.size();
    // Looking for a ticket set by set costs about sets^2 / (sets a ticket meets) when each set is
    // met by few tickets; marking costs tickets * (sets a ticket meets).
    const double sets = static_cast<double>(Binomial(p.V, p.M));
    const double perTicket = static_cast<double>(SetsMetByTicket(p));
    if (static_cast<double>(count) * perTicket * perTicket < sets * sets)
        return ProveByMarking(p, tickets, uncovered);
    if (count == 0 || p.M > p.V) {
        if (uncovered != nullptr && p.M <= p.V) {
            uncovered->clear();
            for (int i = 0; i < p.M; ++i)
                uncovered->push_back(i);
        }
        return p.M > p.V;
    }
    std::vector<NumberMask> firstUncovered;
    const int failed = LowestUncoveredTop(p, tickets, sets, firstUncovered);
    if (failed >= p.V)
        return true;
    if (uncovered != nullptr) {
        uncovered->clear();
        for (NumberMask rest = firstUncovered[static_cast<size_t>(failed - (p.M - 1))]; rest != 0;
             rest &= rest - 1)
            uncovered->push_back(std::countr_zero(rest));
    }
    return false;
}

WheelProof ProveWheel(const WheelPlan& plan, const std::vector<std::vector<int>>& tickets) {
    WheelProof proof;
    if (tickets.empty()) {
        proof.Error = WheelEmptyMessage;
        return proof;
    }
    const int k = plan.Request.K;
    const int limit = plan.Request.N > 0 ? plan.Request.N : MaxGameNumber;
    std::vector<NumberMask> masks;
    masks.reserve(tickets.size());
    for (size_t i = 0; i < tickets.size(); ++i) {
        const std::vector<int>& ticket = tickets[i];
        const int line = static_cast<int>(i + 1);
        if (static_cast<int>(ticket.size()) != k) {
            proof.Error = WheelTicketCountMessage(line, static_cast<int>(ticket.size()), k);
            return proof;
        }
        std::set<int> numbers;
        NumberMask mask = 0;
        for (int number : ticket) {
            if (number < 1 || number > limit) {
                proof.Error = WheelNumberOutsideMessage(number, limit);
                return proof;
            }
            if (!numbers.insert(number).second) {
                proof.Error = WheelNumberRepeatedMessage(number);
                return proof;
            }
            const auto at = std::lower_bound(plan.Wheeled.begin(), plan.Wheeled.end(), number);
            if (at != plan.Wheeled.end() && *at == number)
                mask |= NumberMask{1} << (at - plan.Wheeled.begin());
        }
        for (int key : plan.Keys)
            if (numbers.count(key) == 0) {
                proof.Error = WheelTicketKeysMessage(line, key);
                return proof;
            }
        masks.push_back(mask);
    }
    std::vector<int> uncovered;
    proof.Holds = ProveCover(plan.Problem, masks, &uncovered);
    proof.SetsChecked = Binomial(plan.Problem.V, plan.Problem.M);
    for (int position : uncovered)
        proof.Uncovered.push_back(plan.Wheeled[static_cast<size_t>(position)]);
    return proof;
}

std::uint64_t SchonheimBound(int v, int k, int t) {
    // L(v, k, t) = ceil(v / k * L(v - 1, k - 1, t - 1)), L(., ., 0) = 1.
    std::uint64_t bound = 1;
    for (int i = t; i >= 1; --i) {
        const auto vi = static_cast<std::uint64_t>(v - i + 1);
        const auto ki = static_cast<std::uint64_t>(k - i + 1);
        bound = (vi * bound + ki - 1) / ki;
    }
    return bound;
}

std::uint64_t SetsMetByTicket(const CoverProblem& p) {
    UInt128 perTicket = 0;
    for (int i = p.T; i <= std::min(p.K, p.M); ++i)
        perTicket += WideBinomial(p.K, i) * WideBinomial(p.V - p.K, p.M - i);
    return static_cast<std::uint64_t>(perTicket);
}

std::uint64_t CountingBound(const CoverProblem& p) {
    const UInt128 perTicket = SetsMetByTicket(p);
    const UInt128 sets = WideBinomial(p.V, p.M);
    if (perTicket == 0)
        return 0;
    return static_cast<std::uint64_t>((sets + perTicket - 1) / perTicket);
}

LowerBound WheelLowerBound(const CoverProblem& p) {
    LowerBound bound{std::max<std::uint64_t>(CountingBound(p), 1), false};
    if (p.T == p.M && p.T > 0) {
        const std::uint64_t schonheim = SchonheimBound(p.V, p.K, p.T);
        if (schonheim >= bound.Value)
            bound = {schonheim, true};
    }
    return bound;
}

ExactChance AtLeastInPool(int n, int drawn, int pool, int m) {
    UInt128 favourable = 0;
    for (int i = std::max(m, 0); i <= std::min(drawn, pool); ++i)
        favourable += WideBinomial(pool, i) * WideBinomial(n - pool, drawn - i);
    UInt128 all = WideBinomial(n, drawn);
    ExactChance chance;
    if (all == 0)
        return chance;
    const UInt128 divisor = favourable == 0 ? all : Gcd(favourable, all);
    favourable /= divisor;
    all /= divisor;
    chance.Numerator = WideText(favourable);
    chance.Denominator = WideText(all);
    chance.Value = static_cast<double>(favourable) / static_cast<double>(all);
    return chance;
}

} // namespace tarvelo
