#pragma once

#include "archive/AppState.h"
#include "significance/Messages.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace tarvelo {

// Whether the history looks like fair draws: how often each number came out, and how many
// numbers consecutive draws share.
struct RandomnessResult {
    std::array<std::int32_t, MaxN + 1> Counts{}; // slot x: appearances of x
    double Expected = 0;                         // D K / N
    double Sigma = 0;                            // sqrt(D (K/N)(1 - K/N))
    double PearsonX2 = 0;
    double CorrectedX2 = 0; // X2 (N-1)/(N-K), chi-squared with N-1 degrees of freedom
    double FrequencyP = 1;
    std::vector<std::int32_t> Outside; // numbers outside Expected +- 2 Sigma, ascending
    std::int64_t Repeats = 0;          // numbers shared by consecutive draws, all pairs
    double ExpectedRepeats = 0;        // (D-1) K^2 / N
    double RepeatsP = 1;               // two-sided, from the exact law of the total
    double OverallP = 1;               // the smaller of the two, times two
};

RandomnessResult MeasureRandomness(const DrawArchive& archive);

// The same measures taken one draw at a time, over any number of draws (a whole history's
// epoch): what MeasureRandomness gives for the same draws in the same order, bit for bit.
class RandomnessTally {
  public:
    RandomnessTally(std::int32_t k, std::int32_t n) : k_(k), n_(n) {}
    // One draw's K numbers, in any order.
    void Add(std::span<const std::int32_t> numbers);
    std::int64_t Draws() const { return draws_; }
    RandomnessResult Result() const;

  private:
    std::int32_t k_;
    std::int32_t n_;
    std::int64_t draws_ = 0;
    std::array<std::int32_t, MaxN + 1> counts_{};
    NumberSet previous_;
    std::int64_t repeats_ = 0;
};

// How many numbers a fair lottery leaves outside Expected +- 2 Sigma after D draws: the exact
// mean (N times the binomial tail of one number's count: the share is 4 to 5 %, not 5 %) and
// the range that holds the central 95 % of OutsideRuns simulated histories (seeded, so the
// same K, N and D always give the same range).
struct OutsideChance {
    double Expected = 0;
    std::int32_t Low = 0;
    std::int32_t High = 0;
};
OutsideChance OutsideCountChance(std::int32_t k, std::int32_t n, std::int32_t draws);
inline constexpr std::int32_t OutsideRuns = 2000;

struct TaskControl;

// The same for a history of any length, from `runs` simulated histories (seeded as above) spread
// over `threads` threads (0: one per core; they never change the range), one Step of `control`
// each and none left once it is cancelled, which leaves an empty chance: the draws are not kept,
// only the counts.
OutsideChance OutsideCountChanceOver(std::int32_t k, std::int32_t n, std::int64_t draws,
                                     std::int32_t runs, TaskControl& control, unsigned threads = 0);
// How many histories OutsideCountChanceOver simulates for D draws of K: OutsideRuns while they
// cost at most 1e8 numbers drawn, fewer beyond, never below 100.
std::int32_t OutsideRunsFor(std::int32_t k, std::int64_t draws);

} // namespace tarvelo
