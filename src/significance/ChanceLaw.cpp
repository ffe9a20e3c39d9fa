#include "significance/ChanceLaw.h"

#include <boost/math/distributions/hypergeometric.hpp>

#include <algorithm>
#include <numeric>

namespace tarvelo {

std::vector<double> ConvolveLaws(std::span<const double> a, std::span<const double> b) {
    if (a.empty() || b.empty())
        return {};
    std::vector<double> out(a.size() + b.size() - 1, 0.0);
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == 0)
            continue;
        for (size_t j = 0; j < b.size(); ++j)
            out[i + j] += a[i] * b[j];
    }
    return out;
}

std::vector<double> HitsLaw(std::int32_t n, std::int32_t k, std::int32_t m) {
    // Boost's parameters: r marked items (the forecast), a sample of n (the draw), of N in all.
    const boost::math::hypergeometric_distribution<double> law(
        static_cast<unsigned>(m), static_cast<unsigned>(k), static_cast<unsigned>(n));
    std::vector<double> p(static_cast<size_t>(std::min(k, m)) + 1, 0.0);
    const std::int32_t low = std::max(0, k + m - n);
    for (std::int32_t h = low; h < static_cast<std::int32_t>(p.size()); ++h)
        p[static_cast<size_t>(h)] = boost::math::pdf(law, static_cast<unsigned>(h));
    return p;
}

std::vector<double> TotalHitsLaw(std::int32_t n, std::int32_t k,
                                 std::span<const std::int32_t> sizes) {
    std::vector<double> total{1.0};
    for (const std::int32_t m : sizes)
        total = ConvolveLaws(total, HitsLaw(n, k, m));
    return total;
}

std::vector<double> TotalHitsLaw(std::int32_t n, std::int32_t k, std::int32_t m,
                                 std::int32_t draws) {
    std::vector<double> total{1.0};
    std::vector<double> power = HitsLaw(n, k, m);
    for (std::int32_t left = draws; left > 0; left >>= 1) {
        if (left & 1)
            total = ConvolveLaws(total, power);
        if (left > 1)
            power = ConvolveLaws(power, power);
    }
    return total;
}

namespace {

ShiftedLaw Convolve(const ShiftedLaw& a, const ShiftedLaw& b, double floor) {
    ShiftedLaw out{a.Offset + b.Offset, ConvolveLaws(a.P, b.P)};
    // Each end is cut below `floor` of mass, summed from the outside in.
    size_t low = 0;
    for (double mass = 0; low + 1 < out.P.size() && mass + out.P[low] < floor; ++low)
        mass += out.P[low];
    size_t high = out.P.size();
    for (double mass = 0; high > low + 1 && mass + out.P[high - 1] < floor; --high)
        mass += out.P[high - 1];
    out.P.erase(out.P.begin() + static_cast<std::ptrdiff_t>(high), out.P.end());
    out.P.erase(out.P.begin(), out.P.begin() + static_cast<std::ptrdiff_t>(low));
    out.Offset += static_cast<std::int64_t>(low);
    return out;
}

} // namespace

ShiftedLaw TrimmedTotalHitsLaw(std::int32_t n, std::int32_t k, std::int32_t m, std::int64_t draws,
                               double floor) {
    ShiftedLaw total{0, {1.0}};
    ShiftedLaw power{0, HitsLaw(n, k, m)};
    for (std::int64_t left = draws; left > 0; left >>= 1) {
        if (left & 1)
            total = Convolve(total, power, floor);
        if (left > 1)
            power = Convolve(power, power, floor);
    }
    return total;
}

double UpperTail(std::span<const double> law, std::int64_t observed) {
    if (observed <= 0)
        return 1.0;
    if (observed >= static_cast<std::int64_t>(law.size()))
        return 0.0;
    // Summed from the far end: the small terms first, so a tiny tail keeps its digits.
    double tail = 0;
    for (auto i = static_cast<std::int64_t>(law.size()) - 1; i >= observed; --i)
        tail += law[static_cast<size_t>(i)];
    return std::min(tail, 1.0);
}

std::int32_t Quantile(std::span<const double> law, double q) {
    double below = 0;
    for (size_t x = 0; x < law.size(); ++x) {
        below += law[x];
        // Rounding can leave the running sum a hair under q at the true quantile.
        if (below >= q * (1 - 1e-12))
            return static_cast<std::int32_t>(x);
    }
    return static_cast<std::int32_t>(law.size()) - 1;
}

ChanceBand EfficiencyBand(std::int32_t n, std::int32_t k, std::int32_t m, std::int32_t draws) {
    if (draws <= 0 || m <= 0)
        return {};
    const std::vector<double> law = TotalHitsLaw(n, k, m, draws);
    const double scale = 100.0 / (static_cast<double>(m) * draws);
    return {Quantile(law, 0.025) * scale, Quantile(law, 0.975) * scale};
}

} // namespace tarvelo
