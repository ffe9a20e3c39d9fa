#include "charts/ChartParts.h"

#include "base/NumberFormat.h"
#include "base/PValue.h"
#include "base/Plural.h"
#include "charts/ChanceFunnel.h"
#include "significance/ChanceLaw.h"
#include "significance/Check.h"
#include "significance/Significance.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <random>

namespace tarvelo::chart_parts {

namespace {

// Whose histories the search was run on, in the genitive after "из".
constexpr NounForms ShuffledHistories{"перемешанной истории реальных тиражей",
                                      "перемешанных историй реальных тиражей",
                                      "перемешанных историй реальных тиражей"};
constexpr NounForms FairHistories{"истории честной лотереи", "историй честной лотереи",
                                  "историй честной лотереи"};

// Paths of chance for the replay's own forecast sizes: each draw's hits drawn from the law of
// hits of a forecast of that size, seeded; the band that holds for the whole path at once.
std::vector<ChanceBand> ReplayPathsBand(const DrawArchive& a,
                                        const std::vector<ReplayScoreRow>& rows) {
    constexpr std::uint64_t ReplayBandSeed = 20260102;
    std::map<std::int32_t, std::vector<double>> cumulative; // by size: P(hits <= h)
    for (const ReplayScoreRow& row : rows) {
        const std::int32_t size = std::clamp(row.Size, 0, a.N);
        if (cumulative.contains(size))
            continue;
        std::vector<double> law = HitsLaw(a.N, a.K, size);
        std::partial_sum(law.begin(), law.end(), law.begin());
        cumulative.emplace(size, std::move(law));
    }
    std::vector<std::vector<double>> paths(rows.size(), std::vector<double>(FunnelRuns));
    std::mt19937_64 generator(ReplayBandSeed);
    for (std::int32_t run = 0; run < FunnelRuns; ++run) {
        double total = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            const std::vector<double>& below = cumulative.at(std::clamp(rows[i].Size, 0, a.N));
            // 53 random bits as a double in [0, 1): the same on every machine.
            const double u = static_cast<double>(generator() >> 11) * 0x1.0p-53;
            const auto hits = std::min<std::ptrdiff_t>(
                std::upper_bound(below.begin(), below.end(), u) - below.begin(),
                static_cast<std::ptrdiff_t>(below.size()) - 1);
            total += static_cast<double>(hits) - rows[i].Expected;
            paths[i][static_cast<size_t>(run)] = total;
        }
    }
    return SimultaneousBand(paths, 0);
}

} // namespace

ChartData SearchChart(const AppState& state, const ChartProgress&) {
    const SearchChanceRecord& search = state.LastSearchChance;
    std::vector<double> sorted = search.Simulated;
    std::sort(sorted.begin(), sorted.end());
    const double observed = search.Observed;
    const double low = std::min(sorted.front(), observed);
    const double high = std::max(sorted.back(), observed);
    // About the square root of the runs, within 10..40 bins; one bin when every value is equal.
    const auto bins = static_cast<std::int32_t>(
        std::clamp(std::lround(std::sqrt(static_cast<double>(sorted.size()))), long{10}, long{40}));
    const double width = high > low ? (high - low) / bins : 1.0;
    // The bins are laid from the observed value both ways, so that none straddles it: the marked
    // bars then hold exactly the histories that count towards p, ties included. Which side a
    // history falls on is decided on the fractions, as p itself is: two equal efficiencies summed
    // in another order differ in their last bits as doubles, and a tie would then fall below.
    const bool exact = search.SimulatedExact.size() == search.Simulated.size();
    std::vector<bool> notBelow(search.Simulated.size());
    for (size_t i = 0; i < notBelow.size(); ++i)
        notBelow[i] = exact ? CompareExact(search.SimulatedExact[i], search.ObservedExact) >= 0
                            : search.Simulated[i] >= observed;
    // A history below the observed value by its fraction but not by its double still needs a bar.
    const bool anyBelow = std::find(notBelow.begin(), notBelow.end(), false) != notBelow.end();
    const auto below = std::max<std::int32_t>(
        anyBelow ? 1 : 0, static_cast<std::int32_t>(std::ceil((observed - low) / width)));
    const auto atOrAbove =
        std::max<std::int32_t>(1, static_cast<std::int32_t>(std::ceil((high - observed) / width)));
    const std::int32_t total = below + atOrAbove;
    const double origin = observed - below * width;
    std::vector<double> counts(static_cast<size_t>(total), 0);
    for (size_t i = 0; i < search.Simulated.size(); ++i) {
        const double v = search.Simulated[i];
        const std::int32_t b =
            notBelow[i] ? below + std::clamp(static_cast<std::int32_t>((v - observed) / width), 0,
                                             atOrAbove - 1)
                        : std::clamp(below - 1 - static_cast<std::int32_t>((observed - v) / width),
                                     0, below - 1);
        counts[static_cast<size_t>(b)] += 1;
    }

    ChartData chart;
    chart.Kind = ChartKind::SearchChance;
    chart.Title = "Что даёт случай после поиска (" + AnalysisName(state.Archive, search.Of) +
                  "): " + FormatP(search.AdjustedP);
    chart.Bars.Legend = "Выбранная эффективность случайных историй";
    chart.Bars.MarkedLegend = "Не хуже наблюдаемой";
    chart.Bars.Width = width * 0.9;
    for (std::int32_t b = 0; b < total; ++b)
        chart.Bars.Items.push_back(
            {origin + (b + 0.5) * width, counts[static_cast<size_t>(b)], b >= below});
    const double p95 = SortedQuantile(sorted, 0.95);
    chart.Marks.push_back(
        {"Наблюдаемая: " + Percent(observed), observed, 0, true, LineRole::Measured});
    chart.Marks.push_back(
        {"95 % случайных не выше " + Percent(p95), p95, 0, true, LineRole::Expected});
    chart.XAxis = {"Выбранная эффективность, %", origin - width, origin + (total + 1) * width,
                   false};
    chart.YAxis = {"Историй", 0, std::max(1.0, Largest(0, {&counts}) * Headroom), true};
    chart.Note = FormatP(search.AdjustedP) + ": доля из " +
                 CountOf(search.Runs, search.Shuffled ? ShuffledHistories : FairHistories) +
                 ", у которых тот же поиск выбрал эффективность не ниже наблюдаемой (с учётом "
                 "поиска; зерно " +
                 std::to_string(search.Seed) + ").";
    // p is counted on these fractions, not on the doubles drawn above.
    if (search.SimulatedExact.size() == search.Simulated.size()) {
        chart.Recount.Title = "exact: hits size draws";
        const auto row = [](const ExactEfficiency& e) {
            return std::vector<std::int64_t>{e.Hits, e.Size, e.Draws};
        };
        chart.Recount.Rows.push_back(row(search.ObservedExact));
        for (const ExactEfficiency& e : search.SimulatedExact)
            chart.Recount.Rows.push_back(row(e));
    }
    return chart;
}

