#include "wheel/Designs.h"

#include "base/Plural.h"
#include "wheel/Combinations.h"
#include "wheel/Random.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <set>
#include <thread>
#include <tuple>

namespace tarvelo {

namespace {

NumberMask Bit(int position) {
    return NumberMask{1} << position;
}

std::vector<NumberMask> Sorted(std::vector<NumberMask> blocks) {
    std::sort(blocks.begin(), blocks.end());
    blocks.erase(std::unique(blocks.begin(), blocks.end()), blocks.end());
    return blocks;
}

// Drops the tickets every M-set of whose is met by another ticket too, those meeting the fewest
// sets alone first: joined and extended coverings and designs with points dropped hold many.
// Skipped where counting every set would take long; the tickets are masks over `positions`.
std::vector<NumberMask> Pruned(std::vector<NumberMask> tickets, const std::vector<int>& positions,
                               int k, int t, int m) {
    const int v = static_cast<int>(positions.size());
    if (tickets.size() < 2 || t < 1 || m > v)
        return tickets;
    const CoverProblem local{v, std::min(k, v), t, m};
    const std::uint64_t sets = Binomial(v, m);
    if (sets > 2'000'000 ||
        static_cast<double>(tickets.size()) * static_cast<double>(SetsMetByTicket(local)) > 5e7)
        return tickets;
    // The tickets over the part's own positions 0..v-1.
    std::vector<NumberMask> own;
    for (NumberMask ticket : tickets) {
        NumberMask mask = 0;
        for (int i = 0; i < v; ++i)
            if ((ticket >> positions[static_cast<size_t>(i)]) & 1U)
                mask |= Bit(i);
        own.push_back(mask);
    }
    const ColexRank rank;
    const NumberMask all = FirstCombination(v);
    std::vector<std::uint32_t> met(sets, 0);
    for (NumberMask ticket : own)
        ForEachSetMet(ticket, all, local, [&](NumberMask set) { ++met[rank(set)]; });
    std::vector<std::pair<std::uint64_t, size_t>> order;
    for (size_t j = 0; j < own.size(); ++j) {
        std::uint64_t alone = 0;
        ForEachSetMet(own[j], all, local, [&](NumberMask set) { alone += met[rank(set)] == 1; });
        order.emplace_back(alone, j);
    }
    std::sort(order.begin(), order.end());
    std::vector<bool> dropped(own.size(), false);
    for (const auto& [alone, j] : order) {
        bool needed = false;
        ForEachSetMet(own[j], all, local, [&](NumberMask set) { needed |= met[rank(set)] == 1; });
        if (needed)
            continue;
        dropped[j] = true;
        ForEachSetMet(own[j], all, local, [&](NumberMask set) { --met[rank(set)]; });
    }
    std::vector<NumberMask> kept;
    for (size_t j = 0; j < tickets.size(); ++j)
        if (!dropped[j])
            kept.push_back(tickets[j]);
    return kept;
}

// GF(q) for the prime powers a plane on at most 64 points needs, by addition and multiplication
// tables; an element is its polynomial's coefficients as base-p digits.
struct Field {
    int q = 0;
    std::vector<int> add, mul;
    int Add(int a, int b) const { return add[static_cast<size_t>(a * q + b)]; }
    int Mul(int a, int b) const { return mul[static_cast<size_t>(a * q + b)]; }
};

// `low` holds the coefficients of x^0..x^(n-1) of a monic irreducible polynomial of degree n.
Field MakeField(int p, int n, std::vector<int> low) {
    Field f;
    f.q = 1;
    for (int i = 0; i < n; ++i)
        f.q *= p;
    const auto digits = [&](int a) {
        std::vector<int> d(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i, a /= p)
            d[static_cast<size_t>(i)] = a % p;
        return d;
    };
    const auto number = [&](const std::vector<int>& d) {
        int a = 0;
        for (int i = n - 1; i >= 0; --i)
            a = a * p + d[static_cast<size_t>(i)];
        return a;
    };
    f.add.resize(static_cast<size_t>(f.q * f.q));
    f.mul.resize(static_cast<size_t>(f.q * f.q));
    for (int a = 0; a < f.q; ++a)
        for (int b = 0; b < f.q; ++b) {
            const std::vector<int> x = digits(a), y = digits(b);
            std::vector<int> sum(static_cast<size_t>(n));
            for (size_t i = 0; i < sum.size(); ++i)
                sum[i] = (x[i] + y[i]) % p;
            std::vector<int> product(static_cast<size_t>(2 * n), 0);
            for (size_t i = 0; i < x.size(); ++i)
                for (size_t j = 0; j < y.size(); ++j)
                    product[i + j] = (product[i + j] + x[i] * y[j]) % p;
            // x^n = -(low[0] + low[1] x + ...).
            for (int d = 2 * n - 1; d >= n; --d) {
                const int c = product[static_cast<size_t>(d)];
                product[static_cast<size_t>(d)] = 0;
                for (int j = 0; j < n; ++j) {
                    int& at = product[static_cast<size_t>(d - n + j)];
                    at = ((at - c * low[static_cast<size_t>(j)]) % p + p) % p;
                }
            }
            product.resize(static_cast<size_t>(n));
            f.add[static_cast<size_t>(a * f.q + b)] = number(sum);
            f.mul[static_cast<size_t>(a * f.q + b)] = number(product);
        }
    return f;
}

std::optional<Field> FieldOfOrder(int q) {
    int p = 2;
    while (p <= q && q % p != 0)
        ++p;
    if (q < 2 || p > q)
        return std::nullopt;
    int n = 0;
    for (int rest = q; rest > 1; rest /= p, ++n)
        if (rest % p != 0)
            return std::nullopt;
    if (n == 1)
        return MakeField(p, 1, {0});
    // The first polynomial, its low coefficients counted as base-p digits, whose residues have
    // no divisors of zero: x^2 + x + 1 for 4, x^3 + x + 1 for 8.
    for (int code = 1; code < q; ++code) {
        std::vector<int> low(static_cast<size_t>(n));
        for (int i = 0, rest = code; i < n; ++i, rest /= p)
            low[static_cast<size_t>(i)] = rest % p;
        Field field = MakeField(p, n, low);
        bool integral = true;
        for (int a = 1; a < q && integral; ++a)
            for (int b = 1; b < q && integral; ++b)
                integral = field.Mul(a, b) != 0;
        if (integral)
            return field;
    }
    return std::nullopt;
}

// An element whose powers are every nonzero element.
int PrimitiveElement(const Field& f) {
    for (int g = 2; g < f.q; ++g) {
        int order = 1;
        for (int x = g; x != 1; x = f.Mul(x, g))
            ++order;
        if (order == f.q - 1)
            return g;
    }
    return 1; // GF(2)
}

PointMap MapOf(int size, const auto& image) {
    PointMap map(static_cast<size_t>(size));
    for (int x = 0; x < size; ++x)
        map[static_cast<size_t>(x)] = static_cast<std::uint8_t>(image(x));
    return map;
}

// Orbits of the k-sets of positions 0..v-1 under a group given by its generators: each set's
// orbit, numbered in the order of the orbits' least sets.
struct Orbits {
    std::vector<std::uint32_t> of;   // by colex rank
    std::vector<NumberMask> leading; // the least set of each orbit
    std::vector<std::uint32_t> size;
};

NumberMask Image(NumberMask set, const PointMap& map) {
    NumberMask image = 0;
    for (; set != 0; set &= set - 1)
        image |= Bit(map[static_cast<size_t>(std::countr_zero(set))]);
    return image;
}

Orbits OrbitsOf(int v, int k, const std::vector<PointMap>& generators) {
    const ColexRank rank;
    Orbits orbits;
    constexpr std::uint32_t none = UINT32_MAX;
    orbits.of.assign(Binomial(v, k), none);
    std::vector<NumberMask> queue;
    std::uint64_t at = 0;
    for (NumberMask set = FirstCombination(k); set != 0; set = NextCombination(set, v), ++at) {
        if (orbits.of[at] != none)
            continue;
        const auto id = static_cast<std::uint32_t>(orbits.leading.size());
        orbits.leading.push_back(set);
        orbits.of[at] = id;
        queue.assign(1, set);
        for (size_t next = 0; next < queue.size(); ++next)
            for (const PointMap& map : generators) {
                const NumberMask image = Image(queue[next], map);
                if (std::uint32_t& of = orbits.of[rank(image)]; of == none) {
                    of = id;
                    queue.push_back(image);
                }
            }
        orbits.size.push_back(static_cast<std::uint32_t>(queue.size()));
    }
    return orbits;
}

// Every k-set of the orbits chosen, in colex order.
std::vector<NumberMask> UnionOfOrbits(const Orbits& blocks,
                                      const std::vector<std::uint32_t>& chosen, int v, int k) {
    std::vector<char> in(blocks.leading.size(), 0);
    for (std::uint32_t orbit : chosen)
        in[orbit] = 1;
    std::vector<NumberMask> sets;
    std::uint64_t at = 0;
    for (NumberMask set = FirstCombination(k); set != 0; set = NextCombination(set, v), ++at)
        if (in[blocks.of[at]])
            sets.push_back(set);
    return sets;
}

// Exact cover by Knuth's Algorithm X on plain arrays: items to be covered once each, options
// each covering a few items; the item with the fewest options left is branched on first.
class ExactCover {
  public:
    ExactCover(size_t items, std::vector<std::vector<std::uint32_t>> options)
        : options_(std::move(options)), of_(items), left_(items, 0), covered_(items, 0),
          blocked_(options_.size(), 0) {
        for (size_t o = 0; o < options_.size(); ++o)
            for (std::uint32_t item : options_[o]) {
                of_[item].push_back(static_cast<std::uint32_t>(o));
                ++left_[item];
            }
    }
    // The options chosen, or nothing when there is no cover or `steps` choices did not find one.
    std::optional<std::vector<std::uint32_t>> Solve(std::uint64_t steps) {
        steps_ = steps;
        chosen_.clear();
        if (Search())
            return chosen_;
        return std::nullopt;
    }

