#include "tickets/Odds.h"

#include "base/Combinatorics.h"
#include "base/Random.h"
#include "tickets/Game.h"
#include "tickets/Tickets.h"

#include <algorithm>
#include <cmath>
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
           const std::vector<double>& values, bool withReturn)
        : bets_(bets.size()), tiers_(game.Tiers.size()), stride_(game.K2 + 1), second_(second),
          withReturn_(withReturn), hits_(game.Tiers.size() + 1, 0) {
        for (int m = 0; m <= game.Pick; ++m)
            for (int j = 0; j <= game.K2; ++j)
                tierOf_.push_back(static_cast<std::uint8_t>(game.TierOf(m, j)));
        for (double v : values)
            kopecks_.push_back(std::llround(v * 100));
        kopecks_.push_back(0);
        Best.assign(tiers_ + 1, 0);
        Winners.assign(tiers_ + 1, 0);
    }

    // `best` receives the weight of each best tier; Winners and Return always accumulate here.
    void Score(const std::uint8_t* matches, Count weight, Count* best) {
        const size_t patterns = second_.Weight.size();
        for (size_t q = 0; q < patterns; ++q) {
            const std::uint8_t* j = second_.Matches.data() + q * bets_;
            std::uint8_t top = static_cast<std::uint8_t>(tiers_);
            for (size_t b = 0; b < bets_; ++b) {
                const std::uint8_t t = tierOf_[static_cast<size_t>(matches[b]) * stride_ + j[b]];
                ++hits_[t];
                top = std::min(top, t);
            }
            const Count w = weight * second_.Weight[q];
            best[top] += w;
            std::int64_t total = 0;
            for (size_t t = 0; t < tiers_; ++t) {
                if (hits_[t] != 0) {
                    Winners[t] += w * hits_[t];
                    total += kopecks_[t] * hits_[t];
                    hits_[t] = 0;
                }
            }
            hits_[tiers_] = 0;
            if (withReturn_)
                Return[total] += w;
        }
    }

    std::vector<Count> Best;
    std::vector<Count> Winners;
    std::map<std::int64_t, Count> Return;

  private:
    size_t bets_;
    size_t tiers_;
    size_t stride_;
    const SecondPatterns& second_;
    bool withReturn_;
    std::vector<std::uint8_t> tierOf_;
    std::vector<std::int64_t> kopecks_;
    std::vector<std::uint32_t> hits_;
};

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

} // namespace

