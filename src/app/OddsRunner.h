#pragma once

// "Шансы билетов" and "Проверить билеты" on the window's TaskRunner: the game and the tickets are
// read on the window's thread, the chances (or the check over the loaded draws) computed on the
// worker while every window stays usable, and the report (shansy.txt, bilety.txt), the text pane
// and the table written only when the computation ran to its end.
// A computation that lasts shows a small window with its progress and "Прервать"; it is not
// modal, so that the player may read and work on meanwhile.

#include "app/TaskRunner.h"
#include "tickets/TicketsCommands.h"

#include <QObject>

#include <memory>
#include <optional>

class QProgressDialog;
class QTimer;

namespace tarvelo {

class TForm1;

class OddsRunner : public QObject {
    Q_OBJECT

  public:
    explicit OddsRunner(TForm1& form);
    ~OddsRunner() override;

    bool Running() const { return runner_.Running(); }

    // Prepares the chances of the tickets `options` name (a refusal shows its error; the
    // file dialog may ask for the tickets) and starts them; false when nothing started. While
    // chances run, another request only brings their progress window up.
    bool Start(const TicketsOptions& options);
    // The same for the check of the tickets over the loaded draws.
    bool StartCheck(const TicketsOptions& options);
    void Cancel();

    // The progress window, once it has been shown (for tests).
    QProgressDialog* ProgressWindow() const { return window_; }

  signals:
    // 0..100 as the computation goes, on the window's thread.
    void Progress(int percent);
    // The computation has ended: presented, or cancelled or failed with nothing written. After
    // the main window's StateChanged.
    void Finished(bool presented);

  private:
    void ShowWindow();
    void Finish(TaskRunner::Outcome outcome);
    // What both do when nothing was started: a refusal of typed tickets shows their line.
    void NotStarted(bool read, const TicketsOptions& options);

    TForm1& form_;
    QTimer* delay_;
    QProgressDialog* window_ = nullptr;
    std::shared_ptr<TicketsOddsJob> job_;
    std::shared_ptr<TicketsCheckJob> checkJob_; // the one of the two that runs
    TaskRunner runner_;
};

} // namespace tarvelo
