// tarvelo-cli: runs the commands of the main window without a window, for scripts and tests.
#include "archive/AppState.h"
#include "archive/Loader.h"
#include "archive/Messages.h"
#include "cli/CheckCommands.h"
#include "cli/CommandTable.h"
#include "cli/ImportCommand.h"
#include "textio/Messages.h"
#include "textio/TextFile.h"
#include "window/Command.h"
#include "window/CommandError.h"
#include "window/RecordingWindow.h"

#include <CLI/CLI.hpp>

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

// The folder of the grid file, held open from the start: the load changes the current directory,
// and the folder's path may be longer than the system allows in full or already deleted.
class GridTarget {
  public:
    explicit GridTarget(std::string path) : path_(std::move(path)) {
        const std::filesystem::path given(path_);
        const std::string folder = given.has_parent_path() ? given.parent_path().string() : ".";
        dirFd_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        openError_ = dirFd_ < 0 ? errno : 0;
        name_ = given.filename().string();
    }
    ~GridTarget() {
        if (dirFd_ >= 0)
            ::close(dirFd_);
    }
    GridTarget(const GridTarget&) = delete;
    GridTarget& operator=(const GridTarget&) = delete;

    // The grid file would replace the draws file.
    bool IsFile(const std::string& other) const {
        struct stat grid {};
        struct stat draws {};
        return dirFd_ >= 0 && ::fstatat(dirFd_, name_.c_str(), &grid, 0) == 0 &&
               ::stat(other.c_str(), &draws) == 0 && grid.st_dev == draws.st_dev &&
               grid.st_ino == draws.st_ino;
    }

    void Write(const RecordingWindow& window) const {
        if (openError_ != 0)
            throw CommandError("Не удаётся записать файл " + QuoteForMessage(path_) + ": " +
                               SystemReason(openError_) + ".");
        std::string text;
        for (int row = 0; row < window.rowCount; ++row) {
            for (int column = 0; column < window.colCount; ++column) {
                if (column > 0)
                    text += '\t';
                text += window.Cell(column, row);
            }
            text += '\n';
        }
        FileReplacement file(name_, dirFd_, path_);
        file.Stage(text);
        file.Commit();
    }

  private:
    std::string path_;
    std::string name_;
    int dirFd_ = -1;
    int openError_ = 0;
};

// A failed write of the output is an error like any other: the caller would otherwise take a
// cut-short text for the whole.
int CheckOutput(int status) {
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int error = errno;
        std::cerr << "Не удаётся записать стандартный вывод: "
                  << (error != 0 ? SystemReason(error) : "ошибка записи") << ".\n";
        status = ExitError;
    }
    if (std::fflush(stderr) != 0 || std::ferror(stderr))
        status = ExitError;
    return status;
}

int Run(int argc, char** argv) {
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
    CheckSettings checks;
    std::string null = "fair";
    app.add_option("--runs", checks.Runs, "simulated histories of `significance` (default 1000)")
        ->check(CLI::Range(1, CheckSettings::MaxRuns));
    app.add_option("--seed", checks.Seed, "seed of the simulated histories (default 1)");
    app.add_option("--null", null,
                   "what `significance` simulates: fair draws, or the real draws "
                   "shuffled (default fair)")
        ->check(CLI::IsMember({"fair", "shuffled"}));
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

    checks.Shuffled = null == "shuffled";
    SetCliCheckSettings(checks);

    std::optional<GridTarget> grid;
    if (!gridFile.empty()) {
        grid.emplace(gridFile);
        if (grid->IsFile(drawsFile)) {
            std::cerr << "Файл таблицы " << QuoteForMessage(gridFile)
                      << " - это файл тиражей: таблица заменила бы его.\n";
            return ExitUsage;
        }
    }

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

    // A failure here ends the run through main's handler, with status 2.
    if (grid)
        grid->Write(window);
    return status;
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
