/*
 * Drives the import of published lottery results end to end: raw bytes become a plan of draws, and
 * a plan becomes the text of a draws file. Most cases work in memory, handing bytes and settings
 * to PlanImport and reading the outcome from the plan's Error, Draws, Skipped and Refused; the
 * cases that need files or the command line run in a temporary folder. Planning and writing are
 * separate steps, so a refusal has to show in the plan before anything on disk changes, and the
 * writing cases check that it then stays unchanged. Draws are expected oldest first, whichever way
 * the source runs, so comparing their numbers checks the order as well as the reading. The refusal
 * texts are in Russian and are compared as parts, which makes their wording part of what is
 * tested.
 */
#include "import/Import.h"
#include "archive/Loader.h"
#include "base/CommandError.h"
#include "support/TestSupport.h"
#include "textio/TextFile.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <sstream>

namespace tarvelo::test {
namespace {

// Takes the main numbers out of a plan in plan order, oldest draw first. The numbers within a draw
// stay as the plan holds them and are not sorted here, so one comparison covers which draws were
// taken, their order and the order inside a draw.
std::vector<std::vector<int>> Numbers(const ImportPlan& plan) {
    std::vector<std::vector<int>> out;
    for (const ImportedDraw& draw : plan.Draws)
        out.push_back(draw.Numbers);
    return out;
}

// Gives the draw numbers the plan will write. They are the source's ids when IdsKept is set and a
// fresh count from 1 otherwise: source ids 1, 2, 4 come out as 1, 2, 3.
std::vector<int> DrawNos(const ImportPlan& plan) {
    std::vector<int> out;
    for (const ImportedDraw& draw : plan.Draws)
        out.push_back(draw.DrawNo);
    return out;
}

// Plans with default settings unless a case passes its own. Defaults leave encoding, delimiter,
// header, number columns and order to be worked out from the bytes.
ImportPlan Plan(const std::string& bytes, ImportSettings settings = {}) {
    return PlanImport(bytes, settings);
}

// Widens ASCII text to UTF-16 by pairing every character with a zero byte, so it is right for
// ASCII input and not for Cyrillic. "D" becomes 44 00, or 00 44 when bigEndian is set. The mark is
// left out on request, to test how unmarked text is recognised.
std::string Utf16(const std::string& ascii, bool bigEndian = false, bool mark = true) {
    std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const char c : ascii) {
        // The zero is appended as a char and not as a string literal, since an empty C string
        // would add nothing and the text would stay one byte wide.
        out += bigEndian ? '\0' : c;
        out += bigEndian ? c : '\0';
    }
    return out;
}

std::string Utf16Le(const std::string& ascii) {
    return Utf16(ascii);
}

// ---- the publishers' files

struct RealFile {
    // The file's name without its extension. It leads to the source under the import data folder,
    // selects the expected result, and becomes the test's name once its dashes are replaced.
    const char* Name;
    const char* Hints;   // --numbers as the file's notes give them
    bool Clear;          // imports without hints too
    int FirstDrawNo;     // the source's ids are kept when they run on by one
    const char* Refusal; // what a refused file is refused for; null when it imports
};

class RealFileTest : public InTempDir, public ::testing::WithParamInterface<RealFile> {
  protected:
    // The command's error text goes through a file in the temporary folder and comes back as
    // run.err, apart from run.out. The tests rely on that split: refusals are looked for in the
    // one and the summary in the other.
    CliResult Run(const std::string& arguments) { return RunCli(arguments, dir / "stderr"); }
};

// Runs the same file twice, first with its hints and then without. There are three outcomes: a
// file with a Refusal fails both times, a file that is not Clear fails only without hints and has
// to name the hint it lacks, and the rest import with the same bytes either way.
TEST_P(RealFileTest, ImportsFromTheCommandLineOrIsRefused) {
    const RealFile& file = GetParam();
    const std::string source = DataFile(std::string("import/") + file.Name + ".csv");
    std::filesystem::create_directory("out");
    for (const bool hinted : {true, false}) {
        SCOPED_TRACE(hinted ? "with hints" : "without hints");
        // Both passes write to the same path, so the folder is emptied before each. Otherwise the
        // draws.txt of a successful hinted pass would still be there when the unhinted pass checks
        // that nothing was written.
        std::filesystem::remove_all("out");
        std::filesystem::create_directory("out");
        const CliResult run = Run("import " + source + " out/draws.txt" +
                                  (hinted ? std::string(" --numbers ") + file.Hints : ""));
        // Tested before the hints are considered: this refusal concerns the numbers themselves, so
        // naming the right columns does not lift it. Status 2 means the command was understood but
        // the import was refused.
        if (file.Refusal) {
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.err.find(file.Refusal), std::string::npos) << run.err;
            EXPECT_FALSE(std::filesystem::exists("out/draws.txt"));
            continue;
        }
        if (!hinted && !file.Clear) {
            // It stops and names the hint it needs.
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.err.find(std::string("«") + file.Hints + "»"), std::string::npos)
                << run.err;
            EXPECT_FALSE(std::filesystem::exists("out/draws.txt"));
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.err;
        // The whole file is compared byte for byte, so spacing, line ends and draw numbers count
        // too. The 200 draws named in the summary are the window used when no --last is given.
        EXPECT_EQ(ReadBytes("out/draws.txt"), ExpectedImport(file.Name, file.FirstDrawNo));
        EXPECT_NE(run.out.find("Взято тиражей: 200 из "), std::string::npos) << run.out;
        // Opened as "Открыть" opens it: the listing is written beside it.
        EXPECT_TRUE(std::filesystem::exists("out/tyraji.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Publishers, RealFileTest,
    ::testing::Values(RealFile{"01-ca-bclc-649", "5-10", true, 3484, nullptr},
                      RealFile{"03-fr-fdj-loto", "5-9", true, 1, nullptr},
                      RealFile{"04-us-ny-powerball", "2:1-5", false, 1, nullptr},
                      RealFile{"07-by-sportpari-649", "3-8", true, 756, nullptr},
                      RealFile{"08-cn-kl8-happy8", "3", true, 1, nullptr},
                      RealFile{"11-br-lotomania", "3-22", true, 0, "число 0 (строка 5)"}),
    [](const auto& info) {
        // Google Test accepts letters, digits and underscores in a parameter's name, so
        // "01-ca-bclc-649" has to become "01_ca_bclc_649". The results must also differ from one
        // another, which the leading numbers see to.
        std::string name = info.param.Name;
        for (char& c : name)
            if (c == '-')
                c = '_';
        return name;
    });

// Checks that an imported file works with the other commands. With --last 2 draws 8 and 9 remain
// and keep their ids, and the game is listed as 2 of 4 because 4 is the largest number in those
// two draws.
TEST_F(InTempDir, ImportThenRunCommandsOnTheNewFile) {
    WriteFile("results.csv", "Draw,Date,N1,N2\n7,2024-01-01,1,2\n8,2024-01-03,3,4\n"
                             "9,2024-01-05,2,4\n");
    const CliResult imported = RunCli("import results.csv draws.txt --last 2", dir / "err");
    EXPECT_EQ(imported.status, 0) << imported.err;
    const CliResult listed = RunCli("draws.txt draws", dir / "err");
    EXPECT_EQ(listed.out, "Лотерея типа 2 из 4\n8  03 04 \n9  02 04 \n");

    // The batch front end is linked statically: UTF-16 is read without iconv's loadable modules.
    WriteFile("results16.tsv", Utf16Le("Draw\tN1\tN2\r\n1\t4\t1\r\n2\t2\t3\r\n"));
    const CliResult wide = RunCli("import results16.tsv wide.txt", dir / "err");
    EXPECT_EQ(wide.status, 0) << wide.err;
    EXPECT_EQ(RunCli("wide.txt draws", dir / "err").out,
              "Лотерея типа 2 из 4\n1  04 01 \n2  02 03 \n");

    // Status 64 is for a command line that is wrong in itself: no target file, an unknown order,
    // or a window of zero draws. It is kept apart from status 2, which reports an import that was
    // understood but refused.
    const CliResult usage = RunCli("import results.csv", dir / "err");
    EXPECT_EQ(usage.status, 64);
    const CliResult badOrder = RunCli("import results.csv x.txt --order sideways", dir / "err");
    EXPECT_EQ(badOrder.status, 64);
    EXPECT_EQ(RunCli("import results.csv x.txt --last 0", dir / "err").status, 64);
    EXPECT_EQ(RunCli("import --help", dir / "err").status, 0);
}

// ---- reading

struct ReadCase {
    // Printed with a failure through SCOPED_TRACE, since the cases of a table share one test and
    // would otherwise be hard to tell apart.
    const char* What;
    std::string Bytes;
    SourceEncoding Encoding;
    char Delimiter;
    bool Header;
    // The main numbers expected, oldest draw first, without ids, dates or bonus balls.
    std::vector<std::vector<int>> Draws;
    std::string FirstName = ""; // the header's first name, when there is a header
};

// Nothing is given but the bytes, so each case tests several guesses that depend on each other:
// the encoding has to be right before a delimiter can be found, and the delimiter before the
// header and the number columns. In "1;1-2-3+4" the dashes part three main numbers, and the number
// after the plus is left out as a bonus.
TEST(ImportReadTest, EncodingsDelimitersQuotingAndHeaders) {
    const std::vector<ReadCase> cases = {
        {"UTF-16 with its mark, tabs",
         Utf16Le("Draw\tBall 1\tBall 2\tBall 3\r\n1\t4\t5\t6\r\n"
                 "2\t7\t8\t9\r\n"),
         SourceEncoding::Utf16Le,
         '\t',
         true,
         {{4, 5, 6}, {7, 8, 9}},
         "Draw"},
        {"UTF-16 without a mark is little-endian",
         Utf16("Draw\tN1\tN2\r\n1\t4\t5\r\n", false, false),
         SourceEncoding::Utf16Le,
         '\t',
         true,
         {{4, 5}},
         "Draw"},
        {"FE FF is big-endian",
         Utf16("Draw\tN1\tN2\r\n1\t4\t5\r\n", true),
         SourceEncoding::Utf16Be,
         '\t',
         true,
         {{4, 5}},
         "Draw"},
        {"a worded first data row is no header",
         "1;Mon;4;5;6\n2;Tue;7;8;9\n",
         SourceEncoding::Utf8,
         ';',
         false,
         {{4, 5, 6}, {7, 8, 9}}},
        {"a bonus-named column is left out of the data's columns",
         "Id;A;B;Bonus\n1;1;2;3\n2;4;5;6\n",
         SourceEncoding::Utf8,
         ';',
         true,
         {{1, 2}, {4, 5}},
         "Id"},
        {"Windows-1251, Cyrillic header",
         Cp1251("Тираж;Дата;Номер 1;Номер 2;Номер 3\n5;01.02.2024;10;20;30\n"
                "6;03.02.2024;11;21;31\n"),
         SourceEncoding::Cp1251,
         ';',
         true,
         {{10, 20, 30}, {11, 21, 31}},
         "Тираж"},
        {"no header, runs of blanks",
         "1  2024-01-03   5 12 33\n2 2024-01-05\t7  8 9\n",
         SourceEncoding::Utf8,
         BlankRuns,
         false,
         {{5, 12, 33}, {7, 8, 9}}},
        {"a title line, quoted cells with commas and doubled quotes",
         "Results of \"Lotto\" 2024\nDraw,Date,Numbers,Note\n"
         "1,2024-01-01,\"3,14,25\",\"said \"\"hi\"\", then left\"\n"
         "2,2024-01-04,\"1,2,40\",\"a\nnote on two lines\"\n",
         SourceEncoding::Utf8,
         ',',
         true,
         {{3, 14, 25}, {1, 2, 40}},
         "Draw"},
        {"a bonus ball after + in the cell, BOM",
         "\xEF\xBB\xBF"
         "Draw;Result\n1;1-2-3+4\n2;5-6-7+1\n",
         SourceEncoding::Utf8Bom,
         ';',
         true,
         {{1, 2, 3}, {5, 6, 7}},
         "Draw"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.What);
        const ImportPlan plan = Plan(c.Bytes);
        EXPECT_EQ(plan.Error, "");
        EXPECT_EQ(plan.Table.Encoding, c.Encoding);
        EXPECT_EQ(plan.Table.Delimiter, c.Delimiter);
        EXPECT_EQ(plan.Table.Header, c.Header);
        EXPECT_EQ(Numbers(plan), c.Draws);
        // Names are compared only for a table with a header. Using at() turns an empty list of
        // names into a reported exception instead of a read out of bounds.
        if (c.Header) {
            EXPECT_EQ(plan.Table.Names.at(0), c.FirstName);
        }
    }
}

// A row's cell ends take one, two or four bytes by the length of its text: cells read back
// whole on either side of each size, and the rows around them too. Lines are kept only where
// they jump (a title, a blank line, a cell over two lines, a row of blanks only, the header).
TEST(ImportReadTest, CellsAndLinesOfRowsOfEveryLength) {
    const auto run = [](char c, size_t n) { return std::string(n, c); };
    std::vector<std::vector<std::string>> rows;
    // The sizes sit on both sides of each storage limit. Apart from the long cell a row holds two
    // more characters, "7" and "x", so without separators 253 makes 255, the most one byte can
    // hold, and 254 makes 256. In the same way 65533 makes 65535 and 65534 makes 65536. The empty
    // third cell tests two cell ends that fall together.
    for (const size_t length : {size_t{1}, size_t{253}, size_t{254}, size_t{255}, size_t{65533},
                                size_t{65534}, size_t{65535}, size_t{70000}})
        rows.push_back({"7", run('a', length), "", "x"});
    // A row of two cells in a table of four columns: ColumnCount stays 4 while this row's Width is
    // 2.
    rows.push_back({run('b', 300), run('c', 300)});
    std::string text = "Title\n\nA;B;C;D\n";
    for (const auto& row : rows) {
        for (size_t c = 0; c < row.size(); ++c)
            text += (c > 0 ? ";" : "") + row[c];
        text += "\n";
    }
    // The tail brings the lines that break the even count: a row of blanks only, a quoted cell
    // that runs over two lines, an empty line, and a last row without a line end.
    text += ";;;\n1;\"two\nlines\";3;4\n\n5;6;7;8";
    rows.push_back({"1", "two\nlines", "3", "4"});
    rows.push_back({"5", "6", "7", "8"});
    const std::vector<int> lines = {4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 17};

    // The delimiter and the header are given, so a failure here points at how rows are stored and
    // read back, not at how the layout is guessed.
    const SourceTable table = ReadSourceTable(text, ReadSettings{std::nullopt, ';', true});
    EXPECT_EQ(table.Leading, (std::vector<int>{1}));
    EXPECT_EQ(table.Names, (std::vector<std::string>{"A", "B", "C", "D"}));
    ASSERT_EQ(table.RowCount(), rows.size());
    EXPECT_EQ(table.ColumnCount(), 4u);
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(table.Line(r), lines[r]);
        ASSERT_EQ(table.Width(r), rows[r].size());
        for (size_t c = 0; c < rows[r].size(); ++c)
            EXPECT_EQ(table.Cell(r, c), rows[r][c]) << "column " << c;
        // Asking for the cell just past a row's end has to give empty text, so a caller can go
        // through the table's columns without checking each row's width first.
        EXPECT_EQ(table.Cell(r, rows[r].size()), "");
    }
}

// Rows are grouped by 64 and each group keeps its rows' starts in one, two or four bytes, or as
// one step where every row is as long as the one before; a row of one cell keeps no end. Groups
// of each kind, a blank line within one and an unfinished last group read back whole.
TEST(ImportReadTest, RowsReadBackAcrossGroupsOfEveryKind) {
    // Five blocks of 64 rows and one of 10 make 330 rows. Each full block starts at a multiple of
    // 64 and so fills exactly one group. Adding or removing a row in a block would shift those
    // after it, mix the kinds within a group, and leave some kinds untested without any failure.
    std::vector<std::vector<std::string>> rows;
    for (int i = 0; i < 64; ++i)
        rows.push_back({"1"}); // one cell, all one length
    for (int i = 0; i < 64; ++i)
        rows.push_back({"12", "3"}); // two cells, all one length
    // Lengths from 1 to 62 add up to 1323 letters in this block, too many for starts held in one
    // byte and few enough for two. Rows of one and of two cells are mixed, so a row without a kept
    // end stands beside rows with one.
    for (int i = 0; i < 64; ++i)     // steps of two bytes
        rows.push_back(i % 3 == 0 ? std::vector<std::string>{"5"}
                                  : std::vector<std::string>{"1", std::string(size_t(i), 'a')});
    // Six rows of 70000 letters push the starts far past 65535, the limit of two bytes, while the
    // short rows between them have to be found just as exactly.
    for (int i = 0; i < 64; ++i) // steps of four bytes
        rows.push_back(i % 10 == 9 ? std::vector<std::string>{"x", std::string(70000, 'b')}
                                   : std::vector<std::string>{std::to_string(i)});
    // Lengths go 1, 2, 3 and over again, so there is no common step, but the 64 rows hold only 127
    // letters and their starts still fit in one byte.
    for (int i = 0; i < 64; ++i) // one cell, steps of one byte
        rows.push_back({std::string(size_t(i % 3 + 1), 'c')});
    for (int i = 0; i < 10; ++i)
        rows.push_back({"9", "", "8"});
    const size_t blankAfter = 150;

    std::string text;
    std::vector<int> lines;
    int line = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c)
            text += (c > 0 ? ";" : "") + rows[r][c];
        text += "\n";
        // Lines count from 1 and rows from 0, so the count is raised before it is stored. The
        // extra step below accounts for the one empty line.
        lines.push_back(++line);
        if (r == blankAfter) {
            text += "\n";
            ++line;
        }
    }

