// tarvelo-cli: runs the commands of the main window without a window, for scripts and tests.
#include "archive/AppState.h"
#include "archive/Loader.h"
#include "archive/Messages.h"
#include "base/CommandError.h"
#include "base/Utf8.h"
#include "cli/ChartDataFile.h"
#include "cli/CliWindow.h"
#include "cli/HistoryCommand.h"
#include "cli/ImportCommand.h"
#include "cli/PopularityCommand.h"
#include "cli/TicketsCommand.h"
#include "cli/UsageError.h"
#include "cli/WheelCommand.h"
#include "commands/CommandTable.h"
#include "history/History.h"
#include "textio/Messages.h"
#include "textio/TextFile.h"
#include "tickets/TicketsCommands.h"
#include "window/Command.h"
#include "window/RecordingWindow.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

using namespace tarvelo;

// Message boxes go to standard error, one line each. The window notes whether a command changed
// the text pane, so that a command that left it alone does not print it again. It keeps the
// table only when it is to be written, and no gauge: nothing shows them.
class CliWindow : public StderrMessageWindow {
  public:
    explicit CliWindow(bool keepGrid) : keepGrid_(keepGrid) {}

    void GridSetCell(int column, int row, const std::string& text) override {
        if (keepGrid_)
            StderrMessageWindow::GridSetCell(column, row, text);
    }
    void GaugeSetProgress(Gauge, int) override {}
    void GaugeAddProgress(Gauge, int) override {}

    void MemoClear() override {
        StderrMessageWindow::MemoClear();
        memoChanged = true;
    }
    void MemoBlankLine(int index) override {
        StderrMessageWindow::MemoBlankLine(index);
        memoChanged = true;
    }
    void MemoLoadFromFile(const std::string& name) override {
        StderrMessageWindow::MemoLoadFromFile(name);
        memoChanged = true;
    }
    void MemoSetLines(const std::vector<std::string>& lines) override {
        StderrMessageWindow::MemoSetLines(lines);
        memoChanged = true;
    }

    bool memoChanged = false;

  private:
    bool keepGrid_;
};

// The reason of the first failed write of the standard output while the commands ran.
int stdoutError = 0;

// Prints the text pane of each command as it finishes, an empty line between two texts; the
// empty lines at the end of the pane are not printed.
class TextPrinter {
  public:
    explicit TextPrinter(bool quiet) : quiet_(quiet) {}

    void Print(CliWindow& window) {
        const bool changed = std::exchange(window.memoChanged, false);
        if (quiet_ || !changed)
            return;
        size_t shown = window.memo.size();
        while (shown > 0 && window.memo[shown - 1].empty())
            --shown;
        if (shown == 0)
            return;
        if (printed_)
            std::cout << '\n';
        for (size_t i = 0; i < shown; ++i)
            std::cout << window.memo[i] << '\n';
        // Shown at once, even into a pipe; a failure is reported at the end, with its reason.
        errno = 0;
        if (std::fflush(stdout) != 0 && stdoutError == 0)
            stdoutError = errno;
        printed_ = true;
    }

  private:
    bool quiet_;
    bool printed_ = false;
};

// What runs each row of the command table that has a command line of its own, named by the first
// argument: it receives the arguments from its name on and returns the exit status.
struct OwnCommandLine {
    std::string_view Name;
    int (*Run)(int argc, char** argv);
};
constexpr OwnCommandLine OwnCommandLines[] = {
    {"import", RunImportCommand},
    {"odds", RunOddsCommand},
    {"wheel", RunWheelCommand},
    {"popularity", RunPopularityCommand},
    {"export", RunExportCommand},
    {"history-tickets", RunHistoryTicketsCommand},
    {"history-info", RunHistoryInfoCommand},
};

// The commands that run after a draws file.
bool IsDrawsCommand(const CommandRow* row) {
    return row && row->Run && !row->HasOwnCommandLine();
}

