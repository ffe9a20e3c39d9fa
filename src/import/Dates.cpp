#include "import/Dates.h"

#include "import/Cells.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

using namespace importing;

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool ValidDate(int y, int m, int d) {
    static constexpr std::array<int, 12> days{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || y > 2199 || m < 1 || m > 12 || d < 1 || d > days[static_cast<size_t>(m - 1)])
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m != 2 || d <= 28 || leap;
}

// The century of a two-digit year, as the C library's %y reads it.
int FullYear(int yy) {
    return yy >= 69 ? 1900 + yy : 2000 + yy;
}

// A date cell taken apart once: its three fields (or eight digits), their widths, the separator
// and the seconds of a time after it. Which field is which is left to the layouts.
struct DateCell {
    std::array<int, 3> Field{};
    std::array<size_t, 3> Digits{};
    bool Compact = false;
    char Separator = '-';
    int Seconds = 0;
};

std::optional<DateCell> SplitDateCell(std::string_view cell) {
    cell = Trim(cell);
    DateCell out;
    size_t at = 0;
    const auto number = [&](size_t longest) -> std::optional<std::pair<int, size_t>> {
        const size_t from = at;
        int value = 0;
        while (at < cell.size() && IsDigit(cell[at]) && at - from < longest)
            value = value * 10 + (cell[at++] - '0');
        if (at == from || (at < cell.size() && IsDigit(cell[at])))
            return std::nullopt;
        return std::pair{value, at - from};
    };
    const auto skipBlanks = [&] {
        const size_t from = at;
        while (at < cell.size() && IsBlank(cell[at]))
            ++at;
        return at > from;
    };
    // A dot, slash or dash with blanks around it allowed ("2024. 10. 10."), or blanks alone.
    const auto separator = [&]() -> std::optional<char> {
        const bool blanks = skipBlanks();
        if (at < cell.size() && (cell[at] == '.' || cell[at] == '/' || cell[at] == '-')) {
            const char c = cell[at++];
            skipBlanks();
            return c;
        }
        if (blanks)
            return ' ';
        return std::nullopt;
    };

    const auto first = number(8);
    if (!first)
        return std::nullopt;
    if (first->second == 8) {
        out.Compact = true;
        out.Field = {first->first / 10000, first->first / 100 % 100, first->first % 100};
        out.Digits = {4, 2, 2};
    } else {
        out.Field[0] = first->first;
        out.Digits[0] = first->second;
        const auto sep = separator();
        const auto second = sep ? number(2) : std::nullopt;
        if (!second || separator() != sep)
            return std::nullopt;
        const auto third = number(4);
        if (!third)
            return std::nullopt;
        out.Separator = *sep;
        out.Field[1] = second->first;
        out.Digits[1] = second->second;
        out.Field[2] = third->first;
        out.Digits[2] = third->second;
        // Some publishers end a date with a dot ("2024.10.10."), Russian texts with "г.".
        if (at < cell.size() && cell[at] == '.')
            ++at;
    }
    const size_t beforeBlanks = at;
    skipBlanks();
    if (cell.substr(at).starts_with("г")) {
        at += std::string_view("г").size();
        if (at < cell.size() && cell[at] == '.')
            ++at;
    } else {
        at = beforeBlanks;
    }
    if (at == cell.size())
        return out;
    // A time after a blank or ISO's "T".
    if (cell[at] == 'T')
        ++at;
    else if (!skipBlanks())
        return std::nullopt;
    const auto time = ParseTime(cell.substr(at));
    if (!time)
        return std::nullopt;
    out.Seconds = *time;
    return out;
}

// The layouts in the order of preference; a column's readings are a mask over them.
constexpr std::array<DateFormat, 7> Layouts{{
    {DateFormat::YMD, '-', false},
    {DateFormat::DMY, '.', false},
    {DateFormat::MDY, '/', false},
    {DateFormat::Compact, '-', false},
    {DateFormat::DMY, '.', true},
    {DateFormat::MDY, '/', true},
    {DateFormat::YMD, '-', true},
}};

// The day that `layout` reads in the cell, as yyyymmdd; nullopt where it does not fit.
std::optional<std::int64_t> DayOf(const DateCell& cell, const DateFormat& layout) {
    if (cell.Compact != (layout.Kind == DateFormat::Compact))
        return std::nullopt;
    const auto& f = cell.Field;
    const auto& w = cell.Digits;
    const size_t yearAt =
        layout.Kind == DateFormat::YMD || layout.Kind == DateFormat::Compact ? 0 : 2;
    const size_t otherEnd = 2 - yearAt;
    if (w[yearAt] != (layout.ShortYear ? 2u : 4u) || w[otherEnd] > 2)
        return std::nullopt;
    const int y = layout.ShortYear ? FullYear(f[yearAt]) : f[yearAt];
    int m = 0, d = 0;
    switch (layout.Kind) {
    case DateFormat::YMD:
    case DateFormat::Compact:
        m = f[1];
        d = f[2];
        break;
    case DateFormat::DMY:
        d = f[0];
        m = f[1];
        break;
    case DateFormat::MDY:
        m = f[0];
        d = f[1];
        break;
    }
    if (!ValidDate(y, m, d))
        return std::nullopt;
    return std::int64_t{y} * 10000 + m * 100 + d;
}

std::int64_t Key(std::int64_t day, int seconds) {
    return day * 100000 + seconds;
}