    // Without a header the first row is data, which keeps row r of the table equal to rows[r] and
    // the blocks in step with the groups.
    const SourceTable table = ReadSourceTable(text, ReadSettings{std::nullopt, ';', false});
    EXPECT_TRUE(table.Leading.empty());
    ASSERT_EQ(table.RowCount(), rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        EXPECT_EQ(table.Line(r), lines[r]);
        ASSERT_EQ(table.Width(r), rows[r].size());
        for (size_t c = 0; c < rows[r].size(); ++c)
            EXPECT_EQ(table.Cell(r, c), rows[r][c]) << "column " << c;
        EXPECT_EQ(table.Cell(r, rows[r].size()), "");
    }
}

TEST(ImportReadTest, RowsThatAreNoDrawsAreSkippedWithTheirLine) {
    const ImportPlan plan = Plan("Draw,N1,N2\n1,1,2\n,,\nDraw,N1,N2\n2,3,4\n3,,\n4,2,3\n");
    ASSERT_EQ(plan.Error, "");
    EXPECT_EQ(Numbers(plan), (std::vector<std::vector<int>>{{1, 2}, {3, 4}, {2, 3}}));
    ASSERT_EQ(plan.Skipped.size(), 2u);
    EXPECT_EQ(plan.Skipped[0].Line, 4);
    EXPECT_EQ(plan.Skipped[0].Reason, "повтор заголовка");
    EXPECT_EQ(plan.Skipped[1].Line, 6);
    // Draw 3 is missing, so the ids no longer run on by one.
    EXPECT_FALSE(plan.IdsKept);
    EXPECT_EQ(DrawNos(plan), (std::vector<int>{1, 2, 3}));
}

// ---- order, window and ids

struct OrderCase {
    const char* What;
    std::string Bytes;
    // What the user asks for; Auto leaves the choice to the data.
    DrawOrder Order;
    // What the plan has to settle on. OldestFirst and NewestFirst mean the rows already run one
    // way by id or date, and ByDate means they have to be sorted.
    DrawOrder Found;
    std::vector<std::vector<int>> Draws;
};

