/*
 * Turns a typed number pool and its conditions into a set of tickets (a wheel), shows them with a
 * report, saves them and has their odds computed. Each edit leads, after a short wait, to a fresh
 * plan whose size or refusal is shown; building makes the same plan, runs the search as a task and
 * picks up its result when the runner reports the end. The wheel held, the game it belongs to and
 * the file it was saved to are kept in step: a new search or a change of game clears them. Refresh
 * renews the chosen game, which planning, saving and odds then use.
 */
#include "app/WheelForm.h"

#include "app/OddsRunner.h"
#include "app/Unit1_copy.h"
#include "app/Workspace.h"
#include "archive/AppState.h"
#include "base/CommandError.h"
#include "tickets/TicketsCommands.h"
#include "wheel/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tarvelo {

namespace {

// Each planning pass loads the game profile again when one is chosen, so it waits for a pause in
// the typing instead of running on every keystroke.
constexpr int SizeDelayMilliseconds = 300;
// KSpin's value until TakeTicketSize finds a better one; it stays when there is neither a chosen
// profile nor loaded draws.
constexpr int DefaultTicketNumbers = 6;

// Both directions of the conversion, this and toStdString, go through UTF-8, so Cyrillic text and
// file names survive the trip to the core and back.
QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The game chosen through "Билеты" / "Игра…", kept by the main window under this key.
QString ChosenGameFile() {
    // Read anew on each call, so a choice made since the last Refresh is seen. A missing key gives
    // an empty string, which the rest of the window takes as "no game chosen".
    const QSettings store(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
    return store.value(QStringLiteral("Tickets/Game")).toString();
}

QString PoolTip(const std::vector<int>& pool) {
    return pool.empty() ? QStringLiteral("нет") : Q(NumberListText(pool));
}

} // namespace

// The order matters: LayOut and Connect use the controls made by CreateControls, and
// TakeTicketSize reads the gameFile_ that Refresh sets.
WheelForm::WheelForm(TForm1& form1) : SecondaryForm(form1) {
    setObjectName(QStringLiteral("WheelForm"));
    setWindowTitle(QStringLiteral("Колесо"));
    BecomeResizableDialog();
    resize(860, 620);

    CreateControls();
    LayOut();
    Connect();
    // The chosen game first: its ticket size is the one offered.
    Refresh();
    TakeTicketSize();
    // Besides setting the buttons for the idle state, this runs Refresh a second time, so the size
    // line is worked out with the ticket size just taken.
    SetRunning(false);
}

void WheelForm::CreateControls() {
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    // The range goes in before the value, because QSpinBox clamps a value to the range in force, 0
    // to 99 by default; a start value of 120 set first would become 99.
    const auto spin = [this](const char* name, int low, int high, int value) {
        auto* s = new QSpinBox(this);
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(low, high);
        s->setValue(value);
        return s;
    };
    PoolEdit = new QLineEdit(this);
    PoolEdit->setObjectName(QStringLiteral("PoolEdit"));
    PoolEdit->setPlaceholderText(QStringLiteral("например: 1-12, 15 17"));
    PoolEdit->setToolTip(QStringLiteral("Номера и диапазоны через пробел или запятую"));
    CombinationButton = button("CombinationButton", QStringLiteral("Из комбинации"));
    ForecastButton = button("ForecastButton", QStringLiteral("Из прогноза анализа"));
    // Nothing ties the ranges of these three boxes together, so T can be set above M. Whether such
    // a wheel is accepted is left to PlanTypedWheel, whose refusal ShowSize and BuildClick
    // display.
    KSpin = spin("KSpin", 1, MaxTicketNumbers, DefaultTicketNumbers);
    TSpin = spin("TSpin", 1, MaxTicketNumbers, 3);
    MSpin = spin("MSpin", 1, MaxTicketNumbers, 4);
    FullBox = new QCheckBox(QStringLiteral("Полное колесо (все комбинации пула)"), this);
    FullBox->setObjectName(QStringLiteral("FullBox"));
    KeysEdit = new QLineEdit(this);
    KeysEdit->setObjectName(QStringLiteral("KeysEdit"));
    KeysEdit->setPlaceholderText(QStringLiteral("нет"));
    KeysEdit->setToolTip(QStringLiteral("Номера, которые стоят в каждом билете"));
    SecondEdit = new QLineEdit(this);
    SecondEdit->setObjectName(QStringLiteral("SecondEdit"));
    SecondEdit->setPlaceholderText(QStringLiteral("все по кругу"));
    SecondEdit->setToolTip(QStringLiteral(
        "Номера второго поля игры, которые идут по билетам по кругу; пусто - всё второе поле. "
        "Столько номеров, сколько отмечает билет, - одни и те же в каждом билете."));
    SizeLabel = new QLabel(this);
    SizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    SizeLabel->setWordWrap(true);
    // Read once, when BuildClick starts the search. It is no part of the plan, so changing it does
    // not renew the size line.
    SecondsSpin = spin("SecondsSpin", 1, 3600, 10);
    GameLabel = new QLabel(this);
    GameLabel->setObjectName(QStringLiteral("GameLabel"));
    GameLabel->setWordWrap(true);

    BuildButton = button("BuildButton", QStringLiteral("Составить"));
    CancelButton = button("CancelButton", QStringLiteral("Прервать"));
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setRange(0, 100);
    Progress->setValue(0);

    ReportText = new QPlainTextEdit(this);
    ReportText->setObjectName(QStringLiteral("ReportText"));
    ReportText->setReadOnly(true);
    ReportText->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TicketsTable = new QTableWidget(this);
    TicketsTable->setObjectName(QStringLiteral("TicketsTable"));
    // Read-only because SaveClick writes the tickets from result_, not from the table: an edited
    // cell would never reach the file.
    TicketsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TicketsTable->verticalHeader()->setDefaultSectionSize(18);
    TicketsTable->horizontalHeader()->setDefaultSectionSize(32);
    TicketsTable->horizontalHeader()->hide();

    // The full path is fixed when the window is made, so a later change of the current directory
    // does not move the suggested file.
    FileEdit = new QLineEdit(QDir::current().filePath(QStringLiteral("koleso.txt")), this);
    FileEdit->setObjectName(QStringLiteral("FileEdit"));
    BrowseButton = button("BrowseButton", QStringLiteral("Обзор…"));
    SaveButton = button("SaveButton", QStringLiteral("Сохранить билеты"));
    OddsButton = button("OddsButton", QStringLiteral("Шансы билетов"));
    OddsButton->setToolTip(
        QStringLiteral("«Шансы билетов» главного окна для сохранённых билетов и выбранной игры"));
    CloseButton = button("CloseButton", QStringLiteral("Закрыть"));
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    StatusLabel->setWordWrap(true);
}

void WheelForm::LayOut() {
    // Rows short enough for the workspace's narrow tab beside the main window: the fields go
    // under their labels where the tab is narrower still.
    auto* poolButtons = new QHBoxLayout;
    poolButtons->addWidget(CombinationButton);
    poolButtons->addWidget(ForecastButton);
    poolButtons->addStretch(1);
    // The trailing stretch takes the spare width, so the widgets stay together at the left. The
    // line has no parent until the caller adds it to a layout, which then owns it.
    const auto row = [](std::initializer_list<QWidget*> widgets) {
        auto* line = new QHBoxLayout;
        for (QWidget* widget : widgets)
            line->addWidget(widget);
        line->addStretch(1);
        return line;
    };
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->addRow(QStringLiteral("Пул номеров:"), PoolEdit);
    form->addRow(QString(), poolButtons);
    // Spin boxes keep the width of their numbers, not of the window.
    for (QSpinBox* box : {KSpin, SecondsSpin})
        box->setMaximumWidth(TSpin->sizeHint().width() + 20);
    form->addRow(QStringLiteral("Номеров в билете:"), KSpin);
    form->addRow(QStringLiteral("Гарантия:"),
                 row({new QLabel(QStringLiteral("угадать не меньше"), this), TSpin,
                      new QLabel(QStringLiteral("номеров,"), this)}));
    form->addRow(QString(),
                 row({new QLabel(QStringLiteral("если из пула выпадет не меньше"), this), MSpin}));
    form->addRow(QString(), FullBox);
    form->addRow(QStringLiteral("Ключевые номера:"), KeysEdit);
    form->addRow(QStringLiteral("Второе поле:"), SecondEdit);
    form->addRow(QStringLiteral("Время поиска, с:"), SecondsSpin);
    form->addRow(QStringLiteral("Игра:"), GameLabel);
    form->addRow(QString(), SizeLabel);
    auto* run = new QHBoxLayout;
    run->addWidget(BuildButton);
    run->addWidget(CancelButton);
    run->addWidget(Progress, 1);
    // The report over the tickets: the tab is taller than it is wide.
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(ReportText);
    splitter->addWidget(TicketsTable);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Файл билетов:"), this));
    fileRow->addWidget(FileEdit, 1);
    fileRow->addWidget(BrowseButton);
    auto* fileButtons = row({SaveButton, OddsButton});
    // Added after the row's stretch, which pushes it to the right edge, away from the two ticket
    // buttons.
    fileButtons->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(run);
    layout->addWidget(splitter, 1);
    layout->addLayout(fileRow);
    layout->addLayout(fileButtons);
    layout->addWidget(StatusLabel);
    SetDefaultButton(BuildButton);
}

void WheelForm::Connect() {
    connect(BuildButton, &QPushButton::clicked, this, &WheelForm::BuildClick);
    connect(CancelButton, &QPushButton::clicked, this, &WheelForm::CancelClick);
    connect(SaveButton, &QPushButton::clicked, this, &WheelForm::SaveClick);
    connect(BrowseButton, &QPushButton::clicked, this, &WheelForm::BrowseClick);
    connect(OddsButton, &QPushButton::clicked, this, &WheelForm::OddsClick);
    connect(CombinationButton, &QPushButton::clicked, this, &WheelForm::CombinationClick);
    connect(ForecastButton, &QPushButton::clicked, this, &WheelForm::ForecastClick);
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::close);
    // A full wheel already holds every combination of the pool, so the T of M guarantee is no
    // longer a choice. The boxes keep their values, and PlanAsked still passes them on beside
    // Full.
    connect(FullBox, &QCheckBox::toggled, this, [this](bool full) {
        TSpin->setEnabled(!full);
        MSpin->setEnabled(!full);
    });
    sizeDelay_.setSingleShot(true);
    sizeDelay_.setInterval(SizeDelayMilliseconds);
    connect(&sizeDelay_, &QTimer::timeout, this, &WheelForm::ShowSize);
    // Starting a running timer begins its wait anew: edits at 0, 100 and 250 ms give a single
    // ShowSize, at 550 ms.
    const auto later = [this] { sizeDelay_.start(); };
    for (QLineEdit* edit : {PoolEdit, KeysEdit, SecondEdit})
        connect(edit, &QLineEdit::textChanged, this, later);
    for (QSpinBox* box : {KSpin, TSpin, MSpin})
        connect(box, &QSpinBox::valueChanged, this, later);
    connect(FullBox, &QCheckBox::toggled, this, later);
    connect(&form1_, &TForm1::StateChanged, this, &WheelForm::Refresh);
    connect(&form1_, &TForm1::TicketsGameChosen, this, &WheelForm::Refresh);
    connect(&runner_, &TaskRunner::Progress, Progress, &QProgressBar::setValue);
    connect(&runner_, &TaskRunner::Finished, this, &WheelForm::Finish);
    // The runner is shared with the main window, so this signal also comes for runs started
    // elsewhere. oddsAsked_ picks out the run asked for here and is cleared by the end of
    // whichever run comes next.
    connect(&form1_.Odds(), &OddsRunner::Finished, this, [this](bool presented) {
        // Say where the result is: the workspace's first tab, behind this one.
        if (presented && oddsAsked_)
            StatusLabel->setText(QStringLiteral("Шансы билетов — на вкладке «Итог», в главном "
                                                "окне и в файле shansy.txt."));
        oddsAsked_ = false;
    });
}

