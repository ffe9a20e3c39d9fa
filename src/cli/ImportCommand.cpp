#include "cli/ImportCommand.h"

#include "archive/AppState.h"
#include "archive/Loader.h"
#include "archive/Messages.h"
#include "cli/CliWindow.h"
#include "import/Import.h"
#include "import/ImportChoices.h"
#include "textio/TextFile.h"
#include "window/Command.h"
#include "window/CommandError.h"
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
    ImportSettings Settings;
    ImportPlan Plan;
    bool Planned = false;
};

void RunImport(ImportJob& job, AppState& state, Window& window) {
    job.Plan = PlanImport(ReadFileBytes(job.Source, MaxSourceBytes), job.Settings);
    job.Planned = true;
    if (!job.Plan.Ok())
        throw CommandError(job.Plan.Error);
    WriteImportedDraws(job.Plan, job.Source, job.Target);
    for (const std::string& line : ImportSummary(job.Plan))
        std::cout << line << '\n';
    if (job.Plan.OrderGuessed)
        std::cout << "Порядок задаётся параметром --order.\n";
    std::cout << "Записан файл тиражей " << job.Target << ".\n";
    std::cout.flush();
    OpenDrawsFile(state, window, job.Target);
}

// The keys of a choice for CLI11's check.
template <typename T> std::vector<std::string> Keys(std::span<const ImportChoice<T>> choices) {
    std::vector<std::string> keys;
    for (const auto& choice : choices)
        keys.emplace_back(choice.Key);
    return keys;
}

} // namespace

int RunImportCommand(int argc, char** argv) {
    CLI::App app{"tarvelo-cli import: turns a publisher's result file (CSV, semicolon- or "
                 "tab-separated text) into a draws file and opens it as \"Открыть\" does."};
    app.footer("Exit status: 0 imported and opened; 1 the load stopped at a message box; 2 the "
               "import was refused or failed; 64 usage error.");
    ImportJob job;
    std::string order = "auto";
    std::string dateOrder = "auto";
    std::string encoding;
    std::string delimiter;
    std::string header;
    app.add_option("SOURCE", job.Source, "the result file to import")->required();
    app.add_option("DRAWS_FILE", job.Target, "the draws file to write")->required();
    app.add_option("--numbers", job.Settings.Numbers,
                   "main-number columns: 1-based numbers or header names, ranges (3-8), and "
                   "COLUMN:I-J for the I-th to J-th numbers in one cell (2:1-5)");
    app.add_option("--n", job.Settings.N, "the game's highest number (default: the largest seen)")
        ->check(CLI::Range(1, 80));
    app.add_option("--last", job.Settings.Last, "how many of the latest draws to take")
        ->check(CLI::Range(1, ImportWindow));
    app.add_option("--until", job.Settings.Until, "take the draws up to this date");
    app.add_option("--order", order, ChoiceKeys<DrawOrder>(OrderChoices))
        ->check(CLI::IsMember(Keys<DrawOrder>(OrderChoices)));
    app.add_option("--date-format", dateOrder, ChoiceKeys<DateOrder>(DateOrderChoices))
        ->check(CLI::IsMember(Keys<DateOrder>(DateOrderChoices)));
    app.add_option("--encoding", encoding, ChoiceKeys<SourceEncoding>(EncodingChoices))
        ->check(CLI::IsMember(Keys<SourceEncoding>(EncodingChoices)));
    app.add_option("--delimiter", delimiter, ChoiceKeys<char>(DelimiterChoices))
        ->check(CLI::IsMember(Keys<char>(DelimiterChoices)));
    app.add_option("--header", header,
                   ChoiceKeys<bool>(HeaderChoices) + ": whether line 1 names the columns")
        ->check(CLI::IsMember(Keys<bool>(HeaderChoices)));
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int rc = app.exit(error);
        return rc == 0 ? 0 : ExitUsage;
    }

    job.Settings.Order = *ChoiceByKey<DrawOrder>(OrderChoices, order);
    job.Settings.Dates = *ChoiceByKey<DateOrder>(DateOrderChoices, dateOrder);
    if (!encoding.empty())
        job.Settings.Read.Encoding = ChoiceByKey<SourceEncoding>(EncodingChoices, encoding);
    if (!delimiter.empty())
        job.Settings.Read.Delimiter = ChoiceByKey<char>(DelimiterChoices, delimiter);
    if (!header.empty())
        job.Settings.Read.Header = ChoiceByKey<bool>(HeaderChoices, header);

    auto state = std::make_unique<AppState>();
    CliImportWindow window;
    const bool done =
        RunCommand([&] { RunImport(job, *state, window); },
                   [&](const std::string& text) {
                       // What was found so far helps to choose the hints.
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
                   });
    if (!done)
        return ExitError;
    for (const std::string& message : window.messages)
        if (message != NotAllNumbersMessage)
            return ExitMessage;
    return ExitOk;
}

} // namespace tarvelo