// Ids 12, 11, 10 run steadily down, so the file is read from its end. Dates that go back and forth
// lead to ByDate, and a time then orders the draws of one day: 9:00, 15:30 and 21:00 have to sort
// as times, since as text "9:00" would come last.
TEST(ImportOrderTest, IdsDatesAndTimes) {
    const std::vector<OrderCase> cases = {
        {"ids running down",
         "Id;A1;A2\n12;1;2\n11;3;4\n10;5;6\n",
         DrawOrder::Auto,
         DrawOrder::NewestFirst,
         {{5, 6}, {3, 4}, {1, 2}}},
        {"dates in no order",
         "Date;A1;A2\n03.02.2024;1;2\n01.02.2024;3;4\n02.02.2024;5;6\n",
         DrawOrder::Auto,
         DrawOrder::ByDate,
         {{3, 4}, {5, 6}, {1, 2}}},
        {"month first when the data say so",
         "Date,A1,A2\n01/02/2024,1,2\n01/13/2024,3,4\n01/12/2024,5,6\n",
         DrawOrder::Auto,
         DrawOrder::ByDate,
         {{1, 2}, {5, 6}, {3, 4}}},
        {"several draws a day, time column, newest first",
         "Date,Time,A1,A2\n2024-01-02,09:00,1,2\n2024-01-01,21:00,3,4\n2024-01-01,9:00,5,6\n"
         "2024-01-01,15:30,7,8\n",
         DrawOrder::Auto,
         DrawOrder::ByDate,
         {{5, 6}, {7, 8}, {3, 4}, {1, 2}}},
        {"several draws a day, time in the date cell",
         "When;A1;A2\n20240101 18:00;1;2\n20240101 12:00;3;4\n20231231 23:59;5;6\n",
         DrawOrder::Auto,
         DrawOrder::NewestFirst,
         {{5, 6}, {3, 4}, {1, 2}}},
        {"yyyy.mm.dd. dates",
         "Date;A1;A2\n2024.01.02.;1;2\n2024.01.03.;3;4\n",
         DrawOrder::Auto,
         DrawOrder::OldestFirst,
         {{1, 2}, {3, 4}}},
        // Two draws of one day without a time, in a file that runs newest first with one row out
        // of place: the later of the pair is the one written first.
        {"same-day draws keep the file's direction, newest first",
         "Date;A1;A2\n04.01.2024;9;10\n03.01.2024;5;6\n02.01.2024;3;4\n02.01.2024;1;2\n"
         "05.01.2024;7;8\n",
         DrawOrder::Auto,
         DrawOrder::ByDate,
         {{1, 2}, {3, 4}, {5, 6}, {9, 10}, {7, 8}}},
        {"same-day draws keep the file's direction, oldest first",
         "Date;A1;A2\n01.01.2024;9;10\n02.01.2024;1;2\n02.01.2024;3;4\n03.01.2024;5;6\n"
         "01.01.2024;7;8\n",
         DrawOrder::Auto,
         DrawOrder::ByDate,
         {{9, 10}, {7, 8}, {1, 2}, {3, 4}, {5, 6}}},
        {"the user's order wins",
         "Id;A1;A2\n1;1;2\n2;3;4\n",
         DrawOrder::NewestFirst,
         DrawOrder::NewestFirst,
         {{3, 4}, {1, 2}}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.What);
        ImportSettings settings;
        settings.Order = c.Order;
        const ImportPlan plan = Plan(c.Bytes, settings);
        EXPECT_EQ(plan.Error, "");
        EXPECT_EQ(plan.Order, c.Found);
        EXPECT_EQ(Numbers(plan), c.Draws);
    }
}

// With nothing but numbers there is no hint which end of the file is newer, and taking the wrong
// end would give the wrong draws. Auto is therefore refused with the option's value in the text,
// ByDate is refused for lack of a date column, and a stated order goes through.
TEST(ImportOrderTest, WithoutIdOrDateTheOrderMustBeGiven) {
    const std::string bytes = "A1;A2\n1;2\n3;4\n";
    EXPECT_NE(Plan(bytes).Error.find("oldest-first"), std::string::npos);
    ImportSettings settings;
    settings.Order = DrawOrder::ByDate;
    EXPECT_NE(Plan(bytes, settings).Error.find("с датой"), std::string::npos);
    settings.Order = DrawOrder::OldestFirst;
    EXPECT_EQ(Numbers(Plan(bytes, settings)), (std::vector<std::vector<int>>{{1, 2}, {3, 4}}));
}

TEST(ImportWindowTest, LatestDrawsUpToADateAndTheirIds) {
    std::string bytes = "Draw,Date,B1,B2\n";
    // The ids run from 9991 to 10220 while the days cycle through 1 to 28, so the ids rise
    // steadily and the dates do not. The numbers follow from i and show later which rows were
    // taken.
    for (int i = 1; i <= 230; ++i)
        bytes += std::to_string(9990 + i) + ",2024-01-" + (i % 28 + 1 < 10 ? "0" : "") +
                 std::to_string(i % 28 + 1) + "," + std::to_string(i % 40 + 1) + "," +
                 std::to_string(i % 40 + 41) + "\n";
    // Ids past 9999 do not fit: numbered anew. The dates repeat, the ids give the order.
    ImportPlan plan = Plan(bytes);
    ASSERT_EQ(plan.Error, "");
    // Of 230 rows the latest 200 are kept, so the first one taken is i = 31, with numbers 31 % 40
    // + 1 = 32 and 31 % 40 + 41 = 72.
    ASSERT_EQ(plan.Draws.size(), 200u);
    EXPECT_EQ(plan.Draws.front().Numbers, (std::vector<int>{32, 72}));
    EXPECT_EQ(plan.Draws.front().DrawNo, 1);
    EXPECT_FALSE(plan.IdsKept);

    ImportSettings settings;
    settings.Last = 5;
    plan = Plan(bytes, settings);
    EXPECT_EQ(DrawNos(plan), (std::vector<int>{1, 2, 3, 4, 5}));
    // A smaller window is still cut from the newest end: the last draw is i = 230, and 230 % 40 =
    // 30 gives 31 and 71.
    EXPECT_EQ(plan.Draws.back().Numbers, (std::vector<int>{31, 71}));

    const std::string dated = "Draw;Date;B1;B2\n41;2024-03-01;1;2\n42;2024-03-05;3;4\n"
                              "43;2024-03-09;5;6\n44;2024-03-12;7;8\n";
    settings = {};
    // The limit is written day first although the source writes the year first, so its layout need
    // not match the column's. The day itself is included: draw 43 is of 2024-03-09 and is taken.
    settings.Until = "09.03.2024";
    plan = Plan(dated, settings);
    EXPECT_TRUE(plan.IdsKept);
    EXPECT_EQ(DrawNos(plan), (std::vector<int>{41, 42, 43}));
    // The date limit applies before the window. One draw up to 9 March is draw 43; counting back
    // from the end of the file first would have picked draw 44 and then dropped it.
    settings.Last = 1;
    EXPECT_EQ(DrawNos(Plan(dated, settings)), (std::vector<int>{43}));
    // A date as the source writes it: month first here.
    const std::string monthFirst = "Date,B1,B2\n01/02/2024,1,2\n01/13/2024,3,4\n02/01/2024,5,6\n";
    settings = {};
    // Read month first this is 1 February and lets all three draws in. Read day first it would be
    // 2 January and leave one, so the limit has to follow the layout found for the column.
    settings.Until = "02/01/2024";
    EXPECT_EQ(Plan(monthFirst, settings).Draws.size(), 3u);
    settings.Until = "01/13/2024";
    EXPECT_EQ(Plan(monthFirst, settings).Draws.size(), 2u);
    // --until compares days: a draw late on that day is taken.
    settings = {};
    settings.Until = "2024-03-09";
    EXPECT_EQ(DrawNos(Plan("Draw;Date;B1;B2\n41;2024-03-01 10:00;1;2\n42;2024-03-09 21:30;3;4\n"
                           "43;2024-03-10 09:00;5;6\n",
                           settings)),
              (std::vector<int>{41, 42}));
    // The last four-digit ids are kept; N is the largest number of the draws taken; a given N
    // takes its own value.
    settings = {};
    settings.Last = 2;
    plan = Plan("Draw;B1;B2\n9997;1;70\n9998;1;2\n9999;3;40\n", settings);
    EXPECT_TRUE(plan.IdsKept);
    EXPECT_EQ(DrawNos(plan), (std::vector<int>{9998, 9999}));
    EXPECT_EQ(plan.N, 40);
    settings.N = 40;
    // Draw 9997 holds a 70, which is above the given N, but it is older than the two draws taken
    // and so does not cause a refusal.
    EXPECT_EQ(Plan("Draw;B1;B2\n9997;1;70\n9998;1;2\n9999;3;40\n", settings).Error, "");
    settings = {};
    // A limit that is no date is reported in the plan's Error like other refusals and does not
    // escape as an exception.
    settings.Until = "soon";
    EXPECT_NE(Plan(dated, settings).Error.find("не дата"), std::string::npos);
}

// ---- dates in every common layout

struct DateCase {
    const char* What;
    std::vector<std::string> Dates; // the date cells in file order
    std::vector<size_t> Oldest;     // the rows, oldest first; empty when refused
    std::string Found = "";         // the layout named, or a part of the refusal
    // The date order the user states; Auto has it worked out from the column.
    DateOrder Choice = DateOrder::Auto;
    std::string Until = "";
};

// "Date;B1;B2", one row per date, each row's numbers telling its place in the file.
std::string DatedFile(const std::vector<std::string>& dates) {
    std::string bytes = "Date;B1;B2\n";
    // Row 0 gets 1 and 2, row 1 gets 3 and 4, row 2 gets 5 and 6. No number comes twice, so the
    // numbers of a plan tell exactly which rows were taken and in what order.
    for (size_t i = 0; i < dates.size(); ++i)
        bytes +=
            dates[i] + ";" + std::to_string(2 * i + 1) + ";" + std::to_string(2 * i + 2) + "\n";
    return bytes;
}

