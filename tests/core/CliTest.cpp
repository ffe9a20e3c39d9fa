/*
 * Runs the command-line program from outside and checks what a caller gets from it: the exit
 * status, the printed text, the error text and the files left behind. Each test writes small draws
 * files, passes one argument string through the fixture's Run and compares the Result. Expected
 * texts are mostly exact, down to trailing spaces and empty lines, so a change of wording in the
 * program has to be made here too. The statuses tell outcomes apart: 0 for success, 1 when a
 * command could only show a message, 2 for an error that ends the batch, 64 for a wrong command
 * line. Files stay between the runs of one test, so a later run can overwrite an earlier one's
 * output.
 */
#include "support/TestSupport.h"

#include "archive/ReportFiles.h"
#include "commands/CommandTable.h"

#include <algorithm>
#include <vector>

namespace tarvelo::test {
namespace {

class CliTest : public InTempDir {
  protected:
    using Result = CliResult;

    // The runs of a test share this one path, so no test should give a file of its own the name
    // stderr.
    Result Run(const std::string& arguments) { return RunCli(arguments, dir / "stderr"); }
};

TEST_F(CliTest, OpensTheFileAndPrintsWhatMemo1Shows) {
    std::filesystem::create_directory("data");
    // Three draws numbered from 41. Forwards, 1 2 and 3 4 complete the four numbers at draw 42;
    // backwards from 43, number 1 is missing until draw 41. That gives the two coverage lines
    // below, and with no number missing the load has nothing to warn of.
    WriteFile("data/draws.txt", DrawsFile(2, 4, 41, {{1, 2}, {3, 4}, {2, 4}}));

    const Result result = Run("--grid grid.tsv data/draws.txt draws coverage");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Each command's text as it finished, an empty line between two.
    EXPECT_EQ(result.out, "Лотерея типа 2 из 4\n41  01 02 \n42  03 04 \n43  02 04 \n"
                          "\n"
                          "Выпали все 4 номеров с 41 по 42 тираж.\n"
                          "Выпали все 4 номеров с 43 до 41 тиража.\n");
    // Reports beside the draws file; the grid file where the program was started.
    EXPECT_TRUE(std::filesystem::exists("data/tyraji.txt"));
    // Neither draws nor coverage fills the table, yet --grid still writes it: 200 rows of three
    // empty cells, hence two tabs a row.
    std::string emptyGrid;
    for (int row = 0; row < 200; ++row)
        emptyGrid += "\t\t\n";
    EXPECT_EQ(ReadBytes("grid.tsv"), emptyGrid);

    // A single command gets no separator: the empty line stands between two texts, not after each.
    const Result listing = Run("data/draws.txt draws");
    EXPECT_EQ(listing.out, "Лотерея типа 2 из 4\n41  01 02 \n42  03 04 \n43  02 04 \n");

    // Writes over the grid.tsv of the first run. The table now has only its header and four rows,
    // least frequent first and equal counts by number: 1 and 3 came out once, 2 and 4 twice.
    const Result stats = Run("--grid grid.tsv data/draws.txt minimum");
    EXPECT_EQ(stats.status, 0);
    EXPECT_EQ(ReadBytes("grid.tsv"), "Номер\tКол. выпадений\n1\t1\n3\t1\n2\t2\n4\t2\n");
}

TEST_F(CliTest, ExitStatusTellsMessagesErrorsAndUsage) {
    // One draw of 2 from 9 leaves 3 to 9 undrawn, which is what sets off the warning expected in
    // the runs on this file.
    WriteFile("partial.txt", DrawsFile(2, 9, 1, {{1, 2}}));
    // Counting from 1, positions 7-8 of the second line hold 01 and positions 9-10 hold 10, above
    // the 9 of the header. The error text must name exactly that place.
    WriteFile("bad.txt", "02 09\r\n0001  0110 00\r\n");
    std::filesystem::create_directory("big");
    // The 201-draw file gets a directory of its own because reports go beside the draws file:
    // loads of partial.txt may leave a tyraji.txt here, and the check that a refused load writes
    // none would then mean nothing.
    WriteFile("big/big.txt", ReadBytes(DataFile("lotto-6-45-201.txt")));

    // The message comes twice, once from the load and once from coverage, and it is coverage's
    // that makes the status 1. Coverage prints no text, so the listing follows without an empty
    // line before it.
    const Result partial = Run("partial.txt coverage draws");
    EXPECT_EQ(partial.status, 1);
    EXPECT_EQ(partial.err, "Выпали не все числа диапазона!\nВыпали не все числа диапазона!\n");
    EXPECT_EQ(partial.out, "Лотерея типа 2 из 9\n1  01 02 \n");

    // The warning of the load alone is no stop; Memo1's 150 empty lines print nothing.
    const Result loadedOnly = Run("partial.txt");
    EXPECT_EQ(loadedOnly.status, 0);
    EXPECT_EQ(loadedOnly.err, "Выпали не все числа диапазона!\n");
    EXPECT_EQ(loadedOnly.out, "");
    // Nor does it count against a command after it that shows no message of its own.
    const Result afterWarning = Run("partial.txt draws");
    EXPECT_EQ(afterWarning.status, 0);
    EXPECT_EQ(afterWarning.err, "Выпали не все числа диапазона!\n");

    // An error ends the batch: the command after it never runs; what came before stays printed.
    const Result stopped = Run("--start x partial.txt draws backtest-minimum minimum");
    // A bad --start is not a usage error: the value is judged only when backtest-minimum needs it,
    // so draws has already printed and the status is 2, not 64.
    EXPECT_EQ(stopped.status, 2);
    EXPECT_EQ(stopped.err, "Выпали не все числа диапазона!\nВведите номер тиража!\n");
    EXPECT_EQ(stopped.out, "Лотерея типа 2 из 9\n1  01 02 \n");
    EXPECT_FALSE(std::filesystem::exists("result.txt"));

    // A file that can't be parsed ends the run at the load, so draws adds neither text nor a
    // message of its own.
    const Result bad = Run("bad.txt draws");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "Файл тиражей, строка 2, позиции 9-10: 2-е число тиража 10 вне допустимых "
                       "пределов 1..9.\n");
    EXPECT_EQ(bad.out, "");

