#include "app/TaskRunner.h"
#include "base/CommandError.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

namespace tarvelo::test {
namespace {

using Outcome = TaskRunner::Outcome;

// Until the runner asks it to stop, with a ceiling so that a fault ends the test, not the run.
void WaitForCancel(const TaskControl& control) {
    for (int i = 0; i < 10000 && !control.Cancelled(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

Outcome RunToTheEnd(TaskRunner& runner) {
    QSignalSpy finished(&runner, &TaskRunner::Finished);
    EXPECT_TRUE(finished.wait(10000));
    EXPECT_FALSE(runner.Running());
    return finished.isEmpty() ? Outcome::Failed : finished.at(0).at(0).value<Outcome>();
}

TEST(TaskRunnerTest, SaysHowTheWorkEnded) {
    struct Case {
        const char* name;
        std::function<void(TaskControl&)> work;
        bool cancel;
        Outcome outcome;
    };
    const Case cases[] = {
        {"returns", [](TaskControl&) {}, false, Outcome::Completed},
        {"throws", [](TaskControl&) { throw CommandError("сбой"); }, false, Outcome::Failed},
        {"stops when asked", [](TaskControl& c) { WaitForCancel(c); }, true, Outcome::Cancelled},
        // Some work says that it stopped by throwing: that is a cancel, not a failure.
        {"throws when asked",
         [](TaskControl& c) {
             WaitForCancel(c);
             throw CommandError("прервано");
         },
         true, Outcome::Cancelled},
    };
    for (const Case& c : cases) {
        TaskRunner runner;
        ASSERT_TRUE(runner.Start(c.work)) << c.name;
        EXPECT_TRUE(runner.Running());
        if (c.cancel)
            runner.Cancel();
        QSignalSpy finished(&runner, &TaskRunner::Finished);
        ASSERT_TRUE(finished.wait(10000)) << c.name;
        EXPECT_EQ(finished.at(0).at(0).value<Outcome>(), c.outcome) << c.name;
        EXPECT_FALSE(runner.Running());
    }
    // The failure's own exception reaches the window's handler.
    TaskRunner runner;
    std::string what;
    QObject::connect(&runner, &TaskRunner::Finished, [&](Outcome) {
        try {
            std::rethrow_exception(runner.Failure());
        } catch (const CommandError& error) {
            what = error.what();
        }
    });
    runner.Start([](TaskControl&) { throw CommandError("сбой"); });
    RunToTheEnd(runner);
    EXPECT_EQ(what, "сбой");
}

TEST(TaskRunnerTest, ProgressIsWhatTheWorkCountedAndOneWorkRunsAtATime) {
    TaskRunner runner;
    QSignalSpy progress(&runner, &TaskRunner::Progress);
    ASSERT_TRUE(runner.Start([](TaskControl& c) {
        c.SetProgress(3, 4);
        WaitForCancel(c);
    }));
    EXPECT_FALSE(runner.Start([](TaskControl&) {}));
    const auto seen = [&](int percent) {
        for (const QList<QVariant>& report : progress)
            if (report.at(0).toInt() == percent)
                return true;
        return false;
    };
    while (!seen(75))
        ASSERT_TRUE(progress.wait(10000));
    EXPECT_EQ(progress.at(0).at(0).toInt(), 0);
    runner.Cancel();
    EXPECT_EQ(RunToTheEnd(runner), Outcome::Cancelled);

    // A slot of Finished may start the next work, with a fresh control.
    int runs = 0;
    QObject::connect(&runner, &TaskRunner::Finished, [&](Outcome outcome) {
        EXPECT_EQ(outcome, Outcome::Completed);
        if (++runs < 2) {
            EXPECT_TRUE(runner.Start([](TaskControl& c) { EXPECT_FALSE(c.Cancelled()); }));
        }
    });
    QSignalSpy finished(&runner, &TaskRunner::Finished);
    ASSERT_TRUE(runner.Start([](TaskControl&) {}));
    while (finished.size() < 2)
        ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(runner.Running());
    EXPECT_EQ(runs, 2);
}

// A window closed while its work runs: the work is asked to stop and waited for, and what it
// captured lives until it has ended.
TEST(TaskRunnerTest, ARunnerDestroyedMidWayCancelsAndWaits) {
    auto ended = std::make_shared<std::atomic<bool>>(false);
    {
        TaskRunner runner;
        ASSERT_TRUE(runner.Start([ended](TaskControl& c) {
            WaitForCancel(c);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            *ended = true;
        }));
    }
    EXPECT_TRUE(*ended);
    EXPECT_EQ(ended.use_count(), 1);
}

} // namespace
} // namespace tarvelo::test
