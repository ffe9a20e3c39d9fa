#include "backtest/Replay.h"

#include "base/CpuFeatures.h"
#include "base/UInt128.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace tarvelo {

namespace {

thread_local std::unique_ptr<ReplayTable> SpareTable;

constexpr auto DrawEfficiencies = [] {
    std::array<std::array<double, MaxN + 1>, MaxK + 1> table{};
    for (std::int32_t hits = 0; hits <= MaxK; ++hits)
        for (std::int32_t size = 1; size <= MaxN; ++size)
            table[static_cast<size_t>(hits)][static_cast<size_t>(size)] =
                DrawEfficiency(hits, size);
    return table;
}();

// Room for the keys of one row in whole vectors of every width.
constexpr std::int32_t KeySlots = (MaxK + 15) / 16 * 16;

// The rank of each of the first `count` of KeySlots keys among the N composite keys: 1 + how
// many are smaller. Every composite key is compared with all the keys at once, so the counts
// stay in vector registers and no branch depends on where a drawn number stands.
[[gnu::always_inline]] inline void RanksAmongLoop(const std::int32_t* composite,
                                                  const std::int32_t* keys, std::int32_t count,
                                                  std::int32_t* ranks) {
    std::int32_t smaller[KeySlots] = {};
    for (std::int32_t y = 0; y < MaxN; ++y) {
        const std::int32_t other = composite[y];
        for (std::int32_t i = 0; i < KeySlots; ++i)
            smaller[i] += other < keys[i] ? 1 : 0;
    }
    for (std::int32_t i = 0; i < count; ++i)
        ranks[i] = smaller[i] + 1;
}

[[gnu::target("avx512f")]] void RanksAmongAvx512(const std::int32_t* composite,
                                                 const std::int32_t* keys, std::int32_t count,
                                                 std::int32_t* ranks) {
    RanksAmongLoop(composite, keys, count, ranks);
}
[[gnu::target("avx2")]] void RanksAmongAvx2(const std::int32_t* composite, const std::int32_t* keys,
                                            std::int32_t count, std::int32_t* ranks) {
    RanksAmongLoop(composite, keys, count, ranks);
}
void RanksAmongBaseline(const std::int32_t* composite, const std::int32_t* keys, std::int32_t count,
                        std::int32_t* ranks) {
    RanksAmongLoop(composite, keys, count, ranks);
}

// Chosen by hand, not with target_clones: the compiler's resolver runs its own CPUID probe at
// every start.
void RanksAmong(const std::int32_t* composite, const std::int32_t* keys, std::int32_t count,
                std::int32_t* ranks) {
    static const auto chosen = HasAvx512f() ? RanksAmongAvx512
                               : HasAvx2()  ? RanksAmongAvx2
                                            : RanksAmongBaseline;
    chosen(composite, keys, count, ranks);
}

// A set of ranks 1..MaxN, or of numbers 1..MaxN, in one register pair: as an array of words
// indexed by a computed word it would be read and written back through memory at every bit.
struct RankMask {
    UInt128 bits = 0;

    void Set(std::int32_t rank) { bits |= UInt128{1} << (rank - 1); }
    bool Has(std::int32_t rank) const { return (bits >> (rank - 1) & 1) != 0; }
};
static_assert(MaxN <= 128);

// Where the numbers of each replayed row stand in the ranking over the rows before it. A
// ranking orders the numbers by (key, number), so for the program's own rules the rank of x is
// one more than the count of numbers whose key * 128 + number is smaller; the keys are carried
// from one row to the next. Any other rule is asked afresh for every row.
class RankingSequence {
  public:
    RankingSequence(const DrawArchive& archive, RankingRule rule)
        : archive_(archive), rule_(rule), n_(archive.N),
          kind_(rule == RankByMinimum     ? Kind::Minimum
                : rule == RankByMaximum   ? Kind::Maximum
                : rule == RankByStaleness ? Kind::Staleness
                                          : Kind::Other) {
        composite_.fill(std::numeric_limits<std::int32_t>::max()); // past N: never smaller
        for (std::int32_t x = 1; x <= n_; ++x)
            composite_[static_cast<size_t>(x - 1)] = x;
    }

