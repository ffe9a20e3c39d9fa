#pragma once

// What the stages of an import plan share: the numbers of one row and the rows that hold a draw.

#include "base/IndexIterator.h"
#include "import/Import.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace tarvelo::importing {

// One row's numbers in the picked cells.
struct RowNumbers {
    bool Empty = true; // no picked cell holds anything: not a draw
    std::vector<int> Numbers;
    std::string Error;
};

RowNumbers NumbersOf(const SourceTable& table, int row, const std::vector<NumberPick>& picks);

// The numbers of one draw where DrawRows keeps them, one byte or four each.
class DrawNumbers {
  public:
    using Iterator = IndexIterator<DrawNumbers>;

    DrawNumbers(const std::uint8_t* small, const int* wide, size_t size)
        : small_(small), wide_(wide), size_(size) {}
    int operator[](size_t k) const { return small_ ? small_[k] : wide_[k]; }
    size_t size() const { return size_; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size_}; }

  private:
    const std::uint8_t* small_;
    const int* wide_;
    size_t size_;
};

// The rows that hold a draw and their numbers, kept flat: a file may hold a million of them.
// A lottery's numbers fit in a byte, so they are kept in one each until a number does not, and
// in four each from then on.
class DrawRows {
  public:
    std::vector<int> Row;                // in the table
    std::map<size_t, std::string> Error; // by draw: why its numbers cannot be read

    size_t Count() const { return Row.size(); }
    DrawNumbers Numbers(size_t i) const {
        const size_t start = start_.empty() ? i * each_ : start_[i];
        const size_t size = start_.empty() ? each_ : start_[i + 1] - start_[i];
        return wide_.empty() && !small_.empty() ? DrawNumbers(small_.data() + start, nullptr, size)
               : wide_.empty()                  ? DrawNumbers(nullptr, nullptr, 0)
                                                : DrawNumbers(nullptr, wide_.data() + start, size);
    }
    // Room for `rows` draws of `numbers` numbers each, so that the usual file never copies them
    // to grow.
    void Reserve(size_t rows, size_t numbers) {
        Row.reserve(rows);
        small_.reserve(rows * numbers);
    }
    void Add(int tableRow, RowNumbers&& numbers) {
        if (!numbers.Error.empty())
            Error.emplace(Row.size(), std::move(numbers.Error));
        Row.push_back(tableRow);
        for (const int value : numbers.Numbers)
            Append(value);
        Close(numbers.Numbers.size());
    }
    // Keeps the draws that `keep` marks, in their order.
    void Keep(const std::vector<bool>& keep) {
        DrawRows kept;
        for (size_t i = 0; i < Count(); ++i) {
            if (!keep[i])
                continue;
            if (const auto e = Error.find(i); e != Error.end())
                kept.Error.emplace(kept.Count(), std::move(e->second));
            kept.Row.push_back(Row[i]);
            const DrawNumbers numbers = Numbers(i);
            for (const int value : numbers)
                kept.Append(value);
            kept.Close(numbers.size());
        }
        *this = std::move(kept);
    }

  private:
    size_t Values() const { return wide_.empty() ? small_.size() : wide_.size(); }
    void Append(int value) {
        if (wide_.empty() && (value < 0 || value > 0xFF)) {
            wide_.assign(small_.begin(), small_.end());
            std::vector<std::uint8_t>().swap(small_);
        }
        if (wide_.empty())
            small_.push_back(static_cast<std::uint8_t>(value));
        else
            wide_.push_back(value);
    }

    // Ends the draw just added, of `count` numbers.
    void Close(size_t count) {
        if (start_.empty()) {
            if (Row.size() == 1)
                each_ = count;
            if (count == each_)
                return;
            // The first draw of another size: from now on every start is kept.
            start_.reserve(Row.size() + 1);
            for (size_t i = 0; i < Row.size(); ++i)
                start_.push_back(static_cast<std::uint32_t>(i * each_));
        }
        start_.push_back(static_cast<std::uint32_t>(Values()));
    }

    // Where each draw's numbers start, and where the last ends; empty while every draw has
    // `each_` numbers, as nearly every file's do, so that a start is computed, not kept.
    std::vector<std::uint32_t> start_;
    size_t each_ = 0;
    std::vector<std::uint8_t> small_;
    std::vector<int> wide_; // once a number needs more than a byte
};

// Why numbers cannot be a draw of K of N (N only when `nGiven`); empty when they can.
std::string GameError(std::span<const int> numbers, int K, int N, bool nGiven);
std::string GameError(const DrawNumbers& numbers, int K, int N, bool nGiven);

// The second pool's numbers of the draws taken, in the window's order; refuses, naming the first
// line, when a taken row has none or numbers its draws file cannot hold. Rows older than the
// window are not read: a second pool is often younger than the game.
std::vector<std::vector<int>> TakeSecondPool(ImportPlan& plan, const ImportSettings& settings,
                                             const DrawRows& draws,
                                             const std::vector<size_t>& window);

} // namespace tarvelo::importing