  private:
    bool Search() {
        size_t best = SIZE_MAX;
        for (size_t i = 0; i < of_.size(); ++i)
            if (!covered_[i] && (best == SIZE_MAX || left_[i] < left_[best]))
                best = i;
        if (best == SIZE_MAX)
            return true;
        for (std::uint32_t o : of_[best]) {
            if (blocked_[o] != 0)
                continue;
            if (steps_ == 0)
                return false;
            --steps_;
            std::vector<std::uint32_t> blocked;
            for (std::uint32_t item : options_[o]) {
                covered_[item] = 1;
                for (std::uint32_t other : of_[item])
                    if (blocked_[other]++ == 0) {
                        blocked.push_back(other);
                        for (std::uint32_t i : options_[other])
                            --left_[i];
                    }
            }
            chosen_.push_back(o);
            if (Search())
                return true;
            chosen_.pop_back();
            for (std::uint32_t item : options_[o]) {
                covered_[item] = 0;
                for (std::uint32_t other : of_[item])
                    --blocked_[other];
            }
            for (std::uint32_t other : blocked)
                for (std::uint32_t i : options_[other])
                    ++left_[i];
        }
        return false;
    }

    std::vector<std::vector<std::uint32_t>> options_;
    std::vector<std::vector<std::uint32_t>> of_;
    std::vector<size_t> left_;
    std::vector<char> covered_;
    std::vector<std::uint32_t> blocked_;
    std::vector<std::uint32_t> chosen_;
    std::uint64_t steps_ = 0;
};

// Columns of small total cost that cover every row: the greedy cover (most new rows per unit of
// cost), then rounds that take a few random columns out and cover again greedily, kept when no
// dearer, for about `steps` visits of a column's rows. Empty when some row has no column.
// The columns in a cover, the times each row is covered and the visits of a column's rows spent,
// shared by the greedy cover, the branch and bound and the random rounds.
struct CoverState {
    CoverState(size_t rows, const std::vector<std::vector<std::uint32_t>>& rowsOf,
               std::vector<std::vector<std::uint32_t>> columnsOf,
               const std::vector<std::uint32_t>& cost)
        : rows(rows), rowsOf(rowsOf), columnsOf(std::move(columnsOf)), cost(cost), covered(rows, 0),
          in(rowsOf.size(), 0) {}

    void Add(std::uint32_t c) {
        for (std::uint32_t r : rowsOf[c])
            ++covered[r];
        in[c] = 1;
        visits += rowsOf[c].size();
    }
    void Remove(std::uint32_t c) {
        for (std::uint32_t r : rowsOf[c])
            --covered[r];
        in[c] = 0;
        visits += rowsOf[c].size();
    }
    double GainOf(std::uint32_t c) {
        visits += rowsOf[c].size();
        size_t gain = 0;
        for (std::uint32_t r : rowsOf[c])
            gain += covered[r] == 0 ? 1 : 0;
        return static_cast<double>(gain) / cost[c];
    }
    std::uint64_t Total(const std::vector<std::uint32_t>& chosen) const {
        std::uint64_t sum = 0;
        for (std::uint32_t c : chosen)
            sum += cost[c];
        return sum;
    }

    // Covers the uncovered rows greedily, lazily: a column's gain only falls as others come in,
    // so the one on top of the queue whose gain is still up to date is the best. Then takes out
    // the columns the others make needless, the dearest first.
    // With `noise`, each column's gain counts up to that much more, its own random share: the
    // rounds after the first thus try other covers than the greedy one.
    void Recover(std::vector<std::uint32_t>& chosen, double noise) {
        const auto key = [&](std::uint32_t c, std::uint64_t tie) {
            return GainOf(c) * (1 + noise * static_cast<double>(tie >> 11) * 0x1p-53);
        };
        std::priority_queue<std::tuple<double, std::uint64_t, std::uint32_t>> queue;
        for (size_t r = 0; r < rows; ++r)
            if (covered[r] == 0)
                for (std::uint32_t c : columnsOf[r])
                    if (!in[c]) {
                        in[c] = 2; // queued
                        const std::uint64_t tie = rng.Next();
                        queue.emplace(key(c, tie), tie, c);
                    }
        while (!queue.empty()) {
            const auto [was, tie, c] = queue.top();
            queue.pop();
            const double gain = key(c, tie);
            if (gain == 0) {
                in[c] = 0;
                continue;
            }
            if (!queue.empty() && gain < std::get<0>(queue.top())) {
                queue.emplace(gain, tie, c);
                continue;
            }
            Add(c);
            chosen.push_back(c);
        }
        std::sort(chosen.begin(), chosen.end(), [&](std::uint32_t a, std::uint32_t b) {
            return std::pair(cost[a], a) > std::pair(cost[b], b);
        });
        std::erase_if(chosen, [&](std::uint32_t c) {
            visits += rowsOf[c].size();
            const bool needless = std::all_of(rowsOf[c].begin(), rowsOf[c].end(),
                                              [&](std::uint32_t r) { return covered[r] > 1; });
            if (needless)
                Remove(c);
            return needless;
        });
    }

