#pragma once

// The order of the draws: given, from a draw id, from the dates, or refused.

#include "import/Import.h"

#include <cstdint>
#include <vector>

namespace tarvelo::importing {

// The draws (`drawRows`, rows of the table) from oldest to newest, as places among them. Throws
// ImportRefusal when the order cannot be known. A place fits in four bytes: a source has fewer
// rows than MaxSourceBytes, and a file may hold millions of draws.
std::vector<std::uint32_t> ResolveOrder(ImportPlan& plan, const ImportSettings& settings,
                                        const std::vector<int>& drawRows);

} // namespace tarvelo::importing
