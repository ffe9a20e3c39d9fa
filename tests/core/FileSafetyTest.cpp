// Files the user owns are never lost, truncated or overwritten, and no input hangs the program:
// the same table of file faults through the loader and the report writer in process and through
// tarvelo-cli.
#include "support/TestSupport.h"

#include "archive/Loader.h"
#include "archive/Messages.h"
#include "base/CommandError.h"
#include "core/AllocationHook.h"
#include "forecast/Combination.h"
#include "stats/StatsCommands.h"
#include "textio/Messages.h"
#include "textio/SettingsFile.h"
#include "textio/TextFile.h"
#include "window/Command.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

// Every entry under `root`: its type, permissions and bytes, or a link's target.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const fs::path path = entry.path();
        struct stat status {};
        ::lstat(path.c_str(), &status);
        std::string what = std::to_string(status.st_mode) + ":";
        if (S_ISREG(status.st_mode)) {
            std::ifstream in(path, std::ios::binary);
            what.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else if (S_ISLNK(status.st_mode)) {
            what += fs::read_symlink(path).string();
        }
        entries[fs::relative(path, root).string()] = what;
    }
    return entries;
}

std::string RealDraws() {
    return ReadFileBytes(DataFile("lotto-6-45.txt"));
}

// A folder whose file system is full: a tiny tmpfs where the tests may mount one, otherwise a
// file size limit that makes the same writes fail.
class FullDisk {
  public:
    static constexpr const char* Folder = "disk";

    void Prepare() {
        fs::create_directory(Folder);
        prepared_ = true;
        // The load changes the current directory: unmount by the full path.
        mountPoint_ = fs::absolute(Folder);
        mounted_ = ::mount("tmpfs", Folder, "tmpfs", 0, "size=12k") == 0;
    }
    // Fills what the tmpfs has left; with a limit instead, only writes past 1 KiB fail.
    void Fill() {
        if (!mounted_)
            return;
        std::ofstream filler(std::string(Folder) + "/filler", std::ios::binary);
        const std::string page(4096, 'x');
        for (int i = 0; i < 8 && filler; ++i)
            filler << page << std::flush;
    }
    void BeginWrites() {
        if (!prepared_ || mounted_)
            return;
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        limited_ = true;
    }
    void EndWrites() {
        if (limited_)
            ::setrlimit(RLIMIT_FSIZE, &saved_);
        limited_ = false;
    }
    void Release() {
        EndWrites();
        if (mounted_)
            ::umount2(mountPoint_.c_str(), MNT_DETACH);
        mounted_ = false;
    }

  private:
    fs::path mountPoint_;
    bool prepared_ = false;
    bool mounted_ = false;
    bool limited_ = false;
    rlimit saved_{};
};

struct FileFault {
    const char* name;
    // Makes the files in the current directory; returns the draws file's argument.
    std::string (*setup)(FullDisk& disk);
    Command command;     // run after the load (nullptr for none)
    const char* cliName; // the same command for tarvelo-cli ("" for none)
    const char* message; // a part of the error ("" when the run succeeds)
    int status;          // tarvelo-cli's exit status
    const char* changes; // the one pre-existing entry the run may replace, or ""
};

void PrintTo(const FileFault& fault, std::ostream* out) {
    *out << fault.name;
}

void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

std::string Plain(FullDisk&) {
    Write("draws.txt", RealDraws());
    return "draws.txt";
}

template <const char* Report> std::string NamedAsReport(FullDisk&) {
    Write(Report, RealDraws());
    return Report;
}
constexpr char Listing[] = "tyraji.txt";
constexpr char Coverage[] = "fl_tyr.txt";
constexpr char Result[] = "result.txt";
constexpr char Comb[] = "comb.txt";