// Pads to a width in characters, not bytes: the help is Russian UTF-8.
std::string Padded(std::string_view text, size_t width) {
    const size_t characters = Utf8Length(text);
    return std::string(text) + std::string(width > characters ? width - characters : 1, ' ');
}

std::string HelpText() {
    std::string text =
        "tarvelo-cli — анализатор числовых лотерей Tarvelo без окна, для сценариев и проверок.\n"
        "\n"
        "Запуск: tarvelo-cli [ПАРАМЕТРЫ] ФАЙЛ_ТИРАЖЕЙ [КОМАНДА...]\n"
        "\n"
        "Открывает ФАЙЛ_ТИРАЖЕЙ, как пункт меню «Файл / Открыть», выполняет по порядку команды\n"
        "и печатает текст, который каждая из них выводит в левое поле окна; между текстами двух\n"
        "команд — пустая строка. Отчёты команд (tyraji.txt, result.txt, comb.txt и другие)\n"
        "пишутся в папку файла тиражей. Сообщения и ошибки печатаются в поток ошибок.\n"
        "Вместо файла тиражей можно указать историю (tarvelo-cli import --history): команды\n"
        "видят последние 200 тиражей её игры, как в файле, записанном tarvelo-cli export.\n"
        "\n"
        "Параметры:\n";
    const std::pair<const char*, const char*> options[] = {
        {"--start ТИРАЖ", "начало прогноза (поле «Начало прогноза:»): тираж, с которого"},
        {"", "ведут анализ команды backtest-…"},
        {"--grid ФАЙЛ", "записать таблицу окна после последней команды в ФАЙЛ,"},
        {"", "столбцы через табуляцию"},
        {"--chart-data ФАЙЛ", "записать данные графика последней команды (окно «Графики»)"},
        {"", "в ФАЙЛ, столбцы через табуляцию"},
        {"-q, --quiet", "не печатать тексты команд, только сообщения и ошибки"},
        {"--runs ЧИСЛО", "сколько случайных историй моделирует significance (1000)"},
        {"--seed ЧИСЛО", "начальное число случайных историй (1): те же число и файл"},
        {"", "дают тот же отчёт"},
        {"--null fair|shuffled", "что моделирует significance: честные тиражи (fair) или"},
        {"", "настоящие тиражи в случайном порядке (shuffled)"},
        {"--game ИГРА", "профиль игры (TOML) для команды tickets: файл или имя"},
        {"", "установленного профиля (tarvelo-cli odds --list-games)"},
        {"--tickets ФАЙЛ", "билеты для команды tickets, по одному в строке"},
        {"--second ФАЙЛ", "тиражи второго поля игры (файл тиражей K2 из N2 с теми же"},
        {"", "номерами тиражей)"},
        {"--popularity МОДЕЛЬ", "модель популярности для команды tickets (tarvelo-cli"},
        {"", "popularity --save): выигрыш ставок в делимых разрядах с ней"},
        {"", "(или история тиражей с числом победителей: модель подгоняется"},
        {"", "по ней; её игра — --history-game)"},
        {"--history-game ИГРА", "игра истории, если ФАЙЛ_ТИРАЖЕЙ — история с несколькими"},
        {"", "играми"},
        {"--version", "показать версию программы"},
        {"-h, --help", "показать эту справку"},
    };
    for (const auto& [option, meaning] : options)
        text += "  " + Padded(option, 22) + meaning + "\n";
    text += "\nКоманды (каждая делает то же, что кнопка или пункт меню главного окна):\n";
    for (const CommandRow& command : Commands())
        if (IsDrawsCommand(&command))
            text += "  " + Padded(command.Name, 22) + "«" + std::string(command.Caption) + "»\n";
    text += "\nКоманды со своей командной строкой, без ФАЙЛА_ТИРАЖЕЙ впереди (справка:\n"
            "tarvelo-cli КОМАНДА --help):\n";
    for (const CommandRow& command : Commands())
        if (command.HasOwnCommandLine())
            text += "  " + Padded(command.Name, 22) + std::string(command.CommandLine) + "\n";
    text += "\n"
            "Примеры:\n"
            "  tarvelo-cli тиражи.txt minimum maximum staleness\n"
            "      три списка номеров: от самых редких, от самых частых, по давности выпадения.\n"
            "  tarvelo-cli --start 150 --grid таблица.tsv тиражи.txt backtest-minimum\n"
            "      анализ по минимуму с 150-го тиража; таблица окна — в таблица.tsv.\n"
            "  tarvelo-cli --game игра.toml --tickets билеты.txt тиражи.txt tickets\n"
            "      как сыграли бы билеты во всех тиражах файла (отчёт bilety.txt).\n"
            "  tarvelo-cli odds --game игра.toml --tickets билеты.txt\n"
            "      точные шансы билетов в одном тираже (tarvelo-cli odds --help).\n"
            "  tarvelo-cli import результаты.csv тиражи.txt\n"
            "      последние 200 тиражей файла результатов — в тиражи.txt, который затем\n"
            "      открывается (tarvelo-cli import --help).\n"
            "\n"
            "Код завершения: 0 — все команды выполнены до конца; 1 — команда остановилась на\n"
            "сообщении; 2 — команду прервала ошибка; 64 — ошибка в командной строке.\n";
    return text;
}