// The profile wins over the loaded draws; with neither, the box is left alone. A profile that
// fails to load ends in Guarded's error box and also leaves the value as it was. Refresh does not
// call this, so a later change of game keeps the size the user typed.
void WheelForm::TakeTicketSize() {
    if (!gameFile_.isEmpty()) {
        form1_.Guarded([this] { KSpin->setValue(LoadGameProfile(gameFile_.toStdString()).Pick); });
    } else if (form1_.State().FileLoaded == 1 && form1_.State().Archive.K > 0) {
        KSpin->setValue(form1_.State().Archive.K);
    }
}

// Brings everything that depends on the main window up to date: the two ready-made pools, the
// chosen game, whether the wheel still belongs to it, and the size line. It runs on the main
// window's signals and also directly, before a build and after a save or the end of a search.
void WheelForm::Refresh() {
    const AppState& state = form1_.State();
    const std::vector<int> combination = CombinationPool(state);
    const std::vector<int> forecast = BacktestPool(state);
    CombinationButton->setEnabled(!combination.empty());
    CombinationButton->setToolTip(QStringLiteral("Последний комбинационный прогноз: ") +
                                  PoolTip(combination));
    ForecastButton->setEnabled(!forecast.empty());
    ForecastButton->setToolTip(QStringLiteral("Прогноз последнего анализа: ") + PoolTip(forecast));
    // Has to come before the check below, since GameKey and the labels read gameFile_.
    gameFile_ = ChosenGameFile();
    // The report holds figures for one game, so a wheel does not outlive a change of it. Without a
    // profile, going from "6 из 45" draws to "5 из 36" drops the wheel, while loading other "6 из
    // 45" draws keeps it.
    if (result_ && !Running() && GameKey() != resultGame_)
        DropResult(QStringLiteral("Игра сменилась: колесо прежней игры убрано, составьте новое."));
    if (!gameFile_.isEmpty()) {
        GameLabel->setText(QFileInfo(gameFile_).fileName() +
                           QStringLiteral(" — в отчёте шансы билетов и ожидаемый выигрыш"));
    } else if (state.FileLoaded == 1) {
        GameLabel->setText(QStringLiteral("%1 из %2 (загруженные тиражи); профиль игры не выбран "
                                          "(«Билеты» / «Игра…»): шансов выигрыша в отчёте не будет")
                               .arg(state.Archive.K)
                               .arg(state.Archive.N));
    } else {
        GameLabel->setText(QStringLiteral("не выбрана («Билеты» / «Игра…»): в отчёте не будет "
                                          "вероятности условия и шансов выигрыша"));
    }
    // The odds need both a profile and tickets in a file; a wheel that is only on the screen has
    // no file to hand over.
    OddsButton->setEnabled(!Running() && !savedFile_.isEmpty() && !gameFile_.isEmpty());
    ShowSize();
}