    // Too many draws is a message, not an error: the batch goes on, draws finds no open file and
    // says so, and the status is 1 instead of 2.
    const Result big = Run("big/big.txt draws");
    EXPECT_EQ(big.status, 1);
    EXPECT_EQ(big.err, "Слишком много тиражей! Должно быть не более 200-т тиражей в файле!\n"
                       "Вы должны сначала открыть файл!\n");
    EXPECT_FALSE(std::filesystem::exists("big/tyraji.txt"));

    EXPECT_EQ(Run("missing.txt").status, 2);
    EXPECT_EQ(Run("partial.txt no-such-command").status, 64);
    EXPECT_EQ(Run("").status, 64);
}

TEST_F(CliTest, PrintsEveryCommandsTextInOrderUnlessQuiet) {
    WriteFile("draws.txt", DrawsFile(2, 4, 41, {{1, 2}, {3, 4}, {2, 4}}));
    const std::string listing = "Лотерея типа 2 из 4\n41  01 02 \n42  03 04 \n43  02 04 \n";
    const std::string coverage = "Выпали все 4 номеров с 41 по 42 тираж.\n"
                                 "Выпали все 4 номеров с 43 до 41 тиража.\n";

    // A command may be named twice; its text is printed again in its place, not merged with the
    // first.
    const Result both = Run("draws.txt coverage draws coverage");
    EXPECT_EQ(both.out, coverage + "\n" + listing + "\n" + coverage);

    // --quiet prints the messages and errors only.
    const Result quiet = Run("--quiet draws.txt draws backtest-minimum");
    EXPECT_EQ(quiet.status, 2);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "Введите номер тиража!\n");
}

