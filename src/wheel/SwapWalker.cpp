#include "wheel/SwapWalker.h"

#include "wheel/Random.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <utility>

namespace tarvelo {

namespace {

NumberMask Bit(int position) {
    return NumberMask{1} << position;
}

// One walker of the search: its tickets, how many tickets meet each M-set and the uncovered
// sets. Works on its own; the coordinator only copies wheels between walkers.
//
// A step takes a random uncovered set and, among the swaps of one number that make a ticket meet
// it, makes the one that leaves the fewest sets uncovered (ties at random), a number just taken
// out of a ticket staying out of it for a few steps. Weighting the sets that stay uncovered, as
// weighted local search does, was tried and did worse here: it reached 97 tickets for 4-sets of
// 14 numbers where the plain count reaches the best known 80, and missed the Steiner system of
// 3-sets of 17 numbers by tickets of 5 that the plain count finds.
class Walker final : public Searcher {
  public:
    Walker(const SetTable& table, std::uint64_t seed)
        : t_(table), p_(table.p), rng_(seed), count_(table.masks.size(), 0),
          where_(table.masks.size(), NotUncovered) {
        const std::uint64_t perMove =
            2 * Binomial(p_.K - 1, p_.T - 1) *
            std::max<std::uint64_t>(Binomial(p_.V - p_.K - 1, p_.M - p_.T), 1);
        // Steps stay about equally dear whatever the problem: past this many set visits the
        // moves of a step are sampled.
        perMove_ = std::max<std::uint64_t>(perMove, 1);
        perTicket_ = SetsMetByTicket(p_);
        movesPerStep_ = static_cast<size_t>(std::max<std::uint64_t>(8, 6000 / perMove_));
    }

    // The greedy start is built ticket by ticket in the rounds, so that the clock and a cancel
    // are looked at while it grows: on "3 if 5" on 64 numbers it takes seconds.
    void Start(const std::vector<NumberMask>& start) override {
        if (start.empty() || SearchesOrbits()) {
            Reset();
            greedy_ = true;
        } else {
            Load(start);
        }
    }

    void Load(const std::vector<NumberMask>& tickets) {
        Reset();
        symmetry_ = Symmetry();
        for (NumberMask ticket : tickets) {
            if (Overtime())
                return;
            Add(ticket);
        }
    }

