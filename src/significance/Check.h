#pragma once

#include "base/PValue.h"
#include "base/TaskControl.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace tarvelo {

struct AppState;
class Window;

// How the checks that simulate histories run: how many histories, from which seed, under
// which null, on how many threads (0: one per core). The threads never change a result.
struct CheckSettings {
    static constexpr std::int32_t DefaultRuns = 1000;
    static constexpr std::int32_t MaxRuns = 100000;

    std::int32_t Runs = DefaultRuns;
    std::uint64_t Seed = 1;
    bool Shuffled = false; // the real draws in shuffled order instead of a fair lottery
    unsigned Threads = 0;
};

// A check in three steps, so that the long middle one can run away from the window: the
// preparation reads the state and says why it refuses; Compute works on its own copy of the
// draws; Present writes the report, fills Memo1 and the table and records the result, and is
// called only when Compute ran to its end, so a cancelled check leaves nothing behind.
class CheckJob {
  public:
    virtual ~CheckJob() = default;
    // Any thread; returns early, with nothing to present, once Cancel is set.
    virtual void Compute(TaskControl& control) = 0;
    // The window's thread.
    virtual void Present(AppState& state, Window& window) const = 0;
};

// Returns nothing when the check cannot run (it has shown a message or thrown CommandError).
using CheckPreparer = std::unique_ptr<CheckJob> (*)(const AppState& state, Window& window,
                                                    const CheckSettings& settings);

// The significance of the last back-test from a draw or global back-test.
std::unique_ptr<CheckJob> PrepareSignificance(const AppState& state, Window& window,
                                              const CheckSettings& settings);
// The honest replay of the forecasts, draw by draw.
std::unique_ptr<CheckJob> PrepareWalkForward(const AppState& state, Window& window,
                                             const CheckSettings& settings);
// The randomness of the history.
std::unique_ptr<CheckJob> PrepareRandomness(const AppState& state, Window& window,
                                            const CheckSettings& settings);

// All three steps on the calling thread.
void RunCheck(CheckPreparer prepare, AppState& state, Window& window,
              const CheckSettings& settings);

// Runs task(index, worker) for index 0..count-1 over `threads` threads (0: one per core),
// worker being the number (0..) of the thread that runs it; one Step per index. Stops handing
// out indices once Cancel is set. Returns the number of workers used.
unsigned RunSpread(std::int32_t count, unsigned threads, TaskControl& control,
                   const std::function<void(std::int32_t index, unsigned worker)>& task);
// How many workers RunSpread will use.
unsigned SpreadWorkers(std::int32_t count, unsigned threads);

// Whether a draws file is loaded that the checks can read; shows the message when not.
bool CheckFileLoaded(const AppState& state, Window& window);

// One column of a check's table: its title and width in pixels.
struct TableColumn {
    const char* Title;
    int Width;
};
// Sizes StringGrid1 for `rows` rows below the header row and writes the column titles.
void StartTable(Window& window, int rows, std::initializer_list<TableColumn> columns);

// The last line of a check against a fair lottery: whether a fair lottery gives such a result
// rarely (p <= SignificanceLevel) or often. It says how often chance does it, never that a
// result is "better than chance" or "explained by chance".
std::string VerdictLine(double p);
// The same against the real draws in shuffled order: that null keeps the frequencies, so the
// verdict speaks of the order of the draws alone.
std::string ShuffledVerdictLine(double p);

} // namespace tarvelo
