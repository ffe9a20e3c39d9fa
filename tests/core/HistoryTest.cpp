#include "history/History.h"
#include "base/TaskControl.h"
#include "history/HistoryTickets.h"
#include "history/Messages.h"

#include "archive/Loader.h"
#include "base/NumberFormat.h"
#include "base/PValue.h"
#include "charts/ChartData.h"
#include "history/HistoryRandomness.h"
#include "history/Messages.h"
#include "support/TestSupport.h"
#include "tickets/TicketsCommands.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace tarvelo::test {
namespace {

class HistoryTest : public InTempDir {
  protected:
    CliResult Run(const std::string& arguments) { return RunCli(arguments, dir / "stderr"); }

    // The first `rows` data rows of a real result file, its header kept.
    std::string Cut(const std::string& name, size_t rows) {
        const std::string bytes = ReadBytes(DataFile("import/" + name));
        size_t at = 0;
        for (size_t line = 0; line <= rows && at != std::string::npos; ++line)
            at = bytes.find('\n', at == 0 && line == 0 ? 0 : at + 1);
        return bytes.substr(0, at == std::string::npos ? bytes.size() : at + 1);
    }

    // One integer an SQL query gives on the store.
    static long long Query(const std::string& store, const std::string& sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        const long long value =
            sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return value;
    }

    static void Exec(const std::string& store, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
    }

    static std::string Counts(long long added, long long present, long long refused) {
        return "Тиражей добавлено: " + std::to_string(added) +
               ", уже были в истории: " + std::to_string(present) +
               ", отвергнуто: " + std::to_string(refused) + ".\n";
    }
};

TEST_F(HistoryTest, KeepsEveryDrawAndAddsOnlyTheNewOnesOfANewerDownload) {
    WriteFile("older.csv", Cut("01-ca-bclc-649.csv", 3000));
    const CliResult first = Run("import older.csv --history h.tarvelo");
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find(Counts(3000, 0, 0)), std::string::npos) << first.out;

    // The whole file, downloaded later: the 3,000 are there already.
    const std::string whole = "'" + DataFile("import/01-ca-bclc-649.csv") + "'";
    const CliResult newer = Run("import " + whole + " --history h.tarvelo");
    ASSERT_EQ(newer.status, 0) << newer.err;
    EXPECT_NE(newer.out.find(Counts(757, 3000, 0)), std::string::npos) << newer.out;
    const std::string before = ReadBytes("h.tarvelo");
    const CliResult again = Run("import " + whole + " --history h.tarvelo");
    // Nothing new: not a byte of the store changes.
    EXPECT_TRUE(ReadBytes("h.tarvelo") == before);
    EXPECT_NE(again.out.find(Counts(0, 3757, 0)), std::string::npos) << again.out;

