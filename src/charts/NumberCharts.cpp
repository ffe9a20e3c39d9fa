#include "charts/ChartParts.h"

#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "significance/ChanceLaw.h"
#include "stats/Ranking.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::chart_parts {

namespace {

// Bars 1..N with a band of chance and its mean: what the frequency and staleness charts share.
void NumberBars(ChartData& chart, const std::vector<double>& values, double low, double high,
                double mean) {
    const auto n = static_cast<std::int32_t>(values.size());
    ChartBand band;
    for (std::int32_t x = 1; x <= n; ++x) {
        const double v = values[static_cast<size_t>(x - 1)];
        chart.Bars.Items.push_back({static_cast<double>(x), v, v < low || v > high});
        band.X.push_back(x);
        band.Low.push_back(low);
        band.High.push_back(high);
    }
    band.Steps = true;
    chart.Bars.ZeroShown = true;
    ChartLine expected{"", LineRole::Expected, {}};
    for (std::int32_t x = 1; x <= n; ++x)
        expected.Points.push_back({static_cast<double>(x), mean});
    chart.XAxis = {"Номер", 0.5, n + 0.5, true};
    chart.YAxis = {"", 0, std::max(1.0, Largest(high, {&values}) * Headroom), true};
    chart.Bands.push_back(std::move(band));
    chart.Lines.push_back(std::move(expected));
}

std::int32_t OutsideCount(const ChartData& chart) {
    return static_cast<std::int32_t>(std::count_if(chart.Bars.Items.begin(), chart.Bars.Items.end(),
                                                   [](const ChartBar& b) { return b.Marked; }));
}

// Each number's count of `draws` draws of K of N against the fair D·K/N ± 2σ; a count is never
// negative, so a band reaching below 0 is cut there.
ChartData CountBars(const std::vector<double>& counts, double draws, int k, int n) {
    const double p = static_cast<double>(k) / n;
    const double mean = draws * p;
    const double sigma = std::sqrt(draws * p * (1 - p));
    ChartData chart;
    chart.Bars.Legend = "Выпадений номера";
    chart.Bars.MarkedLegend = "Вне полосы";
    NumberBars(chart, counts, std::max(0.0, mean - 2 * sigma), mean + 2 * sigma, mean);
    chart.YAxis.Title = "Выпадений";
    chart.Bands.back().Legend = "Случай: D·K/N ± 2σ";
    chart.Lines.back().Legend = "Ожидаемое D·K/N = " + FormatFixed2(mean);
    return chart;
}

} // namespace

ChartData FrequencyChart(const AppState& state, const ChartProgress&) {
    const DrawArchive& a = state.Archive;
    // RankByMinimum's keys are the counts: a number twice in a draw counts twice there too.
    const Ranking ranking = RankByMinimum(a, a.DrawCount);
    std::vector<double> counts(static_cast<size_t>(a.N), 0);
    for (std::int32_t i = 1; i <= ranking.Count; ++i)
        counts[static_cast<size_t>(ranking.Numbers[static_cast<size_t>(i)] - 1)] =
            ranking.Keys[static_cast<size_t>(i)];

    ChartData chart = CountBars(counts, a.DrawCount, a.K, a.N);
    chart.Kind = ChartKind::Frequencies;
    chart.Title = "Частоты номеров за " + CountOf(a.DrawCount, DrawsNominative) + " (" + Dec(a.K) +
                  " из " + Dec(a.N) + ")";
    const std::int32_t outside = OutsideCount(chart);
    chart.Note = "Вне полосы " + Dec(outside) + " из " + CountOf(a.N, NumbersGenitive) +
                 ". У честной лотереи случайно выходит за полосу около 5 % номеров "
                 "(около " +
                 Dec(std::lround(a.N * 0.05)) + ").";
    return chart;
}

