#pragma once

namespace tarvelo {

// Counts of draws and exact products of two 64-bit values: C(80, 20) x C(80, 20) needs more
// than 64 bits. A compiler extension, hence the marker that keeps -Wpedantic quiet.
__extension__ using UInt128 = unsigned __int128;

} // namespace tarvelo
