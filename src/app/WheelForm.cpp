#include "app/WheelForm.h"

#include "app/OddsRunner.h"
#include "app/Unit1_copy.h"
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

constexpr int DefaultTicketNumbers = 6;

QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The game chosen through "Билеты" / "Игра…", kept by the main window under this key.
QString ChosenGameFile() {
    const QSettings store(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
    return store.value(QStringLiteral("Tickets/Game")).toString();
}

QString PoolTip(const std::vector<int>& pool) {
    return pool.empty() ? QStringLiteral("нет") : Q(NumberListText(pool));
}

} // namespace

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
    SetRunning(false);
}

void WheelForm::CreateControls() {
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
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
    KSpin = spin("KSpin", 1, MaxTicketNumbers, DefaultTicketNumbers);
    TSpin = spin("TSpin", 1, MaxTicketNumbers, 3);
    MSpin = spin("MSpin", 1, MaxTicketNumbers, 4);
    FullBox = new QCheckBox(QStringLiteral("Полное колесо (все комбинации пула)"), this);
    FullBox->setObjectName(QStringLiteral("FullBox"));
    KeysEdit = new QLineEdit(this);
    KeysEdit->setObjectName(QStringLiteral("KeysEdit"));
    KeysEdit->setPlaceholderText(QStringLiteral("нет"));
    KeysEdit->setToolTip(QStringLiteral("Номера, которые стоят в каждом билете"));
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
    TicketsTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TicketsTable->verticalHeader()->setDefaultSectionSize(18);
    TicketsTable->horizontalHeader()->setDefaultSectionSize(32);
    TicketsTable->horizontalHeader()->hide();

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
}