TEST_F(CliTest, HelpSpeaksTheUsersWordsAndVersionNamesTheProgram) {
    const Result help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("global-staleness"), std::string::npos);
    EXPECT_NE(help.out.find("Глобальный анализ / Анализ по давности"), std::string::npos);
    EXPECT_NE(help.out.find("--grid ФАЙЛ"), std::string::npos);
    EXPECT_NE(help.out.find("Примеры:"), std::string::npos);
    // The search is case-sensitive and matches parts of words, so "Memo" also catches Memo1 and
    // "Button" any numbered button.
    for (const char* internal :
         {"Memo", "Edit1", "StringGrid", "Button", "TEXT", "Usage", "OPTIONS"})
        EXPECT_EQ(help.out.find(internal), std::string::npos) << internal;

    // The commands with their own command line are named, and each has its help in Russian.
    for (const char* own : {"import", "odds", "wheel", "export"}) {
        SCOPED_TRACE(own);
        // The line break, two spaces and the space after the name pin the command to the start of
        // a row in the list; a mention inside a sentence would not pass.
        EXPECT_NE(help.out.find(std::string("\n  ") + own + " "), std::string::npos);
        const Result ownHelp = Run(std::string(own) + " --help");
        EXPECT_EQ(ownHelp.status, 0) << ownHelp.err;
        EXPECT_NE(ownHelp.out.find(std::string("tarvelo-cli ") + own), std::string::npos);
        for (const char* english : {"TEXT", "Usage", "OPTIONS", "REQUIRED", "Positionals", "Print"})
            EXPECT_EQ(ownHelp.out.find(english), std::string::npos) << english;
    }
    EXPECT_NE(Run("import --help").out.find("--date-format ПОРЯДОК"), std::string::npos);

    const Result version = Run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tarvelo-cli 1.02\n");

    // No draws.txt exists in this test: status 64 instead of 2 shows that the options are judged
    // before the file is opened.
    const Result unknown = Run("--no-such-option draws.txt");
    EXPECT_EQ(unknown.status, 64);
    EXPECT_EQ(unknown.err,
              "Неизвестный параметр: --no-such-option.\nСправка: tarvelo-cli --help\n");
}

// Every row of the command table is reachable from the command line its way: a command after a
// draws file, or one with a command line of its own, never both; and the rows' reports are every
// report that the loader and import refuse to take the place of.
TEST_F(CliTest, EveryRowOfTheCommandTableIsReachableItsWay) {
    // The three draws hold every number from 1 to 9, so there is no missing-number warning to mix
    // with the exact error text compared below.
    WriteFile("draws.txt", "3 9\r\n1 1 2 3\r\n2 4 5 6\r\n3 7 8 9\r\n");
    const std::string help = Run("--help").out;
    for (const CommandRow& row : Commands()) {
        const std::string name(row.Name);
        SCOPED_TRACE(name);
        if (row.HasOwnCommandLine()) {
            EXPECT_NE(help.find("\n  " + name + " "), std::string::npos);
            EXPECT_EQ(Run(name + " --help").status, 0);
            EXPECT_EQ(Run("draws.txt " + name).err,
                      "Неизвестная команда: " + name + "\nСправка: tarvelo-cli --help\n");
        } else {
            ASSERT_NE(row.Run, nullptr);
            EXPECT_NE(help.find("\n  " + name + " "), std::string::npos);
            EXPECT_NE(help.find("«" + std::string(row.Caption) + "»"), std::string::npos);
            // Only the name being recognised is checked. A command may still fail here, for
            // instance for want of --start, and --runs 2 keeps the simulating ones short.
            EXPECT_EQ(Run("--runs 2 draws.txt " + name).err.find("Неизвестная команда"),
                      std::string::npos);
        }
    }
    std::vector<std::string_view> reports = CommandReports();
    std::vector<std::string_view> reserved(ReportFiles.begin(), ReportFiles.end());
    // Sorting both lists makes their order irrelevant, while a report missing from either side
    // still fails the comparison.
    std::sort(reports.begin(), reports.end());
    std::sort(reserved.begin(), reserved.end());
    EXPECT_EQ(reports, reserved);
}

// Every command line says what is wrong with it in the same words; CLI11's English never shows.
TEST_F(CliTest, UsageErrorsOfEveryCommandLineInRussian) {
    struct Case {
        const char* arguments;
        const char* error;
    };
    // The hint names the help of the command line that went wrong. A number out of range (--last
    // 300) is refused like a malformed one, and of several wrong words only --bonus is reported.
    const Case cases[] = {
        {"", "Не указан файл тиражей.\nСправка: tarvelo-cli --help\n"},
        {"--seed abc draws.txt",
         "Недопустимое значение параметра --seed.\nСправка: tarvelo-cli --help\n"},
        {"import", "Не указан файл результатов.\nСправка: tarvelo-cli import --help\n"},
        {"import results.csv", "Не указан файл тиражей.\nСправка: tarvelo-cli import --help\n"},
        {"import results.csv draws.txt --last 300",
         "Недопустимое значение параметра --last.\nСправка: tarvelo-cli import --help\n"},
        {"import results.csv draws.txt --date-format ydm",
         "Недопустимое значение параметра --date-format.\nСправка: tarvelo-cli import --help\n"},
        {"import results.csv draws.txt --numbers",
         "У параметра --numbers нет значения.\nСправка: tarvelo-cli import --help\n"},
        {"import results.csv draws.txt extra --bonus 7 --more",
         "Неизвестный параметр: --bonus.\nСправка: tarvelo-cli import --help\n"},
        {"odds --seed abc",
         "Недопустимое значение параметра --seed.\nСправка: tarvelo-cli odds --help\n"},
        {"odds --game", "У параметра --game нет значения.\nСправка: tarvelo-cli odds --help\n"},
        {"odds --bonus", "Неизвестный параметр: --bonus.\nСправка: tarvelo-cli odds --help\n"},
    };
    // None of the files named in the cases exists, so each error must come from the arguments
    // alone.
    for (const Case& c : cases) {
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, 64) << c.arguments;
        EXPECT_EQ(result.err, c.error) << c.arguments;
    }
}

