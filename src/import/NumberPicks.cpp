/*
 * Turns a typed list of columns, such as 2,4-6,9:1-5, into picks of cells, and writes picks back
 * as text. Columns count from 1 in the text and from 0 in a pick. A First of 0 stands for the
 * whole cell; otherwise First and Last are places inside the cell, counted from 1.
 */
#include "archive/AppState.h"
#include "base/CommandError.h"
#include "base/Integer.h"
#include "import/Cells.h"
#include "import/Import.h"
#include "import/Messages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvelo {

using namespace importing;

std::vector<NumberPick> ParseNumberPicks(std::string_view spec, const SourceTable& table,
                                         std::string_view subject) {
    const int columns = ColumnCount(table);
    const auto named = [&](std::string_view text) -> std::optional<int> {
        const std::string wanted = LowerCase(Trim(text));
        // The scan runs from the left, so the first of two equally named columns wins. A blank
        // name matches nothing.
        for (size_t c = 0; c < table.Names.size(); ++c)
            if (!wanted.empty() && LowerCase(table.Names[c]) == wanted)
                return static_cast<int>(c);
        return std::nullopt;
    };
    const auto fail = [&](std::string_view item, const std::string& why) {
        throw CommandError(PicksSpecMessage(subject, Quoted(spec), Quoted(item), why));
    };
    // "I-J" or "I", both from 1.
    const auto range = [](std::string_view text) -> std::optional<std::pair<int, int>> {
        text = Trim(text);
        // Without a dash both ends are the same text, so "7" gives 7 to 7; "-5" has an empty first
        // end and gives nothing.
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
        // The whole item is tried as a name before it is taken apart, so a column headed "5" or
        // "1-3" is found by its heading, not by its position.
        if (const auto column = named(item)) {
            picks.push_back({*column, 0, 0});
            continue;
        }
        std::string_view columnPart = item;
        std::optional<std::pair<int, int>> within;
        // Splitting at the last colon lets a column name hold colons of its own.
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
        // Places in a cell need a single column: "2-4:1" is refused, while "2-2:1" passes.
        if (within && chosen.size() != 1)
            fail(item, "числа в ячейке берутся из одного столбца");
        for (const int c : chosen)
            picks.push_back({c, within ? within->first : 0, within ? within->second : 0});
    }
    if (picks.empty())
        throw CommandError(std::string(subject) + " не указаны.");
    return picks;
}

std::string NumberPicksText(const std::vector<NumberPick>& picks) {
    std::string text;
    for (size_t i = 0; i < picks.size();) {
        size_t j = i;
        // Only whole cells in rising, adjacent columns join into a run: whole columns 0, 1, 2 and
        // then column 4 with places 1 to 5 become "1-3,5:1-5".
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

} // namespace tarvelo