    EXPECT_EQ(Query("h.tarvelo", "SELECT count(*) FROM draws"), 3757);
    // What the player has, in his words; the times of import vary.
    const CliResult info = Run("history-info h.tarvelo");
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_EQ(
        std::regex_replace(info.out, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d"), "T"),
        "История h.tarvelo (схема 1).\n"
        "Игра 6 из 49:\n"
        "  6 из 49, с 1982-06-12 по 2019-05-08: 3757 тиражей, 74 дополнительных.\n"
        "Импортированные файлы:\n"
        "  older.csv, T UTC: добавлено тиражей: 3000.\n"
        "  01-ca-bclc-649.csv, T UTC: добавлено тиражей: 757.\n");
    // The 74 extra draws share their draw's id and day.
    EXPECT_EQ(Query("h.tarvelo", "SELECT count(*) FROM draws WHERE extra > 0"), 74);
    EXPECT_EQ(Query("h.tarvelo", "SELECT count(DISTINCT source) FROM draws"), 2);
    EXPECT_EQ(Query("h.tarvelo", "SELECT line FROM draws WHERE draw_id = '3683'"), 3758);
    EXPECT_EQ(Query("h.tarvelo", "PRAGMA user_version"), HistorySchemaVersion);
    EXPECT_EQ(Query("h.tarvelo", "SELECT count(*) FROM epochs WHERE valid_from = '1982-06-12' "
                                 "AND valid_until = '2019-05-08' AND k = 6 AND n = 49"),
              1);
}

TEST_F(HistoryTest, KeepsTheSecondFieldAndThePrizesPaidPerTier) {
    const CliResult pb = Run("import '" + DataFile("import/04-us-ny-powerball.csv") +
                             "' --history h.tarvelo --numbers 2:1-5 --second-numbers 2:6-6");
    ASSERT_EQ(pb.status, 0) << pb.err;
    EXPECT_NE(pb.out.find("Игра 5 из 69 + 1 из 39 записана"), std::string::npos) << pb.out;
    // "07/11/2026","08 10 14 45 59 05": the main numbers in the source's order, the ball apart.
    EXPECT_EQ(Query("h.tarvelo", "SELECT count(*) FROM draws WHERE date = '2026-07-11' AND "
                                 "main = '8 10 14 45 59' AND second = '5' AND draw_id IS NULL"),
              1);

    const CliResult fr =
        Run("import '" + DataFile("import/03-fr-fdj-loto.csv") + "' --history h.tarvelo --game fr");
    ASSERT_EQ(fr.status, 0) << fr.err;
    // 25033;LUNDI;17/03/2025;...;16;32;26;9;20;...;0;5000000,00;0;125878,10;66;2372,70
    const std::string draw = "(SELECT id FROM draws WHERE date = '2025-03-17' AND main = "
                             "'16 32 26 9 20')";
    EXPECT_EQ(Query("h.tarvelo", "SELECT winners FROM results WHERE tier = 3 AND draw = " + draw),
              66);
    EXPECT_EQ(Query("h.tarvelo",
                    "SELECT prize = '2372.70' FROM results WHERE tier = 3 AND draw = " + draw),
              1);
    EXPECT_EQ(Query("h.tarvelo", "SELECT count(*) FROM results WHERE draw = " + draw), 9);
    EXPECT_EQ(Query("h.tarvelo", "SELECT drawn_order FROM sources WHERE file LIKE '03-%'"), 1);
}

// Powerball's rules changed on 2015-10-07: the old rules imported first with their highest
// numbers, the whole file then adds the newer draws alone, as an epoch of their own.
TEST_F(HistoryTest, ARuleChangeMakesAnEpochOfTheNewDrawsAlone) {
    const std::string pb = "import '" + DataFile("import/04-us-ny-powerball.csv") +
                           "' --history pb.tarvelo --numbers 2:1-5 --second-numbers 2:6-6";
    const CliResult old = Run(pb + " --n 59 --second-n 39 --until 10/06/2015");
    ASSERT_EQ(old.status, 0) << old.err;
    EXPECT_NE(old.out.find(Counts(591, 0, 0)), std::string::npos) << old.out;
    const CliResult all = Run(pb);
    ASSERT_EQ(all.status, 0) << all.err;
    EXPECT_NE(all.out.find(Counts(1374, 591, 0)), std::string::npos) << all.out;
    EXPECT_EQ(Query("pb.tarvelo", "SELECT count(*) FROM epochs WHERE k = 5 AND n = 59 AND "
                                  "second_n = 39 AND valid_until = '2015-10-03'"),
              1);
    EXPECT_EQ(Query("pb.tarvelo", "SELECT count(*) FROM epochs WHERE k = 5 AND n = 69 AND "
                                  "second_n = 26 AND valid_from = '2015-10-07'"),
              1);
    EXPECT_EQ(Run("pb.tarvelo draws").out.rfind("Лотерея типа 5 из 69\n1  05 17 41 64 69 \n", 0),
              0u);
}

TEST_F(HistoryTest, RefusesAConflictingFileWholeNamingBothRows) {
    WriteFile("a.csv", "Дата;Шар 1;Шар 2;Шар 3\n01.02.2024;1;2;3\n08.02.2024;4;5;6\n");
    ASSERT_EQ(Run("import a.csv --history h.tarvelo").status, 0);
    const std::string before = ReadBytes("h.tarvelo");

    // One new draw and the draw of 08.02 with another number.
    WriteFile("b.csv", "Дата;Шар 1;Шар 2;Шар 3\n01.02.2024;1;2;3\n08.02.2024;4;5;7\n"
                       "15.02.2024;7;8;9\n");
    const CliResult refused = Run("import b.csv --history h.tarvelo");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("Тираж 2024-02-08 уже есть в истории с другими числами: 4 5 6 "
                               "(файл \"a.csv\", строка 3), а в импортируемом файле — 4 5 7 "
                               "(файл \"b.csv\", строка 3). Из файла ничего не записано."),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find(Counts(0, 1, 1)), std::string::npos) << refused.err;
    EXPECT_TRUE(ReadBytes("h.tarvelo") == before);
}

TEST_F(HistoryTest, RefusesAFileThatIsNoHistoryOfOursAndLeavesItAlone) {
    WriteFile("a.csv", "Дата;Шар 1;Шар 2\n01.02.2024;1;2\n");
    WriteFile("notes.txt", "мои заметки\n");
    Exec("other.db", "CREATE TABLE t(x); INSERT INTO t VALUES(1)");
    Exec("newer.tarvelo", "PRAGMA application_id = " + std::to_string(HistoryApplicationId) +
                              "; PRAGMA user_version = 99; CREATE TABLE t(x)");
    WriteFile("empty.tarvelo", "");
    for (const char* name : {"notes.txt", "other.db", "newer.tarvelo", "empty.tarvelo"}) {
        SCOPED_TRACE(name);
        const std::string before = ReadBytes(name);
        const CliResult result = Run(std::string("import a.csv --history ") + name);
        EXPECT_EQ(result.status, 2);
        const std::string expected =
            std::string(name) == "newer.tarvelo"
                ? "записана более новой версией Tarvelo (схема 99, эта версия знает схемы до 1)"
                : "— не история тиражей Tarvelo: он не изменён.";
        EXPECT_NE(result.err.find(expected), std::string::npos) << result.err;
        EXPECT_TRUE(ReadBytes(name) == before);
        // Nor is it opened in place of a draws file as one.
        EXPECT_EQ(IsHistoryFile(name), std::string(name) == "newer.tarvelo");
    }
    // A store of ours cut short says so, for an import and an opening alike.
    ASSERT_EQ(Run("import a.csv --history whole.tarvelo").status, 0);
    WriteFile("cut.tarvelo", ReadBytes("whole.tarvelo").substr(0, 200));
    EXPECT_NE(Run("import a.csv --history cut.tarvelo").err.find("файл истории повреждён"),
              std::string::npos);
    EXPECT_NE(Run("cut.tarvelo draws").err.find("файл истории повреждён"), std::string::npos);
    std::filesystem::remove("whole.tarvelo");
    std::filesystem::remove("cut.tarvelo");

    // A history named as a report would be replaced by it at its first opening.
    for (const char* name : {"comb.txt", "Result.TXT", "op.set", "help.txt"}) {
        SCOPED_TRACE(name);
        const CliResult result = Run(std::string("import a.csv --history ") + name);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find("Историю тиражей нельзя назвать"), std::string::npos)
            << result.err;
        EXPECT_FALSE(std::filesystem::exists(name));
    }

    // A refused import leaves no new store behind, nor its staging file.
    WriteFile("zero.csv", "Шар 1;Шар 2\n0;1\n");
    EXPECT_EQ(Run("import zero.csv --history new.tarvelo").status, 2);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                            std::filesystem::directory_iterator()),
              7);
    EXPECT_FALSE(std::filesystem::exists("new.tarvelo"));
}

