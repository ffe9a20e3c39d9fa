#pragma once

#include "archive/AppState.h"
#include "significance/Messages.h"

#include <array>
#include <cstdint>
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

} // namespace tarvelo
