#include "base/SumLaw.h"

#include <algorithm>
#include <cmath>
#include <queue>
#include <tuple>

namespace tarvelo {

namespace {

using Law = std::vector<std::pair<std::int64_t, double>>;

// Cumulative sums of probabilities carry rounding of about 1e-16 per term: a point that the law
// reaches exactly must not be missed for it.
constexpr double CumulativeSlack = 1e-12;

double AmountOf(std::int64_t hundredths) {
    return static_cast<double>(hundredths) / 100;
}

} // namespace

std::pair<double, double> LawCentralPoints(const Law& law) {
    if (law.empty())
        return {0, 0};
    double cumulative = 0;
    std::optional<std::int64_t> low;
    for (const auto& [amount, p] : law) {
        cumulative += p;
        if (!low && cumulative >= 0.025 - CumulativeSlack)
            low = amount;
        if (cumulative >= 0.975 - CumulativeSlack)
            return {AmountOf(*low), AmountOf(amount)};
    }
    return {AmountOf(low.value_or(law.back().first)), AmountOf(law.back().first)};
}

double LawAtLeast(const Law& law, std::int64_t amount) {
    // Summed from the top: a small tail keeps its own digits rather than 1 less the rest.
    double tail = 0;
    for (auto it = law.rbegin(); it != law.rend() && it->first >= amount; ++it)
        tail += it->second;
    return std::min(tail, 1.0);
}

std::optional<ConvolvedSums> ConvolveSums(const std::vector<std::pair<double, double>>& law,
                                          int draws, bool pointwise) {
    if (law.empty() || draws <= 0)
        return std::nullopt;
    Law step;
    for (const auto& [value, p] : law)
        if (p > 0)
            step.emplace_back(std::llround(value * 100), p);
    std::sort(step.begin(), step.end());
    Law one;
    for (const auto& entry : step) {
        if (!one.empty() && one.back().first == entry.first)
            one.back().second += entry.second;
        else
            one.push_back(entry);
    }
    if (one.empty())
        return std::nullopt;

    ConvolvedSums sums;
    Law current{{0, 1.0}};
    Law next;
    double work = 0;
    // Every value shifts the sorted sums into a sorted list; the lists are merged through a heap
    // of their heads, equal sums added together.
    using Head = std::tuple<std::int64_t, std::size_t, std::size_t>; // sum, value, position
    std::vector<Head> heap;
    for (int d = 0; d < draws; ++d) {
        work += static_cast<double>(current.size()) * static_cast<double>(one.size());
        if (work > MaxConvolutionWork)
            return std::nullopt;
        next.clear();
        heap.clear();
        const auto later = [](const Head& a, const Head& b) { return a > b; };
        for (std::size_t v = 0; v < one.size(); ++v)
            heap.emplace_back(current[0].first + one[v].first, v, 0);
        std::make_heap(heap.begin(), heap.end(), later);
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), later);
            auto [sum, v, i] = heap.back();
            heap.pop_back();
            const double p = current[i].second * one[v].second;
            if (!next.empty() && next.back().first == sum)
                next.back().second += p;
            else if (next.size() == MaxConvolvedSums)
                return std::nullopt;
            else
                next.emplace_back(sum, p);
            if (++i < current.size()) {
                heap.emplace_back(current[i].first + one[v].first, v, i);
                std::push_heap(heap.begin(), heap.end(), later);
            }
        }
        current.clear();
        for (const auto& entry : next) {
            if (entry.second < NegligibleSumProbability)
                sums.Neglected += entry.second;
            else
                current.push_back(entry);
        }
        if (pointwise) {
            const auto [low, high] = LawCentralPoints(current);
            sums.Low.push_back(low);
            sums.High.push_back(high);
        }
    }
    sums.Total = std::move(current);
    return sums;
}

} // namespace tarvelo
