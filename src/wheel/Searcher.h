#pragma once

// What the search's walkers share with the search that runs them (Search.cpp): the table of
// M-sets, the face each walker shows the coordinator, and the symmetries of the pool.

#include "wheel/Combinations.h"
#include "wheel/Search.h"
#include "wheel/Symmetry.h"

#include <cstdint>
#include <vector>

namespace tarvelo {

// The M-sets of the pool by colex rank, and the rank of a set.
struct SetTable {
    explicit SetTable(const CoverProblem& problem) : p(problem) {
        const std::uint64_t count = Binomial(p.V, p.M);
        masks.reserve(count);
        // Increasing masks with M bits come in colex order, the order Rank counts in.
        NumberMask set = FirstCombination(p.M);
        for (std::uint64_t i = 0; i < count; ++i, set = NextCombination(set, p.V))
            masks.push_back(set);
        all = FirstCombination(p.V);
        // Small pools look the rank up by the mask itself (4 MB at 20 numbers): the search
        // spends most of its time ranking sets.
        if (p.V <= DirectRankPool) {
            direct.assign(size_t{1} << p.V, 0);
            for (size_t r = 0; r < masks.size(); ++r)
                direct[masks[r]] = static_cast<std::uint32_t>(r);
        }
    }

    std::uint32_t Rank(NumberMask set) const {
        return direct.empty() ? static_cast<std::uint32_t>(colex(set)) : direct[set];
    }

    CoverProblem p;
    ColexRank colex;
    static constexpr int DirectRankPool = 20;
    std::vector<NumberMask> masks;
    std::vector<std::uint32_t> direct;
    NumberMask all = 0;
};

// What the coordinator of a search sees of each of its walkers.
class Searcher {
  public:
    virtual ~Searcher() = default;
    // The walker's first wheel; `start`, when given, is a wheel to go down from.
    virtual void Start(const std::vector<NumberMask>& start) = 0;
    // Runs until `work` set visits are spent or it holds a wheel of `target` tickets or fewer.
    virtual void Run(std::uint64_t work, std::uint64_t target, const TaskControl* control) = 0;
    // Another walker holds `best`, smaller than any wheel of this one.
    virtual void Adopt(const std::vector<NumberMask>& best) = 0;
    virtual const std::vector<NumberMask>& Best() const = 0;
    // The size of the wheels the walker works on now.
    virtual size_t Count() const = 0;
    virtual bool Done() const = 0;
    virtual std::uint64_t Steps() const = 0;
};

// Symmetries that leave at most `fixed` numbers of the pool fixed: equal cycles of three numbers
// or more and, when `mixed`, also cycles of two, cycles of one length beside cycles of a divisor
// of it, and no symmetry at all.
std::vector<Symmetry> Symmetries(int v, int fixed, bool mixed);

} // namespace tarvelo
