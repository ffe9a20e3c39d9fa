/*
 * Shared steps of the significance checks: refusing to start without a loaded file, laying out the
 * result table, running a job from preparation to display, spreading indexed tasks over threads
 * and wording the verdict. RunCheck does its three stages in order on the calling thread, while
 * RunSpread shares one TaskControl among its workers for both progress and stopping.
 */
#include "significance/Check.h"

#include "archive/AppState.h"
#include "archive/Messages.h"
#include "window/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvelo {

bool CheckFileLoaded(const AppState& state, Window& window) {
    // A state with more than 200 draws is one the loader refused.
    if (state.FileLoaded == 1 && state.Archive.DrawCount <= MaxAcceptedDraws)
        return true;
    window.ShowMessage(MustOpenFileMessage);
    return false;
}

void StartTable(Window& window, int rows, std::initializer_list<TableColumn> columns) {
    // One row more than asked for, since row 0 holds the titles.
    window.GridSetRowCount(rows + 1);
    window.GridSetColCount(static_cast<int>(columns.size()));
    int column = 0;
    for (const TableColumn& c : columns) {
        window.GridSetColWidth(column, c.Width);
        window.GridSetCell(column++, 0, c.Title);
    }
}

void RunCheck(CheckPreparer prepare, AppState& state, Window& window,
              const CheckSettings& settings) {
    const std::unique_ptr<CheckJob> job = prepare(state, window, settings);
    // A null job means there is nothing to compute or present.
    if (!job)
        return;
    TaskControl control;
    job->Compute(control);
    job->Present(state, window);
}

unsigned SpreadWorkers(std::int32_t count, unsigned threads) {
    // hardware_concurrency may return 0 when it cannot tell, hence the floor of 1.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // No more workers than tasks, but at least one: 3 tasks on 8 threads give 3, 0 tasks give 1.
    return static_cast<unsigned>(std::clamp<std::int64_t>(count, 1, threads));
}

unsigned RunSpread(std::int32_t count, unsigned threads, TaskControl& control,
                   const std::function<void(std::int32_t index, unsigned worker)>& task) {
    // The same number SpreadWorkers gives for these arguments, so worker indexes stay in
    // 0..workers-1.
    const unsigned workers = SpreadWorkers(count, threads);
    std::atomic<std::int32_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&](unsigned worker) {
        try {
            for (;;) {
                if (control.Cancelled())
                    return;
                // The atomic counter hands out each index once. After a cancel the remaining
                // indexes are never run, and the return value does not show it.
                const std::int32_t index = next.fetch_add(1);
                if (index >= count)
                    return;
                task(index, worker);
                control.Step();
            }
        } catch (...) {
            // An exception leaving a thread would end the program, so the first one is kept for
            // the caller and the others are stopped before their next task.
            const std::lock_guard lock(failureLock);
            if (!failure)
                failure = std::current_exception();
            control.Cancel = true;
        }
    };
    std::vector<std::thread> pool;
    for (unsigned worker = 1; worker < workers; ++worker)
        pool.emplace_back(work, worker);
    // The calling thread is worker 0, so the pool holds one thread fewer.
    work(0);
    for (std::thread& thread : pool)
        thread.join();
    // Rethrown only after the joins, because the workers use this function's locals by reference.
    if (failure)
        std::rethrow_exception(failure);
    return workers;
}

std::string VerdictLine(double p) {
    // A p exactly at the level still counts as rare, matching "не чаще" in the text.
    if (p <= SignificanceLevel)
        return "Вывод: честная лотерея даёт такой результат редко (не чаще, чем в 5% историй), " +
               FormatP(p) + ".";
    return "Вывод: такой результат честная лотерея даёт нередко (чаще, чем в 5% историй), " +
           FormatP(p) + ".";
}

std::string ShuffledVerdictLine(double p) {
    // Same threshold as VerdictLine, but p must come from shuffles of the same draws, so the
    // wording speaks of their order only.
    if (p <= SignificanceLevel)
        return "Вывод: те же тиражи в случайном порядке дают такой результат редко (не чаще, чем в "
               "5% историй): порядок тиражей к нему что-то добавляет, " +
               FormatP(p) + ".";
    return "Вывод: порядок тиражей не добавляет к результату ничего сверх того, что дают те же "
           "тиражи в случайном порядке; о частотах чисел эта проверка не говорит, " +
           FormatP(p) + ".";
}

} // namespace tarvelo
