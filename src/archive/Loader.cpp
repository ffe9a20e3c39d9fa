#include "archive/Loader.h"

#include "archive/AppState.h"
#include "archive/DrawsFileLayout.h"
#include "archive/Messages.h"
#include "archive/ReportFiles.h"
#include "base/CommandError.h"
#include "base/Integer.h"
#include "textio/TextCodec.h"
#include "textio/TextFile.h"
#include "window/Window.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace tarvelo {

namespace {

// No valid line comes near this: the longest holds 20 numbers and ends at column 49.
constexpr size_t MaxDrawsLineBytes = 4096;

class DrawLine {
  public:
    DrawLine(std::string_view line, int lineNo) : line_(line), lineNo_(lineNo) {}

    // Columns first..last (from 1), cut short where the line ends.
    std::string_view Columns(int first, int last) const {
        const size_t from = static_cast<size_t>(first - 1);
        if (from >= line_.size())
            return {};
        return line_.substr(from, static_cast<size_t>(last - first + 1));
    }

    // `what` names the field for a message: a text, or a function that makes one. A file is read
    // thousands of times more often than it is refused, so a made-up name is made only then.
    template <typename What> std::int32_t Field(int first, int last, const What& what) const {
        const std::string_view text = Columns(first, last);
        if (const auto value = ParseInteger(text))
            return *value;
        Fail(first, last, NotAnIntegerMessage(Name(what), Cp1251ToUtf8(text)));
    }

    template <typename What>
    std::int32_t FieldInRange(int first, int last, const What& what, std::int32_t low,
                              std::int32_t high) const {
        const std::int32_t value = Field(first, last, what);
        if (value < low || value > high)
            Fail(first, last, OutOfRangeMessage(Name(what), value, low, high));
        return value;
    }

    [[noreturn]] void Fail(int first, int last, const std::string& message) const {
        throw CommandError(DrawsFileErrorMessage(lineNo_, first, last, message));
    }

  private:
    template <typename What> static std::string Name(const What& what) {
        if constexpr (std::is_invocable_v<What>)
            return what();
        else
            return what;
    }

    std::string_view line_;
    int lineNo_;
};

// The lines of a draws file held in memory, read as LineReader reads a file.
class TextLines {
  public:
    explicit TextLines(std::string_view text) : lines_(SplitLines(text, LineRule::Text)) {}
    bool Next(std::string& line) {
        if (next_ >= lines_.size())
            return false;
        line = std::move(lines_[next_++]);
        return true;
    }
    int LineNo() const { return static_cast<int>(next_); }

