#pragma once

#include "archive/AppState.h"
#include "backtest/ColumnSums.h"
#include "stats/Ranking.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>

namespace tarvelo {

// Efficiency arithmetic. Every value is formed from its operands with the 64-bit significand of
// `long double` (x87 extended on x86-64) and rounded to double once, when it is stored. A
// different rounding path can move the last bit, and a single bit decides ties between sizes
// and between start draws, so these four helpers define it. ReplayTable reaches the same bits
// faster (ColumnSums, TabledDrawEfficiency, and the plain quotient for the mean, see
// MeanEfficiency); the back-test tests hold it to a literal replay through these helpers.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the efficiencies need a 64-bit significand");

// hits / M x 100, as a percentage of the forecast that came out.
constexpr double DrawEfficiency(std::int32_t hits, std::int32_t size) {
    return static_cast<double>(static_cast<long double>(hits) / size * 100);
}
// One more draw efficiency added to a running sum.
inline double AddEfficiency(double sum, double efficiency) {
    return static_cast<double>(static_cast<long double>(sum) + efficiency);
}
// The mean of n draw efficiencies from their sum. For n < 2048 this is the plain double quotient:
// a quotient of a double by n that is not itself a double midpoint lies at least 2^-11 of an ulp
// away from one, beyond the reach of the extended rounding.
inline double MeanEfficiency(double sum, std::int32_t count) {
    return static_cast<double>(static_cast<long double>(sum) / count);
}
// K / N x 100: what a random forecast of any size scores on average. Kept extended: it is
// written without passing through double.
inline long double TheoreticalEfficiency(std::int32_t k, std::int32_t n) {
    return static_cast<long double>(k) / n * 100;
}

// DrawEfficiency(hits, size) for hits 0..MaxK and size 1..MaxN, from a table the compiler works
// out.
double TabledDrawEfficiency(std::int32_t hits, std::int32_t size);

// Size efficiencies E(1..N) of one start; slot 0 unused.
using SizeEfficiencies = std::array<double, MaxN + 1>;

struct SizeResult {
    double Efficiency;
    std::int32_t Size;
};

// The best start row of a global back-test and its best size.
struct StartSizeResult {
    std::int32_t Start; // a row of the archive
    SizeResult Best;
};

// The N pairs (E(M), M) in stable ascending order of E: equal efficiencies keep ascending M, so
// the last pair, the best, is the largest size among those sharing the highest efficiency.
struct SizeOrder {
    std::array<SizeResult, MaxN + 1> Pairs{}; // 1..Count
    std::int32_t Count = 0;

    const SizeResult& Best() const { return Pairs[static_cast<size_t>(Count)]; }
};

SizeOrder OrderSizes(const SizeEfficiencies& efficiencies, std::int32_t n);

// The last pair of OrderSizes without the rest of the order: the highest efficiency, and of the
// sizes that share it the largest.
SizeResult BestSize(const SizeEfficiencies& efficiencies, std::int32_t n);

// The replay of the draws that every back-test measures. The ranking before a replayed row
// depends only on that row, and its draw efficiency only on the row and the size, so both are
// computed once here; what differs from one start row to another is only where the mean
// begins. Each size efficiency is still a fresh sum from 0 over the start row and every later
// row in ascending order, the order that fixes its last bit.
class ReplayTable {
  public:
    // An empty table, to be filled by Rebuild.
    ReplayTable() = default;
    // Replays rows firstRow..DrawCount (2 <= firstRow; DrawCount <= MaxAcceptedDraws), each
    // ranked by `rule` over the rows before it.
    ReplayTable(const DrawArchive& archive, RankingRule rule, std::int32_t firstRow) {
        Rebuild(archive, rule, firstRow);
    }

    // The same as constructing the table anew, but keeps the memory of the last replay: a
    // table reused for many replays touches fresh pages only once.
    void Rebuild(const DrawArchive& archive, RankingRule rule, std::int32_t firstRow);

    std::int32_t FirstRow() const { return firstRow_; }
    std::int32_t LastRow() const { return lastRow_; }
    std::int32_t Sizes() const { return n_; }

    // Draw efficiency of replayed row w (FirstRow..LastRow) for size M (1..N).
    double At(std::int32_t row, std::int32_t size) const {
        return rows_.Row(row - firstRow_)[size - 1];
    }

    // The hits of size M (1..N) over the replayed rows start..LastRow: what E(M) of that start
    // is the mean of, as a whole number.
    std::int64_t HitsFrom(std::int32_t start, std::int32_t size) const;

    // E(1..N) of the replay that starts at row `start` (FirstRow..LastRow) and runs to the
    // last row.
    void SizeEfficienciesFrom(std::int32_t start, SizeEfficiencies& out) const;

    // The same for every start row first..last (FirstRow <= first <= last <= LastRow) at once,
    // into out[0..last - first]: a block of rows is read once for all the starts.
    void SizeEfficienciesFromEach(std::int32_t first, std::int32_t last,
                                  SizeEfficiencies* out) const;

    // BestSize of the size efficiencies of every start row first..last, into
    // best[0..last - first], without keeping the efficiencies themselves.
    void BestSizesFromEach(std::int32_t first, std::int32_t last, SizeResult* best) const;

    // Of the best sizes of the start rows first..last, the one with the highest efficiency, the
    // latest start row among equal ones: what the stable order of all of them puts last.
    StartSizeResult BestOfAllStarts(std::int32_t first, std::int32_t last) const;

  private:
    std::int32_t firstRow_ = 2;
    std::int32_t lastRow_ = 1;
    std::int32_t n_ = 0;
    // Row w at w - firstRow_, size M in column M - 1. Sealed (the limits of its blocks worked
    // out) by the first mean asked for: the best sizes of a global back-test need no limits, and
    // a table is only ever read by the thread that filled it.
    mutable ColumnSums rows_;
    mutable bool sealed_ = false;

    // The means of every start row first..last in a scratch table of this thread, start s in
    // row s - first.
    const ColumnSums& MeansFromEach(std::int32_t first, std::int32_t last) const;
};

// A replay table for the caller to fill and give back with ReturnReplayTable: every thread keeps
// the last one given back, so replays run one after another reuse its memory.
std::unique_ptr<ReplayTable> BorrowReplayTable();
void ReturnReplayTable(std::unique_ptr<ReplayTable> table);

} // namespace tarvelo
