#pragma once

#include <string>
#include <string_view>

namespace tarvelo {

struct AppState;
struct DrawArchive;
class Window;

// "Файл" / "Открыть": lets the user choose a draws file, makes its folder the current directory
// and loads it.
void N2Click(AppState& state, Window& window);

// Loads the draws file at `path` as a confirmed choice of the open dialog does (the current
// directory is already the file's folder): fills the archive, refuses a file of more than 200
// draws or one that is a report of its folder, writes tyraji.txt and fl_tyr.txt. A load that
// fails or is refused leaves FileLoaded at 0 and writes neither file: both are written out in
// full before either replaces its old file, so only a failure between the two renames, which
// need no new data, could replace tyraji.txt alone. Messages name the file as `shownName`
// (`path` when empty).
void LoadDrawsFile(AppState& state, Window& window, const std::string& path,
                   const std::string& shownName = {});

// Loads a draws file's text as LoadDrawsFile loads the file (the current directory is the folder
// of its reports): the draws of a history, seen by the commands as the same draws exported.
void LoadDrawsText(AppState& state, Window& window, std::string_view text);

// Reads a draws file into `archive` alone, with the loader's rules and refusals (a CommandError),
// writing no report: the history of a game's second pool beside the main one.
void ReadDrawsFile(DrawArchive& archive, const std::string& path,
                   const std::string& shownName = {});

// The same for a draws file's text: the second field of a history's draws.
void ReadDrawsText(DrawArchive& archive, std::string_view text);

// What "Открыть" does once a file is chosen: makes the file's folder the current directory and
// loads it.
void OpenDrawsFile(AppState& state, Window& window, const std::string& chosen);

// After a file was refused for holding more than MaxAcceptedDraws draws (and fewer than MaxRows,
// so that all of them were read): keeps the last `count` of them and takes them as a file of
// that many draws is taken, reports included. Does nothing when fewer were read.
void KeepLastDraws(AppState& state, Window& window, int count);

} // namespace tarvelo
