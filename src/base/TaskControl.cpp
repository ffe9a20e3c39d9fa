/*
 * Turns the shared work counters into a whole percentage, which is 0 until a positive total has
 * been set.
 */
#include "base/TaskControl.h"

#include <algorithm>

namespace tarvelo {

int TaskControl::Percent() const {
    const std::int64_t total = Total.load(std::memory_order_relaxed);
    if (total <= 0)
        return 0;
    const std::int64_t done =
        std::clamp<std::int64_t>(Done.load(std::memory_order_relaxed), 0, total);
    return static_cast<int>(done * 100 / total);
}

} // namespace tarvelo
