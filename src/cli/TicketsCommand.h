#pragma once

#include <functional>
#include <string>

namespace tarvelo {

struct AppState;
struct TicketsOptions;

// `tarvelo-cli odds --game GAME --tickets TICKETS [--grid FILE] [--seed N]`, or `tarvelo-cli odds
// --list-games`: argv[0] is "odds".
// Returns the exit status.
int RunOddsCommand(int argc, char** argv);

// Reads the profile and the tickets named in `options` before any command runs, so that a
// missing or refused one is a usage error (status 64): prints why and returns false. A check
// `againstHistory` of a game with a second field also needs that field's history.
bool CheckTicketsFiles(const TicketsOptions& options, const char* command, bool againstHistory);

// After a history was opened: a check of a game with a second field or bonus numbers that names
// no file of them needs the history to hold them for every loaded draw. Prints why and returns
// false when it does not.
bool CheckHistorySecondField(const TicketsOptions& options, const AppState& state);

// Progress of a long computation on standard error, once it has run for a second: one line
// rewritten on a terminal, a line every tenth elsewhere; nothing when `quiet`. The line is
// ended when the returned function is destroyed.
std::function<bool(int percent)> StderrProgress(const char* what, bool quiet);

// Turns a --game argument that names a shipped profile into its file; prints why and returns
// false when it names neither a file nor a shipped profile.
bool ResolveGameArgument(std::string& game);

// A path that stays right after the load has changed the current directory.
std::string AbsolutePath(const std::string& path);

} // namespace tarvelo