// Cumulative hits against cumulative expected hits, drawn as their difference: over 200 draws
// the totals run into thousands while chance moves them by a few dozen, so side by side the
// two lines and the band would be one thick line.
ChartData ReplayChart(const AppState& state, const ChartProgress&) {
    const DrawArchive& a = state.Archive;
    ChartData chart;
    chart.Kind = ChartKind::Replay;
    chart.Title = "Честная проверка прогноза-комбинации: попадания сверх ожидаемых, нарастающим "
                  "итогом";
    ChartBand wide{"Случай: 95 % сразу для всех тиражей", {}, {}, {}, false, true};
    ChartBand band{"Случай: 95 % для каждого тиража отдельно", {}, {}, {}, false};
    ChartLine hits{"Попадания прогноза минус ожидаемые", LineRole::Measured, {}};
    ChartLine expected{"Ожидаемые у случая", LineRole::Expected, {}};
    std::vector<double> law{1.0};
    double totalHits = 0;
    double totalExpected = 0;
    double low = 0, high = 0;
    for (const ReplayScoreRow& row : state.LastReplay) {
        const std::int32_t size = std::clamp(row.Size, 0, a.N);
        law = ConvolveLaws(law, HitsLaw(a.N, a.K, size));
        totalHits += row.Hits;
        totalExpected += row.Expected;
        const double x = row.DrawNo;
        band.X.push_back(x);
        band.Low.push_back(Quantile(law, 0.025) - totalExpected);
        band.High.push_back(Quantile(law, 0.975) - totalExpected);
        hits.Points.push_back({x, totalHits - totalExpected});
        expected.Points.push_back({x, 0});
        low = std::min({low, band.Low.back(), hits.Points.back().Y});
        high = std::max({high, band.High.back(), hits.Points.back().Y});
    }
    const std::vector<ChanceBand> all = ReplayPathsBand(a, state.LastReplay);
    for (size_t i = 0; i < state.LastReplay.size(); ++i) {
        wide.X.push_back(band.X[i]);
        wide.Low.push_back(all[i].Low);
        wide.High.push_back(all[i].High);
        low = std::min(low, all[i].Low);
        high = std::max(high, all[i].High);
    }
    const double first = state.LastReplay.front().DrawNo;
    const double last = state.LastReplay.back().DrawNo;
    const double room = std::max(0.5, (high - low) * (Headroom - 1));
    chart.XAxis = {"Тираж", first - 0.5, last + 0.5, true};
    chart.YAxis = {"Попаданий сверх ожидаемых", low - room, high + room, false};
    chart.Bands.push_back(std::move(wide));
    chart.Bands.push_back(std::move(band));
    chart.Lines.push_back(std::move(hits));
    chart.Lines.push_back(std::move(expected));
    chart.Note = "Итого " + FormatChartNumber(totalHits) + " " +
                 FormAfter(static_cast<std::int64_t>(totalHits), HitsNominative) + " за " +
                 CountOf(static_cast<std::int64_t>(state.LastReplay.size()), DrawsNominative) +
                 " при ожидаемых " + FormatFixed2(totalExpected) +
                 ". Каждый прогноз построен только по тиражам до того, на котором он проверен. "
                 "Узкая полоса держит 95 % для каждого тиража отдельно: где-нибудь за неё путь "
                 "честной лотереи выходит гораздо чаще, чем в 5 % историй; широкая держит 95 % "
                 "сразу для всех тиражей (по " +
                 Dec(FunnelRuns) + " смоделированным путям с теми же размерами прогнозов).";
    return chart;
}

} // namespace tarvelo::chart_parts
