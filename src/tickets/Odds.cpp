#include "tickets/Odds.h"

#include "base/Combinatorics.h"
#include "base/CommandError.h"
#include "base/Random.h"
#include "tickets/Game.h"
#include "tickets/Messages.h"
#include "tickets/Tickets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>

namespace tarvelo {

namespace {

// Counts of draws: C(80, 20) times C(80, 20) still fits.
using Count = UInt128;

// C(n, k) for n <= 80 and k <= 20, looked up: the walk over the splits asks for one at every
// step. At most C(80, 20), which fits 64 bits.
class Binomials {
  public:
    Binomials() {
        for (int n = 0; n <= 80; ++n)
            for (int k = 0; k <= 20; ++k)
                table_[n][k] = Binomial(n, k);
    }
    std::uint64_t operator()(int n, int k) const {
        return n < 0 || k < 0 || k > n || k > 20 ? 0 : table_[n][k];
    }

  private:
    std::uint64_t table_[81][21]{};
};

const Binomials& Choose() {
    static const Binomials table;
    return table;
}

long double Ratio(Count part, Count whole) {
    return static_cast<long double>(part) / static_cast<long double>(whole);
}

// Numbers with the same holders form a group: only how many of a draw fall in each group counts.
struct Group {
    int Size = 0;
    std::vector<std::uint32_t> Bets; // the bets holding every number of the group
};

template <typename HeldBy> std::vector<Group> GroupNumbers(int highest, HeldBy heldBy) {
    std::map<std::vector<std::uint32_t>, int> index;
    std::vector<Group> groups;
    for (int x = 1; x <= highest; ++x) {
        std::vector<std::uint32_t> holders = heldBy(x);
        const auto [it, added] = index.try_emplace(holders, static_cast<int>(groups.size()));
        if (added)
            groups.push_back({0, std::move(holders)});
        ++groups[static_cast<size_t>(it->second)].Size;
    }
    return groups;
}

// How many splits of `drawn` numbers over the groups there are (as a double: only compared).
double SplitCount(const std::vector<Group>& groups, int drawn) {
    std::vector<double> ways(static_cast<size_t>(drawn) + 1, 0);
    ways[0] = 1;
    for (const Group& g : groups) {
        std::vector<double> next(ways.size(), 0);
        for (int k = 0; k <= drawn; ++k)
            for (int x = 0; x <= std::min(g.Size, k); ++x)
                next[static_cast<size_t>(k)] += ways[static_cast<size_t>(k - x)];
        ways = std::move(next);
    }
    return ways[static_cast<size_t>(drawn)];
}

// Calls visit(matches, weight) for every split of `drawn` numbers over the groups, `matches`
// holding each bet's matches and `weight` the number of draws with that split.
template <typename Visit> class SplitWalker {
  public:
    SplitWalker(const std::vector<Group>& groups, int drawn, size_t bets, Visit& visit)
        : groups_(groups), drawn_(drawn), matches_(bets, 0), visit_(visit) {
        room_.assign(groups.size() + 1, 0);
        for (size_t c = groups.size(); c-- > 0;)
            room_[c] = room_[c + 1] + groups[c].Size;
    }
    void Run() { Walk(0, drawn_, 1); }

  private:
    void Walk(size_t c, int left, std::uint64_t weight) {
        if (c == groups_.size()) {
            visit_(matches_.data(), weight);
            return;
        }
        const Group& g = groups_[c];
        const int low = std::max(0, left - room_[c + 1]);
        const int high = std::min(g.Size, left);
        for (int x = low; x <= high; ++x) {
            if (x > 0)
                for (std::uint32_t b : g.Bets)
                    matches_[b] += static_cast<std::uint8_t>(x == low ? x : 1);
            Walk(c + 1, left - x, weight * Choose()(g.Size, x));
        }
        // Undo what this group added (x ended at `high`).
        if (high > 0)
            for (std::uint32_t b : g.Bets)
                matches_[b] -= static_cast<std::uint8_t>(high);
    }

    const std::vector<Group>& groups_;
    int drawn_;
    std::vector<int> room_;
    std::vector<std::uint8_t> matches_;
    Visit& visit_;
};

// How many splits of `drawn` main and `bonus` bonus numbers over the groups there are.
double BonusSplitCount(const std::vector<Group>& groups, int drawn, int bonus) {
    const size_t width = static_cast<size_t>(bonus) + 1;
    std::vector<double> ways((static_cast<size_t>(drawn) + 1) * width, 0);
    ways[0] = 1;
    for (const Group& g : groups) {
        std::vector<double> next(ways.size(), 0);
        for (int k = 0; k <= drawn; ++k)
            for (int l = 0; l <= bonus; ++l)
                for (int x = 0; x <= std::min(g.Size, k); ++x)
                    for (int y = 0; y <= std::min(g.Size - x, l); ++y)
                        next[static_cast<size_t>(k) * width + static_cast<size_t>(l)] +=
                            ways[static_cast<size_t>(k - x) * width + static_cast<size_t>(l - y)];
        ways = std::move(next);
    }
    return ways.back();
}

// SplitWalker for a draw of main numbers followed by bonus numbers from the same pool: each
// group takes x main and y bonus numbers, C(size, x) C(size - x, y) draws, and visit(matches,
// bonusMatches, weight) sees every split.
template <typename Visit> class BonusSplitWalker {
  public:
    BonusSplitWalker(const std::vector<Group>& groups, int drawn, int bonus, size_t bets,
                     Visit& visit)
        : groups_(groups), drawn_(drawn), bonus_(bonus), matches_(bets, 0), bonusMatches_(bets, 0),
          visit_(visit) {
        room_.assign(groups.size() + 1, 0);
        for (size_t c = groups.size(); c-- > 0;)
            room_[c] = room_[c + 1] + groups[c].Size;
    }
    void Run() { Walk(0, drawn_, bonus_, 1); }

  private:
    void Walk(size_t c, int left, int bonusLeft, std::uint64_t weight) {
        if (c == groups_.size()) {
            visit_(matches_.data(), bonusMatches_.data(), weight);
            return;
        }
        const Group& g = groups_[c];
        const int after = room_[c + 1];
        for (int x = std::max(0, left - after); x <= std::min(g.Size, left); ++x) {
            const int yLow = std::max(0, left - x + bonusLeft - after);
            const int yHigh = std::min(g.Size - x, bonusLeft);
            for (int y = yLow; y <= yHigh; ++y) {
                for (std::uint32_t b : g.Bets) {
                    matches_[b] += static_cast<std::uint8_t>(x);
                    bonusMatches_[b] += static_cast<std::uint8_t>(y);
                }
                Walk(c + 1, left - x, bonusLeft - y,
                     weight * Choose()(g.Size, x) * Choose()(g.Size - x, y));
                for (std::uint32_t b : g.Bets) {
                    matches_[b] -= static_cast<std::uint8_t>(x);
                    bonusMatches_[b] -= static_cast<std::uint8_t>(y);
                }
            }
        }
    }

    const std::vector<Group>& groups_;
    int drawn_;
    int bonus_;
    std::vector<int> room_;
    std::vector<std::uint8_t> matches_;
    std::vector<std::uint8_t> bonusMatches_;
    Visit& visit_;
};

// The second pool's draws, reduced to the distinct vectors of the bets' second-pool matches.
struct SecondPatterns {
    std::vector<std::uint8_t> Matches; // pattern q's matches of bet b at q * bets + b
    std::vector<std::uint64_t> Weight; // draws with pattern q
    std::uint64_t Total = 1;
};

SecondPatterns FindSecondPatterns(const GameProfile& game, std::span<const Bet> bets) {
    SecondPatterns patterns;
    if (!game.HasSecond()) {
        patterns.Matches.assign(bets.size(), 0);
        patterns.Weight.push_back(1);
        return patterns;
    }
    const std::vector<Group> groups = GroupNumbers(game.N2, [&](int x) {
        std::vector<std::uint32_t> holders;
        for (size_t b = 0; b < bets.size(); ++b)
            if (bets[b].Second.Contains(x))
                holders.push_back(static_cast<std::uint32_t>(b));
        return holders;
    });
    std::map<std::vector<std::uint8_t>, std::uint64_t> found;
    auto visit = [&](const std::uint8_t* matches, std::uint64_t weight) {
        found[std::vector<std::uint8_t>(matches, matches + bets.size())] += weight;
    };
    SplitWalker walker(groups, game.K2, bets.size(), visit);
    walker.Run();
    for (const auto& [matches, weight] : found) {
        patterns.Matches.insert(patterns.Matches.end(), matches.begin(), matches.end());
        patterns.Weight.push_back(weight);
    }
    patterns.Total = Choose()(game.N2, game.K2);
    return patterns;
}

// Scores the bets for one case of the main pool against every second-pool pattern.
class Scorer {
  public:
    Scorer(const GameProfile& game, std::span<const Bet> bets, const SecondPatterns& second,
           const std::vector<double>& single, const std::vector<double>& values, bool withReturn,
           double maxMixture)
        : maxMixture_(maxMixture), bets_(bets.size()), tiers_(game.Tiers.size()),
          stride_(game.Extra() + 1), second_(second), withReturn_(withReturn),
          hits_(game.Tiers.size() + 1, 0) {
        for (int m = 0; m <= game.Pick; ++m)
            for (int j = 0; j <= game.Extra(); ++j)
                tierOf_.push_back(static_cast<std::uint8_t>(game.TierOf(m, j)));
        for (double v : values)
            kopecks_.push_back(std::llround(v * 100));
        kopecks_.push_back(0);
        for (size_t t = 0; t < tiers_; ++t) {
            const PrizeTier& tier = game.Tiers[t];
            multiplied_.push_back(tier.Multiplied);
            baseKopecks_.push_back(tier.AmountUnits);
            mixing_ = mixing_ || (withReturn && tier.Multiplied);
            shared_.push_back(tier.Shared);
            amount_.push_back(tier.Amount);
            lambda_.push_back(game.TicketsSold * single[t]);
            value_.push_back(values[t]);
        }
        sharedTotals_.resize(tiers_);
        for (size_t v = 0; v < game.MultiplierValues.size(); ++v)
            multiplier_.emplace_back(game.MultiplierValues[v], game.MultiplierChances[v]);
        byRank_ = TiersBestFirst(game, values);
        byRank_.push_back(tiers_);
        rankOf_.assign(tiers_ + 1, 0);
        for (size_t r = 0; r <= tiers_; ++r)
            rankOf_[byRank_[r]] = static_cast<std::uint8_t>(r);
        Best.assign(tiers_ + 1, 0);
        Winners.assign(tiers_ + 1, 0);
        Correction.assign(tiers_ + 1, 0);
    }

