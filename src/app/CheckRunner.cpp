#include "app/CheckRunner.h"

#include "app/Unit1_copy.h"
#include "archive/AppState.h"

namespace tarvelo {

CheckRunner::CheckRunner(TForm1& form) : QObject(&form), form_(form) {
    setObjectName(QStringLiteral("CheckRunner"));
    connect(&runner_, &TaskRunner::Progress, this, &CheckRunner::Progress);
    connect(&runner_, &TaskRunner::Finished, this, &CheckRunner::Finish);
}

bool CheckRunner::Start(CheckPreparer prepare, const CheckSettings& settings) {
    if (Running())
        return false;
    std::unique_ptr<CheckJob> prepared;
    form_.Guarded([&] { prepared = prepare(form_.State(), form_, settings); });
    if (!prepared)
        return false;
    job_ = std::move(prepared);
    return runner_.Start([job = job_](TaskControl& control) { job->Compute(control); });
}

void CheckRunner::Cancel() {
    runner_.Cancel();
}

void CheckRunner::Finish(TaskRunner::Outcome outcome) {
    emit Stopped();
    const std::shared_ptr<CheckJob> job = std::move(job_);
    bool presented = false;
    if (outcome == TaskRunner::Outcome::Failed) {
        const std::exception_ptr failure = runner_.Failure();
        form_.Guarded([&] { std::rethrow_exception(failure); });
    } else if (outcome == TaskRunner::Outcome::Cancelled) {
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
