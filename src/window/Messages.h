#pragma once

// The texts this layer shows to the user.

namespace tarvelo {

inline constexpr const char* OutOfMemoryMessage = "Недостаточно памяти.";

} // namespace tarvelo
