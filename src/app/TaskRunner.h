#pragma once

// The one way the windows run long work away from their thread, in the manner of Qt's thread
// examples: Start hands the work to a worker, Progress reports how far it got (from the work's
// own TaskControl), Cancel asks it to stop, and Finished says how it ended. The checks, the
// chances of tickets and the wheel all run on it.

#include "base/TaskControl.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace tarvelo {

class TaskRunner : public QObject {
    Q_OBJECT

  public:
    enum class Outcome {
        Completed, // the work returned without being asked to stop
        Cancelled, // Cancel was asked: whatever the work left is partial
        Failed     // the work threw; Failure() holds the exception
    };
    Q_ENUM(Outcome)

    explicit TaskRunner(QObject* parent = nullptr);
    // Asks the work to stop and waits for it: the work must own what it uses.
    ~TaskRunner() override;

    bool Running() const { return worker_.joinable(); }

    // Runs `work` on a worker thread with a fresh control; false (and nothing runs) while
    // another work runs. What the work captures lives until it has ended.
    bool Start(std::function<void(TaskControl&)> work);
    void Cancel();

    // During Finished(Failed): what the work threw.
    std::exception_ptr Failure() const { return failure_; }

  signals:
    // 0..100, on the window's thread; 0 when the work starts.
    void Progress(int percent);
    // On the window's thread, once the worker has stopped; a slot may start the next work.
    void Finished(tarvelo::TaskRunner::Outcome outcome);

  private:
    void Poll();

    QTimer poll_;
    std::function<void(TaskControl&)> work_;
    std::unique_ptr<TaskControl> control_;
    std::thread worker_;
    std::atomic<bool> done_{false};
    std::exception_ptr failure_;
};

} // namespace tarvelo