// A file size limit stands in for a full disk: the import fails part-way through its writes.
TEST_F(HistoryTest, AFullDiskLeavesTheStoreAsItWasAndMakesNoNewOne) {
    WriteFile("small.csv", Cut("01-ca-bclc-649.csv", 100));
    ASSERT_EQ(Run("import small.csv --history h.tarvelo").status, 0);
    const std::string before = ReadBytes("h.tarvelo");
    for (const char* target : {"h.tarvelo", "new.tarvelo"}) {
        SCOPED_TRACE(target);
        // 100 or 200 KiB, as the shell counts blocks: above the small store, below the whole.
        const std::string command = "ulimit -f 200 && '" + std::string(TARVELO_CLI_PATH) +
                                    "' import '" + DataFile("import/01-ca-bclc-649.csv") +
                                    "' --history " + target + " >out 2>err";
        EXPECT_NE(std::system(command.c_str()), 0);
        EXPECT_NE(ReadBytes("err").find("на диске не хватило места"), std::string::npos)
            << ReadBytes("err");
    }
    EXPECT_TRUE(ReadBytes("h.tarvelo") == before);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator("."))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"err", "h.tarvelo", "out", "small.csv", "stderr"}));
}

// The original commands see a history's draws exactly as the same draws exported to a draws
// file: every line they print and every report they write.
TEST_F(HistoryTest, OpenedHistoryIsByteForByteTheExportedDrawsFile) {
    std::filesystem::create_directories("h");
    std::filesystem::create_directories("f");
    ASSERT_EQ(
        Run("import '" + DataFile("import/03-fr-fdj-loto.csv") + "' --history h/h.tarvelo").status,
        0);
    const CliResult exported = Run("export h/h.tarvelo f/draws.txt");
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The 200 newest of 840, renumbered: the source's ids do not run on by one.
    EXPECT_EQ(ReadBytes("f/draws.txt"), ExpectedImport("03-fr-fdj-loto", 1));

    const std::string commands = " draws coverage minimum maximum staleness backtest-minimum "
                                 "global-maximum combination significance randomness";
    const CliResult fromHistory = Run("--start 100 --runs 20 --grid hg.tsv h/h.tarvelo" + commands);
    const CliResult fromFile = Run("--start 100 --runs 20 --grid fg.tsv f/draws.txt" + commands);
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromHistory.status, fromFile.status);
    EXPECT_EQ(fromHistory.out, fromFile.out);
    EXPECT_EQ(fromHistory.err, fromFile.err);
    EXPECT_EQ(ReadBytes("hg.tsv"), ReadBytes("fg.tsv"));
    size_t reports = 0;
    for (const auto& entry : std::filesystem::directory_iterator("f")) {
        const std::string name = entry.path().filename().string();
        if (name == "draws.txt")
            continue;
        SCOPED_TRACE(name);
        ++reports;
        EXPECT_EQ(ReadBytes("h/" + name), ReadBytes(entry.path()));
    }
    EXPECT_GE(reports, 6u);

    const CliResult last = Run("export h/h.tarvelo f/last.txt --last 3");
    ASSERT_EQ(last.status, 0) << last.err;
    // The source's three newest rows, oldest first, in their drawn order.
    EXPECT_EQ(ReadBytes("f/last.txt"), "05 49\r\n0001  2110243216 00\r\n0002  2706312140 00\r\n"
                                       "0003  1632260920 00\r\n");
}