const FileFault Faults[] = {
    {"DrawsNamedListing", NamedAsReport<Listing>, nullptr, "", "это отчёт \"tyraji.txt\"", 2, ""},
    {"DrawsNamedCoverage", NamedAsReport<Coverage>, nullptr, "", "это отчёт \"fl_tyr.txt\"", 2, ""},
    {"DrawsNamedResult", NamedAsReport<Result>, Button2Click, "minimum", "это отчёт \"result.txt\"",
     2, ""},
    {"DrawsNamedComb", NamedAsReport<Comb>, Button13Click, "combination", "это отчёт \"comb.txt\"",
     2, ""},
    {"HardLinkNamedLikeAReport",
     [](FullDisk& disk) {
         Plain(disk);
         fs::create_hard_link("draws.txt", "comb.txt");
         return std::string("draws.txt");
     },
     Button13Click, "combination",
     "Файл \"draws.txt\" нельзя открыть как файл тиражей: это отчёт \"comb.txt\"", 2, ""},
    {"Fifo",
     [](FullDisk&) {
         ::mkfifo("draws.txt", 0644);
         return std::string("draws.txt");
     },
     nullptr, "", "Не удаётся открыть файл \"draws.txt\": это не обычный файл", 2, ""},
    {"Socket",
     [](FullDisk&) {
         const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strcpy(address.sun_path, "draws.txt");
         ::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
         ::close(socket);
         return std::string("draws.txt");
     },
     nullptr, "", "Не удаётся открыть файл \"draws.txt\": это не обычный файл", 2, ""},
    {"Directory",
     [](FullDisk&) {
         fs::create_directory("draws.txt");
         return std::string("draws.txt");
     },
     nullptr, "", "Не удаётся открыть файл \"draws.txt\": это папка, а не файл.", 2, ""},
    {"MissingFolder", [](FullDisk&) { return std::string("gone/draws.txt"); }, nullptr, "",
     "Не удаётся перейти в папку файла \"gone/draws.txt\": нет такого файла или папки.", 2, ""},
    {"MissingFile", [](FullDisk&) { return std::string("draws.txt"); }, nullptr, "",
     "Не удаётся открыть файл \"draws.txt\": нет такого файла или папки.", 2, ""},
    {"EscapeInAField",
     [](FullDisk&) {
         Write("draws.txt", "02 10\r\n0001  01\x1B[2J 00\r\n");
         return std::string("draws.txt");
     },
     nullptr, "", "2-е число тиража: \"\\x1b[\" не является", 2, ""},
    {"NulInAField",
     [](FullDisk&) {
         std::string bytes = "02 10\r\n0001  01";
         bytes += '\0';
         Write("draws.txt", bytes + "1 00\r\n");
         return std::string("draws.txt");
     },
     nullptr, "", "2-е число тиража: \"\\x001\" не является целым числом.", 2, ""},
    {"LineLongerThanAnyDraw",
     [](FullDisk&) {
         Write("draws.txt", "02 10\r\n0001  0102 " + std::string(5000, ' ') + "\r\n");
         return std::string("draws.txt");
     },
     nullptr, "", "Файл \"draws.txt\", строка 2: строка длиннее 4096 байт.", 2, ""},
    {"LineOfExactlyTheLimit",
     [](FullDisk&) {
         // The first draw's line padded with blanks to 4096 bytes before its CR LF.
         std::string bytes = RealDraws();
         const size_t start = bytes.find("\r\n") + 2;
         const size_t end = bytes.find("\r\n", start);
         bytes.insert(end, std::string(4096 - (end - start), ' '));
         Write("draws.txt", bytes);
         return std::string("draws.txt");
     },
     nullptr, "", "", 0, ""},
    {"WriteProtectedListing",
     [](FullDisk& disk) {
         Write("tyraji.txt", "old listing");
         fs::permissions("tyraji.txt", fs::perms::owner_read | fs::perms::group_read);
         return Plain(disk);
     },
     nullptr, "", "Не удаётся записать файл \"tyraji.txt\": он защищён от записи.", 2, ""},
    {"WriteProtectedResult",
     [](FullDisk& disk) {
         Write("result.txt", "old result");
         fs::permissions("result.txt", fs::perms::owner_read);
         return Plain(disk);
     },
     Button2Click, "minimum", "Не удаётся записать файл \"result.txt\": он защищён от записи.", 2,
     // The load itself succeeds and writes its two reports.
     ""},
    {"FullDisk",
     [](FullDisk& disk) {
         disk.Prepare();
         Write("disk/draws.txt", RealDraws());
         Write("disk/tyraji.txt", "old listing");
         disk.Fill();
         return std::string("disk/draws.txt");
     },
     nullptr, "", "Не удаётся записать файл \"tyraji.txt\": ", 2, ""},
    {"LinkPlantedAsReport",
     [](FullDisk& disk) {
         Write("victim.txt", "somebody else's file");
         fs::create_symlink("victim.txt", "result.txt");
         return Plain(disk);
     },
     Button2Click, "minimum",
     "Не удаётся записать файл \"result.txt\": это символическая ссылка, а не файл.", 2, ""},
};

