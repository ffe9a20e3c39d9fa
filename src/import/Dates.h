#pragma once

// Dates and times as result files write them: a table of layouts, each tried on a whole column.

#include "import/SourceTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

struct DateFormat {
    enum Layout { YMD, DMY, MDY, Compact } Kind = YMD;
    char Separator = '-';

    bool operator==(const DateFormat&) const = default;
};

// The layouts tried, in order: day before month where both fit, month first only when the data
// say so.
std::vector<DateFormat> DateFormats();

std::string DateFormatName(const DateFormat& format); // "дд.мм.гггг"

// Seconds since midnight from "H:MM" or "H:MM:SS".
std::optional<int> ParseTime(std::string_view text);

// A sortable key: the day as yyyymmdd, then the seconds of a time written after it.
std::optional<std::int64_t> ParseDate(std::string_view cell, const DateFormat& format);

// The first layout that reads the column in every one of `rows`.
std::optional<DateFormat> ColumnDateFormat(const SourceTable& table, const std::vector<int>& rows,
                                           int column);

} // namespace tarvelo
