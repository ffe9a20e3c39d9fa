// Files the user owns are never lost, truncated or overwritten, and no input hangs the program:
// the same table of file faults through the loader and the report writer in process and through
// tarvelo-cli.
#include "support/TestSupport.h"

#include "archive/Loader.h"
#include "archive/Messages.h"
#include "forecast/Combination.h"
#include "stats/StatsCommands.h"
#include "textio/TextFile.h"
#include "window/CommandError.h"

#include <csignal>
#include <fstream>
#include <map>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
    const char* command; // run after the load ("" for none)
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
    {"DrawsNamedListing", NamedAsReport<Listing>, "", "это отчёт \"tyraji.txt\"", 2, ""},
    {"DrawsNamedCoverage", NamedAsReport<Coverage>, "", "это отчёт \"fl_tyr.txt\"", 2, ""},
    {"DrawsNamedResult", NamedAsReport<Result>, "minimum", "это отчёт \"result.txt\"", 2, ""},
    {"DrawsNamedComb", NamedAsReport<Comb>, "combination", "это отчёт \"comb.txt\"", 2, ""},
    {"HardLinkNamedLikeAReport",
     [](FullDisk& disk) {
         Plain(disk);
         fs::create_hard_link("draws.txt", "comb.txt");
         return std::string("draws.txt");
     },
     "combination", "Файл \"draws.txt\" нельзя открыть как файл тиражей: это отчёт \"comb.txt\"", 2,
     ""},
    {"Fifo",
     [](FullDisk&) {
         ::mkfifo("draws.txt", 0644);
         return std::string("draws.txt");
     },
     "", "Не удаётся открыть файл \"draws.txt\": это не обычный файл", 2, ""},
    {"Directory",
     [](FullDisk&) {
         fs::create_directory("draws.txt");
         return std::string("draws.txt");
     },
     "", "Не удаётся открыть файл \"draws.txt\": это папка, а не файл.", 2, ""},
    {"MissingFolder", [](FullDisk&) { return std::string("gone/draws.txt"); }, "",
     "Не удаётся перейти в папку файла \"gone/draws.txt\": нет такого файла или папки.", 2, ""},
    {"MissingFile", [](FullDisk&) { return std::string("draws.txt"); }, "",
     "Не удаётся открыть файл \"draws.txt\": нет такого файла или папки.", 2, ""},
    {"EscapeInAField",
     [](FullDisk&) {
         Write("draws.txt", "02 10\r\n0001  01\x1B[2J 00\r\n");
         return std::string("draws.txt");
     },
     "", "2-е число тиража: \"\\x1b[\" не является", 2, ""},
    {"NulInAField",
     [](FullDisk&) {
         std::string bytes = "02 10\r\n0001  01";
         bytes += '\0';
         Write("draws.txt", bytes + "1 00\r\n");
         return std::string("draws.txt");
     },
     "", "2-е число тиража: \"\\x001\" не является целым числом.", 2, ""},
    {"LineLongerThanAnyDraw",
     [](FullDisk&) {
         Write("draws.txt", "02 10\r\n0001  0102 " + std::string(5000, ' ') + "\r\n");
         return std::string("draws.txt");
     },
     "", "Файл \"draws.txt\", строка 2: строка длиннее 4096 байт.", 2, ""},
    {"WriteProtectedListing",
     [](FullDisk& disk) {
         Write("tyraji.txt", "old listing");
         fs::permissions("tyraji.txt", fs::perms::owner_read | fs::perms::group_read);
         return Plain(disk);
     },
     "", "Не удаётся записать файл \"tyraji.txt\": он защищён от записи.", 2, ""},
    {"WriteProtectedResult",
     [](FullDisk& disk) {
         Write("result.txt", "old result");
         fs::permissions("result.txt", fs::perms::owner_read);
         return Plain(disk);
     },
     "minimum", "Не удаётся записать файл \"result.txt\": он защищён от записи.", 2,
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
     "", "Не удаётся записать файл \"tyraji.txt\": ", 2, ""},
    {"LinkPlantedAsReport",
     [](FullDisk& disk) {
         Write("victim.txt", "somebody else's file");
         fs::create_symlink("victim.txt", "result.txt");
         return Plain(disk);
     },
     "minimum", "", 0, "result.txt"},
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
        if (std::string(fault.command) == "minimum")
            Button2Click(*state, window);
        else if (std::string(fault.command) == "combination")
            Button13Click(*state, window);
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
        RunCli(draws + " " + fault.command, dir.parent_path() / (dir.filename().string() + ".err"));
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

} // namespace
} // namespace tarvelo::test
