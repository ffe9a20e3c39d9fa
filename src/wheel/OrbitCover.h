#pragma once

#include "wheel/Random.h"
#include "wheel/Symmetry.h"
#include "wheel/Wheel.h"

#include <cstdint>
#include <vector>

namespace tarvelo {

// A wheel made of whole orbits of a symmetry, found as a set cover: a column is an orbit of
// K-sets, priced at its size, and a row an orbit of M-sets, covered when some ticket of the
// column meets one of its sets in T numbers (then every set of the orbit is met by some image).
//
// The search is row-weighting local search (Gao, Weise and Li, "An efficient local search
// heuristic with row weighting for the unicost set covering problem", 2015): each step puts in
// the column that gains most weighted rows per ticket among those covering a random uncovered
// row, takes out the columns that lose least per ticket until the wheel is below the size looked
// for, and adds one to the weight of every row left uncovered. The sizes of orbits differ, so the
// scores are per ticket. On "4 if 5" wheels of 15 numbers it reached 40-42 tickets in 10 s where
// swapping one number of a ticket, with or without orbits, stayed at 45.
class OrbitCover {
  public:
    // Builds nothing (Built() false) when the columns would meet more than `maxEntries` rows in
    // all, or the pool has more than `maxEntries` M-sets.
    OrbitCover(const CoverProblem& problem, const Symmetry& symmetry, std::uint64_t seed,
               std::uint64_t maxEntries);

    // About how many (column, row) pairs the cover of a symmetry of this order holds: what
    // decides whether it is worth building.
    static std::uint64_t Estimate(const CoverProblem& problem, int order);

    bool Built() const { return !columns_.empty(); }
    // The (column, row) pairs held.
    std::uint64_t Entries() const { return rowsOf_.size(); }

    // Steps until about `work` column and row visits are spent; the wheel looked for is always
    // smaller than the smallest found so far and than `below`.
    void Run(std::uint64_t work, size_t below);

    // The smallest wheel found, every ticket of its orbits; empty before the first.
    std::vector<NumberMask> BestWheel() const;
    size_t BestSize() const { return bestCost_; }
    // The size the search works at now, and the fewest M-sets it left uncovered there: how close
    // it is to its next wheel, comparable between symmetries (a row of a symmetry of order 17
    // holds up to 17 sets).
    size_t Level() const { return level_; }
    size_t FewestUncovered() const { return fewestUncovered_; }
    std::uint64_t Steps() const { return steps_; }

  private:
    // The steps of the constructor: each M-set's row (returned, by the set's colex rank), the
    // columns with the rows they cover, the rows' columns, the search's state, the greedy start.
    std::vector<std::uint32_t> MakeRows(const CoverProblem& p);
    void MakeColumns(const CoverProblem& p, const std::vector<std::uint32_t>& rowOf,
                     std::uint32_t rows);
    void IndexRows(std::uint32_t rows);
    void ResetSearch(std::uint32_t rows);
    void GreedyStart();
    void Add(std::uint32_t column);
    void Remove(std::uint32_t column);
    // True when column c scores more per ticket than `chosen` (or none), ties going to the
    // column left alone longest.
    bool Beats(std::uint32_t c, std::uint32_t chosen) const;
    // The column of the wheel whose removal loses the least weight per ticket; `keep` stays.
    std::uint32_t Cheapest(std::uint32_t keep) const;
    void Step();
    void Record();

    Symmetry symmetry_;
    Rng rng_;
    // Columns: an orbit's least ticket, its size, and its rows (rowsOf_[rowStart_[c]...]).
    std::vector<NumberMask> columns_;
    std::vector<std::uint32_t> cost_;
    std::vector<std::uint32_t> rowStart_;
    std::vector<std::uint32_t> rowsOf_;
    // Rows: the columns that cover each (columnsOf_[columnStart_[r]...]).
    std::vector<std::uint32_t> columnStart_;
    std::vector<std::uint32_t> columnsOf_;
    // How many M-sets each row holds, and how many the uncovered rows hold in all.
    std::vector<std::uint32_t> rowSets_;
    size_t uncoveredSets_ = 0;

    std::vector<std::int64_t> weight_;
    std::vector<std::int64_t> score_;
    std::vector<std::uint32_t> cover_;
    std::vector<std::uint64_t> stamp_;
    std::vector<char> inWheel_;
    std::vector<char> canAdd_;
    std::vector<std::uint32_t> wheel_;
    std::vector<std::uint32_t> wheelAt_;
    std::vector<std::uint32_t> uncovered_;
    std::vector<std::uint32_t> uncoveredAt_;
    size_t total_ = 0;
    std::vector<std::uint32_t> best_;
    size_t bestCost_ = SIZE_MAX;
    size_t level_ = SIZE_MAX;
    size_t fewestUncovered_ = SIZE_MAX;
    std::uint64_t steps_ = 0;
    std::uint64_t work_ = 0;
};

} // namespace tarvelo
