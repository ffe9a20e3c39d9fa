#include "wheel/OrbitCover.h"

#include "wheel/Combinations.h"

#include <algorithm>

namespace tarvelo {

std::uint64_t OrbitCover::Estimate(const CoverProblem& p, int order) {
    // In floating point: on large pools the product is far past 64 bits.
    const double columns =
        static_cast<double>(Binomial(p.V, p.K)) / static_cast<double>(std::max(order, 1)) + 1;
    const double entries = std::max(static_cast<double>(Binomial(p.V, p.M)),
                                    columns * static_cast<double>(SetsMetByTicket(p)));
    return entries >= 1e18 ? UINT64_MAX : static_cast<std::uint64_t>(entries);
}

OrbitCover::OrbitCover(const CoverProblem& p, const Symmetry& symmetry, std::uint64_t seed,
                       std::uint64_t maxEntries)
    : symmetry_(symmetry), rng_(seed) {
    if (p.M > MaxTicketNumbers || p.K > MaxTicketNumbers || p.V > MaxWheelPool ||
        Estimate(p, symmetry.Order()) > maxEntries)
        return;
    const std::vector<std::uint32_t> rowOf = MakeRows(p);
    const auto rows = static_cast<std::uint32_t>(rowSets_.size());
    MakeColumns(p, rowOf, rows);
    IndexRows(rows);
    ResetSearch(rows);
    GreedyStart();
    Record();
}

std::vector<std::uint32_t> OrbitCover::MakeRows(const CoverProblem& p) {
    const ColexRank rank;
    // Every M-set's row. An orbit's least set comes first in colex order, so the sets after it
    // find its row already made.
    const std::uint64_t sets = Binomial(p.V, p.M);
    std::vector<std::uint32_t> rowOf(sets);
    std::uint32_t rows = 0;
    NumberMask set = FirstCombination(p.M);
    for (std::uint64_t i = 0; i < sets; ++i, set = NextCombination(set, p.V)) {
        const NumberMask least = symmetry_.Canonical(set);
        if (least == set) {
            rowOf[i] = rows++;
            rowSets_.push_back(static_cast<std::uint32_t>(symmetry_.Period(set)));
        } else {
            rowOf[i] = rowOf[rank(least)];
        }
    }
    uncoveredSets_ = sets;
    return rowOf;
}

void OrbitCover::MakeColumns(const CoverProblem& p, const std::vector<std::uint32_t>& rowOf,
                             std::uint32_t rows) {
    const ColexRank rank;
    // The columns and the rows each covers: seen from one ticket of the orbit, since an image of
    // the ticket meets an image of the set just as well.
    const NumberMask all = FirstCombination(p.V);
    std::vector<std::uint32_t> seen(rows, UINT32_MAX);
    for (NumberMask ticket = FirstCombination(p.K); ticket != 0;
         ticket = NextCombination(ticket, p.V)) {
        if (symmetry_.Canonical(ticket) != ticket)
            continue;
        const auto column = static_cast<std::uint32_t>(columns_.size());
        columns_.push_back(ticket);
        cost_.push_back(static_cast<std::uint32_t>(symmetry_.Period(ticket)));
        rowStart_.push_back(static_cast<std::uint32_t>(rowsOf_.size()));
        ForEachSetMet(ticket, all, p, [&](NumberMask met) {
            const std::uint32_t row = rowOf[rank(met)];
            if (seen[row] != column) {
                seen[row] = column;
                rowsOf_.push_back(row);
            }
        });
    }
    rowStart_.push_back(static_cast<std::uint32_t>(rowsOf_.size()));
}

void OrbitCover::IndexRows(std::uint32_t rows) {
    columnStart_.assign(rows + 1, 0);
    for (std::uint32_t row : rowsOf_)
        ++columnStart_[row + 1];
    for (std::uint32_t r = 0; r < rows; ++r)
        columnStart_[r + 1] += columnStart_[r];
    columnsOf_.resize(rowsOf_.size());
    std::vector<std::uint32_t> fill(columnStart_.begin(), columnStart_.end() - 1);
    for (std::uint32_t c = 0; c < columns_.size(); ++c)
        for (std::uint32_t i = rowStart_[c]; i < rowStart_[c + 1]; ++i)
            columnsOf_[fill[rowsOf_[i]]++] = c;
}

void OrbitCover::ResetSearch(std::uint32_t rows) {
    const size_t columnCount = columns_.size();
    weight_.assign(rows, 1);
    cover_.assign(rows, 0);
    score_.resize(columnCount);
    for (std::uint32_t c = 0; c < columnCount; ++c)
        score_[c] = rowStart_[c + 1] - rowStart_[c];
    stamp_.assign(columnCount, 0);
    inWheel_.assign(columnCount, 0);
    canAdd_.assign(columnCount, 1);
    wheelAt_.assign(columnCount, 0);
    uncoveredAt_.resize(rows);
    for (std::uint32_t r = 0; r < rows; ++r) {
        uncoveredAt_[r] = r;
        uncovered_.push_back(r);
    }
}

void OrbitCover::GreedyStart() {
    // For a random uncovered row, the column covering most uncovered rows per ticket.
    while (!uncovered_.empty()) {
        const std::uint32_t row = uncovered_[rng_.Below(uncovered_.size())];
        std::uint32_t chosen = UINT32_MAX;
        for (std::uint32_t i = columnStart_[row]; i < columnStart_[row + 1]; ++i) {
            const std::uint32_t c = columnsOf_[i];
            if (Beats(c, chosen))
                chosen = c;
        }
        Add(chosen);
    }
}

void OrbitCover::Add(std::uint32_t column) {
    inWheel_[column] = 1;
    wheelAt_[column] = static_cast<std::uint32_t>(wheel_.size());
    wheel_.push_back(column);
    total_ += cost_[column];
    score_[column] = -score_[column];
    for (std::uint32_t i = rowStart_[column]; i < rowStart_[column + 1]; ++i) {
        const std::uint32_t row = rowsOf_[i];
        const std::uint32_t* from = &columnsOf_[columnStart_[row]];
        const std::uint32_t* to = &columnsOf_[columnStart_[row + 1]];
        work_ += static_cast<std::uint64_t>(to - from);
        if (++cover_[row] == 1) {
            uncoveredSets_ -= rowSets_[row];
            const std::uint32_t at = uncoveredAt_[row];
            uncovered_[at] = uncovered_.back();
            uncoveredAt_[uncovered_[at]] = at;
            uncovered_.pop_back();
            for (; from != to; ++from)
                if (*from != column) {
                    score_[*from] -= weight_[row];
                    canAdd_[*from] = 1;
                }
        } else if (cover_[row] == 2) {
            // The column that covered the row alone no longer does.
            for (; from != to; ++from)
                if (*from != column && inWheel_[*from] != 0) {
                    score_[*from] += weight_[row];
                    break;
                }
        }
    }
}

void OrbitCover::Remove(std::uint32_t column) {
    inWheel_[column] = 0;
    const std::uint32_t at = wheelAt_[column];
    wheel_[at] = wheel_.back();
    wheelAt_[wheel_[at]] = at;
    wheel_.pop_back();
    total_ -= cost_[column];
    score_[column] = -score_[column];
    canAdd_[column] = 0;
    for (std::uint32_t i = rowStart_[column]; i < rowStart_[column + 1]; ++i) {
        const std::uint32_t row = rowsOf_[i];
        const std::uint32_t* from = &columnsOf_[columnStart_[row]];
        const std::uint32_t* to = &columnsOf_[columnStart_[row + 1]];
        work_ += static_cast<std::uint64_t>(to - from);
        if (--cover_[row] == 0) {
            uncoveredSets_ += rowSets_[row];
            uncoveredAt_[row] = static_cast<std::uint32_t>(uncovered_.size());
            uncovered_.push_back(row);
            for (; from != to; ++from)
                if (*from != column) {
                    score_[*from] += weight_[row];
                    canAdd_[*from] = 1;
                }
        } else if (cover_[row] == 1) {
            for (; from != to; ++from)
                if (inWheel_[*from] != 0) {
                    score_[*from] -= weight_[row];
                    break;
                }
        }
    }
}

bool OrbitCover::Beats(std::uint32_t c, std::uint32_t chosen) const {
    if (chosen == UINT32_MAX)
        return true;
    // Scores per ticket, compared without division.
    const std::int64_t mine = score_[c] * static_cast<std::int64_t>(cost_[chosen]);
    const std::int64_t theirs = score_[chosen] * static_cast<std::int64_t>(cost_[c]);
    return mine > theirs || (mine == theirs && stamp_[c] < stamp_[chosen]);
}

std::uint32_t OrbitCover::Cheapest(std::uint32_t keep) const {
    std::uint32_t chosen = UINT32_MAX;
    for (std::uint32_t c : wheel_) {
        if (c == keep)
            continue;
        if (Beats(c, chosen))
            chosen = c;
    }
    return chosen;
}

void OrbitCover::Record() {
    best_ = wheel_;
    bestCost_ = total_;
}

void OrbitCover::Step() {
    ++steps_;
    const std::uint32_t row = uncovered_[rng_.Below(uncovered_.size())];
    std::uint32_t chosen = UINT32_MAX;
    // Columns whose rows have not changed since they were taken out wait, unless nothing else
    // covers the row (configuration checking); ties go to the column left alone longest.
    for (int pass = 0; pass < 2 && chosen == UINT32_MAX; ++pass)
        for (std::uint32_t i = columnStart_[row]; i < columnStart_[row + 1]; ++i) {
            const std::uint32_t c = columnsOf_[i];
            if (inWheel_[c] != 0 || (pass == 0 && canAdd_[c] == 0))
                continue;
            if (Beats(c, chosen))
                chosen = c;
        }
    work_ += columnStart_[row + 1] - columnStart_[row] + wheel_.size();
    Add(chosen);
    stamp_[chosen] = steps_;
    while (total_ >= level_) {
        const std::uint32_t c = Cheapest(chosen);
        if (c == UINT32_MAX)
            break;
        Remove(c);
        stamp_[c] = steps_;
        work_ += wheel_.size();
    }
    for (std::uint32_t r : uncovered_) {
        ++weight_[r];
        for (std::uint32_t i = columnStart_[r]; i < columnStart_[r + 1]; ++i)
            ++score_[columnsOf_[i]];
        work_ += columnStart_[r + 1] - columnStart_[r];
    }
    fewestUncovered_ = std::min(fewestUncovered_, uncoveredSets_);
}

void OrbitCover::Run(std::uint64_t work, size_t below) {
    if (!Built())
        return;
    const std::uint64_t end = work_ + work;
    while (work_ < end) {
        if (uncovered_.empty() && total_ < bestCost_)
            Record();
        const size_t level = std::min(bestCost_, below);
        if (level != level_) {
            level_ = level;
            fewestUncovered_ = SIZE_MAX;
        }
        // A new level: the columns that lose least go until the wheel is below it.
        while (total_ >= level_ && !wheel_.empty()) {
            const std::uint32_t c = Cheapest(UINT32_MAX);
            Remove(c);
            stamp_[c] = steps_;
        }
        if (uncovered_.empty()) {
            if (wheel_.empty())
                return;
            continue;
        }
        Step();
    }
}

std::vector<NumberMask> OrbitCover::BestWheel() const {
    std::vector<NumberMask> tickets;
    for (std::uint32_t c : best_)
        for (std::uint32_t i = 0; i < cost_[c]; ++i)
            tickets.push_back(symmetry_.Map(columns_[c], static_cast<int>(i)));
    return tickets;
}

} // namespace tarvelo