    size_t rows;
    const std::vector<std::vector<std::uint32_t>>& rowsOf;
    std::vector<std::vector<std::uint32_t>> columnsOf;
    const std::vector<std::uint32_t>& cost;
    std::vector<std::uint32_t> covered;
    std::vector<char> in;
    std::uint64_t visits = 0;
    Rng rng{1};
};

// A branch and bound below the greedy cover for half the visits, on the row with the fewest
// columns first: it finds the covers of a few large orbits that the greedy one misses. Starts
// and ends with nothing covered.
template <class Stopped>
void BranchAndBound(CoverState& s, std::vector<std::uint32_t>& best, std::uint64_t& bestTotal,
                    std::uint64_t steps, const Stopped& stopped) {
    for (auto& columns : s.columnsOf)
        std::sort(columns.begin(), columns.end(), [&](std::uint32_t a, std::uint32_t b) {
            return std::pair(s.cost[a], a) < std::pair(s.cost[b], b);
        });
    double perRow = 1e300;
    for (size_t c = 0; c < s.rowsOf.size(); ++c)
        if (!s.rowsOf[c].empty())
            perRow = std::min(perRow, static_cast<double>(s.cost[c]) / s.rowsOf[c].size());
    std::vector<std::uint32_t> chosen;
    std::uint64_t sum = 0;
    size_t left = s.rows;
    const auto search = [&](auto&& self) -> void {
        if (left == 0) {
            if (sum < bestTotal) {
                bestTotal = sum;
                best = chosen;
            }
            return;
        }
        // No column covers rows cheaper than the cheapest per row.
        if (static_cast<double>(sum) + static_cast<double>(left) * perRow >=
            static_cast<double>(bestTotal) - 1e-9)
            return;
        size_t row = SIZE_MAX;
        for (size_t r = 0; r < s.rows; ++r)
            if (s.covered[r] == 0 &&
                (row == SIZE_MAX || s.columnsOf[r].size() < s.columnsOf[row].size()))
                row = r;
        s.visits += s.rows;
        for (std::uint32_t c : s.columnsOf[row]) {
            if (s.visits >= steps / 2 || sum + s.cost[c] >= bestTotal || stopped())
                return;
            s.Add(c);
            for (std::uint32_t r : s.rowsOf[c])
                left -= s.covered[r] == 1 ? 1 : 0;
            chosen.push_back(c);
            sum += s.cost[c];
            self(self);
            sum -= s.cost[c];
            chosen.pop_back();
            for (std::uint32_t r : s.rowsOf[c])
                left += s.covered[r] == 1 ? 1 : 0;
            s.Remove(c);
        }
    };
    search(search);
}

std::vector<std::uint32_t> SmallestCover(size_t rows,
                                         const std::vector<std::vector<std::uint32_t>>& rowsOf,
                                         const std::vector<std::uint32_t>& cost,
                                         std::uint64_t steps, const std::atomic<bool>* stop) {
    const auto stopped = [&] { return stop != nullptr && stop->load(std::memory_order_relaxed); };
    std::vector<std::vector<std::uint32_t>> columnsOf(rows);
    for (size_t c = 0; c < rowsOf.size(); ++c)
        for (std::uint32_t r : rowsOf[c])
            columnsOf[r].push_back(static_cast<std::uint32_t>(c));
    if (std::any_of(columnsOf.begin(), columnsOf.end(), [](const auto& c) { return c.empty(); }))
        return {};
    CoverState s(rows, rowsOf, std::move(columnsOf), cost);
    std::vector<std::uint32_t> best;
    s.Recover(best, 0);
    std::uint64_t bestTotal = s.Total(best);
    for (std::uint32_t c : best)
        s.Remove(c);
    BranchAndBound(s, best, bestTotal, steps, stopped);
    for (std::uint32_t c : best)
        s.Add(c);
    // Rounds that take a few random columns out and cover again, kept when no dearer.
    std::vector<std::uint32_t> current = best;
    while (s.visits < steps && current.size() > 1 && !stopped()) {
        std::vector<std::uint32_t> next = current;
        const size_t out = 1 + s.rng.Below(std::max<size_t>(1, next.size() / 4));
        for (size_t n = 0; n < out; ++n) {
            const size_t at = s.rng.Below(next.size());
            s.Remove(next[at]);
            next[at] = next.back();
            next.pop_back();
        }
        s.Recover(next, 0.3);
        if (const std::uint64_t sum = s.Total(next); sum <= s.Total(current)) {
            current = std::move(next);
            if (sum < bestTotal) {
                bestTotal = sum;
                best = current;
            }
        } else {
            // Back to the current cover.
            for (std::uint32_t c : next)
                s.Remove(c);
            for (std::uint32_t c : current)
                s.Add(c);
        }
    }
    return best;
}

} // namespace

std::vector<NumberMask> OrbitSteinerSystem(int v, int k, int t,
                                           const std::vector<PointMap>& generators,
                                           std::uint64_t steps) {
    if (t < 1 || k <= t || v <= k || v > MaxWheelPool || k > MaxTicketNumbers ||
        Binomial(v, k) > 50'000'000)
        return {};
    const Orbits blocks = OrbitsOf(v, k, generators);
    const Orbits sets = OrbitsOf(v, t, generators);
    const ColexRank rank;
    // How many blocks of each orbit hold the least set of each orbit of t-sets; an orbit whose
    // blocks hold some t-set twice can never be chosen.
    std::vector<std::vector<std::uint32_t>> holds(blocks.leading.size());
    std::vector<char> twice(blocks.leading.size(), 0);
    const NumberMask all = FirstCombination(v);
    for (size_t i = 0; i < sets.leading.size(); ++i) {
        const NumberMask set = sets.leading[i];
        std::map<std::uint32_t, int> count;
        ForEachSubset(all & ~set, k - t,
                      [&](NumberMask more) { ++count[blocks.of[rank(set | more)]]; });
        for (const auto& [orbit, n] : count) {
            holds[orbit].push_back(static_cast<std::uint32_t>(i));
            twice[orbit] |= n > 1 ? 1 : 0;
        }
    }
    std::vector<std::vector<std::uint32_t>> options;
    std::vector<std::uint32_t> column;
    for (size_t j = 0; j < holds.size(); ++j)
        if (!twice[j]) {
            options.push_back(holds[j]);
            column.push_back(static_cast<std::uint32_t>(j));
        }
    ExactCover cover(sets.leading.size(), std::move(options));
    const std::optional<std::vector<std::uint32_t>> chosen = cover.Solve(steps);
    if (!chosen)
        return {};
    std::vector<std::uint32_t> orbits;
    for (std::uint32_t o : *chosen)
        orbits.push_back(column[o]);
    return UnionOfOrbits(blocks, orbits, v, k);
}

std::vector<NumberMask> OrbitCovering(const CoverProblem& p,
                                      const std::vector<PointMap>& generators, std::uint64_t steps,
                                      const std::atomic<bool>* stop) {
    const int v = p.V, k = p.K;
    if (p.T < 1 || k < p.T || p.M < p.T || v <= k || v < p.M || v > MaxWheelPool ||
        k > MaxTicketNumbers || p.M > MaxTicketNumbers || Binomial(v, k) > 4'000'000 ||
        Binomial(v, p.M) > 4'000'000)
        return {};
    const Orbits blocks = OrbitsOf(v, k, generators);
    const Orbits sets = OrbitsOf(v, p.M, generators);
    if (stop != nullptr && stop->load(std::memory_order_relaxed))
        return {};
    // Each row's columns: the orbits of tickets some ticket of which meets the row's least set
    // in T numbers, and so meets some set of the row's every image.
    const CoverProblem reverse{v, p.M, p.T, k};
    const double work =
        static_cast<double>(sets.leading.size()) * static_cast<double>(SetsMetByTicket(reverse));
    if (work > 1e8)
        return {};
    const ColexRank rank;
    const NumberMask all = FirstCombination(v);
    const size_t columns = blocks.leading.size();
    std::vector<std::vector<std::uint32_t>> rowsOf(columns);
    std::vector<std::uint32_t> stamp(columns, UINT32_MAX);
    for (size_t i = 0; i < sets.leading.size(); ++i)
        ForEachSetMet(sets.leading[i], all, reverse, [&](NumberMask ticket) {
            const std::uint32_t column = blocks.of[rank(ticket)];
            if (stamp[column] != i) {
                stamp[column] = static_cast<std::uint32_t>(i);
                rowsOf[column].push_back(static_cast<std::uint32_t>(i));
            }
        });
    const std::vector<std::uint32_t> chosen =
        SmallestCover(sets.leading.size(), rowsOf, blocks.size, steps, stop);
    if (chosen.empty())
        return {};
    return UnionOfOrbits(blocks, chosen, v, k);
}

std::vector<PointMap> ProjectiveLineGroup(int q, LineGroup group, int fixed) {
    const std::optional<Field> field = FieldOfOrder(q);
    if (!field || fixed < 0 || q + 1 + fixed > MaxWheelPool)
        return {};
    const Field& f = *field;
    const int infinity = q;
    const int g = PrimitiveElement(f);
    int p = 2;
    while (q % p != 0)
        ++p;
    std::vector<int> inverse(static_cast<size_t>(q), 0), negative(static_cast<size_t>(q), 0);
    for (int a = 0; a < q; ++a)
        for (int b = 0; b < q; ++b) {
            if (f.Mul(a, b) == 1)
                inverse[static_cast<size_t>(a)] = b;
            if (f.Add(a, b) == 0)
                negative[static_cast<size_t>(a)] = b;
        }
    std::vector<PointMap> maps;
    // The translations by 1, g, g^2, ...: a basis of the field over its prime field.
    for (int b = 1, n = 1; n < q; b = f.Mul(b, g), n *= p)
        maps.push_back(MapOf(q + 1, [&](int x) { return x == infinity ? x : f.Add(x, b); }));
    // Multiplying by the squares only (the group PSL(2,q) for odd q) or by every element.
    const int factor = group == LineGroup::Special && q % 2 == 1 ? f.Mul(g, g) : g;
    maps.push_back(MapOf(q + 1, [&](int x) { return x == infinity ? x : f.Mul(x, factor); }));
    maps.push_back(MapOf(q + 1, [&](int x) {
        return x == infinity ? 0
               : x == 0      ? infinity
                             : negative[static_cast<size_t>(inverse[static_cast<size_t>(x)])];
    }));
    if (group == LineGroup::SemiLinear && p != q)
        maps.push_back(MapOf(q + 1, [&](int x) {
            if (x == infinity)
                return x;
            int power = 1;
            for (int i = 0; i < p; ++i)
                power = f.Mul(power, x);
            return power;
        }));
    for (PointMap& map : maps)
        for (int x = q + 1; x < q + 1 + fixed; ++x)
            map.push_back(static_cast<std::uint8_t>(x));
    return maps;
}

std::vector<PointMap> AffineGroup(int q, int order, int copies, int fixed) {
    const std::optional<Field> field = FieldOfOrder(q);
    const int v = q * copies + fixed;
    if (!field || copies < 1 || fixed < 0 || v > MaxWheelPool || (q - 1) % order != 0)
        return {};
    const Field& f = *field;
    const int g = PrimitiveElement(f);
    int factor = 1;
    for (int i = 0; i < (q - 1) / order; ++i)
        factor = f.Mul(factor, g);
    int p = 2;
    while (q % p != 0)
        ++p;
    // The same map on every copy; the fixed points, the last, stay.
    const auto onCopies = [&](const auto& map) {
        return MapOf(v, [&](int x) { return x >= q * copies ? x : map(x % q) + q * (x / q); });
    };
    std::vector<PointMap> maps;
    for (int b = 1, n = 1; n < q; b = f.Mul(b, g), n *= p)
        maps.push_back(onCopies([&](int x) { return f.Add(x, b); }));
    if (order > 1)
        maps.push_back(onCopies([&](int x) { return f.Mul(x, factor); }));
    return maps;
}

std::vector<NumberMask> GolayOctads() {
    // The cyclic [23,12,7] code of the generator x^11 + x^10 + x^6 + x^5 + x^4 + x^2 + 1: each
    // codeword is a(x) g(x) with a of degree below 12; a parity bit extends it to 24.
    constexpr std::uint32_t generator = 0xC75;
    std::vector<NumberMask> octads;
    for (std::uint32_t a = 0; a < 4096; ++a) {
        std::uint32_t word = 0;
        for (int i = 0; i < 12; ++i)
            if ((a >> i) & 1U)
                word ^= generator << i;
        word |= static_cast<std::uint32_t>(std::popcount(word) & 1) << 23;
        if (std::popcount(word) == 8)
            octads.push_back(word);
    }
    return Sorted(octads);
}

std::vector<NumberMask> TernaryGolayHexads() {
    // The cyclic [11,6,5] code over GF(3) of the generator x^5 + x^4 - x^3 + x^2 - 1, extended by
    // a check digit that makes the digits sum to 0.
    constexpr std::array<int, 6> generator = {2, 0, 1, 2, 1, 1};
    std::vector<NumberMask> hexads;
    for (int a = 0; a < 729; ++a) {
        std::array<int, 12> word{};
        int rest = a;
        for (int i = 0; i < 6; ++i, rest /= 3)
            for (int j = 0; j < 6; ++j)
                word[static_cast<size_t>(i + j)] =
                    (word[static_cast<size_t>(i + j)] +
                     (rest % 3) * generator[static_cast<size_t>(j)]) %
                    3;
        int sum = 0;
        for (int i = 0; i < 11; ++i)
            sum += word[static_cast<size_t>(i)];
        word[11] = (3 - sum % 3) % 3;
        NumberMask support = 0;
        for (int i = 0; i < 12; ++i)
            if (word[static_cast<size_t>(i)] != 0)
                support |= Bit(i);
        if (std::popcount(support) == 6)
            hexads.push_back(support);
    }
    return Sorted(hexads);
}

std::vector<NumberMask> Hexads24() {
    // PSL(2,23) on the projective line GF(23) and a point at infinity (23), as the maps
    // x -> (ax + b) / (cx + d) of determinant 1; each map comes twice (a matrix and its
    // negative), which the orbits' sorting absorbs.
    constexpr int q = 23;
    constexpr int infinity = q;
    std::array<int, q> inverse{};
    for (int a = 1; a < q; ++a)
        for (int b = 1; b < q; ++b)
            if (a * b % q == 1)
                inverse[static_cast<size_t>(a)] = b;
    std::vector<std::array<int, q + 1>> maps;
    for (int a = 0; a < q; ++a)
        for (int b = 0; b < q; ++b)
            for (int c = 0; c < q; ++c)
                for (int d = 0; d < q; ++d) {
                    if (((a * d - b * c) % q + q) % q != 1)
                        continue;
                    std::array<int, q + 1> map{};
                    for (int x = 0; x < q; ++x) {
                        const int below = (c * x + d) % q;
                        map[static_cast<size_t>(x)] =
                            below == 0 ? infinity
                                       : (a * x + b) % q * inverse[static_cast<size_t>(below)] % q;
                    }
                    map[infinity] = c == 0 ? infinity : a * inverse[static_cast<size_t>(c)] % q;
                    maps.push_back(map);
                }
    const auto orbit = [&](NumberMask set) {
        std::vector<NumberMask> images;
        images.reserve(maps.size());
        for (const auto& map : maps) {
            NumberMask image = 0;
            for (NumberMask rest = set; rest != 0; rest &= rest - 1)
                image |= Bit(map[static_cast<size_t>(std::countr_zero(rest))]);
            images.push_back(image);
        }
        return Sorted(std::move(images));
    };
    const auto orbits = [&](int k) {
        const ColexRank rank;
        std::vector<bool> seen(Binomial(q + 1, k), false);
        std::vector<std::vector<NumberMask>> all;
        for (NumberMask set = FirstCombination(k); set != 0; set = NextCombination(set, q + 1)) {
            if (seen[rank(set)])
                continue;
            all.push_back(orbit(set));
            for (NumberMask image : all.back())
                seen[rank(image)] = true;
        }
        return all;
    };
    // The design is a union of orbits of 6-sets holding each orbit of 5-sets once (Kramer and
    // Mesner's method): a few dozen orbits, searched in order.
    const std::vector<std::vector<NumberMask>> blocks = orbits(6);
    const std::vector<std::vector<NumberMask>> sets = orbits(5);
    std::vector<std::vector<int>> holds(sets.size(), std::vector<int>(blocks.size(), 0));
    for (size_t i = 0; i < sets.size(); ++i)
        for (size_t j = 0; j < blocks.size(); ++j)
            for (NumberMask block : blocks[j])
                holds[i][j] += (block & sets[i].front()) == sets[i].front() ? 1 : 0;
    std::vector<int> need(sets.size(), 1);
    std::vector<size_t> chosen;
    const auto search = [&](auto&& self, size_t j) -> bool {
        if (std::all_of(need.begin(), need.end(), [](int n) { return n == 0; }))
            return true;
        if (j == blocks.size())
            return false;
        bool fits = true;
        for (size_t i = 0; i < sets.size(); ++i)
            fits = fits && holds[i][j] <= need[i];
        if (fits) {
            for (size_t i = 0; i < sets.size(); ++i)
                need[i] -= holds[i][j];
            chosen.push_back(j);
            if (self(self, j + 1))
                return true;
            chosen.pop_back();
            for (size_t i = 0; i < sets.size(); ++i)
                need[i] += holds[i][j];
        }
        return self(self, j + 1);
    };
    if (!search(search, 0))
        return {};
    std::vector<NumberMask> design;
    for (size_t j : chosen)
        design.insert(design.end(), blocks[j].begin(), blocks[j].end());
    return Sorted(std::move(design));
}

std::vector<NumberMask> DerivedDesign(const std::vector<NumberMask>& blocks, int point) {
    std::vector<NumberMask> derived;
    const NumberMask below = Bit(point) - 1;
    for (NumberMask block : blocks)
        if ((block & Bit(point)) != 0)
            derived.push_back((block & below) | ((block >> (point + 1)) << point));
    return Sorted(derived);
}

std::vector<NumberMask> SteinerTriples(int v) {
    std::vector<NumberMask> triples;
    const auto add = [&](int a, int b, int c) { triples.push_back(Bit(a) | Bit(b) | Bit(c)); };
    if (v % 6 == 3) {
        // Bose: Z_{2n+1} x Z_3 with the idempotent commutative quasigroup x o y = (x + y) / 2.
        const int order = v / 3;
        const int half = (order + 1) / 2;
        const auto point = [&](int x, int i) { return x + order * (i % 3); };
        for (int x = 0; x < order; ++x)
            add(point(x, 0), point(x, 1), point(x, 2));
        for (int i = 0; i < 3; ++i)
            for (int x = 0; x < order; ++x)
                for (int y = x + 1; y < order; ++y)
                    add(point(x, i), point(y, i), point(half * (x + y) % order, i + 1));
    } else if (v % 6 == 1 && v > 1) {
        // Skolem: Z_{2n} x Z_3 and one more point, with the half-idempotent commutative
        // quasigroup that sends x + y (mod 2n) to its half when even, else to half + n.
        const int order = (v - 1) / 3;
        const int n = order / 2;
        const int infinity = v - 1;
        const auto point = [&](int x, int i) { return x + order * (i % 3); };
        const auto product = [&](int x, int y) {
            const int s = (x + y) % order;
            return s % 2 == 0 ? s / 2 : (s - 1) / 2 + n;
        };
        for (int x = 0; x < n; ++x) {
            add(point(x, 0), point(x, 1), point(x, 2));
            for (int i = 0; i < 3; ++i)
                add(infinity, point(x + n, i), point(x, i + 1));
        }
        for (int i = 0; i < 3; ++i)
            for (int x = 0; x < order; ++x)
                for (int y = x + 1; y < order; ++y)
                    add(point(x, i), point(y, i), point(product(x, y), i + 1));
    }
    return Sorted(triples);
}

std::vector<NumberMask> DoubledQuadruples(const std::vector<NumberMask>& blocks, int v) {
    if (v % 2 != 0 || 2 * v > MaxWheelPool)
        return {};
    std::vector<NumberMask> doubled;
    for (NumberMask block : blocks) {
        doubled.push_back(block);
        doubled.push_back(block << v);
    }
    // A one-factorisation of the complete graph on v points: factor f pairs the last point with
    // f and f + j with f - j (mod v - 1).
    const int odd = v - 1;
    for (int f = 0; f < odd; ++f) {
        std::vector<NumberMask> pairs = {Bit(f) | Bit(odd)};
        for (int j = 1; j <= (v - 2) / 2; ++j)
            pairs.push_back(Bit((f + j) % odd) | Bit((f - j + odd) % odd));
        for (NumberMask first : pairs)
            for (NumberMask second : pairs)
                doubled.push_back(first | (second << v));
    }
    return Sorted(doubled);
}

std::vector<NumberMask> SteinerQuadruples(int v) {
    if (v == 4)
        return {0xF};
    if (v < 4 || v > MaxWheelPool || (v % 6 != 2 && v % 6 != 4))
        return {};
    // Each a union of orbits of a group found to hold one: PSL(2,q) on the projective line, or
    // the maps x -> ax + b of GF(q), a of the given order, on one copy of the field and a fixed
    // point or on two copies.
    switch (v) {
    case 10:
        return DerivedDesign(DerivedDesign(TernaryGolayHexads(), 11), 10);
    case 22:
        return DerivedDesign(DerivedDesign(Hexads24(), 23), 22);
    case 14:
        return OrbitSteinerSystem(v, 4, 3, AffineGroup(7, 3, 2, 0));
    case 26:
        return OrbitSteinerSystem(v, 4, 3, AffineGroup(13, 12, 2, 0));
    case 28:
        return OrbitSteinerSystem(v, 4, 3, ProjectiveLineGroup(27, LineGroup::Special));
    case 34:
        return OrbitSteinerSystem(v, 4, 3, AffineGroup(17, 16, 2, 0));
    case 38:
        return OrbitSteinerSystem(v, 4, 3, AffineGroup(37, 9, 1, 1));
    case 46:
        return OrbitSteinerSystem(v, 4, 3, AffineGroup(23, 11, 2, 0));
    case 50:
        return OrbitSteinerSystem(v, 4, 3, AffineGroup(49, 3, 1, 1));
    case 58:
        return OrbitSteinerSystem(v, 4, 3, AffineGroup(29, 14, 2, 0));
    case 62:
        return OrbitSteinerSystem(v, 4, 3, AffineGroup(61, 15, 1, 1));
    default:
        // The rest are twice an admissible order: 8, 16, 20, 32, 40, 44, 52, 56, 64.
        return DoubledQuadruples(SteinerQuadruples(v / 2), v / 2);
    }
}

std::vector<NumberMask> Heptads28() {
    return OrbitSteinerSystem(28, 7, 5, ProjectiveLineGroup(27, LineGroup::Special));
}

std::vector<NumberMask> ProjectivePlane(int q) {
    const std::optional<Field> field = FieldOfOrder(q);
    if (!field || q * q + q + 1 > MaxWheelPool)
        return {};
    // The points and the lines are the same normalised triples; a point is on a line when their
    // dot product is 0.
    std::vector<std::array<int, 3>> points;
    for (int a = 0; a < q; ++a)
        for (int b = 0; b < q; ++b)
            points.push_back({1, a, b});
    for (int a = 0; a < q; ++a)
        points.push_back({0, 1, a});
    points.push_back({0, 0, 1});
    std::vector<NumberMask> lines;
    for (const auto& line : points) {
        NumberMask mask = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            int dot = 0;
            for (size_t c = 0; c < 3; ++c)
                dot = field->Add(dot, field->Mul(line[c], points[i][c]));
            if (dot == 0)
                mask |= Bit(static_cast<int>(i));
        }
        lines.push_back(mask);
    }
    return Sorted(lines);
}

