#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tarvelo {

// The game profiles installed with the program, share/tarvelo/games, and found as its Help.txt
// is: beside the program's bin folder, then in the system's data folders (XDG_DATA_HOME, then
// XDG_DATA_DIRS), then, for a program run from its build folder, in the source tree's
// examples/games. Only folders that exist are listed, each once, in that order.
std::vector<std::filesystem::path> GameFolders(const std::filesystem::path& programFolder);
// The same for this process (its executable's folder).
std::vector<std::filesystem::path> GameFolders();

// A shipped profile: its short name is its file name without ".toml".
struct ShippedGame {
    std::string Name;
    std::filesystem::path File;
};

// Every *.toml of the folders, by name; of two with one name the earlier folder's wins.
std::vector<ShippedGame> ShippedGames(const std::vector<std::filesystem::path>& folders);

// The profile file that a --game argument means: a file by that path where there is one, else
// the shipped profile of that short name ("lotto-6-45", or with ".toml"). Neither is refused
// with a CommandError that lists the shipped names.
std::string ResolveGameFile(const std::string& nameOrPath,
                            const std::vector<std::filesystem::path>& folders);

} // namespace tarvelo