    // Moves on to the ranking over rows 1..R (R not below the last one asked for).
    void AdvanceTo(std::int32_t R) {
        if (kind_ == Kind::Other) {
            other_ = rule_(archive_, R);
            rows_ = R;
            return;
        }
        while (rows_ < R)
            AddRow(++rows_);
    }

    // Bit i - 1 set where the number at rank i (1..N) of the current ranking is drawn in `row`.
    void MarkDrawn(const tyr& row, RankMask& drawnAtRank) const {
        drawnAtRank = {};
        if (kind_ == Kind::Other) {
            NumberSet drawn;
            for (std::int32_t c = 1; c <= archive_.K; ++c)
                drawn.Add(row.Numbers[static_cast<size_t>(c)]);
            for (std::int32_t i = 1; i <= n_; ++i)
                if (drawn.Contains(other_.Numbers[static_cast<size_t>(i)]))
                    drawnAtRank.Set(i);
            return;
        }
        // A number twice in the row is one hit.
        std::array<std::int32_t, KeySlots> keys{};
        std::int32_t count = 0;
        RankMask drawn;
        for (std::int32_t c = 1; c <= archive_.K; ++c) {
            const std::int32_t x = row.Numbers[static_cast<size_t>(c)];
            if (x < 1 || x > n_ || drawn.Has(x))
                continue;
            drawn.Set(x);
            keys[static_cast<size_t>(count++)] = composite_[static_cast<size_t>(x - 1)];
        }
        std::array<std::int32_t, MaxK> ranks{};
        RanksAmong(composite_.data(), keys.data(), count, ranks.data());
        // The maximum order is the minimum order read backwards.
        const bool backwards = kind_ == Kind::Maximum;
        for (std::int32_t i = 0; i < count; ++i) {
            const std::int32_t rank = ranks[static_cast<size_t>(i)];
            drawnAtRank.Set(backwards ? n_ + 1 - rank : rank);
        }
    }

  private:
    enum class Kind { Minimum, Maximum, Staleness, Other };

    void AddRow(std::int32_t r) {
        const tyr& row = archive_.Rows[static_cast<size_t>(r)];
        for (std::int32_t c = 1; c <= archive_.K; ++c) {
            const std::int32_t x = row.Numbers[static_cast<size_t>(c)];
            if (x < 1 || x > n_)
                continue;
            std::int32_t& key = keys_[static_cast<size_t>(x)];
            if (kind_ == Kind::Staleness)
                key = row.DrawNo; // its latest appearance so far
            else
                ++key; // a number twice in a row counts twice
            // Keys stay within a few thousand: draw numbers have four digits and counts are
            // at most the row count.
            composite_[static_cast<size_t>(x - 1)] = key * 128 + x;
        }
    }

    const DrawArchive& archive_;
    RankingRule rule_;
    std::int32_t n_;
    Kind kind_;
    std::int32_t rows_ = 0;
    std::array<std::int32_t, MaxN + 1> keys_{};
    std::array<std::int32_t, MaxN> composite_{}; // number x at x - 1
    Ranking other_;
};

} // namespace

double TabledDrawEfficiency(std::int32_t hits, std::int32_t size) {
    return DrawEfficiencies[static_cast<size_t>(hits)][static_cast<size_t>(size)];
}

SizeOrder OrderSizes(const SizeEfficiencies& efficiencies, std::int32_t n) {
    SizeOrder order;
    order.Count = n;
    for (std::int32_t size = 1; size <= n; ++size)
        order.Pairs[static_cast<size_t>(size)] = {efficiencies[static_cast<size_t>(size)], size};
    StableInsertionSort(order.Pairs.data(), n,
                        [](const SizeResult& pair) { return pair.Efficiency; });
    return order;
}

namespace {

// BestSize over E(1..n) in e[0..n).
SizeResult BestOf(const double* e, std::int32_t n) {
    SizeResult best{e[0], 1};
    for (std::int32_t size = 2; size <= n; ++size)
        if (e[size - 1] >= best.Efficiency)
            best = {e[size - 1], size};
    return best;
}

} // namespace

