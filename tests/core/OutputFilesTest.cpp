// Every file a command writes: any path names it, only a regular file is ever replaced, no output
// is one of the run's inputs, and a replaced file keeps what the user gave it.
#include "support/TestSupport.h"

#include "base/CommandError.h"
#include "stats/StatsCommands.h"
#include "textio/Messages.h"
#include "textio/TextCodec.h"
#include "textio/TextFile.h"
#include "tickets/Tickets.h"
#include "tickets/TicketsCommands.h"

#include <cstdlib>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

// Three numbers to a line. The tests of a refused run compare the input with this text byte for
// byte afterwards, so even a rewrite that changed nothing but the line ends would show.
const char* const Tickets = "1 2 3\n4 5 6\n";
// Columns are counted from 1: --numbers 2-3 takes B1 and B2, and --second-numbers 4 takes S, the
// last of the four.
const char* const Results = "Id;B1;B2;S\n1;1;2;1\n2;3;4;2\n";
// Ends in a space so that the name of the tickets file can be appended directly.
const char* const Wheel = "wheel --pool 1-8 --numbers 3 --guarantee 2 --if 2 --threads 1 ";

// Keeps a path with a space, such as "abs dir/out.txt", one argument of the command line. The path
// must hold no single quote of its own, since none is escaped.
std::string Quoted(const std::string& path) {
    return "'" + path + "'";
}

// Searches from the start again after each replacement, so mark must not be empty and by must not
// contain mark, or the loop would not end. The search is case-sensitive: replacing T leaves
// tickets.txt as it is.
std::string Replaced(std::string text, const std::string& mark, const std::string& by) {
    for (size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, mark.size(), by);
    return text;
}

// A symbolic link is reported as a link, whatever it points to, because lstat does not follow it.
// The result is the type bits as decimal text, meant for comparison with another call, or "none"
// if lstat fails.
std::string FileType(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return "none";
    return std::to_string(status.st_mode & S_IFMT);
}

// Each case in a folder of its own, holding the inputs every command line below reads.
class OutputFilesTest : public InTempDir {
  protected:
    // Goes back to dir first: the name is relative to it, and the previous case left the process
    // inside its own folder. Removing the folder beforehand lets a test enter the same name
    // repeatedly, each time with fresh inputs. WriteFile gets paths counted from dir, hence the
    // name in front, while the command lines use bare names from the new current folder.
    void Enter(const std::string& name) {
        fs::current_path(dir);
        fs::remove_all(name);
        fs::create_directory(name);
        fs::current_path(name);
        WriteFile(name + "/draws.txt", DrawsFile(2, 4, 41, {{1, 2}, {3, 4}, {2, 4}}));
        WriteFile(name + "/game.toml", SmallGame);
        WriteFile(name + "/tickets.txt", Tickets);
        WriteFile(name + "/results.csv", Results);
    }
    // The .err file is placed beside dir rather than in it, so that it does not show up among the
    // entries the tests count or list.
    CliResult Run(const std::string& arguments) {
        return RunCli(arguments, dir.parent_path() / (dir.filename().string() + ".err"));
    }
};

