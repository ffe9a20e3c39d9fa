#include "app/OddsRunner.h"

#include "app/Unit1_copy.h"
#include "archive/AppState.h"
#include "commands/PopularitySource.h"
#include "tickets/Messages.h"

#include <QProgressDialog>
#include <QTimer>

#include <climits>

namespace tarvelo {

namespace {

// Chances found within this time show no window at all: most sets take a few milliseconds.
constexpr int WindowDelayMilliseconds = 1000;

} // namespace

OddsRunner::OddsRunner(TForm1& form) : QObject(&form), form_(form), delay_(new QTimer(this)) {
    setObjectName(QStringLiteral("OddsRunner"));
    delay_->setSingleShot(true);
    delay_->setInterval(WindowDelayMilliseconds);
    connect(delay_, &QTimer::timeout, this, &OddsRunner::ShowWindow);
    connect(&runner_, &TaskRunner::Progress, this, [this](int percent) {
        if (window_)
            window_->setValue(percent);
        emit Progress(percent);
    });
    connect(&runner_, &TaskRunner::Finished, this, &OddsRunner::Finish);
}

// The runner, a member, stops and waits for the worker before the timer goes; the progress
// window is the main window's child and goes with it.
OddsRunner::~OddsRunner() = default;

bool OddsRunner::Start(const TicketsOptions& options) {
    if (Running()) {
        ShowWindow();
        return false;
    }
    std::optional<TicketsOddsJob> prepared;
    const bool read = form_.Guarded([&] {
        // A history's model is fitted here, before the work goes to the worker.
        TicketsOptions resolved = options;
        ResolvePopularity(resolved);
        prepared = PrepareTicketsOdds(form_, resolved);
    });
    if (!prepared) {
        NotStarted(read, options);
        return false;
    }
    job_ = std::make_shared<TicketsOddsJob>(std::move(*prepared));
    runner_.Start([job = job_](TaskControl& control) {
        ComputeTicketsOddsJob(*job, [&control](int percent) {
            control.SetProgress(percent, 100);
            return !control.Cancelled();
        });
    });
    delay_->start();
    return true;
}

bool OddsRunner::StartCheck(const TicketsOptions& options) {
    if (Running()) {
        ShowWindow();
        return false;
    }
    std::optional<TicketsCheckJob> prepared;
    const bool read = form_.Guarded([&] {
        TicketsOptions resolved = options;
        ResolvePopularity(resolved);
        prepared = PrepareTicketsCheck(form_.State(), form_, resolved);
    });
    if (!prepared) {
        NotStarted(read, options);
        return false;
    }
    checkJob_ = std::make_shared<TicketsCheckJob>(std::move(*prepared));
    runner_.Start([job = checkJob_](TaskControl& control) {
        ComputeTicketsCheckJob(*job, [&control](int percent) {
            control.SetProgress(percent, 100);
            return !control.Cancelled();
        });
    });
    delay_->start();
    return true;
}

void OddsRunner::NotStarted(bool read, const TicketsOptions& options) {
    if (!read && options.TypedTickets && form_.TicketsRefused)
        form_.TicketsRefused();
    // Refused, or no tickets file chosen: ended, like every command run from the window.
    NoteStateChange(form_.State());
    emit form_.StateChanged();
}

void OddsRunner::Cancel() {
    runner_.Cancel();
}

void OddsRunner::ShowWindow() {
    if (!Running())
        return;
    const QString what = checkJob_ ? QStringLiteral("Проверка билетов по открытым тиражам…")
                                   : QStringLiteral("Расчёт шансов билетов…");
    if (!window_) {
        window_ = new QProgressDialog(what, QStringLiteral("Прервать"), 0, 100, &form_);
        window_->setObjectName(QStringLiteral("OddsProgress"));
        window_->setWindowTitle(QStringLiteral("Билеты"));
        window_->setWindowModality(Qt::NonModal);
        window_->setAutoClose(false);
        window_->setAutoReset(false);
        // Without this the dialog would show itself on its own clock, even after the end.
        window_->setMinimumDuration(INT_MAX);
        connect(window_, &QProgressDialog::canceled, this, &OddsRunner::Cancel);
    }
    window_->setLabelText(what);
    if (!window_->isVisible())
        window_->reset();
    window_->show();
    window_->raise();
}

void OddsRunner::Finish(TaskRunner::Outcome outcome) {
    delay_->stop();
    if (window_)
        window_->hide();
    const std::shared_ptr<TicketsOddsJob> job = std::move(job_);
    const std::shared_ptr<TicketsCheckJob> check = std::move(checkJob_);
    bool presented = false;
    if (outcome == TaskRunner::Outcome::Cancelled) {
        form_.ShowError(
            QString::fromUtf8(check ? TicketsCheckCancelledMessage : OddsCancelledMessage));
    } else if (outcome == TaskRunner::Outcome::Failed) {
        const std::exception_ptr failure = runner_.Failure();
        form_.Guarded([&] { std::rethrow_exception(failure); });
    } else if (check) {
        presented = form_.Guarded([&] { PresentTicketsCheck(form_.State(), form_, *check); });
    } else {
        presented = form_.Guarded([&] { PresentTicketsOdds(form_, *job); });
    }
    // Like every command of the table, whether or not it ended well: views that follow the
    // state catch up.
    NoteStateChange(form_.State());
    emit form_.StateChanged();
    emit Finished(presented);
}

} // namespace tarvelo
