#pragma once

// What the stages of an import plan share: the numbers of one row and the rows that hold a draw.

#include "import/Import.h"

#include <cstdint>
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

// The rows that hold a draw and their numbers, kept flat: a file may hold a million of them.
struct DrawRows {
    std::vector<int> Row; // in the table
    std::vector<std::uint32_t> Start{0};
    std::vector<int> Values;
    std::map<size_t, std::string> Error; // by draw: why its numbers cannot be read

    size_t Count() const { return Row.size(); }
    std::span<const int> Numbers(size_t i) const {
        return std::span<const int>(Values).subspan(Start[i], Start[i + 1] - Start[i]);
    }
    void Add(int tableRow, RowNumbers&& numbers) {
        if (!numbers.Error.empty())
            Error.emplace(Row.size(), std::move(numbers.Error));
        Row.push_back(tableRow);
        Values.insert(Values.end(), numbers.Numbers.begin(), numbers.Numbers.end());
        Start.push_back(static_cast<std::uint32_t>(Values.size()));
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
            const auto numbers = Numbers(i);
            kept.Values.insert(kept.Values.end(), numbers.begin(), numbers.end());
            kept.Start.push_back(static_cast<std::uint32_t>(kept.Values.size()));
        }
        *this = std::move(kept);
    }
};

// Why numbers cannot be a draw of K of N (N only when `nGiven`); empty when they can.
std::string GameError(std::span<const int> numbers, int K, int N, bool nGiven);

// The second pool's numbers of the draws taken, in the window's order; refuses, naming the first
// line, when a taken row has none or numbers its draws file cannot hold. Rows older than the
// window are not read: a second pool is often younger than the game.
std::vector<std::vector<int>> TakeSecondPool(ImportPlan& plan, const ImportSettings& settings,
                                             const DrawRows& draws,
                                             const std::vector<size_t>& window);

} // namespace tarvelo::importing