TEST_F(CliTest, ChartDataWritesTheChartOfTheLastCommand) {
    std::filesystem::create_directory("data");
    WriteFile("data/draws.txt", DrawsFile(2, 4, 41, {{1, 2}, {3, 4}, {2, 4}}));

    // Beside the program's start directory, though the reports go beside the draws.
    const Result minimum = Run("--chart-data chart.tsv data/draws.txt minimum");
    // The band follows from D = 3, K = 2, N = 4: the mean is 3·2/4 = 1.5 and σ = √(3·½·½) ≈ 0.866,
    // so the upper edge is 3.23 and the lower, -0.23, becomes 0. Counts of 1 and 2 all lie inside,
    // and 5 % of four numbers rounds to 0.
    EXPECT_EQ(minimum.status, 0) << minimum.err;
    // D·K/N = 1.5, 2σ = 1.73..: the band is cut at 0 below.
    EXPECT_EQ(ReadBytes("chart.tsv"),
              "# Частоты номеров за 3 тиража (2 из 4)\n"
              "# Вне полосы 0 из 4 номеров. У честной лотереи случайно выходит за полосу около 5 % "
              "номеров (около 0).\n"
              "Номер\tВыпадений номера\tВне полосы\tОжидаемое D·K/N = 1.50\t"
              "Случай: D·K/N ± 2σ (низ)\tСлучай: D·K/N ± 2σ (верх)\n"
              "1\t1\t0\t1.5\t0\t3.232050807568877\n"
              "2\t2\t0\t1.5\t0\t3.232050807568877\n"
              "3\t1\t0\t1.5\t0\t3.232050807568877\n"
              "4\t2\t0\t1.5\t0\t3.232050807568877\n");

    // Only start 42 can be measured: 2 numbers catch 3 of 4 over draws 42 and 43.
    EXPECT_EQ(Run("--chart-data chart.tsv data/draws.txt global-minimum").status, 0);
    // The same chart file is written anew. Before draw 42 only 1 and 2 have come out, so the
    // forecast 3 4 catches both numbers of that draw, 100 %; at draw 43 one of two is caught, 50
    // %. The mean is the 75 looked for below.
    const std::string global = ReadBytes("chart.tsv");
    EXPECT_EQ(global.rfind("# Лучшая эффективность по начальному тиражу", 0), 0u) << global;
    EXPECT_NE(global.find("\n42\t75\t50\t"), std::string::npos) << global;
    EXPECT_NE(global.find("\n# Выбрано: тираж №42, 75.00 % при 2 номерах\t42\t75\n"),
              std::string::npos);

    // The bytes are kept to show that the refusal comes before anything is written over the draws.
    const std::string draws = ReadBytes("data/draws.txt");
    const Result ontoDraws = Run("--chart-data data/draws.txt data/draws.txt minimum");
    EXPECT_EQ(ontoDraws.status, 64);
    EXPECT_EQ(ontoDraws.err, "Файл данных графика \"data/draws.txt\" - это файл тиражей: данные "
                             "графика заменили бы его.\n");
    EXPECT_EQ(ReadBytes("data/draws.txt"), draws);

    // A path that can't be written is an error of the run, 2, unlike the clash above, which is a
    // usage error.
    const Result unwritable = Run("--chart-data no-such-dir/chart.tsv data/draws.txt minimum");
    EXPECT_EQ(unwritable.status, 2);
    EXPECT_NE(unwritable.err.find("no-such-dir/chart.tsv"), std::string::npos) << unwritable.err;
}

struct NamedCommand {
    const char* name;
    const char* firstLine; // of what Memo1 shows after it
};

