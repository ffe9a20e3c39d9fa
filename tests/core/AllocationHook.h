#pragma once

#include <atomic>
#include <cstddef>

namespace tarvelo::test {

// The largest single request to operator new since it was last set to 0.
extern std::atomic<size_t> LargestAllocation;

} // namespace tarvelo::test
