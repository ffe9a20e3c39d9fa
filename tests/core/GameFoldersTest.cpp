/*
 * Checks how a game profile is found, from the ordered list of folders to the command line that
 * takes a short name. GameFolders builds the list from the program's folder, the XDG variables and
 * a build's cache; ShippedGames and ResolveGameFile then search such a list, and the earlier
 * folder wins. The in-process tests lay out small folder trees of their own and set the
 * environment before each lookup. The tests through tarvelo-cli point the XDG variables at a
 * temporary folder, so that the profiles come from the source tree until a test adds its own.
 */
#include "support/TestSupport.h"

#include "base/CommandError.h"
#include "tickets/Game.h"
#include "tickets/GameFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

const fs::path SourceGames = fs::path(TARVELO_SOURCE_DIR) / "examples" / "games";

class GameFoldersTest : public InTempDir {
  protected:
    // The folder must exist before canonical can resolve it. The resolved form is returned so that
    // it equals a resolved result even if the temporary folder is reached through a link.
    fs::path Games(const fs::path& folder) {
        fs::create_directories(folder);
        return fs::canonical(folder);
    }
    // Writes a small profile with one prize tier for matching all k numbers: 6 and 45 give "main =
    // [6, 45]" and a tier "main = 6". The parent folder must already exist.
    void Profile(const fs::path& file, int k, int n) {
        std::ofstream(file) << "price = 1\nmain = [" << k << ", " << n
                            << "]\n[[tier]]\nmain = " << k << "\nprize = 10\n";
    }
};

TEST_F(GameFoldersTest, BesideTheProgramThenTheDataFoldersThenTheSourceTreeOfABuild) {
    const fs::path installed = Games(dir / "prefix/share/tarvelo/games");
    fs::create_directories(dir / "prefix/bin");
    const fs::path home = Games(dir / "home/tarvelo/games");
    // Exists but holds no tarvelo/games, so it stands for the data folder that must be left out of
    // the list.
    fs::create_directories(dir / "system1");
    const fs::path system2 = Games(dir / "system2/tarvelo/games");
    // A build folder names its source tree; the desktop program sits two folders below it.
    const fs::path source = Games(dir / "source/examples/games");
    fs::create_directories(dir / "build/src/app");
    std::ofstream(dir / "build/CMakeCache.txt")
        << "# This is the CMakeCache file.\nCMAKE_BUILD_TYPE:STRING=Release\n"
        << "Tarvelo_SOURCE_DIR:STATIC=" << (dir / "source").string() << "\n";

    const ScopedEnv dataHome("XDG_DATA_HOME", dir / "home");
    // Relative entries are ignored, a folder named twice counts once, a missing one not at all.
    const std::string dirs = "relative:" + (dir / "system1").string() + ":" +
                             (dir / "system2").string() + ":" + (dir / "system2/").string();
    const ScopedEnv dataDirs("XDG_DATA_DIRS", dirs.c_str());

    // Brings different spellings of a folder to one form before comparing. It also throws for a
    // folder that does not exist, so a listed but missing one fails the test.
    const auto canonical = [](const std::vector<fs::path>& folders) {
        std::vector<fs::path> out;
        for (const fs::path& folder : folders)
            out.push_back(fs::canonical(folder));
        return out;
    };
    // No CMakeCache.txt lies near this folder, so the source tree must not appear. From the build
    // folders below it comes last, and the installed folder is absent there.
    EXPECT_EQ(canonical(GameFolders(dir / "prefix/bin")),
              (std::vector<fs::path>{installed, home, system2}));
    EXPECT_EQ(canonical(GameFolders(dir / "build/src/app")),
              (std::vector<fs::path>{home, system2, source}));
    EXPECT_EQ(canonical(GameFolders(dir / "build")),
              (std::vector<fs::path>{home, system2, source}));
    // Without XDG_DATA_HOME the user's folder is ~/.local/share.
    const fs::path local = Games(dir / "user/.local/share/tarvelo/games");
    // A null value unsets the variable. This object and the next take effect over the earlier ones
    // until the test ends, while XDG_DATA_DIRS stays set, which is why system2 is still found.
    const ScopedEnv noDataHome("XDG_DATA_HOME", nullptr);
    const ScopedEnv user("HOME", dir / "user");
    EXPECT_EQ(canonical(GameFolders(dir / "elsewhere")), (std::vector<fs::path>{local, system2}));
}