SizeResult BestSize(const SizeEfficiencies& efficiencies, std::int32_t n) {
    return BestOf(efficiencies.data() + 1, n);
}

void ReplayTable::Rebuild(const DrawArchive& archive, RankingRule rule, std::int32_t firstRow) {
    firstRow_ = firstRow;
    lastRow_ = archive.DrawCount;
    n_ = archive.N;
    rows_.Reset(std::max(0, lastRow_ - firstRow_ + 1), n_);
    RankingSequence ranking(archive, rule);
    RankMask drawnAtRank;
    for (std::int32_t row = firstRow_; row <= lastRow_; ++row) {
        ranking.AdvanceTo(row - 1);
        ranking.MarkDrawn(archive.Rows[static_cast<size_t>(row)], drawnAtRank);
        // The forecast of size M is the first M numbers of the ranking, so its hits grow by
        // one at each drawn rank. Counted without a branch on where the drawn ranks stand,
        // which no processor can guess, the ranks shifted out of a register.
        double* line = rows_.Row(row - firstRow_);
        const double* efficiencies = DrawEfficiencies[0].data();
        constexpr size_t Stride = MaxN + 1;
        std::int32_t size = 1;
        for (const std::int32_t end : {std::min(n_, 64), n_}) {
            std::uint64_t left = static_cast<std::uint64_t>(drawnAtRank.bits >> (size - 1));
            for (; size <= end; ++size) {
                efficiencies += Stride * (left & 1);
                left >>= 1;
                line[size - 1] = efficiencies[size];
            }
        }
    }
    sealed_ = false;
}

std::int64_t ReplayTable::HitsFrom(std::int32_t start, std::int32_t size) const {
    // Each cell is DrawEfficiency(hits, size) for hits of at most MaxK: far apart enough for
    // the nearest whole number to be the hits.
    std::int64_t hits = 0;
    for (std::int32_t row = start; row <= lastRow_; ++row)
        hits += std::llround(At(row, size) * size / 100);
    return hits;
}

void ReplayTable::SizeEfficienciesFrom(std::int32_t start, SizeEfficiencies& out) const {
    SizeEfficienciesFromEach(start, start, &out);
}

const ColumnSums& ReplayTable::MeansFromEach(std::int32_t first, std::int32_t last) const {
    static_assert(MaxRows < 2048, "the mean is the plain quotient only below 2048 rows");
    if (!sealed_) {
        rows_.Seal();
        sealed_ = true;
    }
    // Whole cache lines: running sums that straddle two lines slow every block down.
    thread_local ColumnSums means;
    const std::int32_t starts = last - first + 1;
    means.Reset(starts, n_);
    std::array<double*, MaxRows + 1> rows{};
    for (std::int32_t i = 0; i < starts; ++i)
        rows[static_cast<size_t>(i)] = means.Row(i);
    rows_.MeanFromEach(first - firstRow_, last - firstRow_, rows.data());
    return means;
}

void ReplayTable::SizeEfficienciesFromEach(std::int32_t first, std::int32_t last,
                                           SizeEfficiencies* out) const {
    const ColumnSums& means = MeansFromEach(first, last);
    for (std::int32_t i = 0; i < means.Rows(); ++i)
        std::copy_n(means.Row(i), n_, out[i].data() + 1);
}

