#include "commands/CommandTable.h"

#include "archive/AppState.h"
#include "archive/ListingCommands.h"
#include "archive/ReportFiles.h"
#include "backtest/BacktestCommands.h"
#include "backtest/GlobalCommands.h"
#include "commands/PopularitySource.h"
#include "forecast/Combination.h"
#include "history/HistoryRandomness.h"
#include "significance/Summary.h"
#include "stats/StatsCommands.h"

#include <algorithm>
#include <array>

namespace tarvelo {

namespace {

// The commands of the main window take no options.
template <void (*Handler)(AppState&, Window&)>
void Plain(AppState& state, Window& window, const CommandOptions&) {
    Handler(state, window);
}

void CheckTickets(AppState& state, Window& window, const CommandOptions& options) {
    TicketsOptions tickets = options.Tickets;
    ResolvePopularity(tickets);
    CheckTicketsCommand(state, window, tickets);
}

void TicketsOdds(AppState& state, Window& window, const CommandOptions& options) {
    TicketsOptions tickets = options.Tickets;
    ResolvePopularity(tickets);
    TicketsOddsCommand(state, window, tickets);
}

template <CheckPreparer Prepare>
void Checked(AppState& state, Window& window, const CommandOptions& options) {
    RunCheck(Prepare, state, window, options.Checks);
}

constexpr std::string_view Result[] = {ResultReport};
constexpr std::string_view ResultAndCombination[] = {ResultReport, CombinationReport};
constexpr std::string_view Significance[] = {SignificanceReport};
constexpr std::string_view WalkForward[] = {WalkForwardReport};
constexpr std::string_view Randomness[] = {RandomnessReport};
constexpr std::string_view HistoryRandomness[] = {HistoryRandomnessReport};
constexpr std::string_view Summary[] = {SummaryReport};
constexpr std::string_view Tickets[] = {TicketsReport};
constexpr std::string_view Odds[] = {OddsReport};
constexpr std::string_view Wheel[] = {WheelReport};

// The order is the batch help's; a menu's items follow it too.
constexpr std::array Table = {
    CommandRow{.Name = "draws",
               .Caption = "Показать тиражи",
               .Control = "Button1",
               .Run = Plain<Button1Click>},
    CommandRow{.Name = "coverage",
               .Caption = "Диапазон",
               .Control = "Button5",
               .Run = Plain<Button5Click>},
    CommandRow{.Name = "minimum",
               .Caption = "Минимум",
               .Control = "Button2",
               .Run = Plain<Button2Click>,
               .Reports = Result},
    CommandRow{.Name = "maximum",
               .Caption = "Максимум",
               .Control = "Button7",
               .Run = Plain<Button7Click>,
               .Reports = Result},
    CommandRow{.Name = "staleness",
               .Caption = "Давность ",
               .Control = "Button3",
               .Run = Plain<Button3Click>,
               .Reports = Result},
    CommandRow{.Name = "backtest-minimum",
               .Caption = "Анализ / Анализ по минимуму",
               .Control = "Button4",
               .Run = Plain<Button4Click>,
               .Reports = Result},
    CommandRow{.Name = "backtest-maximum",
               .Caption = "Анализ / Анализ по максимуму",
               .Control = "Button8",
               .Run = Plain<Button8Click>,
               .Reports = Result},
    CommandRow{.Name = "backtest-staleness",
               .Caption = "Анализ / Анализ по давности",
               .Control = "Button9",
               .Run = Plain<Button9Click>,
               .Reports = Result},
    CommandRow{.Name = "global-minimum",
               .Caption = "Глобальный анализ / Анализ по мин.",
               .Control = "Button6",
               .Run = Plain<Button6Click>,
               .Reports = Result},
    CommandRow{.Name = "global-maximum",
               .Caption = "Глобальный анализ / Анализ по макс.",
               .Control = "Button10",
               .Run = Plain<Button10Click>,
               .Reports = Result},
    CommandRow{.Name = "global-staleness",
               .Caption = "Глобальный анализ / Анализ по давности",
               .Control = "Button11",
               .Run = Plain<Button11Click>,
               .Reports = Result},
    CommandRow{.Name = "combination",
               .Caption = "Комбинация",
               .Control = "Button13",
               .Run = Plain<Button13Click>,
               .Reports = ResultAndCombination},
    CommandRow{.Name = "significance",
               .Caption = "Проверка / Значимость последнего анализа",
               .Control = "CheckSignificance",
               .Run = Checked<PrepareSignificance>,
               .Prepare = PrepareSignificance,
               .Reports = Significance},
    CommandRow{.Name = "walk-forward",
               .Caption = "Проверка / Честный прогон прогнозов",
               .Control = "CheckWalkForward",
               .Run = Checked<PrepareWalkForward>,
               .Prepare = PrepareWalkForward,
               .Reports = WalkForward},
    CommandRow{.Name = "randomness",
               .Caption = "Проверка / Случайность истории",
               .Control = "CheckRandomness",
               .Run = Checked<PrepareRandomness>,
               .Prepare = PrepareRandomness,
               .Reports = Randomness},
    CommandRow{.Name = "history-randomness",
               .Caption = "Проверка / Случайность всей истории",
               .Control = "CheckHistoryRandomness",
               .Run = Checked<PrepareHistoryRandomness>,
               .Prepare = PrepareHistoryRandomness,
               .Reports = HistoryRandomness},
    CommandRow{.Name = "summary",
               .Caption = "Проверка / Сводка проверок",
               .Control = "CheckSummary",
               .Run = Plain<ShowCheckSummary>,
               .Reports = Summary},
    CommandRow{.Name = "tickets",
               .Caption = "Билеты / Проверить билеты…",
               .Control = "CheckTickets",
               .Run = CheckTickets,
               .Reports = Tickets,
               .ReadsTickets = true},
    // The commands with a command line of their own.
    CommandRow{.Name = "import",
               .Caption = "Файл / Импорт…",
               .Control = "N9",
               .CommandLine = "«Файл / Импорт…»: файл результатов лотереи — в файл тиражей"},
    CommandRow{.Name = "odds",
               .Caption = "Билеты / Шансы билетов…",
               .Control = "TicketsOdds",
               .Run = TicketsOdds,
               .CommandLine = "«Билеты / Шансы билетов…»: точные шансы билетов в тираже",
               .Reports = Odds,
               .ReadsTickets = true},
    CommandRow{.Name = "wheel",
               .Caption = "Билеты / Колесо…",
               .Control = "Wheel",
               .CommandLine = "колесо из номеров пула с проверенной гарантией",
               .Reports = Wheel},
    CommandRow{
        .Name = "popularity",
        .CommandLine =
            "популярность билетов у игроков по числу победителей в файле результатов или истории"},
    CommandRow{.Name = "export",
               .CommandLine = "последние тиражи игры из истории — в файл тиражей"},
    CommandRow{.Name = "history-tickets", .CommandLine = "билеты во всех тиражах истории"},
    CommandRow{.Name = "history-info", .CommandLine = "что хранит история: игры, эпохи, файлы"},
};

} // namespace

std::string_view CommandRow::ItemText() const {
    const size_t slash = Caption.rfind(" / ");
    return slash == std::string_view::npos ? Caption : Caption.substr(slash + 3);
}

std::span<const CommandRow> Commands() {
    return Table;
}

const CommandRow* FindCommand(std::string_view name) {
    for (const CommandRow& row : Table)
        if (row.Name == name)
            return &row;
    return nullptr;
}

const CommandRow* FindCommandByControl(std::string_view control) {
    for (const CommandRow& row : Table)
        if (!control.empty() && row.Control == control)
            return &row;
    return nullptr;
}

std::vector<const CommandRow*> MenuCommands(std::string_view menu) {
    std::vector<const CommandRow*> rows;
    for (const CommandRow& row : Table)
        if (row.Caption.starts_with(menu) && row.Caption.substr(menu.size()).starts_with(" / "))
            rows.push_back(&row);
    return rows;
}

std::vector<std::string_view> CommandReports() {
    // The load writes its two before any command runs.
    std::vector<std::string_view> reports{ListingReport, CoverageReport};
    for (const CommandRow& row : Table)
        for (const std::string_view report : row.Reports)
            if (std::find(reports.begin(), reports.end(), report) == reports.end())
                reports.push_back(report);
    return reports;
}

bool RunCommandRow(const CommandRow& row, AppState& state, Window& window,
                   const CommandOptions& options,
                   const std::function<void(const std::string&)>& showError) {
    const bool done = RunCommand([&] { row.Run(state, window, options); }, showError);
    NoteStateChange(state);
    return done;
}

} // namespace tarvelo
