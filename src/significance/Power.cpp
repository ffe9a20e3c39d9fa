#include "significance/Power.h"

#include "base/PValue.h"
#include "base/Plural.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/non_central_chi_squared.hpp>
#include <boost/math/distributions/normal.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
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

double DetectableForecastEdge(std::int32_t k, std::int32_t n, std::int32_t size, std::int32_t draws,
                              double critical) {
    if (draws < 1 || size < 1 || size >= n || k < 1 || k >= n)
        return std::numeric_limits<double>::infinity();
    const double chance = static_cast<double>(k) / n;
    const double finite = (n - size) / ((n - 1.0) * static_cast<double>(size) * draws);
    const double z =
        boost::math::quantile(boost::math::normal_distribution<double>(), DetectionPower);
    const double start = std::max(critical, chance);
    // The share's spread is the true share's, which moves with it: p1 = c + z sigma(p1), found by
    // repeating the step (it contracts fast, sigma being small beside p1).
    double share = start;
    for (int step = 0; step < 20; ++step)
        share = std::min(1.0, start + z * std::sqrt(share * (1 - share) * finite));
    return share / chance - 1;
}

double DetectableSeriesEdge(std::int32_t k, std::int32_t n, std::span<const std::int32_t> sizes,
                            std::int32_t series) {
    if (k < 1 || k >= n || series < 1)
        return std::numeric_limits<double>::infinity();
    const double chance = static_cast<double>(k) / n;
    double numbers = 0;
    double variance = 0;
    for (const std::int32_t size : sizes) {
        numbers += size;
        variance += size * chance * (1 - chance) * (n - size) / (n - 1.0);
    }
    if (numbers <= 0 || variance <= 0)
        return std::numeric_limits<double>::infinity();
    const double level = 1 - std::pow(1 - SignificanceLevel, 1.0 / series);
    const boost::math::normal_distribution<double> z;
    const double spread =
        boost::math::quantile(z, 1 - level / 2) + boost::math::quantile(z, DetectionPower);
    return spread * std::sqrt(variance) / (numbers * chance);
}

std::string PercentTwoDigits(double share) {
    const double percent = 100 * share;
    if (!std::isfinite(percent) || percent <= 0)
        return "-";
    const int decimals = std::max(0, 1 - static_cast<int>(std::floor(std::log10(percent))));
    char text[32];
    std::snprintf(text, sizeof text, "%.*f%%", decimals, percent);
    return text;
}

std::string FrequencyPowerLine(std::int32_t k, std::int32_t n, std::int64_t draws,
                               std::int64_t compared) {
    std::string text = "Заметно с вероятностью 80% при уровне 0.05 на " +
                       CountOf(draws, DrawsPrepositional) +
                       ": число, названное заранее, если оно выпадает на " +
                       PercentTwoDigits(DetectableNumberBias(k, n, draws)) +
                       " чаще, чем у честной лотереи; этой проверкой всех чисел сразу - одно "
                       "такое число на " +
                       PercentTwoDigits(DetectableFrequencyBias(k, n, draws)) + " чаще";
    if (compared > 0 && draws != compared)
        text += " (на " + CountOf(compared, DrawsPrepositional) + " - " +
                PercentTwoDigits(DetectableNumberBias(k, n, compared)) + " и " +
                PercentTwoDigits(DetectableFrequencyBias(k, n, compared)) + ")";
    return text + "\r\n";
}

std::string RepeatsPowerLine(std::int32_t k, std::int32_t n, std::int64_t draws,
                             std::int64_t compared) {
    std::string text = "Заметно так же: общих чисел у соседних тиражей в среднем на " +
                       PercentTwoDigits(DetectableRepeatsChange(k, n, draws)) +
                       " больше или меньше";
    if (compared > 0 && draws != compared)
        text += " (на " + CountOf(compared, DrawsPrepositional) + " - на " +
                PercentTwoDigits(DetectableRepeatsChange(k, n, compared)) + ")";
    return text + "\r\n";
}

std::string RandomnessDetectable(std::int32_t k, std::int32_t n, std::int64_t draws) {
    return "одно число на " + PercentTwoDigits(DetectableFrequencyBias(k, n, draws)) +
           " чаще, повторы на " + PercentTwoDigits(DetectableRepeatsChange(k, n, draws));
}

} // namespace tarvelo
