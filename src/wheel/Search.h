#pragma once

#include "base/TaskControl.h"
#include "wheel/Wheel.h"

#include <cstdint>
#include <vector>

namespace tarvelo {

struct SearchSettings {
    double Seconds = 10;
    std::uint64_t Seed = 1;
    // Worker threads; 0: one per core.
    int Threads = 0;
    // The search stops once it holds a wheel of this many tickets or fewer (the lower bound,
    // or the best known size when it is known); 0: only the time ends it.
    std::uint64_t Target = 0;
    // Work (in visits of a set) done between two looks at the clock, some milliseconds: the
    // result depends only on the seed, the thread count and the number of such rounds, never on
    // which thread ran faster.
    std::uint64_t WorkPerRound = 2'000'000;
    // The search stops after this many rounds; 0: no such bound. With a time budget that rounds
    // never reach, the wheel then depends on the seed and the thread count alone.
    std::uint64_t MaxRounds = 0;
    // The most (column, row) pairs, 8 bytes each, that the set covers over orbits of one thread
    // hold at once, half of it in one cover. Where no cover fits, the walkers swap numbers of
    // tickets instead; 0: they always do. 4 million kept "5 if 6" on 20 numbers at 94 MB.
    std::uint64_t CoverEntries = 4'000'000;
    // The memory all walkers may hold together: fewer threads run where one per core would pass
    // it. A walker that swaps numbers holds 16 bytes for each M-set (122 MB for "3 if 5" on 64
    // numbers, where 15 threads took 1.6 GB), a race of covers about 10 bytes an entry.
    std::uint64_t MemoryBytes = std::uint64_t{1} << 30;
};

// The threads a search runs: those asked for (0: one per core), fewer where their walkers would
// hold more than the settings' memory; at least one.
int SearchThreads(const CoverProblem& problem, const SearchSettings& settings);

struct SearchResult {
    std::vector<NumberMask> Tickets; // empty when no complete wheel was found
    bool Cancelled = false;
    int Threads = 0;
    std::uint64_t Rounds = 0;
    std::uint64_t Steps = 0;
    double Seconds = 0;
};

// A greedy start (or `start` when given), then local search that drives the number of uncovered
// M-sets to zero at a fixed ticket count and removes a ticket each time it gets there.
// `control`, when given, may ask it to stop, and reads how far the time budget is spent.
SearchResult SearchCover(const CoverProblem& problem, const SearchSettings& settings,
                         TaskControl* control = nullptr, const std::vector<NumberMask>& start = {});

// Wheels built without search where a simple argument gives them; empty when none applies.
// Splitting the pool into at most (M - 1) / (T - 1) groups of at most K numbers: M drawn numbers
// put at least T into one group, whose ticket holds them all.
std::vector<NumberMask> GroupedCover(const CoverProblem& problem);

// Every K-set of the pool.
std::vector<NumberMask> FullCover(const CoverProblem& problem);

} // namespace tarvelo
