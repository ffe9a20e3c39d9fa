#pragma once

#include "wheel/Searcher.h"

#include <cstdint>
#include <memory>

namespace tarvelo {

// A race of set covers over orbits (the class comment in OrbitRace.cpp says how), whose covers
// hold at most `maxEntries` (column, row) pairs together and half of it each; nothing where no
// symmetry's cover fits.
std::unique_ptr<Searcher> MakeOrbitRace(const CoverProblem& problem, std::uint64_t seed,
                                        std::uint64_t maxEntries);

} // namespace tarvelo
