#include "import/SourceTable.h"

#include "base/Utf8.h"
#include "import/ImportChoices.h"
#include "textio/TextCodec.h"

#include <csv.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <stdexcept>

namespace tarvelo {

namespace {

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

SourceEncoding FindEncoding(std::string_view bytes, std::optional<SourceEncoding> forced) {
    if (forced)
        return *forced;
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return SourceEncoding::Utf8Bom;
    if (bytes.starts_with("\xFF\xFE"))
        return SourceEncoding::Utf16Le;
    if (bytes.starts_with("\xFE\xFF"))
        return SourceEncoding::Utf16Be;
    if (const auto utf16 = GuessUtf16(bytes))
        return *utf16;
    if (!ValidUtf8(bytes))
        return SourceEncoding::Cp1251;
    return SourceEncoding::Utf8;
}

// The decoded text: a view of the bytes themselves when they are valid UTF-8 already, else the
// converted text kept in `storage`.
std::string_view Decode(std::string_view bytes, SourceEncoding encoding, std::string& storage) {
    switch (encoding) {
    case SourceEncoding::Utf8:
    case SourceEncoding::Utf8Bom:
        if (bytes.starts_with("\xEF\xBB\xBF"))
            bytes.remove_prefix(3);
        if (ValidUtf8(bytes))
            return bytes;
        storage = RepairUtf8(bytes);
        return storage;
    case SourceEncoding::Cp1251:
        storage = Cp1251ToUtf8(bytes);
        return storage;
    case SourceEncoding::Utf16Le:
        if (bytes.starts_with("\xFF\xFE"))
            bytes.remove_prefix(2);
        storage = Utf16ToUtf8(bytes, false);
        return storage;
    case SourceEncoding::Utf16Be:
        if (bytes.starts_with("\xFE\xFF"))
            bytes.remove_prefix(2);
        storage = Utf16ToUtf8(bytes, true);
        return storage;
    }
    return {};
}

// Calls f(line, number) for each line of the text with its end, numbered from 1, while f returns
// true. A line ends at LF, or at a CR that no LF follows (old Mac files).
template <typename F> int ForEachLine(std::string_view text, F&& f) {
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        // A plain loop: find_first_of would search its set once for every byte.
        size_t end = start;
        while (end < text.size() && text[end] != '\n' &&
               (text[end] != '\r' || (end + 1 < text.size() && text[end + 1] == '\n')))
            ++end;
        end = end == text.size() ? end : end + 1;
        ++number;
        if (!f(text.substr(start, end - start), number))
            break;
        start = end;
    }
    return number;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the cells of the rows go: the table's builder, or a count of the fields of each row.
struct RowSink {
    virtual ~RowSink() = default;
    virtual void Field(std::string_view text, int line) = 0;
    virtual void EndRow() = 0;
    virtual size_t Rows() const = 0;
};

// The RFC 4180 reading itself is libcsv's; the text is fed line by line, which the parser's
// state carries across, so a quoted field may still span lines and each row knows its line.
void ReadCsv(std::string_view text, char delimiter, RowSink& sink, size_t limit) {
    csv_parser parser{};
    if (csv_init(&parser, 0) != 0)
        throw std::runtime_error("csv_init");
    csv_set_delim(&parser, static_cast<unsigned char>(delimiter));
    // Only blanks are trimmed around a field: a tab may be the delimiter.
    csv_set_space_func(&parser, [](unsigned char c) { return c == ' ' ? 1 : 0; });
    // The parser grows a field's buffer by this much at a time; its default of 128 bytes makes
    // a long field cost time in the square of its length. No field is longer than the text, so
    // a small text gets a small block: the delimiter's detection reads the text several times.
    csv_set_blk_size(&parser, std::clamp(text.size() + 1, size_t{128}, size_t{8} << 20));
    struct Context {
        RowSink& Sink;
        int Line;
    } context{sink, 0};
    const auto onField = [](void* data, size_t size, void* self) {
        auto& c = *static_cast<Context*>(self);
        c.Sink.Field(std::string_view(static_cast<const char*>(data), size), c.Line);
    };
    const auto onRow = [](int, void* self) { static_cast<Context*>(self)->Sink.EndRow(); };
    ForEachLine(text, [&](std::string_view line, int number) {
        if (sink.Rows() >= limit)
            return false;
        context.Line = number;
        csv_parse(&parser, line.data(), line.size(), onField, onRow, &context);
        return true;
    });
    csv_fini(&parser, onField, onRow, &context);
    csv_free(&parser);
}

void ReadBlankRuns(std::string_view text, RowSink& sink, size_t limit) {
    ForEachLine(text, [&](std::string_view line, int number) {
        if (sink.Rows() >= limit)
            return false;
        size_t at = 0;
        bool any = false;
        while (true) {
            while (at < line.size() && IsBlank(line[at]))
                ++at;
            if (at == line.size())
                break;
            size_t end = at;
            while (end < line.size() && !IsBlank(line[end]))
                ++end;
            sink.Field(line.substr(at, end - at), number);
            any = true;
            at = end;
        }
        if (any)
            sink.EndRow();
        return true;
    });
}

void ReadRows(std::string_view text, char delimiter, RowSink& sink, size_t limit = SIZE_MAX) {
    if (delimiter == BlankRuns)
        ReadBlankRuns(text, sink, limit);
    else
        ReadCsv(text, delimiter, sink, limit);
}

// The field count most rows have, and how many have it; on a tie the wider.
std::pair<size_t, size_t> CommonWidth(const std::map<size_t, size_t>& counts) {
    std::pair<size_t, size_t> best{0, 0};
    for (const auto& [width, count] : counts)
        if (count > best.second || (count == best.second && width > best.first))
            best = {width, count};
    return best;
}

class FieldCounter : public RowSink {
  public:
    void Field(std::string_view, int) override { ++fields_; }
    void EndRow() override {
        ++counts[fields_];
        fields_ = 0;
        ++rows_;
    }
    size_t Rows() const override { return rows_; }
    std::map<size_t, size_t> counts; // rows by their count of fields