namespace {

// A size that may be the best of its start row, and its sum from that row on.
struct Candidate {
    std::int32_t row; // table row of the start
    std::int32_t size;
    double sum;
};

// The sums of the candidates, each from 0 over its start row and every later one, every
// addition as AddEfficiency makes it. Eight at a time: the chains are independent, so the
// additions of one wait on each other while the others run.
void SumCandidates(const ColumnSums& rows, Candidate* candidates, size_t count) {
    constexpr size_t Chains = 8;
    for (size_t first = 0; first < count; first += Chains) {
        const size_t chains = std::min(Chains, count - first);
        Candidate* batch = candidates + first;
        std::int32_t from = batch[0].row;
        std::array<std::int32_t, Chains> starts{};
        std::array<std::int32_t, Chains> columns{};
        std::array<double, Chains> sums{};
        for (size_t c = 0; c < Chains; ++c) {
            // Spare chains repeat the first one and are dropped.
            const Candidate& candidate = batch[c < chains ? c : 0];
            starts[c] = candidate.row;
            columns[c] = candidate.size - 1;
            from = std::min(from, candidate.row);
        }
        for (std::int32_t r = from; r < rows.Rows(); ++r) {
            const double* line = rows.Row(r);
            // Before its start row a chain adds zeros, which leave its sum at exactly 0.
#pragma GCC unroll 8
            for (size_t c = 0; c < Chains; ++c)
                sums[c] = AddEfficiency(sums[c], r >= starts[c] ? line[columns[c]] : 0.0);
        }
        for (size_t c = 0; c < chains; ++c)
            batch[c].sum = sums[c];
    }
}

} // namespace

namespace {

// Two lanes of the backward sums at a time, over a row's zero padding too (a width is a multiple
// of eight).
using Pair = double __attribute__((vector_size(16)));
constexpr std::int32_t PairCount =
    (MaxN + ColumnSums::Lanes - 1) / ColumnSums::Lanes * ColumnSums::Lanes / 2;
using BackwardSums = std::array<Pair, PairCount>;

// For each table row from the last down to `firstRow`: the sums of every size from that row to
// the last, made backwards, and the highest of them, handed to visit(row, sums, pairs, highest)
// for the rows firstRow..lastRow. One addition per row and size for all the start rows together.
template <typename Visit>
void ForEachBackwardSum(const ColumnSums& rows, std::int32_t firstRow, std::int32_t lastRow,
                        const Visit& visit) {
    BackwardSums backward{};
    const std::int32_t pairs = rows.Width() / 2;
    for (std::int32_t row = rows.Rows() - 1; row >= firstRow; --row) {
        const double* line = rows.Row(row);
        // The highest as four running maxima, which the compiler would otherwise chain in one
        // lane.
        Pair highest[4] = {};
        for (std::int32_t p = 0; p < pairs; p += 4)
            for (std::int32_t q = 0; q < 4; ++q) {
                Pair value;
                std::memcpy(&value, line + 2 * (p + q), sizeof value);
                Pair& sum = backward[static_cast<size_t>(p + q)];
                sum += value;
                highest[q] = highest[q] > sum ? highest[q] : sum;
            }
        if (row > lastRow)
            continue;
        highest[0] = highest[0] > highest[1] ? highest[0] : highest[1];
        highest[2] = highest[2] > highest[3] ? highest[2] : highest[3];
        highest[0] = highest[0] > highest[2] ? highest[0] : highest[2];
        visit(row, backward, pairs, std::max(highest[0][0], highest[0][1]));
    }
}

// Adds to `candidates` the sizes of table row `row` whose backward sum is at least `floor` (the
// padding sums to 0, below any floor above 0).
void AddCandidates(const BackwardSums& backward, std::int32_t pairs, std::int32_t row, double floor,
                   std::vector<Candidate>& candidates) {
    const Pair floors = Pair{} + floor;
    for (std::int32_t p = 0; p < pairs; ++p) {
        const auto near = backward[static_cast<size_t>(p)] >= floors;
        if ((near[0] | near[1]) == 0)
            continue;
        for (std::int32_t lane = 0; lane < 2; ++lane)
            if (near[lane] != 0)
                candidates.push_back({row, 2 * p + lane + 1, 0.0});
    }
}

// How far below the highest backward sum of n rows a size's backward sum may lie and its forward
// sum still match the highest forward sum, relative to the highest: a sum of n non-negative
// terms, made in any order with every addition rounded to double (through 64 bits or not), lies
// within n * 2^-52 of the exact sum, relative to it, and two sums whose means are the same
// double lie within 2^-51 of each other. This is thirty-two times the (n + 1) * 2^-51 needed.
double CandidateMargin(std::int32_t n) {
    return (n + 2) * 0x1p-46;
}

} // namespace

