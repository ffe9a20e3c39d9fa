#include "significance/Power.h"

#include "base/PValue.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/non_central_chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>

#include <cmath>
#include <limits>

namespace tarvelo {

namespace {

// z(1 - alpha / 2) + z(power): how many standard errors a shift must span.
double Spread() {
    const boost::math::normal_distribution<double> z;
    return boost::math::quantile(z, 1 - SignificanceLevel / 2) +
           boost::math::quantile(z, DetectionPower);
}

} // namespace

double DetectableNumberBias(std::int32_t k, std::int32_t n, std::int64_t draws) {
    if (draws < 1 || k < 1 || k >= n)
        return std::numeric_limits<double>::infinity();
    return Spread() * std::sqrt(static_cast<double>(n - k) / (static_cast<double>(k) * draws));
}

double DetectableFrequencyBias(std::int32_t k, std::int32_t n, std::int64_t draws) {
    if (draws < 1 || k < 1 || k >= n || n < 2)
        return std::numeric_limits<double>::infinity();
    const double freedom = n - 1;
    const double critical = boost::math::quantile(boost::math::complement(
        boost::math::chi_squared_distribution<double>(freedom), SignificanceLevel));
    // The noncentrality at which the statistic stays below the critical value with 1 - power.
    const double lambda =
        boost::math::non_central_chi_squared_distribution<double>::find_non_centrality(
            freedom, critical, 1 - DetectionPower);
    return std::sqrt(lambda * (n - k) / (static_cast<double>(k) * draws));
}

double DetectableRepeatsChange(std::int32_t k, std::int32_t n, std::int64_t draws) {
    if (draws < 2 || k < 1 || k >= n || n < 2)
        return std::numeric_limits<double>::infinity();
    // A pair shares a hypergeometric count: K draws from N of which K are the earlier draw's.
    const double share = static_cast<double>(k) / n;
    const double mean = k * share;
    const double variance = k * share * (1 - share) * (n - k) / (n - 1.0);
    return Spread() * std::sqrt(variance / static_cast<double>(draws - 1)) / mean;
}

} // namespace tarvelo
