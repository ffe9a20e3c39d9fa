#include "archive/Loader.h"

#include "archive/AppState.h"
#include "archive/Integer.h"
#include "archive/Messages.h"
#include "textio/TextCodec.h"
#include "textio/TextFile.h"
#include "window/CommandError.h"
#include "window/Window.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace tarvelo {

namespace {

// The lines of a draws file: a line ends at LF or CR LF, character 26 ends the file, and a last
// line without an end is a line.
std::vector<std::string_view> SplitDrawsLines(std::string_view bytes) {
    if (const size_t eof = bytes.find('\x1A'); eof != std::string_view::npos)
        bytes = bytes.substr(0, eof);
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        else if (end > start && bytes[end - 1] == '\r')
            --end;
        lines.push_back(bytes.substr(start, end - start));
        start = next;
    }
    return lines;
}

class LineReader {
  public:
    LineReader(std::string_view line, int lineNo) : line_(line), lineNo_(lineNo) {}

    // Columns first..last (from 1), cut short where the line ends.
    std::string_view Columns(int first, int last) const {
        const size_t from = static_cast<size_t>(first - 1);
        if (from >= line_.size())
            return {};
        return line_.substr(from, static_cast<size_t>(last - first + 1));
    }

    std::int32_t Field(int first, int last, const std::string& what) const {
        const std::string_view text = Columns(first, last);
        if (const auto value = ParseInteger(text))
            return *value;
        Fail(first, last, NotAnIntegerMessage(what, Cp1251ToUtf8(text)));
    }

    std::int32_t FieldInRange(int first, int last, const std::string& what, std::int32_t low,
                              std::int32_t high) const {
        const std::int32_t value = Field(first, last, what);
        if (value < low || value > high)
            Fail(first, last, OutOfRangeMessage(what, value, low, high));
        return value;
    }

    [[noreturn]] void Fail(int first, int last, const std::string& message) const {
        throw CommandError(DrawsFileErrorMessage(lineNo_, first, last, message));
    }

  private:
    std::string_view line_;
    int lineNo_;
};

void ReadArchive(AppState& state, std::string_view bytes) {
    DrawArchive& archive = state.Archive;
    const std::vector<std::string_view> lines = SplitDrawsLines(bytes);

    const LineReader header(lines.empty() ? std::string_view{} : lines[0], 1);
    archive.K = header.Field(1, 2, KField);
    if (archive.K < 1 || archive.K > MaxK)
        header.Fail(1, 2, KOutOfRangeMessage(archive.K));
    archive.N = header.Field(4, 5, NField);
    if (archive.N < 1 || archive.N > MaxN)
        header.Fail(4, 5, NOutOfRangeMessage(archive.N));

    const int K = archive.K;
    for (size_t i = 1; i < lines.size(); ++i) {
        // A file this long is refused as too long; the table never holds more than its rows.
        if (archive.DrawCount == MaxRows)
            break;
        const LineReader line(lines[i], static_cast<int>(i) + 1);
        archive.DrawCount += 1;
        tyr& row = archive.Rows[archive.DrawCount];
        row.DrawNo = line.Field(1, 4, DrawNoField);
        if (archive.DrawCount > 1) {
            const std::int64_t expected =
                std::int64_t{archive.Rows[archive.DrawCount - 1].DrawNo} + 1;
            if (row.DrawNo != expected)
                line.Fail(1, 4, DrawNoOutOfSequenceMessage(row.DrawNo, expected));
        }
        for (int c = 1; c <= K; ++c)
            row.Numbers[c] = line.FieldInRange(2 * c + 5, 2 * c + 6, NumberField(c), 1, archive.N);
        row.Tail = std::string(line.Columns(2 * K + 8, 2 * K + 9));
    }
}

void WriteListing(const DrawArchive& archive) {
    TextFileWriter out("tyraji.txt");
    out.WriteLine("Лотерея типа " + Dec(archive.K) + " из " + Dec(archive.N));
    for (int r = 1; r <= archive.DrawCount; ++r) {
        const tyr& row = archive.Rows[r];
        std::string line = Dec(row.DrawNo) + "  ";
        for (int c = 1; c <= archive.K; ++c)
            line += TwoDigit(row.Numbers[c]) + " ";
        out.WriteLine(line);
    }
    out.Close();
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

void LoadDrawsFile(AppState& state, Window& window, const std::string& path) {
    state.FileLoaded = 1;
    state.Archive.DrawCount = 0;
    ForgetAnalyses(state);
    DrawArchive& archive = state.Archive;
    try {
        ReadArchive(state, ReadFileBytes(path));

        if (archive.DrawCount > MaxAcceptedDraws) {
            window.ShowMessage(TooManyDrawsMessage);
            window.MemoClear();
            for (int column = 0; column <= 2; ++column)
                for (int row = 0; row <= MaxAcceptedDraws; ++row)
                    window.GridSetCell(column, row, "");
            state.FileLoaded = 0;
            return;
        }

        WriteListing(archive);

        const int count = archive.DrawCount;
        state.DistinctCount = CoverageScan(archive, false, state.ForwardCoverDraw);
        if (state.DistinctCount < archive.N)
            window.ShowMessage(NotAllNumbersMessage);
        CoverageScan(archive, true, state.BackwardCoverDraw);

        // A file without draws has no first or last draw to name: 0 stands in for both.
        const std::int32_t firstDraw = count > 0 ? archive.Rows[1].DrawNo : 0;
        const std::int32_t lastDraw = count > 0 ? archive.Rows[count].DrawNo : 0;
        TextFileWriter out("fl_tyr.txt");
        out.WriteLine("Выпали все " + Dec(archive.N) + " номеров с " + Dec(firstDraw) + " по " +
                      Dec(state.ForwardCoverDraw) + " тираж.");
        out.Write("Выпали все " + Dec(archive.N) + " номеров с " + Dec(lastDraw) + " до " +
                  Dec(state.BackwardCoverDraw) + " тиража.");
        out.Close();
    } catch (...) {
        state.FileLoaded = 0;
        throw;
    }
}

void N2Click(AppState& state, Window& window) {
    const auto chosen = window.RunOpenDialog(OpenDialogTitle);
    if (!chosen)
        return;
    OpenDrawsFile(state, window, *chosen);
}

void OpenDrawsFile(AppState& state, Window& window, const std::string& chosen) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::absolute(chosen, error);
    if (!error)
        std::filesystem::current_path(path.parent_path(), error);
    if (error)
        throw CommandError(CannotEnterFolderMessage(chosen, error.message()));
    LoadDrawsFile(state, window, path.string());
}

} // namespace tarvelo
