/*
 * Parses and runs three history subcommands: exporting recent draws to a draws file, checking
 * tickets over a history, and summarising what a history holds. Each one builds a CLI11 parser
 * with hand-written Russian help, lets ParseOrUsage settle the command line, and returns at once
 * if that yields a status. The real work then runs inside RunCommand, whose second callback sends
 * error text to standard error, so reports on standard output stay separate. The boolean it
 * returns becomes ExitOk or ExitError.
 */
#include "cli/HistoryCommand.h"

#include "base/CommandError.h"
#include "cli/CliWindow.h"
#include "cli/TicketsCommand.h"
#include "cli/UsageError.h"
#include "history/History.h"
#include "history/HistoryTickets.h"
#include "import/Import.h"
#include "textio/TextFile.h"
#include "window/Command.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

namespace tarvelo {

namespace {

// Replaces the help CLI11 would generate, so an option added to or changed in RunExportCommand
// must be edited here too. The 200 is literal text and does not follow ImportWindow, which sets
// the real default and upper limit of --last.
std::string ExportHelp() {
    return "tarvelo-cli export — записывает последние тиражи игры из истории в файл тиражей,\n"
           "который открывают все команды (tarvelo-cli ФАЙЛ_ТИРАЖЕЙ КОМАНДА). Берутся тиражи\n"
           "последней эпохи игры (последнего вида «K из N»), не больше 200, от старых к новым.\n"
           "\n"
           "Запуск: tarvelo-cli export ИСТОРИЯ ФАЙЛ_ТИРАЖЕЙ [ПАРАМЕТРЫ]\n"
           "\n"
           "Параметры:\n"
           "  --game ИГРА           игра истории (нужна, если в истории их несколько)\n"
           "  --last ЧИСЛО          сколько последних тиражей взять (200)\n"
           "  -h, --help            показать эту справку\n"
           "\n"
           "Код завершения: 0 — файл записан; 2 — ошибка (файл не записан); 64 — ошибка в\n"
           "командной строке.\n";
}

// Must be kept in step by hand with the options declared in RunHistoryTicketsCommand: the
// formatter prints this text whole, and nothing compares the two.
std::string HistoryTicketsHelp() {
    return "tarvelo-cli history-tickets — как сыграли бы билеты во всех тиражах истории (а не в\n"
           "200 тиражах файла): по каждому билету — выигрыши по призам и деньги. Берутся тиражи\n"
           "эпох игры того же вида, что профиль; числа второго поля — из истории. Суммы — те,\n"
           "что выплачены в тиражах, где история их хранит, иначе — по таблице профиля; отчёт\n"
           "говорит, какие.\n"
           "\n"
           "Запуск: tarvelo-cli history-tickets ИСТОРИЯ --game ПРОФИЛЬ --tickets ФАЙЛ [ПАРАМЕТРЫ]\n"
           "\n"
           "Параметры:\n"
           "  --game ПРОФИЛЬ        профиль игры (TOML): файл или имя установленного профиля\n"
           "  --tickets ФАЙЛ        билеты, по одному в строке\n"
           "  --history-game ИГРА   игра истории (нужна, если в истории их несколько)\n"
           "  --from ДАТА           с этой даты (гггг-мм-дд)\n"
           "  --until ДАТА          по эту дату включительно (гггг-мм-дд)\n"
           "  --popularity МОДЕЛЬ   модель популярности (tarvelo-cli popularity --save): выигрыш\n"
           "                        ставок в делимых разрядах с ней и без неё\n"
           "                        (или история тиражей с числом победителей: модель\n"
           "                        подгоняется по ней для игры --history-game)\n"
           "  -h, --help            показать эту справку\n"
           "\n"
           "Код завершения: 0 — отчёт напечатан; 2 — ошибка; 64 — ошибка в командной строке.\n";
}

// Pairs the positional's name in the parser with its Russian wording. The name must equal the one
// passed to add_option. RunHistoryInfoCommand passes this table too, since its one positional is
// also called HISTORY.
constexpr ArgumentName HistoryTicketsArguments[] = {{"HISTORY", "история"}};

// Same pairing for export; both names repeat the add_option calls in RunExportCommand.
constexpr ArgumentName ExportArguments[] = {
    {"HISTORY", "история"},
    {"DRAWS_FILE", "файл тиражей"},
};

} // namespace

int RunExportCommand(int argc, char** argv) {
    CLI::App app{"", "tarvelo-cli export"};
    app.formatter_fn(
        [](const CLI::App*, const std::string&, CLI::AppFormatMode) { return ExportHelp(); });
    app.set_help_flag("-h,--help");
    std::string history, target, game;
    // Starts at the same constant that bounds the range check below, so leaving out --last takes
    // as many draws as the option permits.
    int last = ImportWindow;
    app.add_option("HISTORY", history)->required();
    app.add_option("DRAWS_FILE", target)->required();
    app.add_option("--game", game);
    app.add_option("--last", last)->check(CLI::Range(1, ImportWindow));
    if (const auto status = ParseOrUsage(app, argc, argv, "tarvelo-cli export", ExportArguments))
        return *status;
    const bool done = RunCommand(
        [&] {
            // Has to come before the write, because ReplaceFileAtPath would put a draws file in
            // the place of a history, for instance when the two arguments are swapped. Throwing
            // CommandError here ends the command with ExitError.
            if (IsHistoryFile(target))
                throw CommandError("Файл " + target +
                                   " — история: файл тиражей заменил бы её. Файл не записан.");
            // The file text is built as an argument, so it is complete before ReplaceFileAtPath
            // starts; if reading the history or choosing the game throws, the target has not been
            // touched.
            ReplaceFileAtPath(target, HistoryDrawsFileText(history, game, last));
        },
        [](const std::string& text) { std::cerr << text << '\n'; });
    return done ? ExitOk : ExitError;
}

int RunHistoryTicketsCommand(int argc, char** argv) {
    CLI::App app{"", "tarvelo-cli history-tickets"};
    app.formatter_fn([](const CLI::App*, const std::string&, CLI::AppFormatMode) {
        return HistoryTicketsHelp();
    });
    app.set_help_flag("-h,--help");
    // The options below write straight into this request, so it must outlive the parse. Fields
    // whose options are left out keep the defaults of HistoryTicketsRequest.
    HistoryTicketsRequest request;
    app.add_option("HISTORY", request.History)->required();
    app.add_option("--game", request.ProfileFile)->required();
    app.add_option("--tickets", request.TicketsFile)->required();
    app.add_option("--history-game", request.Game);
    app.add_option("--from", request.From);
    app.add_option("--until", request.Until);
    app.add_option("--popularity", request.PopularityModel);
    if (const auto status =
            ParseOrUsage(app, argc, argv, "tarvelo-cli history-tickets", HistoryTicketsArguments))
        return *status;
    // Needs the parsed --game value, so it follows ParseOrUsage; it stays outside RunCommand so
    // that a profile that cannot be resolved ends with ExitUsage (64), not ExitError (2).
    if (!ResolveGameArgument(request.ProfileFile))
        return ExitUsage;
    const bool done = RunCommand(
        [&] {
            // The call is evaluated once, before the first line is printed, so an error thrown by
            // it leaves standard output without a partial report.
            for (const std::string& line : CheckTicketsOverHistory(request))
                std::cout << line << '\n';
        },
        [](const std::string& text) { std::cerr << text << '\n'; });
    return done ? ExitOk : ExitError;
}

int RunHistoryInfoCommand(int argc, char** argv) {
    CLI::App app{"", "tarvelo-cli history-info"};
    app.formatter_fn([](const CLI::App*, const std::string&, CLI::AppFormatMode) {
        return std::string(
            "tarvelo-cli history-info — что хранит история: игры, их эпохи (вид игры, даты,\n"
            "число тиражей, дополнительные тиражи, второе поле, выигрыши по разрядам) и\n"
            "импортированные файлы.\n"
            "\n"
            "Запуск: tarvelo-cli history-info ИСТОРИЯ\n"
            "\n"
            "Код завершения: 0 — сведения напечатаны; 2 — ошибка; 64 — ошибка в командной "
            "строке.\n");
    });
    app.set_help_flag("-h,--help");
    std::string history;
    app.add_option("HISTORY", history)->required();
    if (const auto status =
            ParseOrUsage(app, argc, argv, "tarvelo-cli history-info", HistoryTicketsArguments))
        return *status;
    // Same split as in the other commands: the summary goes to standard output, error text to
    // standard error, and a false result turns into status 2.
    const bool done = RunCommand(
        [&] {
            for (const std::string& line : HistorySummary(history))
                std::cout << line << '\n';
        },
        [](const std::string& text) { std::cerr << text << '\n'; });
    return done ? ExitOk : ExitError;
}

} // namespace tarvelo