// Names the game for comparison: the profile's path if one is chosen, else the size of the loaded
// draws, else empty. Two empty keys are equal, so a wheel built with no game at all stays until
// one appears.
QString WheelForm::GameKey() const {
    if (!gameFile_.isEmpty())
        return gameFile_;
    const AppState& state = form1_.State();
    return state.FileLoaded == 1
               ? QStringLiteral("%1 из %2").arg(state.Archive.K).arg(state.Archive.N)
               : QString();
}

// Clears the memory of the wheel and its traces on the screen; a file already saved stays on disk.
// OddsButton is not touched here: Refresh, which calls this, sets it afterwards from the emptied
// savedFile_.
void WheelForm::DropResult(const QString& why) {
    result_.reset();
    savedFile_.clear();
    resultGame_.clear();
    ReportText->setPlainText(why);
    // QTableWidget::clear removes the items but keeps the rows and columns, so the counts are set
    // to 0 as well.
    TicketsTable->clear();
    TicketsTable->setRowCount(0);
    TicketsTable->setColumnCount(0);
    Progress->setValue(0);
    StatusLabel->clear();
    SaveButton->setEnabled(false);
}

// Collects the fields for PlanTypedWheel and hands the loaded profile back through `game`. Typing
// that cannot be planned returns as a Refusal without a Plan, while an exception from loading the
// profile passes to the caller; both callers deal with both cases.
TypedWheelPlan WheelForm::PlanAsked(std::optional<GameProfile>& game) const {
    TypedWheel typed;
    typed.Pool = PoolEdit->text().toStdString();
    typed.Keys = KeysEdit->text().toStdString();
    typed.Second = SecondEdit->text().toStdString();
    typed.K = KSpin->value();
    typed.T = TSpin->value();
    typed.M = MSpin->value();
    typed.Full = FullBox->isChecked();
    if (form1_.State().FileLoaded == 1) {
        typed.DrawsK = form1_.State().Archive.K;
        typed.DrawsN = form1_.State().Archive.N;
    }
    // Emptied before loading, so the caller never keeps an older profile when none is chosen or
    // the load throws.
    game.reset();
    if (!gameFile_.isEmpty())
        game = LoadGameProfile(gameFile_.toStdString());
    return PlanTypedWheel(typed, game);
}