  private:
    std::vector<std::string> lines_;
    size_t next_ = 0;
};

// Reads the header and at most MaxRows draws: a longer file is refused as too long, so nothing
// past its 501st line can change the outcome and none of it is read.
template <typename Reader> void ReadArchive(DrawArchive& archive, Reader& reader) {
    std::string text;
    reader.Next(text);
    const DrawLine header(text, 1);
    using namespace DrawsFileLayout;
    archive.K = header.Field(K.First, K.Last, KField);
    if (archive.K < 1 || archive.K > MaxK)
        header.Fail(K.First, K.Last, KOutOfRangeMessage(archive.K));
    archive.N = header.Field(N.First, N.Last, NField);
    if (archive.N < 1 || archive.N > MaxN)
        header.Fail(N.First, N.Last, NOutOfRangeMessage(archive.N));

    const int k = archive.K;
    while (archive.DrawCount < MaxRows && reader.Next(text)) {
        const DrawLine line(text, reader.LineNo());
        archive.DrawCount += 1;
        tyr& row = archive.Rows[archive.DrawCount];
        row.DrawNo = line.Field(DrawNo.First, DrawNo.Last, DrawNoField);
        if (archive.DrawCount > 1) {
            const std::int64_t expected =
                std::int64_t{archive.Rows[archive.DrawCount - 1].DrawNo} + 1;
            if (row.DrawNo != expected)
                line.Fail(DrawNo.First, DrawNo.Last,
                          DrawNoOutOfSequenceMessage(row.DrawNo, expected));
        }
        for (int c = 1; c <= k; ++c)
            row.Numbers[c] = line.FieldInRange(
                Number(c).First, Number(c).Last, [c] { return NumberField(c); }, 1, archive.N);
        row.Tail = line.Columns(Tail(k).First, Tail(k).Last);
    }
}

// A draws file that is also one of the reports (by name, by a link or by another spelling of its
// path) would be replaced by the next report written in its folder.
void RefuseReportFile(const InputFile& file) {
    for (const std::string_view report : ReportFiles) {
        struct stat status {};
        if (::stat(std::string(report).c_str(), &status) == 0 && SameFile(status, file.Status()))
            throw CommandError(DrawsFileIsAReportMessage(file.ShownName(), report));
    }
}

void WriteListing(const DrawArchive& archive, TextFileWriter& out) {
    // One string and one write: the file is a few kilobytes.
    std::string text = "Лотерея типа " + Dec(archive.K) + " из " + Dec(archive.N) + "\r\n";
    text.reserve(text.size() + static_cast<size_t>(archive.DrawCount) * (3 * archive.K + 10));
    const auto append = [&text](std::int32_t value) { // as Dec, without a string per number
        char digits[12];
        text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
    };
    for (int r = 1; r <= archive.DrawCount; ++r) {
        const tyr& row = archive.Rows[r];
        append(row.DrawNo);
        text += "  ";
        for (int c = 1; c <= archive.K; ++c) {
            if (row.Numbers[c] >= 0 && row.Numbers[c] < 10) // as TwoDigit
                text += '0';
            append(row.Numbers[c]);
            text += ' ';
        }
        text += "\r\n";
    }
    out.Write(text);
}

// Counts distinct numbers row by row until all N have come out; returns the count and leaves in
// `coverDraw` the DrawNo of the row where the count reached N (untouched when it never does).
std::int32_t CoverageScan(const DrawArchive& archive, bool backward, std::int32_t& coverDraw) {
    NumberSet seen;
    std::int32_t count = 0;
    for (int i = 1; i <= archive.DrawCount; ++i) {
        const int r = backward ? archive.DrawCount + 1 - i : i;
        for (int c = 1; c <= archive.K; ++c) {
            const std::int32_t v = archive.Rows[r].Numbers[c];
            if (seen.Contains(v))
                continue;
            seen.Add(v);
            if (++count == archive.N) {
                coverDraw = archive.Rows[r].DrawNo;
                break;
            }
        }
    }
    return count;
}

} // namespace