// Each name runs its own button: the first line of its text tells which.
TEST_F(CliTest, EachNameRunsItsCommand) {
    WriteFile("draws.txt", ReadBytes(DataFile("lotto-6-45.txt")));
    // The figures depend on the data file and on --start 150, both ends included: draws 150 to 200
    // are 51, so 15.69% at size 1 is 8 hits in 51. The global commands choose their own start:
    // 33.33% from draw 198 is one hit in three draws.
    const NamedCommand commands[] = {
        {"draws", "Лотерея типа 6 из 45"},
        {"coverage", "Выпали все 45 номеров с 1 по 31 тираж."},
        {"minimum", "После 200 тиражей лотереи типа 6 из 45 номера по минимуму выпадений "
                    "расположены:"},
        {"maximum", "После 200 тиражей лотереи типа 6 из 45 номера по максимуму выпадений "
                    "расположены:"},
        {"staleness", "После 200 тиражей лотереи типа 6 из 45 номера по давности выпадений "
                      "расположены:"},
        {"backtest-minimum",
         "Максимальная эффективность прогноза по минимуму 15.69% достигается при 1 "
         "номерах прогноза"},
        {"backtest-maximum",
         "Максимальная эффективность прогноза по максимуму 17.65% достигается при 3 "
         "номерах прогноза"},
        {"backtest-staleness",
         "Максимальная эффективность прогноза по давности 13.45% достигается при 43 "
         "номерах прогноза"},
        {"global-minimum",
         "Максимальная эффективность прогноза по минимуму 33.33% достигается при 1 "
         "номерах прогноза. Начало прогноза с тиража №198"},
        {"global-maximum",
         "Максимальная эффективность прогноза по максимуму 50.00% достигается при 2 "
         "номерах прогноза. Начало прогноза с тиража №199"},
        {"global-staleness",
         "Максимальная эффективность прогноза по давности 17.65% достигается при 17 "
         "номерах прогноза. Начало прогноза с тиража №199"},
        {"combination", "Кобинационный прогноз на 201 тираж по трем параметрам с использованием "
                        "предыдущего тиража. Всего чисел - 24."},
    };
    for (const NamedCommand& command : commands) {
        const Result result = Run(std::string("--start 150 draws.txt ") + command.name);
        EXPECT_EQ(result.status, 0) << command.name << ": " << result.err;
        // If the output has no line break, find gives npos and substr takes the whole text, so a
        // one-line answer is compared too.
        EXPECT_EQ(result.out.substr(0, result.out.find('\n')), command.firstLine) << command.name;
    }
}

TEST_F(CliTest, ChecksTakeRunsSeedAndNull) {
    WriteFile("draws.txt", ReadBytes(DataFile("lotto-5-36.txt")));
    // The order matters: significance judges an analysis made earlier in the same run, here
    // global-maximum. Without one it only shows a message, as the run on the bare file below
    // expects.
    const std::string check = "--runs 20 --seed 3 draws.txt global-maximum significance";
    const Result first = Run(check);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("Случайных историй - 20, зерно - 3\n"), std::string::npos);
    EXPECT_NE(first.out.rfind("\nВывод: "), std::string::npos);
    // With a fixed seed the random histories repeat, so a second run must print the same text to
    // the last character.
    EXPECT_EQ(Run(check).out, first.out);
    const Result shuffled = Run("--null shuffled " + check);
    EXPECT_NE(shuffled.out.find("Нулевая гипотеза: те же тиражи в случайном порядке"),
              std::string::npos);
    // That null keeps the frequencies: its verdict speaks of the order alone.
    EXPECT_NE(shuffled.out.rfind("\nВывод: порядок тиражей"), std::string::npos);

    const Result nothing = Run("draws.txt significance");
    EXPECT_EQ(nothing.status, 1);
    EXPECT_TRUE(nothing.err.starts_with("С момента открытия файла не выполнялся"));

    const Result replay = Run("--grid grid.tsv draws.txt walk-forward");
    EXPECT_EQ(replay.status, 0);
    EXPECT_TRUE(ReadBytes("grid.tsv").starts_with("Тираж\tКол. номеров\tПопадания\tОжидание\n4\t"));

    // Unlike --start, these values are checked with the command line, both for form (x) and for
    // range (0), so the status is 64.
    for (const char* usage : {"--runs 0 draws.txt", "--runs x draws.txt", "--null odd draws.txt"})
        EXPECT_EQ(Run(usage).status, 64) << usage;
}

} // namespace
} // namespace tarvelo::test