    // `best` receives the weight of each best tier; Winners and Return always accumulate here.
    // `bonus`: the bets' matches of the bonus numbers, in place of the second pool's patterns.
    void Score(const std::uint8_t* matches, Count weight, Count* best,
               const std::uint8_t* bonus = nullptr) {
        const size_t patterns = bonus ? 1 : second_.Weight.size();
        for (size_t q = 0; q < patterns; ++q) {
            const std::uint8_t* j = bonus ? bonus : second_.Matches.data() + q * bets_;
            std::uint8_t top = static_cast<std::uint8_t>(tiers_);
            for (size_t b = 0; b < bets_; ++b) {
                const std::uint8_t t = tierOf_[static_cast<size_t>(matches[b]) * stride_ + j[b]];
                ++hits_[t];
                top = std::min(top, rankOf_[t]);
            }
            const Count w = bonus ? weight : weight * second_.Weight[q];
            best[byRank_[top]] += w;
            // 100,000 bets of the largest prize pass 64 bits.
            Count total = 0;
            Count meanPart = 0; // of the multiplied prizes at the multiplier's mean
            pending_.clear();
            for (size_t t = 0; t < tiers_; ++t) {
                if (hits_[t] != 0) {
                    Winners[t] += w * hits_[t];
                    if (mixing_ && multiplied_[t]) {
                        meanPart += Count{static_cast<std::uint64_t>(kopecks_[t])} * hits_[t];
                        pending_.insert(pending_.end(), hits_[t], baseKopecks_[t]);
                    }
                    if (shared_[t] && hits_[t] > 1) {
                        // The set's own winners share the tier with each other too.
                        const auto& [kopecks, correction] = SharedKopecks(t, hits_[t]);
                        total += Count{static_cast<std::uint64_t>(kopecks)};
                        Correction[t] += static_cast<long double>(w) * correction;
                    } else {
                        total += Count{static_cast<std::uint64_t>(kopecks_[t])} * hits_[t];
                    }
                    hits_[t] = 0;
                }
            }
            hits_[tiers_] = 0;
            if (withReturn_)
                Return[total] += w;
            if (mixing_)
                Mix(total - meanPart, w);
        }
    }

