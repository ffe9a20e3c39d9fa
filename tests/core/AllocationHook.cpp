// Replaces the global allocation functions of the core tests to record the largest single
// request, so that a test can show memory stays bounded whatever the size of a file.
#include "core/AllocationHook.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace tarvelo::test {

std::atomic<size_t> LargestAllocation{0};

} // namespace tarvelo::test

void* operator new(size_t size) {
    size_t seen = tarvelo::test::LargestAllocation.load(std::memory_order_relaxed);
    while (size > seen && !tarvelo::test::LargestAllocation.compare_exchange_weak(seen, size))
        ;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, size_t) noexcept {
    std::free(block);
}
