#pragma once

// Which columns hold what: the main numbers from the header's names, from one cell of several
// numbers or from adjacent columns of small distinct integers; a draw id.

#include "import/Cells.h"
#include "import/Import.h"

#include <optional>
#include <vector>

namespace tarvelo::importing {

bool IsBonusColumn(const SourceTable& table, int column);
bool AllIntegers(const SourceTable& table, TableRows rows, int column);

// A column of integers that run steadily one way: a draw id. True: upwards.
std::optional<bool> RunsSteadily(const SourceTable& table, TableRows rows, int column);

// Columns named with a number word and a running index 1..K; empty when there are none.
std::vector<NumberPick> PicksFromNames(const SourceTable& table);
// One cell with several numbers in every row; nullopt when there is none. Throws ImportRefusal
// when the choice is not clear.
std::optional<std::vector<NumberPick>> PicksFromCell(const SourceTable& table);
// Adjacent columns of small integers, distinct within every row; empty when there are none.
std::vector<NumberPick> PicksFromData(const SourceTable& table);

} // namespace tarvelo::importing
