#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarvelo {

// Which analysis a command last computed, so that the checks and charts that follow it can redo
// or show it. Plain data: the layers above know what each kind means.
enum class AnalysisKind : std::int32_t {
    None,           // nothing since the file was opened
    Listing,        // the draws or their coverage
    Ranking,        // a minimum, maximum or staleness list
    Backtest,       // back-test from a draw
    GlobalBacktest, // back-test from every start draw
    Combination,
    Significance,
    WalkForward,
    Randomness,
    Tickets,           // a check of tickets against the history
    HistoryRandomness, // the randomness of every draw of a history's epochs
};

// The three rankings, as the commands name them.
enum class RuleId : std::int32_t { Minimum, Maximum, Staleness };

struct AnalysisRecord {
    AnalysisKind Kind = AnalysisKind::None;
    RuleId Rule = RuleId::Minimum; // Ranking, Backtest, GlobalBacktest
    std::int32_t StartRow = 0;     // Backtest: the row of the start draw
};

// An efficiency as the fraction it is: Hits / (Size x Draws) x 100. Two efficiencies that are
// equal as fractions can differ in the last bits as doubles, depending on how each mean was
// summed; the checks compare these instead.
struct ExactEfficiency {
    std::int64_t Hits = 0;
    std::int32_t Size = 0;
    std::int32_t Draws = 0;
};

// Below 0 when a is the smaller efficiency, 0 when they are equal, above 0 when a is larger.
// The products stay below 2^40 for every archive the loader accepts.
inline int CompareExact(const ExactEfficiency& a, const ExactEfficiency& b) {
    const std::int64_t left = a.Hits * b.Size * b.Draws;
    const std::int64_t right = b.Hits * a.Size * a.Draws;
    return left < right ? -1 : left > right ? 1 : 0;
}

// What pure chance gave after the search of the last significance run.
struct SearchChanceRecord {
    AnalysisRecord Of;                 // the back-test put to the test
    std::vector<double> Simulated;     // the chosen efficiency of each simulated history
    double Observed = 0;               // the chosen efficiency of the real history
    std::int32_t ObservedStartRow = 0; // where the real search chose to start
    std::int32_t ObservedSize = 0;     // the size it chose
    double AdjustedP = 1;              // (1 + simulated >= observed, exactly) / (runs + 1)
    std::int32_t Runs = 0;
    std::uint64_t Seed = 0;
    bool Shuffled = false; // null: the real draws in shuffled order
    // The same efficiencies as fractions: what the p-value is counted from.
    ExactEfficiency ObservedExact{};
    std::vector<ExactEfficiency> SimulatedExact{};
};

// A check that ran to its end, as the summary of the checks lists it.
struct CheckOutcome {
    std::string Name; // what was checked, in the summary's words
    double P = 1;     // the p-value its verdict rests on
    // The smallest effect it detects with 80 % power on its draws, in its own units; empty
    // where it has no such figure.
    std::string Detectable = {};
};

// One scored draw of the honest replay: the combination forecast built from the draws before it.
struct ReplayScoreRow {
    std::int32_t DrawNo = 0;
    std::int32_t Size = 0; // numbers in the forecast
    std::int32_t Hits = 0; // of them, drawn
    double Expected = 0;   // Size * K / N
    // The three global back-tests' forecasts of the same draw (minimum, maximum, staleness).
    std::array<std::int32_t, 3> RuleSizes{};
    std::array<std::int32_t, 3> RuleHits{};
};

// How often each number came out over every draw of a history's latest epoch, as the last check
// of the whole history's randomness counted them.
struct HistoryCountsRecord {
    std::string Epoch; // "6 из 49, с 1982-06-12 по 2019-05-08"
    std::int32_t K = 0;
    std::int32_t N = 0;
    std::int64_t Draws = 0;
    std::vector<std::int32_t> Counts; // number x in slot x - 1
};

} // namespace tarvelo
