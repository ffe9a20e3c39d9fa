#include "forecast/Combination.h"

#include "archive/AppState.h"
#include "archive/ReportFiles.h"
#include "backtest/GlobalCommands.h"
#include "base/Integer.h"
#include "forecast/Messages.h"
#include "stats/Report.h"
#include "window/Window.h"

#include <string>

namespace tarvelo {

namespace {

void AppendForecast(const AppState& state, std::vector<std::int32_t>& list) {
    const NextDrawForecastCells& forecast = state.NextDrawForecast;
    for (std::int32_t i = 1; i <= forecast.Count; ++i)
        list.push_back(forecast.Numbers[static_cast<size_t>(i)]);
}

} // namespace

std::vector<std::int32_t> WithoutRepeats(std::span<const std::int32_t> numbers) {
    std::vector<std::int32_t> kept;
    NumberSet seen;
    for (const std::int32_t number : numbers) {
        // Lottery numbers lie in 1..80, inside the set's range, so membership is exact.
        if (seen.Contains(number))
            continue;
        seen.Add(number);
        kept.push_back(number);
    }
    return kept;
}

void Button13Click(AppState& state, Window& window) {
    // Up to three forecasts of N numbers and the K numbers of the last draw.
    std::vector<std::int32_t> list;
    list.reserve(3 * MaxN + MaxK);
    // The staleness back-test's report and table replace those of the two before it, which
    // therefore compute their forecasts alone: nobody sees what they would have written.
    GlobalBacktest(state, window, RuleId::Minimum, GlobalOutput::ForecastOnly);
    AppendForecast(state, list);
    GlobalBacktest(state, window, RuleId::Maximum, GlobalOutput::ForecastOnly);
    AppendForecast(state, list);
    GlobalBacktest(state, window, RuleId::Staleness);
    AppendForecast(state, list);
    const DrawArchive& archive = state.Archive;
    if (state.FileLoaded != 1 || archive.DrawCount > MaxAcceptedDraws)
        return; // each back-test has said so
    if (archive.DrawCount < 1) {
        window.ShowMessage(NoLastDrawMessage);
        return;
    }
    const tyr& lastDraw = archive.Rows[static_cast<size_t>(archive.DrawCount)];
    for (std::int32_t c = 1; c <= archive.K; ++c)
        list.push_back(lastDraw.Numbers[static_cast<size_t>(c)]);

    const std::vector<std::int32_t> combination = WithoutRepeats(list);
    const std::string header =
        "Кобинационный прогноз на " + Dec(std::int64_t{lastDraw.DrawNo} + 1) +
        " тираж по трем параметрам с использованием предыдущего тиража. Всего чисел - " +
        Dec(static_cast<std::int64_t>(combination.size())) + ".\r\n";
    WriteReport(window, CombinationReport, header + NumberList(combination));
    state.LastCommand = {AnalysisKind::Combination};
    state.LastCombination = combination;
}

} // namespace tarvelo