    // Where one ticket meets a great many sets ("3 if 5" on 64 numbers by tickets of 20: 1.3
    // million), loading a wheel, a fresh start or a removal visits them for every ticket, tens of
    // millions of visits that no round boundary splits: a 10 s search took 22 s. Such walkers
    // look at the clock between tickets and stop at `deadline`, leaving the round unfinished;
    // the search ends with it. Others never look, so that their rounds stay the same.
    void SetDeadline(const std::chrono::steady_clock::time_point* deadline) {
        if (perTicket_ >= 100'000)
            deadline_ = deadline;
    }
    bool Overtime() {
        if (deadline_ != nullptr && !overtime_ && std::chrono::steady_clock::now() >= *deadline_)
            overtime_ = true;
        return overtime_;
    }

    // Adds the best of 16 random tickets through an uncovered set; fewer where weighing a ticket
    // visits many sets: 16 candidates of 183,312 sets each made "3 if 5" on 64 numbers start 20 s
    // late on a 0.3 s budget.
    void GreedyTicket() {
        const int spare = p_.K - p_.M;
        const auto candidates =
            static_cast<int>(std::clamp<std::uint64_t>(GreedyWorkPerTicket / perTicket_, 1, 16));
        NumberMask best = 0;
        std::int64_t bestGain = -1;
        for (int candidate = 0; candidate < candidates; ++candidate) {
            NumberMask ticket = t_.masks[uncovered_[rng_.Below(uncovered_.size())]];
            // A set larger than a ticket ("3 if 8" by tickets of 5): K of its numbers meet it.
            while (std::popcount(ticket) > p_.K) {
                const int position = static_cast<int>(rng_.Below(static_cast<std::uint64_t>(p_.V)));
                ticket &= ~Bit(position);
            }
            for (int added = 0; added < spare;) {
                const int position = static_cast<int>(rng_.Below(static_cast<std::uint64_t>(p_.V)));
                if ((ticket & Bit(position)) == 0) {
                    ticket |= Bit(position);
                    ++added;
                }
            }
            std::int64_t gain = 0;
            ForCovered(ticket, [&](std::uint32_t set) { gain += count_[set] == 0 ? 1 : 0; });
            if (gain > bestGain) {
                bestGain = gain;
                best = ticket;
            }
        }
        Add(best);
    }

    // Takes away the ticket (the orbit) that alone meets the fewest sets. False when it took
    // none: past the deadline the wheel is left as it is, and a caller removing tickets until
    // it is small enough must stop there.
    bool RemoveOne() {
        size_t chosen = 0;
        std::uint64_t fewest = UINT64_MAX;
        for (size_t j = 0; j < tickets_.size(); ++j) {
            if (Overtime())
                return false;
            std::uint64_t alone = 0;
            ForCovered(tickets_[j], [&](std::uint32_t set) { alone += count_[set] == 1 ? 1 : 0; });
            alone *= static_cast<std::uint64_t>(periods_[j]);
            if (alone < fewest) {
                fewest = alone;
                chosen = j;
            }
        }
        ForOrbit(tickets_[chosen], periods_[chosen], [&](std::uint32_t set) { Lose(set); });
        members_ -= static_cast<size_t>(periods_[chosen]);
        tickets_[chosen] = tickets_.back();
        tickets_.pop_back();
        periods_[chosen] = periods_.back();
        periods_.pop_back();
        tabu_.assign(tickets_.size() * static_cast<size_t>(p_.V), 0);
        return true;
    }

    // Random tickets, at most `count` of them: a fresh start below the smallest wheel so far. A
    // walker that searches among unions of orbits takes a new symmetry each time.
    void Random(size_t count) {
        Reset();
        if (!symmetries_.empty())
            PickSymmetry(count);
        for (int misses = 0; members_ < count && misses < 16;) {
            NumberMask ticket = 0;
            while (std::popcount(ticket) < p_.K)
                ticket |= Bit(static_cast<int>(rng_.Below(static_cast<std::uint64_t>(p_.V))));
            if (members_ + static_cast<size_t>(symmetry_.Period(ticket)) > count) {
                ++misses;
                continue;
            }
            if (Overtime())
                return;
            Add(ticket);
        }
        Stalled(true);
    }

    void RestartBelowBest() { Random(best_.size() - 1 - std::min(jump_, best_.size() - 1)); }

    // The walker keeps its wheel a union of orbits of one of these symmetries, chosen anew at
    // each fresh start.
    void SearchOrbits(std::vector<Symmetry> symmetries) {
        symmetries_ = std::move(symmetries);
        if (!symmetries_.empty())
            symmetry_ = symmetries_.front();
    }
    bool SearchesOrbits() const { return !symmetries_.empty(); }

    // Runs until `work` set visits are spent or it holds a wheel of `target` tickets or fewer.
    void Run(std::uint64_t work, std::uint64_t target, const TaskControl* control) override {
        const std::uint64_t end = work_ + work;
        while (work_ < end && !done_) {
            if (Overtime())
                return;
            if (greedy_ && !uncovered_.empty()) {
                GreedyTicket();
                continue;
            }
            greedy_ = false;
            if (uncovered_.empty()) {
                // Its own first wheel: another walker's may have been adopted before it.
                const bool first = !seenWheel_;
                seenWheel_ = true;
                if (first) {
                    jump_ = members_ / JumpDivisor;
                    stallLimit_ =
                        std::max<std::uint64_t>(MinStall, StallPerTicket * tickets_.size());
                }
                if (best_.empty() || members_ < best_.size()) {
                    best_ = Members();
                    restartFailed_ = false;
                }
                if (members_ <= std::max<std::uint64_t>(target, 1)) {
                    done_ = true;
                    return;
                }
                // The first wheel (greedy, or the grouping) is the worst place to go down
                // from: the walker starts afresh below it at once.
                if (first)
                    RestartBelowBest();
                else
                    RemoveOne();
                Stalled(true);
                continue;
            }
            if (Stalled(false) && !best_.empty() && best_.size() > 1) {
                // Removing tickets one at a time from a wheel that holds leaves it too settled
                // to go further: a random start some tickets below goes deeper. A start that
                // reaches no wheel at all is followed by one closer to the smallest wheel.
                if (restartFailed_)
                    jump_ /= 2;
                restartFailed_ = true;
                RestartBelowBest();
                continue;
            }
            Step();
            if ((++steps_ & 255) == 0 && control != nullptr && control->Cancelled())
                return;
        }
    }

    // Weighted local search for "t if m": the walkers of orbits weight the sets that stay
    // uncovered. On 5-sets of 13 numbers with tickets of 5 it reached the record 48 where the
    // plain count stays at 50, and did no worse on the other "t if m" rows tried; for coverings
    // the plain count did better (see the class comment).
    void SetWeighted(bool weighted) {
        weighted_ = weighted && p_.M > p_.T;
        weight_.assign(weighted_ ? t_.masks.size() : 0, 1);
    }

    // Takes the smallest wheel found by any walker and goes on one ticket below it. A walker of
    // orbits keeps its symmetry and drops orbits until it is below that wheel: the wheel found
    // may not be a union of its orbits.
    void Adopt(const std::vector<NumberMask>& best) override {
        if (best_.empty() || best.size() < best_.size())
            best_ = best;
        if (SearchesOrbits()) {
            while (members_ >= best.size() && !tickets_.empty())
                if (!RemoveOne())
                    break;
            Stalled(true);
            return;
        }
        Load(best);
        RemoveOne();
        Stalled(true);
    }

    const std::vector<NumberMask>& Best() const override { return best_; }
    size_t Count() const override { return members_; }
    bool Done() const override { return done_; }
    std::uint64_t Steps() const override { return steps_; }

  private:
    static constexpr std::uint32_t NotUncovered = UINT32_MAX;

    struct Move {
        std::uint32_t ticket;
        int out;
        int in;
    };

    void Reset() {
        greedy_ = false;
        tickets_.clear();
        periods_.clear();
        members_ = 0;
        std::fill(count_.begin(), count_.end(), 0);
        uncovered_.resize(count_.size());
        for (std::uint32_t s = 0; s < count_.size(); ++s) {
            uncovered_[s] = s;
            where_[s] = s;
        }
        tabu_.clear();
    }

    // Every set the ticket meets in at least T numbers. Counted as work: where a ticket meets
    // millions of sets ("1 if 9" on 27 numbers), adding and weighing tickets is most of the
    // search, and a round that did not count it overran a 0.3 s budget by 20 s.
    template <typename F> void ForCovered(NumberMask ticket, F&& f) {
        work_ += perTicket_;
        ForEachSetMet(ticket, t_.all, p_, [&](NumberMask set) { f(t_.Rank(set)); });
    }

    void Gain(std::uint32_t set) {
        if (count_[set]++ == 0) {
            const std::uint32_t at = where_[set];
            const std::uint32_t last = uncovered_.back();
            uncovered_[at] = last;
            where_[last] = at;
            uncovered_.pop_back();
            where_[set] = NotUncovered;
        }
    }
    void Lose(std::uint32_t set) {
        if (--count_[set] == 0) {
            where_[set] = static_cast<std::uint32_t>(uncovered_.size());
            uncovered_.push_back(set);
        }
    }

    // Every set the ticket's first `period` images meet.
    template <typename F> void ForOrbit(NumberMask ticket, int period, F&& f) {
        for (int i = 0; i < period; ++i)
            ForCovered(symmetry_.Map(ticket, i), f);
    }

    void Add(NumberMask ticket) {
        const int period = symmetry_.Period(ticket);
        tickets_.push_back(ticket);
        periods_.push_back(period);
        members_ += static_cast<size_t>(period);
        ForOrbit(ticket, period, [&](std::uint32_t set) { Gain(set); });
        // Growing, not clearing: clearing at every ticket made a wheel of n tickets cost n^2
        // (minutes for the 27,132 tickets of "6 if 6" on 19 numbers).
        tabu_.resize(tickets_.size() * static_cast<size_t>(p_.V), 0);
    }

    std::vector<NumberMask> Members() const {
        std::vector<NumberMask> members;
        members.reserve(members_);
        for (size_t j = 0; j < tickets_.size(); ++j)
            for (int i = 0; i < periods_[j]; ++i)
                members.push_back(symmetry_.Map(tickets_[j], i));
        return members;
    }

    void PickSymmetry(size_t count) {
        // Orbits small enough that at least two make the wheel.
        std::vector<const Symmetry*> fitting;
        for (const Symmetry& symmetry : symmetries_)
            if (2 * static_cast<size_t>(symmetry.Order()) <= count)
                fitting.push_back(&symmetry);
        symmetry_ = fitting.empty() ? Symmetry() : *fitting[rng_.Below(fitting.size())];
    }

    // The sets a swap (out of the ticket, in) stops meeting and starts meeting: they share a
    // (T-1)-subset of the ticket without `out` and an (M-T)-subset outside it without `in`.
    template <typename F> void ForSwapped(NumberMask ticket, int out, int in, F&& f) const {
        const NumberMask outside = t_.all & ~ticket & ~Bit(in);
        ForEachSubset(ticket & ~Bit(out), p_.T - 1, [&](NumberMask a) {
            ForEachSubset(outside, p_.M - p_.T, [&](NumberMask b) {
                f(t_.Rank(a | b | Bit(out)), t_.Rank(a | b | Bit(in)));
            });
        });
    }

    std::int64_t Delta(const Move& move) {
        std::int64_t delta = 0;
        ForSwapped(tickets_[move.ticket], move.out, move.in,
                   [&](std::uint32_t lost, std::uint32_t gained) {
                       if (count_[lost] == 1)
                           delta -= weighted_ ? weight_[lost] : 1;
                       if (count_[gained] == 0)
                           delta += weighted_ ? weight_[gained] : 1;
                   });
        work_ += perMove_;
        return delta;
    }

    // A covering's swap: the sets inside the ticket through `out` are lost where the ticket
    // alone covers them, those inside it through `in` instead gained where nothing covers them.
    std::int64_t CoveringLoss(const Move& move) {
        std::int64_t loss = 0;
        const NumberMask out = Bit(move.out);
        ForEachSubset(tickets_[move.ticket] & ~out, p_.T - 1, [&](NumberMask a) {
            const std::uint32_t set = t_.Rank(a | out);
            if (count_[set] == 1)
                ++loss;
        });
        work_ += perMove_ / 2;
        return loss;
    }
    std::int64_t CoveringGain(const Move& move) {
        std::int64_t gain = 0;
        const NumberMask in = Bit(move.in);
        ForEachSubset(tickets_[move.ticket] & ~Bit(move.out), p_.T - 1, [&](NumberMask a) {
            const std::uint32_t set = t_.Rank(a | in);
            if (count_[set] == 0)
                ++gain;
        });
        work_ += perMove_ / 2;
        return gain;
    }

    void Apply(const Move& move) {
        NumberMask& ticket = tickets_[move.ticket];
        const NumberMask moved = (ticket & ~Bit(move.out)) | Bit(move.in);
        if (symmetry_.Order() == 1) {
            ForSwapped(ticket, move.out, move.in, [&](std::uint32_t lost, std::uint32_t gained) {
                Lose(lost);
                Gain(gained);
            });
        } else {
            // Every image of the ticket moves with it, and the orbit's size may change.
            int& period = periods_[move.ticket];
            ForOrbit(ticket, period, [&](std::uint32_t set) { Lose(set); });
            members_ -= static_cast<size_t>(period);
            period = symmetry_.Period(moved);
            members_ += static_cast<size_t>(period);
            ForOrbit(moved, period, [&](std::uint32_t set) { Gain(set); });
        }
        ticket = moved;
        tabu_[move.ticket * static_cast<size_t>(p_.V) + static_cast<size_t>(move.out)] =
            steps_ + 4 + rng_.Below(8);
    }

    // Calls f(j, ticket, aim) for every image of a ticket one swap from meeting the set in T
    // numbers. `aim` is the set seen from the ticket's own place in its orbit: how many tickets
    // meet a set does not change under the symmetry, so ticket j prices the swaps of every image.
    template <typename F> void ForTicketsNear(NumberMask target, F&& f) const {
        for (std::uint32_t j = 0; j < tickets_.size(); ++j)
            for (int image = 0; image < periods_[j]; ++image) {
                const NumberMask aim = symmetry_.MapBack(target, image);
                if (std::popcount(tickets_[j] & aim) == p_.T - 1)
                    f(j, tickets_[j], aim);
            }
    }

    // A covering's step, all swaps of one ticket at once: what a swap loses depends on the ticket
    // and the number taken out, what it gains on the number taken out and the set's one number
    // outside the ticket, so one pass over the ticket's T-sets and (T-1)-sets prices every swap.
    // False when no ticket is one swap from meeting the set.
    bool CoveringStep(NumberMask target) {
        std::int64_t bestDelta = INT64_MIN;
        Move bestMove{};
        std::uint64_t ties = 0;
        std::array<std::int64_t, MaxWheelPool> delta{};
        // Tabu swaps only when there is nothing else.
        for (int pass = 0; pass < 2 && ties == 0; ++pass) {
            ForTicketsNear(target, [&](std::uint32_t j, NumberMask ticket, NumberMask aim) {
                const int in = std::countr_zero(aim & ~ticket);
                const bool tabu =
                    tabu_[j * static_cast<size_t>(p_.V) + static_cast<size_t>(in)] > steps_;
                if (tabu != (pass == 1))
                    return;
                const NumberMask outs = ticket & ~aim;
                for (NumberMask o = outs; o != 0; o &= o - 1)
                    delta[static_cast<size_t>(std::countr_zero(o))] = 0;
                ForEachSubset(ticket, p_.T, [&](NumberMask set) {
                    if (count_[t_.Rank(set)] == 1)
                        for (NumberMask o = set & outs; o != 0; o &= o - 1)
                            --delta[static_cast<size_t>(std::countr_zero(o))];
                });
                ForEachSubset(ticket, p_.T - 1, [&](NumberMask rest) {
                    if (count_[t_.Rank(rest | Bit(in))] == 0)
                        for (NumberMask o = outs & ~rest; o != 0; o &= o - 1)
                            ++delta[static_cast<size_t>(std::countr_zero(o))];
                });
                work_ += perMove_;
                for (NumberMask o = outs; o != 0; o &= o - 1) {
                    const int out = std::countr_zero(o);
                    const std::int64_t d = delta[static_cast<size_t>(out)];
                    if (d > bestDelta) {
                        bestDelta = d;
                        bestMove = {j, out, in};
                        ties = 1;
                    } else if (d == bestDelta && rng_.Below(++ties) == 0) {
                        bestMove = {j, out, in};
                    }
                }
            });
        }
        work_ += tickets_.size() + 1;
        if (ties == 0)
            return false;
        Apply(bestMove);
        return true;
    }

    void Step() {
        const std::uint32_t targetRank = uncovered_[rng_.Below(uncovered_.size())];
        const NumberMask target = t_.masks[targetRank];
        if (weighted_)
            for (int i = 0; i < symmetry_.Order(); ++i)
                weight_[t_.Rank(symmetry_.Map(target, i))] += 1;
        if (p_.M == p_.T) {
            if (!CoveringStep(target))
                MoveTowards(target);
            return;
        }
        moves_.clear();
        std::vector<Move> tabuMoves;
        ForTicketsNear(target, [&](std::uint32_t j, NumberMask ticket, NumberMask aim) {
            for (NumberMask outs = ticket & ~aim; outs != 0; outs &= outs - 1)
                for (NumberMask ins = aim & ~ticket; ins != 0; ins &= ins - 1) {
                    const Move move{j, std::countr_zero(outs), std::countr_zero(ins)};
                    if (tabu_[j * static_cast<size_t>(p_.V) + static_cast<size_t>(move.in)] >
                        steps_)
                        tabuMoves.push_back(move);
                    else
                        moves_.push_back(move);
                }
        });
        work_ += tickets_.size() + 1;
        if (moves_.empty())
            moves_ = tabuMoves;
        if (moves_.empty()) {
            MoveTowards(target);
            return;
        }
        if (p_.M != p_.T && moves_.size() > movesPerStep_) {
            for (size_t i = 0; i < movesPerStep_; ++i)
                std::swap(moves_[i], moves_[i + rng_.Below(moves_.size() - i)]);
            moves_.resize(movesPerStep_);
        }
        std::int64_t bestDelta = INT64_MIN;
        size_t best = 0;
        std::uint64_t ties = 0;
        // For a covering what a swap loses depends on the ticket and the number taken out
        // only, and the moves come grouped by both.
        std::int64_t loss = 0;
        std::uint32_t lossTicket = UINT32_MAX;
        int lossOut = -1;
        for (size_t i = 0; i < moves_.size(); ++i) {
            const Move& move = moves_[i];
            std::int64_t delta = 0;
            if (p_.M == p_.T) {
                if (move.ticket != lossTicket || move.out != lossOut) {
                    lossTicket = move.ticket;
                    lossOut = move.out;
                    loss = CoveringLoss(move);
                }
                delta = CoveringGain(move) - loss;
            } else {
                delta = Delta(move);
            }
            if (delta > bestDelta) {
                bestDelta = delta;
                best = i;
                ties = 1;
            } else if (delta == bestDelta && rng_.Below(++ties) == 0) {
                best = i;
            }
        }
        Apply(moves_[best]);
    }

    // No ticket is one swap from meeting the set: a random ticket takes one of its numbers.
    void MoveTowards(NumberMask target) {
        if (tickets_.empty())
            return;
        const auto j = static_cast<std::uint32_t>(rng_.Below(tickets_.size()));
        target = symmetry_.MapBack(
            target, static_cast<int>(rng_.Below(static_cast<std::uint64_t>(periods_[j]))));
        const NumberMask outs = tickets_[j] & ~target;
        const NumberMask ins = target & ~tickets_[j];
        if (outs != 0 && ins != 0)
            Apply({j, PickBit(outs), PickBit(ins)});
    }

    int PickBit(NumberMask mask) {
        const auto n = static_cast<std::uint64_t>(std::popcount(mask));
        for (std::uint64_t skip = rng_.Below(n); skip > 0; --skip)
            mask &= mask - 1;
        return std::countr_zero(mask);
    }

    // True once the walker has gone `stallLimit_` steps at its ticket count without lowering the
    // number of uncovered sets; `reset` starts the count again.
    bool Stalled(bool reset) {
        if (reset || uncovered_.size() < fewestUncovered_) {
            fewestUncovered_ = reset ? SIZE_MAX : uncovered_.size();
            improvedAt_ = steps_;
            return false;
        }
        return stallLimit_ > 0 && steps_ - improvedAt_ > stallLimit_;
    }

    const SetTable& t_;
    CoverProblem p_;
    // Sets' weights, grown by one each time a step aims at the set while it is uncovered; the
    // lottery steps count the weights of the sets a swap uncovers and covers.
    std::vector<std::uint32_t> weight_;
    bool weighted_ = false;
    // The first restart starts a twentieth of the first wheel's tickets below it; a walker
    // stalls after some steps per ticket of that wheel without progress. Both chosen on 4-sets
    // of 15 and 16 numbers, where going down one ticket at a time from the greedy wheel stalled
    // at 133 tickets (median of three seeds, 8 s) and these restarts reach 122.
    static constexpr size_t JumpDivisor = 20;
    static constexpr std::uint64_t MinStall = 30'000;
    static constexpr std::uint64_t GreedyWorkPerTicket = 100'000;
    static constexpr std::uint64_t StallPerTicket = 450;
    std::uint64_t stallLimit_ = 0;
    size_t fewestUncovered_ = SIZE_MAX;
    std::uint64_t improvedAt_ = 0;
    size_t jump_ = 0;
    bool restartFailed_ = false;
    Rng rng_;
    // The wheel: a ticket of each orbit, how many distinct images it has, and their total.
    Symmetry symmetry_;
    std::vector<Symmetry> symmetries_;
    std::vector<NumberMask> tickets_;
    std::vector<int> periods_;
    size_t members_ = 0;
    std::vector<std::uint32_t> count_;
    std::vector<std::uint32_t> uncovered_;
    std::vector<std::uint32_t> where_;
    std::vector<std::uint64_t> tabu_;
    std::vector<Move> moves_;
    std::vector<NumberMask> best_;
    size_t movesPerStep_ = 0;
    std::uint64_t perMove_ = 1;
    std::uint64_t perTicket_ = 1;
    std::uint64_t work_ = 0;
    std::uint64_t steps_ = 0;
    bool done_ = false;
    bool greedy_ = false;
    bool seenWheel_ = false;
    const std::chrono::steady_clock::time_point* deadline_ = nullptr;
    bool overtime_ = false;
};

} // namespace

std::unique_ptr<Searcher> MakeSwapWalker(const SetTable& table, std::uint64_t seed,
                                         const std::chrono::steady_clock::time_point* deadline) {
    auto walker = std::make_unique<Walker>(table, seed);
    walker->SetDeadline(deadline);
    return walker;
}

std::unique_ptr<Searcher> MakeOrbitWalker(const SetTable& table, std::uint64_t seed,
                                          const std::chrono::steady_clock::time_point* deadline,
                                          std::vector<Symmetry> symmetries) {
    auto walker = std::make_unique<Walker>(table, seed);
    walker->SetDeadline(deadline);
    walker->SetWeighted(true);
    walker->SearchOrbits(std::move(symmetries));
    return walker;
}

} // namespace tarvelo