    // Whether the law of the winnings holds the multiplier drawn for every play exactly (its
    // values mixed per winning bet) rather than at its mean.
    bool Mixed() const { return mixing_; }
    // The law of the winnings with the multiplier mixed in, as weights of cases.
    std::map<Count, long double> MixedReturn;

    std::vector<Count> Best;
    std::vector<Count> Winners;
    // Per tier, the sum over cases of weight x (what its h winning bets bring together less h
    // times what one brings alone): 0 unless several of the set's bets win one shared tier.
    std::vector<long double> Correction = std::vector<long double>(64, 0);
    std::map<Count, Count> Return;

    // Paid and Expected from the weights of all cases.
    void Finish(SetOdds& odds, Count total) const {
        odds.Paid.clear();
        odds.Expected = 0;
        for (size_t t = 0; t < tiers_; ++t) {
            const double paid =
                odds.Winners[t] * value_[t] +
                static_cast<double>(Correction[t] / static_cast<long double>(total));
            odds.Paid.push_back(paid);
            odds.Expected += paid;
        }
    }

  private:
    // The law of one case's winnings: `base` from the prizes no multiplier touches, and each
    // pending multiplied prize times its own multiplier, drawn independently for every play. The
    // law of the pending prizes alone is found once for each set of them.
    void Mix(Count base, Count weight) {
        auto [known, added] = mixtures_.try_emplace(pending_);
        std::vector<std::pair<Count, long double>>& mixture = known->second;
        if (added) {
            mixture.assign(1, {Count{0}, 1.0L});
            for (const std::int64_t amount : pending_) {
                next_.clear();
                for (const auto& [sum, chance] : mixture)
                    for (const auto& [value, p] : multiplier_)
                        next_.emplace_back(sum + Count{static_cast<std::uint64_t>(std::llround(
                                                     static_cast<double>(amount) * value))},
                                           chance * static_cast<long double>(p));
                mixWork_ += static_cast<double>(next_.size());
                std::sort(next_.begin(), next_.end(),
                          [](const auto& x, const auto& y) { return x.first < y.first; });
                mixture.clear();
                for (const auto& entry : next_)
                    if (!mixture.empty() && mixture.back().first == entry.first)
                        mixture.back().second += entry.second;
                    else
                        mixture.push_back(entry);
            }
        }
        mixWork_ += static_cast<double>(mixture.size());
        // Beyond the budget the law keeps the multiplier's mean, as the report then says.
        if (mixWork_ > maxMixture_) {
            mixing_ = false;
            MixedReturn.clear();
            mixtures_.clear();
            return;
        }
        const long double w = static_cast<long double>(weight);
        for (const auto& [sum, chance] : mixture)
            MixedReturn[base + sum] += w * chance;
    }

