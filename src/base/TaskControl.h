#pragma once

#include <atomic>
#include <cstdint>

namespace tarvelo {

// What the thread that runs a long task (a check, the chances of tickets, a wheel) and the one
// that shows it share: the request to stop and the progress made so far. The task counts its
// own work, so that the progress follows the work rather than the clock.
struct TaskControl {
    std::atomic<bool> Cancel{false};
    std::atomic<std::int64_t> Done{0};
    std::atomic<std::int64_t> Total{0};

    bool Cancelled() const { return Cancel.load(std::memory_order_relaxed); }
    void Step() { Done.fetch_add(1, std::memory_order_relaxed); }
    void SetProgress(std::int64_t done, std::int64_t total) {
        Total.store(total, std::memory_order_relaxed);
        Done.store(done, std::memory_order_relaxed);
    }
    // 0..100
    int Percent() const;
};

} // namespace tarvelo