TEST(ImportDateTest, EveryCommonLayoutOrAClearRefusal) {
    const std::string open = "Даты (столбец 1 «Date») читаются двояко: как дд.мм.гггг или "
                             "мм.дд.гггг; например, «01.02.2024» (строка 2) — 2024-02-01 или "
                             "2024-01-02. От прочтения зависят взятые тиражи. Укажите порядок "
                             "дат: день, месяц, год (dmy) или месяц, день, год (mdy).";
    // Every part is 12 or less, so both readings are possible, and they differ in order. Day first
    // gives 1 February, 3 January, 2 March, so the rows go 1, 0, 2; month first gives 2 January, 1
    // March, 3 February, so they go 0, 2, 1.
    const std::vector<std::string> dayOrMonth = {"01.02.2024", "03.01.2024", "02.03.2024"};
    // Two readings matter only when they lead to different draws. "01.02.2024" and "03.02.2024"
    // keep their order either way and are accepted as day first. With the limit "01.03.2024" they
    // part: as 1 March it takes both rows, as 3 January it takes one, and the import is refused.
    const std::vector<DateCase> cases = {
        {"year first, dashes", {"2024-10-08", "2024-10-10", "2024-10-12"}, {0, 1, 2}, "гггг-мм-дд"},
        {"year first, slashes, newest first",
         {"2024/10/12", "2024/10/10", "2024/1/8"},
         {2, 1, 0},
         "гггг/мм/дд"},
        {"year first, a trailing dot", {"2024.10.10.", "2024.10.12"}, {0, 1}, "гггг.мм.дд"},
        {"year first, dots with blanks", {"2024. 10. 12.", "2024. 10. 10."}, {1, 0}, "гггг.мм.дд"},
        {"year first, blanks", {"2024 10 10", "2024  10 12"}, {0, 1}, "гггг мм дд"},
        {"year first, ISO time", {"2024-10-10T21:00:00", "2024-10-10T09:30:00.000Z"}, {1, 0}},
        {"eight digits and a time", {"20241012 18:00", "20241010"}, {1, 0}, "ггггммдд"},
        {"day first, a Russian year mark", {"10.10.2024 г.", "12.10.2024г"}, {0, 1}, "дд.мм.гггг"},
        {"day first: a day over 12 decides, rows out of order",
         {"01.02.2024", "13.02.2024", "03.02.2024"},
         {0, 2, 1},
         "дд.мм.гггг"},
        {"month first: a day over 12 decides",
         {"02/01/2024", "02/13/2024", "02/03/2024"},
         {0, 2, 1},
         "мм/дд/гггг"},
        {"day first, dashes and a time",
         {"10-10-2024 18:00", "10-10-2024 9:05"},
         {1, 0},
         "дд-мм-гггг"},
        {"month first, a twelve-hour clock",
         {"10/13/2024 9:00 PM", "10/13/2024 10:00 am", "10/13/2024 12:30 AM"},
         {2, 1, 0}},
        {"day first, blanks", {"13 10 2024", "14 10 2024"}, {0, 1}, "дд мм гггг"},
        {"two-digit years: only day first keeps the dates in order",
         {"28.12.23", "02.01.24", "15.01.24"},
         {0, 1, 2},
         "дд.мм.гг"},
        {"two-digit years: month first",
         {"12/28/23", "01/02/24", "01/15/24"},
         {0, 1, 2},
         "мм/дд/гг"},
        {"two-digit years across the century", {"30.12.99", "02.01.00"}, {0, 1}, "дд.мм.гг"},
        {"day or month open, but every reading takes the same draws",
         {"01.02.2024", "03.02.2024"},
         {0, 1},
         "дд.мм.гггг"},
        {"day or month open, and the order depends on it", dayOrMonth, {}, open},
        {"the user says day first", dayOrMonth, {1, 0, 2}, "дд.мм.гггг", DateOrder::DayFirst},
        {"the user says month first", dayOrMonth, {0, 2, 1}, "мм.дд.гггг", DateOrder::MonthFirst},
        {"a choice that no column fits",
         {"2024-10-10", "2024-10-12"},
         {},
         "Столбца с датами в порядке «день, месяц, год» в файле не найдено.",
         DateOrder::DayFirst},
        {"--until splits the readings",
         {"01.02.2024", "03.02.2024"},
         {},
         "читаются двояко",
         DateOrder::Auto,
         "01.03.2024"},
        {"undated oldest rows, oldest first",
         {"", " ", "2024-10-10", "2024-10-12"},
         {0, 1, 2, 3},
         "гггг-мм-дд"},
        {"undated oldest rows, newest first",
         {"12.10.2024", "10.10.2024", "", ""},
         {3, 2, 1, 0},
         "дд.мм.гггг"},
        {"undated oldest rows are before a date after the oldest dated",
         {"", "2024-10-10", "2024-10-12"},
         {0, 1},
         "гггг-мм-дд",
         DateOrder::Auto,
         "2024-10-11"},
        {"undated oldest rows are not before a date older than every dated",
         {"", "2024-10-10", "2024-10-12"},
         {},
         "До даты «2024-10-01» в файле нет ни одного тиража",
         DateOrder::Auto,
         "2024-10-01"},
        // Undated rows elsewhere leave no date column, and then no order.
        {"undated rows between dates", {"2024-10-10", "", "2024-10-12"}, {}, "oldest-first"},
        {"undated newest rows", {"2024-10-10", "2024-10-12", ""}, {}, "oldest-first"},
        {"one layout per column", {"2024-10-10", "12.10.2024"}, {}, "oldest-first"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.What);
        ImportSettings settings;
        settings.Dates = c.Choice;
        settings.Until = c.Until;
        const ImportPlan plan = Plan(DatedFile(c.Dates), settings);
        // An empty Oldest marks a case that has to be refused. Found then holds a part of the
        // error text and not the name of a layout.
        if (c.Oldest.empty()) {
            EXPECT_NE(plan.Error.find(c.Found), std::string::npos) << plan.Error;
            EXPECT_TRUE(plan.Draws.empty());
            continue;
        }
        ASSERT_EQ(plan.Error, "");
        std::vector<std::vector<int>> expected;
        // Turns row positions back into the numbers DatedFile gave them, so row 2 is expected as 5
        // and 6.
        for (const size_t i : c.Oldest)
            expected.push_back({static_cast<int>(2 * i + 1), static_cast<int>(2 * i + 2)});
        EXPECT_EQ(Numbers(plan), expected);
        ASSERT_TRUE(plan.Dates.has_value());
        // Cases that leave Found empty check the order of the draws and not how the layout is
        // named.
        if (!c.Found.empty()) {
            EXPECT_EQ(DateFormatName(*plan.Dates), c.Found);
        }
    }
    // What a refusal asks for, the command line names.
    EXPECT_EQ(Plan(DatedFile(dayOrMonth)).Hint, ImportHint::DateFormat);
}

// Each cell is tried against every layout in DateFormats(), because a cell rejected by one could
// still slip through another. The reasons vary: a day or month that does not exist, three digits
// for a month or a year, mixed separators, trailing characters, a part left out, an impossible
// hour, 13 with PM, a year too early, and nine digits run together.
TEST(ImportDateTest, WhatNoLayoutReads) {
    for (const char* cell :
         {"31.02.2024", "2024-13-01", "2024-010-10", "2024-10/10", "10.10.2024x", "10.10", "1.2.3",
          "2024-10-10 25:00", "10.10.2024 13:00 PM", "1899-12-31", "10/10/202", "202410100"}) {
        SCOPED_TRACE(cell);
        for (const DateFormat& format : DateFormats())
            EXPECT_FALSE(ParseDate(cell, format).has_value()) << DateFormatName(format);
    }
}

// Follows an unclear date column through the command line. The refusal has to name the option and
// its values and leave no file behind, and repeating the command with one of those values has to
// succeed and report the layout used.
TEST_F(InTempDir, AnAmbiguousDateColumnNamesTheOptionAndItsValues) {
    WriteFile("results.csv", DatedFile({"01.02.2024", "03.01.2024", "02.03.2024"}));
    const CliResult refused = RunCli("import results.csv draws.txt", dir / "err");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("читаются двояко"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("Порядок дат задаётся параметром --date-format: auto|ymd|dmy|mdy."),
              std::string::npos)
        << refused.err;
    EXPECT_FALSE(std::filesystem::exists("draws.txt"));
    const CliResult chosen = RunCli("import results.csv draws.txt --date-format mdy", dir / "err");
    EXPECT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_NE(chosen.out.find("по дате (столбец 1 «Date», мм.дд.гггг)"), std::string::npos)
        << chosen.out;
}

// ---- the game's checks

struct RefusalCase {
    const char* What;
    std::string Bytes;
    // Which columns hold the main numbers, written as for --numbers. Empty text leaves them to be
    // found from the data.
    std::string Numbers;
    // The largest number of the game, or 0 to take it from the draws.
    int N;
    std::string Error; // a part of the refusal
};

