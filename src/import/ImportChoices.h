#pragma once

// Every import setting that is a choice, one table each: the key of the command line, the label
// of the dialog and the value. The dialog and tarvelo-cli both list them from here.

#include "import/Import.h"
#include "import/SourceTable.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvelo {

// Key and Label view string literals in the tables below, so a copy of either view stays valid for
// the whole run.
template <typename T> struct ImportChoice {
    std::string_view Key;
    std::string_view Label;
    T Value;
};

inline constexpr ImportChoice<DrawOrder> OrderChoices[] = {
    {"auto", "Авто", DrawOrder::Auto},
    {"oldest-first", "от старых к новым", DrawOrder::OldestFirst},
    {"newest-first", "от новых к старым", DrawOrder::NewestFirst},
    {"by-date", "по дате", DrawOrder::ByDate},
};

inline constexpr ImportChoice<DateOrder> DateOrderChoices[] = {
    {"auto", "Авто", DateOrder::Auto},
    {"ymd", "год, месяц, день", DateOrder::YearFirst},
    {"dmy", "день, месяц, год", DateOrder::DayFirst},
    {"mdy", "месяц, день, год", DateOrder::MonthFirst},
};

inline constexpr ImportChoice<SourceEncoding> EncodingChoices[] = {
    {"utf-8", "UTF-8", SourceEncoding::Utf8},
    {"windows-1251", "Windows-1251", SourceEncoding::Cp1251},
    {"utf-16le", "UTF-16 LE", SourceEncoding::Utf16Le},
    {"utf-16be", "UTF-16 BE", SourceEncoding::Utf16Be},
};

// Also the order in which the detection tries them: of two that split the rows equally well, the
// earlier is taken.
inline constexpr ImportChoice<char> DelimiterChoices[] = {
    {"comma", "запятая", ','},
    {"semicolon", "точка с запятой", ';'},
    {"tab", "табуляция", '\t'},
    {"blanks", "пробелы", BlankRuns},
};

inline constexpr ImportChoice<bool> HeaderChoices[] = {
    {"yes", "есть", true},
    {"no", "нет", false},
};

// "a|b|c", as a usage line lists them.
template <typename T> std::string ChoiceKeys(std::span<const ImportChoice<T>> choices) {
    std::string keys;
    for (const auto& choice : choices)
        keys += std::string(keys.empty() ? "" : "|") + std::string(choice.Key);
    return keys;
}

// The comparison is exact and case-sensitive: "tab" gives '\t', while "Tab" gives nullopt. Callers
// name T, because it can't be deduced from an array passed as a span.
template <typename T>
std::optional<T> ChoiceByKey(std::span<const ImportChoice<T>> choices, std::string_view key) {
    for (const auto& choice : choices)
        if (choice.Key == key)
            return choice.Value;
    return std::nullopt;
}

// The result points into the caller's table rather than to a copy, and is null for a value the
// table doesn't list.
template <typename T>
const ImportChoice<T>* ChoiceByValue(std::span<const ImportChoice<T>> choices, const T& value) {
    for (const auto& choice : choices)
        if (choice.Value == value)
            return &choice;
    return nullptr;
}

} // namespace tarvelo
