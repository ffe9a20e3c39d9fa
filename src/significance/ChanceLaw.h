#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarvelo {

// The laws of a fair lottery: every draw takes K of the numbers 1..N, each K-subset equally
// likely, independently of every other draw. A law is a vector of probabilities indexed by the
// count of hits.

// Hits of an M-number forecast in one draw: hypergeometric, P(h) for h = 0..min(K, M).
std::vector<double> HitsLaw(std::int32_t n, std::int32_t k, std::int32_t m);

// The law of the sum of two independent counts.
std::vector<double> ConvolveLaws(std::span<const double> a, std::span<const double> b);

// Total hits of forecasts of the given sizes, one per draw: the convolution of their HitsLaws.
std::vector<double> TotalHitsLaw(std::int32_t n, std::int32_t k,
                                 std::span<const std::int32_t> sizes);

// The same for T draws of one size M, by repeated squaring.
std::vector<double> TotalHitsLaw(std::int32_t n, std::int32_t k, std::int32_t m,
                                 std::int32_t draws);

// A law whose slot 0 stands for the count Offset.
struct ShiftedLaw {
    std::int64_t Offset = 0;
    std::vector<double> P;
};

// The same for many draws, where the whole range (draws x min(K, M) + 1 counts) would make the
// squarings quadratic in it: every partial law drops the ends that hold less than `floor`
// (1e-20: 1e-18 dropped in all), so the work follows the spread of the total instead.
ShiftedLaw TrimmedTotalHitsLaw(std::int32_t n, std::int32_t k, std::int32_t m, std::int64_t draws,
                               double floor = 1e-20);

// P(X >= observed); 1 for observed <= 0, 0 beyond the support.
double UpperTail(std::span<const double> law, std::int64_t observed);

// The smallest x with P(X <= x) >= q (0 < q <= 1).
std::int32_t Quantile(std::span<const double> law, double q);

// A range of efficiencies (percent) that chance stays within with the stated probability.
struct ChanceBand {
    double Low = 0;
    double High = 0;
};

// The central 95 % band of E(M) = total hits / (M T) x 100 over T test draws of a fixed
// M-number forecast.
ChanceBand EfficiencyBand(std::int32_t n, std::int32_t k, std::int32_t m, std::int32_t draws);

} // namespace tarvelo
