#pragma once

#include "forecast/Messages.h"

#include <cstdint>
#include <span>
#include <vector>

namespace tarvelo {

struct AppState;
class Window;

// Keeps the first occurrence of every number, in order, and drops every later one.
std::vector<std::int32_t> WithoutRepeats(std::span<const std::int32_t> numbers);

// «Комбинация»: the three global back-tests in turn, their forecasts and the last draw merged.
void Button13Click(AppState& state, Window& window);

} // namespace tarvelo
