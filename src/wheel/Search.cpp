#include "wheel/Search.h"

#include "wheel/OrbitRace.h"
#include "wheel/Searcher.h"
#include "wheel/SwapWalker.h"

#include <algorithm>
#include <barrier>
#include <bit>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace tarvelo {

namespace {

NumberMask Bit(int position) {
    return NumberMask{1} << position;
}

// The walkers of orbits leave at most a third of the pool fixed. Allowing two fixed numbers
// only, 4-sets of 20 numbers stayed at 442-456 tickets in 30 s (seeds 1 and 2); with six, the
// 8 + 8 cycles and 4 fixed numbers led to 400 (the best known is 382).
int WalkerFixed(int v) {
    return std::max(2, v / 3);
}

// The walkers' threads, started once for a search and fed one round at a time: every walker gets
// the same call, the first on the coordinator's thread, and the round ends when all have
// returned. Threads started anew for every round were about 1,500 a second on four walkers.
class Crew {
  public:
    explicit Crew(const std::vector<std::unique_ptr<Searcher>>& walkers)
        : walkers_(walkers), start_(static_cast<std::ptrdiff_t>(walkers.size())),
          end_(static_cast<std::ptrdiff_t>(walkers.size())) {
        for (size_t i = 1; i < walkers_.size(); ++i)
            threads_.emplace_back([this, i] { Serve(i); });
    }
    Crew(const Crew&) = delete;
    Crew& operator=(const Crew&) = delete;
    ~Crew() {
        stop_ = true;
        start_.arrive_and_wait();
        for (std::thread& thread : threads_)
            thread.join();
    }

    // work(walker) for every walker; rethrows what one of them threw.
    void Each(const std::function<void(Searcher&)>& work) {
        work_ = &work;
        start_.arrive_and_wait();
        Do(0);
        end_.arrive_and_wait();
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
    }

  private:
    void Serve(size_t i) {
        for (;;) {
            start_.arrive_and_wait();
            if (stop_)
                return;
            Do(i);
            end_.arrive_and_wait();
        }
    }
    void Do(size_t i) {
        try {
            (*work_)(*walkers_[i]);
        } catch (...) {
            const std::lock_guard lock(failureMutex_);
            if (!failure_)
                failure_ = std::current_exception();
        }
    }

    const std::vector<std::unique_ptr<Searcher>>& walkers_;
    // Both barriers order what the coordinator wrote before a round before the walkers read
    // it, and what they wrote before it reads it.
    std::barrier<> start_;
    std::barrier<> end_;
    const std::function<void(Searcher&)>* work_ = nullptr;
    bool stop_ = false;
    std::mutex failureMutex_;
    std::exception_ptr failure_;
    std::vector<std::thread> threads_;
};

std::uint64_t WalkerSeed(std::uint64_t seed, int index) {
    return seed * 0x9E3779B97F4A7C15ULL + static_cast<std::uint64_t>(index) * 0xD1B54A32D192ED03ULL;
}

} // namespace

int SearchThreads(const CoverProblem& problem, const SearchSettings& settings) {
    const int asked = settings.Threads > 0
                          ? settings.Threads
                          : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    const auto sets = static_cast<double>(Binomial(problem.V, problem.M));
    const bool races = MakeOrbitRace(problem, 1, settings.CoverEntries) != nullptr;
    // The table of M-sets is shared; each walker holds its counts, or its race its covers.
    const double shared = races ? 0 : 8 * sets;
    const double each = races ? 10 * static_cast<double>(settings.CoverEntries) : 16 * sets;
    const double room = static_cast<double>(settings.MemoryBytes) - shared;
    const double fits = each > 0 ? std::floor(room / each) : asked;
    return std::clamp(static_cast<int>(std::min<double>(fits, asked)), 1, asked);
}