std::vector<double> SingleBetLaw(const GameProfile& game) {
    const Binomials& c = Choose();
    std::vector<Count> counts(game.Tiers.size() + 1, 0);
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

std::vector<double> TierValues(const GameProfile& game, const std::vector<double>& single) {
    std::vector<double> values;
    for (size_t t = 0; t < game.Tiers.size(); ++t) {
        const PrizeTier& tier = game.Tiers[t];
        values.push_back(tier.Shared ? tier.Amount * ExpectedShare(game.TicketsSold * single[t])
                                     : tier.Amount);
    }
    return values;
}

SetOdds ComputeOdds(const GameProfile& game, std::span<const Bet> bets,
                    const OddsSettings& settings) {
    const std::vector<double> single = SingleBetLaw(game);
    const std::vector<double> values = TierValues(game, single);
    const SecondPatterns second = FindSecondPatterns(game, bets);
    Scorer scorer(game, bets, second, values, settings.WithReturnLaw);
    const size_t tiers = game.Tiers.size();

    const std::vector<Group> groups = GroupNumbers(game.N, [&](int x) {
        std::vector<std::uint32_t> holders;
        for (size_t b = 0; b < bets.size(); ++b)
            if (bets[b].Main.Contains(x))
                holders.push_back(static_cast<std::uint32_t>(b));
        return holders;
    });
    const double perCase = static_cast<double>(bets.size() * second.Weight.size());
    const double splits = SplitCount(groups, game.K);
    const double draws = static_cast<double>(Choose()(game.N, game.K));
    // Scoring a whole draw by masks costs less than walking the groups to a split.
    const bool byDraws = settings.Method == OddsMethod::AllDraws ||
                         (settings.Method == OddsMethod::Auto && draws <= 1.5 * splits);
    const double work = (byDraws ? draws : splits) * perCase;
    const bool exact = settings.Method == OddsMethod::Auto
                           ? work <= settings.MaxExactWork
                           : settings.Method != OddsMethod::Simulation;

    SetOdds odds;
    odds.SecondDraws = second.Total;
    odds.BestError.assign(tiers + 1, 0);
    Count total = Count{Choose()(game.N, game.K)} * second.Total;
    if (exact) {
        std::vector<std::uint8_t> matches(bets.size());
        if (byDraws) {
            odds.Method = OddsMethod::AllDraws;
            odds.Cases = Choose()(game.N, game.K);
            auto visit = [&](const NumberBits& draw) {
                CountMatches(draw, bets.data(), bets.size(), false, matches.data());
                scorer.Score(matches.data(), 1, scorer.Best.data());
            };
            EveryDraw(game.K, game.N, 1, NumberBits{}, game.K, visit);
        } else {
            odds.Method = OddsMethod::Groups;
            odds.Cases = static_cast<std::uint64_t>(splits);
            odds.Groups = static_cast<int>(groups.size());
            auto visit = [&](const std::uint8_t* m, std::uint64_t weight) {
                scorer.Score(m, weight, scorer.Best.data());
            };
            SplitWalker walker(groups, game.K, bets.size(), visit);
            walker.Run();
        }
        Count losing = Count{bets.size()} * total;
        for (size_t t = 0; t < tiers; ++t)
            losing -= scorer.Winners[t];
        scorer.Winners[tiers] = losing;
        for (size_t t = 0; t <= tiers; ++t) {
            odds.Best.push_back(static_cast<double>(Ratio(scorer.Best[t], total)));
            odds.Winners.push_back(static_cast<double>(Ratio(scorer.Winners[t], total)));
        }
        odds.Any = static_cast<double>(Ratio(total - scorer.Best[tiers], total));
    } else {
        odds.Method = OddsMethod::Simulation;
        odds.Cases = settings.SimulatedDraws;
        std::mt19937_64 generator = RunGenerator(settings.Seed, 0);
        std::vector<int> field(static_cast<size_t>(game.N));
        std::iota(field.begin(), field.end(), 1);
        std::vector<std::uint8_t> matches(bets.size());
        std::vector<Count> best(tiers + 1, 0);
        std::vector<long double> sum(tiers + 1, 0);
        std::vector<long double> squares(tiers + 1, 0);
        for (std::uint64_t s = 0; s < settings.SimulatedDraws; ++s) {
            NumberBits draw;
            for (int i = 0; i < game.K; ++i) {
                const size_t pick = static_cast<size_t>(i) +
                                    UniformBelow(generator, static_cast<std::uint64_t>(game.N - i));
                std::swap(field[static_cast<size_t>(i)], field[pick]);
                draw.Add(field[static_cast<size_t>(i)]);
            }
            CountMatches(draw, bets.data(), bets.size(), false, matches.data());
            std::fill(best.begin(), best.end(), 0);
            scorer.Score(matches.data(), 1, best.data());
            for (size_t t = 0; t <= tiers; ++t) {
                const long double p = Ratio(best[t], second.Total);
                sum[t] += p;
                squares[t] += p * p;
            }
        }
        const long double n = static_cast<long double>(settings.SimulatedDraws);
        for (size_t t = 0; t <= tiers; ++t) {
            const long double mean = sum[t] / n;
            const long double variance = std::max<long double>(0, squares[t] / n - mean * mean);
            odds.Best.push_back(static_cast<double>(mean));
            odds.BestError[t] = n > 1 ? static_cast<double>(std::sqrt(variance / (n - 1))) : 0;
            // Every bet wins a tier with the single-bet probability, whatever the others hold.
            odds.Winners.push_back(single[t] * static_cast<double>(bets.size()));
        }
        odds.Any = 1 - odds.Best[tiers];
        odds.AnyError = odds.BestError[tiers];
        total = Count{settings.SimulatedDraws} * second.Total;
    }
    for (const auto& [kopecks, weight] : scorer.Return)
        odds.ReturnLaw.emplace_back(static_cast<double>(kopecks) / 100,
                                    static_cast<double>(Ratio(weight, total)));
    return odds;
}

RandomOdds RandomBetsOdds(const std::vector<double>& single, std::uint64_t count) {
    RandomOdds odds;
    const double n = static_cast<double>(count);
    // With F the probability of a tier or a better one, P(best = tier) = (1 - F_before)^n -
    // (1 - F)^n, taken as e^b (e^(a - b) - 1) on the logarithms so that nothing cancels.
    double better = 0;
    double before = 0; // n log(1 - F_before)
    for (size_t t = 0; t + 1 < single.size(); ++t) {
        better += single[t];
        const double after = n * std::log1p(-std::min(better, 1.0));
        odds.Best.push_back(std::exp(after) * std::expm1(before - after));
        before = after;
    }
    odds.Best.push_back(std::exp(before));
    odds.Any = -std::expm1(before);
    return odds;
}

} // namespace tarvelo