TEST_F(HistoryTest, AHistoryOfSeveralGamesAsksWhichAndShowsTheLatestEpoch) {
    WriteFile("a.csv", "Дата;Шар 1;Шар 2\n01.02.2024;1;2\n08.02.2024;3;4\n");
    WriteFile("b.csv", "Дата;Шар 1;Шар 2;Шар 3\n01.02.2024;1;2;3\n");
    ASSERT_EQ(Run("import a.csv --history h.tarvelo --game два").status, 0);
    ASSERT_EQ(Run("import b.csv --history h.tarvelo --game три").status, 0);

    const CliResult which = Run("h.tarvelo draws");
    EXPECT_EQ(which.status, 2);
    EXPECT_EQ(which.err, "В истории \"h.tarvelo\" несколько игр: \"два\", \"три\". Выберите "
                         "одну.\n");
    const CliResult two = Run("--history-game два h.tarvelo draws");
    EXPECT_EQ(two.out, "Лотерея типа 2 из 4\n1  01 02 \n2  03 04 \n") << two.err;
    EXPECT_EQ(Run("--history-game пять h.tarvelo draws").err,
              "В истории \"h.tarvelo\" нет игры \"пять\". Игры истории: \"два\", \"три\".\n");

    // A rule change: the later draws of the game make an epoch of their own, and the commands
    // see that one alone.
    WriteFile("c.csv", "Дата;Шар 1;Шар 2;Шар 3\n15.02.2024;4;5;6\n22.02.2024;1;5;6\n");
    ASSERT_EQ(Run("import c.csv --history h.tarvelo --game два").status, 0);
    EXPECT_EQ(Run("--history-game два h.tarvelo draws").out,
              "Лотерея типа 3 из 6\n1  04 05 06 \n2  01 05 06 \n");
    EXPECT_EQ(Query("h.tarvelo", "SELECT count(*) FROM epochs"), 3);
    // What the desktop program shows of it: the game open, its latest epoch and what is kept.
    const HistoryOverview opened = DescribeOpenedHistory("h.tarvelo", "два");
    EXPECT_EQ(opened.Game, "два");
    EXPECT_EQ(opened.Epoch.K, 3);
    EXPECT_EQ(opened.Epoch.N, 6);
    EXPECT_EQ(opened.Epoch.From, "2024-02-15");
    EXPECT_EQ(opened.Epoch.Until, "2024-02-22");
    EXPECT_EQ(opened.EpochDraws, 2);
    EXPECT_EQ(opened.GameDraws, 4);
    EXPECT_EQ(opened.Epochs, 2);
    EXPECT_EQ(opened.Games, 2);

    // An import that names no game goes to the one game of its counts (два has an epoch of 2
    // numbers); another lottery is a game of its own, never an epoch of another game.
    WriteFile("d.csv", "Дата;Шар 1;Шар 2\n10.02.2024;1;3\n");
    ASSERT_EQ(Run("import d.csv --history h.tarvelo").status, 0);
    EXPECT_EQ(Query("h.tarvelo", "SELECT count(*) FROM draws WHERE game = (SELECT id FROM games "
                                 "WHERE name = 'два')"),
              5);
    WriteFile("e.csv", "Дата;Шар 1;Шар 2;Шар 3;Шар 4\n15.02.2024;1;3;5;7\n");
    const CliResult four = Run("import e.csv --history h.tarvelo");
    EXPECT_NE(four.out.find("Игра 4 из 7 записана"), std::string::npos) << four.out;
    // Two games draw 3 numbers: which one, the import does not guess.
    const CliResult three = Run("import c.csv --history h.tarvelo");
    EXPECT_EQ(three.status, 2);
    EXPECT_EQ(three.err, "В истории \"h.tarvelo\" несколько игр: \"два\", \"три\". Выберите "
                         "одну.\n");
}

// A history's export is the draws file that import writes from the same result file: the same
// 200 draws, with the source's ids where import keeps them.
TEST_F(HistoryTest, ExportIsTheDrawsFileOfTheSameImport) {
    for (const char* name :
         {"01-ca-bclc-649", "03-fr-fdj-loto", "07-by-sportpari-649", "08-cn-kl8-happy8"}) {
        SCOPED_TRACE(name);
        const std::string source = "'" + DataFile(std::string("import/") + name + ".csv") + "'";
        std::filesystem::remove("h.tarvelo");
        ASSERT_EQ(Run("import " + source + " classic.txt").status, 0);
        ASSERT_EQ(Run("import " + source + " --history h.tarvelo").status, 0);
        ASSERT_EQ(Run("export h.tarvelo exported.txt").status, 0);
        EXPECT_EQ(ReadBytes("exported.txt"), ReadBytes("classic.txt"));
    }
}

// Every draw scored by hand: 3 of 9, 50 for three, 4 for two, 2 a bet. The draw of 08.02 has its
// paid prize for two (rank 2), the others none.
TEST_F(HistoryTest, TicketsOverTheWholeHistoryAtThePrizesPaid) {
    WriteFile("game.toml", SmallGame);
    WriteFile("tickets.txt", "1 2 3\n2 9 4\n");
    WriteFile("a.csv", "Дата;Шар 1;Шар 2;Шар 3;prize 1;prize 2\n01.02.2024;1;2;3;;\n"
                       "08.02.2024;1;2;9;;7,50\n15.02.2024;4;5;6;;\n");
    ASSERT_EQ(Run("import a.csv --history h.tarvelo").status, 0);

    const CliResult all = Run("history-tickets h.tarvelo --game game.toml --tickets tickets.txt");
    ASSERT_EQ(all.status, 0) << all.err;
    // Ticket 1: 3 (50), 2 (paid 7.50), 0; ticket 2: 1, 2 (paid 7.50), 1. Chance: a bet wins
    // 50 with 1/84 and 4 with C(3,2) C(6,1)/84 = 18/84, so 6 bets expect 6 x 122/84 = 8.71.
    EXPECT_EQ(
        all.out,
        "Билеты по истории: игра 3 из 9, эпоха 2024-02-01 — 2024-02-15.\n"
        "Тиражей: 3 (с 2024-02-01 по 2024-02-15); ставок в тираже: 2.\n"
        "Выигрыши — суммы, выплаченные в тиражах, где история их хранит (в 1 тираже), в "
        "остальных 2 тиражах — по таблице профиля.\n"
        "\n"
        "Билет 1 (строка 1): 01 02 03\n"
        "  3: 1; 2: 1\n"
        "  Выиграно 57.50 руб., потрачено 6.00 руб.\n"
        "Билет 2 (строка 2): 02 04 09\n"
        "  3: 0; 2: 1\n"
        "  Выиграно 7.50 руб., потрачено 6.00 руб.\n"
        "\n"
        "Всего: выиграно 65.00 руб., потрачено 12.00 руб., итог 53.00 руб.\n"
        "Ожидаемый выигрыш тех же билетов за столько тиражей по таблице профиля: 8.71 руб.\n");

    // The editor's tickets, typed, score as the file does.
    HistoryTicketsRequest typed;
    typed.History = "h.tarvelo";
    typed.ProfileFile = "game.toml";
    typed.TypedTickets = "1 2 3\n2 9 4\n";
    std::string lines;
    for (const std::string& line : CheckTicketsOverHistory(typed))
        lines += line + "\n";
    EXPECT_EQ(lines, all.out);
    // Counted as it goes, and stopped between draws when asked.
    TaskControl control;
    typed.Control = &control;
    CheckTicketsOverHistory(typed);
    EXPECT_EQ(control.Total.load(), 3);
    EXPECT_EQ(control.Done.load(), 2);
    control.Cancel = true;
    try {
        CheckTicketsOverHistory(typed);
        ADD_FAILURE() << "a cancelled check ran to its end";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), HistoryTicketsCancelledMessage);
    }

    const CliResult later = Run("history-tickets h.tarvelo --game game.toml --tickets tickets.txt "
                                "--from 2024-02-08 --until 2024-02-08");
    EXPECT_NE(later.out.find("Тиражей: 1 (с 2024-02-08 по 2024-02-08)"), std::string::npos)
        << later.out;
    EXPECT_NE(later.out.find("Выигрыши — суммы, выплаченные в тиражах (их хранит история)."),
              std::string::npos);

    // A profile of other rules finds no epoch of its own.
    WriteFile("other.toml", "name = \"3 из 8\"\nprice = 1\nmain = [3, 8]\n[[tier]]\nmain = 3\n"
                            "prize = 5\n");
    WriteFile("low.txt", "1 2 3\n");
    const CliResult other = Run("history-tickets h.tarvelo --game other.toml --tickets low.txt");
    EXPECT_EQ(other.status, 2);
    EXPECT_EQ(other.err, "В истории \"h.tarvelo\" у игры нет эпохи 3 из 8 (профиля игры). Эпохи "
                         "игры: 3 из 9 (2024-02-01 — 2024-02-15).\n");
}

