#pragma once

// What a check against a fair lottery could have seen: the smallest departure from chance that
// it detects with 80 % power at the 5 % level on a given number of draws, so that "consistent
// with chance" on 200 draws is read for what it is.

#include <cstdint>
#include <span>
#include <string>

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

// A forecast of `size` numbers scored on `draws` draws and judged by its efficiency (the share
// of its numbers drawn) against `critical`, the share that only 5 % of fair histories reach after
// the same search: the relative excess of its numbers' chance K/N that passes it with 80 %
// power. By the normal law of the share, whose spread is that of a hypergeometric count at the
// true share p1, sigma^2 = p1 (1 - p1) (N - M) / ((N - 1) M T): p1 must lie z(0.8) sigma above
// the critical share.
double DetectableForecastEdge(std::int32_t k, std::int32_t n, std::int32_t size, std::int32_t draws,
                              double critical);

// A series of forecasts of the given sizes, one per draw, tested two-sided on its total of hits
// among `series` such series at once (the smallest of their p-values, so each at Sidak's level
// 1 - 0.95^(1/series)): the relative change of its numbers' chance that it detects with 80 %
// power, by the normal law of the total.
double DetectableSeriesEdge(std::int32_t k, std::int32_t n, std::span<const std::int32_t> sizes,
                            std::int32_t series);

// A share as a percentage to two significant digits: "53%", "2.4%", "0.46%"; "-" when nothing
// could be seen.
std::string PercentTwoDigits(double share);

// The report's lines for the frequency check and for the repeats check on `draws` draws of K of
// N; with `compared` draws other than those, the figures on that many follow in brackets.
std::string FrequencyPowerLine(std::int32_t k, std::int32_t n, std::int64_t draws,
                               std::int64_t compared = 0);
std::string RepeatsPowerLine(std::int32_t k, std::int32_t n, std::int64_t draws,
                             std::int64_t compared = 0);

// The same in a few words, as the summary of the checks lists it.
std::string RandomnessDetectable(std::int32_t k, std::int32_t n, std::int64_t draws);

} // namespace tarvelo
