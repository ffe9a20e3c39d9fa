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
// decides the memory of an import. A cell is where it ends in its row's text, in one byte where
// the row's text is shorter than 256 bytes (two up to 64 KB, else four); a row of one cell keeps
// no end, its text is the cell. Where a row starts is kept for groups of rows: the group's first
// row in full, each row of it as a step from there in the fewest bytes the group's steps need, so
// that a file of short lines pays about two bytes a row for them. The rows' lines are kept only
// where one does not follow the line of the row before it. No part grows by copying itself, so a
// table never needs twice its size on the way.
class SourceTable {
  public:
    SourceEncoding Encoding = SourceEncoding::Utf8;
    char Delimiter = ',';
    bool Header = false;
    std::vector<std::string> Names; // the header's cells; empty without a header
    std::vector<int> Leading;       // lines of the rows before the table proper (a title, notes)
    int LineCount = 0;              // lines of the source

    size_t RowCount() const { return Starts() - 1 - first_; }
    // Where the row starts, from 1.
    int Line(size_t row) const;
    size_t Width(size_t row) const { return Span(first_ + row).Width; }
    // Empty beyond the row's last cell.
    std::string_view Cell(size_t row, size_t column) const {
        const RowSpan span = Span(first_ + row);
        if (column >= span.Width)
            return {};
        if (span.Width == 1)
            return std::string_view(text_).substr(span.Text, span.Length);
        const size_t at = span.Ends + (column << span.Shift);
        const size_t begin =
            column == 0 ? 0 : ends_.Read(at - (size_t{1} << span.Shift), span.Shift);
        return std::string_view(text_).substr(span.Text + begin,
                                              ends_.Read(at, span.Shift) - begin);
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
    static constexpr unsigned GroupBits = 6;
    static constexpr size_t GroupRows = size_t{1} << GroupBits;
    // The rows of a group start at its first row's start plus their steps, in steps_ from At:
    // first every row's step in text_, in 2^TextShift bytes, then in ends_, in 2^EndsShift. Where
    // every row of the group is as long as the one before (lines of one number), the group's
    // stride stands for them all.
    static constexpr std::uint8_t Even = 3;
    struct Group {
        RowStart First;
        RowStart Stride; // of an even part
        std::uint32_t At = 0;
        std::uint8_t TextShift = 0;
        std::uint8_t EndsShift = 0;
    };
    std::uint32_t Step(size_t at, std::uint8_t shift, std::uint32_t stride, size_t i) const {
        return shift == Even ? static_cast<std::uint32_t>(i) * stride
                             : steps_.Read(at + (i << shift), shift);
    }
    struct LineJump {
        std::uint32_t Row = 0; // of the row starts
        int Line = 0;
    };
    struct RowSpan {
        std::uint32_t Text = 0;
        std::uint32_t Length = 0;
        std::uint32_t Ends = 0;
        unsigned Shift = 0;
        size_t Width = 0;
    };

    // The row starts, with one past the last row.
    size_t Starts() const { return (groups_.size() << GroupBits) + open_.size(); }
    RowStart Start(size_t r) const {
        const size_t g = r >> GroupBits;
        if (g >= groups_.size())
            return open_[r - (g << GroupBits)];
        const Group& group = groups_[g];
        const size_t i = r & (GroupRows - 1);
        const size_t ends = group.At + (group.TextShift == Even ? 0 : GroupRows << group.TextShift);
        return {group.First.Text + Step(group.At, group.TextShift, group.Stride.Text, i),
                group.First.Ends + Step(ends, group.EndsShift, group.Stride.Ends, i)};
    }
    // Row r of the row starts; the size of its cells' ends follows from the length of its text.
    RowSpan Span(size_t r) const {
        const RowStart a = Start(r), b = Start(r + 1);
        RowSpan span{a.Text, b.Text - a.Text, a.Ends, 0, 1};
        span.Shift = span.Length <= 0xFF ? 0 : span.Length <= 0xFFFF ? 1 : 2;
        if (b.Ends != a.Ends)
            span.Width = (b.Ends - a.Ends) >> span.Shift;
        return span;
    }
    void AddStart(RowStart start);

    std::string text_;          // every cell's text, back to back
    Bytes ends_;                // where each cell ends in its row's text
    std::vector<Group> groups_; // the full groups of row starts
    Bytes steps_;               // their rows' steps
    std::vector<RowStart> open_ = std::vector<RowStart>(1); // the starts after the full groups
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