TEST(ImportRefusalTest, WhatTheDrawsFileCannotHold) {
    // Builds a header and one row with 21 number columns, one more than the 20 numbers a draw may
    // have in the draws file.
    std::string wide = "Id";
    std::string row = "1";
    for (int i = 1; i <= 21; ++i) {
        wide += ",Ball " + std::to_string(i);
        row += "," + std::to_string(i);
    }
    const std::vector<RefusalCase> cases = {
        {"a repeated number", "Id;B1;B2;B3\n1;1;2;3\n2;4;4;5\n3;6;7;8\n", "", 0,
         "Строка 3: число 4 повторяется"},
        {"another count of numbers", "Id,Nums\n1,\"1 2 3\"\n2,\"4 5\"\n3,\"6 7 8\"\n", "", 0,
         "Строка 3: в строке 2 чисел, а в тираже 3"},
        {"more than 20 numbers", wide + "\n" + row + "\n", "", 0, "В тираже 21 чисел"},
        {"a word among the numbers", "Id;B1;B2\n1;1;2\n2;x;3\n", "2-3", 0,
         "Строка 3: «x» в столбец 2 «B1» — не число"},
        {"a number above the given N", "Id;B1;B2\n1;1;2\n2;3;45\n", "", 40,
         "Строка 3: число 45 больше N = 40"},
        {"numbers from 0", "Id;B1;B2\n1;1;2\n2;0;3\n3;81;4\n", "", 0,
         "число 0 (строка 3) и число 81 (строка 4)"},
        {"a number past a byte after smaller ones", "Id;B1;B2\n1;1;2\n2;255;3\n3;256;4\n4;5;6\n",
         "", 0, "число 256 (строка 4)"},
        {"a cell with fewer numbers than asked", "Id;Nums\n1;1 2 3\n2;4 5 6\n", "2:1-4", 0,
         "содержит 3 чисел, а нужно хотя бы 4"},
        {"a column beyond the file", "Id;B1;B2\n1;1;2\n", "2-5", 0, "в файле столбцы с 1-го по 3"},
        {"an unknown column name", "Id;B1;B2\n1;1;2\n", "Ball 1", 0,
         "нет столбца с таким номером или названием"},
        {"cells without numbers", "Id;Nums\n1;+\n2;+\n", "2", 0, "нет чисел"},
        {"a repeated last number in a cell is a bonus ball", "Id;R\n1;1 2 3 2\n2;4 5 6 7\n", "", 0,
         "в некоторых строках число в ней повторяется: похоже, последнее — дополнительный шар. "
         "Укажите основные числа, например «2:1-3»"},
        {"the first faulty line and the count", "Id;B1;B2\n1;1;2\n2;3;3\n3;4;5\n4;6;6\n", "", 0,
         "Строка 3: число 3 повторяется в тираже. Таких строк среди взятых тиражей: 2. Файл "
         "тиражей не записан."},
        {"old Mac line ends still number the lines", "Id;B1;B2\r1;1;2\r2;3;3\r", "", 0,
         "Строка 3: число 3 повторяется в тираже"},
        {"nothing that looks like numbers", "Name;Town\nAnn;Oslo\nBob;Rome\n", "", 0,
         "Не удалось найти столбцы с основными числами"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.What);
        ImportSettings settings;
        settings.Numbers = c.Numbers;
        settings.N = c.N;
        const ImportPlan plan = Plan(c.Bytes, settings);
        EXPECT_NE(plan.Error.find(c.Error), std::string::npos) << plan.Error;
        // A refused plan holds no draws at all, not even those read before the faulty row, so a
        // caller cannot write part of a file by accident.
        EXPECT_TRUE(plan.Draws.empty());
    }
}

// Checks how far a fault reaches. A row outside the window of two is listed in Refused and Skipped
// but does not stop the import, while the same fault inside the window would.
TEST(ImportRefusalTest, AFaultyRowOlderThanTheWindowIsOnlyReported) {
    ImportSettings settings;
    settings.Last = 2;
    const ImportPlan plan = Plan("Id;B1;B2\n1;5;5\nId;B1;B2\n2;1;2\n3;3;4\n", settings);
    ASSERT_EQ(plan.Error, "");
    EXPECT_EQ(Numbers(plan), (std::vector<std::vector<int>>{{1, 2}, {3, 4}}));
    // In line order, though the header's repeat is found first.
    ASSERT_EQ(plan.Skipped.size(), 2u);
    EXPECT_EQ(plan.Skipped[0].Line, 2);
    EXPECT_EQ(plan.Skipped[1].Line, 3);
    // Refused is keyed by the source line, so the repeated 5 of draw 1 is found under 2. Using
    // at() makes a lost entry fail the test instead of comparing with an empty text.
    EXPECT_EQ(plan.Refused.at(2), "число 5 повторяется в тираже");

    // A number too large for the draws file in an older row leaves the taken ones as they are.
    const ImportPlan large = Plan("Id;B1;B2\n1;7;8\n2;70000;2\n3;3;4\n4;79;80\n", settings);
    ASSERT_EQ(large.Error, "");
    EXPECT_EQ(Numbers(large), (std::vector<std::vector<int>>{{3, 4}, {79, 80}}));
    // The draws file holds numbers up to 80. The 70000 belongs to an older row, so it is noted
    // there, and the draw with 79 and 80 comes through unchanged.
    EXPECT_EQ(large.Refused.at(3), "число 70000 больше 80, наибольшего числа файла тиражей");
}

// A row with more or fewer numbers than the others must not shift the numbers of the rows after
// it. The taken draws therefore lie behind the odd row, and one case adds a 300 that no longer
// fits in a byte.
TEST(ImportRefusalTest, DrawsAfterARowOfAnotherCountKeepTheirNumbers) {
    ImportSettings settings;
    settings.Numbers = "2";
    settings.Last = 2;
    struct Case {
        const char* What;
        std::string Bytes;
        std::vector<std::vector<int>> Taken;
        // Expected in rising order, because the plan's Refused entries are collected below in the
        // order they are iterated.
        std::vector<int> Refused; // lines
    };
    const std::vector<Case> cases = {
        {"a shorter row",
         "Id;Nums\n1;1 2 3\n2;4 5\n3;6 7 8\n4;9 10 11\n",
         {{6, 7, 8}, {9, 10, 11}},
         {3}},
        {"a longer row",
         "Id;Nums\n1;1 2\n2;3 4 5\n3;6 7\n4;8 9\n5;10 11\n",
         {{8, 9}, {10, 11}},
         {3}},
        {"a shorter row, then a number past a byte",
         "Id;Nums\n1;1 2 3\n2;4 5\n3;6 7 300\n4;9 10 11\n5;12 13 14\n",
         {{9, 10, 11}, {12, 13, 14}},
         {3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const ImportPlan plan = Plan(c.Bytes, settings);
        ASSERT_EQ(plan.Error, "");
        EXPECT_EQ(Numbers(plan), c.Taken);
        std::vector<int> refused;
        for (const auto& [line, why] : plan.Refused)
            refused.push_back(line);
        EXPECT_EQ(refused, c.Refused);
    }
}

// ---- a second pool in the same step

// The second pool of a real two-pool file, read here on its own: the newest 200 rows of a
// newest-first file, one number taken from a field (a token of it, or the whole field).
struct SecondPoolFile {
    const char* Name;
    const char* Numbers;
    const char* Second;
    char Delimiter;
    // Counted from 0, as is Token, while the options count from 1: "2:6", the sixth number of
    // column 2, is Field 1 and Token 5 here.
    size_t Field;
    int Token; // -1: the whole field
};

// Reads the second numbers without using the importer, so that the expected values do not rest on
// the code under test. It splits lines at the delimiter and knows nothing of quoting, which is
// enough as long as no quoted cell up to the wanted field contains the delimiter.
std::vector<int> NewestSecondNumbers(const SecondPoolFile& file, size_t count) {
    std::istringstream in(
        ReadFileBytes(DataFile(std::string("import/") + file.Name + ".csv"), MaxSourceBytes));
    std::string line;
    std::getline(in, line); // the header
    std::vector<int> numbers;
    while (numbers.size() < count && std::getline(in, line)) {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, file.Delimiter);)
            fields.push_back(field);
        std::string field = fields.at(file.Field);
        std::erase(field, '"');
        if (file.Token >= 0) {
            std::istringstream tokens(field);
            // Reads words one after another into the same string, so the last one stays: Token 5
            // reads six words and keeps the sixth.
            for (int t = 0; t <= file.Token; ++t)
                tokens >> field;
        }
        // std::stoi stops at the first character that is not part of the number, so a trailing
        // blank does no harm, and it throws when there is no number at all.
        numbers.push_back(std::stoi(field));
    }
    // The source runs newest first and a draws file oldest first, so the list is turned round once
    // the newest rows have been gathered.
    std::reverse(numbers.begin(), numbers.end());
    return numbers;
}