    // (the kopecks, the correction) of h winning bets of tier t, found once for each h.
    const std::pair<std::int64_t, double>& SharedKopecks(size_t t, std::uint32_t h) {
        auto& known = sharedTotals_[t];
        const auto found = known.find(h);
        if (found != known.end())
            return found->second;
        const double together = SharedTotal(amount_[t], static_cast<int>(h), lambda_[t]);
        return known[h] = {std::llround(together * 100), together - h * value_[t]};
    }

    double maxMixture_;
    size_t bets_;
    size_t tiers_;
    size_t stride_;
    const SecondPatterns& second_;
    bool withReturn_;
    std::vector<std::uint8_t> tierOf_;
    std::vector<std::uint8_t> rankOf_;
    std::vector<size_t> byRank_;
    std::vector<std::int64_t> kopecks_;
    std::vector<std::uint32_t> hits_;
    std::vector<bool> shared_;
    std::vector<double> amount_;
    std::vector<double> lambda_;
    std::vector<double> value_;
    std::vector<std::map<std::uint32_t, std::pair<std::int64_t, double>>> sharedTotals_;
    // The multiplier drawn for every play, when the law of the winnings mixes it in.
    bool mixing_ = false;
    std::vector<bool> multiplied_;
    std::vector<std::int64_t> baseKopecks_;
    std::vector<std::pair<double, double>> multiplier_; // (value, chance)
    std::vector<std::int64_t> pending_;
    std::map<std::vector<std::int64_t>, std::vector<std::pair<Count, long double>>> mixtures_;
    std::vector<std::pair<Count, long double>> next_;
    double mixWork_ = 0;
};

// Calls the settings' progress every so many cases and stops the computation when it says so.
class ProgressCounter {
  public:
    // `perCase`: the bet scorings of one case, so that reports come about every few
    // milliseconds however large a case is.
    ProgressCounter(const OddsSettings& settings, std::uint64_t total, double perCase)
        : progress_(settings.Progress), total_(total),
          every_(
              static_cast<std::uint64_t>(std::clamp(4e6 / std::max(perCase, 1.0), 1.0, 4096.0))) {}
    void Step() {
        if (++done_ % every_ == 0 && progress_ && !progress_(done_, total_))
            throw CommandError(OddsCancelledMessage);
    }
    // The end, reported whatever the count, so that a shown progress can close.
    void Finish() {
        if (progress_)
            progress_(total_, total_);
    }

