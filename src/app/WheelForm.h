#pragma once

#include "app/SecondaryForm.h"
#include "app/TaskRunner.h"
#include "wheel/WheelCommands.h"

#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tarvelo {

// "Билеты" / "Колесо…": turns a pool of numbers (typed, or taken from the loaded draws' last
// combination forecast or back-test forecast) into a proven wheel. The search runs on a worker
// thread with progress and cancel; the report (kolesa.txt) and the tickets are shown, and the
// tickets are saved as a tickets file of the chosen game, ready for "Шансы билетов". The main
// window stays usable meanwhile, so that a forecast can be made and taken while the window is up.
class WheelForm : public SecondaryForm {
    Q_OBJECT

  public:
    explicit WheelForm(TForm1& form1);

    QLineEdit* PoolEdit;
    QPushButton* CombinationButton;
    QPushButton* ForecastButton;
    QSpinBox* KSpin;
    QSpinBox* TSpin;
    QSpinBox* MSpin;
    QCheckBox* FullBox;
    QLineEdit* KeysEdit;
    QLineEdit* SecondEdit; // the game's second-pool numbers to go round the tickets; blank: all
    QLabel* SizeLabel;     // how many tickets the wheel asked for takes, and their price
    QSpinBox* SecondsSpin;
    QLabel* GameLabel;
    QPushButton* BuildButton;
    QPushButton* CancelButton;
    QProgressBar* Progress;
    QPlainTextEdit* ReportText;
    QTableWidget* TicketsTable;
    QLineEdit* FileEdit;
    QPushButton* BrowseButton;
    QPushButton* SaveButton;
    QPushButton* OddsButton;
    QPushButton* CloseButton;
    QLabel* StatusLabel;

    bool Running() const { return runner_.Running(); }
    // The last wheel built, when one was.
    const std::optional<WheelResult>& Result() const { return result_; }
    // Where its tickets were saved; empty until they are.
    const QString& SavedFile() const { return savedFile_; }

  signals:
    // A search has ended: a proven wheel is shown, or it was cancelled or found nothing.
    void Finished(bool found);

  public slots:
    void BuildClick();
    void CancelClick();
    void SaveClick();
    void BrowseClick();
    void OddsClick();
    void CombinationClick();
    void ForecastClick();
    // Follows the main window's state and the chosen game: what the pool buttons offer.
    void Refresh();
    // Says how many tickets the wheel asked for takes and what they cost, before it is built.
    void ShowSize();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls();
    void LayOut();
    void Connect();
    // The ticket size of the game: the chosen profile's, else the loaded draws'.
    void TakeTicketSize();
    void Finish(TaskRunner::Outcome outcome);
    void ShowResult();
    void SetRunning(bool running);
    // The game a wheel is built for: the chosen profile, else the loaded draws' K из N.
    QString GameKey() const;
    // Forgets the wheel shown, saying why.
    void DropResult(const QString& why);
    // What the window asks for, planned for the chosen game.
    TypedWheelPlan PlanAsked(std::optional<GameProfile>& game) const;

    // The size is said once typing pauses: a construction may take a fifth of a second.
    QTimer sizeDelay_;
    // Written by the worker, read once it has ended.
    std::shared_ptr<std::optional<WheelResult>> pending_;
    std::optional<WheelResult> result_;
    QString gameFile_;
    QString savedFile_;
    QString resultGame_;     // GameKey() when the wheel shown was built
    bool oddsAsked_ = false; // the chances running are this window's tickets'
    TaskRunner runner_;
};

// Shows the one wheel, the workspace's tab, creating it the first time; null without a
// workspace.
WheelForm* ShowWheelForm(TForm1& form1);

} // namespace tarvelo
