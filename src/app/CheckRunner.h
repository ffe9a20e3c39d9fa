#pragma once

// Runs one check at a time on the window's TaskRunner: Start prepares the check on the window's
// thread and computes it on the worker, Progress reports how far it got, Cancel asks it to stop,
// and Finished says that it ended. Only a check that ran to its end presents its result (report,
// text pane, table) and changes the state.

#include "app/TaskRunner.h"
#include "significance/Check.h"

#include <QObject>

namespace tarvelo {

class TForm1;

class CheckRunner : public QObject {
    Q_OBJECT

  public:
    explicit CheckRunner(TForm1& form);

    bool Running() const { return runner_.Running(); }

    // Prepares the check with `settings` (a refusal shows its message or error and nothing
    // starts); returns whether it started.
    bool Start(CheckPreparer prepare, const CheckSettings& settings);
    void Cancel();

  signals:
    // 0..100, on the window's thread.
    void Progress(int percent);
    // The worker has stopped; what it computed is shown next.
    void Stopped();
    // The check was cancelled: nothing is shown (after Progress(0), before Finished).
    void Cancelled();
    // The check has ended: presented, or cancelled or failed with nothing shown. On the window's
    // thread, after the main window's StateChanged when the check presented.
    void Finished(bool presented);

  private:
    void Finish(TaskRunner::Outcome outcome);

    TForm1& form_;
    // The check being computed: the worker's until it ends, then presented from here.
    std::shared_ptr<CheckJob> job_;
    TaskRunner runner_;
};

} // namespace tarvelo
