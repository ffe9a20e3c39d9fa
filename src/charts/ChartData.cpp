#include "charts/ChartData.h"

#include "backtest/GlobalCommands.h"
#include "backtest/Messages.h"
#include "backtest/Replay.h"
#include "base/Integer.h"
#include "base/NumberFormat.h"
#include "base/PValue.h"
#include "base/Plural.h"
#include "base/Random.h"
#include "charts/ChanceFunnel.h"
#include "charts/Messages.h"
#include "significance/ChanceLaw.h"
#include "significance/Check.h"
#include "significance/Significance.h"
#include "stats/Ranking.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <random>

namespace tarvelo {

namespace {

// Room above the highest value, so that no bar or line touches the top of the plot.
constexpr double Headroom = 1.08;

bool HasDraws(const AppState& state) {
    const DrawArchive& a = state.Archive;
    return state.FileLoaded == 1 && a.DrawCount >= 1 && a.DrawCount <= MaxAcceptedDraws &&
           a.K >= 1 && a.K <= MaxK && a.N >= a.K && a.N <= MaxN;
}

// A back-test from a draw whose start row the loaded draws still hold.
bool HasBacktest(const AppState& state) {
    const AnalysisRecord& last = state.LastBacktest;
    return HasDraws(state) && last.Kind == AnalysisKind::Backtest && last.StartRow >= 2 &&
           last.StartRow <= state.Archive.DrawCount;
}

bool HasGlobal(const AppState& state) {
    return HasDraws(state) && state.LastBacktest.Kind == AnalysisKind::GlobalBacktest;
}

bool HasSearch(const AppState& state) {
    return HasDraws(state) && state.LastSearchChance.Runs > 0 &&
           !state.LastSearchChance.Simulated.empty();
}

bool HasReplay(const AppState& state) {
    return HasDraws(state) && !state.LastReplay.empty();
}

bool HasTickets(const AppState& state) {
    const TicketsMoneyRecord& money = state.LastTickets;
    const size_t draws = money.DrawNo.size();
    return HasDraws(state) && draws > 0 && money.Won.size() == draws && !money.Law.empty() &&
           money.Histories >= 40;
}

ChartData Placeholder(ChartKind kind, const char* text) {
    ChartData chart;
    chart.Kind = kind;
    chart.Placeholder = text;
    return chart;
}

double Largest(double start, std::initializer_list<const std::vector<double>*> lists) {
    for (const auto* list : lists)
        for (const double v : *list)
            start = std::max(start, v);
    return start;
}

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

ChartData FrequencyChart(const AppState& state) {
    const DrawArchive& a = state.Archive;
    // RankByMinimum's keys are the counts: a number twice in a draw counts twice there too.
    const Ranking ranking = RankByMinimum(a, a.DrawCount);
    std::vector<double> counts(static_cast<size_t>(a.N), 0);
    for (std::int32_t i = 1; i <= ranking.Count; ++i)
        counts[static_cast<size_t>(ranking.Numbers[static_cast<size_t>(i)] - 1)] =
            ranking.Keys[static_cast<size_t>(i)];

    const double p = static_cast<double>(a.K) / a.N;
    const double mean = a.DrawCount * p;
    const double sigma = std::sqrt(a.DrawCount * p * (1 - p));
    ChartData chart;
    chart.Kind = ChartKind::Frequencies;
    chart.Title = "Частоты номеров за " + CountOf(a.DrawCount, DrawsNominative) + " (" + Dec(a.K) +
                  " из " + Dec(a.N) + ")";
    chart.Bars.Legend = "Выпадений номера";
    chart.Bars.MarkedLegend = "Вне полосы";
    // A count is never negative: a band reaching below 0 is cut there.
    NumberBars(chart, counts, std::max(0.0, mean - 2 * sigma), mean + 2 * sigma, mean);
    chart.YAxis.Title = "Выпадений";
    chart.Bands.back().Legend = "Случай: D·K/N ± 2σ";
    chart.Lines.back().Legend = "Ожидаемое D·K/N = " + FormatFixed2(mean);
    const std::int32_t outside = OutsideCount(chart);
    chart.Note = "Вне полосы " + Dec(outside) + " из " + CountOf(a.N, NumbersGenitive) +
                 ". У честной лотереи случайно выходит за полосу около 5 % номеров "
                 "(около " +
                 Dec(std::lround(a.N * 0.05)) + ").";
    return chart;
}

ChartData StalenessChart(const AppState& state) {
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

// The 95 % band of E(M) for M = 1..N over T draws. It depends only on N, K and T and costs a
// few hundred milliseconds for 200 draws of 20 from 80, so each one is kept once computed.
std::vector<ChanceBand> SizeBands(std::int32_t n, std::int32_t k, std::int32_t draws) {
    static BandMemo<> sizeBands;
    return sizeBands.Get(n, k, draws, [&] {
        std::vector<ChanceBand> bands;
        for (std::int32_t m = 1; m <= n; ++m)
            bands.push_back(EfficiencyBand(n, k, m, draws));
        return bands;
    });
}

ChartLine TheoreticalLine(const DrawArchive& a, const std::vector<double>& xs) {
    const auto theoretical = static_cast<double>(TheoreticalEfficiency(a.K, a.N));
    ChartLine line{"Теоретическая K/N·100 = " + Percent(theoretical), LineRole::Expected, {}};
    for (const double x : xs)
        line.Points.push_back({x, theoretical});
    return line;
}

std::unique_ptr<GlobalResult> MeasureStarts(const AppState& state, const ChartProgress& progress) {
    auto result = std::make_unique<GlobalResult>();
    const std::int32_t starts = std::max(0, state.Archive.DrawCount - 2);
    std::int32_t measured = 0;
    StartProgress steps;
    if (progress)
        steps = [&](StartStep step) {
            if (step == StartStep::Measuring)
                progress(static_cast<int>(100 * ++measured / starts));
        };
    MeasureAllStarts(state.Archive, RuleOf(state.LastBacktest.Rule), steps, *result);
    return result;
}

ChartData SizeChart(const AppState& state, const ChartProgress& progress) {
    const DrawArchive& a = state.Archive;
    const RuleId rule = state.LastBacktest.Rule;
    std::int32_t startRow = state.LastBacktest.StartRow;
    std::string where;
    if (state.LastBacktest.Kind == AnalysisKind::GlobalBacktest) {
        const auto result = MeasureStarts(state, progress);
        if (result->Count == 0)
            return Placeholder(ChartKind::EfficiencyBySize, NoStartDrawLine);
        const StartResult& best = result->ByEfficiency[static_cast<size_t>(result->Count)];
        startRow = best.StartDrawNo - a.Rows[1].DrawNo + 1;
        where = "глобальный анализ " + std::string(RuleWords(rule)) + ", лучшее начало - тираж №" +
                Dec(best.StartDrawNo);
    } else {
        where = "анализ " + std::string(RuleWords(rule)) + " с тиража №" +
                Dec(a.Rows[static_cast<size_t>(startRow)].DrawNo);
    }
    SizeEfficiencies efficiencies{};
    std::make_unique<ReplayTable>(a, RuleOf(rule), startRow)
        ->SizeEfficienciesFrom(startRow, efficiencies);
    const SizeResult chosen = BestSize(efficiencies, a.N);
    const std::int32_t draws = a.DrawCount - startRow + 1;
    const std::vector<ChanceBand> bands = SizeBands(a.N, a.K, draws);

    ChartData chart;
    chart.Kind = ChartKind::EfficiencyBySize;
    chart.Title = "Эффективность по размеру прогноза: " + where + " (" +
                  CountOf(draws, DrawsNominative) + " проверки)";
    ChartBand band{"Случай: 95 % для каждого размера", {}, {}, {}, false};
    ChartLine measured{"Эффективность E(M)", LineRole::Measured, {}};
    for (std::int32_t m = 1; m <= a.N; ++m) {
        band.X.push_back(m);
        band.Low.push_back(bands[static_cast<size_t>(m - 1)].Low);
        band.High.push_back(bands[static_cast<size_t>(m - 1)].High);
        measured.Points.push_back({static_cast<double>(m), efficiencies[static_cast<size_t>(m)]});
    }
    double top = Largest(0, {&band.High});
    for (const ChartPoint& point : measured.Points)
        top = std::max(top, point.Y);
    chart.XAxis = {"Размер прогноза M", 0.5, a.N + 0.5, true};
    chart.YAxis = {"Эффективность, %", 0, std::max(1.0, top * Headroom), false};
    chart.Lines.push_back(std::move(measured));
    chart.Lines.push_back(TheoreticalLine(a, band.X));
    chart.Bands.push_back(std::move(band));
    chart.Marks.push_back({"Выбрано: M = " + Dec(chosen.Size) + ", " + Percent(chosen.Efficiency),
                           static_cast<double>(chosen.Size), chosen.Efficiency, false,
                           LineRole::Measured});
    chart.Note = "Полоса - 95 % того, что даёт случай для одного заранее выбранного размера. "
                 "Лучший из " +
                 Dec(a.N) + " размеров выходит за неё и у честной лотереи гораздо чаще.";
    return chart;
}

ChartData StartChart(const AppState& state, const ChartProgress& progress) {
    const DrawArchive& a = state.Archive;
    const auto result = MeasureStarts(state, progress);
    if (result->Count == 0)
        return Placeholder(ChartKind::EfficiencyByStart, NoStartDrawLine);
    const std::int32_t d = a.DrawCount;
    // Start row s leaves D - s + 1 test draws: from D - 1 at row 2 down to 2.
    const ChanceFunnel funnel = BestOfSizesFunnel(a.N, a.K, d - 1);

    ChartData chart;
    chart.Kind = ChartKind::EfficiencyByStart;
    chart.Title = "Лучшая эффективность по начальному тиражу: глобальный анализ " +
                  std::string(RuleWords(state.LastBacktest.Rule));
    ChartBand wide{"Случай: 95 % сразу для всех начал", {}, {}, {}, false, true};
    ChartBand band{"Случай: 95 % лучшего из " + Dec(a.N) + " размеров, для каждого начала отдельно",
                   {},
                   {},
                   {},
                   false};
    ChartLine measured{"Лучшая эффективность начала", LineRole::Measured, {}};
    double top = 0;
    for (std::int32_t i = 1; i <= result->Count; ++i) {
        const StartResult& start = result->ByStart[static_cast<size_t>(i)];
        const std::int32_t draws = d - i; // start row i + 1
        const ChanceBand& chance = funnel.Pointwise[static_cast<size_t>(draws)];
        band.X.push_back(start.StartDrawNo);
        band.Low.push_back(chance.Low);
        band.High.push_back(chance.High);
        if (draws >= 2) {
            const ChanceBand& all = funnel.Simultaneous[static_cast<size_t>(draws)];
            wide.X.push_back(start.StartDrawNo);
            wide.Low.push_back(all.Low);
            wide.High.push_back(all.High);
            top = std::max(top, all.High);
        }
        measured.Points.push_back({static_cast<double>(start.StartDrawNo), start.Efficiency});
        top = std::max({top, chance.High, start.Efficiency});
    }
    const StartResult& best = result->ByEfficiency[static_cast<size_t>(result->Count)];
    const double first = result->ByStart[1].StartDrawNo;
    const double last = result->ByStart[static_cast<size_t>(result->Count)].StartDrawNo;
    chart.XAxis = {"Начальный тираж", first - 0.5, last + 0.5, true};
    chart.YAxis = {"Эффективность, %", 0, std::max(1.0, top * Headroom), false};
    chart.Lines.push_back(std::move(measured));
    chart.Lines.push_back(TheoreticalLine(a, band.X));
    if (!wide.X.empty())
        chart.Bands.push_back(std::move(wide));
    chart.Bands.push_back(std::move(band));
    chart.Marks.push_back(
        {"Выбрано: тираж №" + Dec(best.StartDrawNo) + ", " + Percent(best.Efficiency) + " при " +
             CountOf(best.ForecastSize, NumbersPrepositional),
         static_cast<double>(best.StartDrawNo), best.Efficiency, false, LineRole::Measured});
    chart.Note = "Чем позднее начало, тем меньше тиражей проверки и тем шире воронка случая: "
                 "поздние начала выглядят отличными и у честной лотереи. Узкая полоса держит 95 % "
                 "для каждого начала отдельно, и где-нибудь над ней кривая честной лотереи "
                 "бывает часто; широкая держит 95 % сразу для всех начал (по " +
                 Dec(FunnelRuns) + " смоделированным историям).";
    return chart;
}

// Whose histories the search was run on, in the genitive after "из".
constexpr NounForms ShuffledHistories{"перемешанной истории реальных тиражей",
                                      "перемешанных историй реальных тиражей",
                                      "перемешанных историй реальных тиражей"};
constexpr NounForms FairHistories{"истории честной лотереи", "историй честной лотереи",
                                  "историй честной лотереи"};

ChartData SearchChart(const AppState& state) {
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

ChartData ReplayChart(const AppState& state) {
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

constexpr NounForms HistoriesGenitive{"смоделированной истории", "смоделированных историй",
                                      "смоделированных историй"};

// The money of a check of tickets, drawn as it is: won minus spent, summed draw by draw. Unlike
// the replay, the totals are not taken relative to chance's mean: the steady fall of the mean is
// what the player pays for the game, and the chart is there to show it.
ChartData TicketsChart(const AppState& state) {
    const TicketsMoneyRecord& money = state.LastTickets;
    const std::string currency = money.Currency.empty() ? std::string() : " " + money.Currency;
    ChartData chart;
    chart.Kind = ChartKind::TicketsMoney;
    chart.Title = "Билеты" +
                  (money.GameName.empty() ? std::string() : " «" + money.GameName + "»") +
                  ": выигрыш минус затраты, нарастающим итогом";
    ChartBand band{"Случай: 95 % для каждого тиража отдельно", {}, {}, {}, false};
    ChartLine net{"Выигрыш минус затраты", LineRole::Measured, {}};
    ChartLine expected{"Ожидаемое у случая", LineRole::Expected, {}};
    // The histories of the check's band, with the running sums of each kept draw by draw.
    const SimulatedSums chance = SimulateSums(money.Law, static_cast<int>(money.DrawNo.size()),
                                              money.Histories, money.Seed, true);
    double won = 0;
    double low = 0, high = 0;
    for (size_t d = 0; d < money.DrawNo.size(); ++d) {
        const double x = money.DrawNo[d];
        const double spent = money.SpentPerDraw * static_cast<double>(d + 1);
        won += money.Won[d];
        band.X.push_back(x);
        band.Low.push_back(chance.Low[d] - spent);
        band.High.push_back(chance.High[d] - spent);
        net.Points.push_back({x, won - spent});
        expected.Points.push_back({x, money.ExpectedPerDraw * static_cast<double>(d + 1) - spent});
        low = std::min({low, band.Low.back(), net.Points.back().Y, expected.Points.back().Y});
        high = std::max({high, band.High.back(), net.Points.back().Y, expected.Points.back().Y});
    }
    const auto draws = static_cast<std::int64_t>(money.DrawNo.size());
    const double spent = money.SpentPerDraw * static_cast<double>(draws);
    const double result = net.Points.back().Y;
    chart.Marks.push_back({"Итог: " + FormatFixed2(result) + currency, net.Points.back().X, result,
                           false, LineRole::Measured});
    const double first = money.DrawNo.front();
    const double last = money.DrawNo.back();
    const double room = std::max(0.5, (high - low) * (Headroom - 1));
    chart.XAxis = {"Тираж", first - 0.5, last + 0.5, true};
    chart.YAxis = {"Выигрыш минус затраты" + (money.Currency.empty() ? "" : ", " + money.Currency),
                   low - room, high + room, false};
    chart.Bands.push_back(std::move(band));
    chart.Lines.push_back(std::move(net));
    chart.Lines.push_back(std::move(expected));
    chart.Note = "За " + CountOf(draws, DrawsNominative) + " выиграно " + FormatFixed2(won) +
                 currency + ", затрачено " + FormatFixed2(spent) + currency +
                 (spent > 0 ? " (возврат " + Percent(100 * won / spent) + ")" : std::string()) +
                 ". Полоса держит 95 % того, что даёт случай, для каждого тиража отдельно: "
                 "где-нибудь за неё путь случая выходит гораздо чаще, чем в 5 % историй. Она "
                 "построена по " +
                 CountOf(money.Histories, HistoriesGenitive) + " (начальное число " +
                 std::to_string(money.Seed) + ") из " +
                 (money.LawSimulated ? "закона выигрыша за один тираж, оценённого моделированием"
                                     : "точного закона выигрыша за один тираж") +
                 ".";
    return chart;
}

} // namespace

const char* ChartName(ChartKind kind) {
    switch (kind) {
    case ChartKind::Frequencies:
        return "Частоты номеров";
    case ChartKind::Staleness:
        return "Давность номеров";
    case ChartKind::EfficiencyBySize:
        return "Эффективность по размеру прогноза";
    case ChartKind::EfficiencyByStart:
        return "Эффективность по начальному тиражу";
    case ChartKind::SearchChance:
        return "Случай после поиска";
    case ChartKind::Replay:
        return "Честная проверка прогноза";
    case ChartKind::TicketsMoney:
        return "Деньги билетов по тиражам";
    }
    return "";
}

std::vector<ChartKind> AvailableCharts(const AppState& state) {
    std::vector<ChartKind> kinds;
    if (!HasDraws(state))
        return kinds;
    kinds = {ChartKind::Frequencies, ChartKind::Staleness};
    if (HasBacktest(state) || (HasGlobal(state) && state.Archive.DrawCount >= 3))
        kinds.push_back(ChartKind::EfficiencyBySize);
    if (HasGlobal(state) && state.Archive.DrawCount >= 3)
        kinds.push_back(ChartKind::EfficiencyByStart);
    if (HasSearch(state))
        kinds.push_back(ChartKind::SearchChance);
    if (HasReplay(state))
        kinds.push_back(ChartKind::Replay);
    if (HasTickets(state))
        kinds.push_back(ChartKind::TicketsMoney);
    return kinds;
}

ChartKind FittingChart(const AppState& state) {
    const AnalysisRecord& last = state.LastCommand;
    ChartKind kind = ChartKind::Frequencies;
    switch (last.Kind) {
    case AnalysisKind::Ranking:
        kind = last.Rule == RuleId::Staleness ? ChartKind::Staleness : ChartKind::Frequencies;
        break;
    case AnalysisKind::Backtest:
        kind = ChartKind::EfficiencyBySize;
        break;
    case AnalysisKind::GlobalBacktest:
        kind = ChartKind::EfficiencyByStart;
        break;
    case AnalysisKind::Significance:
        kind = ChartKind::SearchChance;
        break;
    case AnalysisKind::WalkForward:
        kind = ChartKind::Replay;
        break;
    case AnalysisKind::Tickets:
        kind = ChartKind::TicketsMoney;
        break;
    default:
        break;
    }
    const std::vector<ChartKind> available = AvailableCharts(state);
    if (std::find(available.begin(), available.end(), kind) == available.end())
        return ChartKind::Frequencies;
    return kind;
}

ChartData BuildChart(const AppState& state, ChartKind kind, const ChartProgress& progress) {
    if (state.FileLoaded != 1)
        return Placeholder(kind, NoFileText);
    if (!HasDraws(state))
        return Placeholder(kind, NoDrawsText);
    switch (kind) {
    case ChartKind::Frequencies:
        return FrequencyChart(state);
    case ChartKind::Staleness:
        return StalenessChart(state);
    case ChartKind::EfficiencyBySize:
        if (!HasBacktest(state) && !HasGlobal(state))
            return Placeholder(kind, NoBacktestText);
        return SizeChart(state, progress);
    case ChartKind::EfficiencyByStart:
        if (!HasGlobal(state))
            return Placeholder(kind, NoGlobalText);
        return StartChart(state, progress);
    case ChartKind::SearchChance:
        if (!HasSearch(state))
            return Placeholder(kind, NoSearchText);
        return SearchChart(state);
    case ChartKind::Replay:
        if (!HasReplay(state))
            return Placeholder(kind, NoReplayText);
        return ReplayChart(state);
    case ChartKind::TicketsMoney:
        if (!HasTickets(state))
            return Placeholder(kind, NoTicketsText);
        return TicketsChart(state);
    }
    return Placeholder(kind, NoFileText);
}

std::vector<double> NiceTicks(double min, double max, int maxTicks, bool integer) {
    std::vector<double> ticks;
    if (!(max > min) || !std::isfinite(min) || !std::isfinite(max))
        return ticks;
    maxTicks = std::max(maxTicks, 2);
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
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    (void)ec;
    return std::string(text, end);
}

} // namespace tarvelo