TEST_F(GameFoldersTest, ProfilesAreListedByNameTheEarlierFolderWinningAndResolvedByName) {
    const fs::path first = Games(dir / "first");
    const fs::path second = Games(dir / "second");
    Profile(first / "lotto-6-45.toml", 6, 45);
    Profile(second / "lotto-6-45.toml", 5, 36);
    Profile(second / "keno.toml", 20, 80);
    // Two entries that must not be listed: a file with another extension, and a folder whose name
    // ends in .toml.
    Profile(second / "notes.txt", 1, 2);
    fs::create_directories(second / "folder.toml");
    const std::vector<fs::path> folders{first, second};

    // Two games come from the three profile files, because lotto-6-45 lies in both folders and
    // counts once. The order is by name: keno is first although its folder is second.
    const std::vector<ShippedGame> games = ShippedGames(folders);
    ASSERT_EQ(games.size(), 2u);
    EXPECT_EQ(games[0].Name, "keno");
    EXPECT_EQ(games[0].File, second / "keno.toml");
    EXPECT_EQ(games[1].Name, "lotto-6-45");
    EXPECT_EQ(games[1].File, first / "lotto-6-45.toml");

    Profile(dir / "keno", 3, 9); // a file of that name where the program runs
    // A short name works with or without its extension. A name that exists as a path, one that
    // contains a folder, and an empty one come back unchanged.
    const struct {
        const char* argument;
        std::string file;
    } cases[] = {
        {"lotto-6-45", (first / "lotto-6-45.toml").string()},
        {"lotto-6-45.toml", (first / "lotto-6-45.toml").string()},
        {"keno", "keno"},                         // the path comes first
        {"sub/missing.toml", "sub/missing.toml"}, // a path: its loader tells what is wrong
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolveGameFile(c.argument, folders), c.file) << c.argument;

    try {
        ResolveGameFile("lotto-7-37", folders);
        ADD_FAILURE() << "an unknown name was taken";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), "Нет ни файла, ни профиля игры \"lotto-7-37\". Профили игр: "
                                   "keno, lotto-6-45.");
    }
    // With no folders to search there are no names to offer, so the message ends differently.
    try {
        ResolveGameFile("lotto-7-37", {});
        ADD_FAILURE() << "an unknown name was taken";
    } catch (const CommandError& error) {
        EXPECT_STREQ(error.what(), "Нет ни файла, ни профиля игры \"lotto-7-37\". Профили игр не "
                                   "установлены.");
    }
}

// What the package installs must load, and must not send a reader into the source tree.
TEST(ShippedGamesTest, EveryShippedProfileLoadsAndNamesNoPath) {
    int count = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(SourceGames)) {
        if (entry.path().extension() != ".toml")
            continue;
        // Counted so that the check at the end can fail: with an empty folder the loop would test
        // nothing and pass.
        ++count;
        SCOPED_TRACE(entry.path().filename().string());
        const GameProfile game = LoadGameProfile(entry.path().string());
        EXPECT_GT(game.K, 0);
        // The text is read a second time, line by line, because a path in a comment would not show
        // in the loaded profile.
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            EXPECT_EQ(line.find("../"), std::string::npos) << line;
    }
    EXPECT_GE(count, 10);
}

class ShippedGamesCliTest : public InTempDir {
  protected:
    CliResult Run(const std::string& arguments) { return RunCli(arguments, dir / "stderr"); }
    // Only the build's source tree and these folders hold profiles.
    TempFolder data;
    // Declared after `data`, whose path it needs. Members are destroyed in reverse order, so the
    // environment is restored before the folder object goes.
    ScopedEnv dataHome{"XDG_DATA_HOME", data.Path() / "home"};
    ScopedEnv dataDirs{"XDG_DATA_DIRS", data.Path() / "system"};
};