class FileFaultTest : public InTempDir, public ::testing::WithParamInterface<FileFault> {
  protected:
    void SetUp() override {
        InTempDir::SetUp();
        // Past a file size limit a write must fail, not kill the test.
        std::signal(SIGXFSZ, SIG_IGN);
    }
    void TearDown() override {
        disk.Release();
        InTempDir::TearDown();
    }

    // Runs the fault's setup; returns the draws argument and the files as they were.
    std::string Prepare() {
        const std::string draws = GetParam().setup(disk);
        before = Snapshot(dir);
        return draws;
    }

    void ExpectNothingLost() {
        const std::map<std::string, std::string> after = Snapshot(dir);
        for (const auto& [name, was] : before) {
            if (name == GetParam().changes)
                continue;
            const auto it = after.find(name);
            ASSERT_NE(it, after.end()) << name << " was removed";
            EXPECT_EQ(it->second, was) << name << " was changed";
        }
        for (const auto& entry : after)
            EXPECT_EQ(entry.first.find(".tmp"), std::string::npos) << entry.first << " was left";
        // What takes the replaced entry's place is a file of its own, whatever stood there.
        if (*GetParam().changes != '\0' && GetParam().status == 0) {
            struct stat status {};
            ASSERT_EQ(::lstat((dir / GetParam().changes).c_str(), &status), 0);
            EXPECT_TRUE(S_ISREG(status.st_mode)) << GetParam().changes;
        }
    }

    FullDisk disk;
    std::map<std::string, std::string> before;
};

TEST_P(FileFaultTest, LoaderAndReportWriter) {
    const FileFault& fault = GetParam();
    window.dialogAnswer = Prepare();
    std::string error;
    disk.BeginWrites();
    try {
        N2Click(*state, window);
        if (fault.command != nullptr)
            fault.command(*state, window);
    } catch (const CommandError& thrown) {
        error = thrown.what();
    }
    disk.EndWrites();
    if (*fault.message == '\0')
        EXPECT_EQ(error, "");
    else
        EXPECT_NE(error.find(fault.message), std::string::npos) << error;
    ExpectNothingLost();
}

TEST_P(FileFaultTest, BatchFrontEnd) {
    const FileFault& fault = GetParam();
    const std::string draws = Prepare();
    disk.BeginWrites();
    const CliResult result =
        RunCli(draws + " " + fault.cliName, dir.parent_path() / (dir.filename().string() + ".err"));
    disk.EndWrites();
    EXPECT_EQ(result.status, fault.status) << result.err;
    if (*fault.message == '\0')
        EXPECT_EQ(result.err, "");
    else
        EXPECT_NE(result.err.find(fault.message), std::string::npos) << result.err;
    // Nothing from the file reaches the terminal as a command, and nothing cuts a message short.
    EXPECT_EQ(result.err.find_first_of(std::string("\x1B\0", 2)), std::string::npos);
    ExpectNothingLost();
}

INSTANTIATE_TEST_SUITE_P(Files, FileFaultTest, ::testing::ValuesIn(Faults),
                         [](const auto& info) { return std::string(info.param.name); });

class FileSafetyTest : public InTempDir {};

TEST_F(FileSafetyTest, LoadingAFileFarLongerThanFiveHundredLinesReadsOnlyWhatItNeeds) {
    // 600 draws, then a sparse 4 GiB of zero bytes: only the first 501 lines can matter.
    const std::string path =
        WriteFile("huge.txt", DrawsFile(2, 9, 1, std::vector<std::vector<int>>(600, {1, 2})));
    fs::resize_file(path, std::uintmax_t{4} << 30);
    LargestAllocation = 0;
    window.dialogAnswer = path;
    N2Click(*state, window);
    EXPECT_EQ(window.messages, std::vector<std::string>{TooManyDrawsMessage});
    EXPECT_EQ(state->Archive.DrawCount, MaxRows);
    EXPECT_LT(LargestAllocation.load(), size_t{1} << 20);

    // A line feed flood after the header: refused at its first empty line, the rest never read.
    const std::string flood = WriteFile("flood.txt", "02 09\r\n" + std::string(16 << 20, '\n'));
    LargestAllocation = 0;
    window.dialogAnswer = flood;
    EXPECT_THROW(N2Click(*state, window), CommandError);
    EXPECT_LT(LargestAllocation.load(), size_t{1} << 20);
}

