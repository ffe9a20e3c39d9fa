#include "import/ColumnGuess.h"

#include "archive/AppState.h"
#include "base/CommandError.h"
#include "base/Integer.h"
#include "import/Cells.h"
#include "import/Messages.h"

#include "import/Dates.h"
#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvelo::importing {

// ---- header names

bool Contains(const std::string& text, std::initializer_list<std::string_view> words) {
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return text.find(word) != std::string::npos; });
}

bool BonusName(const std::string& lower) {
    return Contains(lower, {"bonus", "star",    "étoile", "etoile", "chance",     "supp",
                            "extra", "power",   "mega",   "lucky",  "second",     "2nd",
                            "joker", "multipl", "plus",   "strong", "additional", "бонус",
                            "доп",   "втор",    "звезд",  "特别",   "蓝"});
}

bool NumberName(const std::string& lower) {
    return Contains(lower, {"ball", "boule", "bola", "number", "numero", "número", "num", "zahl",
                            "kugel", "palla", "drawn", "шар", "номер", "числ", "号码", "号"});
}

// The running index in a name ("Шар 3" -> 3) and the name without it.
std::optional<std::pair<int, std::string>> IndexedName(const std::string& lower) {
    const size_t first = lower.find_first_of("0123456789");
    if (first == std::string::npos)
        return std::nullopt;
    size_t end = first;
    while (end < lower.size() && lower[end] >= '0' && lower[end] <= '9')
        ++end;
    if (lower.find_first_of("0123456789", end) != std::string::npos || end - first > 2)
        return std::nullopt;
    std::string stem = lower.substr(0, first) + "#" + lower.substr(end);
    const std::string bare = std::string(Trim(lower.substr(0, first) + lower.substr(end)));
    const bool shortStem = bare.size() <= 2 && std::all_of(bare.begin(), bare.end(), [](char c) {
                               return (c >= 'a' && c <= 'z') || c == '_' || c == '.' || c == '#';
                           });
    if (!NumberName(lower) && !(shortStem && !bare.empty()))
        return std::nullopt;
    return std::pair{ToInt(lower.substr(first, end - first)), stem};
}

// Columns named with a number word and a running index 1..K.
std::vector<NumberPick> PicksFromNames(const SourceTable& table) {
    std::map<std::string, std::map<int, int>> groups; // stem -> index -> column
    std::map<std::string, int> firstColumn;
    for (size_t c = 0; c < table.Names.size(); ++c) {
        const std::string lower = LowerCase(table.Names[c]);
        if (BonusName(lower))
            continue;
        if (const auto indexed = IndexedName(lower)) {
            groups[indexed->second].emplace(indexed->first, static_cast<int>(c));
            firstColumn.emplace(indexed->second, static_cast<int>(c));
        }
    }
    std::vector<NumberPick> best;
    int bestColumn = 0;
    for (const auto& [stem, columns] : groups) {
        if (columns.size() < 2 || columns.begin()->first != 1 ||
            columns.rbegin()->first != static_cast<int>(columns.size()))
            continue;
        const int at = firstColumn[stem];
        if (columns.size() > best.size() || (columns.size() == best.size() && at < bestColumn)) {
            best.clear();
            for (const auto& [index, column] : columns)
                best.push_back({column, 0, 0});
            bestColumn = at;
        }
    }
    return best;
}

// ---- column kinds seen in the data

bool AllIntegers(const SourceTable& table, TableRows rows, int column) {
    return !rows.empty() && std::all_of(rows.begin(), rows.end(),
                                        [&](int r) { return IsInteger(CellOf(table, r, column)); });
}

// A column of integers that run steadily one way: a draw id.
std::optional<bool> RunsSteadily(const SourceTable& table, TableRows rows, int column) {
    if (rows.size() < 2 || !AllIntegers(table, rows, column))
        return std::nullopt;
    size_t up = 0, down = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
        const int a = ToInt(CellOf(table, rows[i - 1], column));
        const int b = ToInt(CellOf(table, rows[i], column));
        up += b > a;
        down += b < a;
    }
    const size_t steps = rows.size() - 1;
    // Extra draws may share an id with the draw before them, but only now and then.
    if (down == 0 && up * 10 >= steps * 9)
        return true;
    if (up == 0 && down * 10 >= steps * 9)
        return false;
    return std::nullopt;
}

bool IsBonusColumn(const SourceTable& table, int column) {
    return static_cast<size_t>(column) < table.Names.size() &&
           BonusName(LowerCase(table.Names[static_cast<size_t>(column)]));
}

