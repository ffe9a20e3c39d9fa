/*
 * Fits a popularity model to the winner counts of past draws, rates tickets by it and writes the
 * outcome as a report, with an optional grid and saved model. RunPopularityCommand parses the
 * options into a PopularityLine, settles the game profile and the kind of source, then hands over
 * to RunPopularity. That function opens and checks the outputs, reads the input, fits, rates and
 * writes, in that order. Mistakes found before it starts end with ExitUsage, a failure inside it
 * with ExitError.
 */
#include "cli/PopularityCommand.h"

#include "base/CommandError.h"
#include "cli/CliWindow.h"
#include "cli/TicketsCommand.h"
#include "cli/UsageError.h"
#include "history/History.h"
#include "history/HistoryWinners.h"
#include "import/Import.h"
#include "popularity/Messages.h"
#include "popularity/Popularity.h"
#include "popularity/SavedModel.h"
#include "popularity/WinnerHistory.h"
#include "textio/TextFile.h"
#include "tickets/Game.h"
#include "window/Command.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace tarvelo {

namespace {

inline constexpr std::string_view PopularityReportName = "populyarnost.txt";

std::string PopularityHelp() {
    return "tarvelo-cli popularity — насколько популярны у игроков выпавшие комбинации, по числу\n"
           "победителей в каждом разряде; проверка модели на последних тиражах и популярность\n"
           "билетов. Шансы выигрыша от выбора чисел не зависят: модель говорит только о деньгах\n"
           "в разрядах с общим фондом.\n"
           "\n"
           "Запуск: tarvelo-cli popularity РЕЗУЛЬТАТЫ [ПАРАМЕТРЫ]\n"
           "        tarvelo-cli popularity ИСТОРИЯ --game ИГРА [ПАРАМЕТРЫ]\n"
           "\n"
           "РЕЗУЛЬТАТЫ — файл результатов с числом победителей по разрядам; ИСТОРИЯ — история\n"
           "тиражей (tarvelo-cli import --history), в которую импортирован такой файл. Отчёт\n"
           "печатается и пишется в populyarnost.txt рядом с ним.\n"
           "\n"
           "Параметры:\n"
           "  --game ИГРА           профиль игры (TOML; файл или имя установленного профиля):\n"
           "                        у истории его категории — разряды источника по порядку;\n"
           "                        сохранённая модель — модель этой игры\n"
           "  --history-game ИГРА   игра истории (по умолчанию — её единственная игра)\n"
           "  --holdout ДОЛЯ        доля последних тиражей для проверки (0.3)\n"
           "  --save МОДЕЛЬ         записать подогнанную модель (TOML) для odds, tickets и\n"
           "                        history-tickets (--popularity МОДЕЛЬ)\n"
           "  --grid ФАЙЛ           по строке на проверочный тираж: тираж, дата, наблюдаемое и\n"
           "                        предсказанное число победителей каждого разряда\n"
           "  --tickets ФАЙЛ        билеты-кандидаты, по одному в строке («1 2 3 4 5 + 6»)\n"
           "  --random ЧИСЛО        без --tickets: столько случайных билетов (1000)\n"
           "  --price ЦЕНА          цена билета, для сравнения с долей организатора\n"
           "  -h, --help            показать эту справку\n";
}

// The first name must equal the one AddPopularityOptions registers, since a missing argument is
// looked up by it to get its Russian wording.
constexpr ArgumentName PopularityArguments[] = {{"RESULTS", "файл результатов"}};

// Windows-1251 with CR LF, as every report.
void AddLines(TextFileWriter& out, const std::string& text) {
    // The min turns "no more line feeds" into the end of the text. "a\n\nb" gives "a", an empty
    // line and "b"; a line feed at the very end adds no extra empty line, because the loop stops
    // once at reaches the size.
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        out.WriteLine(std::string_view(text).substr(at, end - at));
        at = end + 1;
    }
}

// The command line as given.
struct PopularityLine {
    std::string Source, Grid, TicketsFile, GameFile, HistoryGame, SaveFile;
    // The help text quotes 0.3 and 1000 as the defaults, so the two places change together.
    double Holdout = 0.3, Price = 0;
    int Random = 1000;
};

// The parser keeps references into line and fills them when it parses, so line must outlive that
// call.
void AddPopularityOptions(CLI::App& app, PopularityLine& line) {
    app.add_option("RESULTS", line.Source)->required();
    app.add_option("--game", line.GameFile);
    app.add_option("--history-game", line.HistoryGame);
    app.add_option("--holdout", line.Holdout);
    app.add_option("--grid", line.Grid);
    app.add_option("--save", line.SaveFile);
    app.add_option("--tickets", line.TicketsFile);
    // Zero or a negative count is refused while parsing, as a usage error, before any file is
    // read.
    app.add_option("--random", line.Random)->check(CLI::Range(1, 100000));
    app.add_option("--price", line.Price)->check(CLI::NonNegativeNumber);
}

