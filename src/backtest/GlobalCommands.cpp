/*
 * Replays a ranking rule over a draw archive from each possible start row, picks the start whose
 * best forecast size has the highest efficiency, and turns that size into a forecast for the next
 * draw. GlobalBacktest, run by three button handlers with one rule apiece, takes one of two paths:
 * a full measurement that fills the report and the grid, or a short one that yields the best size
 * alone. Both borrow the replay table, rebuild it from row 2 and hand it back, and both send the
 * same steps to a callback that moves the gauges.
 */
#include "backtest/GlobalCommands.h"

#include "archive/Messages.h"
#include "archive/ReportFiles.h"
#include "backtest/Messages.h"
#include "backtest/Replay.h"
#include "base/Integer.h"
#include "base/NumberFormat.h"
#include "stats/Ranking.h"
#include "stats/Report.h"
#include "window/Window.h"

#include <memory>

namespace tarvelo {

void MeasureAllStarts(const DrawArchive& archive, RankingRule rule, const StartProgress& progress,
                      GlobalResult& result) {
    const auto tell = [&progress](StartStep step) {
        if (progress)
            progress(step);
    };
    result.Count = 0;
    const std::int32_t lastStart = archive.DrawCount - 1;
    if (lastStart >= 2) {
        // Start row 2 replays every row from 2 on: one table serves all start rows.
        auto replay = BorrowReplayTable();
        replay->Rebuild(archive, rule, 2);
        // Indexed by start - 2, so 200 draws (start rows 2..199) fill 198 of its entries.
        std::array<SizeResult, GlobalResult::MaxStarts + 1> best;
        replay->BestSizesFromEach(2, lastStart, best.data());
        for (std::int32_t start = 2; start <= lastStart; ++start) {
            tell(StartStep::Measuring);
            const SizeResult& pair = best[static_cast<size_t>(start - 2)];
            // Slot 0 stays unused because Count grows before the write. The draw number is counted
            // on from the first row, which takes the draws to be numbered without gaps: with row 1
            // at draw 101, start row 2 is draw 102.
            result.ByStart[static_cast<size_t>(++result.Count)] = {
                archive.Rows[1].DrawNo + start - 1, pair.Efficiency, pair.Size};
        }
        // The next borrower on this thread gets this table back instead of a new one; nothing here
        // may use it after the move.
        ReturnReplayTable(std::move(replay));
    }
    tell(StartStep::AllMeasured);

    // The stable insertion order: equal efficiencies keep the order of their start rows, so the
    // later start wins a tie. Each row placed is told (the first included); the order itself
    // takes no time worth showing, so the steps come first.
    for (std::int32_t i = 1; i <= result.Count; ++i)
        tell(StartStep::Placed);
    // ByStart keeps the order of the start rows; only the copy is sorted.
    result.ByEfficiency = result.ByStart;
    StableInsertionSort(result.ByEfficiency.data(), result.Count,
                        [](const StartResult& row) { return row.Efficiency; });
}

std::int32_t BestStartForecastSize(const DrawArchive& archive, RankingRule rule,
                                   const StartProgress& progress) {
    const auto tell = [&progress](StartStep step) {
        if (progress)
            progress(step);
    };
    const std::int32_t lastStart = archive.DrawCount - 1;
    // Without a start row the one AllMeasured step is still told, so a gauge driven by it ends
    // full.
    if (lastStart < 2) {
        tell(StartStep::AllMeasured);
        return 0;
    }
    auto replay = BorrowReplayTable();
    replay->Rebuild(archive, rule, 2);
    const StartSizeResult best = replay->BestOfAllStarts(2, lastStart);
    ReturnReplayTable(std::move(replay));
    // The result is already known here; the loops only tell the steps MeasureAllStarts would. With
    // 10 draws that is 8 Measuring, one AllMeasured and 8 Placed.
    for (std::int32_t start = 2; start <= lastStart; ++start)
        tell(StartStep::Measuring);
    tell(StartStep::AllMeasured);
    for (std::int32_t start = 2; start <= lastStart; ++start)
        tell(StartStep::Placed);
    return best.Best.Size;
}

namespace {

StartProgress GaugeProgress(Window& window) {
    // Holds the window by reference, so the callback must not outlive it; both callers use it only
    // within their own call.
    return [&window](StartStep step) {
        switch (step) {
        case StartStep::Measuring:
            window.GaugeAddProgress(Gauge::Gauge1, 1);
            break;
        case StartStep::AllMeasured:
            // Measuring adds just 1 per start row, so 8 starts bring the gauge to 8 and this step
            // takes it to the end.
            window.GaugeSetProgress(Gauge::Gauge1, 100);
            break;
        case StartStep::Placed:
            window.GaugeAddProgress(Gauge::Gauge2, 5);
            break;
        }
    };
}

} // namespace

void MeasureAllStarts(const DrawArchive& archive, RankingRule rule, Window& window,
                      GlobalResult& result) {
    MeasureAllStarts(archive, rule, GaugeProgress(window), result);
}

std::int32_t BestStartForecastSize(const DrawArchive& archive, RankingRule rule, Window& window) {
    return BestStartForecastSize(archive, rule, GaugeProgress(window));
}

void GlobalBacktest(AppState& state, Window& window, RuleId rule, GlobalOutput output) {
    const DrawArchive& archive = state.Archive;
    // A state with more than 200 draws is one the loader refused.
    if (state.FileLoaded != 1 || archive.DrawCount > MaxAcceptedDraws) {
        // Refused before the gauges, the memo or the forecast are touched, so the previous results
        // stay.
        window.ShowMessage(MustOpenFileMessage);
        return;
    }
    window.GaugeSetProgress(Gauge::Gauge1, 0);
    window.GaugeSetProgress(Gauge::Gauge2, 0);
    const bool shown = output == GlobalOutput::Shown;
    if (shown)
        BlankMemo(window);
    NextDrawForecastCells& forecast = state.NextDrawForecast;
    // Clears the whole array because rankNext writes only 1..n: numbers left from an archive with
    // a larger N would otherwise remain.
    forecast.Numbers.fill(0);
    const std::int32_t n = archive.N;
    // Ranks over all the rows, the last one included, whereas the replay ranks each row only over
    // the rows before it.
    const auto rankNext = [&] {
        const Ranking next = RuleOf(rule)(archive, archive.DrawCount);
        for (std::int32_t i = 1; i <= n; ++i)
            forecast.Numbers[static_cast<size_t>(i)] = next.Numbers[static_cast<size_t>(i)];
    };
    // Returns before the report, the grid and the LastCommand and LastBacktest records, which stay
    // as they were.
    if (!shown) {
        forecast.Count = BestStartForecastSize(archive, RuleOf(rule), window);
        rankNext();
        return;
    }

    const auto result = std::make_unique<GlobalResult>();
    MeasureAllStarts(archive, RuleOf(rule), window, *result);
    rankNext();
    // Without a start row there is no best size: the forecast is empty, and the combination
    // forecast then takes nothing from this back-test.
    const std::int32_t starts = result->Count;
    // The order is ascending, so the last filled row is the best. The pointer looks into result
    // and is good only while that lives.
    const StartResult* best =
        starts > 0 ? &result->ByEfficiency[static_cast<size_t>(starts)] : nullptr;
    forecast.Count = best ? best->ForecastSize : 0;

    std::string report;
    if (best)
        report = "Максимальная эффективность прогноза " + std::string(RuleWords(rule)) + " " +
                 FormatFixed2(best->Efficiency) + "% достигается при " + Dec(forecast.Count) +
                 " номерах прогноза. Начало прогноза с тиража №" + Dec(best->StartDrawNo) + "\r\n";
    else
        report = std::string(NoStartDrawLine) + "\r\n";
    report += "Теоретическая эффективность - " + FormatFixed2(TheoreticalEfficiency(archive.K, n)) +
              "%\r\n";
    // Skips the unused slot 0; a Count of 0 gives an empty list.
    report += NumberList({forecast.Numbers.data() + 1, static_cast<size_t>(forecast.Count)});
    WriteReport(window, ResultReport, report);

    // A grid keeps at least one row below its fixed header row: without a start row that row
    // is left empty, so only the column titles show.
    window.GridSetRowCount(best ? archive.DrawCount - 1 : 2);
    window.GridSetColWidth(0, 40);
    window.GridSetColCount(3);
    window.GridSetCell(0, 0, "Тираж");
    window.GridSetCell(1, 0, "Эффективность");
    window.GridSetCell(2, 0, "Кол. номеров");
    if (!best)
        for (int column = 0; column < 3; ++column)
            window.GridSetCell(column, 1, "");
    // Row 0 holds the titles, so rank i goes to grid row i, with the best start at the bottom: 10
    // draws give 8 starts in 9 grid rows.
    for (std::int32_t i = 1; i <= starts; ++i) {
        const StartResult& row = result->ByEfficiency[static_cast<size_t>(i)];
        window.GridSetCell(0, i, Dec(row.StartDrawNo));
        window.GridSetCell(1, i, FormatFixed2(row.Efficiency));
        window.GridSetCell(2, i, Dec(row.ForecastSize));
    }
    state.LastCommand = state.LastBacktest = {AnalysisKind::GlobalBacktest, rule};
}

void Button6Click(AppState& state, Window& window) {
    GlobalBacktest(state, window, RuleId::Minimum);
}

void Button10Click(AppState& state, Window& window) {
    GlobalBacktest(state, window, RuleId::Maximum);
}

void Button11Click(AppState& state, Window& window) {
    GlobalBacktest(state, window, RuleId::Staleness);
}

} // namespace tarvelo
