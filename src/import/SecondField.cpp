// The second field of a game: its numbers in the draws taken, checked as a draws file of its own.
#include "import/PlanRows.h"

#include "base/CommandError.h"
#include "import/Cells.h"
#include "import/Messages.h"

#include <algorithm>

namespace tarvelo::importing {

// Works in two passes, because a row can be judged only once the pool's K and N are known: the
// first reads the rows and settles both, the second checks each row against them. Entry k of the
// result belongs to window[k], which is an index into the draws, not a table row.
std::vector<std::vector<int>> TakeSecondPool(ImportPlan& plan, const ImportSettings& settings,
                                             const DrawRows& draws,
                                             const std::vector<size_t>& window) {
    if (Trim(settings.SecondNumbers).empty())
        return {};
    const SourceTable& table = plan.Table;
    try {
        plan.SecondPicks = ParseNumberPicks(settings.SecondNumbers, table, SecondPicksSubject);
    } catch (const CommandError& error) {
        throw ImportRefusal(error.what());
    }
    // A pick of a whole cell clashes with any other pick of that column. Places clash when they
    // share one: 1-5 and 5-6 do, 1-5 and 6-6 do not.
    for (const NumberPick& second : plan.SecondPicks)
        for (const NumberPick& main : plan.Picks)
            if (second.Column == main.Column &&
                (second.First == 0 || main.First == 0 ||
                 (second.First <= main.Last && main.First <= second.Last)))
                throw ImportRefusal(SecondOverlapMessage(ColumnName(table, second.Column)));
    std::vector<RowNumbers> rows;
    std::map<size_t, size_t> counts;
    for (const size_t i : window) {
        rows.push_back(NumbersOf(table, draws.Row[i], plan.SecondPicks));
        if (!rows.back().Empty && rows.back().Error.empty())
            ++counts[rows.back().Numbers.size()];
    }
    size_t most = 0;
    // Counts come in rising order and only a strictly larger tally replaces the best, so on a tie
    // the smaller count becomes K.
    for (const auto& [count, times] : counts)
        if (times > most && count > 0) {
            most = times;
            plan.SecondK = static_cast<int>(count);
        }
    if (plan.SecondK < 1)
        throw ImportRefusal(NoSecondNumbersMessage);
    if (plan.SecondK > MaxK)
        throw ImportRefusal(TooManySecondMessage(plan.SecondK));
    plan.SecondNGiven = settings.SecondN > 0;
    plan.SecondN = settings.SecondN;
    // Without a given N, the largest number in rows of the usual size serves. Values above MaxN
    // are passed over, so one stray number cannot stretch the range.
    if (!plan.SecondNGiven)
        for (const RowNumbers& row : rows)
            if (row.Error.empty() && static_cast<int>(row.Numbers.size()) == plan.SecondK)
                for (const int value : row.Numbers)
                    if (value <= MaxN)
                        plan.SecondN = std::max(plan.SecondN, value);
    if (plan.SecondNGiven && plan.SecondN > MaxN)
        throw ImportRefusal(NTooLargeMessage(plan.SecondN));
    int firstRefused = 0;
    size_t refused = 0;
    std::vector<std::vector<int>> out;
    for (size_t k = 0; k < window.size(); ++k) {
        const RowNumbers& row = rows[k];
        const std::string reason =
            row.Empty ? NoSecondNumbersReason
            : !row.Error.empty()
                ? row.Error
                : GameError(row.Numbers, plan.SecondK, plan.SecondN, plan.SecondNGiven);
        out.push_back(row.Numbers);
        if (reason.empty())
            continue;
        const int line = table.Line(static_cast<size_t>(draws.Row[window[k]]));
        plan.Refused.emplace(line, SecondReason(reason));
        ++refused;
        // Lines count from 1, so 0 means none yet. The minimum is kept because the window need not
        // follow the file's order.
        if (firstRefused == 0 || line < firstRefused)
            firstRefused = line;
    }
    if (refused > 0)
        throw ImportRefusal(RefusedRowsMessage(firstRefused, plan.Refused[firstRefused],
                                               static_cast<long long>(refused)));
    return out;
}

} // namespace tarvelo::importing
