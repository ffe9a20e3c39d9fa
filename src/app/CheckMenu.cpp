#include "app/CheckMenu.h"

#include "app/CheckRunner.h"
#include "app/Gauge.h"
#include "app/Unit1_copy.h"
#include "archive/AppState.h"
#include "commands/CommandTable.h"
#include "significance/Significance.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>

#include <climits>

namespace tarvelo {

namespace {

QSettings Store() {
    return QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
}

} // namespace

CheckSettings LoadCheckSettings() {
    const QSettings store = Store();
    CheckSettings settings;
    const int runs = store.value(QStringLiteral("Check/Runs"), settings.Runs).toInt();
    if (runs >= 1 && runs <= CheckSettings::MaxRuns)
        settings.Runs = runs;
    bool ok = false;
    const qulonglong seed = store.value(QStringLiteral("Check/Seed"), 1).toULongLong(&ok);
    if (ok)
        settings.Seed = seed;
    settings.Shuffled = store.value(QStringLiteral("Check/Null")).toString() == "shuffled";
    return settings;
}

void SaveCheckSettings(const CheckSettings& settings) {
    QSettings store = Store();
    store.setValue(QStringLiteral("Check/Runs"), settings.Runs);
    store.setValue(QStringLiteral("Check/Seed"), static_cast<qulonglong>(settings.Seed));
    store.setValue(QStringLiteral("Check/Null"),
                   settings.Shuffled ? QStringLiteral("shuffled") : QStringLiteral("fair"));
}

CheckSettingsDialog::CheckSettingsDialog(const CheckSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setObjectName(QStringLiteral("CheckSettingsDialog"));
    setWindowTitle(QStringLiteral("Настройки проверки"));
    auto* layout = new QFormLayout(this);
    Runs = new QSpinBox(this);
    Runs->setObjectName(QStringLiteral("Runs"));
    Runs->setRange(1, CheckSettings::MaxRuns);
    Runs->setValue(settings.Runs);
    layout->addRow(QStringLiteral("Случайных историй:"), Runs);
    Seed = new QSpinBox(this);
    Seed->setObjectName(QStringLiteral("Seed"));
    Seed->setRange(0, INT_MAX);
    Seed->setValue(static_cast<int>(std::min<std::uint64_t>(settings.Seed, INT_MAX)));
    layout->addRow(QStringLiteral("Зерно:"), Seed);
    Null = new QComboBox(this);
    Null->setObjectName(QStringLiteral("Null"));
    Null->addItem(QStringLiteral("Честная лотерея"));
    Null->addItem(QStringLiteral("Те же тиражи в случайном порядке"));
    Null->setCurrentIndex(settings.Shuffled ? 1 : 0);
    layout->addRow(QStringLiteral("Сравнивать с:"), Null);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

CheckSettings CheckSettingsDialog::Settings() const {
    CheckSettings settings = settings_;
    settings.Runs = Runs->value();
    // A seed above the box's range that was not edited stays as it was.
    if (Seed->value() != static_cast<int>(std::min<std::uint64_t>(settings_.Seed, INT_MAX)))
        settings.Seed = static_cast<std::uint64_t>(Seed->value());
    settings.Shuffled = Null->currentIndex() == 1;
    return settings;
}

CheckMenu::CheckMenu(TForm1& form) : QObject(&form), Runner(new CheckRunner(form)), form_(form) {
    setObjectName(QStringLiteral("CheckMenuController"));
    Menu = new QMenu(QStringLiteral("Проверка"), &form);
    Menu->setObjectName(QStringLiteral("CheckMenu"));
    QMenuBar* bar = form.menuBar();
    Menu->setFont(bar->font());
    if (auto* tickets = form.findChild<QMenu*>(QStringLiteral("TicketsMenu")))
        bar->insertMenu(tickets->menuAction(), Menu);
    else if (auto* help = form.findChild<QMenu*>(QStringLiteral("N4")))
        bar->insertMenu(help->menuAction(), Menu);
    else
        bar->addMenu(Menu);

    // One item for each check of the command table, named after its control.
    for (const CommandRow& row : Commands()) {
        if (!row.IsCheck())
            continue;
        QAction* action = Menu->addAction(QString::fromUtf8(row.ItemText()));
        action->setObjectName(QString::fromUtf8(row.Control));
        const CheckPreparer prepare = row.Prepare;
        const QString name = action->text();
        connect(action, &QAction::triggered, this, [this, prepare, name] { Start(prepare, name); });
    }
    // The menu's other commands (the summary) read only what the checks left: quick, on the
    // window's thread, like the buttons.
    for (const CommandRow& row : Commands()) {
        if (row.IsCheck() || !row.Caption.starts_with("Проверка / "))
            continue;
        QAction* action = Menu->addAction(QString::fromUtf8(row.ItemText()));
        action->setObjectName(QString::fromUtf8(row.Control));
        const CommandRow* command = &row;
        connect(action, &QAction::triggered, this, [this, command] { RunHere(*command); });
    }
    Significance = Menu->findChild<QAction*>(QStringLiteral("CheckSignificance"));
    WalkForward = Menu->findChild<QAction*>(QStringLiteral("CheckWalkForward"));
    Randomness = Menu->findChild<QAction*>(QStringLiteral("CheckRandomness"));
    Summary = Menu->findChild<QAction*>(QStringLiteral("CheckSummary"));
    Menu->addSeparator();
    const auto item = [this](const char* name, const QString& text, void (CheckMenu::*slot)()) {
        QAction* action = Menu->addAction(text, this, slot);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    Settings =
        item("CheckSettings", QStringLiteral("Настройки проверки..."), &CheckMenu::SettingsClick);
    Cancel = item("CheckCancel", QStringLiteral("Отменить проверку"), &CheckMenu::CancelClick);
    Cancel->setShortcut(QKeySequence(Qt::Key_Escape));
    Cancel->setShortcutContext(Qt::WindowShortcut);
    Cancel->setEnabled(false);
    // The shortcut works while the menu is closed, too.
    form.addAction(Cancel);

    connect(Runner, &CheckRunner::Progress, this,
            [this](int percent) { form_.GaugeSetProgress(Gauge::Gauge1, percent); });
    connect(Runner, &CheckRunner::Stopped, this, [this] { SetOthersEnabled(true); });
    connect(Runner, &CheckRunner::Cancelled, this,
            [this] { form_.Ui().Gauge1->SetNote(QStringLiteral("Проверка отменена")); });
    connect(Runner, &CheckRunner::Finished, this, &CheckMenu::Finished);
    connect(&form_, &TForm1::StateChanged, this, &CheckMenu::NameTestedAnalysis);
    connect(Menu, &QMenu::aboutToShow, this, &CheckMenu::NameTestedAnalysis);
}

void CheckMenu::NameTestedAnalysis() {
    const CommandRow* row = FindCommandByControl("CheckSignificance");
    if (!Significance || !row)
        return;
    QString text = QString::fromUtf8(row->ItemText());
    // Only the last back-test from a draw or global back-test is tested, whatever ran since.
    const AppState& state = form_.State();
    const AnalysisRecord& of = state.LastBacktest;
    if (state.FileLoaded == 1 && state.Archive.DrawCount >= 1 &&
        state.Archive.DrawCount <= MaxAcceptedDraws &&
        (of.Kind == AnalysisKind::Backtest || of.Kind == AnalysisKind::GlobalBacktest))
        text += QStringLiteral(": ") + QString::fromStdString(AnalysisName(state.Archive, of));
    Significance->setText(text);
}

bool CheckMenu::Running() const {
    return Runner->Running();
}

void CheckMenu::SettingsClick() {
    CheckSettingsDialog dialog(LoadCheckSettings(), &form_);
    Dialog = &dialog;
    if (dialog.exec() == QDialog::Accepted)
        SaveCheckSettings(dialog.Settings());
    Dialog = nullptr;
}

void CheckMenu::CancelClick() {
    Runner->Cancel();
}

void CheckMenu::RunHere(const CommandRow& row) {
    CommandOptions options;
    options.Checks = LoadCheckSettings();
    RunCommandRow(row, form_.State(), form_, options, [this](const std::string& text) {
        form_.ShowError(QString::fromStdString(text));
    });
    emit form_.StateChanged();
}

void CheckMenu::Start(CheckPreparer prepare, const QString& name) {
    if (Running())
        return;
    if (Runner->Start(prepare, LoadCheckSettings())) {
        // The item's words up to the analysis it names: "Значимость последнего анализа".
        form_.SetGauge1Label(name.section(QStringLiteral(": "), 0, 0));
        SetOthersEnabled(false);
    }
}

void CheckMenu::SetOthersEnabled(bool enabled) {
    if (!enabled) {
        disabled_.clear();
        // Every other command: the buttons and Edit1, the other menus and this menu's own items.
        // Items are disabled with their menus, so that no shortcut of theirs reaches them.
        // "Помощь" and "Графики" only show what is there and stay usable.
        QAction* help = form_.Menus().N4 ? form_.Menus().N4->menuAction() : nullptr;
        QList<QAction*> actions;
        for (QAction* top : form_.menuBar()->actions()) {
            if (top == help)
                continue;
            if (top != Menu->menuAction())
                actions.append(top);
            if (top->menu())
                actions += top->menu()->actions();
        }
        actions.removeAll(Cancel);
        actions.removeAll(Menu->findChild<QAction*>(QStringLiteral("ChartsAction")));
        for (QAction* action : actions)
            if (action->isEnabled()) {
                action->setEnabled(false);
                disabled_.push_back(action);
            }
        // The buttons and Edit1; the text pane and the table stay for reading and scrolling.
        disabledControls_.clear();
        const MainControls& ui = form_.Ui();
        for (QWidget* control : form_.centralWidget()->findChildren<QWidget*>())
            if ((qobject_cast<QPushButton*>(control) || control == ui.Edit1) &&
                control->isEnabled()) {
                control->setEnabled(false);
                disabledControls_.push_back(control);
            }
        Cancel->setEnabled(true);
        return;
    }
    Cancel->setEnabled(false);
    for (QWidget* control : disabledControls_)
        control->setEnabled(true);
    disabledControls_.clear();
    for (QAction* action : disabled_)
        action->setEnabled(true);
    disabled_.clear();
}

} // namespace tarvelo