// An output file (the grid, the chart's data), its folder held open from the start: the load
// changes the current directory, and the folder's path may be longer than the system allows in
// full or already deleted.
class GridTarget {
  public:
    explicit GridTarget(const std::string& path) : file_(path) {}

    // The grid file would replace the draws file.
    bool IsFile(const std::string& other) const {
        struct stat grid {};
        struct stat draws {};
        return file_.Status(grid) && ::stat(other.c_str(), &draws) == 0 && SameFile(grid, draws);
    }
    const FileReplacement& File() const { return file_; }

    void Write(const RecordingWindow& window) {
        std::string text;
        for (int row = 0; row < window.rowCount; ++row) {
            for (int column = 0; column < window.colCount; ++column) {
                if (column > 0)
                    text += '\t';
                text += window.Cell(column, row);
            }
            text += '\n';
        }
        Write(text);
    }

    void Write(const std::string& text) {
        file_.Stage(text);
        file_.Commit();
    }

  private:
    FileReplacement file_;
};

// A failed write of the output is an error like any other: the caller would otherwise take a
// cut-short text for the whole.
int CheckOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno != 0 ? errno : stdoutError;
        std::cerr << "Не удаётся записать стандартный вывод: "
                  << (error != 0 ? SystemReason(error) : "ошибка записи") << ".\n";
        status = ExitError;
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr))
        status = ExitError;
    return status;
}

constexpr ArgumentName DrawsFileArgument[] = {{"DRAWS_FILE", "файл тиражей"}};

// The main command line: a draws file and the commands to run on it.
struct MainLine {
    std::string Start;
    std::string GridFile;
    std::string ChartDataFile;
    std::string DrawsFile;
    std::string HistoryGame;
    std::vector<std::string> CommandNames;
    bool Quiet = false;
    bool ReadsTickets = false; // a command reads the tickets
    CommandOptions Options;
};