namespace {

// The walkers that swap numbers share `table`, a table of every M-set made here when one is
// needed; races need none.
std::vector<std::unique_ptr<Searcher>>
MakeWalkers(const CoverProblem& problem, const SearchSettings& settings, int threads,
            const std::chrono::steady_clock::time_point* deadline, std::optional<SetTable>& table) {
    // Every walker is a race of set covers over orbits where one fits in memory: on "4 if 5" on
    // 15 numbers two races reached the best known 40 tickets at four seeds out of four, a race
    // beside a plain walker 41-42; on 3-sets of 15 numbers in tickets of 5 two races reach the
    // best known 55, a race beside a walker of orbits stayed at 56. Otherwise every other walker
    // searches among unions of orbits, weighting the sets that stay uncovered in "t if m" wheels.
    // A round is a fixed amount of work, so that what a walker does in it never depends on the
    // clock; the clock is read between rounds only.
    const std::uint64_t work = std::max<std::uint64_t>(settings.WorkPerRound, 1);
    std::vector<std::unique_ptr<Searcher>> walkers;
    for (int i = 0; i < threads; ++i) {
        const std::uint64_t seed = WalkerSeed(settings.Seed, i);
        if (auto race = MakeOrbitRace(problem, seed, settings.CoverEntries)) {
            walkers.push_back(std::move(race));
            continue;
        }
        if (!table)
            table.emplace(problem);
        if (i % 2 == 0) {
            walkers.push_back(MakeSwapWalker(*table, seed, deadline));
            continue;
        }
        // Moving an orbit visits every set its tickets meet; where that is more than a round's
        // work ("1 if 9" on 27 numbers: 4.6 million sets a ticket) the clock would not be read
        // for seconds, and the walker stays plain.
        std::vector<Symmetry> symmetries;
        for (Symmetry& symmetry : Symmetries(problem.V, WalkerFixed(problem.V), false))
            if (static_cast<double>(symmetry.Order()) *
                    static_cast<double>(SetsMetByTicket(problem)) <=
                static_cast<double>(work))
                symmetries.push_back(std::move(symmetry));
        walkers.push_back(MakeOrbitWalker(*table, seed, deadline, std::move(symmetries)));
    }
    return walkers;
}

} // namespace

SearchResult SearchCover(const CoverProblem& problem, const SearchSettings& settings,
                         TaskControl* control, const std::vector<NumberMask>& start) {
    using Clock = std::chrono::steady_clock;
    const auto began = Clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(Clock::now() - began).count();
    };
    SearchResult result;
    const auto deadline =
        began + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(std::min(settings.Seconds, 1e6)));
    // The walkers that swap numbers share a table of every M-set; races need none.
    std::optional<SetTable> table;
    const int threads = SearchThreads(problem, settings);
    result.Threads = threads;
    const std::uint64_t work = std::max<std::uint64_t>(settings.WorkPerRound, 1);
    std::vector<std::unique_ptr<Searcher>> walkers =
        MakeWalkers(problem, settings, threads, &deadline, table);
    Crew crew(walkers);
    crew.Each([&](Searcher& walker) { walker.Start(start); });
    const std::function<void(Searcher&)> round = [&](Searcher& walker) {
        walker.Run(work, settings.Target, control);
    };
    std::vector<NumberMask> best;
    for (;;) {
        crew.Each(round);
        ++result.Rounds;
        for (const auto& walker : walkers)
            if (!walker->Best().empty() && (best.empty() || walker->Best().size() < best.size()))
                best = walker->Best();
        const double seconds = elapsed();
        if (control != nullptr) {
            control->SetProgress(
                std::min(100, static_cast<int>(100 * seconds / std::max(settings.Seconds, 1e-9))),
                100);
            if (control->Cancelled()) {
                result.Cancelled = true;
                break;
            }
        }
        if (!best.empty() && best.size() <= std::max<std::uint64_t>(settings.Target, 1))
            break;
        if (std::all_of(walkers.begin(), walkers.end(), [](const auto& w) { return w->Done(); }))
            break;
        if (seconds >= settings.Seconds)
            break;
        if (settings.MaxRounds > 0 && result.Rounds >= settings.MaxRounds)
            break;
        // A walker still working at a count already reached takes the smallest wheel and goes on
        // one ticket below it.
        for (const auto& walker : walkers)
            if (!best.empty() && walker->Count() >= best.size())
                walker->Adopt(best);
    }
    for (const auto& walker : walkers)
        result.Steps += walker->Steps();
    result.Tickets = std::move(best);
    result.Seconds = elapsed();
    return result;
}

std::vector<NumberMask> GroupedCover(const CoverProblem& p) {
    if (p.K <= 0 || p.V <= p.K)
        return {};
    const int groups = (p.V + p.K - 1) / p.K;
    // Pigeonhole: M numbers in `groups` groups put ceil(M / groups) into one of them.
    if ((p.M + groups - 1) / groups < p.T)
        return {};
    std::vector<NumberMask> tickets;
    for (int g = 0; g < groups; ++g) {
        NumberMask ticket = 0;
        for (int i = g * p.K; i < std::min(p.V, (g + 1) * p.K); ++i)
            ticket |= Bit(i);
        // The last group is filled up from the first numbers.
        for (int i = 0; std::popcount(ticket) < p.K; ++i)
            ticket |= Bit(i);
        tickets.push_back(ticket);
    }
    return tickets;
}

std::vector<NumberMask> FullCover(const CoverProblem& p) {
    const SetTable all({p.V, p.K, p.K, p.K});
    return all.masks;
}

} // namespace tarvelo
