#include "backtest/BacktestCommands.h"

#include "archive/AppState.h"
#include "archive/ReportFiles.h"
#include "backtest/Messages.h"
#include "backtest/Replay.h"
#include "base/CommandError.h"
#include "base/Integer.h"
#include "base/NumberFormat.h"
#include "stats/Ranking.h"
#include "stats/Report.h"
#include "window/Window.h"

#include <cstdint>
#include <memory>

namespace tarvelo {

void BacktestFromDraw(AppState& state, Window& window, RuleId rule, bool blankMemo) {
    const std::optional<std::int32_t> start = ParseInteger(window.Edit1Text());
    if (!start)
        throw CommandError(EnterDrawNumberMessage);

    const DrawArchive& archive = state.Archive;
    // A file without draw lines has no first or last draw to compare with; a state with more
    // than 200 draws is one the loader refused.
    const bool loaded =
        state.FileLoaded == 1 && archive.DrawCount >= 1 && archive.DrawCount <= MaxAcceptedDraws;
    if (!loaded) {
        window.ShowMessage(MustOpenFileOrDrawMessage);
        return;
    }
    // Draw numbers rise by one from row to row (the loader refuses other files), so the
    // accepted start draws first < S <= last are exactly those whose row lies in 2..DrawCount,
    // the rows the replay may start from. 64-bit: S minus a draw number cannot overflow.
    const std::int64_t startRow = std::int64_t{*start} - archive.Rows[1].DrawNo + 1;
    if (startRow < 2 || startRow > archive.DrawCount) {
        window.ShowMessage(MustOpenFileOrDrawMessage);
        return;
    }

    if (blankMemo)
        BlankMemo(window);
    NextDrawForecastCells& forecast = state.NextDrawForecast;
    forecast.Numbers.fill(0);

    const std::int32_t n = archive.N;
    const auto startRowNo = static_cast<std::int32_t>(startRow);
    SizeEfficiencies efficiencies{};
    {
        auto replay = BorrowReplayTable();
        replay->Rebuild(archive, RuleOf(rule), startRowNo);
        replay->SizeEfficienciesFrom(startRowNo, efficiencies);
        ReturnReplayTable(std::move(replay));
    }

    const Ranking next = RuleOf(rule)(archive, archive.DrawCount);
    for (std::int32_t i = 1; i <= n; ++i)
        forecast.Numbers[static_cast<size_t>(i)] = next.Numbers[static_cast<size_t>(i)];
    const SizeOrder order = OrderSizes(efficiencies, n);
    forecast.Count = order.Best().Size;

    const long double theoretical = TheoreticalEfficiency(archive.K, n);
    std::string report = "Максимальная эффективность прогноза " + std::string(RuleWords(rule)) +
                         " " + FormatFixed2(order.Best().Efficiency) + "% достигается при " +
                         Dec(order.Best().Size) + " номерах прогноза\r\n";
    report += "Теоретическая эффективность - " + FormatFixed2(theoretical) + "%\r\n";
    report += NumberList({forecast.Numbers.data() + 1, static_cast<size_t>(forecast.Count)});
    WriteReport(window, ResultReport, report);

    window.GridSetRowCount(n + 1);
    window.GridSetCell(0, 0, "Кол. номеров");
    window.GridSetColWidth(0, 80);
    window.GridSetColCount(2);
    window.GridSetCell(1, 0, "Эффективность");
    for (std::int32_t i = 1; i <= n; ++i) {
        const SizeResult& pair = order.Pairs[static_cast<size_t>(i)];
        window.GridSetCell(0, i, Dec(pair.Size));
        window.GridSetCell(1, i, FormatFixed2(pair.Efficiency));
    }
    state.LastCommand = state.LastBacktest = {AnalysisKind::Backtest, rule, startRowNo};
}

void Button4Click(AppState& state, Window& window) {
    BacktestFromDraw(state, window, RuleId::Minimum, false);
}

void Button8Click(AppState& state, Window& window) {
    BacktestFromDraw(state, window, RuleId::Maximum, true);
}

void Button9Click(AppState& state, Window& window) {
    BacktestFromDraw(state, window, RuleId::Staleness, false);
}

} // namespace tarvelo