  private:
    const std::function<bool(std::uint64_t, std::uint64_t)>& progress_;
    std::uint64_t total_;
    std::uint64_t every_;
    std::uint64_t done_ = 0;
};

// K of the numbers 1..N at random into `draw`, `field` holding 1..N in some order.
void RandomDraw(std::mt19937_64& generator, std::vector<int>& field, int k, NumberBits& draw) {
    draw = NumberBits{};
    const int n = static_cast<int>(field.size());
    for (int i = 0; i < k; ++i) {
        const size_t pick =
            static_cast<size_t>(i) + UniformBelow(generator, static_cast<std::uint64_t>(n - i));
        std::swap(field[static_cast<size_t>(i)], field[pick]);
        draw.Add(field[static_cast<size_t>(i)]);
    }
}

// Every K-subset of 1..N as a mask, in order.
template <typename Visit>
void EveryDraw(int k, int n, int from, NumberBits mask, int left, Visit& visit) {
    if (left == 0) {
        visit(mask);
        return;
    }
    for (int x = from; x <= n - left + 1; ++x) {
        NumberBits next = mask;
        next.Add(x);
        EveryDraw(k, n, x + 1, next, left - 1, visit);
    }
}

// Every draw of main numbers and then bonus ones from the rest, as two masks.
template <typename Visit> void EveryBonusDraw(const GameProfile& game, Visit& visit) {
    auto withBonus = [&](const NumberBits& main) {
        std::vector<int> rest;
        for (int x = 1; x <= game.N; ++x)
            if (!main.Contains(x))
                rest.push_back(x);
        auto bonusVisit = [&](const NumberBits& chosen) {
            NumberBits bonus;
            for (int i = 1; i <= static_cast<int>(rest.size()); ++i)
                if (chosen.Contains(i))
                    bonus.Add(rest[static_cast<size_t>(i - 1)]);
            visit(main, bonus);
        };
        EveryDraw(game.Bonus, static_cast<int>(rest.size()), 1, NumberBits{}, game.Bonus,
                  bonusVisit);
    };
    EveryDraw(game.K, game.N, 1, NumberBits{}, game.K, withBonus);
}

// The exact law of the set's best tier and the expected winners of each tier, from their counts
// over `total` cases; the last tier, no prize, takes the bets that won none.
void SetExactBest(SetOdds& odds, const std::vector<Count>& best, std::vector<Count>& winners,
                  size_t bets, Count total) {
    const size_t tiers = best.size() - 1;
    Count losing = Count{bets} * total;
    for (size_t t = 0; t < tiers; ++t)
        losing -= winners[t];
    winners[tiers] = losing;
    for (size_t t = 0; t <= tiers; ++t) {
        odds.Best.push_back(static_cast<double>(Ratio(best[t], total)));
        odds.Winners.push_back(static_cast<double>(Ratio(winners[t], total)));
    }
    odds.Any = static_cast<double>(Ratio(total - best[tiers], total));
}

// How many draws a simulation takes: as many as the budget of work affords for these bets,
// within its bounds; a set for which even the fewest would outrun it is refused with the sizes.
std::uint64_t SimulatedDrawCount(const OddsSettings& settings, size_t bets, double work) {
    const double affordable =
        std::floor(settings.MaxExactWork / std::max(1.0, static_cast<double>(bets)));
    const std::uint64_t count = settings.SimulatedDraws > 0
                                    ? settings.SimulatedDraws
                                    : static_cast<std::uint64_t>(std::min(
                                          affordable, static_cast<double>(MaxSimulatedDraws)));
    if (count < MinSimulatedDraws)
        throw CommandError(
            OddsTooLargeMessage(bets, work, settings.MaxExactWork, count, MinSimulatedDraws));
    return count;
}

// The simulated law of the set's best tier, each share with its standard error. Every bet wins
// a tier with the single-bet probability, whatever the others hold, so the expected winners
// are exact all the same.
void SetSimulatedBest(SetOdds& odds, const std::vector<Count>& best,
                      const std::vector<double>& single, double betCount, std::uint64_t count) {
    const size_t tiers = best.size() - 1;
    const double n = static_cast<double>(count);
    for (size_t t = 0; t <= tiers; ++t) {
        const double p = static_cast<double>(best[t]) / n;
        odds.Best.push_back(p);
        odds.BestCount.push_back(static_cast<std::uint64_t>(best[t]));
        odds.BestError[t] = std::sqrt(p * (1 - p) / n);
        odds.Winners.push_back(single[t] * betCount);
    }
    odds.Any = 1 - odds.Best[tiers];
    odds.AnyError = odds.BestError[tiers];
}

// The numbers 1..highest grouped by which bets hold them in the main pool or the second one.
std::vector<Group> GroupsOfBets(int highest, std::span<const Bet> bets, bool second) {
    return GroupNumbers(highest, [&](int x) {
        std::vector<std::uint32_t> holders;
        for (size_t b = 0; b < bets.size(); ++b)
            if ((second ? bets[b].Second : bets[b].Main).Contains(x))
                holders.push_back(static_cast<std::uint32_t>(b));
        return holders;
    });
}

// How the chances of a set of bets in a game without bonus numbers are counted, and what
// counting them exactly would cost.
struct OddsPlan {
    std::vector<Group> Groups;
    double Splits = 0;
    bool ByDraws = false; // every draw of the main pool, not every split over the groups
    SecondPatterns Second;
    double Work = 0; // bet scorings of the exact count
    bool Exact = false;
};

OddsPlan PlanOdds(const GameProfile& game, std::span<const Bet> bets,
                  const OddsSettings& settings) {
    const double betCount = static_cast<double>(bets.size());
    OddsPlan plan;
    plan.Groups = GroupsOfBets(game.N, bets, false);
    plan.Splits = SplitCount(plan.Groups, game.K);
    const double draws = static_cast<double>(Choose()(game.N, game.K));
    // Scoring a whole draw by masks costs less than walking the groups to a split.
    plan.ByDraws = settings.Method == OddsMethod::AllDraws ||
                   (settings.Method == OddsMethod::Auto && draws <= 1.5 * plan.Splits);
    const double cases = plan.ByDraws ? draws : plan.Splits;

    // The second pool's patterns, only where the exact methods could use them: finding them
    // walks every split of the second pool over its groups and keeps one byte a bet for each.
    double secondSplits = 1;
    if (game.HasSecond())
        secondSplits = SplitCount(GroupsOfBets(game.N2, bets, true), game.K2);
    const bool forced =
        settings.Method == OddsMethod::AllDraws || settings.Method == OddsMethod::Groups;
    // The patterns are gathered in a map and then copied out flat: twice their bytes at once.
    const double patternBytes = 2 * secondSplits * betCount;
    const bool patternsFit =
        patternBytes <= settings.MaxPatternBytes && patternBytes <= settings.MaxExactWork;
    plan.Work = cases * betCount * secondSplits;
    if (forced || (settings.Method == OddsMethod::Auto && patternsFit)) {
        plan.Second = FindSecondPatterns(game, bets);
        plan.Work = cases * betCount * static_cast<double>(plan.Second.Weight.size());
    }
    plan.Exact = settings.Method == OddsMethod::Auto
                     ? patternsFit && plan.Work <= settings.MaxExactWork
                     : settings.Method != OddsMethod::Simulation;
    return plan;
}

// Every draw, or every split over the groups, of the main pool against every pattern of the
// second pool; returns the count of all draws of both pools.
Count CountExactly(const GameProfile& game, std::span<const Bet> bets, const OddsSettings& settings,
                   const OddsPlan& plan, Scorer& scorer, SetOdds& odds) {
    const double perCase =
        static_cast<double>(bets.size()) * static_cast<double>(plan.Second.Weight.size());
    odds.SecondDraws = plan.Second.Total;
    std::vector<std::uint8_t> matches(bets.size());
    if (plan.ByDraws) {
        odds.Method = OddsMethod::AllDraws;
        odds.Cases = Choose()(game.N, game.K);
        ProgressCounter progress(settings, odds.Cases, perCase);
        auto visit = [&](const NumberBits& draw) {
            CountMatches(draw, bets.data(), bets.size(), false, matches.data());
            scorer.Score(matches.data(), 1, scorer.Best.data());
            progress.Step();
        };
        EveryDraw(game.K, game.N, 1, NumberBits{}, game.K, visit);
        progress.Finish();
    } else {
        odds.Method = OddsMethod::Groups;
        odds.Cases = static_cast<std::uint64_t>(plan.Splits);
        odds.Groups = static_cast<int>(plan.Groups.size());
        ProgressCounter progress(settings, odds.Cases, perCase);
        auto visit = [&](const std::uint8_t* m, std::uint64_t weight) {
            scorer.Score(m, weight, scorer.Best.data());
            progress.Step();
        };
        SplitWalker walker(plan.Groups, game.K, bets.size(), visit);
        walker.Run();
        progress.Finish();
    }
    const Count total = Count{Choose()(game.N, game.K)} * plan.Second.Total;
    SetExactBest(odds, scorer.Best, scorer.Winners, bets.size(), total);
    return total;
}

// Seeded random draws of both pools, each scoring every bet once, so that the cost is the bets
// alone and the memory one byte a bet. `drawn` is the scorer's one second-pool pattern, which
// each draw refills. Returns the count of simulated draws.
Count Simulate(const GameProfile& game, std::span<const Bet> bets, const OddsSettings& settings,
               const std::vector<double>& single, double work, SecondPatterns& drawn,
               Scorer& scorer, SetOdds& odds) {
    const double betCount = static_cast<double>(bets.size());
    odds.Method = OddsMethod::Simulation;
    odds.ExactWork = work;
    const std::uint64_t count = SimulatedDrawCount(settings, bets.size(), work);
    odds.Cases = count;
    std::mt19937_64 generator = RunGenerator(settings.Seed, 0);
    std::vector<int> field(static_cast<size_t>(game.N));
    std::iota(field.begin(), field.end(), 1);
    std::vector<int> field2(static_cast<size_t>(game.N2));
    std::iota(field2.begin(), field2.end(), 1);
    std::vector<std::uint8_t> matches(bets.size());
    ProgressCounter progress(settings, count, betCount);
    NumberBits draw;
    NumberBits draw2;
    for (std::uint64_t s = 0; s < count; ++s) {
        RandomDraw(generator, field, game.K, draw);
        CountMatches(draw, bets.data(), bets.size(), false, matches.data());
        if (game.HasSecond()) {
            RandomDraw(generator, field2, game.K2, draw2);
            CountMatches(draw2, bets.data(), bets.size(), true, drawn.Matches.data());
        }
        scorer.Score(matches.data(), 1, scorer.Best.data());
        progress.Step();
    }
    progress.Finish();
    SetSimulatedBest(odds, scorer.Best, single, betCount, count);
    return Count{count};
}

// The set's winnings in one draw as (amount, probability), from the scorer's counts of them.
void SetReturnLaw(SetOdds& odds, const Scorer& scorer, Count total) {
    odds.MultiplierExact = scorer.Mixed();
    if (scorer.Mixed()) {
        for (const auto& [kopecks, weight] : scorer.MixedReturn)
            odds.ReturnLaw.emplace_back(
                static_cast<double>(kopecks) / 100,
                static_cast<double>(weight / static_cast<long double>(total)));
        return;
    }
    for (const auto& [kopecks, weight] : scorer.Return)
        odds.ReturnLaw.emplace_back(static_cast<double>(kopecks) / 100,
                                    static_cast<double>(Ratio(weight, total)));
}

// Every draw of main and bonus numbers, one by one.
void ScoreEveryBonusDraw(const GameProfile& game, std::span<const Bet> bets,
                         const OddsSettings& settings, std::uint64_t cases, Scorer& scorer) {
    const double betCount = static_cast<double>(bets.size());
    std::vector<std::uint8_t> matches(bets.size());
    std::vector<std::uint8_t> bonusMatches(bets.size());
    ProgressCounter progress(settings, cases, betCount);
    auto visit = [&](const NumberBits& main, const NumberBits& bonus) {
        CountMatches(main, bets.data(), bets.size(), false, matches.data());
        CountMatches(bonus, bets.data(), bets.size(), false, bonusMatches.data());
        scorer.Score(matches.data(), 1, scorer.Best.data(), bonusMatches.data());
        progress.Step();
    };
    EveryBonusDraw(game, visit);
    progress.Finish();
}

// The bets' groups, split between the main and the bonus numbers.
void ScoreBonusSplits(const GameProfile& game, std::span<const Bet> bets,
                      const std::vector<Group>& groups, const OddsSettings& settings,
                      std::uint64_t cases, Scorer& scorer) {
    const double betCount = static_cast<double>(bets.size());
    ProgressCounter progress(settings, cases, betCount);
    auto visit = [&](const std::uint8_t* m, const std::uint8_t* j, std::uint64_t weight) {
        scorer.Score(m, weight, scorer.Best.data(), j);
        progress.Step();
    };
    BonusSplitWalker walker(groups, game.K, game.Bonus, bets.size(), visit);
    walker.Run();
    progress.Finish();
}

// `count` seeded draws of main and bonus numbers.
void ScoreSimulatedBonusDraws(const GameProfile& game, std::span<const Bet> bets,
                              const OddsSettings& settings, std::uint64_t count, Scorer& scorer) {
    const double betCount = static_cast<double>(bets.size());
    std::vector<std::uint8_t> matches(bets.size());
    std::vector<std::uint8_t> bonusMatches(bets.size());
    std::mt19937_64 generator = RunGenerator(settings.Seed, 0);
    std::vector<int> field(static_cast<size_t>(game.N));
    std::iota(field.begin(), field.end(), 1);
    ProgressCounter progress(settings, count, betCount);
    for (std::uint64_t s = 0; s < count; ++s) {
        // The first K of a partial shuffle are the main numbers, the next ones the bonus.
        NumberBits main;
        NumberBits bonus;
        const int n = game.N;
        for (int i = 0; i < game.K + game.Bonus; ++i) {
            const size_t pick =
                static_cast<size_t>(i) + UniformBelow(generator, static_cast<std::uint64_t>(n - i));
            std::swap(field[static_cast<size_t>(i)], field[pick]);
            (i < game.K ? main : bonus).Add(field[static_cast<size_t>(i)]);
        }
        CountMatches(main, bets.data(), bets.size(), false, matches.data());
        CountMatches(bonus, bets.data(), bets.size(), false, bonusMatches.data());
        scorer.Score(matches.data(), 1, scorer.Best.data(), bonusMatches.data());
        progress.Step();
    }
    progress.Finish();
}

// ComputeOdds for a game whose bonus numbers come from the main pool: a draw is K main numbers
// and then `Bonus` more of the rest, and a bet's tier depends on its matches of each.
SetOdds ComputeBonusOdds(const GameProfile& game, std::span<const Bet> bets,
                         const OddsSettings& settings, const std::vector<double>& single,
                         const std::vector<double>& values) {
    const size_t tiers = game.Tiers.size();
    const double betCount = static_cast<double>(bets.size());
    const std::vector<Group> groups = GroupsOfBets(game.N, bets, false);
    const double splits = BonusSplitCount(groups, game.K, game.Bonus);
    const Count drawCount = Count{Choose()(game.N, game.K)} * Choose()(game.N - game.K, game.Bonus);
    const double draws = static_cast<double>(drawCount);
    const bool byDraws = settings.Method == OddsMethod::AllDraws ||
                         (settings.Method == OddsMethod::Auto && draws <= 1.5 * splits);
    const double cases = byDraws ? draws : splits;
    const double work = cases * betCount;
    const bool exact = settings.Method == OddsMethod::Auto
                           ? work <= settings.MaxExactWork
                           : settings.Method != OddsMethod::Simulation;

    SetOdds odds;
    odds.BestError.assign(tiers + 1, 0);
    SecondPatterns none;
    none.Matches.assign(bets.size(), 0);
    none.Weight.push_back(1);
    Scorer scorer(game, bets, none, single, values, settings.WithReturnLaw,
                  settings.MaxMixturePairs);
    Count total = 0;
    if (exact) {
        total = drawCount;
        if (byDraws) {
            odds.Method = OddsMethod::AllDraws;
            odds.Cases = static_cast<std::uint64_t>(drawCount);
            ScoreEveryBonusDraw(game, bets, settings, odds.Cases, scorer);
        } else {
            odds.Method = OddsMethod::Groups;
            odds.Cases = static_cast<std::uint64_t>(splits);
            odds.Groups = static_cast<int>(groups.size());
            ScoreBonusSplits(game, bets, groups, settings, odds.Cases, scorer);
        }
        SetExactBest(odds, scorer.Best, scorer.Winners, bets.size(), total);
    } else {
        odds.Method = OddsMethod::Simulation;
        odds.ExactWork = work;
        const std::uint64_t count = SimulatedDrawCount(settings, bets.size(), work);
        odds.Cases = count;
        ScoreSimulatedBonusDraws(game, bets, settings, count, scorer);
        SetSimulatedBest(odds, scorer.Best, single, betCount, count);
        total = Count{count};
    }
    scorer.Finish(odds, total);
    SetReturnLaw(odds, scorer, total);
    return odds;
}

} // namespace

std::vector<double> SingleBetLaw(const GameProfile& game) {
    const Binomials& c = Choose();
    std::vector<Count> counts(game.Tiers.size() + 1, 0);
    if (game.HasBonus()) {
        // Of the bet's numbers, m among the main ones, j among the bonus ones, the rest among
        // the others: three-way hypergeometric.
        const int others = game.N - game.K - game.Bonus;
        for (int m = 0; m <= std::min(game.Pick, game.K); ++m)
            for (int j = 0; j <= std::min(game.Pick - m, game.Bonus); ++j)
                counts[static_cast<size_t>(game.TierOf(m, j))] +=
                    Count{c(game.K, m)} * c(game.Bonus, j) * c(others, game.Pick - m - j);
        const Count total = c(game.N, game.Pick);
        std::vector<double> law;
        for (Count part : counts)
            law.push_back(static_cast<double>(Ratio(part, total)));
        return law;
    }
    for (int m = 0; m <= game.Pick; ++m) {
        const Count main = Count{c(game.K, m)} * c(game.N - game.K, game.Pick - m);
        for (int j = 0; j <= game.K2; ++j) {
            const Count second =
                game.HasSecond() ? Count{c(game.K2, j)} * c(game.N2 - game.K2, game.K2 - j) : 1;
            counts[static_cast<size_t>(game.TierOf(m, j))] += main * second;
        }
    }
    const Count total = Count{c(game.N, game.Pick)} * (game.HasSecond() ? c(game.N2, game.K2) : 1);
    std::vector<double> law;
    for (Count part : counts)
        law.push_back(static_cast<double>(Ratio(part, total)));
    return law;
}

double ExpectedShare(double lambda) {
    return lambda < 1e-12 ? 1 - lambda / 2 : -std::expm1(-lambda) / lambda;
}

double SharedTotal(double amount, int h, double lambda) {
    if (h <= 1)
        return h == 1 ? amount * ExpectedShare(lambda) : 0;
    if (lambda < 1e-12)
        return amount;
    // E[1 / (h + X)] summed over the Poisson terms that matter, each from its logarithm so that
    // a large lambda neither underflows nor loses the terms far from zero.
    const double spread = 40 * std::sqrt(lambda) + 40;
    const double from = std::max(0.0, std::floor(lambda - spread));
    const double to = std::ceil(lambda + spread);
    const double logLambda = std::log(lambda);
    double mean = 0;
    for (double x = from; x <= to; ++x)
        mean += std::exp(x * logLambda - lambda - std::lgamma(x + 1)) / (h + x);
    return std::min(amount, amount * h * mean);
}

std::vector<double> TierValues(const GameProfile& game, const std::vector<double>& single) {
    std::vector<double> values;
    for (size_t t = 0; t < game.Tiers.size(); ++t) {
        const PrizeTier& tier = game.Tiers[t];
        // A multiplier drawn for every play enters the expectation as its mean.
        values.push_back(tier.Shared ? tier.Amount * ExpectedShare(game.TicketsSold * single[t])
                         : tier.Multiplied ? tier.Amount * game.MultiplierMean
                                           : tier.Amount);
    }
    return values;
}

std::vector<size_t> TiersBestFirst(const std::vector<double>& values) {
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return values[a] > values[b]; });
    return order;
}

