#include "commands/CommandTable.h"

#include "archive/AppState.h"
#include "archive/ListingCommands.h"
#include "backtest/BacktestCommands.h"
#include "backtest/GlobalCommands.h"
#include "forecast/Combination.h"
#include "history/HistoryRandomness.h"
#include "significance/Summary.h"
#include "stats/StatsCommands.h"

#include <array>

namespace tarvelo {

namespace {

// The commands of the main window take no options.
template <void (*Handler)(AppState&, Window&)>
void Plain(AppState& state, Window& window, const CommandOptions&) {
    Handler(state, window);
}

void CheckTickets(AppState& state, Window& window, const CommandOptions& options) {
    CheckTicketsCommand(state, window, options.Tickets);
}

template <CheckPreparer Prepare>
void Checked(AppState& state, Window& window, const CommandOptions& options) {
    RunCheck(Prepare, state, window, options.Checks);
}

// The order is the batch help's.
constexpr std::array Table = {
    CommandRow{"draws", "Показать тиражи", "Button1", Plain<Button1Click>},
    CommandRow{"coverage", "Диапазон", "Button5", Plain<Button5Click>},
    CommandRow{"minimum", "Минимум", "Button2", Plain<Button2Click>},
    CommandRow{"maximum", "Максимум", "Button7", Plain<Button7Click>},
    CommandRow{"staleness", "Давность ", "Button3", Plain<Button3Click>},
    CommandRow{"backtest-minimum", "Анализ / Анализ по минимуму", "Button4", Plain<Button4Click>},
    CommandRow{"backtest-maximum", "Анализ / Анализ по максимуму", "Button8", Plain<Button8Click>},
    CommandRow{"backtest-staleness", "Анализ / Анализ по давности", "Button9", Plain<Button9Click>},
    CommandRow{"global-minimum", "Глобальный анализ / Анализ по мин.", "Button6",
               Plain<Button6Click>},
    CommandRow{"global-maximum", "Глобальный анализ / Анализ по макс.", "Button10",
               Plain<Button10Click>},
    CommandRow{"global-staleness", "Глобальный анализ / Анализ по давности", "Button11",
               Plain<Button11Click>},
    CommandRow{"combination", "Комбинация", "Button13", Plain<Button13Click>},
    CommandRow{"significance", "Проверка / Значимость последнего анализа", "CheckSignificance",
               Checked<PrepareSignificance>, PrepareSignificance},
    CommandRow{"walk-forward", "Проверка / Честный прогон прогнозов", "CheckWalkForward",
               Checked<PrepareWalkForward>, PrepareWalkForward},
    CommandRow{"randomness", "Проверка / Случайность истории", "CheckRandomness",
               Checked<PrepareRandomness>, PrepareRandomness},
    CommandRow{"history-randomness", "Проверка / Случайность всей истории",
               "CheckHistoryRandomness", Checked<PrepareHistoryRandomness>,
               PrepareHistoryRandomness},
    CommandRow{"summary", "Проверка / Сводка проверок", "CheckSummary", Plain<ShowCheckSummary>},
    CommandRow{"tickets", "Билеты / Проверить билеты…", "CheckTickets", CheckTickets},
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
        if (row.Control == control)
            return &row;
    return nullptr;
}

bool RunCommandRow(const CommandRow& row, AppState& state, Window& window,
                   const CommandOptions& options,
                   const std::function<void(const std::string&)>& showError) {
    const bool done = RunCommand([&] { row.Run(state, window, options); }, showError);
    NoteStateChange(state);
    return done;
}

} // namespace tarvelo