// The original tickets check on an opened history takes the second field from it: the same
// report, byte for byte, as the exported draws file with the second field's file of the same
// import, but for the line that says where the field came from.
TEST_F(HistoryTest, TicketsCheckTakesTheSecondFieldFromTheOpenedHistory) {
    const std::string source = "'" + DataFile("import/04-us-ny-powerball.csv") + "'";
    const std::string pb = "import " + source +
                           " --history pb.tarvelo --numbers 2:1-5 "
                           "--second-numbers 2:6-6";
    ASSERT_EQ(Run(pb + " --n 59 --second-n 39 --until 10/06/2015").status, 0);
    ASSERT_EQ(Run(pb).status, 0);
    std::filesystem::create_directories("f");
    ASSERT_EQ(Run("import " + source +
                  " f/draws.txt --numbers 2:1-5 --second-numbers 2:6-6 --second-file f/second.txt")
                  .status,
              0);
    WriteFile("tickets.txt", "1 2 3 4 5 | 6\n8 10 14 45 59 | 5\n");
    const std::string check = " tickets --game us-powerball --tickets tickets.txt --grid ";
    const CliResult fromHistory = Run("pb.tarvelo" + check + "hg.tsv");
    ASSERT_EQ(fromHistory.status, 0) << fromHistory.err;
    const CliResult fromFiles = Run("f/draws.txt" + check + "fg.tsv --second f/second.txt");
    ASSERT_EQ(fromFiles.status, 0) << fromFiles.err;
    const std::regex line("второе поле - из [^\n]*");
    EXPECT_EQ(std::regex_replace(fromHistory.out, line, "L"),
              std::regex_replace(fromFiles.out, line, "L"));
    EXPECT_NE(fromHistory.out.find("(200), второе поле - из истории pb.tarvelo\n"),
              std::string::npos)
        << fromHistory.out;
    EXPECT_EQ(ReadBytes("hg.tsv"), ReadBytes("fg.tsv"));
    const std::regex reportLine(Cp1251("второе поле - из [^\r]*"));
    EXPECT_EQ(std::regex_replace(ReadBytes("bilety.txt"), reportLine, "L"),
              std::regex_replace(ReadBytes("f/bilety.txt"), reportLine, "L"));

    // A file named on the command line is taken before the history's own field.
    const CliResult named = Run("pb.tarvelo" + check + "ng.tsv --second f/second.txt");
    ASSERT_EQ(named.status, 0) << named.err;
    EXPECT_NE(named.out.find("второе поле - из файла "), std::string::npos) << named.out;
    EXPECT_EQ(ReadBytes("ng.tsv"), ReadBytes("fg.tsv"));
}