// Reads the main command line; a status when the run ends there (the help, the version, a usage
// error).
std::optional<int> ParseMainLine(int argc, char** argv, MainLine& line) {
    CLI::App app{"", "tarvelo-cli"};
    // The help is written out whole: Russian, in the user's words.
    app.formatter_fn(
        [](const CLI::App*, const std::string&, CLI::AppFormatMode) { return HelpText(); });
    app.set_help_flag("-h,--help");
    app.set_version_flag("--version", std::string("tarvelo-cli ") + TARVELO_VERSION);
    app.add_option("--start", line.Start);
    app.add_option("--grid", line.GridFile);
    app.add_option("--chart-data", line.ChartDataFile);
    app.add_flag("-q,--quiet", line.Quiet);
    CommandOptions& options = line.Options;
    std::string null = "fair";
    app.add_option("--runs", options.Checks.Runs)->check(CLI::Range(1, CheckSettings::MaxRuns));
    app.add_option("--seed", options.Checks.Seed)->check(SeedNumber());
    app.add_option("--null", null)->check(CLI::IsMember({"fair", "shuffled"}));
    TicketsOptions& tickets = options.Tickets;
    app.add_option("--game", tickets.GameFile);
    app.add_option("--tickets", tickets.TicketsFile);
    app.add_option("--second", tickets.SecondDrawsFile);
    app.add_option("--popularity", tickets.PopularityModel);
    app.add_option("--history-game", line.HistoryGame);
    app.add_option("DRAWS_FILE", line.DrawsFile)->required();
    app.add_option("COMMAND", line.CommandNames);
    if (const auto status = ParseOrUsage(app, argc, argv, "tarvelo-cli", DrawsFileArgument))
        return status;
    options.Checks.Shuffled = null == "shuffled";
    return std::nullopt;
}

// Every command named is one of the table's that run after a draws file, and the tickets they
// read are there; the status of a usage error otherwise.
std::optional<int> CheckCommands(MainLine& line) {
    for (const std::string& name : line.CommandNames) {
        const CommandRow* row = FindCommand(name);
        if (!IsDrawsCommand(row)) {
            std::cerr << "Неизвестная команда: " << name << "\nСправка: tarvelo-cli --help\n";
            return ExitUsage;
        }
        line.ReadsTickets = line.ReadsTickets || row->ReadsTickets;
    }
    TicketsOptions& tickets = line.Options.Tickets;
    if (!tickets.GameFile.empty() && !ResolveGameArgument(tickets.GameFile))
        return ExitUsage;
    // The load changes the current directory.
    tickets.GameFile = AbsolutePath(tickets.GameFile);
    tickets.TicketsFile = AbsolutePath(tickets.TicketsFile);
    tickets.SecondDrawsFile = AbsolutePath(tickets.SecondDrawsFile);
    tickets.PopularityModel = AbsolutePath(tickets.PopularityModel);
    // The game of a history named by --popularity: the draws history's, or its own.
    tickets.PopularityGame = line.HistoryGame;
    tickets.Seed = line.Options.Checks.Seed;
    // A history may hold the second field itself: that is known once it is open.
    if (line.ReadsTickets && !CheckTicketsFiles(tickets, "tickets", !IsHistoryFile(line.DrawsFile)))
        return ExitUsage;
    tickets.Progress = StderrProgress("Закон выигрыша билетов", line.Quiet);
    return std::nullopt;
}

// The files written besides the reports.
struct Outputs {
    std::optional<GridTarget> Grid;
    std::optional<GridTarget> ChartData;
};

// Opens each output file's folder now, before the load changes folder, and refuses, before any
// report is replaced, an output that is one of the files the run reads or cannot be written.
std::optional<int> OpenOutputs(const MainLine& line, Outputs& outputs) {
    // One that is the draws file itself would replace it.
    const auto openTarget = [&line](std::optional<GridTarget>& target, const std::string& file,
                                    const char* what, const char* consequence) {
        if (file.empty())
            return true;
        target.emplace(file);
        if (!target->IsFile(line.DrawsFile))
            return true;
        std::cerr << what << QuoteForMessage(file) << " - это файл тиражей: " << consequence
                  << ".\n";
        return false;
    };
    if (!openTarget(outputs.Grid, line.GridFile, "Файл таблицы ", "таблица заменила бы его") ||
        !openTarget(outputs.ChartData, line.ChartDataFile, "Файл данных графика ",
                    "данные графика заменили бы его"))
        return ExitUsage;
    std::vector<NamedInput> inputs{{line.DrawsFile, DrawsFileRole}};
    if (line.ReadsTickets)
        for (NamedInput& input : TicketsInputs(line.Options.Tickets))
            inputs.push_back(std::move(input));
    const std::optional<GridTarget>* targets[] = {&outputs.Grid, &outputs.ChartData};
    int refused = ExitUsage;
    try {
        // The draws file itself is refused as a report by the load, in its own words.
        const std::vector<NamedInput> others(inputs.begin() + 1, inputs.end());
        const std::filesystem::path folder = std::filesystem::path(line.DrawsFile).parent_path();
        if (!others.empty())
            for (const std::string_view report : CommandReports())
                RefuseOutputOverInputs(
                    FileReplacement((folder / report).string(), std::string(report)), others);
        for (const std::optional<GridTarget>* target : targets)
            if (target->has_value())
                RefuseOutputOverInputs((*target)->File(), inputs);
        refused = ExitError;
        for (const std::optional<GridTarget>* target : targets)
            if (target->has_value())
                (*target)->File().Check();
    } catch (const CommandError& error) {
        std::cerr << error.what() << '\n';
        return refused;
    }
    return std::nullopt;
}