TEST_F(OutputFilesTest, EveryOutputOfEveryCommandTakesAnyPath) {
    const struct {
        const char* name;
        const char* arguments; // OUT: the output's path
        const char* written;   // the file that must appear, beside OUT ("": OUT itself)
    } commands[] = {
        {"grid", "--grid OUT draws.txt minimum", ""},
        {"chart-data", "--chart-data OUT draws.txt minimum", ""},
        {"reports", "OUT minimum", "result.txt"},
        {"odds-grid", "odds --game game.toml --tickets tickets.txt --grid OUT", ""},
        {"wheel", "wheel --pool 1-8 --numbers 3 --guarantee 2 --if 2 --threads 1 OUT", ""},
        {"import", "import results.csv OUT --numbers 2-3", ""},
        {"import-reports", "import results.csv OUT --numbers 2-3", "tyraji.txt"},
        {"import-second",
         "import results.csv main.txt --numbers 2-3 --second-numbers 4 --second-file OUT", ""},
    };
    // A bare name, a subfolder, an absolute path with a space and a non-ASCII path. Each of the
    // eight commands meets all four, 32 runs in all.
    const std::string paths[] = {"out.txt", "sub/out.txt", (dir / "abs dir/out.txt").string(),
                                 "папка/вывод.txt"};
    for (const auto& command : commands) {
        for (const std::string& path : paths) {
            SCOPED_TRACE(std::string(command.name) + " " + path);
            Enter(command.name);
            // This folder lies in dir, outside the case's own, so Enter does not clear it. The
            // loop removes it at its end, or a file left there could satisfy the next command's
            // checks.
            fs::create_directories(dir / "abs dir");
            fs::create_directories("sub");
            fs::create_directories("папка");
            // The reports go beside the draws file that OUT names.
            if (std::string(command.name) == "reports")
                fs::copy_file("draws.txt", path, fs::copy_options::overwrite_existing);
            const CliResult result = Run(Replaced(command.arguments, "OUT", Quoted(path)));
            EXPECT_EQ(result.status, 0) << result.err;
            // A bare out.txt has an empty parent path, so result.txt is looked for in the current
            // folder; sub/out.txt leads to sub/result.txt.
            const fs::path written = *command.written == '\0'
                                         ? fs::path(path)
                                         : fs::path(path).parent_path() / command.written;
            EXPECT_TRUE(fs::is_regular_file(written)) << written;
            EXPECT_GT(fs::file_size(written), 0u) << written;
            fs::remove_all(dir / "abs dir");
        }
    }
}

// Nine writes meet four kinds of occupied target, 36 runs. Each time the thing in the way must
// outlive the run: the command fails with the reason, the target keeps its type, and nothing is
// written through a link.
TEST_F(OutputFilesTest, OnlyARegularFileIsEverReplaced) {
    // Rows without T write under a fixed name, so the obstacle is put where the command places its
    // output by itself.
    const struct {
        const char* name;
        const char* arguments; // T: the target
        const char* target;
    } writes[] = {
        {"report", "draws.txt minimum", "result.txt"},
        {"listing", "draws.txt draws", "tyraji.txt"},
        {"grid", "--grid T draws.txt minimum", "grid.tsv"},
        {"chart-data", "--chart-data T draws.txt minimum", "chart.tsv"},
        {"odds-report", "odds --game game.toml --tickets tickets.txt", "shansy.txt"},
        {"odds-grid", "odds --game game.toml --tickets tickets.txt --grid T", "grid.tsv"},
        {"wheel-tickets", "wheel --pool 1-8 --numbers 3 --guarantee 2 --if 2 --threads 1 T",
         "w.txt"},
        {"wheel-report", "wheel --pool 1-8 --numbers 3 --guarantee 2 --if 2 --threads 1 w.txt",
         "kolesa.txt"},
        {"import", "import results.csv T --numbers 2-3", "new.txt"},
    };
    const struct {
        const char* name;
        void (*make)(const char* target);
        const char* reason;
    } kinds[] = {
        {"fifo", [](const char* target) { ASSERT_EQ(::mkfifo(target, 0644), 0); },
         "это не обычный файл (канал, сокет или устройство)"},
        // The null device's numbers, in the test's own folder.
        {"device",
         [](const char* target) {
             if (::mknod(target, S_IFCHR | 0666, makedev(1, 3)) != 0)
                 GTEST_SKIP() << "no right to make a device node";
         },
         "это не обычный файл (канал, сокет или устройство)"},
        {"link", [](const char* target) { fs::create_symlink("victim.txt", target); },
         "это символическая ссылка, а не файл"},
        {"dangling link", [](const char* target) { fs::create_symlink("nowhere.txt", target); },
         "это символическая ссылка, а не файл"},
    };
    for (const auto& write : writes) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(write.name) + " onto a " + kind.name);
            Enter(write.name);
            // The link kind points at this file. Its text is checked after the run because a write
            // that followed the link would change it while leaving the link in place.
            WriteFile(std::string(write.name) + "/victim.txt", "somebody else's file");
            kind.make(write.target);
            // The makers are lambdas, so a skip inside one returns only from that lambda; the test
            // body has to look for it and leave by itself.
            if (IsSkipped())
                return;
            // Recorded after the target is made and before the command runs, so the later
            // comparison tells whether a pipe, device or link was swapped for a regular file.
            const std::string type = FileType(write.target);
            const CliResult result = Run(Replaced(write.arguments, "T", write.target));
            EXPECT_NE(result.status, 0);
            EXPECT_NE(result.err.find("Не удаётся записать файл \"" + std::string(write.target) +
                                      "\": " + kind.reason + "."),
                      std::string::npos)
                << result.err;
            EXPECT_EQ(FileType(write.target), type);
            EXPECT_EQ(ReadBytes("victim.txt"), "somebody else's file");
            // A dangling link has a second way to go wrong: opening it for writing would create
            // the missing file it names.
            EXPECT_FALSE(fs::exists("nowhere.txt"));
        }
    }
}

