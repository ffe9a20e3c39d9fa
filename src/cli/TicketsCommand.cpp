#include "cli/TicketsCommand.h"

#include "archive/AppState.h"
#include "archive/ReportFiles.h"
#include "base/CommandError.h"
#include "cli/CliWindow.h"
#include "cli/UsageError.h"
#include "commands/PopularitySource.h"
#include "textio/TextFile.h"
#include "tickets/Game.h"
#include "tickets/GameFolders.h"
#include "tickets/TicketsCommands.h"
#include "window/Command.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace tarvelo {

namespace {

std::string NoSecondFileMessage(const std::string& gameFile, int k2, int n2) {
    return "В игре " + gameFile + " есть второе поле (" + std::to_string(k2) + " из " +
           std::to_string(n2) +
           "): укажите файл его тиражей параметром --second ФАЙЛ - файл тиражей " +
           std::to_string(k2) + " из " + std::to_string(n2) +
           " с теми же номерами тиражей, его пишет tarvelo-cli import с --second-numbers и "
           "--second-file.";
}

const char* const OddsHelp =
    "tarvelo-cli odds — шансы набора билетов в одном тираже, без истории тиражей.\n"
    "\n"
    "Запуск: tarvelo-cli odds --game ИГРА --tickets БИЛЕТЫ [--date ДАТА] [--jackpot СУММА]\n"
    "                         [--grid ФАЙЛ] [--seed ЧИСЛО] [-q] [--popularity МОДЕЛЬ]\n"
    "        tarvelo-cli odds --list-games\n"
    "\n"
    "Для каждой категории приза — вероятность, что лучший выигрыш набора именно она,\n"
    "ожидаемое число выигрышных ставок и выигрыш за тираж; то же для стольких же случайных\n"
    "ставок. Отчёт shansy.txt пишется в текущую папку, его текст печатается.\n"
    "\n"
    "Параметры:\n"
    "  --game ИГРА           профиль игры (TOML): поля, цена, призы; файл или имя\n"
    "                        установленного профиля (lotto-6-45)\n"
    "  --list-games          перечислить установленные профили игр: имя, поля, файл\n"
    "  --tickets ФАЙЛ        билеты, по одному в строке; числа второго поля после «|» или «+»\n"
    "  --date ГГГГ-ММ-ДД     таблица призов, действующая в этот день (у профиля с эпохами;\n"
    "                        без параметра - новейшая)\n"
    "  --jackpot СУММА       объявленный джекпот: первая категория делится между выигравшими,\n"
    "                        в пределах минимума и потолка профиля (сверх потолка - вниз)\n"
    "  --grid ФАЙЛ           записать таблицу в ФАЙЛ, столбцы через табуляцию\n"
    "  --seed ЧИСЛО          начальное число моделирования, когда точный расчёт слишком долог (1)\n"
    "  --popularity МОДЕЛЬ   модель популярности (tarvelo-cli popularity --save): множитель\n"
    "                        других победителей каждой ставки и её выигрыш в делимых разрядах\n"
    "                        (или история тиражей с числом победителей: модель подгоняется по\n"
    "                        ней, как tarvelo-cli popularity ИСТОРИЯ --game ИГРА)\n"
    "  --history-game ИГРА   игра истории --popularity (нужна, если в истории их несколько)\n"
    "  -q, --quiet           не печатать текст отчёта\n"
    "  -h, --help            показать эту справку\n"
    "\n"
    "Код завершения: 0 — готово; 2 — расчёт прервала ошибка; 64 — ошибка в командной строке,\n"
    "нет профиля или билетов или они отвергнуты.\n";

} // namespace

namespace {

class ProgressLine {
  public:
    explicit ProgressLine(const char* what) : what_(what), terminal_(isatty(2) != 0) {}
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;
    ~ProgressLine() { End(); }