TEST_F(FileSafetyTest, MemoFilesAreCapped) {
    WriteFile("Help.txt", std::string(MaxMemoFileBytes, 'x'));
    EXPECT_EQ(LoadMemoLines("Help.txt").size(), 1u);
    WriteFile("Help.txt", std::string(MaxMemoFileBytes + 1, 'x'));
    try {
        LoadMemoLines("Help.txt");
        FAIL() << "a file past the cap was read";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), "Файл \"Help.txt\" слишком велик: читается не более 1 МБ.");
    }
}

TEST_F(FileSafetyTest, LoadsByARelativePathWhoseAbsoluteFormIsTooLong) {
    // Folders nested past PATH_MAX; the test stands half-way down and opens the rest relatively.
    const std::string folder(200, 'd');
    fs::path relative;
    for (int depth = 0; depth < 30; ++depth) {
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_EQ(::chdir(folder.c_str()), 0);
        if (depth >= 15)
            relative /= folder;
    }
    std::ofstream("draws.txt", std::ios::binary) << DrawsFile(2, 4, 1, {{1, 2}, {3, 4}});
    for (int depth = 0; depth < 15; ++depth)
        ASSERT_EQ(::chdir(".."), 0);
    ASSERT_GT((fs::current_path() / relative).string().size(), size_t{PATH_MAX});

    window.dialogAnswer = (relative / "draws.txt").string();
    N2Click(*state, window);
    EXPECT_EQ(state->FileLoaded, 1);
    EXPECT_EQ(ReadFileBytes("fl_tyr.txt"), Cp1251("Выпали все 4 номеров с 1 по 2 тираж.\r\n"
                                                  "Выпали все 4 номеров с 2 до 1 тиража."));
    // The current directory is the bottom folder now. Removing by full paths would fail past
    // PATH_MAX: empty each folder from inside, then remove it from its parent.
    for (const char* name : {"draws.txt", "tyraji.txt", "fl_tyr.txt"})
        ::unlink(name);
    for (int depth = 0; depth < 30; ++depth) {
        ASSERT_EQ(::chdir(".."), 0);
        ASSERT_EQ(::rmdir(folder.c_str()), 0);
    }
}

TEST_F(FileSafetyTest, LineReaderSplitsAsTheWholeTextSplits) {
    const std::string chunkEdge(64 * 1024 - 1, 'a');
    const std::string texts[] = {
        "",
        "a",
        "a\r\nb",
        "a\rb\r",
        "a\n\rb",
        "\r\n\r\n",
        "a\x1A"
        "b\nc",
        "a\r\r\nb\r",
        chunkEdge + "\r\nb",
        chunkEdge + "\r",
    };
    for (const LineRule rule : {LineRule::Memo, LineRule::Text}) {
        for (const std::string& text : texts) {
            WriteFile("lines.txt", text);
            LineReader reader(InputFile("lines.txt"), rule, 1 << 20);
            std::vector<std::string> lines;
            for (std::string line; reader.Next(line);)
                lines.push_back(line);
            EXPECT_EQ(lines, SplitLines(text, rule))
                << (rule == LineRule::Memo ? "memo: " : "text: ")
                << QuoteForMessage(text.substr(0, 20));
        }
    }
}

