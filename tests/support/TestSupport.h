#pragma once

#include "archive/AppState.h"
#include "window/RecordingWindow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo::test {

// A new empty folder under the system's temporary folder, removed with everything in it when the
// object goes. Tests keep the source tree as they found it: whatever loads or writes a file works
// in one of these.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// Runs each test in a fresh temporary directory that is also the current directory.
class InTempDir : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes raw bytes to a file in the temporary directory; returns its full path.
    std::string WriteFile(const std::string& name, const std::string& bytes);
    // The raw bytes of a file (relative names: in the current directory).
    static std::string ReadBytes(const std::filesystem::path& path);
    // Loads `bytes` as a draws file named draws.txt through "Открыть".
    void Load(const std::string& bytes);

    std::filesystem::path dir;
    std::filesystem::path previousDir;
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    RecordingWindow window;
};

// Sets an environment variable (nullptr: unsets it) for the object's life; child processes
// such as tarvelo-cli inherit it.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value);
    ScopedEnv(const char* name, const std::filesystem::path& value)
        : ScopedEnv(name, value.c_str()) {}
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    std::string name_;
    std::optional<std::string> previous_;
};

// What a run of tarvelo-cli left: its exit status and output.
struct CliResult {
    int status;
    std::string out;
    std::string err;
};

// Runs tarvelo-cli with `arguments` (shell words, redirections allowed) in the current directory;
// standard error goes through `errFile`.
CliResult RunCli(const std::string& arguments, const std::filesystem::path& errFile);

// tests/data/import/expected/NAME.txt with its draws numbered from firstDrawNo.
std::string ExpectedImport(const std::string& name, int firstDrawNo);

// Path of a file in tests/data.
std::string DataFile(const std::string& name);

// A draws file in the program's format: header "KK NN", then one line per draw (CR LF).
std::string DrawsFile(int k, int n, int firstDrawNo, const std::vector<std::vector<int>>& draws);

// An archive as the loader leaves it, built in memory: rows numbered from firstDrawNo.
DrawArchive MakeArchive(int k, int n, int firstDrawNo, const std::vector<std::vector<int>>& draws);

// A game profile small enough to score every draw by hand: 3 of 9, a fixed prize for 3 and for 2.
inline constexpr const char* SmallGame = "name = \"3 из 9\"\n"
                                         "price = 2\n"
                                         "main = [3, 9]\n"
                                         "[[tier]]\n"
                                         "main = 3\n"
                                         "prize = 50\n"
                                         "[[tier]]\n"
                                         "main = 2\n"
                                         "prize = 4\n";

// Text encodings for expectations.
std::string Cp1251(const std::string& utf8);

} // namespace tarvelo::test