// The winners of the results file or of the history; a profile must be the data's game, as it
// names the game the model is saved for.
WinnerHistory ReadWinners(const PopularityLine& line, bool fromHistory,
                          const std::optional<GameProfile>& profile) {
    // The profile is dereferenced for a history without a test: RunPopularityCommand has already
    // refused a history given without --game.
    WinnerHistory history =
        fromHistory ? ReadHistoryWinners(line.Source, line.HistoryGame, *profile)
                    : ReadWinnerHistory(ReadFileBytes(line.Source, MaxSourceBytes), line.Source);
    // A profile with no second field counts as 0 there. A game of 5 of 36 + 1 of 4 against data of
    // 5 of 36 alone compares 4 with 0 and is refused. A results file read without --game skips the
    // comparison.
    if (profile && (profile->K != history.K || profile->N != history.N ||
                    (profile->HasSecond() ? profile->N2 : 0) != history.SecondN))
        throw CommandError(popularity_messages::OtherGame(
            line.GameFile, popularity_messages::MatrixText(history.K, history.N, history.SecondN)));
    return history;
}

void RunPopularity(const PopularityLine& line, bool fromHistory) {
    const std::vector<NamedInput> inputs = {
        {line.Source, popularity_messages::ResultsFileRole},
        {line.TicketsFile, popularity_messages::CandidatesFileRole},
        {line.GameFile, popularity_messages::ProfileFileRole}};
    // A source given as a bare file name has an empty parent path, so the report then lands in the
    // current folder.
    TextFileWriter report(
        (std::filesystem::path(line.Source).parent_path() / PopularityReportName).string());
    std::unique_ptr<TextFileWriter> table;
    if (!line.Grid.empty())
        table = std::make_unique<TextFileWriter>(line.Grid);
    // Both optional outputs stay null when their option is absent; the loop below and the writing
    // steps test for that.
    std::unique_ptr<FileReplacement> saved;
    if (!line.SaveFile.empty())
        saved = std::make_unique<FileReplacement>(line.SaveFile);
    // Refused before the fit: nothing is written over an input, and no fit is wasted.
    for (FileReplacement* out : {&report.File(), table ? &table->File() : nullptr, saved.get()})
        if (out) {
            RefuseOutputOverInputs(*out, inputs);
            out->Check();
        }
    std::optional<GameProfile> profile;
    if (!line.GameFile.empty())
        profile = LoadGameProfile(line.GameFile);
    // The profile has to be loaded by now, as ReadWinners compares the data with it and a history
    // cannot be read without it.
    const PopularityModel model =
        FitPopularity(ReadWinners(line, fromHistory, profile), line.Holdout);
    // Both ways take the history kept in the model, so the candidates belong to the same game the
    // model was fitted to.
    const auto candidates = line.TicketsFile.empty()
                                ? RandomCandidates(model.History, line.Random, 1)
                                : ParseCandidates(model.History, ReadFileBytes(line.TicketsFile));
    const std::string text = PopularityReport(model, RateTickets(model, candidates), line.Price);
    AddLines(report, text);
    // The report is staged before the other two outputs are committed, and committed after them.
    // An exception while it is staged leaves the grid and the model uncommitted, and one while
    // they are written leaves the report uncommitted.
    report.Stage();
    if (table) {
        AddLines(*table, PopularityGrid(model));
        table->Stage();
        table->Commit();
    }
    if (saved) {
        // Without --game the model is saved under an empty game name.
        saved->Stage(PopularityModelText(SavePopularity(model, profile ? profile->Name : "")));
        saved->Commit();
    }
    report.Commit();
    // Printed only after the last commit, so text on standard output means that the files were
    // written.
    std::cout << text;
    std::cout.flush();
}

} // namespace

int RunPopularityCommand(int argc, char** argv) {
    CLI::App app{"", "tarvelo-cli popularity"};
    // Replaces the parser's generated help as a whole, so a new option has to be added to
    // PopularityHelp by hand as well.
    app.formatter_fn(
        [](const CLI::App*, const std::string&, CLI::AppFormatMode) { return PopularityHelp(); });
    app.set_help_flag("-h,--help");
    PopularityLine line;
    AddPopularityOptions(app, line);
    if (const auto status =
            ParseOrUsage(app, argc, argv, "tarvelo-cli popularity", PopularityArguments))
        return *status;
    // Rewrites GameFile in place from a profile's name to its file; the later load and the check
    // of outputs against inputs both use the result.
    if (!line.GameFile.empty() && !ResolveGameArgument(line.GameFile))
        return ExitUsage;
    // The content of the source is looked at only after parsing has succeeded, and the answer is
    // passed on so that RunPopularity need not ask again.
    const bool fromHistory = IsHistoryFile(line.Source);
    if (fromHistory && line.GameFile.empty()) {
        std::cerr << "Для истории тиражей нужен профиль игры (--game): по нему разряды "
                     "источника становятся категориями призов.\n";
        return ExitUsage;
    }
    const bool done = RunCommand([&] { RunPopularity(line, fromHistory); },
                                 [](const std::string& text) { std::cerr << text << '\n'; });
    return done ? ExitOk : ExitError;
}

} // namespace tarvelo
