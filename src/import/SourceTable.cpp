#include "import/SourceTable.h"

#include "textio/TextCodec.h"

#include <csv.h>

#include <algorithm>
#include <map>
#include <stdexcept>

namespace tarvelo {

namespace {

bool ValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        if (c < 0x80)
            length = 1;
        else if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF)
            length = 3;
        else if (c >= 0xF0 && c <= 0xF4)
            length = 4;
        else
            return false;
        if (i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

// UTF-16 without a mark still shows itself: ASCII text leaves every other byte zero.
std::optional<SourceEncoding> GuessUtf16(std::string_view bytes) {
    const size_t sample = std::min<size_t>(bytes.size() & ~size_t{1}, 200);
    if (sample < 4)
        return std::nullopt;
    int evenZero = 0, oddZero = 0;
    for (size_t i = 0; i < sample; i += 2) {
        evenZero += bytes[i] == '\0';
        oddZero += bytes[i + 1] == '\0';
    }
    const int pairs = static_cast<int>(sample / 2);
    if (oddZero * 10 >= pairs * 9 && evenZero == 0)
        return SourceEncoding::Utf16Le;
    if (evenZero * 10 >= pairs * 9 && oddZero == 0)
        return SourceEncoding::Utf16Be;
    return std::nullopt;
}

std::vector<std::string_view> PhysicalLines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

// The RFC 4180 reading itself is libcsv's; this collects its fields into rows and remembers on
// which line each row began. The text is fed line by line, which the parser's state carries
// across, so a quoted field may still span lines.
class CsvReader {
  public:
    explicit CsvReader(char delimiter) {
        if (csv_init(&parser_, 0) != 0)
            throw std::runtime_error("csv_init");
        csv_set_delim(&parser_, static_cast<unsigned char>(delimiter));
        // Only blanks are trimmed around a field: a tab may be the delimiter.
        csv_set_space_func(&parser_, [](unsigned char c) { return c == ' ' ? 1 : 0; });
    }
    ~CsvReader() { csv_free(&parser_); }
    CsvReader(const CsvReader&) = delete;
    CsvReader& operator=(const CsvReader&) = delete;

    std::vector<SourceRow> Read(const std::vector<std::string_view>& lines, size_t limit) {
        for (size_t i = 0; i < lines.size() && rows_.size() < limit; ++i) {
            line_ = static_cast<int>(i) + 1;
            csv_parse(&parser_, lines[i].data(), lines[i].size(), OnField, OnRow, this);
        }
        csv_fini(&parser_, OnField, OnRow, this);
        return std::move(rows_);
    }

  private:
    static void OnField(void* data, size_t size, void* self) {
        auto& reader = *static_cast<CsvReader*>(self);
        if (reader.current_.cells.empty())
            reader.current_.line = reader.line_;
        reader.current_.cells.emplace_back(static_cast<const char*>(data), size);
    }
    static void OnRow(int, void* self) {
        auto& reader = *static_cast<CsvReader*>(self);
        reader.rows_.push_back(std::move(reader.current_));
        reader.current_ = {};
    }

    csv_parser parser_{};
    int line_ = 0;
    SourceRow current_;
    std::vector<SourceRow> rows_;
};

std::vector<SourceRow> SplitBlankRuns(const std::vector<std::string_view>& lines, size_t limit) {
    std::vector<SourceRow> rows;
    for (size_t i = 0; i < lines.size() && rows.size() < limit; ++i) {
        SourceRow row;
        row.line = static_cast<int>(i) + 1;
        const std::string_view line = lines[i];
        size_t at = 0;
        while (true) {
            at = line.find_first_not_of(" \t\r\n", at);
            if (at == std::string_view::npos)
                break;
            const size_t end = std::min(line.find_first_of(" \t\r\n", at), line.size());
            row.cells.emplace_back(line.substr(at, end - at));
            at = end;
        }
        if (!row.cells.empty())
            rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<SourceRow> Split(const std::vector<std::string_view>& lines, char delimiter,
                             size_t limit = SIZE_MAX) {
    if (delimiter == BlankRuns)
        return SplitBlankRuns(lines, limit);
    return CsvReader(delimiter).Read(lines, limit);
}

// The field count most rows have, and how many have it.
std::pair<size_t, size_t> CommonWidth(const std::vector<SourceRow>& rows) {
    std::map<size_t, size_t> counts;
    for (const SourceRow& row : rows)
        ++counts[row.cells.size()];
    std::pair<size_t, size_t> best{0, 0};
    for (const auto& [width, count] : counts)
        if (count > best.second || (count == best.second && width > best.first))
            best = {width, count};
    return best;
}

// The delimiter that splits most rows into the same count of fields; on a tie the earlier one.
char DetectDelimiter(const std::vector<std::string_view>& lines) {
    constexpr size_t SampleRows = 60;
    char best = ',';
    size_t bestCount = 0;
    for (const char candidate : {',', ';', '\t', BlankRuns}) {
        const auto [width, count] = CommonWidth(Split(lines, candidate, SampleRows));
        if (width >= 2 && count > bestCount) {
            best = candidate;
            bestCount = count;
        }
    }
    return best;
}

bool HasLetter(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    });
}

// A cell that holds data: digits with separators (a number, a list of numbers, a date), no words.
bool LooksLikeData(std::string_view cell) {
    cell = Trim(cell);
    return !HasLetter(cell) &&
           std::any_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
}

size_t DataCells(const SourceRow& row) {
    return static_cast<size_t>(std::count_if(row.cells.begin(), row.cells.end(), LooksLikeData));
}

} // namespace

std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool IsInteger(std::string_view text) {
    text = Trim(text);
    return !text.empty() && text.size() <= 9 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string LowerCase(std::string_view utf8) {
    std::string out(utf8);
    for (size_t i = 0; i < out.size(); ++i) {
        auto c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        } else if (c == 0xD0 && i + 1 < out.size()) {
            // А..П -> а..п, Р..Я -> р..я (which UTF-8 moves to the lead byte D1), Ё -> ё.
            const auto next = static_cast<unsigned char>(out[i + 1]);
            if (next >= 0x90 && next <= 0x9F) {
                out[i + 1] = static_cast<char>(next + 0x20);
            } else if (next >= 0xA0 && next <= 0xAF) {
                out[i] = static_cast<char>(0xD1);
                out[i + 1] = static_cast<char>(next - 0x20);
            } else if (next == 0x81) {
                out[i] = static_cast<char>(0xD1);
                out[i + 1] = static_cast<char>(0x91);
            }
            ++i;
        }
    }
    return out;
}

std::string EncodingName(SourceEncoding encoding) {
    switch (encoding) {
    case SourceEncoding::Utf8:
        return "UTF-8";
    case SourceEncoding::Utf8Bom:
        return "UTF-8 с меткой BOM";
    case SourceEncoding::Cp1251:
        return "Windows-1251";
    case SourceEncoding::Utf16Le:
        return "UTF-16 LE";
    case SourceEncoding::Utf16Be:
        return "UTF-16 BE";
    }
    return "?";
}

std::string DelimiterName(char delimiter) {
    switch (delimiter) {
    case ',':
        return "запятая";
    case ';':
        return "точка с запятой";
    case '\t':
        return "табуляция";
    case BlankRuns:
        return "пробелы";
    }
    return std::string("«") + delimiter + "»";
}

std::string DecodeSource(std::string_view bytes, std::optional<SourceEncoding> forced,
                         SourceEncoding& found) {
    SourceEncoding encoding = SourceEncoding::Utf8;
    if (forced)
        encoding = *forced;
    else if (bytes.starts_with("\xEF\xBB\xBF"))
        encoding = SourceEncoding::Utf8Bom;
    else if (bytes.starts_with("\xFF\xFE"))
        encoding = SourceEncoding::Utf16Le;
    else if (bytes.starts_with("\xFE\xFF"))
        encoding = SourceEncoding::Utf16Be;
    else if (const auto utf16 = GuessUtf16(bytes))
        encoding = *utf16;
    else if (!ValidUtf8(bytes))
        encoding = SourceEncoding::Cp1251;
    found = encoding;

    switch (encoding) {
    case SourceEncoding::Utf8:
    case SourceEncoding::Utf8Bom: {
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
        return ToUtf8(bytes, "UTF-8");
    }
    case SourceEncoding::Cp1251:
        return Cp1251ToUtf8(bytes);
    case SourceEncoding::Utf16Le:
        if (bytes.starts_with("\xFF\xFE"))
            bytes.remove_prefix(2);
        return ToUtf8(bytes, "UTF-16LE");
    case SourceEncoding::Utf16Be:
        if (bytes.starts_with("\xFE\xFF"))
            bytes.remove_prefix(2);
        return ToUtf8(bytes, "UTF-16BE");
    }
    return {};
}

SourceTable ReadSourceTable(std::string_view bytes, const ReadSettings& settings) {
    SourceTable table;
    const std::string text = DecodeSource(bytes, settings.encoding, table.encoding);
    const std::vector<std::string_view> lines = PhysicalLines(text);
    table.lineCount = static_cast<int>(lines.size());
    table.delimiter = settings.delimiter ? *settings.delimiter : DetectDelimiter(lines);

    std::vector<SourceRow> rows = Split(lines, table.delimiter);
    // Rows that are empty once split (a line of delimiters only) hold nothing to read.
    std::erase_if(rows, [](const SourceRow& row) {
        return std::all_of(row.cells.begin(), row.cells.end(),
                           [](const std::string& cell) { return Trim(cell).empty(); });
    });

    // A title or notes above the table have another count of fields than the table's rows.
    const size_t width = CommonWidth(rows).first;
    size_t first = 0;
    while (first < rows.size() && rows[first].cells.size() != width)
        ++first;
    if (first == rows.size())
        first = 0;
    table.leading.assign(std::make_move_iterator(rows.begin()),
                         std::make_move_iterator(rows.begin() + static_cast<long>(first)));
    rows.erase(rows.begin(), rows.begin() + static_cast<long>(first));

    if (settings.header) {
        table.header = *settings.header && !rows.empty();
    } else if (!rows.empty()) {
        const size_t headerData = DataCells(rows[0]);
        const bool hasWords =
            std::any_of(rows[0].cells.begin(), rows[0].cells.end(), [](const std::string& cell) {
                return !Trim(cell).empty() && !LooksLikeData(cell);
            });
        table.header = hasWords && (rows.size() == 1 || DataCells(rows[1]) > headerData);
    }
    if (table.header) {
        for (const std::string& cell : rows[0].cells)
            table.names.emplace_back(Trim(cell));
        rows.erase(rows.begin());
    }
    table.rows = std::move(rows);
    return table;
}

} // namespace tarvelo