// Bonus numbers kept in a history, scored by hand: 2 из 3 with the bonus pay 10, without it 4.
TEST_F(HistoryTest, TicketsCheckTakesTheBonusNumbersFromTheOpenedHistory) {
    WriteFile(
        "bonus.toml",
        "format = 2\nname = \"3 из 9 с бонусом\"\nprice = 2\nmain = [3, 9]\n"
        "bonus = 1\n[source]\nstatus = \"approximate\"\nmissing = \"пример\"\n[[tier]]\nmain = "
        "2\nbonus = 1\nprize = 10\n[[tier]]\n"
        "main = 2\nprize = 4\n");
    WriteFile("tickets.txt", "1 2 4\n");
    // Ticket 1 2 4: two and the bonus 4, then two without the bonus, then one.
    WriteFile("a.csv", "Дата;Шар 1;Шар 2;Шар 3;Бонус\n01.02.2024;1;2;3;4\n08.02.2024;1;2;9;5\n"
                       "15.02.2024;4;5;6;1\n");
    ASSERT_EQ(
        Run("import a.csv --history h.tarvelo --numbers 2-4 --second-numbers 5-5 --second-n 9")
            .status,
        0);
    const CliResult check = Run("h.tarvelo tickets --game bonus.toml --tickets tickets.txt");
    ASSERT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("(3), бонусные числа - из истории h.tarvelo\n"), std::string::npos)
        << check.out;
    EXPECT_NE(check.out.find("выигрыш 14.00 руб., затраты 6.00 руб."), std::string::npos)
        << check.out;

    // Over the whole history too, the bonus matched against the bets' main numbers; a history
    // that kept no bonus numbers is refused rather than scored as if none was ever drawn.
    const CliResult whole =
        Run("history-tickets h.tarvelo --game bonus.toml --tickets tickets.txt");
    ASSERT_EQ(whole.status, 0) << whole.err;
    EXPECT_NE(whole.out.find("  2+1: 1; 2: 1\n  Выиграно 14.00 руб."), std::string::npos)
        << whole.out;
    ASSERT_EQ(Run("import a.csv --history plain.tarvelo --numbers 2-4").status, 0);
    const CliResult plain =
        Run("history-tickets plain.tarvelo --game bonus.toml --tickets tickets.txt");
    EXPECT_EQ(plain.status, 2);
    EXPECT_NE(plain.err.find("нет эпохи 3 из 9 + 1 из 9 (профиля игры)"), std::string::npos)
        << plain.err;

    // In the window's core: no dialog asks for the bonus numbers while the history is open; a
    // draws file opened after it has none of them, so the check asks again.
    OpenHistory(*state, window, "h.tarvelo", {});
    ASSERT_TRUE(state->History.Open());
    CheckTicketsCommand(*state, window, {"bonus.toml", "tickets.txt", "", 1, {}, {}, {}, {}});
    EXPECT_TRUE(window.dialogTitles.empty());
    ASSERT_EQ(Run("export h.tarvelo draws.txt").status, 0);
    OpenDrawsFile(*state, window, "draws.txt");
    EXPECT_FALSE(state->History.Open());
    CheckTicketsCommand(*state, window, {"bonus.toml", "tickets.txt", "", 1, {}, {}, {}, {}});
    EXPECT_EQ(window.dialogTitles, std::vector<std::string>{"Тиражи бонусных чисел"});
}

// A history imported without its second field cannot pair it: the check says so before any
// report, and takes a file named for it.
TEST_F(HistoryTest, TicketsCheckOfAHistoryWithoutTheSecondFieldAsksForItsFile) {
    const std::string source = "'" + DataFile("import/04-us-ny-powerball.csv") + "'";
    ASSERT_EQ(Run("import " + source + " --history h.tarvelo --numbers 2:1-5").status, 0);
    ASSERT_EQ(Run("import " + source +
                  " draws.txt --numbers 2:1-5 --second-numbers 2:6-6 --second-n 26 "
                  "--second-file second.txt")
                  .status,
              0);
    WriteFile("tickets.txt", "1 2 3 4 5 | 6\n");
    const std::string check = "h.tarvelo tickets --game us-powerball --tickets tickets.txt";
    const CliResult without = Run(check);
    EXPECT_EQ(without.status, 64);
    EXPECT_NE(without.err.find("В истории h.tarvelo не у всех загруженных тиражей есть второе "
                               "поле (1 из 26)"),
              std::string::npos)
        << without.err;
    EXPECT_FALSE(std::filesystem::exists("bilety.txt"));
    const CliResult with = Run(check + " --second second.txt");
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_NE(with.out.find("второе поле - из файла "), std::string::npos) << with.out;
}

// A result file of `draws` fair draws of k from n, one a day from `first`, each in drawn order.
std::string FairResults(int k, int n, int draws, std::chrono::sys_days first, unsigned seed,
                        std::vector<std::vector<int>>& kept) {
    std::mt19937 generator(seed);
    std::string text = "Дата";
    for (int c = 1; c <= k; ++c)
        text += ";Шар " + std::to_string(c);
    text += "\n";
    for (int d = 0; d < draws; ++d) {
        std::vector<int> pool(static_cast<size_t>(n));
        std::iota(pool.begin(), pool.end(), 1);
        std::shuffle(pool.begin(), pool.end(), generator);
        pool.resize(static_cast<size_t>(k));
        kept.push_back(pool);
        const std::chrono::year_month_day day{first + std::chrono::days(d)};
        char date[16];
        std::snprintf(date, sizeof date, "%02u.%02u.%04d", static_cast<unsigned>(day.day()),
                      static_cast<unsigned>(day.month()), static_cast<int>(day.year()));
        text += date;
        for (const int x : pool)
            text += ";" + std::to_string(x);
        text += "\n";
    }
    return text;
}