void WheelForm::ShowSize() {
    // Refresh also calls this directly; stopping the timer saves a second, identical pass for
    // edits still waiting.
    sizeDelay_.stop();
    std::optional<GameProfile> game;
    TypedWheelPlan planned;
    // An exception becomes a refusal shown in the label, so no modal box interrupts the typing.
    // BuildClick sends the same failures to the error box, because there the user asked for a
    // result.
    try {
        planned = PlanAsked(game);
    } catch (const std::exception& error) {
        planned.Refusal = error.what();
    }
    // Nothing typed yet is no fault to point at.
    if (PoolEdit->text().trimmed().isEmpty())
        SizeLabel->setText(QStringLiteral("Наберите пул: здесь будет, сколько билетов займёт "
                                          "колесо и сколько они стоят за тираж."));
    else
        SizeLabel->setText(planned.Plan ? Q(WheelSizeLine(*planned.Plan, game))
                                        : Q(planned.Refusal));
}

void WheelForm::CombinationClick() {
    // The pool is worked out again at the click. Setting the text emits textChanged as typing
    // does, so the size line follows by itself.
    PoolEdit->setText(Q(NumberListText(CombinationPool(form1_.State()))));
}

void WheelForm::ForecastClick() {
    PoolEdit->setText(Q(NumberListText(BacktestPool(form1_.State()))));
}