namespace {

// The draws read are taken: the coverage, the listing and the coverage report, and the warning
// when some number never came out.
void AcceptDraws(AppState& state, Window& window) {
    const DrawArchive& archive = state.Archive;
    const int count = archive.DrawCount;
    state.DistinctCount = CoverageScan(archive, false, state.ForwardCoverDraw);
    CoverageScan(archive, true, state.BackwardCoverDraw);

    TextFileWriter listing{std::string(ListingReport)};
    WriteListing(archive, listing);
    // A file without draws has no first or last draw to name: 0 stands in for both.
    const std::int32_t firstDraw = count > 0 ? archive.Rows[1].DrawNo : 0;
    const std::int32_t lastDraw = count > 0 ? archive.Rows[count].DrawNo : 0;
    TextFileWriter coverage{std::string(CoverageReport)};
    coverage.WriteLine("Выпали все " + Dec(archive.N) + " номеров с " + Dec(firstDraw) + " по " +
                       Dec(state.ForwardCoverDraw) + " тираж.");
    coverage.Write("Выпали все " + Dec(archive.N) + " номеров с " + Dec(lastDraw) + " до " +
                   Dec(state.BackwardCoverDraw) + " тиража.");
    // Both are written out before either replaces its old file.
    listing.Stage();
    coverage.Stage();
    listing.Commit();
    coverage.Commit();

    if (state.DistinctCount < archive.N)
        window.ShowMessage(NotAllNumbersMessage);
}

// What a load does once the source is open: `read` fills the archive.
template <typename Read> void Load(AppState& state, Window& window, const Read& read) {
    NoteStateChange(state);
    state.FileLoaded = 1;
    state.Archive.DrawCount = 0;
    state.History = {};
    ForgetAnalyses(state);
    DrawArchive& archive = state.Archive;
    try {
        read(archive);

        if (archive.DrawCount > MaxAcceptedDraws) {
            window.ShowMessage(TooManyDrawsMessage);
            window.MemoClear();
            // A check's table may have more columns than the three of the other commands.
            for (int column = 0; column < std::max(3, window.GridColCount()); ++column)
                for (int row = 0; row <= MaxAcceptedDraws; ++row)
                    window.GridSetCell(column, row, "");
            state.FileLoaded = 0;
            return;
        }

        AcceptDraws(state, window);
    } catch (...) {
        state.FileLoaded = 0;
        throw;
    }
}

} // namespace

void KeepLastDraws(AppState& state, Window& window, int count) {
    DrawArchive& archive = state.Archive;
    if (count <= 0 || archive.DrawCount <= count)
        return;
    NoteStateChange(state);
    ForgetAnalyses(state);
    const int first = archive.DrawCount - count;
    for (int row = 1; row <= count; ++row)
        archive.Rows[static_cast<size_t>(row)] = archive.Rows[static_cast<size_t>(first + row)];
    archive.DrawCount = count;
    state.FileLoaded = 1;
    try {
        AcceptDraws(state, window);
    } catch (...) {
        state.FileLoaded = 0;
        throw;
    }
}

void LoadDrawsFile(AppState& state, Window& window, const std::string& path,
                   const std::string& shownName) {
    Load(state, window, [&](DrawArchive& archive) {
        LineReader reader(InputFile(path, shownName), LineRule::Text, MaxDrawsLineBytes);
        RefuseReportFile(reader.File());
        ReadArchive(archive, reader);
    });
}

void LoadDrawsText(AppState& state, Window& window, std::string_view text) {
    Load(state, window, [&](DrawArchive& archive) {
        TextLines lines(text);
        ReadArchive(archive, lines);
    });
}

void ReadDrawsFile(DrawArchive& archive, const std::string& path, const std::string& shownName) {
    archive.DrawCount = 0;
    LineReader reader(InputFile(path, shownName), LineRule::Text, MaxDrawsLineBytes);
    ReadArchive(archive, reader);
    if (archive.DrawCount > MaxAcceptedDraws)
        throw CommandError(TooManyDrawsMessage);
}

void ReadDrawsText(DrawArchive& archive, std::string_view text) {
    archive.DrawCount = 0;
    TextLines lines(text);
    ReadArchive(archive, lines);
    if (archive.DrawCount > MaxAcceptedDraws)
        throw CommandError(TooManyDrawsMessage);
}

void N2Click(AppState& state, Window& window) {
    const auto chosen = window.RunOpenDialog(OpenDialogTitle);
    if (!chosen)
        return;
    OpenDrawsFile(state, window, *chosen);
}

void OpenDrawsFile(AppState& state, Window& window, const std::string& chosen) {
    // By the folder as given, not its absolute form: any path that opens must work, even one
    // whose absolute form is longer than the system allows.
    const std::filesystem::path path(chosen);
    if (path.has_parent_path() && ::chdir(path.parent_path().c_str()) != 0)
        throw CommandError(CannotEnterFolderMessage(chosen, SystemReason(errno)));
    LoadDrawsFile(state, window, path.filename().string(), chosen);
}

} // namespace tarvelo
