#include "cli/CommandTable.h"

#include "archive/ListingCommands.h"
#include "backtest/BacktestCommands.h"
#include "backtest/GlobalCommands.h"
#include "cli/CheckCommands.h"
#include "forecast/Combination.h"
#include "significance/Summary.h"
#include "stats/StatsCommands.h"

#include <array>

namespace tarvelo {

namespace {

constexpr std::array Commands = {
    CliCommand{"draws", "Показать тиражи", Button1Click},
    CliCommand{"coverage", "Диапазон", Button5Click},
    CliCommand{"minimum", "Минимум", Button2Click},
    CliCommand{"maximum", "Максимум", Button7Click},
    CliCommand{"staleness", "Давность ", Button3Click},
    CliCommand{"backtest-minimum", "Анализ / Анализ по минимуму", Button4Click},
    CliCommand{"backtest-maximum", "Анализ / Анализ по максимуму", Button8Click},
    CliCommand{"backtest-staleness", "Анализ / Анализ по давности", Button9Click},
    CliCommand{"global-minimum", "Глобальный анализ / Анализ по мин.", Button6Click},
    CliCommand{"global-maximum", "Глобальный анализ / Анализ по макс.", Button10Click},
    CliCommand{"global-staleness", "Глобальный анализ / Анализ по давности", Button11Click},
    CliCommand{"combination", "Комбинация", Button13Click},
    CliCommand{"significance", "Проверка / Значимость последнего анализа", SignificanceCommand},
    CliCommand{"walk-forward", "Проверка / Честный прогон прогнозов", WalkForwardCommand},
    CliCommand{"randomness", "Проверка / Случайность истории", RandomnessCommand},
    CliCommand{"summary", "Проверка / Сводка проверок", ShowCheckSummary},
};

} // namespace

std::span<const CliCommand> CliCommands() {
    return Commands;
}

const CliCommand* FindCliCommand(std::string_view name) {
    for (const CliCommand& command : Commands)
        if (command.name == name)
            return &command;
    return nullptr;
}

} // namespace tarvelo