void WheelForm::BuildClick() {
    if (Running())
        return;
    // Planning reads gameFile_, so it is renewed first.
    Refresh();
    std::optional<GameProfile> game;
    TypedWheelPlan planned;
    // A refusal is thrown as a CommandError so that it takes the same way to the user as a profile
    // that fails to load. Either one returns before the wheel on the screen is cleared.
    if (!form1_.Guarded([&] {
            planned = PlanAsked(game);
            if (!planned.Plan)
                throw CommandError(planned.Refusal);
        }))
        return;
    const WheelPlan plan = *planned.Plan;
    const std::vector<int> second = planned.Second;

    SearchSettings settings;
    settings.Seconds = SecondsSpin->value();
    result_.reset();
    // The file holds the previous wheel, not the coming one. Forgetting it keeps the odds button
    // off and makes SaveClick ask before replacing that file.
    savedFile_.clear();
    ReportText->setPlainText(QStringLiteral("Поиск колеса…"));
    StatusLabel->clear();
    TicketsTable->clear();
    TicketsTable->setRowCount(0);
    TicketsTable->setColumnCount(0);
    // The place where the task leaves its result. The inner optional stays empty if ComputeWheel
    // throws, and that is how Finish tells a failure from a search that ended.
    pending_ = std::make_shared<std::optional<WheelResult>>();
    // The task goes on after this method has returned, so it captures copies and a share of the
    // result slot, never the widgets or the locals by reference.
    runner_.Start([pending = pending_, plan, settings, game, second](TaskControl& control) {
        *pending = ComputeWheel(plan, settings, game, &control, second);
    });
    SetRunning(true);
}

// Only asks the search to stop. The controls come back when the runner reports the end and Finish
// runs.
void WheelForm::CancelClick() {
    runner_.Cancel();
}

void WheelForm::Finish(TaskRunner::Outcome) {
    // Cancelled or not, the search gives its smallest proven wheel, unless it failed.
    if (!*pending_) {
        // Taken before the window goes back to idle. The controls are restored first and the error
        // is rethrown last, so the window is already usable behind the error box; with no
        // exception the report is simply emptied.
        const std::exception_ptr failure = runner_.Failure();
        pending_.reset();
        SetRunning(false);
        ReportText->clear();
        if (failure)
            form1_.Guarded([&] { std::rethrow_exception(failure); });
        emit Finished(false);
        return;
    }
    result_ = std::move(*pending_);
    pending_.reset();
    // Must be set before SetRunning(false), whose Refresh compares it with the current game: a key
    // left from before would get the new wheel dropped at once.
    resultGame_ = GameKey();
    // A result may come without a wheel: its report is still shown, but the bar returns to 0,
    // saving stays off and Finished carries false.
    const bool found = result_ && result_->Build.Found();
    Progress->setValue(found ? 100 : 0);
    // A report file that cannot be written costs an error box, not the wheel: ShowResult runs
    // either way.
    if (found)
        form1_.Guarded([this] { WriteWheelReport(result_->Report, gameFile_.toStdString()); });
    ShowResult();
    SetRunning(false);
    emit Finished(found);
}

// Needs result_ to be set. The first ticket gives the number of columns and the others must be as
// long: 10 tickets of 6 numbers make 10 rows by 6 columns.
void WheelForm::ShowResult() {
    QStringList lines;
    for (const std::string& line : result_->Report)
        lines << Q(line);
    ReportText->setPlainText(lines.join(QLatin1Char('\n')));
    const std::vector<std::vector<int>>& tickets = result_->Build.Tickets;
    const int columns = tickets.empty() ? 0 : static_cast<int>(tickets.front().size());
    // The table is sized before it is filled, as QTableWidget takes no item for a cell outside its
    // counts. It owns the items it takes.
    TicketsTable->setColumnCount(columns);
    TicketsTable->setRowCount(static_cast<int>(tickets.size()));
    for (int r = 0; r < static_cast<int>(tickets.size()); ++r)
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem(
                QString::number(tickets[static_cast<size_t>(r)][static_cast<size_t>(c)]));
            item->setTextAlignment(Qt::AlignCenter);
            TicketsTable->setItem(r, c, item);
        }
}

