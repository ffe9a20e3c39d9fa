#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace tarvelo {

// Which vector instructions ColumnSums uses: the best the processor has, or one named path.
enum class SumPath { Best, Avx512, Avx2, Baseline };

// Whether this processor can run `path`.
bool Supports(SumPath path);

// A table of non-negative doubles whose columns are summed from a chosen row down to the last,
// every addition rounded as AddEfficiency rounds it: to the 64-bit significand first, then to
// double.
//
// Plain double additions give the same bits whenever the exact sum of the two operands fits in
// 64 significant bits, and it does whenever the larger operand is at most 1024 times the smaller
// non-zero one: their exponents are then at most 10 apart, and the sum, carry included, spans at
// most 64 bits. Adding zero is exact. Sums only grow, so a block of rows is safe for a column
// when the column's plain sum at the end of the block is at most 1024 times the smallest
// non-zero value of the column in that block. The sums run as plain doubles with SIMD, each block
// is checked against that limit, and a block that fails is summed again from its entry sums the
// extended way.
class ColumnSums {
    // Whole cache lines for the SIMD loads, and memory that grows but is never cleared: every
    // value is written before it is read.
    class Buffer {
      public:
        Buffer() = default;
        Buffer(const Buffer& other) { *this = other; }
        Buffer& operator=(const Buffer& other) {
            if (this != &other)
                std::copy_n(other.data_.get(), other.size_, Resize(other.size_));
            return *this;
        }
        double* Resize(size_t size) {
            if (size > capacity_) {
                data_.reset(static_cast<double*>(
                    ::operator new (size * sizeof(double), std::align_val_t{64})));
                capacity_ = size;
            }
            size_ = size;
            return data_.get();
        }
        double* Data() const { return data_.get(); }

      private:
        struct Free {
            void operator()(double* p) const { ::operator delete (p, std::align_val_t{64}); }
        };
        std::unique_ptr<double, Free> data_;
        size_t size_ = 0;
        size_t capacity_ = 0;
    };

  public:
    static constexpr std::int32_t Lanes = 8;      // the width is padded to a multiple of this
    static constexpr std::int32_t BlockRows = 16; // rows checked at a time

    // rowCount rows of `columns` values for the caller to write, each row padded with zeros;
    // keeps the memory of earlier tables.
    void Reset(std::int32_t rowCount, std::int32_t columns);

    std::int32_t Rows() const { return rows_; }
    std::int32_t Columns() const { return columns_; }
    std::int32_t Width() const { return width_; }

    // Row i (0..Rows-1): Width values, the padding after Columns at zero.
    double* Row(std::int32_t i) { return values_.Data() + static_cast<size_t>(i) * Stride(); }
    const double* Row(std::int32_t i) const {
        return values_.Data() + static_cast<size_t>(i) * Stride();
    }

    // Works out the limits of every block; call after the last row is written.
    void Seal();

    // For every start row s in first..last (0 <= first <= last < Rows): sums[s - first][0..Width)
    // = the column sums of rows s..Rows-1, each from 0 in row order. Returns how many blocks
    // had to be summed again the extended way.
    std::int32_t SumFromEach(std::int32_t first, std::int32_t last, double* const* sums,
                             SumPath path = SumPath::Best) const;
    std::int32_t SumFrom(std::int32_t first, double* sums, SumPath path = SumPath::Best) const {
        return SumFromEach(first, first, &sums, path);
    }
    // The same sums, each divided by its count of rows as plain doubles.
    void MeanFromEach(std::int32_t first, std::int32_t last, double* const* means) const;

  private:
    size_t Stride() const { return static_cast<size_t>(width_); }

    std::int32_t rows_ = 0;
    std::int32_t columns_ = 0;
    std::int32_t width_ = 0;
    Buffer values_;
    Buffer limits_; // Width values per block
};

} // namespace tarvelo
