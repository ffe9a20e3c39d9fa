#pragma once

#include "archive/AppState.h"

#include <random>

namespace tarvelo {

// Replaces the numbers of rows 1..DrawCount by fair draws of K different numbers of 1..N; draw
// numbers and everything else stay.
void FillFairDraws(DrawArchive& archive, std::mt19937_64& generator);

// Puts the numbers of rows 1..DrawCount in a uniformly random order of rows, keeping each row's
// draw number where it is: the real frequencies, in an order that carries no information.
void ShuffleDraws(DrawArchive& archive, std::mt19937_64& generator);

} // namespace tarvelo