// The input is stored under the very name the command writes to, then handed over in five
// spellings. Comparing the text of the two paths would catch only the first of them.
TEST_F(OutputFilesTest, NoOutputIsOneOfTheInputsUnderAnyName) {
    const struct {
        const char* name;
        const char* output;    // the output, which the input IN names in some other way
        const char* content;   // what the input holds
        const char* arguments; // IN: the input's spelling
    } cases[] = {
        {"tickets report", "bilety.txt", Tickets,
         "--game game.toml --tickets IN draws.txt tickets"},
        {"odds report", "shansy.txt", Tickets, "odds --game game.toml --tickets IN"},
        {"listing of the load", "tyraji.txt", Tickets,
         "--game game.toml --tickets IN draws.txt tickets"},
        {"wheel tickets", "g.toml", SmallGame,
         "wheel --game IN --pool 1-8 --guarantee 2 --if 2 --threads 1 g.toml"},
        {"wheel report", "kolesa.txt", SmallGame,
         "wheel --game IN --pool 1-8 --guarantee 2 --if 2 --threads 1 w.txt"},
        {"grid", "grid.tsv", SmallGame,
         "--game IN --tickets tickets.txt --grid grid.tsv draws.txt tickets"},
        {"chart data", "chart.tsv", Tickets,
         "--game game.toml --tickets IN --chart-data chart.tsv draws.txt tickets"},
        {"grid on the second draws file", "grid.tsv", "02 04\r\n",
         "--game game.toml --tickets tickets.txt --second IN --grid grid.tsv draws.txt tickets"},
        {"odds grid", "grid.tsv", Tickets, "odds --game game.toml --tickets IN --grid grid.tsv"},
        // The new draws file is loaded at once, which writes its reports.
        {"import's load", "tyraji.txt", Results, "import IN new.txt --numbers 2-3"},
    };
    const struct {
        const char* name;
        // Some spellings also create the link they return, so spell has to run in the case's
        // folder, after the input is written and before the entries are counted.
        std::string (*spell)(const std::string& output, const std::string& folder);
    } spellings[] = {
        {"same name", [](const std::string& output, const std::string&) { return output; }},
        {"./", [](const std::string& output, const std::string&) { return "./" + output; }},
        {"../folder/", [](const std::string& output,
                          const std::string& folder) { return "../" + folder + "/" + output; }},
        {"hard link",
         [](const std::string& output, const std::string&) {
             // A hard link is a second name of the same inode: no normalising of paths reveals it,
             // only the identity of the file itself does.
             fs::create_hard_link(output, "hard.txt");
             return std::string("hard.txt");
         }},
        {"symbolic link",
         [](const std::string& output, const std::string&) {
             fs::create_symlink(output, "soft.txt");
             return std::string("soft.txt");
         }},
    };
    for (const auto& c : cases) {
        for (const auto& spelling : spellings) {
            SCOPED_TRACE(std::string(c.name) + ", " + spelling.name);
            // The folder name must match the one given to spell, or ../case/ would lead elsewhere.
            Enter("case");
            WriteFile(std::string("case/") + c.output, c.content);
            const std::string input = spelling.spell(c.output, "case");
            // Counts the inputs and any link just made, so a report or a staging file left by a
            // refused run would change the number.
            const size_t entries = static_cast<size_t>(
                std::distance(fs::directory_iterator("."), fs::directory_iterator()));
            const CliResult result = Run(Replaced(c.arguments, "IN", input));
            // Import refuses as it refuses any target it cannot write.
            const bool import = std::string_view(c.arguments).starts_with("import");
            // Import gives 2, the status the wheel and grid runs in the later tests give for a
            // target that cannot be written. The others give 64, the same as for a bad option
            // value.
            EXPECT_EQ(result.status, import ? 2 : 64) << result.err;
            EXPECT_NE(result.err.find("нельзя записать: это тот же файл, что и"), std::string::npos)
                << result.err;
            EXPECT_EQ(ReadBytes(c.output), c.content);
            // Refused before anything was written.
            EXPECT_EQ(static_cast<size_t>(
                          std::distance(fs::directory_iterator("."), fs::directory_iterator())),
                      entries);
        }
    }
}

