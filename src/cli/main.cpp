// tarvelo-cli: runs the commands of the main window without a window, for scripts and tests.
#include "archive/AppState.h"
#include "archive/Loader.h"
#include "archive/Messages.h"
#include "cli/CommandTable.h"
#include "window/Command.h"
#include "window/RecordingWindow.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>
#include <utility>

namespace {

using namespace tarvelo;

constexpr int ExitOk = 0;
constexpr int ExitMessage = 1;
constexpr int ExitError = 2;
constexpr int ExitUsage = 64;

// Message boxes go to standard error, one line each. The window notes whether a command changed
// the text pane, so that a command that left it alone does not print it again.
class CliWindow : public RecordingWindow {
  public:
    void ShowMessage(const std::string& text) override {
        RecordingWindow::ShowMessage(text);
        std::cerr << text << '\n';
    }
    void MemoClear() override {
        RecordingWindow::MemoClear();
        memoChanged = true;
    }
    void MemoBlankLine(int index) override {
        RecordingWindow::MemoBlankLine(index);
        memoChanged = true;
    }
    void MemoLoadFromFile(const std::string& name) override {
        RecordingWindow::MemoLoadFromFile(name);
        memoChanged = true;
    }

    bool memoChanged = false;
};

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
        std::cout.flush();
        printed_ = true;
    }

  private:
    bool quiet_;
    bool printed_ = false;
};

// Pads to a width in characters, not bytes: the help is Russian UTF-8.
std::string Padded(std::string_view text, size_t width) {
    const size_t characters = static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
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
        "команд — пустая строка. Отчёты (tyraji.txt, fl_tyr.txt, result.txt, comb.txt) пишутся\n"
        "в папку файла тиражей. Сообщения и ошибки печатаются в поток ошибок.\n"
        "\n"
        "Параметры:\n";
    const std::pair<const char*, const char*> options[] = {
        {"--start ТИРАЖ", "начало прогноза (поле «Начало прогноза:»): тираж, с которого"},
        {"", "ведут анализ команды backtest-…"},
        {"--grid ФАЙЛ", "записать таблицу окна после последней команды в ФАЙЛ,"},
        {"", "столбцы через табуляцию"},
        {"-q, --quiet", "не печатать тексты команд, только сообщения и ошибки"},
        {"--version", "показать версию программы"},
        {"-h, --help", "показать эту справку"},
    };
    for (const auto& [option, meaning] : options)
        text += "  " + Padded(option, 22) + meaning + "\n";
    text += "\nКоманды (каждая делает то же, что кнопка главного окна):\n";
    for (const CliCommand& command : CliCommands())
        text += "  " + Padded(command.name, 22) + "«" + std::string(command.caption) + "»\n";
    text += "\n"
            "Примеры:\n"
            "  tarvelo-cli тиражи.txt minimum maximum staleness\n"
            "      три списка номеров: от самых редких, от самых частых, по давности выпадения.\n"
            "  tarvelo-cli --start 150 --grid таблица.tsv тиражи.txt backtest-minimum\n"
            "      анализ по минимуму с 150-го тиража; таблица окна — в таблица.tsv.\n"
            "\n"
            "Код завершения: 0 — все команды выполнены до конца; 1 — команда остановилась на\n"
            "сообщении; 2 — команду прервала ошибка; 64 — ошибка в командной строке.\n";
    return text;
}

// What went wrong on the command line, in the user's words. The parser's own texts start with
// the option or argument concerned, then a colon.
std::string UsageErrorText(const CLI::ParseError& error) {
    const std::string what = error.what();
    const std::string subject = what.substr(0, what.find(':'));
    if (dynamic_cast<const CLI::RequiredError*>(&error))
        return "Не указан файл тиражей.";
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error))
        return "У параметра " + subject + " нет значения.";
    if (dynamic_cast<const CLI::ExtrasError*>(&error)) {
        const size_t colon = what.find(": ");
        return "Неизвестный параметр: " +
               (colon == std::string::npos ? what : what.substr(colon + 2)) + ".";
    }
    return "Ошибка в командной строке: " + what;
}

void WriteGrid(const RecordingWindow& window, const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary);
    for (int row = 0; row < window.rowCount; ++row) {
        for (int column = 0; column < window.colCount; ++column) {
            if (column > 0)
                out << '\t';
            out << window.Cell(column, row);
        }
        out << '\n';
    }
    out.close();
    if (!out)
        throw std::runtime_error("cannot write the grid file " + path.string());
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"", "tarvelo-cli"};
    // The help is written out whole: Russian, in the user's words.
    app.formatter_fn(
        [](const CLI::App*, const std::string&, CLI::AppFormatMode) { return HelpText(); });
    app.set_help_flag("-h,--help");
    app.set_version_flag("--version", std::string("tarvelo-cli ") + TARVELO_VERSION);
    std::string start;
    std::string gridFile;
    std::string drawsFile;
    std::vector<std::string> commandNames;
    bool quiet = false;
    app.add_option("--start", start);
    app.add_option("--grid", gridFile);
    app.add_flag("-q,--quiet", quiet);
    app.add_option("DRAWS_FILE", drawsFile)->required();
    app.add_option("COMMAND", commandNames);
    try {
        app.parse(argc, argv);
    } catch (const CLI::Success& success) {
        return app.exit(success);
    } catch (const CLI::ParseError& error) {
        std::cerr << UsageErrorText(error) << "\nСправка: tarvelo-cli --help\n";
        return ExitUsage;
    }
    for (const std::string& name : commandNames) {
        if (!FindCliCommand(name)) {
            std::cerr << "Неизвестная команда: " << name << "\nСправка: tarvelo-cli --help\n";
            return ExitUsage;
        }
    }

    std::filesystem::path gridPath;
    if (!gridFile.empty())
        gridPath = std::filesystem::absolute(gridFile);

    auto state = std::make_unique<AppState>();
    CliWindow window;
    window.edit1 = start;
    window.dialogAnswer = drawsFile;
    const auto showError = [](const std::string& text) { std::cerr << text << '\n'; };
    TextPrinter printer(quiet);

    int status = ExitOk;
    // The warning that not every number came out does not stop the load.
    if (!RunCommand(N2Click, *state, window, showError))
        return ExitError;
    printer.Print(window);
    for (const std::string& message : window.messages)
        if (message != NotAllNumbersMessage)
            status = ExitMessage;
    for (const std::string& name : commandNames) {
        window.messages.clear();
        const bool done = RunCommand(FindCliCommand(name)->run, *state, window, showError);
        // What an ended command left in the pane is what the window would show.
        printer.Print(window);
        if (!done)
            return ExitError;
        if (!window.messages.empty())
            status = ExitMessage;
    }

    if (!gridPath.empty()) {
        try {
            WriteGrid(window, gridPath);
        } catch (const std::exception& error) {
            std::cerr << error.what() << '\n';
            return ExitError;
        }
    }
    return status;
}