// The same over every draw of a history's latest epoch, as its check counted them.
ChartData HistoryFrequencyChart(const AppState& state, const ChartProgress&) {
    const HistoryCountsRecord& h = state.LastHistoryCounts;
    const std::vector<double> counts(h.Counts.begin(), h.Counts.end());
    ChartData chart = CountBars(counts, static_cast<double>(h.Draws), h.K, h.N);
    chart.Kind = ChartKind::HistoryFrequencies;
    chart.Title =
        "Частоты номеров всей истории: " + CountOf(h.Draws, DrawsNominative) + ", эпоха " + h.Epoch;
    chart.Note = "Вне полосы " + Dec(OutsideCount(chart)) + " из " + CountOf(h.N, NumbersGenitive) +
                 ". Сколько их бывает у честной лотереи, говорит отчёт проверки "
                 "(sluchai_istorii.txt).";
    return chart;
}

ChartData StalenessChart(const AppState& state, const ChartProgress&) {
    const DrawArchive& a = state.Archive;
    const std::int32_t d = a.DrawCount;
    const std::int32_t lastDrawNo = a.Rows[static_cast<size_t>(d)].DrawNo;
    // The keys are the draw numbers of the latest appearances (0: never), and draw numbers rise
    // by one from row to row.
    const Ranking ranking = RankByStaleness(a, d);
    std::vector<double> gaps(static_cast<size_t>(a.N), 0);
    for (std::int32_t i = 1; i <= ranking.Count; ++i) {
        const std::int32_t key = ranking.Keys[static_cast<size_t>(i)];
        gaps[static_cast<size_t>(ranking.Numbers[static_cast<size_t>(i)] - 1)] =
            key > 0 ? std::clamp(lastDrawNo - key, 0, d) : d;
    }

    // Draws since the last appearance: geometric with p = K/N, cut at D (never came out).
    const double p = static_cast<double>(a.K) / a.N;
    std::vector<double> law(static_cast<size_t>(d) + 1, 0);
    double mean = 0;
    for (std::int32_t g = 0; g <= d; ++g) {
        law[static_cast<size_t>(g)] = std::pow(1 - p, g) * (g < d ? p : 1);
        mean += g * law[static_cast<size_t>(g)];
    }
    const std::int32_t low = Quantile(law, 0.025);
    const std::int32_t high = Quantile(law, 0.975);
    // A gap of 0 is likelier than 2.5 %, so the band starts at 0 and covers more than 95 %:
    // what falls outside by chance is the law's own weight there.
    double outsideShare = 0;
    for (std::int32_t g = 0; g <= d; ++g)
        if (g < low || g > high)
            outsideShare += law[static_cast<size_t>(g)];

    ChartData chart;
    chart.Kind = ChartKind::Staleness;
    chart.Title = "Давность номеров: тиражей с последнего выпадения (" +
                  CountOf(d, DrawsNominative) + ", " + Dec(a.K) + " из " + Dec(a.N) + ")";
    chart.Bars.Legend = "Тиражей с последнего выпадения";
    chart.Bars.MarkedLegend = "Вне полосы";
    NumberBars(chart, gaps, low, high, mean);
    chart.YAxis.Title = "Тиражей назад";
    chart.Bands.back().Legend =
        "Случай: " + Dec(std::lround(100 * (1 - outsideShare))) + " % геометрического закона";
    chart.Lines.back().Legend = "Ожидаемое по геометрическому закону = " + FormatFixed2(mean);
    const std::int32_t outside = OutsideCount(chart);
    chart.Note = "Полоса: от " + Dec(low) + " до " + CountOf(high, DrawsGenitive) + "; вне её " +
                 Dec(outside) + " из " + CountOf(a.N, NumbersGenitive) +
                 ". У честной лотереи случайно выходит за полосу около " +
                 Dec(std::lround(100 * outsideShare)) + " % номеров (около " +
                 Dec(std::lround(a.N * outsideShare)) + "). 0 — номер выпал в последнем тираже.";
    return chart;
}

} // namespace tarvelo::chart_parts
