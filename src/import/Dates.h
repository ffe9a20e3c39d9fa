#pragma once

// Dates and times as result files write them: year-, day- or month-first, separated by dots,
// slashes, dashes or blanks, the year in four digits or two, with or without a time. Each cell is
// read once into the layouts it fits; a column's layouts are those that fit every dated row.

#include "import/Cells.h"
#include "import/SourceTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo {

struct DateFormat {
    enum Layout { YMD, DMY, MDY, Compact } Kind = YMD;
    char Separator = '-';   // as the column writes it; only its name shows it
    bool ShortYear = false; // two digits: 69..99 are 1969..1999, 00..68 are 2000..2068

    bool operator==(const DateFormat&) const = default;
};

// Which field of a date the user says comes first: the choice for a column that the data leave
// open (--date-format, and the dialog's "Даты").
enum class DateOrder { Auto, YearFirst, DayFirst, MonthFirst };

// Every layout, the preferred first: where several read a column alike, the first is named.
std::vector<DateFormat> DateFormats();

std::string DateFormatName(const DateFormat& format); // "дд.мм.гггг"

// Seconds since midnight from "H:MM" or "H:MM:SS" (a fraction of a second and AM or PM allowed).
std::optional<int> ParseTime(std::string_view text);

// A sortable key: the day as yyyymmdd, then the seconds of a time written after it. Any of the
// separators is read; the format decides which field is which.
std::optional<std::int64_t> ParseDate(std::string_view cell, const DateFormat& format);

// The day of a key as "2024-10-10", the plain form a message can show whatever the layout.
std::string DayText(std::int64_t key);

inline bool BlankCell(std::string_view cell) {
    return Trim(cell).empty();
}

// How a column writes its dates: every layout that reads all its dated rows, the preferred first
// (more than one when the data do not tell day from month, or where a two-digit year stands).
// Blank cells are allowed in one run at either end, as the oldest draws, which many publishers
// list without a date; the dated rows must then run away from them.
struct DateColumn {
    std::vector<DateFormat> Readings;
};

std::optional<DateColumn> ReadDateColumn(const SourceTable& table, importing::TableRows rows,
                                         int column, DateOrder order = DateOrder::Auto);

// The first layout that reads the column in every one of `rows`.
std::optional<DateFormat> ColumnDateFormat(const SourceTable& table, importing::TableRows rows,
                                           int column);

} // namespace tarvelo
