#pragma once

namespace tarvelo {

// Whether the processor and the system let the program use these vector instructions. The C
// library has already asked the processor at start-up; asking again costs a dozen CPUID
// instructions, about 11 µs each under a hypervisor, in a process that lasts two milliseconds.
bool HasAvx512f();
bool HasAvx2();
// The POPCNT instruction: the build's baseline (x86-64) counts bits by a call to the compiler's
// library instead.
bool HasPopcnt();

} // namespace tarvelo
