#pragma once

// Reading a publisher's result file into a table of UTF-8 cells: its encoding, its delimiter, its
// quoting and whether its first line names the columns.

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

struct SourceRow {
    int line = 0; // the line of the source on which the row starts, from 1
    std::vector<std::string> cells;
};

struct SourceTable {
    SourceEncoding encoding = SourceEncoding::Utf8;
    char delimiter = ',';
    bool header = false;
    std::vector<std::string> names; // the header's cells; empty without a header
    std::vector<SourceRow> rows;    // the data rows, in the file's order
    std::vector<SourceRow> leading; // rows before the table proper (a title, notes)
    int lineCount = 0;              // lines of the source
};

struct ReadSettings {
    std::optional<SourceEncoding> encoding;
    std::optional<char> delimiter;
    std::optional<bool> header;
};

// Text decoded to UTF-8: a byte-order mark decides, else valid UTF-8, else Windows-1251.
std::string DecodeSource(std::string_view bytes, std::optional<SourceEncoding> forced,
                         SourceEncoding& found);

SourceTable ReadSourceTable(std::string_view bytes, const ReadSettings& settings);

// Cell helpers shared with the choice of columns.
std::string_view Trim(std::string_view text);
bool IsInteger(std::string_view text);        // digits only, after trimming
std::string LowerCase(std::string_view utf8); // ASCII and Cyrillic letters

} // namespace tarvelo