// Loads the draws file or history, runs the commands in order and writes the outputs.
int RunCommands(const MainLine& line, Outputs& outputs) {
    auto state = std::make_unique<AppState>();
    CliWindow window(outputs.Grid.has_value());
    window.edit1 = line.Start;
    window.dialogAnswer = line.DrawsFile;
    const auto showError = [](const std::string& text) { std::cerr << text << '\n'; };
    TextPrinter printer(line.Quiet);

    int status = ExitOk;
    // A history is known by its content, whatever its name.
    const std::string& drawsFile = line.DrawsFile;
    const bool history = IsHistoryFile(drawsFile);
    if (!history && !line.HistoryGame.empty() &&
        !IsHistoryFile(line.Options.Tickets.PopularityModel)) {
        std::cerr << "Параметр --history-game задаётся для истории, а "
                  << QuoteForMessage(drawsFile) << " — не история.\nСправка: tarvelo-cli --help\n";
        return ExitUsage;
    }
    if (history ? !RunCommand([&] { OpenHistory(*state, window, drawsFile, line.HistoryGame); },
                              showError)
                : !RunCommand(N2Click, *state, window, showError))
        return ExitError;
    printer.Print(window);
    if (history && line.ReadsTickets && !CheckHistorySecondField(line.Options.Tickets, *state))
        return ExitUsage;
    // The warning that not every number came out does not stop the load.
    for (const std::string& message : window.messages)
        if (message != NotAllNumbersMessage)
            status = ExitMessage;
    for (const std::string& name : line.CommandNames) {
        window.messages.clear();
        const bool done =
            RunCommandRow(*FindCommand(name), *state, window, line.Options, showError);
        // What an ended command left in the pane is what the window would show.
        printer.Print(window);
        if (!done)
            return ExitError;
        if (!window.messages.empty())
            status = ExitMessage;
    }

    // A failure here ends the run through main's handler, with status 2.
    if (outputs.Grid)
        outputs.Grid->Write(window);
    if (outputs.ChartData)
        outputs.ChartData->Write(ChartOfLastCommand(*state));
    return status;
}

int Run(int argc, char** argv) {
    if (argc > 1)
        for (const OwnCommandLine& command : OwnCommandLines)
            if (std::string_view(argv[1]) == command.Name)
                return command.Run(argc - 1, argv + 1);
    MainLine line;
    if (const auto status = ParseMainLine(argc, argv, line))
        return *status;
    if (const auto status = CheckCommands(line))
        return *status;
    Outputs outputs;
    if (const auto status = OpenOutputs(line, outputs))
        return *status;
    return RunCommands(line, outputs);
}

} // namespace

int main(int argc, char** argv) {
    // Past a file size limit a write fails with its own error, reported like a full disk, rather
    // than killing the run with the temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
    int status = ExitError;
    try {
        status = Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "Недостаточно памяти.\n";
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
    } catch (...) {
        std::cerr << "Непредвиденная ошибка.\n";
    }
    return CheckOutput(status);
}
