/*
 * Picks round tick values for an axis and writes doubles as text; both functions depend on nothing
 * but their arguments.
 */
#include "charts/ChartData.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tarvelo {

std::vector<double> NiceTicks(double min, double max, int maxTicks, bool integer) {
    std::vector<double> ticks;
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max))
        return ticks;
    maxTicks = std::max(maxTicks, 2);
    // Starts at the power of ten not above the ideal spacing, so the loop only has to grow it:
    // 0..10 with 6 ticks starts at 1, which gives 11 ticks, then 2 gives 0, 2, .., 10.
    double step = std::pow(10.0, std::floor(std::log10((max - min) / maxTicks)));
    if (integer)
        step = std::max(step, 1.0);
    // 1, 2, 5, 10, 20, 50, ..: the smallest that keeps the ticks within the count.
    for (int i = 0;; ++i) {
        const double factor = i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 5;
        const double candidate = step * factor * std::pow(10.0, i / 3);
        const double first = std::ceil(min / candidate - 1e-9) * candidate;
        const auto count = static_cast<int>(std::floor((max - first) / candidate + 1e-9)) + 1;
        if (count <= maxTicks) {
            for (int t = 0; t < count; ++t) {
                const double value = first + t * candidate;
                // 0.1 + 0.2 should read 0.3, not 0.30000000000000004.
                ticks.push_back(std::abs(value) < candidate * 1e-9 ? 0 : value);
            }
            return ticks;
        }
    }
}

std::string FormatChartNumber(double value) {
    // The shortest form of a double needs at most 24 characters, so the conversion fits and ec can
    // be ignored.
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec;
    return std::string(text, end);
}

} // namespace tarvelo
