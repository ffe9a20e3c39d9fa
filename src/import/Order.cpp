/*
 * Puts the draws in order of age by permuting their places in drawRows, and records in the plan
 * which order was used and a text saying why. An order given in the settings wins; otherwise a
 * draw id column decides, then the dates, and with neither the import is refused. Date keys and
 * the permutation share the same index, the place in drawRows. The plan's columns and date format
 * must be settled before this runs.
 */
#include "import/Order.h"

#include "archive/AppState.h"
#include "base/CommandError.h"
#include "base/Integer.h"
#include "import/Cells.h"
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

#include "import/ColumnGuess.h"
#include "import/Dates.h"
#include "import/ImportChoices.h"

namespace tarvelo {

using namespace importing;

std::optional<DrawOrder> ParseDrawOrder(std::string_view text) {
    return ChoiceByKey<DrawOrder>(OrderChoices, text);
}

namespace importing {

namespace {

// The date (and time) of every draw row as one key; an undated row is among the oldest
// (ReadDateColumn allows no other).
std::vector<std::int64_t> DateKeys(const ImportPlan& plan, const std::vector<int>& drawRows) {
    std::vector<std::int64_t> keys;
    for (const int r : drawRows) {
        const std::string_view date = CellOf(plan.Table, r, plan.DateColumn);
        // The parse results are used unchecked, so each filled date cell, and each time cell when
        // there is a time column, must already be known to parse.
        std::int64_t key = BlankCell(date) ? 0 : *ParseDate(date, *plan.Dates);
        if (plan.TimeColumn >= 0)
            key += *ParseTime(CellOf(plan.Table, r, plan.TimeColumn));
        keys.push_back(key);
    }
    return keys;
}

void SortByDate(std::vector<std::uint32_t>& chronological, const std::vector<std::int64_t>& keys) {
    // Draws of one day without a time keep the file's own direction.
    size_t up = 0, down = 0;
    // Rises and falls between neighbouring rows vote on the file's direction; equal dates do not
    // vote. Keys 5, 5, 4, 3, 6 give one rise and two falls, so the file counts as newest first and
    // the two 5s swap: the result is 3, 2, 1, 0, 4.
    for (size_t i = 1; i < keys.size(); ++i) {
        up += keys[i] > keys[i - 1];
        down += keys[i] < keys[i - 1];
    }
    const bool forward = up >= down;
    // The index breaks ties, so a plain sort keeps the order stable.
    std::sort(chronological.begin(), chronological.end(), [&](std::uint32_t a, std::uint32_t b) {
        if (keys[a] != keys[b])
            return keys[a] < keys[b];
        return forward ? a < b : a > b;
    });
}

// The direction the dates show, found without being asked for.
void OrderByDates(ImportPlan& plan, const std::vector<std::int64_t>& keys,
                  const std::string& dateName, std::vector<std::uint32_t>& chronological) {
    // This test must come first: equal keys also count as sorted, and the guess would then be
    // reported as an order the dates prove.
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
        // The reversal also flips draws that share a date, so the lower row counts as the older
        // one: keys 3, 2, 2, 1 give places 3, 2, 1, 0.
        std::reverse(chronological.begin(), chronological.end());
    } else {
        plan.Order = DrawOrder::ByDate;
        plan.OrderText = "строки идут не по порядку: упорядочены по дате (" + dateName + ")";
        SortByDate(chronological, keys);
    }
}

} // namespace

std::vector<std::uint32_t> ResolveOrder(ImportPlan& plan, const ImportSettings& settings,
                                        const std::vector<int>& drawRows) {
    const SourceTable& table = plan.Table;
    // Built before the order is chosen, so the date cells are parsed even when the settings fix
    // the order.
    const std::vector<std::int64_t> keys =
        plan.DateColumn >= 0 ? DateKeys(plan, drawRows) : std::vector<std::int64_t>{};
    const std::string dateName = plan.DateColumn >= 0 ? ColumnName(table, plan.DateColumn) + ", " +
                                                            DateFormatName(*plan.Dates)
                                                      : "";

    std::vector<std::uint32_t> chronological(drawRows.size());
    std::iota(chronological.begin(), chronological.end(), std::uint32_t{0});
    // A given direction is taken as it is, without comparing it with the ids or dates.
    switch (settings.Order) {
    case DrawOrder::OldestFirst:
        plan.Order = DrawOrder::OldestFirst;
        plan.OrderText = "от старых к новым, как задано";
        return chronological;
    case DrawOrder::NewestFirst:
        plan.Order = DrawOrder::NewestFirst;
        plan.OrderText = "от новых к старым, как задано";
        std::reverse(chronological.begin(), chronological.end());
        return chronological;
    case DrawOrder::ByDate:
        // Without a date column there are no keys, and the sort would index an empty vector.
        if (plan.DateColumn < 0)
            throw ImportRefusal(NoDateForOrderMessage);
        plan.Order = DrawOrder::ByDate;
        plan.OrderText = "по дате (" + dateName + "), как задано";
        SortByDate(chronological, keys);
        return chronological;
    case DrawOrder::Auto:
        break;
    }
    // Fewer than two draws have no direction to find, so a lone draw passes even without an id or
    // a date.
    if (drawRows.size() < 2) {
        plan.Order = DrawOrder::OldestFirst;
        plan.OrderText = "один тираж";
        return chronological;
    }
    if (plan.IdColumn >= 0) {
        // The result is used unchecked: an id column in the plan must already be known to run
        // steadily through these rows. It outranks the dates when both exist.
        const bool up = *RunsSteadily(table, drawRows, plan.IdColumn);
        plan.Order = up ? DrawOrder::OldestFirst : DrawOrder::NewestFirst;
        plan.OrderText = std::string(up ? "от старых к новым" : "от новых к старым") +
                         " по номеру тиража (" + ColumnName(table, plan.IdColumn) + ")";
        if (!up)
            std::reverse(chronological.begin(), chronological.end());
        return chronological;
    }
    if (plan.DateColumn >= 0) {
        OrderByDates(plan, keys, dateName, chronological);
        return chronological;
    }
    throw ImportRefusal(NoOrderMessage);
}

} // namespace importing

} // namespace tarvelo