TEST_F(InTempDir, TheSecondPoolOfARealFileIsWrittenBesideTheMainOne) {
    for (const SecondPoolFile& file :
         {SecondPoolFile{"04-us-ny-powerball", "2:1-5", "2:6", ',', 1, 5},
          SecondPoolFile{"03-fr-fdj-loto", "5-9", "numero_chance", ';', 9, -1}}) {
        SCOPED_TRACE(file.Name);
        const CliResult run =
            RunCli("import " + DataFile(std::string("import/") + file.Name + ".csv") +
                       " main.txt --numbers " + file.Numbers + " --second-numbers " + file.Second +
                       " --second-file second.txt",
                   dir / "err");
        ASSERT_EQ(run.status, 0) << run.err;
        // The main file is as it is without a second pool.
        EXPECT_EQ(ReadBytes("main.txt"), ExpectedImport(file.Name, 1));
        const std::vector<int> second = NewestSecondNumbers(file, 200);
        // The first line of the file names the largest number among the draws taken, which can be
        // lower than the largest the game allows.
        const int n2 = *std::max_element(second.begin(), second.end());
        char text[32];
        std::snprintf(text, sizeof text, "01 %02d\r\n", n2);
        std::string expected = text;
        for (size_t i = 0; i < second.size(); ++i) {
            // Builds a line as the draws file has it: a four-digit draw number, two blanks, the
            // number in two digits and a closing 00. A first draw with the number 7 gives "0001
            // 07 00".
            std::snprintf(text, sizeof text, "%04zu  %02d 00\r\n", i + 1, second[i]);
            expected += text;
        }
        EXPECT_EQ(ReadBytes("second.txt"), expected);
        EXPECT_NE(run.out.find("Второе поле: "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("Записан файл второго поля second.txt."), std::string::npos);
        // An ordinary draws file: every command runs on it.
        EXPECT_EQ(RunCli("second.txt minimum", dir / "err").status, 0);
    }
}

// The second pool goes through the same checks as the main numbers, with two of its own: it must
// not use numbers the main pool already uses, and each draw taken must have it. Any fault in it
// refuses the plan as a whole, so the main draws are empty too.
TEST(ImportSecondPoolTest, RefusalsNameTheLineAndTakeNothing) {
    struct SecondCase {
        const char* What;
        std::string Bytes;
        std::string Main;
        std::string Second;
        // The largest number of the second pool, or 0 to take it from the draws.
        int N2;
        std::string Error; // a part of the refusal
    };
    // Draw 1 has an empty last cell. Taking all draws is refused for that row, and taking the last
    // two is not, so one text serves both cases.
    const std::string fourth = "Id;B1;B2;S\n1;1;2;\n2;3;4;2\n3;5;6;1\n";
    // Four numbers in one cell. Picking 1-3 and 3-4 shares the third number and is refused, as is
    // picking the whole column beside number 4; picking 1-3 and 4 shares nothing.
    const std::string cells = "Id;Nums;B\n1;1 2 3 4;5\n2;5 6 7 8;9\n";
    const std::vector<SecondCase> cases = {
        {"numbers of a cell that the main numbers take", cells, "2:1-3", "2:3-4", 0,
         "Числа второго поля берутся из тех же ячеек, что и основные: столбец 2 «Nums»."},
        {"a column that the main numbers take whole", cells, "2-3", "2:4", 0, "из тех же ячеек"},
        {"a taken row without its second number", fourth, "2-3", "4", 0,
         "Строка 2: второе поле: нет чисел. Файл тиражей не записан."},
        {"a second number above the given N2", "Id;B1;B2;S\n1;1;2;5\n2;3;4;2\n", "2-3", "4", 3,
         "Строка 2: второе поле: число 5 больше N = 3."},
        {"a number repeated within the second pool", "Id;B1;B2;S1;S2\n1;1;2;3;3\n2;3;4;1;2\n",
         "2-3", "4-5", 0, "Строка 2: второе поле: число 3 повторяется в тираже."},
        {"an unknown column", fourth, "2-3", "Bonus", 0,
         "Числа второго поля «Bonus»: «Bonus» — нет столбца с таким номером или названием."},
    };
    for (const SecondCase& c : cases) {
        SCOPED_TRACE(c.What);
        ImportSettings settings;
        settings.Numbers = c.Main;
        settings.SecondNumbers = c.Second;
        settings.SecondN = c.N2;
        const ImportPlan plan = Plan(c.Bytes, settings);
        EXPECT_NE(plan.Error.find(c.Error), std::string::npos) << plan.Error;
        EXPECT_TRUE(plan.Draws.empty());
    }
    // The numbers after the main ones in the same cell are no overlap.
    ImportSettings after;
    after.Numbers = "2:1-3";
    after.SecondNumbers = "2:4";
    // The fourth numbers are 4 and 8, so the largest is 8 and the first line reads "01 08", one
    // number out of 8.
    EXPECT_EQ(SecondDrawsFileText(Plan(cells, after)), "01 08\r\n0001  04 00\r\n0002  08 00\r\n");
    // A row older than the draws taken may go without: a second pool is often younger.
    ImportSettings settings;
    settings.Numbers = "2-3";
    settings.SecondNumbers = "4";
    settings.Last = 2;
    const ImportPlan plan = Plan(fourth, settings);
    ASSERT_EQ(plan.Error, "");
    // Draw 1, with its empty cell, lies outside the window. Draws 2 and 3 keep their ids, so the
    // second file has the same draw numbers as the main one.
    EXPECT_EQ(SecondDrawsFileText(plan), "01 02\r\n0002  02 00\r\n0003  01 00\r\n");
}

// Both files are written or neither is. The causes are tried in turn: a bad second number, a
// target that cannot be used, and a command line that is incomplete.
TEST_F(InTempDir, NeitherDrawsFileIsWrittenWhenTheOtherIsRefused) {
    WriteFile("results.csv", "Id;B1;B2;S\n1;1;2;1\n2;3;4;\n");
    // The text "old" is no valid draws file; it serves to show that the existing target was not
    // touched when the import is refused.
    WriteFile("main.txt", "old");
    const auto run = [&](const std::string& arguments) {
        return RunCli("import results.csv main.txt --numbers 2-3 " + arguments, dir / "err");
    };
    CliResult result = run("--second-numbers 4 --second-file second.txt");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("Строка 3: второе поле: нет чисел."), std::string::npos)
        << result.err;
    EXPECT_EQ(ReadBytes("main.txt"), "old");
    EXPECT_FALSE(std::filesystem::exists("second.txt"));

    // Now every row has its second number, so the refusals that follow can only come from the
    // target of the second file.
    WriteFile("results.csv", "Id;B1;B2;S\n1;1;2;1\n2;3;4;2\n");
    // The first two targets are the main file itself, once spelled differently, so comparing the
    // two names as text would miss the second. The third is a name the import does not accept as a
    // target.
    for (const char* target : {"main.txt", "./main.txt", "comb.txt"}) {
        SCOPED_TRACE(target);
        result = run(std::string("--second-numbers 4 --second-file ") + target);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(ReadBytes("main.txt"), "old");
    }
    // The second file's folder does not exist: it is found out before the draws file is
    // replaced, not after.
    result = run("--second-numbers 4 --second-file missing/second.txt");
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("missing/second.txt"), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes("main.txt"), "old");
    // Giving one of the two options without the other is a mistake in the command line, so the
    // status is 64 and the text points to the help.
    result = run("--second-numbers 4");
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.err, "Параметры --second-numbers и --second-file задаются вместе.\n"
                          "Справка: tarvelo-cli import --help\n");
    EXPECT_EQ(run("--second-numbers 4 --second-file second.txt").status, 0);
    EXPECT_EQ(ReadBytes("second.txt"), "01 02\r\n0001  01 00\r\n0002  02 00\r\n");
}

// ---- the summary

TEST(ImportSummaryTest, ManySkippedRowsAreOneLineForEachKind) {
    // Lines 2-31 hold no numbers, lines 33-57 repeat line 32; the rest are draws.
    std::string bytes = "Id;Day;B1;B2\n";
    for (int i = 0; i < 30; ++i)
        bytes += ";note;;\n";
    for (int i = 0; i < 26; ++i)
        bytes += "1;mon;1;2\n";
    bytes += "2;tue;3;4\n";
    ImportSettings settings;
    // Columns, order and header are stated, so the test does not depend on guesses about a file in
    // which 30 of the 57 rows below the header hold no numbers.
    settings.Numbers = "3-4";
    settings.Order = DrawOrder::OldestFirst;
    settings.Read.Header = true;
    const ImportPlan plan = Plan(bytes, settings);
    ASSERT_EQ(plan.Error, "");
    const std::vector<std::string> summary = ImportSummary(plan);
    // Guards the next statement: stepping back three from the end of a shorter list would be
    // undefined behaviour. The notes on skipped rows come last in the summary, so they are taken
    // from its end.
    ASSERT_GE(summary.size(), 3u);
    const std::vector<std::string> skipped(summary.end() - 3, summary.end());
    EXPECT_EQ(skipped, (std::vector<std::string>{
                           "Пропущено: 55 строк.",
                           "  30 строк без основных чисел (строки 2–31); первая — строка 2: нет "
                           "основных чисел.",
                           "  25 строк повторы других строк, взятых один раз (строки 33–57); "
                           "первая — строка 33: повтор строки 32, взята один раз.",
                       }));
    // A few are still listed one by one.
    const std::vector<std::string> few =
        ImportSummary(Plan("Id;Day;B1;B2\n;note;;\n1;mon;1;2\n2;tue;3;4\n", settings));
    EXPECT_EQ(few.back(), "  строка 2: нет основных чисел.");
}

// The dialog's table: a row by its line, mark and note, a gap by the rows it stands for.
std::vector<std::string> PreviewLines(const PlanPreview& preview) {
    std::vector<std::string> lines;
    for (const PreviewRow& row : preview.Rows) {
        // A negative Row marks a gap. It has no line or mark of its own, only the number of rows
        // it stands for.
        if (row.Row < 0) {
            lines.push_back("… " + std::to_string(row.LeftOut));
            continue;
        }
        // The names are picked by the numeric value of Mark, so they have to stay in the order of
        // that enumeration; a new or moved value there needs the same change here.
        const char* marks[] = {"other", "taken", "refused", "skipped"};
        lines.push_back(std::to_string(row.Line) + " " + marks[static_cast<int>(row.Mark)] +
                        (row.Note.empty() ? "" : ": " + row.Note));
    }
    return lines;
}

TEST(ImportPreviewTest, TheFirstRowsTheDrawsTakenAndTheFirstRefusedWithGapsBetween) {
    // Oldest first: the draws taken are the file's last rows, far from its first.
    ImportSettings last2;
    last2.Last = 2;
    const PlanPreview taken =
        PreviewPlan(Plan("Id;B1;B2\n1;1;2\n1;1;2\n2;3;4\n3;5;6\n4;7;8\n5;9;10\n", last2), 2);
    EXPECT_EQ(PreviewLines(taken),
              (std::vector<std::string>{"2 other", "3 skipped: повтор строки 2, взята один раз",
                                        "… 2", "6 taken: берётся", "7 taken: берётся"}));
    EXPECT_EQ(taken.FirstTaken, 3);
    EXPECT_EQ(taken.Columns, 3);

    // Only the first refused rows are shown, and nothing is taken; the columns are those of the
    // rows shown, not of a wider row left out.
    ImportSettings n9;
    n9.N = 9;
    const ImportPlan refusedPlan = Plan("Id;B1;B2\n1;1;2;x\n2;3;14\n3;5;16\n4;7;8;y;z\n", n9);
    ASSERT_FALSE(refusedPlan.Ok());
    ASSERT_EQ(refusedPlan.Refused.size(), 2u);
    const PlanPreview refused = PreviewPlan(refusedPlan, 1);
    EXPECT_EQ(
        PreviewLines(refused),
        (std::vector<std::string>{"2 other", "3 refused: " + refusedPlan.Refused.at(3), "… 2"}));
    EXPECT_EQ(refused.FirstTaken, -1);
    EXPECT_EQ(refused.Columns, 4);

    EXPECT_TRUE(PreviewPlan(Plan(""), 60).Rows.empty());
}

