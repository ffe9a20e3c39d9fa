#pragma once

// Turning a publisher's result file into a draws file: which cells hold the main numbers, the
// game they make, the order of the draws, the window of the latest draws, their numbers and the
// file that the loader reads.

#include "base/CommandError.h"
#include "import/Dates.h"
#include "import/SourceTable.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

struct AppState;
class Window;

enum class DrawOrder { Auto, OldestFirst, NewestFirst, ByDate };

std::optional<DrawOrder> ParseDrawOrder(std::string_view text); // auto, oldest-first, ...

inline constexpr int ImportWindow = 200; // the most draws a draws file may hold
// Result files run to a few hundred kilobytes; a much larger file is no result file.
inline constexpr size_t MaxSourceBytes = size_t{64} << 20;

struct ImportSettings {
    ReadSettings Read;
    std::string Numbers; // which cells hold the main numbers (see ParseNumberPicks); empty: detect
    int N = 0;           // the game's highest number; 0: the largest number seen
    int Last = ImportWindow; // how many of the latest draws to take
    std::string Until;       // take the draws up to this date (a date as the source writes it)
    DrawOrder Order = DrawOrder::Auto;
    DateOrder Dates = DateOrder::Auto; // which field of a date comes first; Auto: the data's
    std::string SecondNumbers;         // the second pool's cells, as Numbers; empty: none
    int SecondN = 0;                   // the second pool's highest number; 0: the largest seen
    // Every draw up to --until, not the latest `Last`: a history keeps them all.
    bool Whole = false;
};

// One source of main numbers: a whole column (first 0), or the first-th to last-th numbers
// written in its cell (from 1).
struct NumberPick {
    int Column = 0; // from 0
    int First = 0;
    int Last = 0;
};

// "3-8", "2:1-5", "Шар 1,Шар 2": 1-based columns or header names, ranges of columns, and a
// column followed by ":I-J" for the I-th to J-th numbers of its cell. Throws CommandError, whose
// text starts with `subject`.
std::vector<NumberPick> ParseNumberPicks(std::string_view spec, const SourceTable& table,
                                         std::string_view subject = "Основные числа");
std::string NumberPicksText(const std::vector<NumberPick>& picks);

struct ImportedDraw {
    int Line = 0;
    int DrawNo = 0;
    std::vector<int> Numbers;
    std::vector<int> Second; // the second pool's numbers, where the plan has one
    size_t Row = 0;          // of the plan's table: the draw's id, date and other cells
};

// Why a row is left out, the kind by which a long list of them is summed up.
enum class SkipKind { NotATableRow, HeaderAgain, NoNumbers, Repeated, OlderFaulty, AfterUntil };

struct RowNote {
    int Line = 0;
    std::string Reason;
    int SameAs = 0; // a row that repeats the row on this line; its reason is then empty
    SkipKind Kind = SkipKind::Repeated;
};

std::string RowNoteText(const RowNote& note);

// What a refusal asks the user to give: the command line names its option.
enum class ImportHint { None, Numbers, DateFormat };

// Every stage of an import refuses through this; the plan catches it once and keeps its text.
class ImportRefusal : public CommandError {
  public:
    explicit ImportRefusal(const std::string& text, ImportHint hint = ImportHint::None)
        : CommandError(text), Hint(hint) {}
    ImportHint Hint;
};

struct ImportPlan {
    SourceTable Table;
    std::vector<NumberPick> Picks;
    std::string PicksFrom; // how the main numbers were chosen
    int IdColumn = -1;     // from 0; -1 none
    int DateColumn = -1;
    int TimeColumn = -1;
    std::optional<DateFormat> Dates;      // how the date column writes its dates
    std::vector<DateFormat> DateReadings; // every layout that reads the column, Dates first
    DrawOrder Order = DrawOrder::Auto;    // as resolved
    std::string OrderText;
    bool OrderGuessed = false; // the data could not tell the direction: the file's was taken
    int K = 0;
    int N = 0;
    bool NGiven = false;
    bool FromZero = false; // a 0 among the draws taken: the game numbers from 0, N + 1 numbers
    int DrawRowCount = 0;  // rows that hold a draw
    std::vector<ImportedDraw> Draws; // the draws to write, oldest first
    bool IdsKept = false;
    std::string IdsText;
    std::vector<RowNote> Skipped;       // rows left out, with the reason
    std::map<int, std::string> Refused; // by line: rows the draws file cannot hold
    std::string Error;                  // why nothing can be written; empty when it can
    ImportHint Hint = ImportHint::None; // what the refusal asks for

    // The second pool, drawn separately and written to a draws file of its own.
    std::vector<NumberPick> SecondPicks;
    int SecondK = 0;
    int SecondN = 0;
    bool SecondNGiven = false;

    bool Ok() const { return Error.empty(); }
    bool HasSecond() const { return !SecondPicks.empty(); }
};

ImportPlan PlanImport(std::string_view bytes, const ImportSettings& settings);
// The same, releasing the bytes once their table is read.
ImportPlan PlanImportReleasing(std::string bytes, const ImportSettings& settings);

// What was (or would be) done, line by line, for the dialog and the command line alike.
std::vector<std::string> ImportSummary(const ImportPlan& plan);

// The rows of the source that the dialog's table shows: the first `firstRows`, then every row
// taken and the first `firstRows` refused, wherever they are (in an oldest-first file the draws
// taken are its last rows). A run of rows not shown is one gap.
enum class PreviewMark {
    Other,   // shown for the start of the file only
    Taken,   // a draw the plan writes
    Refused, // a row the draws file cannot hold
    Skipped, // left out, with its reason
};
struct PreviewRow {
    int Row = -1;    // of the plan's table; -1 for a gap
    int LeftOut = 0; // a gap: the rows it stands for
    int Line = 0;    // of the source
    PreviewMark Mark = PreviewMark::Other;
    std::string Note = {}; // the reason refused or skipped, or that it is taken
};
struct PlanPreview {
    std::vector<PreviewRow> Rows;
    int Columns = 0;     // the header's, or the widest row shown
    int FirstTaken = -1; // the first taken of Rows, where the view opens
};
PlanPreview PreviewPlan(const ImportPlan& plan, int firstRows);

// The draws file as the loader reads it: "KK NN", then one fixed-column line per draw, CR LF.
std::string DrawsFileText(const ImportPlan& plan);

// The second pool's draws file: "K2 N2", then the same draw numbers as the main file.
std::string SecondDrawsFileText(const ImportPlan& plan);

// The source's name with .txt, in the same folder.
std::string DefaultDrawsFileName(const std::string& source);
// Beside the main draws file: "draws.txt" -> "draws.2.txt".
std::string DefaultSecondFileName(const std::string& target);

// Whether the file name of `path` is one of the program's own files (a report, op.set, the help),
// which must not be written over by what a user names.
bool IsProgramFileName(const std::string& path);

// Refuses a target that is the source itself (also by another name) or bears a report's name.
void CheckImportTarget(const std::string& source, const std::string& target);

// Writes the planned draws file, and the second pool's where the plan has one, whole or not at
// all: both are staged before either replaces its old file. Throws CommandError with the plan's
// error when there is one, and for a target that CheckImportTarget refuses.
void WriteImportedDraws(const ImportPlan& plan, const std::string& source,
                        const std::string& target, const std::string& secondTarget = {});

} // namespace tarvelo
