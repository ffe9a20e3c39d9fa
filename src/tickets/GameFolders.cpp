/*
 * Finds game profiles by short name. GameFolders builds a list of existing folders in order of
 * precedence, ShippedGames lists the .toml files in them by stem, and ResolveGameFile turns what
 * the user typed into a path, or throws a CommandError with the known names. The folder order
 * carries through: where two folders hold the same stem, the earlier one supplies the file.
 * Nothing is cached, so each call reads the disk again.
 */
#include "tickets/GameFolders.h"

#include "base/CommandError.h"
#include "tickets/Messages.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>

namespace tarvelo {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view GamesSubfolder = "tarvelo/games";

// Relative entries of the XDG variables are to be ignored.
void AddDataFolders(std::vector<fs::path>& out, const char* value) {
    std::string_view rest = value ? value : "";
    // With "/a::b", "/a" is kept, while the empty entry and "b" are skipped as not absolute.
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const fs::path folder(std::string(rest.substr(0, colon)));
        if (folder.is_absolute())
            out.push_back(folder / GamesSubfolder);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
}

// A build folder holds CMakeCache.txt at its top, which names the source tree; the programs sit
// at most two folders below it (src/app/tarvelo).
std::optional<fs::path> SourceTreeOfBuild(const fs::path& programFolder) {
    constexpr std::string_view key = "Tarvelo_SOURCE_DIR:STATIC=";
    fs::path folder = programFolder;
    // From build/src/app the three rounds look in app, src and build. The count is what stops the
    // climb at the root, whose parent is itself; a relative path may run out earlier and become
    // empty.
    for (int up = 0; up < 3 && !folder.empty(); ++up, folder = folder.parent_path()) {
        std::error_code error;
        const fs::path cache = folder / "CMakeCache.txt";
        if (!fs::is_regular_file(cache, error))
            continue;
        std::ifstream in(cache);
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(key))
                return fs::path(line.substr(key.size()));
        // The nearest cache decides: without the key in it, the folders above are not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::vector<fs::path> GameFolders(const fs::path& programFolder) {
    std::vector<fs::path> candidates;
    if (!programFolder.empty())
        candidates.push_back(programFolder / ".." / "share" / GamesSubfolder);
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home)
        AddDataFolders(candidates, home);
    else if (const char* user = std::getenv("HOME"); user && *user)
        candidates.push_back(fs::path(user) / ".local/share" / GamesSubfolder);
    const char* system = std::getenv("XDG_DATA_DIRS");
    AddDataFolders(candidates, system && *system ? system : "/usr/local/share/:/usr/share/");
    if (const auto source = SourceTreeOfBuild(programFolder))
        candidates.push_back(*source / "examples" / "games");

    // Two candidates can be one folder: for a program in /usr/bin, its ../share and /usr/share
    // coincide. Comparing canonical paths keeps the first, and so its precedence.
    std::vector<fs::path> folders;
    std::set<fs::path> seen;
    for (const fs::path& candidate : candidates) {
        std::error_code error;
        if (!fs::is_directory(candidate, error))
            continue;
        const fs::path real = fs::canonical(candidate, error);
        if (!error && seen.insert(real).second)
            folders.push_back(candidate.lexically_normal());
    }
    return folders;
}

std::vector<fs::path> GameFolders() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    // An empty path drops the candidates that depend on the program's place; the XDG ones remain.
    return GameFolders(error ? fs::path() : program.parent_path());
}

std::vector<ShippedGame> ShippedGames(const std::vector<fs::path>& folders) {
    std::vector<ShippedGame> games;
    std::set<std::string> names;
    for (const fs::path& folder : folders) {
        std::vector<ShippedGame> here;
        std::error_code error;
        // The error_code overloads make an unreadable folder end its own listing instead of
        // throwing; games already found in it are kept.
        for (fs::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            const fs::path& file = it->path();
            if (file.extension() == ".toml" && it->is_regular_file(error) &&
                !names.contains(file.stem().string()))
                here.push_back({file.stem().string(), file});
        }
        for (const ShippedGame& game : here)
            names.insert(game.Name);
        games.insert(games.end(), here.begin(), here.end());
    }
    // Sorting comes after the choice between folders, so it affects only the order shown, not
    // which file wins.
    std::sort(games.begin(), games.end(),
              [](const ShippedGame& a, const ShippedGame& b) { return a.Name < b.Name; });
    return games;
}

std::string ResolveGameFile(const std::string& nameOrPath, const std::vector<fs::path>& folders) {
    // Anything that exists under the given name, even a dangling link, comes before a shipped game
    // of that name.
    std::error_code error;
    // A path, or a name that is no short name: the profile's loader says what is wrong with it.
    if (nameOrPath.empty() ||
        fs::symlink_status(nameOrPath, error).type() != fs::file_type::not_found ||
        nameOrPath.find('/') != std::string::npos)
        return nameOrPath;
    std::string name = nameOrPath;
    if (name.ends_with(".toml"))
        name.resize(name.size() - 5);
    const std::vector<ShippedGame> games = ShippedGames(folders);
    for (const ShippedGame& game : games)
        if (game.Name == name)
            return game.File.string();
    std::vector<std::string> known;
    for (const ShippedGame& game : games)
        known.push_back(game.Name);
    throw CommandError(UnknownGameMessage(nameOrPath, known));
}

} // namespace tarvelo
