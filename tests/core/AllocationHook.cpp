// Replaces the global allocation functions of the core tests to record the largest single
// request, so that a test can show memory stays bounded whatever the size of a file.
#include "core/AllocationHook.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace tarvelo::test {

std::atomic<size_t> LargestAllocation{0};

} // namespace tarvelo::test

namespace {

void* Allocate(size_t size) noexcept {
    size_t seen = tarvelo::test::LargestAllocation.load(std::memory_order_relaxed);
    while (size > seen && !tarvelo::test::LargestAllocation.compare_exchange_weak(seen, size))
        ;
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

void* operator new(size_t size) {
    if (void* block = Allocate(size))
        return block;
    throw std::bad_alloc();
}

// The library's own nothrow form would pair its allocator with the free() below, which the
// sanitizers report as a mismatch (std::stable_sort's buffer takes this path).
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, size_t) noexcept {
    std::free(block);
}