std::vector<size_t> TiersBestFirst(const GameProfile& game, const std::vector<double>& values) {
    // The profile lists its tiers best first, so an unknown amount ranks with the tier above it.
    std::vector<double> ranks = values;
    for (size_t t = 0; t < game.Tiers.size() && t < ranks.size(); ++t)
        if (game.Tiers[t].Kind == PrizeKind::Unknown)
            ranks[t] = t == 0 ? std::numeric_limits<double>::infinity() : ranks[t - 1];
    return TiersBestFirst(ranks);
}

SetOdds ComputeOdds(const GameProfile& game, std::span<const Bet> bets,
                    const OddsSettings& settings) {
    // A keno game of several picks is scored with the tickets' pick (GameForTickets).
    if (game.HasPicks())
        throw CommandError(PicksUnresolvedMessage);
    // What one winning bet of each tier brings, found once for every method below.
    const std::vector<double> single = SingleBetLaw(game);
    const std::vector<double> values = TierValues(game, single);
    if (game.HasBonus())
        return ComputeBonusOdds(game, bets, settings, single, values);
    OddsPlan plan = PlanOdds(game, bets, settings);
    SetOdds odds;
    odds.BestError.assign(game.Tiers.size() + 1, 0);
    if (plan.Exact) {
        Scorer scorer(game, bets, plan.Second, single, values, settings.WithReturnLaw,
                      settings.MaxMixturePairs);
        const Count total = CountExactly(game, bets, settings, plan, scorer, odds);
        scorer.Finish(odds, total);
        SetReturnLaw(odds, scorer, total);
        return odds;
    }
    SecondPatterns drawn; // one pattern: the second pool's matches of the simulated draw
    drawn.Matches.assign(bets.size(), 0);
    drawn.Weight.push_back(1);
    Scorer scorer(game, bets, drawn, single, values, settings.WithReturnLaw,
                  settings.MaxMixturePairs);
    const Count total = Simulate(game, bets, settings, single, plan.Work, drawn, scorer, odds);
    scorer.Finish(odds, total);
    SetReturnLaw(odds, scorer, total);
    return odds;
}

RandomOdds RandomBetsOdds(const std::vector<double>& single, std::uint64_t count,
                          const std::vector<size_t>& order) {
    RandomOdds odds;
    odds.Best.assign(single.size(), 0);
    const double n = static_cast<double>(count);
    // With F the probability of a tier or a better one, P(best = tier) = (1 - F_before)^n -
    // (1 - F)^n, taken as e^b (e^(a - b) - 1) on the logarithms so that nothing cancels.
    double better = 0;
    double before = 0; // n log(1 - F_before)
    for (const size_t t : order) {
        better += single[t];
        const double after = n * std::log1p(-std::min(better, 1.0));
        odds.Best[t] = std::exp(after) * std::expm1(before - after);
        before = after;
    }
    odds.Best.back() = std::exp(before);
    odds.Any = -std::expm1(before);
    return odds;
}

RandomOdds RandomBetsOdds(const std::vector<double>& single, std::uint64_t count) {
    std::vector<size_t> order(single.empty() ? 0 : single.size() - 1);
    std::iota(order.begin(), order.end(), size_t{0});
    return RandomBetsOdds(single, count, order);
}

} // namespace tarvelo
