#pragma once

// Reading a publisher's result file into a table of UTF-8 cells: its encoding, its delimiter, its
// quoting and whether its first line names the columns.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

enum class SourceEncoding { Utf8, Utf8Bom, Cp1251, Utf16Le, Utf16Be };

// The delimiter that stands for runs of blanks and tabs.
inline constexpr char BlankRuns = ' ';

std::string EncodingName(SourceEncoding encoding);
std::string DelimiterName(char delimiter);

struct ReadSettings {
    std::optional<SourceEncoding> Encoding;
    std::optional<char> Delimiter;
    std::optional<bool> Header;
};

// The data rows of a source, their cells trimmed and kept back to back in one buffer: a file of
// millions of tiny cells costs a few bytes a cell, not a string and a vector each.
class SourceTable {
  public:
    SourceEncoding Encoding = SourceEncoding::Utf8;
    char Delimiter = ',';
    bool Header = false;
    std::vector<std::string> Names; // the header's cells; empty without a header
    std::vector<int> Leading;       // lines of the rows before the table proper (a title, notes)
    int LineCount = 0;              // lines of the source

    size_t RowCount() const { return rows_.size(); }
    int Line(size_t row) const { return rows_[row].Line; } // where the row starts, from 1
    size_t Width(size_t row) const {
        return (row + 1 < rows_.size() ? rows_[row + 1].First : cellCount_) - rows_[row].First;
    }
    // Empty beyond the row's last cell.
    std::string_view Cell(size_t row, size_t column) const {
        if (column >= Width(row))
            return {};
        const size_t cell = rows_[row].First + column;
        const size_t begin = cell == 0 ? 0 : ends_[cell - 1];
        return std::string_view(text_).substr(begin, ends_[cell] - begin);
    }
    // The widest row and the names.
    size_t ColumnCount() const;

  private:
    friend class TableBuilder;
    friend SourceTable ReadSourceTable(std::string_view bytes, const ReadSettings& settings);
    struct Row {
        int Line = 0;
        std::uint32_t First = 0; // its first cell
    };
    std::string text_;                // every cell's text, back to back
    std::vector<std::uint32_t> ends_; // where each cell ends in text_
    std::vector<Row> rows_;
    size_t cellCount_ = 0;
    size_t widest_ = 0;
};

// The table of a source decoded to UTF-8: unless the settings name the encoding, a byte-order
// mark decides, else the zero bytes of UTF-16, else valid UTF-8, else Windows-1251. A unit that the
// encoding cannot hold becomes U+FFFD, and the reading goes on after it.
SourceTable ReadSourceTable(std::string_view bytes, const ReadSettings& settings);

// Cell helpers shared with the choice of columns.
std::string_view Trim(std::string_view text);
bool IsInteger(std::string_view text);        // digits only, after trimming
std::string LowerCase(std::string_view utf8); // ASCII and Cyrillic letters

} // namespace tarvelo
