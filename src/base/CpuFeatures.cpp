#include "base/CpuFeatures.h"

#if __has_include(<sys/platform/x86.h>)
// A C header: its functions return _Bool, which clang does not take in C++.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool
#define TARVELO_CPU_ACTIVE(glibcName, gccName) CPU_FEATURE_ACTIVE(glibcName)
#else
#define TARVELO_CPU_ACTIVE(glibcName, gccName)                                                     \
    (__builtin_cpu_init(), __builtin_cpu_supports(gccName))
#endif

namespace tarvelo {

bool HasAvx512f() {
    return TARVELO_CPU_ACTIVE(AVX512F, "avx512f");
}

bool HasAvx2() {
    return TARVELO_CPU_ACTIVE(AVX2, "avx2");
}

bool HasPopcnt() {
    return TARVELO_CPU_ACTIVE(POPCNT, "popcnt");
}

} // namespace tarvelo
