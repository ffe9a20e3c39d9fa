#include "import/Cells.h"

#include "base/Integer.h"
#include "base/Utf8.h"

#include <string>

namespace tarvelo::importing {

int ToInt(std::string_view digits) {
    int value = 0;
    for (const char c : Trim(digits))
        value = value * 10 + (c - '0');
    return value;
}

// A text as a message quotes it: a cell may be megabytes long, a message holds a few dozen
// characters of it.
std::string Shortened(std::string_view text) {
    constexpr size_t Shown = 60;
    size_t at = 0;
    for (size_t count = 0; at < text.size() && count < Shown; ++count)
        do
            ++at;
        while (at < text.size() && IsUtf8Continuation(static_cast<unsigned char>(text[at])));
    return at == text.size() ? std::string(text) : std::string(text.substr(0, at)) + "…";
}

std::string Quoted(std::string_view text) {
    return "«" + Shortened(text) + "»";
}

std::string_view CellOf(const SourceTable& table, int row, int column) {
    return table.Cell(static_cast<size_t>(row), static_cast<size_t>(column));
}

std::string ColumnName(const SourceTable& table, int column) {
    std::string text = "столбец " + Dec(column + 1);
    if (static_cast<size_t>(column) < table.Names.size() &&
        !table.Names[static_cast<size_t>(column)].empty())
        text += " " + Quoted(table.Names[static_cast<size_t>(column)]);
    return text;
}

int ColumnCount(const SourceTable& table) {
    return static_cast<int>(table.ColumnCount());
}

// ---- the numbers written in one cell

CellNumbers SplitNumbers(std::string_view cell) {
    CellNumbers out;
    ForEachToken(cell, [&](std::string_view token, bool main) {
        out.Tokens.push_back(token);
        out.Main += main;
    });
    return out;
}

// Whether a cell holds at least two main numbers, every number in it of one or two digits.
bool SeveralSmallNumbers(std::string_view cell) {
    size_t main = 0;
    bool small = true;
    ForEachToken(cell, [&](std::string_view token, bool beforePlus) {
        small = small && token.size() <= 2 && IsInteger(token);
        main += beforePlus;
    });
    return small && main >= 2;
}

// An integer with an optional minus: a column of numbers may hold a negative one, which is then
// refused with its line rather than leaving its column out of the search.
std::optional<int> SignedInteger(std::string_view cell) {
    cell = Trim(cell);
    const bool negative = cell.starts_with('-');
    if (negative)
        cell.remove_prefix(1);
    if (!IsInteger(cell))
        return std::nullopt;
    return negative ? -ToInt(cell) : ToInt(cell);
}

} // namespace tarvelo::importing