// What the whole-history report must print for one epoch, worked out here from the draws: the
// corrected chi-squared of the counts and, for the numbers consecutive draws share, the exact
// two-sided p from the law of their sum, convolved pair by pair.
std::string EpochFigures(int k, int n, const std::vector<std::vector<int>>& draws) {
    const double d = static_cast<double>(draws.size());
    std::vector<double> counts(static_cast<size_t>(n) + 1, 0);
    long long repeats = 0;
    for (size_t i = 0; i < draws.size(); ++i)
        for (const int x : draws[i]) {
            ++counts[static_cast<size_t>(x)];
            if (i > 0)
                repeats += std::count(draws[i - 1].begin(), draws[i - 1].end(), x);
        }
    const double expected = d * k / n;
    double x2 = 0;
    for (int x = 1; x <= n; ++x)
        x2 += (counts[static_cast<size_t>(x)] - expected) *
              (counts[static_cast<size_t>(x)] - expected) / expected;
    // One pair shares h numbers with C(k, h) C(n - k, k - h) / C(n, k).
    const auto choose = [](int a, int b) {
        double c = 1;
        for (int i = 1; i <= b; ++i)
            c = c * (a - b + i) / i;
        return c;
    };
    std::vector<double> pair;
    for (int h = 0; h <= k; ++h)
        pair.push_back(choose(k, h) * choose(n - k, k - h) / choose(n, k));
    std::vector<double> law{1.0};
    for (size_t i = 1; i < draws.size(); ++i) {
        std::vector<double> next(law.size() + static_cast<size_t>(k), 0.0);
        for (size_t a = 0; a < law.size(); ++a)
            for (size_t h = 0; h < pair.size(); ++h)
                next[a + h] += law[a] * pair[h];
        law = std::move(next);
    }
    double atLeast = 0, atMost = 0;
    for (size_t t = 0; t < law.size(); ++t) {
        if (static_cast<long long>(t) >= repeats)
            atLeast += law[t];
        if (static_cast<long long>(t) <= repeats)
            atMost += law[t];
    }
    char text[256];
    std::snprintf(text, sizeof text,
                  "X2 = %.2f, с поправкой на тираж без повторов X2*(N-1)/(N-K) = %.2f при %d "
                  "степенях свободы",
                  x2, x2 * (n - 1) / (n - k), n - 1);
    return std::string(text) + "|Повторы: общих чисел у соседних тиражей - " +
           std::to_string(repeats) + ", случайно ожидается - " + FormatFixed2((d - 1) * k * k / n) +
           ", " + FormatP(std::min(1.0, 2 * std::min(atLeast, atMost)));
}

// Every draw of each epoch, not the newest 200: a rule change (5 из 20, then 5 из 25) makes
// two checks, never one across it.
TEST_F(HistoryTest, RandomnessOverEveryDrawOfEachEpoch) {
    using namespace std::chrono;
    std::vector<std::vector<int>> older, newer;
    WriteFile("a.csv", FairResults(5, 20, 300, sys_days{2000y / 1 / 1}, 3, older));
    WriteFile("b.csv", FairResults(5, 25, 700, sys_days{2001y / 1 / 1}, 4, newer));
    ASSERT_EQ(Run("import a.csv --history h.tarvelo --game g --n 20").status, 0);
    ASSERT_EQ(Run("import b.csv --history h.tarvelo --game g --n 25").status, 0);

    const CliResult check = Run("--grid grid.tsv h.tarvelo history-randomness summary");
    ASSERT_EQ(check.status, 0) << check.err;
    const std::string report = ReadBytes("sluchai_istorii.txt");
    EXPECT_EQ(report.substr(0, report.find("\r\n")), Cp1251("Случайность всей истории: история "
                                                            "h.tarvelo, игра g"));
    const std::string utf8 = check.out;
    const size_t second = utf8.find("Эпоха 5 из 25, с 2001-01-01 по 2002-12-01: 700 тиражей\n");
    ASSERT_NE(second, std::string::npos) << utf8;
    const size_t first = utf8.find("Эпоха 5 из 20, с 2000-01-01 по 2000-10-26: 300 тиражей\n");
    ASSERT_LT(first, second) << utf8;
    for (const auto& [from, draws, n] :
         {std::tuple{first, &older, 20}, std::tuple{second, &newer, 25}}) {
        const std::string figures = EpochFigures(5, n, *draws);
        const std::string frequencies = figures.substr(0, figures.find('|'));
        const std::string repeats = figures.substr(figures.find('|') + 1);
        const size_t end = utf8.find("Вывод:", from);
        EXPECT_NE(utf8.substr(from, end - from).find(frequencies), std::string::npos)
            << frequencies << "\n"
            << utf8.substr(from, end - from);
        EXPECT_NE(utf8.substr(from, end - from).find(repeats + "\n"), std::string::npos)
            << repeats << "\n"
            << utf8.substr(from, end - from);
    }
    // Beside the p-values, what the check could have seen: for one number of 5 из 20 named in
    // advance, 2.8006 sqrt(15 / (5 D)): 28 % on these 300 draws, 34 % on a draws file's 200.
    EXPECT_NE(utf8.find("на 300 тиражах: число, названное заранее, если оно выпадает на 28% "
                        "чаще, чем у честной лотереи"),
              std::string::npos);
    EXPECT_NE(utf8.find(" чаще (на 200 тиражах - 34% и "), std::string::npos);
    // Each epoch is a check of the summary.
    EXPECT_NE(utf8.find("Сводка проверок с момента открытия файла: 2\n"), std::string::npos);

    // Its chart: the latest epoch's counts against D K / N +- 2 sigma, offered once it ran.
    OpenHistory(*state, window, "h.tarvelo", "g");
    const auto offered = [&] {
        const std::vector<ChartKind> kinds = AvailableCharts(*state);
        return std::find(kinds.begin(), kinds.end(), ChartKind::HistoryFrequencies) != kinds.end();
    };
    EXPECT_FALSE(offered());
    RunCheck(PrepareHistoryRandomness, *state, window, {});
    EXPECT_TRUE(offered());
    ASSERT_EQ(FittingChart(*state), ChartKind::HistoryFrequencies);
    const ChartData chart = BuildChart(*state, ChartKind::HistoryFrequencies);
    ASSERT_EQ(chart.Bars.Items.size(), 25u);
    std::vector<double> counts(26, 0);
    for (const std::vector<int>& draw : newer)
        for (const int x : draw)
            ++counts[static_cast<size_t>(x)];
    for (int x = 1; x <= 25; ++x)
        EXPECT_EQ(chart.Bars.Items[static_cast<size_t>(x - 1)].Y, counts[static_cast<size_t>(x)]);
    const double mean = 700 * 5 / 25.0, sigma = std::sqrt(700 * 0.2 * 0.8);
    EXPECT_NEAR(chart.Bands.at(0).Low.at(0), mean - 2 * sigma, 1e-9);
    EXPECT_NEAR(chart.Bands.at(0).High.at(0), mean + 2 * sigma, 1e-9);

    // A draws file has no history behind it.
    ASSERT_EQ(Run("export h.tarvelo draws.txt").status, 0);
    const CliResult file = Run("draws.txt history-randomness");
    EXPECT_EQ(file.status, 1);
    EXPECT_EQ(file.err, std::string(NoHistoryOpenMessage) + "\n");
}

