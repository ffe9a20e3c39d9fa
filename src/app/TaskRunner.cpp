#include "app/TaskRunner.h"

namespace tarvelo {

namespace {

// Often enough for a progress bar to move smoothly, rarely enough to cost nothing.
constexpr int PollMilliseconds = 50;

} // namespace

TaskRunner::TaskRunner(QObject* parent) : QObject(parent) {
    poll_.setInterval(PollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &TaskRunner::Poll);
}

TaskRunner::~TaskRunner() {
    if (worker_.joinable()) {
        control_->Cancel = true;
        worker_.join();
    }
}

bool TaskRunner::Start(std::function<void(TaskControl&)> work) {
    if (Running() || !work)
        return false;
    work_ = std::move(work);
    control_ = std::make_unique<TaskControl>();
    failure_ = nullptr;
    done_ = false;
    emit Progress(0);
    worker_ = std::thread([this] {
        try {
            work_(*control_);
        } catch (...) {
            failure_ = std::current_exception();
        }
        done_.store(true, std::memory_order_release);
        // The end is told at once rather than at the next poll: most work takes milliseconds.
        // Queued to the runner's thread, and dropped should the runner be gone.
        QMetaObject::invokeMethod(this, &TaskRunner::Poll, Qt::QueuedConnection);
    });
    poll_.start();
    return true;
}

void TaskRunner::Cancel() {
    if (Running())
        control_->Cancel = true;
}

void TaskRunner::Poll() {
    // The timer and the worker's word of its end may both come for one end.
    if (!Running())
        return;
    emit Progress(control_->Percent());
    if (!done_.load(std::memory_order_acquire))
        return;
    poll_.stop();
    worker_.join();
    // A stop that was asked for is a cancel even when the work ended by throwing: stopping is
    // how some work says it was cancelled.
    const Outcome outcome = control_->Cancelled() ? Outcome::Cancelled
                            : failure_            ? Outcome::Failed
                                                  : Outcome::Completed;
    // What the work captured goes now, before a slot starts the next work.
    work_ = nullptr;
    emit Finished(outcome);
    if (!Running())
        failure_ = nullptr;
}

} // namespace tarvelo
