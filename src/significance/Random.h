#pragma once

#include "archive/AppState.h"

#include <cstdint>
#include <random>

namespace tarvelo {

// Simulated histories must come out the same on every machine, library and thread count, so
// everything random here rests on std::mt19937_64, whose output the standard fixes, and on
// methods written down below rather than the library's distributions, whose output it does not.

// The generator of run `run` of a check with seed `seed`: independent of which thread runs it
// and of the runs before it.
std::mt19937_64 RunGenerator(std::uint64_t seed, std::uint64_t run);

// A uniform integer in 0..bound-1 (bound >= 1), by rejection of the uneven remainder.
std::uint64_t UniformBelow(std::mt19937_64& generator, std::uint64_t bound);

// Replaces the numbers of rows 1..DrawCount by fair draws of K different numbers of 1..N; draw
// numbers and everything else stay.
void FillFairDraws(DrawArchive& archive, std::mt19937_64& generator);

// Puts the numbers of rows 1..DrawCount in a uniformly random order of rows, keeping each row's
// draw number where it is: the real frequencies, in an order that carries no information.
void ShuffleDraws(DrawArchive& archive, std::mt19937_64& generator);

} // namespace tarvelo
