#include "wheel/Combinations.h"
#include "wheel/Searcher.h"
#include "wheel/SwapWalker.h"
#include "wheel/Wheel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <utility>
#include <vector>

namespace tarvelo::test {
namespace {

// A call that never returns cannot be stopped from the test: the run is ended at once so that
// the suite fails instead of waiting for it.
template <typename F> void WithinSeconds(int seconds, const char* what, F&& f) {
    auto call = std::async(std::launch::async, std::forward<F>(f));
    if (call.wait_for(std::chrono::seconds(seconds)) == std::future_status::timeout) {
        std::fprintf(stderr, "%s did not return within %d s\n", what, seconds);
        std::fflush(stderr);
        std::_Exit(EXIT_FAILURE);
    }
    call.get();
}

// A walker of orbits adopting a smaller wheel drops orbits until it is below it; past its
// deadline it drops none, and must give up instead of trying again for ever. "3 if 8" by
// tickets of 6 on 25 numbers: a ticket meets enough sets for the walker to watch the clock.
TEST(WheelWalkerTest, AnOrbitWalkerPastItsDeadlineAdoptsWithoutHanging) {
    const CoverProblem p{25, 6, 3, 8};
    const SetTable table(p);
    const std::uint64_t work = 2'000'000;
    std::vector<Symmetry> symmetries;
    for (Symmetry& symmetry : Symmetries(p.V, 8, false))
        if (static_cast<std::uint64_t>(symmetry.Order()) * SetsMetByTicket(p) <= work)
            symmetries.push_back(std::move(symmetry));
    ASSERT_FALSE(symmetries.empty());
    auto deadline = std::chrono::steady_clock::time_point::max();
    const auto walker = MakeOrbitWalker(table, 2, &deadline, std::move(symmetries));
    walker->Start({});
    // A few orbits of the greedy start, far from a whole wheel.
    walker->Run(work, 0, nullptr);
    const size_t held = walker->Count();
    ASSERT_GT(held, 0u);
    ASSERT_TRUE(walker->Best().empty());

    deadline = std::chrono::steady_clock::now();
    const std::vector<NumberMask> smaller(1, FirstCombination(p.K));
    WithinSeconds(10, "Adopt", [&] { walker->Adopt(smaller); });
    EXPECT_EQ(walker->Count(), held);
    EXPECT_EQ(walker->Best(), smaller);
    // And the round after it ends at once, leaving the wheel as it is.
    WithinSeconds(10, "Run", [&] { walker->Run(work, 0, nullptr); });
    EXPECT_EQ(walker->Count(), held);
}

} // namespace
} // namespace tarvelo::test
