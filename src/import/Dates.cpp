#include "import/Dates.h"

#include "import/Dates.h"

#include "import/Cells.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

using namespace importing;

// ---- dates

std::string DateFormatName(const DateFormat& format) {
    const std::string s(1, format.Separator);
    switch (format.Kind) {
    case DateFormat::YMD:
        return "гггг" + s + "мм" + s + "дд";
    case DateFormat::DMY:
        return "дд" + s + "мм" + s + "гггг";
    case DateFormat::MDY:
        return "мм" + s + "дд" + s + "гггг";
    case DateFormat::Compact:
        return "ггггммдд";
    }
    return {};
}

bool ValidDate(int y, int m, int d) {
    static constexpr std::array<int, 12> days{31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1900 || y > 2199 || m < 1 || m > 12 || d < 1 || d > days[static_cast<size_t>(m - 1)])
        return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m != 2 || d <= 28 || leap;
}

// Seconds since midnight from "H:MM" or "H:MM:SS".
std::optional<int> ParseTime(std::string_view text) {
    text = Trim(text);
    int parts[3] = {0, 0, 0};
    int count = 0;
    size_t at = 0;
    while (count < 3) {
        size_t end = at;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        if (end == at || end - at > 2)
            return std::nullopt;
        parts[count++] = ToInt(text.substr(at, end - at));
        if (end == text.size())
            break;
        if (text[end] != ':')
            return std::nullopt;
        at = end + 1;
    }
    if (count < 2 || parts[0] > 23 || parts[1] > 59 || parts[2] > 59)
        return std::nullopt;
    return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

// A sortable key: the day as yyyymmdd, then the seconds of a time written after it.
std::optional<std::int64_t> ParseDate(std::string_view cell, const DateFormat& format) {
    cell = Trim(cell);
    size_t end = cell.find_first_of(" T");
    std::string_view date = cell.substr(0, end);
    int seconds = 0;
    if (end != std::string_view::npos) {
        const auto time = ParseTime(cell.substr(end + 1));
        if (!time)
            return std::nullopt;
        seconds = *time;
    }
    int y = 0, m = 0, d = 0;
    if (format.Kind == DateFormat::Compact) {
        if (date.size() != 8 || !IsInteger(date))
            return std::nullopt;
        y = ToInt(date.substr(0, 4));
        m = ToInt(date.substr(4, 2));
        d = ToInt(date.substr(6, 2));
    } else {
        if (date.ends_with(format.Separator) && format.Kind == DateFormat::YMD)
            date.remove_suffix(1);
        std::array<std::string_view, 3> parts;
        size_t at = 0;
        for (size_t i = 0; i < 3; ++i) {
            const size_t next = i < 2 ? date.find(format.Separator, at) : date.size();
            if (next == std::string_view::npos)
                return std::nullopt;
            parts[i] = date.substr(at, next - at);
            if (parts[i].empty() || !IsInteger(parts[i]))
                return std::nullopt;
            at = next + 1;
        }
        const std::string_view year = format.Kind == DateFormat::YMD ? parts[0] : parts[2];
        if (year.size() != 4 || (format.Kind == DateFormat::YMD ? parts[2] : parts[0]).size() > 2 ||
            parts[1].size() > 2)
            return std::nullopt;
        y = ToInt(year);
        if (format.Kind == DateFormat::YMD) {
            m = ToInt(parts[1]);
            d = ToInt(parts[2]);
        } else if (format.Kind == DateFormat::DMY) {
            d = ToInt(parts[0]);
            m = ToInt(parts[1]);
        } else {
            m = ToInt(parts[0]);
            d = ToInt(parts[1]);
        }
    }
    if (!ValidDate(y, m, d))
        return std::nullopt;
    return (std::int64_t{y} * 10000 + m * 100 + d) * 100000 + seconds;
}

// Day before month where both fit: month first only when the data say so.
std::vector<DateFormat> DateFormats() {
    std::vector<DateFormat> formats;
    for (const char s : {'-', '/', '.'})
        formats.push_back({DateFormat::YMD, s});
    for (const char s : {'.', '/', '-'})
        formats.push_back({DateFormat::DMY, s});
    for (const char s : {'/', '-', '.'})
        formats.push_back({DateFormat::MDY, s});
    formats.push_back({DateFormat::Compact, '-'});
    return formats;
}

std::optional<DateFormat> ColumnDateFormat(const SourceTable& table, const std::vector<int>& rows,
                                           int column) {
    for (const DateFormat& format : DateFormats()) {
        const bool fits = std::all_of(rows.begin(), rows.end(), [&](int r) {
            return ParseDate(CellOf(table, r, column), format).has_value();
        });
        if (fits && !rows.empty())
            return format;
    }
    return std::nullopt;
}

} // namespace tarvelo
