// tarvelo-cli: runs the commands of the main window without a window, for scripts and tests.
#include "archive/AppState.h"
#include "archive/Loader.h"
#include "archive/Messages.h"
#include "cli/CommandTable.h"
#include "cli/ImportCommand.h"
#include "window/Command.h"
#include "window/RecordingWindow.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string_view>

namespace {

using namespace tarvelo;

constexpr int ExitOk = 0;
constexpr int ExitMessage = 1;
constexpr int ExitError = 2;
constexpr int ExitUsage = 64;

// Message boxes go to standard error, one line each.
class CliWindow : public RecordingWindow {
  public:
    void ShowMessage(const std::string& text) override {
        RecordingWindow::ShowMessage(text);
        std::cerr << text << '\n';
    }
};

std::string CommandsHelp() {
    std::string text = "Commands (run in order on the same state, as button presses):\n";
    for (const CliCommand& command : CliCommands()) {
        std::string name(command.name);
        name.resize(22, ' ');
        text += "  " + name + "\"" + std::string(command.caption) + "\"\n";
    }
    return text;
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
    if (argc > 1 && std::string_view(argv[1]) == "import")
        return RunImportCommand(argc - 1, argv + 1);
    CLI::App app{"Tarvelo batch front end: opens a draws file as \"Открыть\" does, then runs the "
                 "commands of the main window in order and prints what Memo1 shows."};
    app.footer(CommandsHelp() +
               "\nExit status: 0 every command ran to its end; 1 a command stopped at a message "
               "box; 2 an error ended a command; 64 usage error.");
    std::string start;
    std::string gridFile;
    std::string drawsFile;
    std::vector<std::string> commandNames;
    app.add_option("--start", start, "the text of Edit1 (\"Начало прогноза:\")");
    app.add_option("--grid", gridFile, "write the visible cells of StringGrid1 here (TSV)");
    app.add_option("DRAWS_FILE", drawsFile, "the draws file to open")->required();
    app.add_option("COMMAND", commandNames, "commands to run")->check(CLI::IsMember([] {
        std::vector<std::string> names;
        for (const CliCommand& command : CliCommands())
            names.emplace_back(command.name);
        return names;
    }()));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int rc = app.exit(error);
        return rc == 0 ? 0 : ExitUsage;
    }

    std::filesystem::path gridPath;
    if (!gridFile.empty())
        gridPath = std::filesystem::absolute(gridFile);

    auto state = std::make_unique<AppState>();
    CliWindow window;
    window.edit1 = start;
    window.dialogAnswer = drawsFile;
    const auto showError = [](const std::string& text) { std::cerr << text << '\n'; };

    int status = ExitOk;
    // The warning that not every number came out does not stop the load.
    if (!RunCommand(N2Click, *state, window, showError))
        return ExitError;
    for (const std::string& message : window.messages)
        if (message != NotAllNumbersMessage)
            status = ExitMessage;
    for (const std::string& name : commandNames) {
        window.messages.clear();
        if (!RunCommand(FindCliCommand(name)->run, *state, window, showError))
            return ExitError;
        if (!window.messages.empty())
            status = ExitMessage;
    }

    size_t shown = window.memo.size();
    while (shown > 0 && window.memo[shown - 1].empty())
        --shown;
    for (size_t i = 0; i < shown; ++i)
        std::cout << window.memo[i] << '\n';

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
