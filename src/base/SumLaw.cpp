#include "base/SumLaw.h"

#include <algorithm>
#include <bit>
#include <cmath>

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

namespace {

// The law of one draw in hundredths, each amount once, in increasing order.
Law OneDrawLaw(const std::vector<std::pair<double, double>>& law) {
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
    return one;
}

// `next` becomes the sums of `current` and `one`, each sum's probability added up value by
// value in increasing order of the value, unsorted; false when they are more than
// MaxConvolvedSums. `slots` and `used` are the table's memory, kept between draws.
bool AddOneDraw(const Law& current, const Law& one, Law& next, std::vector<std::uint32_t>& slots,
                std::vector<std::uint32_t>& used) {
    // Half full at most: grown, and the sums found so far placed again, as they come.
    const std::size_t least = std::bit_ceil(2 * (current.size() + one.size()));
    if (slots.size() < least)
        slots.assign(least, 0);
    int bits = std::countr_zero(slots.size());
    const auto home = [&bits](std::int64_t sum) {
        return static_cast<std::size_t>(static_cast<std::uint64_t>(sum) * 0x9E3779B97F4A7C15ull >>
                                        (64 - bits));
    };
    next.clear();
    used.clear();
    for (const auto& [value, q] : one)
        for (const auto& [amount, p] : current) {
            const std::int64_t sum = amount + value;
            std::size_t slot = home(sum);
            while (slots[slot] != 0 && next[slots[slot] - 1].first != sum)
                slot = (slot + 1) & (slots.size() - 1);
            if (slots[slot] != 0) {
                next[slots[slot] - 1].second += p * q;
                continue;
            }
            if (next.size() == MaxConvolvedSums)
                return false;
            next.emplace_back(sum, p * q);
            slots[slot] = static_cast<std::uint32_t>(next.size());
            used.push_back(static_cast<std::uint32_t>(slot));
            if (2 * next.size() > slots.size()) {
                for (const std::uint32_t taken : used)
                    slots[taken] = 0;
                slots.resize(2 * slots.size());
                ++bits;
                used.clear();
                for (std::size_t k = 0; k < next.size(); ++k) {
                    std::size_t at = home(next[k].first);
                    while (slots[at] != 0)
                        at = (at + 1) & (slots.size() - 1);
                    slots[at] = static_cast<std::uint32_t>(k + 1);
                    used.push_back(static_cast<std::uint32_t>(at));
                }
            }
        }
    for (const std::uint32_t slot : used)
        slots[slot] = 0;
    return true;
}

} // namespace

std::optional<ConvolvedSums> ConvolveSums(const std::vector<std::pair<double, double>>& law,
                                          int draws, bool pointwise) {
    if (law.empty() || draws <= 0)
        return std::nullopt;
    const Law one = OneDrawLaw(law);
    if (one.empty())
        return std::nullopt;

    ConvolvedSums sums;
    Law current{{0, 1.0}};
    Law next;
    double work = 0;
    // Each sum's probability is added up value by value in increasing order of the value, as a
    // merge of the shifted lists in order of (sum, value) adds it, so every bit is the same; the
    // sums are found in an open-addressing table of their places in `next`, then sorted. A merge
    // through a heap of the lists' heads paid a logarithm for every pair.
    std::vector<std::uint32_t> slots; // 1 + place in `next`, 0 free
    std::vector<std::uint32_t> used;  // the slots taken this draw
    for (int d = 0; d < draws; ++d) {
        const double pairs = static_cast<double>(current.size()) * static_cast<double>(one.size());
        work += pairs;
        if (work > MaxConvolutionWork)
            return std::nullopt;
        if (!AddOneDraw(current, one, next, slots, used))
            return std::nullopt;
        std::sort(next.begin(), next.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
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
