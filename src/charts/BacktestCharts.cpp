/*
 * Builds two charts that set measured efficiency against what chance gives: by forecast size for
 * one start, and by start draw with the best size at each. MeasureStarts replays the starts for
 * both, though SizeChart needs it only after a global analysis, to learn which start won. The
 * measured curve, the line of theoretical efficiency and the chance bands share one set of X
 * values, and the vertical axis is stretched to hold the highest of them. The application state is
 * only read; the bands by size are kept between calls.
 */
#include "charts/ChartParts.h"

#include "backtest/GlobalCommands.h"
#include "backtest/Messages.h"
#include "backtest/Replay.h"
#include "base/NumberFormat.h"
#include "base/Plural.h"
#include "charts/ChanceFunnel.h"
#include "significance/ChanceLaw.h"

#include <algorithm>
#include <memory>

namespace tarvelo::chart_parts {

namespace {

// The 95 % band of E(M) for M = 1..N over T draws. It depends only on N, K and T and costs a
// few hundred milliseconds for 200 draws of 20 from 80, so each one is kept once computed.
std::vector<ChanceBand> SizeBands(std::int32_t n, std::int32_t k, std::int32_t draws) {
    // Static, so the bands outlive the chart that asked for them. The key has to name whatever the
    // bands depend on: another input to EfficiencyBand would have to join it, or a stale band
    // would be returned.
    static BandMemo<> sizeBands;
    return sizeBands.Get(n, k, draws, [&] {
        std::vector<ChanceBand> bands;
        // Size m lands in slot m - 1, unlike the efficiencies, which are indexed by m itself.
        for (std::int32_t m = 1; m <= n; ++m)
            bands.push_back(EfficiencyBand(n, k, m, draws));
        return bands;
    });
}

// A level line with a point at each of the given X values, so that it spans exactly the width of
// the band it is drawn with.
ChartLine TheoreticalLine(const DrawArchive& a, const std::vector<double>& xs) {
    const auto theoretical = static_cast<double>(TheoreticalEfficiency(a.K, a.N));
    ChartLine line{"Теоретическая K/N·100 = " + Percent(theoretical), LineRole::Expected, {}};
    for (const double x : xs)
        line.Points.push_back({x, theoretical});
    return line;
}

// Measures the starts from row 2 to row DrawCount - 1, hence DrawCount - 2 of them, and none for a
// shorter archive. Callers must look at Count before they read a best start from the result.
std::unique_ptr<GlobalResult> MeasureStarts(const AppState& state, const ChartProgress& progress) {
    auto result = std::make_unique<GlobalResult>();
    const std::int32_t starts = std::max(0, state.Archive.DrawCount - 2);
    std::int32_t measured = 0;
    StartProgress steps;
    if (progress)
        steps = [&](StartStep step) {
            // Only the Measuring steps move the percentage. Multiplying before dividing keeps the
            // whole-number division from giving 0 until the end: with 200 starts, the 50th reports
            // 5000 / 200 = 25.
            if (step == StartStep::Measuring)
                progress(static_cast<int>(100 * ++measured / starts));
        };
    MeasureAllStarts(state.Archive, RuleOf(state.LastBacktest.Rule), steps, *result);
    return result;
}

} // namespace

// The start row comes from the last backtest, or, when that was a global analysis, from measuring
// the starts again and taking the best. From there on both cases go the same way: one replay from
// that row gives the efficiency of each size.
ChartData SizeChart(const AppState& state, const ChartProgress& progress) {
    const DrawArchive& a = state.Archive;
    const RuleId rule = state.LastBacktest.Rule;
    std::int32_t startRow = state.LastBacktest.StartRow;
    std::string where;
    if (state.LastBacktest.Kind == AnalysisKind::GlobalBacktest) {
        const auto result = MeasureStarts(state, progress);
        if (result->Count == 0)
            return Placeholder(ChartKind::EfficiencyBySize, NoStartDrawLine);
        // The results are counted from 1 and the best is the last, in slot Count; with a Count of
        // 0 there is no such entry, hence the return above.
        const StartResult& best = result->ByEfficiency[static_cast<size_t>(result->Count)];
        // From draw number back to row, which holds as long as the numbers run without gaps: if
        // row 1 is draw 101, draw 150 is row 50.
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
    // The start row is itself tested, hence the + 1: 100 draws from row 91 leave 10.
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
    // The axis has to hold both the band and the curve, since a measured size may rise above its
    // band.
    double top = Largest(0, {&band.High});
    for (const ChartPoint& point : measured.Points)
        top = std::max(top, point.Y);
    chart.XAxis = {"Размер прогноза M", 0.5, a.N + 0.5, true};
    // The floor of 1 keeps the axis from having no height when nothing was hit.
    chart.YAxis = {"Эффективность, %", 0, std::max(1.0, top * Headroom), false};
    chart.Lines.push_back(std::move(measured));
    // Reads band.X, so it has to come before the band is moved into the chart.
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

// Each start is judged by its best size, so the chance it is compared with is also that of the
// best of N sizes, taken from the funnel at the number of draws that start leaves.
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
        // With 100 draws, i = 1 is row 2 with 99 test draws and i = 98 is row 99 with 2. The
        // funnel is indexed by this count, so as the starts get later its slots are read
        // backwards.
        const std::int32_t draws = d - i; // start row i + 1
        const ChanceBand& chance = funnel.Pointwise[static_cast<size_t>(draws)];
        band.X.push_back(start.StartDrawNo);
        band.Low.push_back(chance.Low);
        band.High.push_back(chance.High);
        // The simultaneous band is built from 2 draws on; the slot for 1 draw holds no band.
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
    // ByStart runs in order of the start, so its ends give the range of the axis, with half a draw
    // of margin on either side.
    const double first = result->ByStart[1].StartDrawNo;
    const double last = result->ByStart[static_cast<size_t>(result->Count)].StartDrawNo;
    chart.XAxis = {"Начальный тираж", first - 0.5, last + 0.5, true};
    chart.YAxis = {"Эффективность, %", 0, std::max(1.0, top * Headroom), false};
    chart.Lines.push_back(std::move(measured));
    chart.Lines.push_back(TheoreticalLine(a, band.X));
    // A band without points is left out of the chart.
    if (!wide.X.empty())
        chart.Bands.push_back(std::move(wide));
    chart.Bands.push_back(std::move(band));
    chart.Marks.push_back(
        {"Выбрано: тираж №" + Dec(best.StartDrawNo) + ", " + Percent(best.Efficiency) + " при " +
             CountOf(best.ForecastSize, NumbersPrepositional),
         static_cast<double>(best.StartDrawNo), best.Efficiency, false, LineRole::Measured});
    // The number of histories is written from FunnelRuns, so the text follows the constant.
    chart.Note = "Чем позднее начало, тем меньше тиражей проверки и тем шире воронка случая: "
                 "поздние начала выглядят отличными и у честной лотереи. Узкая полоса держит 95 % "
                 "для каждого начала отдельно, и где-нибудь над ней кривая честной лотереи "
                 "бывает часто; широкая держит 95 % сразу для всех начал (по " +
                 Dec(FunnelRuns) + " смоделированным историям).";
    return chart;
}

} // namespace tarvelo::chart_parts
