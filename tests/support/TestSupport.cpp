#include "support/TestSupport.h"

#include "archive/Loader.h"
#include "textio/TextCodec.h"
#include "textio/TextFile.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>

namespace tarvelo::test {

namespace {

std::filesystem::path NewTempFolder() {
    std::random_device random;
    std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("tarvelo-test-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path);
    return path;
}

// Write-protected entries (some tests make them) must not stop the removal.
void RemoveFolder(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path, ignored);
}

} // namespace

TempFolder::TempFolder() : path_(NewTempFolder()) {}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name))
        previous_ = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

TempFolder::~TempFolder() {
    RemoveFolder(path_);
}

void InTempDir::SetUp() {
    previousDir = std::filesystem::current_path();
    dir = NewTempFolder();
    std::filesystem::current_path(dir);
}

void InTempDir::TearDown() {
    std::filesystem::current_path(previousDir);
    RemoveFolder(dir);
}

std::string InTempDir::WriteFile(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir / name;
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    return path.string();
}

std::string InTempDir::ReadBytes(const std::filesystem::path& path) {
    return ReadFileBytes(path.string());
}

void InTempDir::Load(const std::string& bytes) {
    window.dialogAnswer = WriteFile("draws.txt", bytes);
    N2Click(*state, window);
}

CliResult RunCli(const std::string& arguments, const std::filesystem::path& errFile) {
    const std::string command =
        std::string(TARVELO_CLI_PATH) + " " + arguments + " 2>" + errFile.string();
    CliResult result{};
    std::FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer{};
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), got);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errFile, std::ios::binary);
    result.err.assign(std::istreambuf_iterator<char>(err), std::istreambuf_iterator<char>());
    return result;
}

std::string DataFile(const std::string& name) {
    return std::string(TARVELO_SOURCE_DIR) + "/tests/data/" + name;
}

std::string ExpectedImport(const std::string& name, int firstDrawNo) {
    std::string text = ReadFileBytes(DataFile("import/expected/" + name + ".txt"));
    size_t at = text.find('\n') + 1;
    for (int drawNo = firstDrawNo; at < text.size(); ++drawNo) {
        char id[8];
        std::snprintf(id, sizeof id, "%04d", drawNo);
        text.replace(at, 4, id);
        at = text.find('\n', at) + 1;
    }
    return text;
}

std::string DrawsFile(int k, int n, int firstDrawNo, const std::vector<std::vector<int>>& draws) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d %02d\r\n", k, n);
    std::string text = buffer;
    int drawNo = firstDrawNo;
    for (const auto& numbers : draws) {
        std::snprintf(buffer, sizeof buffer, "%04d  ", drawNo++);
        text += buffer;
        for (const int number : numbers) {
            std::snprintf(buffer, sizeof buffer, "%02d", number);
            text += buffer;
        }
        text += " 00\r\n";
    }
    return text;
}

DrawArchive MakeArchive(int k, int n, int firstDrawNo, const std::vector<std::vector<int>>& draws) {
    DrawArchive archive;
    archive.K = k;
    archive.N = n;
    archive.DrawCount = static_cast<int>(draws.size());
    for (size_t r = 0; r < draws.size(); ++r) {
        archive.Rows[r + 1].DrawNo = firstDrawNo + static_cast<int>(r);
        for (size_t c = 0; c < draws[r].size(); ++c)
            archive.Rows[r + 1].Numbers[c + 1] = draws[r][c];
    }
    return archive;
}

std::string Cp1251(const std::string& utf8) {
    return Utf8ToCp1251(utf8);
}

} // namespace tarvelo::test