    void Show(int percent) {
        if (ended_ || percent == shown_ || (!terminal_ && percent / 10 == shown_ / 10))
            return;
        // From the first report: other commands of the same run may have come before it.
        const auto now = std::chrono::steady_clock::now();
        if (!started_) {
            started_ = true;
            start_ = now;
        }
        if (shown_ < 0 && now - start_ < std::chrono::seconds(1))
            return;
        shown_ = percent;
        if (terminal_)
            std::cerr << '\r' << what_ << ": " << percent << " %" << std::flush;
        else
            std::cerr << what_ << ": " << percent << " %\n";
        if (percent >= 100)
            End();
    }

  private:
    void End() {
        if (shown_ >= 0 && terminal_ && !ended_)
            std::cerr << '\n';
        ended_ = true;
    }

    const char* what_;
    bool terminal_;
    bool started_ = false;
    std::chrono::steady_clock::time_point start_;
    int shown_ = -1;
    bool ended_ = false;
};

} // namespace

std::function<bool(int percent)> StderrProgress(const char* what, bool quiet) {
    if (quiet)
        return {};
    auto line = std::make_shared<ProgressLine>(what);
    return [line](int percent) {
        line->Show(percent);
        return true;
    };
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty())
        return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

bool CheckTicketsFiles(const TicketsOptions& options, const char* command, bool againstHistory) {
    if (options.GameFile.empty() || options.TicketsFile.empty()) {
        std::cerr << "Команде " << command << " нужны параметры --game и --tickets.\n"
                  << "Справка: tarvelo-cli --help\n";
        return false;
    }
    try {
        const GameProfile game = LoadGameProfile(options.GameFile, options.ProfileDate);
        GameForTickets(game, LoadTickets(options.TicketsFile, game));
        // The dialog's answer in this front end is the draws file, which holds the main field
        // alone: taken as the second field's history it would score the tickets against the
        // wrong numbers.
        if (againstHistory && game.HasSecond() && options.SecondDrawsFile.empty()) {
            std::cerr << NoSecondFileMessage(options.GameFile, game.K2, game.N2) << '\n';
            return false;
        }
        if (againstHistory && game.HasBonus() && options.SecondDrawsFile.empty()) {
            std::cerr << "В игре " << options.GameFile
                      << " есть бонусные числа из того же барабана (" << game.Bonus << " из "
                      << game.N
                      << "): укажите файл их тиражей параметром --second ФАЙЛ - файл тиражей "
                      << game.Bonus << " из " << game.N << " с теми же номерами тиражей.\n";
            return false;
        }
    } catch (const CommandError& error) {
        std::cerr << error.what() << '\n';
        return false;
    }
    return true;
}

bool CheckHistorySecondField(const TicketsOptions& options, const AppState& state) {
    if (!options.SecondDrawsFile.empty() || state.History.Second)
        return true;
    try {
        const GameProfile game = LoadGameProfile(options.GameFile);
        if (!game.HasSecond() && !game.HasBonus())
            return true;
        const int k = game.HasBonus() ? game.Bonus : game.K2;
        const int n = game.HasBonus() ? game.N : game.N2;
        std::cerr << "В истории " << state.History.Shown << " не у всех загруженных тиражей есть "
                  << (game.HasBonus() ? "бонусные числа" : "второе поле") << " (" << k << " из "
                  << n << "), которых требует игра " << options.GameFile
                  << ": укажите файл их тиражей параметром --second ФАЙЛ - файл тиражей " << k
                  << " из " << n << " с теми же номерами тиражей.\n";
    } catch (const CommandError& error) {
        std::cerr << error.what() << '\n';
    }
    return false;
}

bool ResolveGameArgument(std::string& game) {
    try {
        game = ResolveGameFile(game, GameFolders());
    } catch (const CommandError& error) {
        std::cerr << error.what() << '\n';
        return false;
    }
    return true;
}