TEST_F(OutputFilesTest, TheCommandsThemselvesRefuseAReportThatIsAnInput) {
    // The desktop program names its files through dialogs: the commands check, not the front end.
    WriteFile("game.toml", SmallGame);
    WriteFile("mine.txt", Tickets);
    // Both fixed report names now lead to the tickets file: the odds report's through a hard link,
    // the tickets report's through a symbolic one.
    fs::create_hard_link("mine.txt", "shansy.txt");
    fs::create_symlink("mine.txt", "bilety.txt");
    Load(DrawsFile(3, 9, 1, {{1, 2, 3}}));
    TicketsOptions options;
    options.GameFile = "game.toml";
    options.TicketsFile = "mine.txt";
    try {
        TicketsOddsCommand(*state, window, options);
        // Reached only if the command returns normally; without this line a missing exception
        // would pass unnoticed.
        ADD_FAILURE() << "the odds report replaced the tickets";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), "Файл \"shansy.txt\" нельзя записать: это тот же файл, что и "
                                   "файл билетов \"mine.txt\".");
    }
    EXPECT_THROW(CheckTicketsCommand(*state, window, options), CommandError);
    EXPECT_EQ(ReadBytes("mine.txt"), Tickets);
}

TEST_F(OutputFilesTest, AReplacedFileKeepsItsModeAndStagingLeavesNothingBehind) {
    Load(DrawsFile(2, 4, 41, {{1, 2}, {3, 4}, {2, 4}}));
    WriteFile("result.txt", "old");
    ::chmod("result.txt", 0600);
    Button2Click(*state, window);
    struct stat status {};
    ASSERT_EQ(::stat("result.txt", &status), 0);
    // The mask 07777 keeps the permission bits together with set-user-ID, set-group-ID and sticky,
    // and drops the file type that st_mode also carries.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    // Shows that the report was really written; a run that left the old file alone would keep the
    // mode as well.
    EXPECT_NE(ReadBytes("result.txt"), "old");

    // While the bytes go out the new file has no name: a run killed then leaves none.
    const auto entries = [] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator("."))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no specified order, so the names are sorted to make two listings
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> was = entries();
    FileReplacement file("sub-new.txt");
    // Stage takes the contents and Commit gives them their name. After Stage the listing is
    // unchanged; after Commit exactly one entry is added, with all 1,048,576 bytes.
    file.Stage(std::string(1 << 20, 'x'));
    EXPECT_EQ(entries(), was);
    file.Commit();
    EXPECT_EQ(fs::file_size("sub-new.txt"), size_t{1} << 20);
    EXPECT_EQ(entries().size(), was.size() + 1);
}

