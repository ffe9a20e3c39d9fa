#include "backtest/ColumnSums.h"

#include "backtest/Replay.h"
#include "base/CpuFeatures.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace tarvelo {

namespace {

// Vectors of 8, 4 and 2 lanes: one register of AVX-512, AVX2 and SSE2 each.
// (Spelled out for each size: GCC drops a vector_size that depends on a template parameter.)
template <int Bytes> struct Vector;
template <> struct Vector<64> {
    using Value = double __attribute__((vector_size(64)));
    using Bits = long __attribute__((vector_size(64)));
    static constexpr int Lanes = 8;
};
template <> struct Vector<32> {
    using Value = double __attribute__((vector_size(32)));
    using Bits = long __attribute__((vector_size(32)));
    static constexpr int Lanes = 4;
};
template <> struct Vector<16> {
    using Value = double __attribute__((vector_size(16)));
    using Bits = long __attribute__((vector_size(16)));
    static constexpr int Lanes = 2;
};

struct Job {
    const double* values;
    const double* limits;
    size_t stride;
    std::int32_t rows;
    std::int32_t first;
    std::int32_t last;
    double* const* sums;
    bool means;
};

// Unaligned loads and stores through memcpy; kept as macros, since a function that passes a
// vector by value would have a different ABI in each target.
#define TARVELO_LOAD(into, from) std::memcpy(&(into), (from), sizeof(into))
#define TARVELO_STORE(into, from) std::memcpy((into), &(from), sizeof(from))

// Sums rows from..end-1 of `width` lanes again the extended way, from `entry` (null: zeros).
// Out of line: it runs rarely, and inlined it would keep the accumulators of SumGroup from
// their registers.
[[gnu::noinline]] void RedoBlock(const Job& job, size_t lane, std::int32_t from, std::int32_t end,
                                 const double* entry, int width, double* exact) {
    for (int i = 0; i < width; ++i)
        exact[i] = entry != nullptr ? entry[i] : 0.0;
    for (std::int32_t r = from; r < end; ++r) {
        const double* line = job.values + static_cast<size_t>(r) * job.stride + lane;
        for (int i = 0; i < width; ++i)
            exact[i] = AddEfficiency(exact[i], line[i]);
    }
}

// Lanes lane..lane+G*L of the sums of every start, G vectors at a time in registers. Blocks of
// rows are the outer loop, so that a block stays in the first-level cache while every start
// that has begun adds it; each start's running sums wait in its output between blocks.
template <typename V, int G>
[[gnu::always_inline]] inline std::int32_t SumGroup(const Job& job, size_t lane) {
    using Value = typename V::Value;
    using Bits = typename V::Bits;
    constexpr int Width = G * V::Lanes;
    std::int32_t redone = 0;
    for (std::int32_t block = job.first / ColumnSums::BlockRows;
         block * ColumnSums::BlockRows < job.rows; ++block) {
        const std::int32_t blockStart = block * ColumnSums::BlockRows;
        const std::int32_t end = std::min(job.rows, blockStart + ColumnSums::BlockRows);
        const double* limit = job.limits + static_cast<size_t>(block) * job.stride + lane;
        const std::int32_t lastStart = std::min(job.last, end - 1);
        for (std::int32_t start = job.first; start <= lastStart; ++start) {
            double* sums = job.sums[start - job.first] + lane;
            const bool fresh = start >= blockStart;
            const std::int32_t from = fresh ? start : blockStart;
            Value acc[G];
#pragma GCC unroll 16
            for (int g = 0; g < G; ++g) {
                // Loaded through a temporary: memcpy straight into acc would keep the
                // accumulators in memory.
                Value loaded = {};
                if (!fresh)
                    TARVELO_LOAD(loaded, sums + g * V::Lanes);
                acc[g] = loaded;
            }
            for (std::int32_t r = from; r < end; ++r) {
                const double* line = job.values + static_cast<size_t>(r) * job.stride + lane;
#pragma GCC unroll 16
                for (int g = 0; g < G; ++g) {
                    Value value;
                    TARVELO_LOAD(value, line + g * V::Lanes);
                    acc[g] += value;
                }
            }
            // A lane is over its limit when limit - sum is negative: the sign of a difference
            // survives its rounding. The sign bits are gathered as integers, which every
            // target does with plain vector instructions.
            Bits signs = {};
#pragma GCC unroll 16
            for (int g = 0; g < G; ++g) {
                Value bound;
                TARVELO_LOAD(bound, limit + g * V::Lanes);
                signs |= (Bits)(bound - acc[g]);
            }
            long lanes[V::Lanes] = {};
            TARVELO_STORE(lanes, signs);
            long any = 0;
            for (int i = 0; i < V::Lanes; ++i)
                any |= lanes[i];
            if (any < 0) {
                // Again from the sums this block began with, still in the output.
                ++redone;
                double exact[Width];
                RedoBlock(job, lane, from, end, fresh ? nullptr : sums, Width, exact);
#pragma GCC unroll 16
                for (int g = 0; g < G; ++g) {
                    Value loaded;
                    TARVELO_LOAD(loaded, exact + g * V::Lanes);
                    acc[g] = loaded;
                }
            }
            if (job.means && end == job.rows) {
                const Value count = Value{} + static_cast<double>(job.rows - start);
#pragma GCC unroll 16
                for (int g = 0; g < G; ++g)
                    acc[g] /= count;
            }
#pragma GCC unroll 16
            for (int g = 0; g < G; ++g)
                TARVELO_STORE(sums + g * V::Lanes, acc[g]);
        }
    }
    return redone;
}

// The last vectors, fewer than a full group.
template <typename V, int G>
[[gnu::always_inline]] inline std::int32_t SumTail(const Job& job, size_t vector, size_t count) {
    if constexpr (G == 0) {
        return 0;
    } else {
        if (count == G)
            return SumGroup<V, G>(job, vector * V::Lanes);
        return SumTail<V, G - 1>(job, vector, count);
    }
}

template <typename V, int G> [[gnu::always_inline]] inline std::int32_t SumAll(const Job& job) {
    const size_t vectors = job.stride / V::Lanes;
    std::int32_t redone = 0;
    size_t v = 0;
    for (; v + G <= vectors; v += G)
        redone += SumGroup<V, G>(job, v * V::Lanes);
    return redone + SumTail<V, G - 1>(job, v, vectors - v);
}

// Ten accumulators: all 80 sizes at once with AVX-512, and room for the loads beside them.
[[gnu::target("avx512f")]] std::int32_t SumAvx512(const Job& job) {
    return SumAll<Vector<64>, 10>(job);
}
[[gnu::target("avx2")]] std::int32_t SumAvx2(const Job& job) {
    return SumAll<Vector<32>, 10>(job);
}
std::int32_t SumBaseline(const Job& job) {
    return SumAll<Vector<16>, 10>(job);
}

using SumFunction = std::int32_t (*)(const Job&);

SumFunction Pick(SumPath path) {
    switch (path) {
    case SumPath::Avx512:
        return SumAvx512;
    case SumPath::Avx2:
        return SumAvx2;
    case SumPath::Baseline:
        return SumBaseline;
    case SumPath::Best:
        break;
    }
    static const SumFunction best = HasAvx512f() ? SumAvx512 : HasAvx2() ? SumAvx2 : SumBaseline;
    return best;
}

} // namespace

