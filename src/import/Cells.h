#pragma once

// The cells of a source as import reads them: the numbers written in one cell, integers, and a
// cell quoted in a message. Shared by the stages of an import.

#include "base/IndexIterator.h"
#include "import/SourceTable.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::importing {

int ToInt(std::string_view digits); // digits only, as IsInteger accepts them

// A text as a message quotes it: a cell may be megabytes long, a message holds a few dozen
// characters of it.
std::string Shortened(std::string_view text);
std::string Quoted(std::string_view text); // «Shortened»

std::string_view CellOf(const SourceTable& table, int row, int column);

// Rows of a table that a column is read over: the rows that hold a draw, or every row, which
// needs no list of its own (a file of short lines has millions).
class TableRows {
  public:
    using Iterator = IndexIterator<TableRows>;

    // Implicit: a list of rows is read as it is.
    TableRows(const std::vector<int>& rows) : list_(rows.data()), size_(rows.size()) {}
    static TableRows All(const SourceTable& table) { return TableRows(nullptr, table.RowCount()); }

    int operator[](size_t k) const { return list_ ? list_[k] : static_cast<int>(k); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, size_}; }

  private:
    TableRows(const int* list, size_t size) : list_(list), size_(size) {}
    const int* list_;
    size_t size_;
};
std::string ColumnName(const SourceTable& table, int column); // "столбец 3 «Name»"
int ColumnCount(const SourceTable& table);

constexpr std::string_view NumberSeparators = " \t,;-+/|";

// Calls f(token, beforePlus) for each number written in a cell; a "+" sets a bonus ball apart. A
// minus that starts a cell or follows a blank, comma or semicolon and stands before a digit is a
// sign, not a separator: "-5" stays one token, which is then no number.
template <typename F> void ForEachToken(std::string_view cell, F&& f) {
    bool plusSeen = false;
    size_t at = 0;
    cell = Trim(cell);
    while (at < cell.size()) {
        const char c = cell[at];
        const bool sign =
            c == '-' && at + 1 < cell.size() && cell[at + 1] >= '0' && cell[at + 1] <= '9' &&
            (at == 0 || std::string_view(" \t,;").find(cell[at - 1]) != std::string_view::npos);
        if (c == '+')
            plusSeen = true;
        if (!sign && NumberSeparators.find(c) != std::string_view::npos) {
            ++at;
            continue;
        }
        size_t end = sign ? at + 1 : at;
        while (end < cell.size() && NumberSeparators.find(cell[end]) == std::string_view::npos)
            ++end;
        f(cell.substr(at, end - at), !plusSeen);
        at = end;
    }
}

struct CellNumbers {
    std::vector<std::string_view> Tokens;
    size_t Main = 0; // tokens before a "+", which sets a bonus ball apart
};

CellNumbers SplitNumbers(std::string_view cell);

// Whether a cell holds at least two main numbers, every number in it of one or two digits.
bool SeveralSmallNumbers(std::string_view cell);

// An integer with an optional minus.
std::optional<int> SignedInteger(std::string_view cell);

} // namespace tarvelo::importing
