#pragma once

#include "archive/AppState.h"

#include <span>
#include <vector>

namespace tarvelo {

class Window;

// Holm's step-down adjustment of p-values, in their given order: the i-th smallest is multiplied
// by (m - i + 1), the results made non-decreasing in that order and capped at 1. Rejecting
// where the adjusted value is at most the level keeps the chance of any false positive among
// the m checks at most the level, whatever their dependence.
std::vector<double> HolmAdjusted(std::span<const double> p);

// "Сводка проверок": every check that ended since the file was opened, with its p-value and
// that value adjusted by Holm over all of them; writes svodka.txt, Memo1 and the table.
void ShowCheckSummary(AppState& state, Window& window);

} // namespace tarvelo