std::vector<NumberMask> AffinePlane(int q) {
    const std::optional<Field> field = FieldOfOrder(q);
    if (!field || q * q > MaxWheelPool)
        return {};
    std::vector<NumberMask> lines;
    const auto point = [&](int x, int y) { return Bit(x * q + y); };
    for (int slope = 0; slope < q; ++slope)
        for (int offset = 0; offset < q; ++offset) {
            NumberMask line = 0;
            for (int x = 0; x < q; ++x)
                line |= point(x, field->Add(field->Mul(slope, x), offset));
            lines.push_back(line);
        }
    for (int x = 0; x < q; ++x) {
        NumberMask line = 0;
        for (int y = 0; y < q; ++y)
            line |= point(x, y);
        lines.push_back(line);
    }
    return Sorted(lines);
}

const std::vector<NumberMask>& Design::Blocks() const {
    std::call_once(built_->once, [&] { built_->blocks = make_(); });
    return built_->blocks;
}

const std::vector<Design>& DesignCatalogue() {
    // Sizes now, blocks when first used: the largest take a tenth of a second to build, and a
    // wheel uses few designs if any.
    static const std::vector<Design> catalogue = [] {
        std::vector<Design> designs;
        const auto add = [&](std::string name, int v, int k, int t,
                             std::function<std::vector<NumberMask>()> make) {
            designs.emplace_back(std::move(name), CoverProblem{v, k, t, t},
                                 Binomial(v, t) / Binomial(k, t), std::move(make));
        };
        // A design derived from the one added `back` designs before, once the catalogue stands.
        const auto derived = [&](size_t back, int point) {
            return [at = designs.size() - back, point] {
                return DerivedDesign(DesignCatalogue()[at].Blocks(), point);
            };
        };
        add("S(5,8,24) из двоичного кода Голея", 24, 8, 5, GolayOctads);
        add("S(4,7,23), производной от S(5,8,24)", 23, 7, 4, derived(1, 23));
        add("S(3,6,22), производной от S(5,8,24)", 22, 6, 3, derived(1, 22));
        add("S(5,6,24), объединение орбит PSL(2,23)", 24, 6, 5, Hexads24);
        add("S(4,5,23), производной от S(5,6,24)", 23, 5, 4, derived(1, 23));
        add("S(5,6,12) из троичного кода Голея", 12, 6, 5, TernaryGolayHexads);
        add("S(4,5,11), производной от S(5,6,12)", 11, 5, 4, derived(1, 11));
        add("S(3,4,10), производной от S(5,6,12)", 10, 4, 3, derived(1, 10));
        add("S(3,4,22), производной от S(5,6,24)", 22, 4, 3, derived(4, 22));
        // Quadruple systems by doubling: from the single block on 4 points, from S(3,4,10) and
        // from S(3,4,22).
        for (int v : {4, 10, 22})
            for (; 2 * v <= MaxWheelPool; v *= 2)
                add("S(3,4," + std::to_string(2 * v) + "), система четвёрок Штейнера", 2 * v, 4, 3,
                    [v] { return SteinerQuadruples(2 * v); });
        for (int q : {2, 3, 4, 5, 7})
            add("S(2," + std::to_string(q + 1) + "," + std::to_string(q * q + q + 1) +
                    "), проективной плоскости порядка " + std::to_string(q),
                q * q + q + 1, q + 1, 2, [q] { return ProjectivePlane(q); });
        for (int q : {3, 4, 5, 7, 8})
            add("S(2," + std::to_string(q) + "," + std::to_string(q * q) +
                    "), аффинной плоскости порядка " + std::to_string(q),
                q * q, q, 2, [q] { return AffinePlane(q); });
        for (int v = 7; v <= MaxWheelPool; ++v)
            if (v % 6 == 1 || v % 6 == 3)
                add("S(2,3," + std::to_string(v) + "), системы троек Штейнера", v, 3, 2,
                    [v] { return SteinerTriples(v); });
        // The quadruple systems doubling does not reach, and S(5,7,28) with its derived designs.
        for (int v : {14, 26, 28, 34, 38, 46, 50, 52, 56, 58, 62})
            add("S(3,4," + std::to_string(v) + "), система четвёрок Штейнера", v, 4, 3,
                [v] { return SteinerQuadruples(v); });
        add("S(5,7,28), объединение орбит PSL(2,27)", 28, 7, 5, Heptads28);
        add("S(4,6,27), производной от S(5,7,28)", 27, 6, 4, derived(1, 27));
        add("S(3,5,26), производной от S(5,7,28)", 26, 5, 3, derived(1, 26));
        return designs;
    }();
    return catalogue;
}