bool Allowed(const DateFormat& layout, DateOrder order) {
    switch (order) {
    case DateOrder::Auto:
        return true;
    case DateOrder::YearFirst:
        return layout.Kind == DateFormat::YMD || layout.Kind == DateFormat::Compact;
    case DateOrder::DayFirst:
        return layout.Kind == DateFormat::DMY;
    case DateOrder::MonthFirst:
        return layout.Kind == DateFormat::MDY;
    }
    return false;
}

} // namespace

std::string DateFormatName(const DateFormat& format) {
    const std::string s(1, format.Separator);
    const std::string year = format.ShortYear ? "гг" : "гггг";
    switch (format.Kind) {
    case DateFormat::YMD:
        return year + s + "мм" + s + "дд";
    case DateFormat::DMY:
        return "дд" + s + "мм" + s + year;
    case DateFormat::MDY:
        return "мм" + s + "дд" + s + year;
    case DateFormat::Compact:
        return "ггггммдд";
    }
    return {};
}

std::optional<int> ParseTime(std::string_view text) {
    text = Trim(text);
    if (text.ends_with('Z'))
        text.remove_suffix(1);
    // A twelve-hour clock, as American exports write it.
    int half = -1;
    if (text.size() >= 2) {
        const std::string suffix = LowerCase(text.substr(text.size() - 2));
        if (suffix == "am" || suffix == "pm") {
            half = suffix == "pm";
            text = Trim(text.substr(0, text.size() - 2));
        }
    }
    int parts[3] = {0, 0, 0};
    int count = 0;
    size_t at = 0;
    while (count < 3) {
        size_t end = at;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        if (end == at || end - at > 2)
            return std::nullopt;
        parts[count++] = ToInt(text.substr(at, end - at));
        at = end;
        if (at == text.size())
            break;
        if (count == 3 && text[at] == '.') {
            // A fraction of a second, which no draw's order needs.
            ++at;
            const size_t digits = at;
            while (at < text.size() && IsDigit(text[at]))
                ++at;
            if (at == digits || at != text.size())
                return std::nullopt;
            break;
        }
        if (text[at] != ':')
            return std::nullopt;
        ++at;
    }
    if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    if (half >= 0) {
        if (parts[0] < 1 || parts[0] > 12)
            return std::nullopt;
        parts[0] = parts[0] % 12 + 12 * half;
    }
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

std::optional<std::int64_t> ParseDate(std::string_view cell, const DateFormat& format) {
    const auto parts = SplitDateCell(cell);
    if (!parts)
        return std::nullopt;
    const auto day = DayOf(*parts, format);
    if (!day)
        return std::nullopt;
    return Key(*day, parts->Seconds);
}

std::string DayText(std::int64_t key) {
    const std::int64_t day = key / 100000;
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(day / 10000),
                  static_cast<int>(day / 100 % 100), static_cast<int>(day % 100));
    return text;
}

std::vector<DateFormat> DateFormats() {
    return {Layouts.begin(), Layouts.end()};
}

std::optional<DateColumn> ReadDateColumn(const SourceTable& table, importing::TableRows rows,
                                         int column, DateOrder order) {
    unsigned fits = 0;
    for (size_t i = 0; i < Layouts.size(); ++i)
        if (Allowed(Layouts[i], order))
            fits |= 1u << i;
    // Blank cells may open or close the column, not both and not between dates.
    size_t firstDated = rows.size(), lastDated = 0, dated = 0;
    std::optional<DateCell> firstCell, lastCell;
    for (size_t k = 0; k < rows.size() && fits != 0; ++k) {
        const std::string_view text = CellOf(table, rows[k], column);
        if (BlankCell(text))
            continue;
        if (dated > 0 && lastDated + 1 != k)
            return std::nullopt;
        const auto cell = SplitDateCell(text);
        if (!cell)
            return std::nullopt;
        unsigned here = 0;
        for (size_t i = 0; i < Layouts.size(); ++i)
            if ((fits >> i & 1u) && DayOf(*cell, Layouts[i]))
                here |= 1u << i;
        fits &= here;
        if (dated++ == 0) {
            firstDated = k;
            firstCell = cell;
        }
        lastDated = k;
        lastCell = cell;
    }
    if (fits == 0 || dated == 0)
        return std::nullopt;
    const bool blanksFirst = firstDated > 0;
    const bool blanksLast = lastDated + 1 < rows.size();
    if ((blanksFirst || blanksLast) && dated < 2)
        return std::nullopt;
    DateColumn out;
    for (size_t i = 0; i < Layouts.size(); ++i) {
        if (!(fits >> i & 1u))
            continue;
        // Undated rows are the oldest: the dates must grow away from them.
        const std::int64_t first = Key(*DayOf(*firstCell, Layouts[i]), firstCell->Seconds);
        const std::int64_t last = Key(*DayOf(*lastCell, Layouts[i]), lastCell->Seconds);
        if ((blanksFirst && first > last) || (blanksLast && first < last))
            continue;
        DateFormat format = Layouts[i];
        format.Separator = firstCell->Separator;
        out.Readings.push_back(format);
    }
    if (out.Readings.empty())
        return std::nullopt;
    return out;
}

std::optional<DateFormat> ColumnDateFormat(const SourceTable& table, importing::TableRows rows,
                                           int column) {
    if (auto found = ReadDateColumn(table, rows, column))
        return found->Readings.front();
    return std::nullopt;
}

} // namespace tarvelo
