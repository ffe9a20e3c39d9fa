#pragma once

// The menu "Проверка": puts the last back-test, the forecasts and the history to the test
// against chance. Its items are the checks of the command table. A check runs on a worker thread
// (CheckRunner) while the window stays responsive: Gauge1 shows what runs and how far it got,
// "Отменить проверку" or Escape stops it, and every other command waits (is disabled) until it
// ends; the text pane, the table, "Графики" and "Помощь" stay usable, as reading is no risk.

#include "significance/Check.h"

#include <QDialog>
#include <QObject>

#include <vector>

class QAction;
class QComboBox;
class QMenu;
class QSpinBox;

namespace tarvelo {

class CheckRunner;
class TForm1;
struct CommandRow;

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

    bool Running() const;

    QMenu* Menu;
    QAction* Significance;
    QAction* WalkForward;
    QAction* Randomness;
    QAction* Summary;
    QAction* Settings;
    QAction* Cancel;
    CheckRunner* Runner;

    // The settings dialog, while it is up (for tests).
    CheckSettingsDialog* Dialog = nullptr;

  public slots:
    void SettingsClick();
    void CancelClick();

  signals:
    // A check has ended: presented, or cancelled or failed with nothing shown.
    void Finished(bool presented);

  private:
    void Start(CheckPreparer prepare, const QString& name);
    void RunHere(const CommandRow& row);
    void SetOthersEnabled(bool enabled);
    // The significance item names the analysis it will test.
    void NameTestedAnalysis();

    TForm1& form_;
    std::vector<QAction*> disabled_;
    std::vector<QWidget*> disabledControls_;
};

} // namespace tarvelo