namespace {

constexpr std::uint64_t Infinite = UINT64_MAX / 4;

std::uint64_t Plus(std::uint64_t a, std::uint64_t b) {
    return std::min(Infinite, a + b);
}
std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0)
        return 0;
    return a >= Infinite / b ? Infinite : a * b;
}

// Sizes first (a choice for every sub-problem, kept), tickets only for the choice made.
class Constructor {
  public:
    // `groups`: also parts split into groups whose every few make a ticket.
    Constructor(int k, int t, bool groups) : k_(k), t_(t), groups_(groups) {}

    // A covering: every t-set of v numbers inside a ticket of k (k may exceed v).
    struct CoverChoice {
        enum Kind { One, Groups, FromDesign, Join, AddPoint } kind = One;
        const Design* design = nullptr;
        int v1 = 0, k1 = 0;
        std::uint64_t size = Infinite;
    };
    const CoverChoice& Cover(int v, int k, int t) {
        const auto key = std::tuple(v, k, t);
        if (const auto found = cover_.find(key); found != cover_.end())
            return found->second;
        CoverChoice best;
        if (t > v) {
            best = {CoverChoice::One, nullptr, 0, 0, 1}; // no t-sets at all
        } else if (t > k) {
            best.size = Infinite;
        } else if (t == 0 || v <= k) {
            best = {CoverChoice::One, nullptr, 0, 0, 1};
        } else if (t == 1) {
            best = {CoverChoice::Groups, nullptr, 0, 0,
                    static_cast<std::uint64_t>((v + k - 1) / k)};
        } else {
            for (const Design& design : DesignCatalogue()) {
                const CoverProblem& d = design.Params;
                if (d.V >= v && d.K <= k && d.T >= t && design.Size < best.size)
                    best = {CoverChoice::FromDesign, &design, 0, 0, design.Size};
            }
            // Adding a point: the t-sets through it are (t - 1)-sets of the rest with it.
            if (const std::uint64_t size =
                    Plus(Cover(v - 1, k, t).size, Cover(v - 1, k - 1, t - 1).size);
                size < best.size)
                best = {CoverChoice::AddPoint, nullptr, 0, 0, size};
            // Joining coverings of two parts: a t-set with i numbers in the first part lies in a
            // ticket made of a ticket of the first part's i-covering and one of the second's
            // (t - i)-covering.
            for (int v1 = 1; v1 <= v / 2; ++v1) {
                const int v2 = v - v1;
                const int near = (k * v1 + v / 2) / v;
                for (int k1 = std::max({1, near - 1, k - v2});
                     k1 <= std::min({k - 1, near + 1, v1}); ++k1) {
                    const int k2 = k - k1;
                    if (std::min(t, v1) > k1 || std::min(t, v2) > k2)
                        continue;
                    std::uint64_t size = 0;
                    for (int i = std::max(0, t - v2); i <= std::min(t, v1) && size < best.size; ++i)
                        size = Plus(size, Times(Cover(v1, k1, i).size, Cover(v2, k2, t - i).size));
                    if (size < best.size)
                        best = {CoverChoice::Join, nullptr, v1, k1, size};
                }
            }
        }
        return cover_.emplace(key, best).first->second;
    }