int ListShippedGames() {
    int status = ExitOk;
    const std::vector<std::filesystem::path> folders = GameFolders();
    const std::vector<ShippedGame> games = ShippedGames(folders);
    if (games.empty()) {
        std::cerr << "Профили игр не установлены (share/tarvelo/games).\n";
        return status;
    }
    for (const ShippedGame& shipped : games) {
        try {
            const GameProfile game = LoadGameProfile(shipped.File.string());
            std::string pools = std::to_string(game.K) + " из " + std::to_string(game.N);
            if (game.HasSecond())
                pools += " + " + std::to_string(game.K2) + " из " + std::to_string(game.N2);
            std::cout << shipped.Name << '\t' << pools << '\t' << shipped.File.string() << '\n';
        } catch (const CommandError& error) {
            std::cerr << error.what() << '\n';
            status = ExitError;
        }
    }
    return status;
}

namespace {

// A report or grid that would replace an input, or a grid that cannot be written at all: the
// exit status it ends the command with, said on stderr.
std::optional<int> RefuseOddsOutputs(const TicketsOptions& options,
                                     std::optional<FileReplacement>& grid) {
    try {
        RefuseOutputOverInputs(std::string(OddsReport), TicketsInputs(options));
        if (grid)
            RefuseOutputOverInputs(*grid, TicketsInputs(options));
    } catch (const CommandError& error) {
        std::cerr << error.what() << '\n';
        return ExitUsage;
    }
    if (grid) {
        try {
            grid->Check();
        } catch (const CommandError& error) {
            std::cerr << error.what() << '\n';
            return ExitError;
        }
    }
    return std::nullopt;
}

// The table as the grid file holds it: columns by tabs.
std::string GridText(const StderrMessageWindow& window) {
    std::string text;
    for (int row = 0; row < window.rowCount; ++row) {
        for (int column = 0; column < window.colCount; ++column)
            text += (column > 0 ? "\t" : "") + window.Cell(column, row);
        text += '\n';
    }
    return text;
}

} // namespace

int RunOddsCommand(int argc, char** argv) {
    CLI::App app{"", "tarvelo-cli odds"};
    app.formatter_fn([](const CLI::App*, const std::string&, CLI::AppFormatMode) {
        return std::string(OddsHelp);
    });
    app.set_help_flag("-h,--help");
    TicketsOptions options;
    std::string gridFile;
    bool quiet = false;
    bool listGames = false;
    app.add_option("--game", options.GameFile);
    app.add_flag("--list-games", listGames);
    app.add_option("--tickets", options.TicketsFile);
    app.add_option("--grid", gridFile);
    app.add_option("--date", options.ProfileDate);
    app.add_option("--jackpot", options.Jackpot);
    app.add_option("--seed", options.Seed)->check(SeedNumber());
    app.add_option("--popularity", options.PopularityModel);
    app.add_option("--history-game", options.PopularityGame);
    app.add_flag("-q,--quiet", quiet);
    if (const auto status = ParseOrUsage(app, argc, argv, "tarvelo-cli odds"))
        return *status;
    if (listGames)
        return ListShippedGames();
    if (!options.GameFile.empty() && !ResolveGameArgument(options.GameFile))
        return ExitUsage;
    if (!CheckTicketsFiles(options, "odds", false))
        return ExitUsage;
    // Refused before the report is written.
    std::optional<FileReplacement> grid;
    if (!gridFile.empty())
        grid.emplace(gridFile);
    if (const std::optional<int> status = RefuseOddsOutputs(options, grid))
        return *status;
    options.Progress = StderrProgress("Расчёт шансов", quiet);

    auto state = std::make_unique<AppState>();
    StderrMessageWindow window;
    const bool done = RunCommand(
        [&] {
            ResolvePopularity(options);
            TicketsOddsCommand(*state, window, options);
        },
        [](const std::string& text) { std::cerr << text << '\n'; });
    if (!done)
        return ExitError;
    if (!quiet)
        for (const std::string& line : window.memo)
            std::cout << line << '\n';
    if (grid) {
        const std::string text = GridText(window);
        const bool written = RunCommand(
            [&] {
                grid->Stage(text);
                grid->Commit();
            },
            [](const std::string& error) { std::cerr << error << '\n'; });
        if (!written)
            return ExitError;
    }
    return window.messages.empty() ? ExitOk : ExitMessage;
}

} // namespace tarvelo
