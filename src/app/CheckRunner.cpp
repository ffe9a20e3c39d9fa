#include "app/CheckRunner.h"

#include "app/Unit1_copy.h"
#include "archive/AppState.h"

namespace tarvelo {

namespace {

constexpr int PollMilliseconds = 50;

} // namespace

CheckRunner::CheckRunner(TForm1& form) : QObject(&form), form_(form) {
    setObjectName(QStringLiteral("CheckRunner"));
    poll_.setInterval(PollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &CheckRunner::Poll);
}

CheckRunner::~CheckRunner() {
    if (worker_.joinable()) {
        control_->Cancel = true;
        worker_.join();
    }
}

bool CheckRunner::Start(CheckPreparer prepare, const CheckSettings& settings) {
    if (Running())
        return false;
    std::unique_ptr<CheckJob> job;
    form_.Guarded([&] { job = prepare(form_.State(), form_, settings); });
    if (!job)
        return false;
    job_ = std::move(job);
    control_ = std::make_unique<CheckControl>();
    failure_ = nullptr;
    done_ = false;
    emit Progress(0);
    worker_ = std::thread([this] {
        try {
            job_->Compute(*control_);
        } catch (...) {
            failure_ = std::current_exception();
        }
        done_ = true;
    });
    poll_.start();
    return true;
}

void CheckRunner::Cancel() {
    if (control_)
        control_->Cancel = true;
}

void CheckRunner::Poll() {
    emit Progress(control_->Percent());
    if (done_)
        Finish();
}

void CheckRunner::Finish() {
    poll_.stop();
    worker_.join();
    emit Stopped();
    const std::unique_ptr<CheckJob> job = std::move(job_);
    const bool cancelled = control_->Cancelled();
    control_.reset();
    bool presented = false;
    if (failure_) {
        const std::exception_ptr failure = failure_;
        form_.Guarded([&] { std::rethrow_exception(failure); });
    } else if (cancelled) {
        emit Progress(0);
        emit Cancelled();
    } else {
        emit Progress(100);
        presented = form_.Guarded([&] { job->Present(form_.State(), form_); });
        NoteStateChange(form_.State());
        emit form_.StateChanged();
    }
    emit Finished(presented);
}

} // namespace tarvelo