    // "t if m" on v numbers with tickets of k; m <= t is a covering.
    struct LotteryChoice {
        enum Kind { None, Cover, Split, Groups } kind = None;
        int v1 = 0, m1 = 0; // for Groups: the groups and how many make a ticket
        std::uint64_t size = Infinite;
    };
    const LotteryChoice& Lottery(int v, int m) {
        const auto key = std::pair(v, m);
        if (const auto found = lottery_.find(key); found != lottery_.end())
            return found->second;
        LotteryChoice best;
        if (m > v) {
            best = {LotteryChoice::None, 0, 0, 0}; // the condition never holds on this part
        } else {
            best = {LotteryChoice::Cover, 0, 0, Cover(v, k_, t_).size};
            // Pigeonhole: if the first part holds fewer than m1 of the m numbers, the rest holds
            // at least m - m1 + 1 of them.
            for (int m1 = t_; m1 < m && m - m1 + 1 >= t_; ++m1)
                for (int v1 = 1; v1 < v; ++v1) {
                    const std::uint64_t size =
                        Plus(Lottery(v1, m1).size, Lottery(v - v1, m - m1 + 1).size);
                    if (size < best.size)
                        best = {LotteryChoice::Split, v1, m1, size};
                }
            // Groups of the part, as even as can be, each ticket `together` of them: m numbers
            // put at least m / groups into each of as many groups as the spread evenest can,
            // and every choice of groups is a ticket.
            for (int groups = 2; groups_ && groups <= v; ++groups) {
                const int together = k_ / ((v + groups - 1) / groups);
                if (together < 1 || together >= groups)
                    continue;
                const int least = together * (m / groups) + std::min(together, m % groups);
                const std::uint64_t size = Binomial(groups, together);
                if (least >= t_ && size < best.size)
                    best = {LotteryChoice::Groups, groups, together, size};
            }
        }
        return lottery_.emplace(key, best).first->second;
    }