// The range 0 to 99 holds 100 numbers, one more than its largest. The plan is refused, as a draws
// file cannot hold a 0, yet the summary still has to describe the game correctly.
TEST(ImportSummaryTest, AGameNumberedFromZeroCountsItsZero) {
    const ImportPlan plan = Plan("Id;B1;B2\n1;0;99\n2;5;7\n");
    EXPECT_FALSE(plan.Ok());
    const std::vector<std::string> summary = ImportSummary(plan);
    EXPECT_NE(std::find(summary.begin(), summary.end(), "Игра: 2 из 100 (числа от 0 до 99)."),
              summary.end());
}

// ---- hostile files: nothing wrong is ever written

class ImportHostileTest : public InTempDir {};

// The source has a single draw, dated after the limit, so the window is empty. That has to end as
// a refusal naming the earliest date; writing a file without draws would wipe out the good one
// already there. Giving N as well must not open a way round this.
TEST_F(ImportHostileTest, APlanThatTakesNoDrawWritesNothing) {
    WriteFile("src.csv", "2019-4-2,5-8\n");
    const std::string good = "02 09\r\n0001  0102 00\r\n0002  0304 00\r\n";
    WriteFile("draws.txt", good);
    for (const std::string options : {"--until 2019-01-01", "--until 2019-01-01 --n 49"}) {
        SCOPED_TRACE(options);
        const CliResult run = RunCli("import src.csv draws.txt " + options, dir / "err");
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("До даты «2019-01-01» в файле нет ни одного тиража: самый ранний — "
                               "«2019-4-2» (строка 1)"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(ReadBytes("draws.txt"), good);
    }
    // Whatever a plan says, no draws means no file.
    ImportPlan plan = PlanImport("Id,B1,B2\n1,1,2\n", {});
    ASSERT_EQ(plan.Error, "");
    // Error stays empty while the draws are removed, so the writer has to look at the draws
    // themselves and cannot rely on Error alone.
    plan.Draws.clear();
    EXPECT_THROW(WriteImportedDraws(plan, "src.csv", "draws.txt"), CommandError);
    EXPECT_EQ(ReadBytes("draws.txt"), good);
}

TEST(ImportHostileCases, WrongNumbersAreRefusedWithTheirLine) {
    // About ten million digits in a cell whose quote is never closed. The message has to quote the
    // first 60 of them and an ellipsis, or it would grow as large as the file.
    const std::string huge(10 << 20, '7');
    const std::vector<RefusalCase> cases = {
        {"a negative number in its own column", "Id,B1,B2,B3\n1,24,22,-5\n2,1,2,3\n", "", 0,
         "Строка 2: «-5» в столбец 4 «B3» — не число"},
        {"a negative number found from the data", "Id,A,B,C\n1,24,22,-5\n2,1,2,3\n3,4,5,6\n", "", 0,
         "Строка 2: «-5» в столбец 4 «C» — не число"},
        // -5 beside 5 in one row: a different value, so the three columns stay one run.
        {"a negative number the same but for its sign", "Id,A,B,C\n1,5,24,-5\n2,1,2,3\n3,4,5,6\n",
         "", 0, "Строка 2: «-5» в столбец 4 «C» — не число"},
        {"a negative number in a cell of numbers", "Id;Nums\n1;24 22 -5\n2;1 2 3\n", "2", 0,
         "Строка 2: «-5» в столбец 2 «Nums» — не число"},
        {"a quoted cell never closed, megabytes long", "Id,B1,B2\n1,1,2\n2,3,\"" + huge, "", 0,
         "Строка 3: «" + std::string(60, '7') +
             "…» в "
             "столбец 3 «B2» — не число."},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.What);
        ImportSettings settings;
        settings.Numbers = c.Numbers;
        const ImportPlan plan = PlanImport(c.Bytes, settings);
        EXPECT_NE(plan.Error.find(c.Error), std::string::npos) << plan.Error.substr(0, 400);
        // The size is in bytes, and a Cyrillic letter takes two in UTF-8, so the limit allows
        // fewer than 400 characters.
        EXPECT_LT(plan.Error.size(), 400u);
        EXPECT_TRUE(plan.Draws.empty());
    }
    // A dash between digits still parts numbers.
    EXPECT_EQ(Numbers(PlanImport("Id;R\n1;1-2-3\n2;4 - 5 - 6\n", {})),
              (std::vector<std::vector<int>>{{1, 2, 3}, {4, 5, 6}}));
}

TEST(ImportHostileCases, AnUnpairedSurrogateCostsOneCharacterNotTheRest) {
    // Oldest first, the bad unit in the note of draw 280 of 300.
    for (const bool bigEndian : {false, true})
        for (const char16_t bad : {char16_t{0xD800}, char16_t{0xDC00}}) {
            SCOPED_TRACE(std::to_string(bigEndian) + " " + std::to_string(bad));
            // Digits are ASCII, so copying their values unit by unit already gives correct UTF-16.
            const auto wide = [](int value) {
                const std::string digits = std::to_string(value);
                return std::u16string(digits.begin(), digits.end());
            };
            std::u16string text = u"Draw\tNote\tN1\tN2\r\n";
            for (int i = 1; i <= 300; ++i) {
                text += wide(i) + u"\tok";
                // The bad unit follows "ok" and stands directly before a tab. A lone D800 calls
                // for a second half, and taking the tab for it would join two cells and shift the
                // numbers of that row.
                if (i == 280)
                    text += bad;
                text += u"\t" + wide(i % 40 + 1) + u"\t" + wide(i % 40 + 41) + u"\r\n";
            }
            std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
            for (const char16_t unit : text) {
                // Splits the unit into its two bytes by hand, which keeps the result independent
                // of the byte order of the machine running the test.
                const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit);
                bytes += bigEndian ? high : low;
                bytes += bigEndian ? low : high;
            }
            const ImportPlan plan = PlanImport(bytes, {});
            ASSERT_EQ(plan.Error, "");
            ASSERT_EQ(plan.Draws.size(), 200u);
            EXPECT_EQ(plan.Draws.back().DrawNo, 300);
            // Draw 300 comes after the bad unit: 300 % 40 = 20 gives 21 and 61, so the rows behind
            // it were still read in step.
            EXPECT_EQ(plan.Draws.back().Numbers, (std::vector<int>{21, 61}));
            EXPECT_TRUE(plan.Skipped.empty());
            // Row 279 is draw 280, as rows count from 0 and leave out the header. The bad unit has
            // turned into U+FFFD, which is EF BF BD in UTF-8, and the "ok" before it is kept.
            EXPECT_EQ(plan.Table.Cell(279, 1), "ok\xEF\xBF\xBD");
        }
}

