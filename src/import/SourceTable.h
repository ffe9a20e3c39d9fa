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

// The data rows of a source, their cells trimmed and kept back to back in one buffer. A result
// file is mostly rows of a few short numbers, so what each row and cell costs beyond its text
// decides the memory of an import: a row is two offsets, and a cell where it ends in its row's
// text, in one byte where the row's text is shorter than 256 bytes (two up to 64 KB, else four).
// The rows' lines are kept only where one does not follow the line of the row before it. No part
// grows by copying itself, so a table never needs twice its size on the way.
class SourceTable {
  public:
    SourceEncoding Encoding = SourceEncoding::Utf8;
    char Delimiter = ',';
    bool Header = false;
    std::vector<std::string> Names; // the header's cells; empty without a header
    std::vector<int> Leading;       // lines of the rows before the table proper (a title, notes)
    int LineCount = 0;              // lines of the source

    size_t RowCount() const { return rows_.empty() ? 0 : rows_.size() - 1 - first_; }
    // Where the row starts, from 1.
    int Line(size_t row) const;
    size_t Width(size_t row) const {
        const size_t r = first_ + row;
        return (rows_[r + 1].Ends - rows_[r].Ends) >> EndShift(r);
    }
    // Empty beyond the row's last cell.
    std::string_view Cell(size_t row, size_t column) const {
        const size_t r = first_ + row;
        const unsigned shift = EndShift(r);
        const size_t width = (rows_[r + 1].Ends - rows_[r].Ends) >> shift;
        if (column >= width)
            return {};
        const size_t at = rows_[r].Ends + (column << shift);
        const size_t begin = column == 0 ? 0 : ends_.Read(at - (size_t{1} << shift), shift);
        return std::string_view(text_).substr(rows_[r].Text + begin, ends_.Read(at, shift) - begin);
    }
    // The widest row and the names.
    size_t ColumnCount() const;

  private:
    friend class TableBuilder;
    friend SourceTable ReadSourceTable(std::string_view bytes, const ReadSettings& settings);

    // Bytes in blocks that are never moved once filled.
    class Bytes {
      public:
        void Append(std::uint32_t value, unsigned shift);
        // The value of 2^shift bytes at `at`.
        std::uint32_t Read(size_t at, unsigned shift) const {
            std::uint32_t value = 0;
            for (size_t i = size_t{1} << shift; i-- > 0;)
                value = value << 8 | Byte(at + i);
            return value;
        }
        size_t Size() const { return size_; }

      private:
        static constexpr unsigned BlockBits = 20;
        std::uint8_t Byte(size_t at) const {
            return blocks_[at >> BlockBits][at & ((size_t{1} << BlockBits) - 1)];
        }
        std::vector<std::vector<std::uint8_t>> blocks_;
        size_t size_ = 0;
    };

    struct RowStart {
        std::uint32_t Text = 0; // where its first cell starts in text_
        std::uint32_t Ends = 0; // where its cells' ends start in ends_
    };
    struct LineJump {
        std::uint32_t Row = 0; // of rows_
        int Line = 0;
    };

    // log2 of the bytes of each cell's end in row r of rows_, by the length of its text.
    unsigned EndShift(size_t r) const {
        const std::uint32_t length = rows_[r + 1].Text - rows_[r].Text;
        return length <= 0xFF ? 0 : length <= 0xFFFF ? 1 : 2;
    }

    std::string text_; // every cell's text, back to back
    Bytes ends_;       // where each cell ends in its row's text
    std::vector<RowStart> rows_ = std::vector<RowStart>(1); // and one past the last row
    std::vector<LineJump> lines_; // the rows whose line is not one past the row before's
    size_t first_ = 0;            // the rows before the table proper, and the header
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
