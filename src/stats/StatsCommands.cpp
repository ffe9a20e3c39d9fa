#include "stats/StatsCommands.h"

#include "archive/AppState.h"
#include "archive/Messages.h"
#include "archive/ReportFiles.h"
#include "base/Integer.h"
#include "stats/Ranking.h"
#include "stats/Report.h"
#include "window/Window.h"

namespace tarvelo {

namespace {

struct StatsReport {
    RuleId Rule;
    const char* KeyTitle; // grid title of column 1
};

void RunStats(AppState& state, Window& window, const StatsReport& report) {
    if (state.FileLoaded != 1) {
        window.ShowMessage(MustOpenFileMessage);
        return;
    }
    BlankMemo(window);
    const DrawArchive& archive = state.Archive;
    const Ranking ranking = RuleOf(report.Rule)(archive, archive.DrawCount);

    const std::string header = "После " + Dec(archive.DrawCount) + " тиражей лотереи типа " +
                               Dec(archive.K) + " из " + Dec(archive.N) + " номера " +
                               RuleWords(report.Rule) + " выпадений расположены:\r\n";
    WriteReport(window, ResultReport,
                header +
                    NumberList({ranking.Numbers.data() + 1, static_cast<size_t>(ranking.Count)}));

    window.GridSetCell(0, 0, "Номер");
    window.GridSetCell(1, 0, report.KeyTitle);
    window.GridSetColWidth(1, 100);
    window.GridSetRowCount(archive.N + 1);
    window.GridSetColCount(2);
    for (int i = 1; i <= ranking.Count; ++i) {
        window.GridSetCell(0, i, Dec(ranking.Numbers[i]));
        window.GridSetCell(1, i, Dec(ranking.Keys[i]));
    }
    state.LastCommand = {AnalysisKind::Ranking, report.Rule};
}

} // namespace

void Button2Click(AppState& state, Window& window) {
    RunStats(state, window, {RuleId::Minimum, "Кол. выпадений"});
}

void Button7Click(AppState& state, Window& window) {
    RunStats(state, window, {RuleId::Maximum, "Кол. выпадений"});
}

void Button3Click(AppState& state, Window& window) {
    RunStats(state, window, {RuleId::Staleness, "Последний тираж"});
}

} // namespace tarvelo