  private:
    size_t fields_ = 0;
    size_t rows_ = 0;
};

// The delimiter of the choices that splits most rows into the same count of fields; on a tie
// the earlier one.
char DetectDelimiter(std::string_view text) {
    constexpr size_t SampleRows = 60;
    char best = DelimiterChoices[0].Value;
    size_t bestCount = 0;
    for (const ImportChoice<char>& choice : DelimiterChoices) {
        const char candidate = choice.Value;
        FieldCounter counter;
        ReadRows(text, candidate, counter, SampleRows);
        const auto [width, count] = CommonWidth(counter.counts);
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

size_t DataCells(const SourceTable& table, size_t row) {
    size_t count = 0;
    for (size_t c = 0; c < table.Width(row); ++c)
        count += LooksLikeData(table.Cell(row, c));
    return count;
}

} // namespace

void SourceTable::Bytes::Append(std::uint32_t value, unsigned shift) {
    for (size_t i = 0; i < size_t{1} << shift; ++i) {
        if ((size_ & ((size_t{1} << BlockBits) - 1)) == 0)
            blocks_.emplace_back().reserve(size_t{1} << BlockBits);
        blocks_.back().push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        ++size_;
    }
}

int SourceTable::Line(size_t row) const {
    const size_t r = first_ + row;
    const auto jump = std::upper_bound(lines_.begin(), lines_.end(), r,
                                       [](size_t at, const LineJump& j) { return at < j.Row; }) -
                      1;
    return jump->Line + static_cast<int>(r - jump->Row);
}

size_t SourceTable::ColumnCount() const {
    return std::max(widest_, Names.size());
}

// Collects the rows into the table. A row whose cells are all blank (a line of delimiters only)
// holds nothing to read and is dropped; blank cells are kept back until a filled one or the row's
// end, so that such a row costs nothing however long it is. A row's cell ends wait until its
// text is complete, which decides their size.
class TableBuilder : public RowSink {
  public:
    explicit TableBuilder(SourceTable& table) : table_(table) {}

    void Field(std::string_view text, int line) override {
        if (!open_) {
            open_ = true;
            line_ = line;
            ends_.clear();
        }
        text = Trim(text);
        if (text.empty()) {
            ++blanks_;
            return;
        }
        PushBlanks();
        if (table_.text_.size() + text.size() > UINT32_MAX)
            throw std::length_error("source table");
        table_.text_.append(text);
        ends_.push_back(static_cast<std::uint32_t>(table_.text_.size()) - table_.rows_.back().Text);
        filled_ = true;
    }
    void EndRow() override {
        if (filled_) {
            PushBlanks();
            auto& rows = table_.rows_;
            const std::uint32_t length =
                static_cast<std::uint32_t>(table_.text_.size()) - rows.back().Text;
            const unsigned shift = length <= 0xFF ? 0 : length <= 0xFFFF ? 1 : 2;
            for (const std::uint32_t end : ends_)
                table_.ends_.Append(end, shift);
            if (table_.ends_.Size() > UINT32_MAX)
                throw std::length_error("source table");
            const size_t r = rows.size() - 1;
            if (r == 0 || line_ != table_.Line(r - 1) + 1)
                table_.lines_.push_back({static_cast<std::uint32_t>(r), line_});
            rows.push_back({static_cast<std::uint32_t>(table_.text_.size()),
                            static_cast<std::uint32_t>(table_.ends_.Size())});
            table_.widest_ = std::max(table_.widest_, ends_.size());
        }
        open_ = filled_ = false;
        blanks_ = 0;
        ++rows_;
    }
    size_t Rows() const override { return rows_; }

  private:
    void PushBlanks() {
        const auto end = static_cast<std::uint32_t>(table_.text_.size()) - table_.rows_.back().Text;
        ends_.insert(ends_.end(), blanks_, end);
        blanks_ = 0;
    }

    SourceTable& table_;
    std::vector<std::uint32_t> ends_; // the row's cells so far, from its first cell's start
    bool open_ = false;
    bool filled_ = false;
    int line_ = 0;
    size_t blanks_ = 0;
    size_t rows_ = 0;
};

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
    if (const auto* choice = ChoiceByValue<char>(DelimiterChoices, delimiter))
        return std::string(choice->Label);
    return std::string("«") + delimiter + "»";
}

SourceTable ReadSourceTable(std::string_view bytes, const ReadSettings& settings) {
    SourceTable table;
    table.Encoding = FindEncoding(bytes, settings.Encoding);
    std::string storage;
    const std::string_view text = Decode(bytes, table.Encoding, storage);
    table.LineCount = ForEachLine(text, [](std::string_view, int) { return true; });
    table.Delimiter = settings.Delimiter ? *settings.Delimiter : DetectDelimiter(text);

    // The cells are never longer than the text: reserved at once, the buffer is never copied to
    // grow, and the pages it does not fill are never touched.
    table.text_.reserve(text.size());
    table.rows_.reserve(static_cast<size_t>(table.LineCount) + 1);
    TableBuilder builder(table);
    ReadRows(text, table.Delimiter, builder);
    storage = std::string();

    // A title or notes above the table have another count of fields than the table's rows.
    std::map<size_t, size_t> widths;
    for (size_t r = 0; r < table.RowCount(); ++r)
        ++widths[table.Width(r)];
    const size_t width = CommonWidth(widths).first;
    size_t first = 0;
    while (first < table.RowCount() && table.Width(first) != width)
        ++first;
    if (first == table.RowCount())
        first = 0;
    for (size_t r = 0; r < first; ++r)
        table.Leading.push_back(table.Line(r));
    table.first_ = first;

    if (settings.Header) {
        table.Header = *settings.Header && table.RowCount() > 0;
    } else if (table.RowCount() > 0) {
        const size_t headerData = DataCells(table, 0);
        bool hasWords = false;
        for (size_t c = 0; c < table.Width(0); ++c)
            hasWords |= !table.Cell(0, c).empty() && !LooksLikeData(table.Cell(0, c));
        table.Header = hasWords && (table.RowCount() == 1 || DataCells(table, 1) > headerData);
    }
    if (table.Header) {
        for (size_t c = 0; c < table.Width(0); ++c)
            table.Names.emplace_back(table.Cell(0, c));
        ++table.first_;
    }
    return table;
}

} // namespace tarvelo
