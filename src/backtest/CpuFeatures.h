#pragma once

namespace tarvelo {

// Whether the processor and the system let the program use these vector instructions. The C
// library has already asked the processor at start-up; asking again costs a dozen CPUID
// instructions, about 11 µs each under a hypervisor, in a process that lasts two milliseconds.
bool HasAvx512f();
bool HasAvx2();

} // namespace tarvelo