// A profile of two epochs pays each draw by the table of its day: 2 a bet, 3 paying 50 and 2
// paying 4, until 2024-02-20; then 1 a bet, 3 paying 10 and 2 paying 1.
TEST_F(HistoryTest, TicketsOverARuleChangeArePaidByTheEpochOfEachDraw) {
    const auto profile = [](const char* firstMain) {
        return std::string("format = 2\nname = \"3 из 9\"\n[source]\nstatus = \"approximate\"\n"
                           "missing = \"пример\"\n[[epoch]]\nvalid_from = 2024-01-01\nprice = 2\n"
                           "main = ") +
               firstMain +
               "\n[[epoch.tier]]\nmain = 3\nprize = 50\n[[epoch.tier]]\nmain = 2\nprize = 4\n"
               "[[epoch]]\nvalid_from = 2024-02-20\nprice = 1\nmain = [3, 9]\n"
               "[[epoch.tier]]\nmain = 3\nprize = 10\n[[epoch.tier]]\nmain = 2\nprize = 1\n";
    };
    WriteFile("game.toml", profile("[3, 9]"));
    WriteFile("tickets.txt", "1 2 3\n2 4 5\n");
    WriteFile("a.csv", "Дата;Шар 1;Шар 2;Шар 3;prize 1;prize 2\n01.02.2024;1;2;3;;\n"
                       "08.02.2024;1;2;9;;7,50\n15.02.2024;4;5;6;;\n22.02.2024;4;5;6;;\n"
                       "29.02.2024;1;5;6;;\n");
    ASSERT_EQ(Run("import a.csv --history h.tarvelo").status, 0);

    const CliResult all = Run("history-tickets h.tarvelo --game game.toml --tickets tickets.txt");
    ASSERT_EQ(all.status, 0) << all.err;
    // The first table: ticket 1 wins 50 and the 7.50 paid, ticket 2 its 2 of 4 5 6 at 4; the
    // second: ticket 2 wins 1 for 4 5 of 4 5 6. A bet expects 50/84 + 4 x 18/84 = 122/84 under
    // the first and 10/84 + 18/84 = 1/3 under the second: 6 x 122/84 + 4/3 = 10.05.
    EXPECT_EQ(all.out,
              "Билеты по истории: игра 3 из 9, эпоха 2024-02-01 — 2024-02-29.\n"
              "Тиражей: 5 (с 2024-02-01 по 2024-02-29); ставок в тираже: 2.\n"
              "Каждый тираж оплачен по таблице профиля, действовавшей в его день: с 2024-01-01 "
              "по 2024-02-19 - 3 тиража; с 2024-02-20 - 2 тиража.\n"
              "Выигрыши — суммы, выплаченные в тиражах, где история их хранит (в 1 тираже), в "
              "остальных 4 тиражах — по таблице профиля.\n"
              "\n"
              "Билет 1 (строка 1): 01 02 03\n"
              "  с 2024-01-01 по 2024-02-19: 3: 1; 2: 1\n"
              "  с 2024-02-20: 3: 0; 2: 0\n"
              "  Выиграно 57.50 руб., потрачено 8.00 руб.\n"
              "Билет 2 (строка 2): 02 04 05\n"
              "  с 2024-01-01 по 2024-02-19: 3: 0; 2: 1\n"
              "  с 2024-02-20: 3: 0; 2: 1\n"
              "  Выиграно 5.00 руб., потрачено 8.00 руб.\n"
              "\n"
              "Всего: выиграно 62.50 руб., потрачено 16.00 руб., итог 46.50 руб.\n"
              "Ожидаемый выигрыш тех же билетов за столько тиражей по таблице профиля: 10.05 "
              "руб.\n");

    // No table before the first epoch.
    const CliResult early = Run("history-tickets h.tarvelo --game game.toml --tickets tickets.txt "
                                "--until 2023-12-31");
    EXPECT_EQ(early.status, 2);
    EXPECT_EQ(early.err, "В выбранном промежутке нет тиражей.\n");
    // An epoch of a matrix that the history never held plays no draw; the others still do.
    WriteFile("game.toml", profile("[3, 6]"));
    const CliResult later = Run("history-tickets h.tarvelo --game game.toml --tickets tickets.txt");
    EXPECT_NE(later.out.find("Тиражей: 2 (с 2024-02-22 по 2024-02-29)"), std::string::npos)
        << later.out << later.err;
}
} // namespace
} // namespace tarvelo::test