// The limit counts a line's characters, and under the Text rule one more that is the CR of its
// end, wherever the 64 KiB reads cut the file: each line below begins 10 bytes before the cut.
TEST_F(FileSafetyTest, LineReaderRefusesOnlyLinesPastTheLimit) {
    constexpr size_t Cut = 64 * 1024 - 10;
    std::string before;
    while (before.size() + 11 <= Cut)
        before += "0123456789\n";
    before += std::string(Cut - before.size() - 1, 'y') + "\n";
    const struct {
        LineRule rule;
        std::string line;
        bool refused;
    } cases[] = {
        {LineRule::Text, std::string(20, 'a') + "\r\n", false},
        {LineRule::Text, std::string(20, 'a') + "\r", false},
        {LineRule::Text, std::string(20, 'a') + "\rb", true},
        {LineRule::Text, std::string(21, 'a'), true},
        {LineRule::Text, std::string(20, 'a') + "\x1A" + std::string(30, 'b'), false},
        {LineRule::Memo, std::string(20, 'a') + "\r" + std::string(20, 'b'), false},
        {LineRule::Memo, std::string(21, 'a') + "\r", true},
    };
    for (const auto& c : cases) {
        WriteFile("lines.txt", before + c.line);
        LineReader reader(InputFile("lines.txt"), c.rule, 20);
        bool refused = false;
        try {
            for (std::string line; reader.Next(line);) {
            }
        } catch (const CommandError&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused) << QuoteForMessage(c.line);
    }
}

TEST_F(FileSafetyTest, SettingsFileKeepsOneLineOfTheCodePage) {
    WriteFile("op.set", Cp1251("C:\\Лото") + "\r\nnever read\r\n");
    EXPECT_EQ(ReadSettingsFolder(), "C:\\Лото");

    WriteSettingsFolder("/новая папка");
    EXPECT_EQ(ReadBytes("op.set"), Cp1251("/новая папка") + "\r\n");
    EXPECT_EQ(ReadSettingsFolder(), "/новая папка");

    const struct {
        const char* typed;
        const char* error;
    } refused[] = {
        {"/a\nb", "Путь к рабочей директории не должен содержать переводов строки."},
        {"/a\rb", "Путь к рабочей директории не должен содержать переводов строки."},
        {"/папка/日本",
         "Текст содержит символ \"日\" (U+65E5) в позиции 8, которого нет в кодировке "
         "Windows-1251."},
    };
    for (const auto& c : refused) {
        try {
            WriteSettingsFolder(c.typed);
            ADD_FAILURE() << c.typed << " was saved";
        } catch (const CommandError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
        EXPECT_EQ(ReadBytes("op.set"), Cp1251("/новая папка") + "\r\n");
    }

    fs::remove("op.set");
    ASSERT_EQ(::mkfifo("op.set", 0644), 0);
    EXPECT_THROW(ReadSettingsFolder(), CommandError);
}

class CliOutputTest : public InTempDir {
  protected:
    CliResult Run(const std::string& arguments) {
        return RunCli(arguments, dir.parent_path() / (dir.filename().string() + ".err"));
    }
};

TEST_F(CliOutputTest, EveryFailureOfOutputOrGridIsAnErrorWithItsStatus) {
    WriteFile("draws.txt", DrawsFile(2, 4, 41, {{1, 2}, {3, 4}, {2, 4}}));

    const CliResult full = Run("draws.txt draws >/dev/full");
    EXPECT_EQ(full.status, 2);
    EXPECT_EQ(full.err, "Не удаётся записать стандартный вывод: нет места на диске.\n");

    const std::string draws = ReadBytes("draws.txt");
    const CliResult gridOnDraws = Run("--grid ./draws.txt draws.txt minimum");
    EXPECT_EQ(gridOnDraws.status, 64);
    EXPECT_EQ(gridOnDraws.err,
              "Файл таблицы \"./draws.txt\" - это файл тиражей: таблица заменила бы его.\n");
    EXPECT_EQ(ReadBytes("draws.txt"), draws);
    EXPECT_FALSE(fs::exists("result.txt"));

    const CliResult noFolder = Run("--grid gone/grid.tsv draws.txt minimum");
    EXPECT_EQ(noFolder.status, 2);
    EXPECT_EQ(noFolder.err,
              "Не удаётся записать файл \"gone/grid.tsv\": нет такого файла или папки.\n");

    // Started from a folder that has since been deleted.
    fs::create_directory("deleted");
    const std::string command =
        "cd deleted && rmdir ../deleted && " + std::string(TARVELO_CLI_PATH) + " --grid grid.tsv " +
        (dir / "draws.txt").string() + " minimum >/dev/null 2>" + (dir / "err.txt").string();
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 2);
    EXPECT_EQ(ReadBytes("err.txt"),
              "Не удаётся записать файл \"grid.tsv\": нет такого файла или папки.\n");
}

} // namespace
} // namespace tarvelo::test