void WheelForm::LayOut() {
    auto* poolRow = new QHBoxLayout;
    poolRow->addWidget(PoolEdit, 1);
    poolRow->addWidget(CombinationButton);
    poolRow->addWidget(ForecastButton);
    auto* guarantee = new QHBoxLayout;
    guarantee->addWidget(new QLabel(QStringLiteral("угадать не меньше"), this));
    guarantee->addWidget(TSpin);
    guarantee->addWidget(new QLabel(QStringLiteral("номеров, если выпадет не меньше"), this));
    guarantee->addWidget(MSpin);
    guarantee->addWidget(new QLabel(QStringLiteral("из пула"), this));
    guarantee->addStretch(1);
    guarantee->addWidget(FullBox);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Пул номеров:"), poolRow);
    // Spin boxes keep the width of their numbers, not of the window.
    for (QSpinBox* box : {KSpin, SecondsSpin})
        box->setMaximumWidth(TSpin->sizeHint().width() + 20);
    form->addRow(QStringLiteral("Номеров в билете:"), KSpin);
    form->addRow(QStringLiteral("Гарантия:"), guarantee);
    form->addRow(QStringLiteral("Ключевые номера:"), KeysEdit);
    form->addRow(QStringLiteral("Время поиска, с:"), SecondsSpin);
    form->addRow(QStringLiteral("Игра:"), GameLabel);
    auto* run = new QHBoxLayout;
    run->addWidget(BuildButton);
    run->addWidget(CancelButton);
    run->addWidget(Progress, 1);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(ReportText);
    splitter->addWidget(TicketsTable);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Файл билетов:"), this));
    fileRow->addWidget(FileEdit, 1);
    fileRow->addWidget(BrowseButton);
    fileRow->addWidget(SaveButton);
    fileRow->addWidget(OddsButton);
    fileRow->addWidget(CloseButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(run);
    layout->addWidget(splitter, 1);
    layout->addLayout(fileRow);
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
    connect(FullBox, &QCheckBox::toggled, this, [this](bool full) {
        TSpin->setEnabled(!full);
        MSpin->setEnabled(!full);
    });
    connect(&form1_, &TForm1::StateChanged, this, &WheelForm::Refresh);
    connect(&form1_, &TForm1::TicketsGameChosen, this, &WheelForm::Refresh);
    connect(&runner_, &TaskRunner::Progress, Progress, &QProgressBar::setValue);
    connect(&runner_, &TaskRunner::Finished, this, &WheelForm::Finish);
    connect(&form1_.Odds(), &OddsRunner::Finished, this, [this](bool presented) {
        // This window stays above the main one and may hide its text pane: say where the
        // result is.
        if (presented && oddsAsked_)
            StatusLabel->setText(
                QStringLiteral("Шансы билетов — в главном окне и в файле shansy.txt."));
        oddsAsked_ = false;
    });
}

void WheelForm::TakeTicketSize() {
    if (!gameFile_.isEmpty()) {
        form1_.Guarded([this] { KSpin->setValue(LoadGameProfile(gameFile_.toStdString()).Pick); });
    } else if (form1_.State().FileLoaded == 1 && form1_.State().Archive.K > 0) {
        KSpin->setValue(form1_.State().Archive.K);
    }
}

void WheelForm::Refresh() {
    const AppState& state = form1_.State();
    const std::vector<int> combination = CombinationPool(state);
    const std::vector<int> forecast = BacktestPool(state);
    CombinationButton->setEnabled(!combination.empty());
    CombinationButton->setToolTip(QStringLiteral("Последний комбинационный прогноз: ") +
                                  PoolTip(combination));
    ForecastButton->setEnabled(!forecast.empty());
    ForecastButton->setToolTip(QStringLiteral("Прогноз последнего анализа: ") + PoolTip(forecast));
    gameFile_ = ChosenGameFile();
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
    OddsButton->setEnabled(!Running() && !savedFile_.isEmpty() && !gameFile_.isEmpty());
}

QString WheelForm::GameKey() const {
    if (!gameFile_.isEmpty())
        return gameFile_;
    const AppState& state = form1_.State();
    return state.FileLoaded == 1
               ? QStringLiteral("%1 из %2").arg(state.Archive.K).arg(state.Archive.N)
               : QString();
}

void WheelForm::DropResult(const QString& why) {
    result_.reset();
    savedFile_.clear();
    resultGame_.clear();
    ReportText->setPlainText(why);
    TicketsTable->clear();
    TicketsTable->setRowCount(0);
    TicketsTable->setColumnCount(0);
    Progress->setValue(0);
    StatusLabel->clear();
    SaveButton->setEnabled(false);
}

void WheelForm::CombinationClick() {
    PoolEdit->setText(Q(NumberListText(CombinationPool(form1_.State()))));
}

void WheelForm::ForecastClick() {
    PoolEdit->setText(Q(NumberListText(BacktestPool(form1_.State()))));
}

void WheelForm::BuildClick() {
    if (Running())
        return;
    Refresh();
    std::optional<WheelPlan> plan;
    std::optional<GameProfile> game;
    const bool planned = form1_.Guarded([&] {
        WheelRequest request;
        const std::optional<std::vector<int>> pool =
            ParseNumberList(PoolEdit->text().toStdString());
        if (!pool || pool->empty())
            throw CommandError(WheelPoolUnreadableMessage);
        const std::optional<std::vector<int>> keys =
            ParseNumberList(KeysEdit->text().toStdString());
        if (!keys)
            throw CommandError(WheelKeysUnreadableMessage);
        request.Pool = *pool;
        request.Keys = *keys;
        request.K = KSpin->value();
        request.Kind = FullBox->isChecked() ? WheelKind::Full : WheelKind::Abbreviated;
        request.T = TSpin->value();
        request.M = MSpin->value();
        if (!gameFile_.isEmpty()) {
            game = LoadGameProfile(gameFile_.toStdString());
            if (const std::string refusal = FitRequestToGame(request, *game); !refusal.empty())
                throw CommandError(refusal);
        } else if (form1_.State().FileLoaded == 1) {
            request.N = form1_.State().Archive.N;
            request.Drawn = form1_.State().Archive.K;
        }
        PlanOutcome outcome = PlanWheel(request);
        if (!outcome.Plan)
            throw CommandError(outcome.Error);
        plan = std::move(outcome.Plan);
    });
    if (!planned || !plan)
        return;

    SearchSettings settings;
    settings.Seconds = SecondsSpin->value();
    result_.reset();
    savedFile_.clear();
    ReportText->setPlainText(QStringLiteral("Поиск колеса…"));
    StatusLabel->clear();
    TicketsTable->clear();
    TicketsTable->setRowCount(0);
    TicketsTable->setColumnCount(0);
    pending_ = std::make_shared<std::optional<WheelResult>>();
    runner_.Start([pending = pending_, plan = *plan, settings, game](TaskControl& control) {
        *pending = ComputeWheel(plan, settings, game, &control);
    });
    SetRunning(true);
}

void WheelForm::CancelClick() {
    runner_.Cancel();
}

void WheelForm::Finish(TaskRunner::Outcome) {
    // Cancelled or not, the search gives its smallest proven wheel, unless it failed.
    if (!*pending_) {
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
    resultGame_ = GameKey();
    const bool found = result_ && result_->Build.Found();
    Progress->setValue(found ? 100 : 0);
    if (found)
        form1_.Guarded([this] { WriteWheelReport(result_->Report, gameFile_.toStdString()); });
    ShowResult();
    SetRunning(false);
    emit Finished(found);
}

void WheelForm::ShowResult() {
    QStringList lines;
    for (const std::string& line : result_->Report)
        lines << Q(line);
    ReportText->setPlainText(lines.join(QLatin1Char('\n')));
    const std::vector<std::vector<int>>& tickets = result_->Build.Tickets;
    const int columns = tickets.empty() ? 0 : static_cast<int>(tickets.front().size());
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

void WheelForm::SetRunning(bool running) {
    const bool found = result_ && result_->Build.Found();
    for (QWidget* control :
         std::initializer_list<QWidget*>{PoolEdit, CombinationButton, ForecastButton, KSpin,
                                         FullBox, KeysEdit, SecondsSpin, BuildButton})
        control->setEnabled(!running);
    TSpin->setEnabled(!running && !FullBox->isChecked());
    MSpin->setEnabled(!running && !FullBox->isChecked());
    CancelButton->setEnabled(running);
    SaveButton->setEnabled(!running && found);
    if (!running)
        Refresh();
    else
        OddsButton->setEnabled(false);
}

void WheelForm::BrowseClick() {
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
    const QString path = QFileInfo(FileEdit->text().trimmed()).absoluteFilePath();
    if (path != savedFile_ && !form1_.MayReplace(path))
        return;
    if (!form1_.Guarded(
            [&] { WriteWheelFiles(*result_, path.toStdString(), gameFile_.toStdString()); }))
        return;
    savedFile_ = path;
    FileEdit->setText(path);
    // The wheel's tickets are now the ones the tickets commands take.
    form1_.UseTicketsFile(path, QStringLiteral("результат колеса"));
    StatusLabel->setText(
        QStringLiteral("Билеты сохранены: ") + path +
        (gameFile_.isEmpty() ? QString() : QStringLiteral("; «Шансы билетов» их посчитает.")));
    Refresh();
}

void WheelForm::OddsClick() {
    if (savedFile_.isEmpty() || gameFile_.isEmpty())
        return;
    TicketsOptions options;
    options.GameFile = gameFile_.toStdString();
    options.TicketsFile = savedFile_.toStdString();
    options.TicketsOrigin = "результат колеса";
    oddsAsked_ = form1_.Odds().Start(options);
}

void WheelForm::closeEvent(QCloseEvent* event) {
    // The main window was never disabled for this one: nothing to give back but the search.
    CancelClick();
    event->accept();
}

WheelForm* ShowWheelForm(TForm1& form1) {
    WheelForm* form = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<WheelForm*>(window))
            form = found;
    if (!form) {
        form = new WheelForm(form1);
        // It goes with the main window, whose state it reads.
        QObject::connect(&form1, &QObject::destroyed, form, [form] { delete form; });
        QRect frame(QPoint(0, 0), form->size());
        frame.moveCenter(form1.frameGeometry().center());
        form->move(frame.topLeft());
    }
    form->ShowWindow();
    form->raise();
    return form;
}

} // namespace tarvelo