bool Supports(SumPath path) {
    switch (path) {
    case SumPath::Avx512:
        return HasAvx512f();
    case SumPath::Avx2:
        return HasAvx2();
    default:
        return true;
    }
}

void ColumnSums::Reset(std::int32_t rowCount, std::int32_t columns) {
    rows_ = rowCount;
    columns_ = columns;
    width_ = (columns + Lanes - 1) / Lanes * Lanes;
    values_.Resize(static_cast<size_t>(rows_) * Stride());
    for (std::int32_t row = 0; row < rows_; ++row)
        std::fill(Row(row) + columns_, Row(row) + width_, 0.0);
}

void ColumnSums::Seal() {
    const std::int32_t blocks = (rows_ + BlockRows - 1) / BlockRows;
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    double* const limits = limits_.Resize(static_cast<size_t>(blocks) * Stride());
    std::fill_n(limits, static_cast<size_t>(blocks) * Stride(), Infinity);
    for (std::int32_t row = 0; row < rows_; ++row) {
        double* __restrict limit = limits + static_cast<size_t>(row / BlockRows) * Stride();
        const double* __restrict line = Row(row);
        using Value = Vector<16>::Value;
        const Value infinity = Value{} + Infinity;
        for (std::int32_t i = 0; i < width_; i += Vector<16>::Lanes) {
            Value value;
            Value bound;
            TARVELO_LOAD(value, line + i);
            TARVELO_LOAD(bound, limit + i);
            const Value scaled = value != 0 ? 1024 * value : infinity;
            bound = scaled < bound ? scaled : bound;
            TARVELO_STORE(limit + i, bound);
        }
    }
}

std::int32_t ColumnSums::SumFromEach(std::int32_t first, std::int32_t last, double* const* sums,
                                     SumPath path) const {
    const Job job{values_.Data(), limits_.Data(), Stride(), rows_, first, last, sums, false};
    return Pick(path)(job);
}

void ColumnSums::MeanFromEach(std::int32_t first, std::int32_t last, double* const* means) const {
    const Job job{values_.Data(), limits_.Data(), Stride(), rows_, first, last, means, true};
    Pick(SumPath::Best)(job);
}

} // namespace tarvelo