    std::vector<NumberMask> BuildCover(const std::vector<int>& positions, int k, int t) {
        const int v = static_cast<int>(positions.size());
        const CoverChoice choice = Cover(v, k, t);
        std::vector<NumberMask> tickets;
        const auto ticketOf = [&](int from, int count) {
            NumberMask ticket = 0;
            for (int i = 0; i < count; ++i)
                ticket |= Bit(positions[static_cast<size_t>((from + i) % v)]);
            return ticket;
        };
        switch (choice.kind) {
        case CoverChoice::One:
            tickets.push_back(ticketOf(0, std::min(k, v)));
            break;
        case CoverChoice::Groups:
            for (int from = 0; from < v; from += k)
                tickets.push_back(ticketOf(from, k));
            break;
        case CoverChoice::FromDesign:
            Used(choice.design->Name);
            for (NumberMask block : choice.design->Blocks()) {
                NumberMask ticket = 0;
                for (NumberMask rest = block; rest != 0; rest &= rest - 1)
                    if (const int at = std::countr_zero(rest); at < v)
                        ticket |= Bit(positions[static_cast<size_t>(at)]);
                if (std::popcount(ticket) < t)
                    continue; // meets no t-set of this part
                for (int i = 0; std::popcount(ticket) < std::min(k, v); ++i)
                    ticket |= Bit(positions[static_cast<size_t>(i)]);
                tickets.push_back(ticket);
            }
            break;
        case CoverChoice::AddPoint: {
            const std::vector<int> rest(positions.begin(), positions.end() - 1);
            tickets = BuildCover(rest, k, t);
            for (NumberMask ticket : BuildCover(rest, k - 1, t - 1))
                tickets.push_back(ticket | Bit(positions.back()));
            break;
        }
        case CoverChoice::Join: {
            const std::vector<int> first(positions.begin(), positions.begin() + choice.v1);
            const std::vector<int> second(positions.begin() + choice.v1, positions.end());
            const int v2 = v - choice.v1;
            for (int i = std::max(0, t - v2); i <= std::min(t, choice.v1); ++i) {
                const std::vector<NumberMask> a = BuildCover(first, choice.k1, i);
                const std::vector<NumberMask> b = BuildCover(second, k - choice.k1, t - i);
                for (NumberMask x : a)
                    for (NumberMask y : b)
                        tickets.push_back(x | y);
            }
            break;
        }
        }
        return Pruned(Sorted(tickets), positions, k, t, t);
    }

    std::vector<NumberMask> BuildLottery(const std::vector<int>& positions, int m) {
        const int v = static_cast<int>(positions.size());
        const LotteryChoice choice = Lottery(v, m);
        switch (choice.kind) {
        case LotteryChoice::None:
            return {};
        case LotteryChoice::Cover:
            return BuildCover(positions, k_, t_);
        case LotteryChoice::Split: {
            std::vector<NumberMask> tickets =
                BuildLottery({positions.begin(), positions.begin() + choice.v1}, choice.m1);
            const std::vector<NumberMask> rest =
                BuildLottery({positions.begin() + choice.v1, positions.end()}, m - choice.m1 + 1);
            tickets.insert(tickets.end(), rest.begin(), rest.end());
            return Pruned(std::move(tickets), positions, k_, t_, m);
        }
        case LotteryChoice::Groups: {
            const int groups = choice.v1;
            std::vector<NumberMask> group(static_cast<size_t>(groups), 0);
            for (int i = 0; i < v; ++i)
                group[static_cast<size_t>(i % groups)] |= Bit(positions[static_cast<size_t>(i)]);
            std::vector<NumberMask> tickets;
            ForEachSubset(FirstCombination(groups), choice.m1, [&](NumberMask chosen) {
                NumberMask ticket = 0;
                for (; chosen != 0; chosen &= chosen - 1)
                    ticket |= group[static_cast<size_t>(std::countr_zero(chosen))];
                tickets.push_back(ticket);
            });
            return tickets;
        }
        }
        return {};
    }

    // The design's own name, "S(3,6,22)", without how it was made.
    void Used(std::string name) {
        name = name.substr(0, name.find(')') + 1);
        if (std::find(used_.begin(), used_.end(), name) == used_.end())
            used_.push_back(name);
    }

    int k_, t_;
    bool groups_;
    std::map<std::tuple<int, int, int>, CoverChoice> cover_;
    std::map<std::pair<int, int>, LotteryChoice> lottery_;
    std::vector<std::string> used_;
};

} // namespace