// One cell with several numbers in every row.
std::optional<std::vector<NumberPick>> PicksFromCell(const SourceTable& table) {
    const TableRows rows = TableRows::All(table);
    std::vector<int> found;
    for (int c = 0; c < ColumnCount(table); ++c) {
        if (IsBonusColumn(table, c) || ColumnDateFormat(table, rows, c))
            continue;
        size_t many = 0;
        for (const int r : rows)
            many += SeveralSmallNumbers(CellOf(table, r, c));
        if (!rows.empty() && many * 10 >= rows.size() * 9)
            found.push_back(c);
    }
    if (found.size() > 1) {
        std::vector<int> named;
        for (const int c : found)
            if (static_cast<size_t>(c) < table.Names.size() &&
                NumberName(LowerCase(table.Names[static_cast<size_t>(c)])))
                named.push_back(c);
        if (named.size() == 1)
            found = named;
    }
    if (found.empty())
        return std::nullopt;
    if (found.size() > 1) {
        throw ImportRefusal(
            SeveralCellColumnsMessage(ColumnName(table, found[0]), ColumnName(table, found[1])),
            ImportHint::Numbers);
    }
    const int column = found[0];
    // A bonus ball written last in the same cell: it may repeat a main number, or come from a
    // smaller range than the others.
    std::map<size_t, size_t> counts;
    int lastMax = 0, otherMax = 0;
    bool repeats = false;
    for (const int r : rows) {
        const std::string_view cell = CellOf(table, r, column);
        if (!SeveralSmallNumbers(cell))
            continue;
        const CellNumbers numbers = SplitNumbers(cell);
        ++counts[numbers.Main];
        std::set<int> seen;
        for (size_t i = 0; i < numbers.Main; ++i) {
            const int value = ToInt(numbers.Tokens[i]);
            repeats |= !seen.insert(value).second;
            (i + 1 == numbers.Main ? lastMax : otherMax) =
                std::max(i + 1 == numbers.Main ? lastMax : otherMax, value);
        }
    }
    const size_t perCell =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    if (repeats || lastMax * 10 < otherMax * 8) {
        throw ImportRefusal(BonusInCellMessage(ColumnName(table, column),
                                               static_cast<long long>(perCell), repeats, column),
                            ImportHint::Numbers);
    }
    return std::vector<NumberPick>{{column, 0, 0}};
}

// Adjacent columns of small integers, distinct within every row: the widest such run, the
// leftmost of equal width. Each cell is read once: for every column the leftmost column from
// which the run up to it is still distinct in every row.
std::vector<NumberPick> PicksFromData(const SourceTable& table) {
    const TableRows rows = TableRows::All(table);
    const auto columns = static_cast<size_t>(ColumnCount(table));
    // The leftmost column that runs steadily is the draw id; in a short file any column may.
    int idColumn = -1;
    for (int c = 0; c < static_cast<int>(columns) && idColumn < 0; ++c)
        if (RunsSteadily(table, rows, c))
            idColumn = c;
    std::vector<bool> usable(columns, false);
    for (size_t c = 0; c < columns; ++c) {
        const int column = static_cast<int>(c);
        if (column == idColumn || IsBonusColumn(table, column) || rows.empty() ||
            ColumnDateFormat(table, rows, column))
            continue;
        bool ok = true, varies = false;
        std::optional<int> seen;
        for (const int r : rows) {
            const auto value = SignedInteger(CellOf(table, r, column));
            if (!value || *value > 99 || *value < -99) {
                ok = false;
                break;
            }
            varies |= seen && *seen != *value;
            seen = value;
        }
        usable[c] = ok && varies;
    }
    // from[c]: the leftmost column f such that f..c are usable and distinct in every row.
    std::vector<size_t> from(columns);
    for (size_t c = 0; c < columns; ++c)
        from[c] = usable[c] ? (c > 0 && usable[c - 1] ? from[c - 1] : c) : c + 1;
    std::array<int, 199> lastAt{}; // by value + 99: the column of its last place in the row, + 1
    for (const int r : rows) {
        lastAt.fill(0);
        for (size_t c = 0; c < columns; ++c) {
            if (!usable[c])
                continue;
            const int value = *SignedInteger(CellOf(table, r, static_cast<int>(c)));
            int& last = lastAt[static_cast<size_t>(value + 99)];
            from[c] = std::max(from[c], static_cast<size_t>(last));
            last = static_cast<int>(c) + 1;
        }
    }
    size_t bestFirst = 0, bestWidth = 0;
    for (size_t c = 0; c < columns; ++c) {
        if (c > 0)
            from[c] = std::max(from[c], std::min(from[c - 1], c));
        if (!usable[c])
            continue;
        const size_t width = c + 1 - from[c];
        if (width > bestWidth) {
            bestFirst = from[c];
            bestWidth = width;
        }
    }
    std::vector<NumberPick> picks;
    if (bestWidth >= 2)
        for (size_t c = bestFirst; c < bestFirst + bestWidth; ++c)
            picks.push_back({static_cast<int>(c), 0, 0});
    return picks;
}

} // namespace tarvelo::importing
