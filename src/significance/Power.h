#pragma once

// What a check against a fair lottery could have seen: the smallest departure from chance that
// it detects with 80 % power at the 5 % level on a given number of draws, so that "consistent
// with chance" on 200 draws is read for what it is.

#include <cstdint>

namespace tarvelo {

inline constexpr double DetectionPower = 0.8;

// A number named in advance, tested alone (two-sided, on its count over D draws): the relative
// excess of its chance K/N per draw that the test detects, (z(0.975) + z(0.8)) sqrt((N-K)/(K D)),
// by the normal law of the count. 0.53 for 200 draws of 6 of 49, 0.12 for 3,757.
double DetectableNumberBias(std::int32_t k, std::int32_t n, std::int64_t draws);

// The frequency check (the corrected chi-squared, N-1 degrees of freedom): the relative excess of
// one number, the others drawn evenly less, at which it reaches that power. Its noncentrality is
// D K d^2 / (N - K); the one that gives the power comes from the noncentral chi-squared law.
double DetectableFrequencyBias(std::int32_t k, std::int32_t n, std::int64_t draws);

// The repeats check (two-sided, on the numbers that consecutive draws share): the relative
// change of their mean, K^2 / N a pair, that it detects, by the normal law of their sum over the
// D - 1 pairs. 0 below two draws.
double DetectableRepeatsChange(std::int32_t k, std::int32_t n, std::int64_t draws);

} // namespace tarvelo