namespace {

bool IsPrimePower(int q) {
    if (q < 2)
        return false;
    int p = 2;
    while (q % p != 0)
        ++p;
    while (q % p == 0)
        q /= p;
    return q == 1;
}

// A group of the pool's positions to make wheels of its orbits, with its order and its name in
// the report's words.
struct PoolGroup {
    std::string Name;
    std::vector<PointMap> Maps;
    double Order;
};

std::string FixedPoints(int fixed) {
    if (fixed == 0)
        return "";
    return fixed == 1 ? ", один номер неподвижен"
                      : ", " + std::to_string(fixed) + " номера неподвижны";
}

// The groups of v points tried: PSL(2,q) on the projective line, and the maps x -> ax + b of
// GF(q) on one, two or three copies of the field, with up to three fixed points.
std::vector<PoolGroup> PoolGroups(int v) {
    // In the order they are tried while the work lasts, those that won most often on the pools
    // of 21-30 numbers first: two copies of the field, then one, then three, the larger groups
    // (fewer and larger orbits, less work) before the smaller; PSL(2,q) last.
    std::vector<PoolGroup> groups;
    for (int copies : {2, 1, 3})
        for (int fixed = 0; fixed <= 3; ++fixed) {
            if ((v - fixed) % copies != 0)
                continue;
            const int q = (v - fixed) / copies;
            if (!IsPrimePower(q) || q < 5)
                continue;
            for (int order = q - 1; order >= 1; --order) {
                if ((q - 1) % order != 0)
                    continue;
                std::string name = order == 1
                                       ? "сдвигов x + b поля GF(" + std::to_string(q) + ")"
                                       : "преобразований ax + b поля GF(" + std::to_string(q) +
                                             "), a порядка " + std::to_string(order);
                if (copies > 1)
                    name += ", на " + std::to_string(copies) + " частях пула";
                groups.push_back({name + FixedPoints(fixed), AffineGroup(q, order, copies, fixed),
                                  static_cast<double>(q) * order});
            }
        }
    for (int fixed = 0; fixed <= 3; ++fixed) {
        const int q = v - 1 - fixed;
        if (IsPrimePower(q) && q > 3) {
            const double order = static_cast<double>(q) * (q * q - 1) / (q % 2 == 1 ? 2 : 1);
            groups.push_back({"PSL(2," + std::to_string(q) + ")" + FixedPoints(fixed),
                              ProjectiveLineGroup(q, LineGroup::Special, fixed), order});
        }
    }
    return groups;
}

} // namespace

std::uint64_t OrbitWheelWork(const CoverProblem& p, double order) {
    if (p.V > MaxWheelPool || p.K > MaxTicketNumbers || p.M > MaxTicketNumbers)
        return UINT64_MAX;
    // The limits of OrbitCovering: such a group gives nothing and costs nothing.
    if (Binomial(p.V, p.K) > 4'000'000 || Binomial(p.V, p.M) > 4'000'000)
        return UINT64_MAX;
    const double rows = static_cast<double>(Binomial(p.V, p.M)) / order + 1;
    const double meeting = rows * static_cast<double>(SetsMetByTicket({p.V, p.M, p.T, p.K}));
    if (meeting > 1e8)
        return UINT64_MAX;
    return static_cast<std::uint64_t>(static_cast<double>(Binomial(p.V, p.K)) +
                                      static_cast<double>(Binomial(p.V, p.M)) + meeting);
}

Construction ConstructOrbitWheel(const CoverProblem& p, std::uint64_t maxTickets,
                                 std::uint64_t work, int threads, const std::atomic<bool>* stop) {
    Construction built;
    if (p.V < 1 || p.V > MaxWheelPool || p.K >= p.V || p.T < 1 || p.T > p.K || p.T > p.M ||
        p.M > p.V)
        return built;
    std::vector<PoolGroup> groups;
    std::vector<std::uint64_t> costs;
    for (PoolGroup& group : PoolGroups(p.V)) {
        const std::uint64_t cost = OrbitWheelWork(p, group.Order);
        if (group.Maps.empty() || cost > work)
            continue;
        work -= cost;
        groups.push_back(std::move(group));
        costs.push_back(cost);
    }
    std::vector<int> positions(static_cast<size_t>(p.V));
    for (int i = 0; i < p.V; ++i)
        positions[static_cast<size_t>(i)] = i;
    // The groups share out among the threads; each wheel is the same whichever thread makes it,
    // and the smallest, the first group on a tie, is kept.
    std::vector<std::vector<NumberMask>> wheels(groups.size());
    std::atomic<size_t> next{0};
    const auto cover = [&] {
        for (size_t g = next++; g < groups.size(); g = next++) {
            // As many visits to improve the cover as it took to set it up.
            if (stop != nullptr && stop->load(std::memory_order_relaxed))
                return;
            std::vector<NumberMask> tickets = OrbitCovering(p, groups[g].Maps, costs[g], stop);
            if (!tickets.empty() && tickets.size() <= maxTickets)
                wheels[g] = Pruned(std::move(tickets), positions, p.K, p.T, p.M);
        }
    };
    std::vector<std::thread> workers;
    for (int t = 1; t < std::min<int>(threads, static_cast<int>(groups.size())); ++t)
        workers.emplace_back(cover);
    cover();
    for (std::thread& worker : workers)
        worker.join();
    for (size_t g = 0; g < groups.size(); ++g)
        if (!wheels[g].empty() &&
            (built.Tickets.empty() || wheels[g].size() < built.Tickets.size()))
            built = {Sorted(std::move(wheels[g])), "объединение орбит группы " + groups[g].Name};
    return built;
}

namespace {

// The smallest wheel the dynamic programme sizes, built; empty above `maxTickets`.
Construction Combined(const CoverProblem& p, std::uint64_t maxTickets, bool groups) {
    Construction built;
    Constructor constructor(p.K, p.T, groups);
    const Constructor::LotteryChoice top = constructor.Lottery(p.V, p.M);
    if (top.size > maxTickets)
        return built;
    std::vector<int> positions(static_cast<size_t>(p.V));
    for (int i = 0; i < p.V; ++i)
        positions[static_cast<size_t>(i)] = i;
    std::vector<NumberMask> tickets = constructor.BuildLottery(positions, p.M);
    // Tickets of parts smaller than a ticket are filled up from the whole pool.
    for (NumberMask& ticket : tickets)
        for (int i = 0; std::popcount(ticket) < p.K; ++i)
            ticket |= Bit(i);
    built.Tickets = Sorted(std::move(tickets));
    std::string how;
    const Constructor::CoverChoice& cover = constructor.Cover(p.V, p.K, p.T);
    if (top.kind == Constructor::LotteryChoice::Split)
        how = "объединение колёс на частях пула";
    else if (top.kind == Constructor::LotteryChoice::Groups)
        how = "разбиение пула на " + CountOf(top.v1, {"группу", "группы", "групп"}) +
              ", билеты — все сочетания групп по " + std::to_string(top.m1);
    else if (cover.kind == Constructor::CoverChoice::FromDesign)
        how = "из " + cover.design->Name;
    else if (cover.kind == Constructor::CoverChoice::AddPoint)
        how = "добавление номеров к покрытию меньшего пула";
    else if (cover.kind == Constructor::CoverChoice::Join)
        how = "соединение покрытий частей пула";
    else
        how = "разбиение пула на группы";
    if (top.kind != Constructor::LotteryChoice::Groups &&
        cover.kind != Constructor::CoverChoice::FromDesign && !constructor.used_.empty()) {
        how += " (в них ";
        for (size_t i = 0; i < constructor.used_.size(); ++i)
            how += (i > 0 ? ", " : "") + constructor.used_[i];
        how += ")";
    }
    built.Name = how;
    return built;
}

} // namespace

Construction ConstructWheel(const CoverProblem& p, std::uint64_t maxTickets) {
    if (p.V < 1 || p.K < 1 || p.T < 1 || p.T > p.M || p.M > p.V || p.T > p.K || p.V > MaxWheelPool)
        return {};
    // The programme sizes its choices before the needless tickets of unions are dropped, so a
    // choice of groups it thinks smaller can end larger: where it takes one, both are built and
    // the smaller kept.
    Construction built = Combined(p, maxTickets, false);
    if (Constructor(p.K, p.T, true).Lottery(p.V, p.M).size <
        Constructor(p.K, p.T, false).Lottery(p.V, p.M).size)
        if (Construction grouped = Combined(p, maxTickets, true);
            !grouped.Tickets.empty() &&
            (built.Tickets.empty() || grouped.Tickets.size() < built.Tickets.size()))
            built = std::move(grouped);
    return built;
}

} // namespace tarvelo
