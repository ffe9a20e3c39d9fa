#include "import/Import.h"

#include "archive/AppState.h"
#include "archive/ReportFiles.h"
#include "textio/Messages.h"
#include "textio/SettingsFile.h"
#include "textio/TextFile.h"
#include "window/CommandError.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <set>
#include <span>
#include <functional>

namespace tarvelo {

namespace {

std::string Dec(long long value) {
    return std::to_string(value);
}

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
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80);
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
        const bool sign = c == '-' && at + 1 < cell.size() && cell[at + 1] >= '0' &&
                          cell[at + 1] <= '9' &&
                          (at == 0 || std::string_view(" \t,;").find(cell[at - 1]) !=
                                          std::string_view::npos);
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

// ---- dates

struct DateFormat {
    enum Layout { YMD, DMY, MDY, Compact } Kind = YMD;
    char Separator = '-';
};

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

bool AllIntegers(const SourceTable& table, const std::vector<int>& rows, int column) {
    return !rows.empty() && std::all_of(rows.begin(), rows.end(), [&](int r) {
        return IsInteger(CellOf(table, r, column));
    });
}

// A column of integers that run steadily one way: a draw id.
std::optional<bool> RunsSteadily(const SourceTable& table, const std::vector<int>& rows,
                                 int column) {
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

std::vector<int> AllRows(const SourceTable& table) {
    std::vector<int> rows(table.RowCount());
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

std::string NumbersHint() {
    return "Укажите основные числа: «3-8» — столбцы с 3-го по 8-й, «2:1-5» — числа с 1-го по "
           "5-е в ячейке столбца 2.";
}

// One cell with several numbers in every row.
std::optional<std::vector<NumberPick>> PicksFromCell(const SourceTable& table, std::string& error) {
    const std::vector<int> rows = AllRows(table);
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
        error = "Несколько столбцов содержат по нескольку чисел в ячейке (" +
                ColumnName(table, found[0]) + ", " + ColumnName(table, found[1]) +
                "): непонятно, какой из них основной. " + NumbersHint();
        return std::vector<NumberPick>{};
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
        error = ColumnName(table, column) + " содержит по " + Dec(static_cast<long long>(perCell)) +
                " чисел в ячейке, но " +
                (repeats ? std::string("в некоторых строках число в ней повторяется")
                         : std::string("последнее из них берётся из меньшего диапазона")) +
                ": похоже, последнее — дополнительный шар. Укажите основные числа, например «" +
                Dec(column + 1) + ":1-" + Dec(static_cast<long long>(perCell) - 1) + "».";
        return std::vector<NumberPick>{};
    }
    return std::vector<NumberPick>{{column, 0, 0}};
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

// Adjacent columns of small integers, distinct within every row: the widest such run, the
// leftmost of equal width. Each cell is read once: for every column the leftmost column from
// which the run up to it is still distinct in every row.
std::vector<NumberPick> PicksFromData(const SourceTable& table) {
    const std::vector<int> rows = AllRows(table);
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

// ---- one row's numbers

struct RowNumbers {
    bool Empty = true; // no picked cell holds anything: not a draw
    std::vector<int> Numbers;
    std::string Error;
};

RowNumbers NumbersOf(const SourceTable& table, int row, const std::vector<NumberPick>& picks) {
    RowNumbers out;
    for (const NumberPick& pick : picks) {
        const std::string_view cell = CellOf(table, row, pick.Column);
        if (!cell.empty())
            out.Empty = false;
        const CellNumbers numbers = SplitNumbers(cell);
        size_t from = 0, to = numbers.Main;
        if (pick.First > 0) {
            from = static_cast<size_t>(pick.First - 1);
            to = static_cast<size_t>(pick.Last);
            if (numbers.Tokens.size() < to && out.Error.empty())
                out.Error = ColumnName(table, pick.Column) + " содержит " +
                            Dec(static_cast<long long>(numbers.Tokens.size())) +
                            " чисел, а нужно хотя бы " + Dec(pick.Last);
            to = std::min(to, numbers.Tokens.size());
        }
        for (size_t i = from; i < to; ++i) {
            if (!IsInteger(numbers.Tokens[i])) {
                if (out.Error.empty())
                    out.Error = Quoted(numbers.Tokens[i]) + " в " + ColumnName(table, pick.Column) +
                                " — не число";
                continue;
            }
            out.Numbers.push_back(ToInt(numbers.Tokens[i]));
        }
    }
    return out;
}

// The rows that hold a draw and their numbers, kept flat: a file may hold a million of them.
struct DrawRows {
    std::vector<int> Row; // in the table
    std::vector<std::uint32_t> Start{0};
    std::vector<int> Values;
    std::map<size_t, std::string> Error; // by draw: why its numbers cannot be read

    size_t Count() const { return Row.size(); }
    std::span<const int> Numbers(size_t i) const {
        return std::span<const int>(Values).subspan(Start[i], Start[i + 1] - Start[i]);
    }
    void Add(int tableRow, RowNumbers&& numbers) {
        if (!numbers.Error.empty())
            Error.emplace(Row.size(), std::move(numbers.Error));
        Row.push_back(tableRow);
        Values.insert(Values.end(), numbers.Numbers.begin(), numbers.Numbers.end());
        Start.push_back(static_cast<std::uint32_t>(Values.size()));
    }
    // Keeps the draws that `keep` marks, in their order.
    void Keep(const std::vector<bool>& keep) {
        DrawRows kept;
        for (size_t i = 0; i < Count(); ++i) {
            if (!keep[i])
                continue;
            if (const auto e = Error.find(i); e != Error.end())
                kept.Error.emplace(kept.Count(), std::move(e->second));
            kept.Row.push_back(Row[i]);
            const auto numbers = Numbers(i);
            kept.Values.insert(kept.Values.end(), numbers.begin(), numbers.end());
            kept.Start.push_back(static_cast<std::uint32_t>(kept.Values.size()));
        }
        *this = std::move(kept);
    }
};

// Marks the draws that repeat an earlier one as `Same` finds it, which `Hash` must agree with,
// notes them as repeats of the first and keeps that one.
template <typename Hash, typename Same>
void DropRepeats(const SourceTable& table, DrawRows& draws, std::vector<RowNote>& skipped,
                 const Hash& hash, const Same& same) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> keys;
    keys.reserve(draws.Count());
    for (size_t i = 0; i < draws.Count(); ++i)
        if (const auto key = hash(i))
            keys.emplace_back(*key, static_cast<std::uint32_t>(i));
    std::sort(keys.begin(), keys.end());
    std::vector<bool> keep(draws.Count(), true);
    bool any = false;
    for (size_t a = 0; a < keys.size();) {
        size_t b = a + 1;
        while (b < keys.size() && keys[b].first == keys[a].first)
            ++b;
        // Within a run of equal hashes each draw is matched against the kept ones before it.
        for (size_t j = a + 1; j < b; ++j)
            for (size_t i = a; i < j; ++i)
                if (keep[keys[i].second] && same(keys[i].second, keys[j].second)) {
                    keep[keys[j].second] = false;
                    skipped.push_back({table.Line(static_cast<size_t>(draws.Row[keys[j].second])),
                                       "", table.Line(static_cast<size_t>(
                                               draws.Row[keys[i].second]))});
                    any = true;
                    break;
                }
        a = b;
    }
    if (any)
        draws.Keep(keep);
}

std::uint64_t HashText(std::uint64_t hash, std::string_view text) {
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    return (hash ^ 0xFF) * 0x100000001B3ull; // a byte no UTF-8 text holds ends each part
}

std::string GameError(std::span<const int> numbers, int K, int N, bool nGiven) {
    if (static_cast<int>(numbers.size()) != K)
        return "в строке " + Dec(static_cast<long long>(numbers.size())) + " чисел, а в тираже " +
               Dec(K);
    std::set<int> seen;
    for (const int value : numbers) {
        if (value == 0)
            return "число 0: в файле тиражей числа начинаются с 1 (игру с номерами от 00 он "
                   "не держит)";
        if (value > MaxN)
            return "число " + Dec(value) + " больше " + Dec(MaxN) +
                   ", наибольшего числа файла тиражей";
        if (nGiven && value > N)
            return "число " + Dec(value) + " больше N = " + Dec(N);
        if (!seen.insert(value).second)
            return "число " + Dec(value) + " повторяется в тираже";
    }
    return {};
}

std::string RowsText(long long count) {
    const long long tens = count % 100;
    const long long ones = count % 10;
    if (tens >= 11 && tens <= 14)
        return Dec(count) + " строк";
    if (ones == 1)
        return Dec(count) + " строка";
    if (ones >= 2 && ones <= 4)
        return Dec(count) + " строки";
    return Dec(count) + " строк";
}

// The draws from oldest to newest, as places among `drawRows`.
void ResolveOrder(ImportPlan& plan, const ImportSettings& settings,
                  const std::vector<int>& drawRows, std::vector<size_t>& chronological) {
    const SourceTable& table = plan.Table;
    std::vector<DateFormat> format;
    std::vector<std::int64_t> keys;
    const auto dateKeys = [&]() {
        keys.clear();
        for (const int r : drawRows) {
            std::int64_t key = *ParseDate(CellOf(table, r, plan.DateColumn), format[0]);
            if (plan.TimeColumn >= 0)
                key += *ParseTime(CellOf(table, r, plan.TimeColumn));
            keys.push_back(key);
        }
    };
    if (plan.DateColumn >= 0) {
        format.push_back(*ColumnDateFormat(table, drawRows, plan.DateColumn));
        dateKeys();
    }
    const auto byDate = [&]() {
        // Draws of one day without a time keep the file's own direction.
        size_t up = 0, down = 0;
        for (size_t i = 1; i < keys.size(); ++i) {
            up += keys[i] > keys[i - 1];
            down += keys[i] < keys[i - 1];
        }
        const bool forward = up >= down;
        // The index breaks ties, so a plain sort keeps the order stable.
        std::sort(chronological.begin(), chronological.end(), [&](size_t a, size_t b) {
            if (keys[a] != keys[b])
                return keys[a] < keys[b];
            return forward ? a < b : a > b;
        });
    };
    const std::string dateName =
        plan.DateColumn >= 0 ? ColumnName(table, plan.DateColumn) + ", " + plan.DateFormat : "";

    chronological.resize(drawRows.size());
    std::iota(chronological.begin(), chronological.end(), size_t{0});
    switch (settings.Order) {
    case DrawOrder::OldestFirst:
        plan.Order = DrawOrder::OldestFirst;
        plan.OrderText = "от старых к новым, как задано";
        return;
    case DrawOrder::NewestFirst:
        plan.Order = DrawOrder::NewestFirst;
        plan.OrderText = "от новых к старым, как задано";
        std::reverse(chronological.begin(), chronological.end());
        return;
    case DrawOrder::ByDate:
        if (plan.DateColumn < 0) {
            plan.Error = "Порядок по дате задан, но столбца с датой в файле не найдено.";
            return;
        }
        plan.Order = DrawOrder::ByDate;
        plan.OrderText = "по дате (" + dateName + "), как задано";
        byDate();
        return;
    case DrawOrder::Auto:
        break;
    }
    if (drawRows.size() < 2) {
        plan.Order = DrawOrder::OldestFirst;
        plan.OrderText = "один тираж";
        return;
    }
    if (plan.IdColumn >= 0) {
        const bool up = *RunsSteadily(table, drawRows, plan.IdColumn);
        plan.Order = up ? DrawOrder::OldestFirst : DrawOrder::NewestFirst;
        plan.OrderText = std::string(up ? "от старых к новым" : "от новых к старым") +
                         " по номеру тиража (" + ColumnName(table, plan.IdColumn) + ")";
        if (!up)
            std::reverse(chronological.begin(), chronological.end());
        return;
    }
    if (plan.DateColumn >= 0) {
        if (std::adjacent_find(keys.begin(), keys.end(), std::not_equal_to<>()) == keys.end()) {
            // One date on every row: nothing in the data tells which way the file runs.
            plan.Order = DrawOrder::OldestFirst;
            plan.OrderGuessed = true;
            plan.OrderText = "как в файле, от старых к новым — догадка: у всех строк одна дата (" +
                             dateName + "); если направление важно, задайте порядок";
        } else if (std::is_sorted(keys.begin(), keys.end())) {
            plan.Order = DrawOrder::OldestFirst;
            plan.OrderText = "от старых к новым по дате (" + dateName + ")";
        } else if (std::is_sorted(keys.rbegin(), keys.rend())) {
            plan.Order = DrawOrder::NewestFirst;
            plan.OrderText = "от новых к старым по дате (" + dateName + ")";
            std::reverse(chronological.begin(), chronological.end());
        } else {
            plan.Order = DrawOrder::ByDate;
            plan.OrderText = "строки идут не по порядку: упорядочены по дате (" + dateName + ")";
            byDate();
        }
        return;
    }
    plan.Error = "Не удалось определить порядок тиражей: в файле нет ни номера тиража, ни даты. "
                 "Укажите порядок: от старых к новым (oldest-first) или от новых к старым "
                 "(newest-first).";
}

} // namespace

std::optional<DrawOrder> ParseDrawOrder(std::string_view text) {
    for (const DrawOrder order :
         {DrawOrder::Auto, DrawOrder::OldestFirst, DrawOrder::NewestFirst, DrawOrder::ByDate})
        if (DrawOrderKey(order) == text)
            return order;
    return std::nullopt;
}

std::string_view DrawOrderKey(DrawOrder order) {
    switch (order) {
    case DrawOrder::Auto:
        return "auto";
    case DrawOrder::OldestFirst:
        return "oldest-first";
    case DrawOrder::NewestFirst:
        return "newest-first";
    case DrawOrder::ByDate:
        return "by-date";
    }
    return {};
}

std::vector<NumberPick> ParseNumberPicks(std::string_view spec, const SourceTable& table) {
    const int columns = ColumnCount(table);
    const auto named = [&](std::string_view text) -> std::optional<int> {
        const std::string wanted = LowerCase(Trim(text));
        for (size_t c = 0; c < table.Names.size(); ++c)
            if (!wanted.empty() && LowerCase(table.Names[c]) == wanted)
                return static_cast<int>(c);
        return std::nullopt;
    };
    const auto fail = [&](std::string_view item, const std::string& why) {
        throw CommandError("Основные числа " + Quoted(spec) + ": " + Quoted(item) + " — " + why +
                           ".");
    };
    // "I-J" or "I", both from 1.
    const auto range = [](std::string_view text) -> std::optional<std::pair<int, int>> {
        text = Trim(text);
        const size_t dash = text.find('-');
        const std::string_view a = text.substr(0, dash);
        const std::string_view b = dash == std::string_view::npos ? a : text.substr(dash + 1);
        if (!IsInteger(a) || !IsInteger(b))
            return std::nullopt;
        return std::pair{ToInt(a), ToInt(b)};
    };

    std::vector<NumberPick> picks;
    size_t at = 0;
    while (at <= spec.size()) {
        size_t end = spec.find(',', at);
        if (end == std::string_view::npos)
            end = spec.size();
        const std::string_view item = Trim(spec.substr(at, end - at));
        at = end + 1;
        if (item.empty())
            continue;
        if (const auto column = named(item)) {
            picks.push_back({*column, 0, 0});
            continue;
        }
        std::string_view columnPart = item;
        std::optional<std::pair<int, int>> within;
        if (const size_t colon = item.rfind(':'); colon != std::string_view::npos) {
            columnPart = item.substr(0, colon);
            within = range(item.substr(colon + 1));
            if (!within || within->first < 1 || within->first > within->second ||
                within->second > MaxK)
                fail(item, "после двоеточия нужны номера чисел в ячейке, например 1-5");
        }
        std::vector<int> chosen;
        if (const auto column = named(columnPart)) {
            chosen.push_back(*column);
        } else if (const auto span = range(columnPart)) {
            if (span->first < 1 || span->first > span->second || span->second > columns)
                fail(item, "в файле столбцы с 1-го по " + Dec(columns));
            for (int c = span->first; c <= span->second; ++c)
                chosen.push_back(c - 1);
        } else {
            fail(item, "нет столбца с таким номером или названием");
        }
        if (within && chosen.size() != 1)
            fail(item, "числа в ячейке берутся из одного столбца");
        for (const int c : chosen)
            picks.push_back({c, within ? within->first : 0, within ? within->second : 0});
    }
    if (picks.empty())
        throw CommandError("Основные числа не указаны.");
    return picks;
}

std::string NumberPicksText(const std::vector<NumberPick>& picks) {
    std::string text;
    for (size_t i = 0; i < picks.size();) {
        size_t j = i;
        while (j + 1 < picks.size() && picks[i].First == 0 && picks[j + 1].First == 0 &&
               picks[j + 1].Column == picks[j].Column + 1)
            ++j;
        if (!text.empty())
            text += ",";
        text += Dec(picks[i].Column + 1);
        if (j > i)
            text += "-" + Dec(picks[j].Column + 1);
        if (picks[i].First > 0)
            text += ":" + Dec(picks[i].First) +
                    (picks[i].Last > picks[i].First ? "-" + Dec(picks[i].Last) : "");
        i = j + 1;
    }
    return text;
}

ImportPlan PlanImport(std::string_view bytes, const ImportSettings& settings) {
    ImportPlan plan;
    plan.Table = ReadSourceTable(bytes, settings.Read);
    const SourceTable& table = plan.Table;
    for (const int line : table.Leading)
        plan.Skipped.push_back({line, "не строка таблицы"});
    if (table.RowCount() == 0) {
        plan.Error = "В файле нет ни одной строки с данными.";
        return plan;
    }

    // Which cells hold the main numbers.
    if (!Trim(settings.Numbers).empty()) {
        try {
            plan.Picks = ParseNumberPicks(settings.Numbers, table);
            plan.PicksFrom = "как задано";
        } catch (const CommandError& error) {
            plan.Error = error.what();
            return plan;
        }
    } else if (auto named = PicksFromNames(table); !named.empty()) {
        plan.Picks = std::move(named);
        plan.PicksFrom = "по названиям столбцов";
    } else if (auto cell = PicksFromCell(table, plan.Error)) {
        if (!plan.Error.empty())
            return plan;
        plan.Picks = std::move(*cell);
        plan.PicksFrom = "по данным: числа в одной ячейке";
    } else if (auto data = PicksFromData(table); !data.empty()) {
        plan.Picks = std::move(data);
        plan.PicksFrom = "по данным: столбцы разных целых чисел";
    } else {
        plan.Error = "Не удалось найти столбцы с основными числами. " + NumbersHint();
        return plan;
    }
    std::vector<bool> picked(table.ColumnCount(), false);
    for (const NumberPick& pick : plan.Picks)
        picked[static_cast<size_t>(pick.Column)] = true;

    // The rows that hold a draw.
    DrawRows draws;
    for (size_t r = 0; r < table.RowCount(); ++r) {
        const int row = static_cast<int>(r);
        if (table.Header && table.Width(r) == table.Names.size()) {
            bool same = true;
            for (size_t c = 0; same && c < table.Width(r); ++c)
                same = table.Cell(r, c) == table.Names[c];
            if (same) {
                plan.Skipped.push_back({table.Line(r), "повтор заголовка"});
                continue;
            }
        }
        RowNumbers found = NumbersOf(table, row, plan.Picks);
        if (found.Empty) {
            plan.Skipped.push_back({table.Line(r), "нет основных чисел"});
            continue;
        }
        draws.Add(row, std::move(found));
    }
    // A row written twice (two downloads joined, a copy pasted again) is one draw. Rows that
    // hold nothing but their numbers may repeat by chance and are kept.
    DropRepeats(
        table, draws, plan.Skipped,
        [&](size_t i) -> std::optional<std::uint64_t> {
            const auto r = static_cast<size_t>(draws.Row[i]);
            std::uint64_t hash = 0xCBF29CE484222325ull;
            bool more = false;
            for (size_t c = 0; c < table.Width(r); ++c) {
                more |= !picked[c] && !table.Cell(r, c).empty();
                hash = HashText(hash, table.Cell(r, c));
            }
            if (!more)
                return std::nullopt;
            return hash;
        },
        [&](size_t i, size_t j) {
            const auto a = static_cast<size_t>(draws.Row[i]);
            const auto b = static_cast<size_t>(draws.Row[j]);
            if (table.Width(a) != table.Width(b))
                return false;
            for (size_t c = 0; c < table.Width(a); ++c)
                if (table.Cell(a, c) != table.Cell(b, c))
                    return false;
            return true;
        });

    plan.DrawRowCount = static_cast<int>(draws.Count());
    if (draws.Count() == 0) {
        plan.Error = "В выбранных столбцах нет ни одного тиража.";
        return plan;
    }
    // The game: the count of numbers most rows give.
    std::map<size_t, size_t> counts;
    for (size_t i = 0; i < draws.Count(); ++i)
        if (!draws.Error.contains(i))
            ++counts[draws.Numbers(i).size()];
    size_t K = 0, most = 0;
    for (const auto& [count, rows] : counts)
        if (rows > most) {
            K = count;
            most = rows;
        }
    plan.K = static_cast<int>(K);
    if (plan.K < 1) {
        // No row gave its numbers: the first one's fault says why.
        if (!draws.Error.empty()) {
            const auto& [i, error] = *draws.Error.begin();
            const int line = table.Line(static_cast<size_t>(draws.Row[i]));
            plan.Refused[line] = error;
            plan.Error = "Строка " + Dec(line) + ": " + error + ". " + NumbersHint();
            return plan;
        }
        plan.Error = "В выбранных ячейках нет чисел. " + NumbersHint();
        return plan;
    }
    if (plan.K > MaxK) {
        plan.Error = "В тираже " + Dec(plan.K) + " чисел, а файл тиражей держит не больше " +
                     Dec(MaxK) + ".";
        return plan;
    }

    // Draw ids and dates: columns that are not the numbers'.
    for (int c = 0; c < ColumnCount(table); ++c) {
        if (picked[static_cast<size_t>(c)])
            continue;
        if (plan.IdColumn < 0 && RunsSteadily(table, draws.Row, c))
            plan.IdColumn = c;
        else if (plan.DateColumn < 0)
            if (const auto format = ColumnDateFormat(table, draws.Row, c)) {
                plan.DateColumn = c;
                plan.DateFormat = DateFormatName(*format);
            }
    }
    if (plan.DateColumn >= 0)
        for (int c = 0; c < ColumnCount(table); ++c)
            if (!picked[static_cast<size_t>(c)] && c != plan.DateColumn &&
                std::all_of(draws.Row.begin(), draws.Row.end(), [&](int r) {
                    return ParseTime(CellOf(table, r, c)).has_value();
                })) {
                plan.TimeColumn = c;
                break;
            }

    // The same draw written twice with other notes beside it: the same id or the same day and
    // time, and the same numbers. Draws that share an id but not their numbers are extra draws.
    if (plan.IdColumn >= 0 || plan.DateColumn >= 0) {
        const auto key = [&](size_t i) {
            const int r = draws.Row[i];
            std::uint64_t hash = 0xCBF29CE484222325ull;
            for (const int c : {plan.IdColumn, plan.DateColumn, plan.TimeColumn})
                if (c >= 0)
                    hash = HashText(hash, CellOf(table, r, c));
            for (const int value : draws.Numbers(i))
                hash = (hash ^ static_cast<std::uint64_t>(value)) * 0x100000001B3ull;
            return hash;
        };
        DropRepeats(
            table, draws, plan.Skipped,
            [&](size_t i) -> std::optional<std::uint64_t> { return key(i); },
            [&](size_t i, size_t j) {
                for (const int c : {plan.IdColumn, plan.DateColumn, plan.TimeColumn})
                    if (c >= 0 && CellOf(table, draws.Row[i], c) != CellOf(table, draws.Row[j], c))
                        return false;
                const auto a = draws.Numbers(i), b = draws.Numbers(j);
                return std::equal(a.begin(), a.end(), b.begin(), b.end());
            });
        plan.DrawRowCount = static_cast<int>(draws.Count());
    }

    std::vector<size_t> chronological;
    ResolveOrder(plan, settings, draws.Row, chronological);
    if (!plan.Ok())
        return plan;

    std::vector<bool> afterUntil(draws.Count(), false);
    if (!Trim(settings.Until).empty()) {
        if (plan.DateColumn < 0) {
            plan.Error = "Тиражи до даты не выбрать: столбца с датой в файле не найдено.";
            return plan;
        }
        // The date as the source writes its dates, else in any form this reads.
        const DateFormat format = *ColumnDateFormat(table, draws.Row, plan.DateColumn);
        std::optional<std::int64_t> limit = ParseDate(settings.Until, format);
        for (const DateFormat& other : DateFormats())
            if (!limit)
                limit = ParseDate(settings.Until, other);
        if (!limit) {
            plan.Error = Quoted(settings.Until) + " — не дата.";
            return plan;
        }
        const std::int64_t lastDay = *limit / 100000;
        const auto day = [&](size_t i) {
            return *ParseDate(CellOf(table, draws.Row[i], plan.DateColumn), format) / 100000;
        };
        const size_t earliest = chronological.front();
        std::erase_if(chronological, [&](size_t i) {
            afterUntil[i] = day(i) > lastDay;
            return afterUntil[i];
        });
        if (chronological.empty()) {
            plan.Error = "До даты " + Quoted(settings.Until) +
                         " в файле нет ни одного тиража: самый ранний — " +
                         Quoted(CellOf(table, draws.Row[earliest], plan.DateColumn)) +
                         " (строка " + Dec(table.Line(static_cast<size_t>(draws.Row[earliest]))) +
                         "). Файл тиражей не записан.";
            return plan;
        }
    }

    const int last = std::clamp(settings.Last, 1, ImportWindow);
    const size_t taken = std::min(chronological.size(), static_cast<size_t>(last));
    const std::vector<size_t> window(chronological.end() - static_cast<long>(taken),
                                     chronological.end());
    std::vector<bool> inWindow(draws.Count(), false);
    for (const size_t i : window)
        inWindow[i] = true;

    plan.NGiven = settings.N > 0;
    plan.N = settings.N;
    if (!plan.NGiven)
        for (const size_t i : window)
            if (!draws.Error.contains(i) && static_cast<int>(draws.Numbers(i).size()) == plan.K)
                for (const int value : draws.Numbers(i))
                    plan.N = std::max(plan.N, value);
    if (plan.NGiven && plan.N > MaxN) {
        plan.Error =
            "N = " + Dec(plan.N) + ", а файл тиражей держит числа не больше " + Dec(MaxN) + ".";
        return plan;
    }

    int firstRefused = -1;
    size_t refusedInWindow = 0;
    for (size_t i = 0; i < draws.Count(); ++i) {
        const auto e = draws.Error.find(i);
        const std::string reason = e == draws.Error.end()
                                       ? GameError(draws.Numbers(i), plan.K, plan.N, plan.NGiven)
                                       : e->second;
        if (reason.empty())
            continue;
        const int line = table.Line(static_cast<size_t>(draws.Row[i]));
        plan.Refused[line] = reason;
        if (!inWindow[i]) {
            plan.Skipped.push_back(
                {line, reason + (afterUntil[i] ? " (тираж позже даты " + Quoted(settings.Until) + ")"
                                               : " (строка старше взятых тиражей)")});
            continue;
        }
        ++refusedInWindow;
        if (firstRefused < 0 || line < firstRefused)
            firstRefused = line;
    }
    std::sort(plan.Skipped.begin(), plan.Skipped.end(),
              [](const RowNote& a, const RowNote& b) { return a.Line < b.Line; });
    // A game numbered from 0 or beyond 80 is refused as a whole, naming where it shows.
    int zeroLine = 0, highLine = 0, high = 0;
    for (const size_t i : window) {
        const int line = table.Line(static_cast<size_t>(draws.Row[i]));
        for (const int value : draws.Numbers(i)) {
            if (value == 0 && (zeroLine == 0 || line < zeroLine))
                zeroLine = line;
            if (value > MaxN && value > high) {
                high = value;
                highLine = line;
            }
        }
    }
    if (zeroLine > 0 || highLine > 0) {
        plan.Error = std::string("Эту игру файл тиражей не вмещает: его числа идут от 1 до ") +
                     Dec(MaxN) + ", а здесь есть ";
        if (zeroLine > 0)
            plan.Error += "число 0 (строка " + Dec(zeroLine) + ")";
        if (zeroLine > 0 && highLine > 0)
            plan.Error += " и ";
        if (highLine > 0)
            plan.Error += "число " + Dec(high) + " (строка " + Dec(highLine) + ")";
        plan.Error += ". Файл тиражей не записан.";
        return plan;
    }
    if (refusedInWindow > 0) {
        plan.Error = "Строка " + Dec(firstRefused) + ": " + plan.Refused[firstRefused] + ".";
        if (refusedInWindow > 1)
            plan.Error += " Таких строк среди взятых тиражей: " +
                          Dec(static_cast<long long>(refusedInWindow)) + ".";
        plan.Error += " Файл тиражей не записан.";
        return plan;
    }

    // The source's own draw numbers when they run on by one and fit in four digits.
    std::vector<int> ids;
    if (plan.IdColumn >= 0)
        for (const size_t i : window)
            ids.push_back(ToInt(CellOf(table, draws.Row[i], plan.IdColumn)));
    bool keep = !ids.empty();
    for (size_t i = 0; keep && i < ids.size(); ++i)
        keep = ids[i] >= 1 && ids[i] <= 9999 && (i == 0 || ids[i] == ids[i - 1] + 1);
    plan.IdsKept = keep;
    for (size_t k = 0; k < window.size(); ++k) {
        const size_t i = window[k];
        const auto numbers = draws.Numbers(i);
        plan.Draws.push_back({table.Line(static_cast<size_t>(draws.Row[i])),
                              keep ? ids[k] : static_cast<int>(k) + 1,
                              std::vector<int>(numbers.begin(), numbers.end())});
    }
    plan.IdsText = keep ? "номера тиражей из источника (" + ColumnName(table, plan.IdColumn) + ")"
                        : std::string("тиражи пронумерованы заново с 1: ") +
                              (plan.IdColumn < 0 ? "в источнике нет номера тиража"
                                                 : "номера источника не идут подряд по одному "
                                                   "или длиннее четырёх цифр");
    return plan;
}

std::string RowNoteText(const RowNote& note) {
    return note.SameAs > 0 ? "повтор строки " + Dec(note.SameAs) + ", взята один раз"
                           : note.Reason;
}

std::vector<std::string> ImportSummary(const ImportPlan& plan) {
    const SourceTable& table = plan.Table;
    std::vector<std::string> lines;
    lines.push_back("Прочитано строк источника: " + Dec(table.LineCount) + " (кодировка " +
                    EncodingName(table.Encoding) +
                    ", разделитель: " + DelimiterName(table.Delimiter) +
                    ", заголовок: " + (table.Header ? "есть" : "нет") + ").");
    if (!plan.Picks.empty()) {
        std::string names;
        for (const NumberPick& pick : plan.Picks)
            if (static_cast<size_t>(pick.Column) < table.Names.size() &&
                (names.empty() || pick.Column != (&pick - 1)->Column))
                names += (names.empty() ? "" : ", ") +
                         Shortened(table.Names[static_cast<size_t>(pick.Column)]);
        lines.push_back("Основные числа: " + NumberPicksText(plan.Picks) +
                        (names.empty() ? "" : " (" + names + ")") + ", " + plan.PicksFrom + ".");
    }
    if (plan.K > 0 && plan.N > 0)
        lines.push_back("Игра: " + Dec(plan.K) + " из " + Dec(plan.N) +
                        (plan.NGiven ? " (N задано)." : " (N — наибольшее встреченное число)."));
    if (!plan.OrderText.empty())
        lines.push_back("Порядок: " + plan.OrderText + ".");
    if (!plan.Draws.empty())
        lines.push_back("Взято тиражей: " + Dec(static_cast<long long>(plan.Draws.size())) +
                        " из " + Dec(plan.DrawRowCount) + ", " + plan.IdsText + ".");
    if (!plan.Skipped.empty()) {
        lines.push_back("Пропущено: " + RowsText(static_cast<long long>(plan.Skipped.size())) +
                        ".");
        constexpr size_t Listed = 20;
        for (size_t i = 0; i < plan.Skipped.size() && i < Listed; ++i)
            lines.push_back("  строка " + Dec(plan.Skipped[i].Line) + ": " +
                            RowNoteText(plan.Skipped[i]) + ".");
        if (plan.Skipped.size() > Listed)
            lines.push_back("  и ещё " +
                            RowsText(static_cast<long long>(plan.Skipped.size() - Listed)) + ".");
    }
    if (!plan.Ok())
        lines.push_back(plan.Error);
    return lines;
}

std::string DrawsFileText(const ImportPlan& plan) {
    const auto two = [](int value) { return std::string(value < 10 ? "0" : "") + Dec(value); };
    std::string text = two(plan.K) + " " + two(plan.N) + "\r\n";
    for (const ImportedDraw& draw : plan.Draws) {
        std::string id = Dec(draw.DrawNo);
        text += std::string(4 - std::min<size_t>(4, id.size()), '0') + id + "  ";
        for (const int value : draw.Numbers)
            text += two(value);
        text += " 00\r\n";
    }
    return text;
}

std::string DefaultDrawsFileName(const std::string& source) {
    std::filesystem::path path(source);
    if (LowerCase(path.extension().string()) == ".txt")
        return path.replace_extension(".Draws.txt").string();
    return path.replace_extension(".txt").string();
}

void CheckImportTarget(const std::string& source, const std::string& target) {
    if (Trim(target).empty())
        throw CommandError("Не указано имя файла тиражей.");
    const std::string name = LowerCase(std::filesystem::path(target).filename().string());
    std::vector<std::string> reserved(ReportFiles.begin(), ReportFiles.end());
    reserved.insert(reserved.end(), {SettingsFileName, "help.txt"});
    for (const std::string& report : reserved)
        if (name == LowerCase(report))
            throw CommandError("Файл тиражей нельзя назвать «" + name +
                               "»: так называется файл самой программы.");
    struct stat from {
    }, to{};
    const bool same = std::filesystem::path(source).lexically_normal() ==
                          std::filesystem::path(target).lexically_normal() ||
                      (stat(source.c_str(), &from) == 0 && stat(target.c_str(), &to) == 0 &&
                       from.st_dev == to.st_dev && from.st_ino == to.st_ino);
    if (same)
        throw CommandError("Файл тиражей нельзя записать поверх исходного файла «" + source + "».");
    std::error_code error;
    if (std::filesystem::is_directory(target, error))
        throw CommandError("«" + target + "» — папка, а не файл.");
}

void WriteImportedDraws(const ImportPlan& plan, const std::string& source,
                        const std::string& target) {
    if (!plan.Ok())
        throw CommandError(plan.Error);
    // A plan that takes no draw writes nothing: an empty draws file would replace a good one.
    if (plan.Draws.empty() || plan.K < 1 || plan.N < 1)
        throw CommandError(NoDrawsTaken);
    CheckImportTarget(source, target);
    // Replaced whole in its own folder, which the new file may name by any path.
    const std::filesystem::path path(target);
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    const int dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        throw CommandError(FileErrorMessage(WriteVerb, target, SystemReason(errno)));
    try {
        FileReplacement file(path.filename().string(), dirFd, target);
        file.Stage(DrawsFileText(plan));
        file.Commit();
    } catch (...) {
        ::close(dirFd);
        throw;
    }
    ::close(dirFd);
}

} // namespace tarvelo
