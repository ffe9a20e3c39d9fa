#include "cli/ImportCommand.h"

#include "archive/AppState.h"
#include "archive/Loader.h"
#include "archive/Messages.h"
#include "base/CommandError.h"
#include "base/Utf8.h"
#include "cli/CliWindow.h"
#include "cli/UsageError.h"
#include "history/History.h"
#include "import/Import.h"
#include "import/ImportChoices.h"
#include "textio/TextFile.h"
#include "window/Command.h"
#include "window/RecordingWindow.h"

#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <span>
#include <vector>

namespace tarvelo {

namespace {

using CliImportWindow = StderrMessageWindow;

// What one run imports, and what its plan found: the error handler shows the plan's findings.
struct ImportJob {
    std::string Source;
    std::string Target;
    std::string SecondTarget;
    std::string History; // the history to add every draw to, in place of a draws file
    std::string Game;    // the history's game; empty: named by its matrix
    ImportSettings Settings;
    ImportPlan Plan;
    bool Planned = false;
};

void PrintCounts(std::ostream& out, const HistoryImportCounts& counts) {
    out << ImportCountsLine(counts) << '\n';
}

// Every draw of the source into the history; the draws file of today is not written.
void RunHistoryImport(ImportJob& job) {
    job.Plan = PlanImportReleasing(ReadFileBytes(job.Source, MaxSourceBytes), job.Settings);
    job.Planned = true;
    if (!job.Plan.Ok())
        throw CommandError(job.Plan.Error);
    std::string game = job.Game;
    for (const std::string& line : ImportSummary(job.Plan))
        if (!line.starts_with("Взято тиражей:"))
            std::cout << line << '\n';
    std::cout << "Тиражей в файле: " << job.Plan.Draws.size() << ".\n";
    std::cout.flush();
    try {
        const HistoryImportCounts counts =
            ImportIntoHistory(job.Plan, job.Source, job.History, game);
        PrintCounts(std::cout, counts);
    } catch (const HistoryConflict& conflict) {
        PrintCounts(std::cerr, conflict.Counts);
        throw;
    }
    std::cout << "Игра " << game << " записана в историю " << job.History << ".\n";
}

void RunImport(ImportJob& job, AppState& state, Window& window) {
    job.Plan = PlanImportReleasing(ReadFileBytes(job.Source, MaxSourceBytes), job.Settings);
    job.Planned = true;
    if (!job.Plan.Ok())
        throw CommandError(job.Plan.Error);
    WriteImportedDraws(job.Plan, job.Source, job.Target, job.SecondTarget);
    for (const std::string& line : ImportSummary(job.Plan))
        std::cout << line << '\n';
    if (job.Plan.OrderGuessed)
        std::cout << "Порядок задаётся параметром --order.\n";
    std::cout << "Записан файл тиражей " << job.Target << ".\n";
    if (job.Plan.HasSecond())
        std::cout << "Записан файл второго поля " << job.SecondTarget << ".\n";
    std::cout.flush();
    OpenDrawsFile(state, window, job.Target);
}

// "  auto — авто, oldest-first — от старых к новым, ...": a choice's keys with their labels,
// the first line after `lead`, wrapped at the help's width.
template <typename T>
std::string ChoiceLines(std::string_view lead, std::span<const ImportChoice<T>> choices) {
    constexpr size_t Indent = 24, Width = 96;
    std::string text = "  " + std::string(lead);
    size_t column = 2 + Utf8Length(lead);
    for (size_t i = 0; i < choices.size(); ++i) {
        // The dialog's "Авто" reads as a name; here it is said what it does.
        const std::string label = choices[i].Key == "auto" ? std::string("по данным (по умолчанию)")
                                                           : std::string(choices[i].Label);
        std::string item =
            std::string(choices[i].Key) + " — " + label + (i + 1 < choices.size() ? "," : "");
        const size_t length = Utf8Length(item);
        if (column + 1 + length > Width) {
            text += "\n" + std::string(Indent - 1, ' ');
            column = Indent - 1;
        }
        text += " " + item;
        column += 1 + length;
    }
    return text + "\n";
}

std::string ImportHelp() {
    std::string text =
        "tarvelo-cli import — превращает файл результатов лотереи (CSV, текст через точку с\n"
        "запятой, табуляцию или пробелы) в файл тиражей и открывает его, как пункт меню\n"
        "«Файл / Открыть»; затем с ним работают все команды (tarvelo-cli ФАЙЛ_ТИРАЖЕЙ КОМАНДА).\n"
        "\n"
        "Запуск: tarvelo-cli import ИСТОЧНИК ФАЙЛ_ТИРАЖЕЙ [ПАРАМЕТРЫ]\n"
        "\n"
        "Чего нет в параметрах, то определяется по данным: кодировка, разделитель, заголовок,\n"
        "столбцы основных чисел, номер тиража, дата и порядок тиражей. Берутся последние тиражи,\n"
        "не больше 200, и записываются от старых к новым. Что найдено и какие строки пропущены,\n"
        "печатается; если импорт невозможен, в поток ошибок печатается причина и что задать.\n"
        "\n"
        "Параметры:\n"
        "  --numbers СТОЛБЦЫ     столбцы основных чисел: номера с 1 или названия через запятую,\n"
        "                        диапазоны («3-8»); «2:1-5» — числа с 1-го по 5-е в ячейке\n"
        "                        столбца 2\n"
        "  --n N                 наибольшее число игры (по умолчанию — наибольшее встреченное)\n"
        "  --last ЧИСЛО          сколько последних тиражей взять (200)\n"
        "  --until ДАТА          взять тиражи до этой даты включительно\n"
        "  --second-numbers СТОЛБЦЫ\n"
        "                        числа второго поля игры (она тянется отдельно: «5 из 69 + 1 из\n"
        "                        26»), как --numbers; их файл тиражей K2 из N2 с теми же номерами\n"
        "                        тиражей пишется в --second-file, и ни один файл не пишется,\n"
        "                        если второй отвергнут\n"
        "  --second-file ФАЙЛ    файл тиражей второго поля\n"
        "  --second-n N2         наибольшее число второго поля (по умолчанию — наибольшее\n"
        "                        встреченное)\n"
        "  --history ИСТОРИЯ     добавить все тиражи файла в историю ИСТОРИЯ (создаётся, если её\n"
        "                        нет) вместо файла тиражей: уже записанные тиражи не повторяются,\n"
        "                        а тираж, записанный с другими числами, отвергает весь файл\n"
        "  --game ИГРА           игра истории (по умолчанию — игра истории с тем же числом\n"
        "                        номеров в тираже, а если её нет — новая игра, названная по её\n"
        "                        виду: «6 из 49»)\n";
    text += ChoiceLines<DrawOrder>("--order ПОРЯДОК       порядок тиражей в файле:", OrderChoices);
    text +=
        ChoiceLines<DateOrder>("--date-format ПОРЯДОК что идёт в датах первым:", DateOrderChoices);
    text += ChoiceLines<SourceEncoding>("--encoding КОДИРОВКА  кодировка:", EncodingChoices);
    text += ChoiceLines<char>("--delimiter ВИД       разделитель столбцов:", DelimiterChoices);
    text += ChoiceLines<bool>("--header ЕСТЬ_ЛИ      названия столбцов в первой строке:",
                              HeaderChoices);
    text += "  -h, --help            показать эту справку\n"
            "\n"
            "Пример:\n"
            "  tarvelo-cli import результаты.csv тиражи.txt --numbers 3-8 --last 150\n"
            "      последние 150 тиражей, основные числа в столбцах с 3-го по 8-й.\n"
            "\n"
            "Код завершения: 0 — файл тиражей записан и открыт; 1 — открытие остановилось на\n"
            "сообщении; 2 — импорт отвергнут или не удался (файл тиражей не записан); 64 — ошибка\n"
            "в командной строке.\n";
    return text;
}

constexpr ArgumentName ImportArguments[] = {
    {"SOURCE", "файл результатов"},
    {"DRAWS_FILE", "файл тиражей"},
};

// The keys of a choice for CLI11's check.
template <typename T> std::vector<std::string> Keys(std::span<const ImportChoice<T>> choices) {
    std::vector<std::string> keys;
    for (const auto& choice : choices)
        keys.emplace_back(choice.Key);
    return keys;
}

// The choices as typed, turned into the settings once the line is parsed.
struct TypedChoices {
    std::string Order = "auto";
    std::string DateOrder = "auto";
    std::string Encoding;
    std::string Delimiter;
    std::string Header;
};

// With a history the draws file of today is not written, and not asked for.
bool WantsHistory(int argc, char** argv) {
    bool toHistory = false;
    for (int i = 1; i < argc; ++i)
        toHistory = toHistory || std::string_view(argv[i]) == "--history" ||
                    std::string_view(argv[i]).starts_with("--history=");
    return toHistory;
}

void AddImportOptions(CLI::App& app, ImportJob& job, TypedChoices& keys, bool toHistory) {
    app.add_option("SOURCE", job.Source)->required();
    CLI::Option* target = app.add_option("DRAWS_FILE", job.Target);
    if (!toHistory)
        target->required();
    app.add_option("--history", job.History);
    app.add_option("--game", job.Game);
    app.add_option("--numbers", job.Settings.Numbers);
    app.add_option("--n", job.Settings.N)->check(CLI::Range(1, MaxN));
    app.add_option("--last", job.Settings.Last)->check(CLI::Range(1, ImportWindow));
    app.add_option("--until", job.Settings.Until);
    app.add_option("--second-numbers", job.Settings.SecondNumbers);
    app.add_option("--second-file", job.SecondTarget);
    app.add_option("--second-n", job.Settings.SecondN)->check(CLI::Range(1, MaxN));
    app.add_option("--order", keys.Order)->check(CLI::IsMember(Keys<DrawOrder>(OrderChoices)));
    app.add_option("--date-format", keys.DateOrder)
        ->check(CLI::IsMember(Keys<DateOrder>(DateOrderChoices)));
    app.add_option("--encoding", keys.Encoding)
        ->check(CLI::IsMember(Keys<SourceEncoding>(EncodingChoices)));
    app.add_option("--delimiter", keys.Delimiter)
        ->check(CLI::IsMember(Keys<char>(DelimiterChoices)));
    app.add_option("--header", keys.Header)->check(CLI::IsMember(Keys<bool>(HeaderChoices)));
}

// The options that only go together, or only apart; true when the line is refused.
bool RefuseMixedOptions(const ImportJob& job, bool toHistory) {
    if (!toHistory && job.Settings.SecondNumbers.empty() != job.SecondTarget.empty()) {
        std::cerr << "Параметры --second-numbers и --second-file задаются вместе.\n"
                     "Справка: tarvelo-cli import --help\n";
        return true;
    }
    if (toHistory && (!job.Target.empty() || !job.SecondTarget.empty())) {
        std::cerr << "С параметром --history файлы тиражей не пишутся: второе поле и все тиражи "
                     "записываются в историю.\n"
                     "Справка: tarvelo-cli import --help\n";
        return true;
    }
    if (!toHistory && !job.Game.empty()) {
        std::cerr << "Параметр --game задаётся вместе с --history.\n"
                     "Справка: tarvelo-cli import --help\n";
        return true;
    }
    return false;
}

void ApplyChoices(const TypedChoices& keys, ImportSettings& settings) {
    settings.Order = *ChoiceByKey<DrawOrder>(OrderChoices, keys.Order);
    settings.Dates = *ChoiceByKey<DateOrder>(DateOrderChoices, keys.DateOrder);
    if (!keys.Encoding.empty())
        settings.Read.Encoding = ChoiceByKey<SourceEncoding>(EncodingChoices, keys.Encoding);
    if (!keys.Delimiter.empty())
        settings.Read.Delimiter = ChoiceByKey<char>(DelimiterChoices, keys.Delimiter);
    if (!keys.Header.empty())
        settings.Read.Header = ChoiceByKey<bool>(HeaderChoices, keys.Header);
}

// What was found so far helps to choose the hints.
void ShowImportError(const ImportJob& job, const std::string& text) {
    if (job.Planned && !job.Plan.Ok())
        for (const std::string& line : ImportSummary(job.Plan))
            if (line != job.Plan.Error)
                std::cerr << line << '\n';
    std::cerr << text << '\n';
    if (job.Planned && job.Plan.Hint == ImportHint::Numbers)
        std::cerr << "Основные числа задаются параметром --numbers.\n";
    if (job.Planned && job.Plan.Hint == ImportHint::DateFormat)
        std::cerr << "Порядок дат задаётся параметром "
                     "--date-format: "
                  << ChoiceKeys<DateOrder>(DateOrderChoices) << ".\n";
}

} // namespace

int RunImportCommand(int argc, char** argv) {
    CLI::App app{"", "tarvelo-cli import"};
    // The help is written out whole: Russian, in the user's words.
    app.formatter_fn(
        [](const CLI::App*, const std::string&, CLI::AppFormatMode) { return ImportHelp(); });
    app.set_help_flag("-h,--help");
    ImportJob job;
    TypedChoices keys;
    const bool toHistory = WantsHistory(argc, argv);
    AddImportOptions(app, job, keys, toHistory);
    if (const auto status = ParseOrUsage(app, argc, argv, "tarvelo-cli import", ImportArguments))
        return *status;
    if (RefuseMixedOptions(job, toHistory))
        return ExitUsage;
    ApplyChoices(keys, job.Settings);
    job.Settings.Whole = toHistory;

    auto state = std::make_unique<AppState>();
    CliImportWindow window;
    const bool done =
        RunCommand([&] { toHistory ? RunHistoryImport(job) : RunImport(job, *state, window); },
                   [&](const std::string& text) { ShowImportError(job, text); });
    if (!done)
        return ExitError;
    for (const std::string& message : window.messages)
        if (message != NotAllNumbersMessage)
            return ExitMessage;
    return ExitOk;
}

} // namespace tarvelo
