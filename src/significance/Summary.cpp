#include "significance/Summary.h"

#include "archive/ReportFiles.h"
#include "base/Integer.h"
#include "significance/Check.h"
#include "significance/Messages.h"
#include "stats/Report.h"
#include "window/Window.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace tarvelo {

std::vector<double> HolmAdjusted(std::span<const double> p) {
    const size_t m = p.size();
    std::vector<size_t> order(m);
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return p[a] < p[b]; });
    std::vector<double> adjusted(m, 1.0);
    double running = 0;
    for (size_t i = 0; i < m; ++i) {
        const size_t at = order[i];
        running = std::max(running, std::min(1.0, static_cast<double>(m - i) * p[at]));
        adjusted[at] = running;
    }
    return adjusted;
}

void ShowCheckSummary(AppState& state, Window& window) {
    if (!CheckFileLoaded(state, window))
        return;
    const std::vector<CheckOutcome>& checks = state.ChecksRun;
    if (checks.empty()) {
        window.ShowMessage(NoChecksToSummariseMessage);
        return;
    }
    std::vector<double> p;
    for (const CheckOutcome& check : checks)
        p.push_back(check.P);
    const std::vector<double> adjusted = HolmAdjusted(p);
    const auto count = static_cast<std::int64_t>(checks.size());

    std::string report = "Сводка проверок с момента открытия файла: " + Dec(count) + "\r\n";
    report += "Чем больше проверок, тем чаще хоть одна из них даёт p не больше 0.05 и у честной "
              "лотереи; поправка Холма на их число это учитывает.\r\n";
    std::string rare;
    for (size_t i = 0; i < checks.size(); ++i) {
        const std::string number = Dec(static_cast<std::int64_t>(i + 1));
        report += number + ". " + checks[i].Name + ": " + FormatP(p[i]) + ", с поправкой " +
                  FormatP(adjusted[i]) +
                  (checks[i].Detectable.empty()
                       ? ""
                       : "; заметно с вероятностью 80%: " + checks[i].Detectable) +
                  "\r\n";
        if (adjusted[i] <= SignificanceLevel)
            rare += (rare.empty() ? "" : ", ") + number;
    }
    if (rare.empty())
        report += "Вывод: с поправкой на число проверок ни одна из них не показала результата, "
                  "который честная лотерея даёт редко (все p с поправкой больше 0.05).\r\n";
    else
        report += "Вывод: с поправкой на число проверок честная лотерея даёт редко (не чаще, чем в "
                  "5% историй) результат проверок: " +
                  rare + ".\r\n";
    WriteReport(window, SummaryReport, report);

    StartTable(window, static_cast<int>(count),
               {{"№", 24},
                {"Проверка", 100},
                {"p", 46},
                {"С поправкой", 50},
                {"Заметно с вероятностью 80%", 150}});
    for (size_t i = 0; i < checks.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        window.GridSetCell(0, row, Dec(row));
        window.GridSetCell(1, row, checks[i].Name);
        window.GridSetCell(2, row, FormatProbability(p[i]));
        window.GridSetCell(3, row, FormatProbability(adjusted[i]));
        window.GridSetCell(4, row, checks[i].Detectable);
    }
}

} // namespace tarvelo
