#pragma once

// Every text of this layer that the user sees, in one place, so that its wording is found and
// reviewed here.

namespace tarvelo {

inline constexpr const char* OutOfMemoryMessage = "Недостаточно памяти.";

} // namespace tarvelo