TEST_F(ShippedGamesCliTest, ListsTheProfilesAndTakesOneByItsShortName) {
    const CliResult list = Run("odds --list-games");
    ASSERT_EQ(list.status, 0) << list.err;
    // A set, so the checks do not depend on the order of the listing. A line printed twice would
    // collapse into one.
    std::set<std::string> lines;
    std::istringstream out(list.out);
    for (std::string line; std::getline(out, line);)
        lines.insert(line);
    int shipped = 0;
    // Adds 1 for each .toml entry and 0 for others, so a new profile needs no change here.
    for (const fs::directory_entry& entry : fs::directory_iterator(SourceGames))
        shipped += entry.path().extension() == ".toml";
    EXPECT_EQ(static_cast<int>(lines.size()), shipped) << list.out;
    EXPECT_TRUE(
        lines.contains("lotto-6-45\t6 из 45\t" + (SourceGames / "lotto-6-45.toml").string()))
        << list.out;
    EXPECT_TRUE(
        lines.contains("5-36-1-4\t5 из 36 + 1 из 4\t" + (SourceGames / "5-36-1-4.toml").string()))
        << list.out;

    WriteFile("tickets.txt", "1 2 3 4 5 6\n");
    const CliResult byPath =
        Run("odds --game " + (SourceGames / "lotto-6-45.toml").string() + " --tickets tickets.txt");
    ASSERT_EQ(byPath.status, 0) << byPath.err;
    const CliResult byName = Run("odds --game lotto-6-45 --tickets tickets.txt");
    ASSERT_EQ(byName.status, 0) << byName.err;
    // The short name must lead to the same profile as the full path, so the whole output is
    // compared.
    EXPECT_EQ(byName.out, byPath.out);
    fs::create_directory("draws");
    // lotto-6-45's bonus number comes from the same drum, which a history of six numbers does not
    // hold: its check needs the bonus numbers' own draws file, as a second pool does.
    WriteFile("draws/draws.txt", DrawsFile(6, 45, 1, {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}}));
    EXPECT_EQ(Run("--game lotto-6-45 --tickets tickets.txt -q draws/draws.txt tickets").status, 64);
    // One bonus number per draw: 7 beside 1 to 6, and 1 beside 7 to 12. Neither is among its own
    // draw's numbers, as must be so when both come from one drum.
    WriteFile("bonus.txt", DrawsFile(1, 45, 1, {{7}, {1}}));
    EXPECT_EQ(
        Run("--game lotto-6-45 --tickets tickets.txt --second bonus.txt -q draws/draws.txt tickets")
            .status,
        0);
    WriteFile("five.txt", "1 2 3 4 5\n");
    WriteFile("draws/five.txt", DrawsFile(5, 36, 1, {{1, 2, 3, 4, 5}, {7, 8, 9, 10, 11}}));
    // Passes without --second, unlike the lotto-6-45 run above.
    EXPECT_EQ(Run("--game lotto-5-36 --tickets five.txt -q draws/five.txt tickets").status, 0);
    EXPECT_EQ(Run("wheel --pool 1-6 --full --game lotto-6-45 w.txt").status, 0);

    // The user's own data folder comes before the source tree.
    const fs::path own = data.Path() / "home/tarvelo/games";
    fs::create_directories(own);
    // Same name as a shipped profile but 2 of 4 instead of 6 of 45, so the listing shows which of
    // the two files was taken.
    std::ofstream(own / "lotto-6-45.toml") << "price = 1\nmain = [2, 4]\n[[tier]]\nmain = 2\n"
                                              "prize = 10\n";
    const CliResult listed = Run("odds --list-games");
    EXPECT_NE(listed.out.find("lotto-6-45\t2 из 4\t" + (own / "lotto-6-45.toml").string() + "\n"),
              std::string::npos)
        << listed.out;

    const CliResult unknown = Run("odds --game lotto-6-99 --tickets tickets.txt");
    EXPECT_EQ(unknown.status, 64);
    EXPECT_NE(unknown.err.find("Нет ни файла, ни профиля игры \"lotto-6-99\". Профили игр: "
                               "4-20-4-20,"),
              std::string::npos)
        << unknown.err;
}

// odds takes the table of the day --date names from a profile of several epochs, and the
// advertised jackpot within the profile's minimum and cap.
TEST_F(ShippedGamesCliTest, OddsTakeTheTableOfADateAndTheAdvertisedJackpot) {
    // Two price tables: 2 from 2019-01-01 and 5 from 2021-01-01. The price in the first output
    // line therefore tells which one was used.
    WriteFile("game.toml", "format = 2\nmain = [3, 9]\n[source]\nstatus = \"approximate\"\n"
                           "missing = \"пример\"\n"
                           "[[epoch]]\nvalid_from = 2019-01-01\nprice = 2\n"
                           "[[epoch.tier]]\nmain = 3\nprize = 50\n"
                           "[[epoch]]\nvalid_from = 2021-01-01\nprice = 5\n"
                           "[[epoch.tier]]\nmain = 3\nprize = 90\n");
    WriteFile("three.txt", "1 2 3\n");
    // `date` is appended as it stands, so it must be empty or begin with a blank. Only the first
    // line of the output is returned.
    const auto price = [&](const std::string& date) {
        const CliResult run = Run("odds --game game.toml --tickets three.txt" + date);
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out.substr(0, run.out.find('\n'));
    };
    EXPECT_NE(price("").find("цена ставки 5.00"), std::string::npos);
    // The last day before the second table starts still belongs to the first.
    EXPECT_NE(price(" --date 2020-12-31").find("цена ставки 2.00"), std::string::npos);
    // One day before the first table, so no table applies; the error names the day from which one
    // does.
    const CliResult early = Run("odds --game game.toml --tickets three.txt --date 2018-12-31");
    EXPECT_EQ(early.status, 64);
    EXPECT_EQ(early.err, "В профиле игры game.toml нет таблицы призов на 2018-12-31: таблицы "
                         "действуют с 2019-01-01.\n");

    WriteFile("euro.txt", "1 2 3 4 5 | 1 2\n");
    // 250 million is 60 million above the cap of 190 million, and that excess is what the message
    // moves to the next tier.
    const CliResult capped = Run("odds --game euromillions --tickets euro.txt --jackpot 250000000");
    ASSERT_EQ(capped.status, 0) << capped.err;
    EXPECT_NE(capped.out.find("Джекпот (5+2) взят по объявленной сумме 250000000.00 евро; выше "
                              "потолка 190000000.00 евро сумма сверх него, 60000000.00 евро, "
                              "уходит в 5+1.\n"),
              std::string::npos)
        << capped.out;
    // A fixed first prize takes no advertised jackpot.
    const CliResult fixed = Run("odds --game game.toml --tickets three.txt --jackpot 100");
    EXPECT_EQ(fixed.status, 2);
    EXPECT_EQ(fixed.err, "Объявленный джекпот не к чему применить: первая категория игры (3) - "
                         "постоянный приз.\n");
}

} // namespace
} // namespace tarvelo::test