// Whether there is a wheel to save is read from result_, so Finish stores the result before
// calling this.
void WheelForm::SetRunning(bool running) {
    const bool found = result_ && result_->Build.Found();
    for (QWidget* control :
         std::initializer_list<QWidget*>{PoolEdit, CombinationButton, ForecastButton, KSpin,
                                         FullBox, KeysEdit, SecondEdit, SecondsSpin, BuildButton})
        control->setEnabled(!running);
    // Kept out of the list above because the end of a search must not enable them while the full
    // wheel is ticked.
    TSpin->setEnabled(!running && !FullBox->isChecked());
    MSpin->setEnabled(!running && !FullBox->isChecked());
    CancelButton->setEnabled(running);
    SaveButton->setEnabled(!running && found);
    // The loop has just enabled both pool buttons without looking at their pools; Refresh turns
    // off those with nothing to offer and decides about the odds button.
    if (!running)
        Refresh();
    else
        OddsButton->setEnabled(false);
}

void WheelForm::BrowseClick() {
    // The dialog's own question about replacing a file is off because SaveClick asks it through
    // MayReplace, which also covers a path typed by hand; otherwise the user would be asked twice.
    const QString chosen =
        QFileDialog::getSaveFileName(this, QStringLiteral("Файл билетов"), FileEdit->text(),
                                     QStringLiteral("Файлы билетов (*.txt);;Все файлы (*)"),
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (!chosen.isEmpty())
        FileEdit->setText(chosen);
}

void WheelForm::SaveClick() {
    if (!result_ || Running())
        return;
    // Made absolute so that a bare "koleso.txt" and its full path count as the same file in the
    // comparison with savedFile_.
    const QString path = QFileInfo(FileEdit->text().trimmed()).absoluteFilePath();
    // Saving this wheel again to the file it already went to needs no question; any other path
    // goes through MayReplace.
    if (path != savedFile_ && !form1_.MayReplace(path))
        return;
    if (!form1_.Guarded(
            [&] { WriteWheelFiles(*result_, path.toStdString(), gameFile_.toStdString()); }))
        return;
    // Reached only after the write has succeeded, so a failed save leaves both the earlier file
    // and the main window's choice of tickets in force.
    savedFile_ = path;
    FileEdit->setText(path);
    // The wheel's tickets are now the ones the tickets commands take.
    form1_.UseTicketsFile(path, QStringLiteral("результат колеса"));
    StatusLabel->setText(
        QStringLiteral("Билеты сохранены: ") + path +
        (gameFile_.isEmpty() ? QString() : QStringLiteral("; «Шансы билетов» их посчитает.")));
    // With savedFile_ set, this enables the odds button if a profile is chosen.
    Refresh();
}

void WheelForm::OddsClick() {
    if (savedFile_.isEmpty() || gameFile_.isEmpty())
        return;
    // Built from the saved file rather than from TicketsChoice, so the wheel's tickets are used
    // even if the tickets in use have changed since the save.
    TicketsOptions options;
    options.GameFile = gameFile_.toStdString();
    options.TicketsFile = savedFile_.toStdString();
    options.TicketsOrigin = "результат колеса";
    // The result comes to the workspace's first tab too.
    options.Shown = form1_.TicketsChoice().Shown;
    // Keeps Start's answer, so that the end of a run it did not begin is not announced as this
    // window's.
    oddsAsked_ = form1_.Odds().Start(options);
}

// CloseButton comes this way too, since QWidget::close sends this event.
void WheelForm::closeEvent(QCloseEvent* event) {
    // The main window was never disabled for this one: nothing to give back but the search.
    CancelClick();
    event->accept();
}

// Finds the workspace by type among the application's top-level windows, so no pointer to it has
// to be kept. The result is null when there is no workspace, and callers have to check for that.
WheelForm* ShowWheelForm(TForm1&) {
    // The wheel is a tab of the workspace, which stands beside the main window.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* desk = qobject_cast<Workspace*>(window))
            return &desk->ShowWheel();
    return nullptr;
}

} // namespace tarvelo