TEST(ImportHostileCases, RepeatedRowsAreTakenOnceAndNamed) {
    std::string once;
    for (int i = 1; i <= 100; ++i)
        once += std::to_string(i) + ",2024-01-" + (i % 28 + 1 < 10 ? "0" : "") +
                std::to_string(i % 28 + 1) + "," + std::to_string(i % 40 + 1) + "," +
                std::to_string(i % 40 + 41) + "\n";
    std::string adjacent;
    for (int i = 1; i <= 100; ++i) {
        const std::string row = std::to_string(i) + ";" + std::to_string(i % 40 + 1) + ";" +
                                std::to_string(i % 40 + 41) + "\n";
        adjacent += row + row;
    }
    // Ids 1..10, draw 5 written again with another note; and an extra draw of id 5.
    std::string withNote = "Id;Note;N1;N2\n", extra = withNote;
    // Both texts get one more row after draw 5. In withNote it has the same id and numbers and
    // differs in the note, so it is a repeat. In extra it has id 5 with the numbers of draw 6, so
    // it matches neither draw fully and counts as one of its own.
    for (int i = 1; i <= 10; ++i) {
        const std::string row =
            std::to_string(i) + ";a;" + std::to_string(i) + ";" + std::to_string(i + 10) + "\n";
        withNote += row;
        extra += row;
        if (i == 5) {
            withNote += "5;b;5;15\n";
            extra += "5;b;6;16\n";
        }
    }
    struct Case {
        const char* What;
        std::string Bytes;
        size_t Draws;
        int RepeatLine; // the first repeat
        int OriginalLine;
    };
    const std::vector<Case> cases = {
        {"the whole file twice", "Draw,Date,N1,N2\n" + once + once, 100, 102, 2},
        {"every row twice in a row", "Draw;N1;N2\n" + adjacent, 100, 3, 2},
        {"the same draw with another note", withNote, 10, 7, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const ImportPlan plan = PlanImport(c.Bytes, {});
        ASSERT_EQ(plan.Error, "");
        EXPECT_EQ(plan.Draws.size(), c.Draws);
        EXPECT_TRUE(plan.IdsKept);
        // Each row is either taken or noted as skipped, so the two counts have to add up to the
        // rows of the table.
        EXPECT_EQ(plan.Skipped.size(), plan.Table.RowCount() - c.Draws);
        ASSERT_FALSE(plan.Skipped.empty());
        EXPECT_EQ(plan.Skipped[0].Line, c.RepeatLine);
        EXPECT_EQ(RowNoteText(plan.Skipped[0]),
                  "повтор строки " + std::to_string(c.OriginalLine) + ", взята один раз");
    }
    // Extra draws share an id but not their numbers; rows of numbers alone may repeat by chance.
    EXPECT_EQ(PlanImport(extra, {}).Draws.size(), 11u);
    ImportSettings oldestFirst;
    oldestFirst.Order = DrawOrder::OldestFirst;
    // Without an id or a date, two equal rows cannot be told from two draws that happened to give
    // the same numbers, so both are kept.
    EXPECT_EQ(PlanImport("N1;N2\n1;2\n1;2\n", oldestFirst).Draws.size(), 2u);
}

TEST(ImportHostileCases, WhatTheDataCannotTellIsSaid) {
    // One date on every row, no id, no time: the direction is a guess.
    const ImportPlan sameDay = PlanImport("Date;N1;N2\n2024-01-01;1;2\n2024-01-01;3;4\n", {});
    // A guessed direction does not stop the import; it is marked in OrderGuessed and put into
    // words in OrderText. Two different dates are already enough to avoid the guess.
    EXPECT_EQ(sameDay.Error, "");
    EXPECT_TRUE(sameDay.OrderGuessed);
    EXPECT_NE(sameDay.OrderText.find("догадка"), std::string::npos) << sameDay.OrderText;
    EXPECT_FALSE(PlanImport("Date;N1;N2\n2024-01-01;1;2\n2024-01-02;3;4\n", {}).OrderGuessed);

    // A refused row left out by --until is newer than the draws taken, not older.
    ImportSettings settings;
    settings.Until = "2024-01-02";
    const ImportPlan until =
        PlanImport("Date;N1;N2\n2024-01-01;1;2\n2024-01-02;3;4\n2024-01-03;5;5\n", settings);
    ASSERT_EQ(until.Error, "");
    ASSERT_EQ(until.Skipped.size(), 1u);
    EXPECT_EQ(until.Skipped[0].Reason,
              "число 5 повторяется в тираже (тираж позже даты «2024-01-02»)");
}

// The widest run of adjacent columns distinct in every row, against a search of every run.
TEST(ImportHostileCases, ColumnSearchFindsTheWidestDistinctRun) {
    // The seed is fixed and the output of mt19937 is set by the C++ standard, so each run tests
    // the same 300 tables and a failure can be repeated.
    std::mt19937 random(17);
    for (int round = 0; round < 300; ++round) {
        // Small tables of 2 to 7 rows, 2 to 10 number columns and 3 to 14 possible values. So few
        // values make repeats within a row common, which gives runs of many widths, including none
        // that is usable.
        const int rows = 2 + static_cast<int>(random() % 6);
        const int columns = 2 + static_cast<int>(random() % 9);
        const int values = 3 + static_cast<int>(random() % 12);
        std::vector<std::vector<int>> cells(static_cast<size_t>(rows));
        std::string bytes;
        for (int r = 0; r < rows; ++r) {
            bytes += std::to_string(r + 1); // the id, left out of the search
            for (int c = 0; c < columns; ++c) {
                cells[static_cast<size_t>(r)].push_back(1 + static_cast<int>(random() % values));
                bytes += ";" + std::to_string(cells[static_cast<size_t>(r)].back());
            }
            bytes += "\n";
        }
        // A column with the same value in every row is not taken for drawn numbers, so it also
        // ends a run. There are at least two rows, so there is always something to compare with
        // the first.
        const auto usable = [&](int c) {
            for (int r = 1; r < rows; ++r)
                if (cells[static_cast<size_t>(r)][static_cast<size_t>(c)] !=
                    cells[0][static_cast<size_t>(c)])
                    return true;
            return false;
        };
        const auto distinct = [&](int first, int last) {
            for (int c = first; c <= last; ++c)
                if (!usable(c))
                    return false;
            for (const auto& row : cells)
                for (int a = first; a <= last; ++a)
                    for (int b = a + 1; b <= last; ++b)
                        if (row[static_cast<size_t>(a)] == row[static_cast<size_t>(b)])
                            return false;
            return true;
        };
        int bestFirst = 0, bestWidth = 0;
        for (int first = 0; first < columns; ++first)
            for (int last = first; last < columns; ++last)
                if (distinct(first, last) && last - first + 1 > bestWidth) {
                    bestFirst = first;
                    bestWidth = last - first + 1;
                }
        SCOPED_TRACE(bytes);
        ImportSettings settings;
        settings.Read.Header = false;
        const ImportPlan plan = PlanImport(bytes, settings);
        // One column alone is not enough to be recognised as the numbers of a draw, so nothing may
        // be picked then.
        if (bestWidth < 2) {
            EXPECT_TRUE(plan.Picks.empty());
            continue;
        }
        ASSERT_EQ(plan.PicksFrom, "по данным: столбцы разных целых чисел");
        // The 2 comes from counting columns from 1 and from the id in front: a run that starts at
        // index 0 and is 3 wide is written "2-4".
        EXPECT_EQ(NumberPicksText(plan.Picks), bestWidth == 1
                                                   ? ""
                                                   : std::to_string(bestFirst + 2) + "-" +
                                                         std::to_string(bestFirst + bestWidth + 1));
    }
}

// ---- writing

class ImportWriteTest : public InTempDir {};

TEST_F(ImportWriteTest, WritesWhatTheLoaderReadsAndNeverOverTheSourceOrAReport) {
    const std::string source =
        WriteFile("results.csv", "Draw;Date;B1;B2;B3\n8;2024-01-01;3;1;2\n9;2024-01-02;9;8;7\n");
    const ImportPlan plan = PlanImport(ReadBytes(source), {});
    ASSERT_EQ(plan.Error, "");
    // Numbers keep the order of the source, so 3, 1, 2 is written 030102 and not sorted. The first
    // line gives three numbers per draw and 9 as the largest.
    EXPECT_EQ(DrawsFileText(plan), "03 09\r\n0008  030102 00\r\n0009  090807 00\r\n");
    EXPECT_EQ(DefaultDrawsFileName(source), (dir / "results.txt").string());
    // A source that already ends in .txt, in either case of letters, would otherwise be proposed
    // as its own target, so the name gets .draws.txt instead.
    EXPECT_EQ(DefaultDrawsFileName("a/b.TXT"), "a/b.draws.txt");

    // Two more ways to reach the source under another name. Comparing paths as text would miss
    // both, and writing through either would destroy the source.
    std::filesystem::create_hard_link(source, dir / "hard.csv");
    std::filesystem::create_symlink(source, dir / "soft.csv");
    for (const std::string& target :
         {source, (dir / "hard.csv").string(), (dir / "soft.csv").string(),
          (dir / "sub/../results.csv").string(), std::string("Result.TXT"),
          std::string("tyraji.txt"), std::string("op.set"), std::string("Help.txt"),
          dir.string()}) {
        SCOPED_TRACE(target);
        // The path "sub/../results.csv" resolves only when sub exists. Creating a folder that is
        // already there is no error, so this may run on each pass.
        std::filesystem::create_directory(dir / "sub");
        EXPECT_THROW(WriteImportedDraws(plan, source, target), CommandError);
    }
    EXPECT_EQ(ReadBytes(source).substr(0, 4), "Draw");

    WriteImportedDraws(plan, source, "draws.txt");
    OpenDrawsFile(*state, window, "draws.txt");
    EXPECT_EQ(state->FileLoaded, 1);
    EXPECT_EQ(state->Archive.DrawCount, 2);
    // The loader counts rows and numbers from 1, so Rows[2] is the second draw and Numbers[1] its
    // first number.
    EXPECT_EQ(state->Archive.Rows[2].DrawNo, 9);
    EXPECT_EQ(state->Archive.Rows[2].Numbers[1], 9);

    // The widest line the layout holds, read back as written.
    std::string wide = "Draw";
    std::string row = "1";
    // Twenty numbers falling from 80 to 61 reach both limits of the draws file at once, and their
    // falling order shows that the loader does not sort them.
    for (int i = 1; i <= 20; ++i) {
        wide += ";B" + std::to_string(i);
        row += ";" + std::to_string(81 - i);
    }
    const ImportPlan widest = PlanImport(wide + "\n" + row + "\n", {});
    ASSERT_EQ(widest.Error, "");
    WriteImportedDraws(widest, source, "wide.txt");
    OpenDrawsFile(*state, window, "wide.txt");
    EXPECT_EQ(state->Archive.K, 20);
    EXPECT_EQ(state->Archive.N, 80);
    EXPECT_EQ(state->Archive.Rows[1].Numbers[20], 61);
    EXPECT_EQ(state->Archive.Rows[1].Tail, "00");

    ImportPlan refused = plan;
    // The draws are still in this copy, so the Error alone has to stop the writer.
    refused.Error = "нельзя";
    EXPECT_THROW(WriteImportedDraws(refused, source, "other.txt"), CommandError);
    EXPECT_FALSE(std::filesystem::exists("other.txt"));
}

// A pick is a column by number or name, with an optional range of numbers inside its cell.
// Printing the parsed picks shows how they were understood: names match whatever the case of their
// letters, Cyrillic too, and neighbouring columns join into a range, so "шар 1, Шар 2" becomes
// "2-3".
TEST(ImportSpecTest, ColumnsNamesRangesAndCellRanges) {
    const SourceTable table =
        ReadSourceTable("Draw;Шар 1;Шар 2;Numbers\n1;1;2;3 4 5 6\n", ReadSettings{});
    const auto text = [&](std::string_view spec) {
        return NumberPicksText(ParseNumberPicks(spec, table));
    };
    EXPECT_EQ(text("2-3"), "2-3");
    EXPECT_EQ(text("шар 1, Шар 2"), "2-3");
    EXPECT_EQ(text("4:2-3"), "4:2-3");
    EXPECT_EQ(text("Numbers:1-2,2"), "4:1-2,2");
    // A range of numbers cannot follow a range of columns, a range cannot run backwards, and an
    // empty text picks nothing. The parser throws on these, while PlanImport reports a bad pick in
    // its Error.
    EXPECT_THROW(ParseNumberPicks("2-3:1-2", table), CommandError);
    EXPECT_THROW(ParseNumberPicks("4:3-1", table), CommandError);
    EXPECT_THROW(ParseNumberPicks("", table), CommandError);
}

} // namespace
} // namespace tarvelo::test