void ReplayTable::BestSizesFromEach(std::int32_t first, std::int32_t last, SizeResult* best) const {
    // Only a size whose sum comes near the highest of its start row can be the best, so the sums
    // that count, whose order fixes their last bit, are made for those sizes alone. Which ones
    // they are shows in the same sums made backwards from the last row.
    const std::int32_t firstRow = first - firstRow_;
    const std::int32_t rowCount = rows_.Rows();
    thread_local std::vector<Candidate> candidates;
    candidates.clear();
    ForEachBackwardSum(
        rows_, firstRow, last - firstRow_,
        [&](std::int32_t row, const BackwardSums& backward, std::int32_t pairs, double top) {
            if (top == 0) {
                // Every size scores 0: the largest is the best, as BestOf finds
                // it.
                best[row - firstRow] = {0.0, n_};
                return;
            }
            AddCandidates(backward, pairs, row, top - top * CandidateMargin(rowCount - row),
                          candidates);
        });
    SumCandidates(rows_, candidates.data(), candidates.size());
    // Candidates come by start row, each row's in ascending size: the last of the highest mean
    // is the largest size sharing it.
    for (size_t i = 0; i < candidates.size();) {
        const std::int32_t row = candidates[i].row;
        const std::int32_t n = rowCount - row;
        SizeResult winner{-1.0, 0};
        for (; i < candidates.size() && candidates[i].row == row; ++i) {
            const double mean = MeanEfficiency(candidates[i].sum, n);
            if (mean >= winner.Efficiency)
                winner = {mean, candidates[i].size};
        }
        best[row - firstRow] = winner;
    }
}

StartSizeResult ReplayTable::BestOfAllStarts(std::int32_t first, std::int32_t last) const {
    // The best of all the start rows is the highest mean of any start and size, so the sums that
    // count are made only for the sizes of the starts whose backward mean comes near the highest
    // backward mean of all: the margin of one start row, taken twice, since the two means
    // compared now come from different sums, and for the longest replay.
    const std::int32_t firstRow = first - firstRow_;
    const std::int32_t lastRow = last - firstRow_;
    const std::int32_t rowCount = rows_.Rows();
    std::array<double, MaxRows + 1> topMeans{};
    double highest = 0;
    ForEachBackwardSum(rows_, firstRow, lastRow,
                       [&](std::int32_t row, const BackwardSums&, std::int32_t, double top) {
                           const double mean = top / (rowCount - row);
                           topMeans[static_cast<size_t>(row - firstRow)] = mean;
                           highest = std::max(highest, mean);
                       });
    if (highest == 0) // every start and size scores 0: the last start and the largest size
        return {last, {0.0, n_}};
    const double floor = highest - highest * 2 * CandidateMargin(rowCount - firstRow);
    thread_local std::vector<Candidate> candidates;
    candidates.clear();
    ForEachBackwardSum(
        rows_, firstRow, lastRow,
        [&](std::int32_t row, const BackwardSums& backward, std::int32_t pairs, double) {
            if (topMeans[static_cast<size_t>(row - firstRow)] >= floor)
                AddCandidates(backward, pairs, row, floor * (rowCount - row), candidates);
        });
    SumCandidates(rows_, candidates.data(), candidates.size());
    // The order of all the starts keeps the later start among equal means, and each start its
    // largest size among them; the candidates come by descending start row, each row's in
    // ascending size.
    StartSizeResult winner{0, {-1.0, 0}};
    for (const Candidate& candidate : candidates) {
        const double mean = MeanEfficiency(candidate.sum, rowCount - candidate.row);
        const std::int32_t start = candidate.row + firstRow_;
        if (mean > winner.Best.Efficiency ||
            (mean == winner.Best.Efficiency && start >= winner.Start))
            winner = {start, {mean, candidate.size}};
    }
    return winner;
}

std::unique_ptr<ReplayTable> BorrowReplayTable() {
    return SpareTable ? std::move(SpareTable) : std::make_unique<ReplayTable>();
}

void ReturnReplayTable(std::unique_ptr<ReplayTable> table) {
    SpareTable = std::move(table);
}

} // namespace tarvelo
