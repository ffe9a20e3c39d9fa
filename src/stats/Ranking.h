#pragma once

#include "archive/AppState.h"

#include <array>
#include <cstdint>

namespace tarvelo {

// The numbers 1..N in rank order (rank 1 in slot 1), each with its key: how often it came out,
// or the draw number of its latest appearance.
struct Ranking {
    std::array<std::int32_t, MaxN + 1> Numbers{};
    std::array<std::int32_t, MaxN + 1> Keys{};
    std::int32_t Count = 0; // N
};

// A ranking over the draw rows 1..R (0 <= R <= DrawCount).
using RankingRule = Ranking (*)(const DrawArchive& archive, std::int32_t R);

// Fewest appearances first; equal counts in ascending number order.
Ranking RankByMinimum(const DrawArchive& archive, std::int32_t R);
// The exact reverse of RankByMinimum over the same rows.
Ranking RankByMaximum(const DrawArchive& archive, std::int32_t R);
// Latest appearance furthest back first (never drawn: key 0); equal keys in ascending number order.
Ranking RankByStaleness(const DrawArchive& archive, std::int32_t R);

// The ranking function of each rule.
RankingRule RuleOf(RuleId rule);
// How the reports name a rule: "по минимуму", "по максимуму", "по давности".
const char* RuleWords(RuleId rule);

// Stable insertion sort of items[1..count] by key ascending: each item moves towards the front
// only past items whose key is strictly greater, so ties keep their order of insertion.
template <typename Item, typename KeyOf>
void StableInsertionSort(Item* items, int count, KeyOf keyOf) {
    for (int i = 2; i <= count; ++i) {
        Item item = items[i];
        int j = i - 1;
        while (j >= 1 && keyOf(items[j]) > keyOf(item)) {
            items[j + 1] = items[j];
            --j;
        }
        items[j + 1] = item;
    }
}

} // namespace tarvelo
