#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace tarvelo {

// The law of the sum of `draws` independent values of a discrete law whose values are whole
// hundredths, found exactly by convolving it draw after draw on the amounts themselves.
struct ConvolvedSums {
    // (amount in hundredths, probability) of the sum over all the draws, in increasing order.
    std::vector<std::pair<std::int64_t, double>> Total;
    // Asked for (pointwise): at each draw d (slot d - 1), the 2.5 % and 97.5 % points of the sum
    // up to it, as LawCentralPoints takes them, in whole units (hundredths / 100).
    std::vector<double> Low, High;
    // The probability of the sums left out as each below NegligibleSumProbability.
    double Neglected = 0;
};

// A sum this unlikely is dropped: at most MaxConvolutionWork of them, 5e-13 in all, which moves
// no printed figure.
inline constexpr double NegligibleSumProbability = 1e-20;
// The most distinct sums at a draw (before the negligible ones are dropped), and the most (sum,
// value) pairs formed over all the draws: a budget of work rather than of seconds, so that the
// choice between the exact law and the simulation is the same on every machine.
inline constexpr std::size_t MaxConvolvedSums = 4000000;
inline constexpr double MaxConvolutionWork = 5e7;

// `law` is (value in whole units, probability) with values that are whole hundredths. Nothing
// when the sums would go beyond MaxConvolvedSums or the work beyond MaxConvolutionWork, or when
// there is nothing to sum.
std::optional<ConvolvedSums> ConvolveSums(const std::vector<std::pair<double, double>>& law,
                                          int draws, bool pointwise);

// The 2.5 % and 97.5 % points of an exact law of sums: the least amounts (in whole units) at
// which the law's cumulative probability reaches 0.025 and 0.975.
std::pair<double, double> LawCentralPoints(const std::vector<std::pair<std::int64_t, double>>& law);

// The probability that a sum of the law is at least `amount` hundredths.
double LawAtLeast(const std::vector<std::pair<std::int64_t, double>>& law, std::int64_t amount);

} // namespace tarvelo
