#pragma once

#include "wheel/Searcher.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace tarvelo {

// A walker that swaps numbers of tickets (the class comment in SwapWalker.cpp says how).
// `deadline` is looked at only where one ticket meets a great many sets (see SetDeadline).
std::unique_ptr<Searcher> MakeSwapWalker(const SetTable& table, std::uint64_t seed,
                                         const std::chrono::steady_clock::time_point* deadline);
// The same keeping its wheel a union of orbits of one of `symmetries`, picked anew at each fresh
// start, and weighting the sets that stay uncovered in "t if m" wheels.
std::unique_ptr<Searcher> MakeOrbitWalker(const SetTable& table, std::uint64_t seed,
                                          const std::chrono::steady_clock::time_point* deadline,
                                          std::vector<Symmetry> symmetries);

} // namespace tarvelo
