#pragma once

// The menu "Проверка": puts the last back-test, the forecasts and the history to the test
// against chance. A check runs on a worker thread while the window stays responsive: Gauge1
// shows its progress, "Отменить проверку" or Escape stops it, and every other command waits
// (is disabled) until it ends. Only a check that ran to its end writes its report, fills the
// table and records its result.

#include "significance/Check.h"

#include <QDialog>
#include <QObject>
#include <QTimer>

#include <exception>
#include <memory>
#include <thread>
#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QSpinBox;

namespace tarvelo {

class TForm1;

// R, the seed and the null of the checks, kept with QSettings (not in op.set).
CheckSettings LoadCheckSettings();
void SaveCheckSettings(const CheckSettings& settings);

// "Настройки проверки": the number of simulated histories, the seed and the null.
class CheckSettingsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit CheckSettingsDialog(const CheckSettings& settings, QWidget* parent = nullptr);
    CheckSettings Settings() const;

    QSpinBox* Runs;
    QSpinBox* Seed;
    QComboBox* Null;

  private:
    CheckSettings settings_;
};

class CheckMenu : public QObject {
    Q_OBJECT

  public:
    // Creates the menu between "Инструменты" and "Помощь" of `form`, which owns it.
    explicit CheckMenu(TForm1& form);
    ~CheckMenu() override;

    bool Running() const { return worker_.joinable(); }

    QMenu* Menu;
    QAction* Significance;
    QAction* WalkForward;
    QAction* Randomness;
    QAction* Summary;
    QAction* Settings;
    QAction* Cancel;

    // The settings dialog, while it is up (for tests).
    CheckSettingsDialog* Dialog = nullptr;

  public slots:
    void SignificanceClick();
    void WalkForwardClick();
    void RandomnessClick();
    void SummaryClick();
    void SettingsClick();
    void CancelClick();

  signals:
    // A check has ended: presented, or cancelled or failed with nothing shown.
    void Finished(bool presented);

  private:
    void Start(CheckPreparer prepare);
    void Poll();
    void Finish();
    void SetOthersEnabled(bool enabled);

    TForm1& form_;
    QTimer poll_;
    std::unique_ptr<CheckJob> job_;
    std::unique_ptr<CheckControl> control_;
    std::thread worker_;
    std::atomic<bool> done_{false};
    std::exception_ptr failure_;
    std::vector<QAction*> disabled_;
};

} // namespace tarvelo