TEST_F(OutputFilesTest, TheWheelWritesBothFilesOrNeither) {
    Enter("wheel");
    WriteFile("wheel/w.txt", "old tickets");
    WriteFile("wheel/kolesa.txt", "old report");
    ::chmod("kolesa.txt", 0444);
    // The wheel writes its tickets to w.txt and its report to kolesa.txt. Only the report is
    // write-protected, so the old text in w.txt shows that the tickets were not replaced ahead of
    // the report's failure.
    const CliResult result = Run(std::string(Wheel) + "w.txt");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "Не удаётся записать файл \"kolesa.txt\": он защищён от записи.\n");
    EXPECT_EQ(ReadBytes("w.txt"), "old tickets");
    EXPECT_EQ(ReadBytes("kolesa.txt"), "old report");
}

TEST_F(OutputFilesTest, AReportIsPrintedAsThisRunWroteItWhateverItsSize) {
    // About 1.9 MB of report: more than any file the program reads back.
    Enter("large");
    std::string tickets;
    // The first number runs through 1 to 7 and so never collides with 8 or 9 in the same ticket.
    // At 6 bytes a line the input is 120,000 bytes, far less than the report it produces.
    for (int i = 0; i < 20000; ++i)
        tickets += std::to_string(1 + i % 7) + " 8 9\n";
    WriteFile("large/many.txt", tickets);
    WriteFile("large/d.txt", DrawsFile(3, 9, 1, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    const CliResult result = Run("--game game.toml --tickets many.txt d.txt tickets");
    EXPECT_EQ(result.status, 0) << result.err;
    std::ifstream in("bilety.txt", std::ios::binary);
    // The braces matter: with parentheses this line would be parsed as a function declaration.
    const std::string report{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Guards the premise of the test: with a smaller report, printing by reading the file back
    // could pass too.
    EXPECT_GT(report.size(), MaxMemoFileBytes);
    std::string shown;
    // The file holds CP1251 and the printed text is UTF-8 with a newline after each line, so the
    // bytes are converted and split before the comparison.
    for (const std::string& line : SplitMemoLines(Cp1251ToUtf8(report)))
        shown += line + "\n";
    EXPECT_EQ(result.out, shown);
}

TEST_F(OutputFilesTest, AReadOnlyMountIsNamedAsSuch) {
    fs::create_directory("ro");
    // Mounted writable at first, so that old.tsv can be put in; the remount below then makes the
    // same file system read-only.
    if (::mount("tmpfs", "ro", "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "no right to mount";
    // Unmounted however the test ends, so that its folder can be removed.
    struct Unmount {
        // An absolute path, so that unmounting does not depend on the current folder. MNT_DETACH
        // detaches the mount even if something in it is still in use. Being a local, the object is
        // destroyed before the fixture is.
        fs::path point;
        ~Unmount() { ::umount2(point.c_str(), MNT_DETACH); }
    } unmount{fs::absolute("ro")};
    WriteFile("ro/old.tsv", "old");
    ASSERT_EQ(::mount("tmpfs", "ro", "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0);
    WriteFile("draws.txt", DrawsFile(2, 4, 41, {{1, 2}, {3, 4}, {2, 4}}));
    // One grid would replace an existing file and the other create a new one; both must give the
    // same reason.
    for (const char* grid : {"ro/old.tsv", "ro/new.tsv"}) {
        const CliResult result = Run(std::string("--grid ") + grid + " draws.txt minimum");
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, "Не удаётся записать файл \"" + std::string(grid) +
                                  "\": файловая система доступна только для чтения.\n");
    }
}

TEST_F(OutputFilesTest, MessagesShowWhatWasWrongInOneLine) {
    GameProfile game;
    game.Pick = 3;
    game.N = 9;
    // Turns acceptance into a text as well, so that input wrongly let through shows up as a
    // mismatch.
    const auto refusal = [&](const std::string& text) {
        try {
            ParseTickets(text, game, "t.txt");
        } catch (const CommandError& error) {
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    // The length is given because the literal holds a zero byte, at which a plain C string would
    // end. The 8 bytes are 1, space, 2, zero, x, space, 3 and newline; the second word is three
    // bytes long, and its zero is shown as an escape.
    EXPECT_EQ(refusal(std::string("1 2\0x 3\n", 8)),
              "Файл билетов t.txt, строка 1: «2\\x00x» - не число.");
    // A word of 1,048,576 digits is cut to its beginning plus an ellipsis, so the message stays
    // one short line.
    const std::string huge = refusal("1 2 " + std::string(1 << 20, '7') + "\n");
    EXPECT_EQ(huge, "Файл билетов t.txt, строка 1: «77777777777777777777…» - не число.");
    // Characters are counted, not bytes.
    EXPECT_EQ(refusal("1 2 " + Replaced(std::string(30, '#'), "#", "ж") + "\n"),
              "Файл билетов t.txt, строка 1: «" + Replaced(std::string(20, '#'), "#", "ж") +
                  "…» - не число.");

    // One byte past 64 KB. The text is a single TOML comment, so it is the size that is refused
    // and not the syntax.
    WriteFile("big.toml", std::string(64 * 1024 + 1, '#'));
    try {
        LoadGameProfile("big.toml");
        ADD_FAILURE() << "a profile past its limit was read";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), "Файл \"big.toml\" слишком велик: читается не более 64 КБ.");
    }
}

TEST_F(OutputFilesTest, NumberOptionsRefuseWhatIsNoNumberOfTheirRange) {
    WriteFile("draws.txt", DrawsFile(2, 4, 41, {{1, 2}, {3, 4}, {2, 4}}));
    WriteFile("game.toml", SmallGame);
    WriteFile("tickets.txt", Tickets);
    // Covers words that a floating-point parser can accept as values, minus signs, a hexadecimal
    // prefix and numbers past 64 bits: 18446744073709551616 is 2^64, one more than an unsigned
    // 64-bit integer can hold.
    const struct {
        const char* arguments;
        const char* option;
    } refused[] = {
        {"wheel --pool 1-8 --numbers 3 --guarantee 2 --if 2 --seconds nan w.txt", "--seconds"},
        {"wheel --pool 1-8 --numbers 3 --guarantee 2 --if 2 --seconds inf w.txt", "--seconds"},
        {"wheel --pool 1-8 --numbers 3 --guarantee 2 --if 2 --seconds -inf w.txt", "--seconds"},
        {"wheel --pool 1-8 --numbers 3 --guarantee 2 --if 2 --seconds NaN w.txt", "--seconds"},
        {"wheel --pool 1-8 --numbers 3 --guarantee 2 --if 2 --seed -1 w.txt", "--seed"},
        {"wheel --pool 1-8 --numbers 3 --guarantee 2 --if 2 --seed 18446744073709551616 w.txt",
         "--seed"},
        {"odds --game game.toml --tickets tickets.txt --seed -1", "--seed"},
        {"odds --game game.toml --tickets tickets.txt --seed 0x10", "--seed"},
        {"--seed -1 draws.txt minimum", "--seed"},
        {"--seed 99999999999999999999 draws.txt minimum", "--seed"},
        {"--seed nan draws.txt minimum", "--seed"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.arguments);
        const CliResult result = Run(c.arguments);
        EXPECT_EQ(result.status, 64);
        // Only the first line is compared, so more text may follow it. If there is no newline,
        // find gives npos and substr takes the whole text.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n')),
                  "Недопустимое значение параметра " + std::string(c.option) + ".");
        EXPECT_FALSE(fs::exists("w.txt"));
    }
    // The largest accepted seed, 2^64 - 1, is one below a value refused above.
    EXPECT_EQ(Run("--seed 18446744073709551615 draws.txt minimum").status, 0);
    // Seed 0 is in range, and a finite --seconds passes where nan and inf are refused.
    EXPECT_EQ(
        Run("wheel --pool 1-8 --numbers 3 --guarantee 2 --if 2 --seconds 5 --seed 0 w.txt").status,
        0);
}

} // namespace
} // namespace tarvelo::test
