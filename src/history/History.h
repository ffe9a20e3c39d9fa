#pragma once

// The history store: every draw of a player's games in one SQLite file (docs/history.md), with
// each game's epochs (its matrix and the dates it held), the second field, extra draws, the
// results per tier where a source has them, and where each draw came from. The original commands
// see a history's game as a draws file of its latest draws (HistoryDrawsFileText).

#include "base/CommandError.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

struct AppState;
struct DrawArchive;
struct ImportPlan;
class Window;

inline constexpr int HistorySchemaVersion = 1;
// PRAGMA application_id of every history: "TRVH".
inline constexpr std::int32_t HistoryApplicationId = 0x54525648;

// Whether the file at `path` is a history, by its content (an SQLite header with the store's
// application id), whatever its name.
bool IsHistoryFile(const std::string& path);

struct HistoryImportCounts {
    long long Added = 0;
    long long Present = 0; // the same draw with the same numbers, already stored
    long long Refused = 0; // stored with other numbers: the whole file is then refused
};

// What an import into a history did, in the words both front ends print.
std::string ImportCountsLine(const HistoryImportCounts& counts);

// A file refused for draws stored before with other numbers: nothing of it was written.
class HistoryConflict : public CommandError {
  public:
    HistoryConflict(const std::string& text, HistoryImportCounts counts)
        : CommandError(text), Counts(counts) {}
    HistoryImportCounts Counts;
};

// Adds every draw of the plan (planned with ImportSettings::Whole) to the game `game` of the
// history at `history`, creating the file when there is none: in one transaction, so that a
// failure or a kill leaves the store as it was. A draw stored before with other numbers refuses
// the whole file, naming both rows (HistoryConflict). `source` is the file's name as recorded.
// An empty `game` is the one game of the history with an epoch of the plan's counts, else a new
// game named DefaultHistoryGame; it is left naming the game the draws went to.
HistoryImportCounts ImportIntoHistory(const ImportPlan& plan, const std::string& source,
                                      const std::string& history, std::string& game);

// The game an import names when the user gives none: its matrix, "6 из 49", "5 из 69 + 1 из 26".
std::string DefaultHistoryGame(const ImportPlan& plan);

// The games of a history, in the order they were first imported.
std::vector<std::string> HistoryGames(const std::string& history);

// Whether any draw of `game` (empty: the only one) keeps its winners of a tier: the popularity
// model's data.
bool HistoryHasWinners(const std::string& history, const std::string& game);

// The draws file (as the loader reads it) of the latest `last` (at most 200) draws of `game`'s
// latest epoch; an empty `game` picks the history's only game. The draws keep the source's
// numbers where these run on by one within four digits, else they are numbered from 1.
std::string HistoryDrawsFileText(const std::string& history, const std::string& game,
                                 int last = 200);

// The second field or bonus numbers of the same draws, as a draws file of the epoch's second
// matrix ("01 26") with the same draw numbers; empty when the epoch has none or one of those draws
// was stored without it.
std::string HistorySecondDrawsFileText(const std::string& history, const std::string& game,
                                       int last = 200);

// One tier of a stored draw as its source published it.
struct StoredResult {
    std::optional<long long> Winners;
    std::optional<std::string> Prize; // per winner, a decimal with a point
};

struct StoredDraw {
    std::string Date; // "2019-05-08" or "2019-05-08 12:30:00"; empty: undated
    std::string Id;   // the source's id; empty: none
    int Extra = 0;
    std::vector<int> Main;
    std::vector<int> Second;
    std::map<int, StoredResult> Results; // by the source's rank, from 1
};

struct StoredEpoch {
    int K = 0, N = 0, SecondK = 0, SecondN = 0;
    std::string From, Until;
};

// Every draw of `game`'s epochs of this matrix, oldest first, dated from `from` to `until`
// (yyyy-mm-dd, empty: no bound; an undated draw only without bounds), handed to `visit` one at a
// time, so that a history of millions of draws costs the memory of one. An empty `game` picks the
// history's only game. Refuses, naming the game's epochs, when none has the matrix; `epochs`
// receives those that have it.
void ForEachHistoryDraw(const std::string& history, const std::string& game,
                        const StoredEpoch& matrix, const std::string& from,
                        const std::string& until,
                        const std::function<void(const StoredDraw&)>& visit,
                        std::vector<StoredEpoch>* epochs = nullptr);

// One epoch of a game as the checks beyond the original commands take it: a check never runs
// across a change of the rules.
struct HistoryEpoch {
    std::int64_t Id = 0;
    StoredEpoch Rules;
    std::int64_t Draws = 0;
};

// `game`'s epochs that hold draws, by their first date (an empty `game` picks the history's only
// game).
std::vector<HistoryEpoch> HistoryEpochs(const std::string& history, const std::string& game);

// Every draw of one epoch, oldest first, in the order ForEachHistoryDraw gives them, handed to
// `visit` one at a time; their results per tier are not read.
void ForEachEpochDraw(const std::string& history, const HistoryEpoch& epoch,
                      const std::function<void(const StoredDraw&)>& visit);

// "Открыть" on a history: makes its folder the current directory and loads the draws that
// HistoryDrawsFileText gives, so that every command sees exactly those draws; AppState::History
// then names the history and holds their second field where it has one.
void OpenHistory(AppState& state, Window& window, const std::string& chosen,
                 const std::string& game);

// What the desktop program shows of a history opened through "Открыть": the game whose draws
// are open, the epoch they come from (the game's latest, as HistoryDrawsFileText takes it) and
// how much the history keeps beside them. An empty `game` is the history's only game.
struct HistoryOverview {
    std::string Game;
    StoredEpoch Epoch;
    long long EpochDraws = 0; // every draw of that epoch, not only the 200 open
    long long GameDraws = 0;  // of all the game's epochs
    int Epochs = 0;           // of the game
    int Games = 0;            // of the history
};
HistoryOverview DescribeOpenedHistory(const std::string& history, const std::string& game);

// What a history holds, for the player: each game with its epochs (matrix, dates, draws, extra
// draws, draws with a second field and with results per tier) and the files imported into it.
std::vector<std::string> HistorySummary(const std::string& history);

// Every draw of `archive` (a draws file read whole, also one of more draws than a draws file
// may hold) added to the history at `history`, created when there is none, as an import of a
// result file would add them: their draw numbers as ids, undated. `source` is the draws file's
// name as recorded; `game` as ImportIntoHistory takes and leaves it.
HistoryImportCounts ImportDrawsIntoHistory(const DrawArchive& archive, const std::string& source,
                                           const std::string& history, std::string& game);

// Where a draws file is kept whole as a history: beside it, "draws.txt" -> "draws.tarvelo".
std::string HistoryNameBeside(const std::string& drawsFile);

// "Файл" / "Открыть" with histories: the chosen file is opened as a history when it is one (by
// its content), else as a draws file, as N2Click does.
void OpenDrawsFileOrHistory(AppState& state, Window& window);

} // namespace tarvelo
