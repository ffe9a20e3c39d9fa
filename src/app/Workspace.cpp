/*
 * Runs the player's tabbed window beside the main one. Refresh is its hub: main window signals,
 * edits to the tickets text and window activation lead there, and it rereads the main window's
 * state and tickets choice to redraw the facts, the game list and the buttons. Checks and odds run
 * in the main window and return through PlayerResult to ShowView, the check over the whole history
 * runs on a worker and ends in HistoryTicketsFinished, and rating runs at once. The tickets editor
 * and the callbacks set on other objects are borrowed, so the destructor gives them back.
 */
#include "app/Workspace.h"

#include "app/Fonts.h"
#include "app/Placement.h"
#include "app/TicketsEditor.h"
#include "app/Unit1_copy.h"
#include "app/WheelForm.h"
#include "archive/AppState.h"
#include "base/CommandError.h"
#include "base/Plural.h"
#include "commands/PopularitySource.h"
#include "history/History.h"
#include "history/HistoryTickets.h"
#include "history/Messages.h"
#include "popularity/Messages.h"
#include "popularity/SavedModel.h"
#include "tickets/Game.h"
#include "tickets/GameFolders.h"
#include "tickets/Messages.h"
#include "tickets/PlayerView.h"
#include "tickets/TicketsCommands.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace tarvelo {

namespace {

// These limits serve three places that must agree: the window's own minimum size, the default
// width worked out in Place, and the least size handed to KeepOnScreen.
constexpr int MinimumWidth = 220;
constexpr int MinimumHeight = 480;

// QSettings cannot be copied or moved; returning it by value works because the returned temporary
// is built directly in the caller. Keep it a single return expression: a named local would not
// compile.
QSettings Store() {
    return QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
}

// The non-Qt parts of the program speak std::string in UTF-8, the widgets QString; text from those
// parts passes through here before it is shown.
QString Q(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Turns a failure to load into an empty result, because it is called while the window redraws
// itself, where an error box would come up again at each refresh. FillGames skips such a shipped
// profile, and ShowGame says that the chosen one cannot be read.
std::optional<GameProfile> TryLoad(const QString& path) {
    try {
        return LoadGameProfile(path.toStdString());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// With no draws loaded nothing fits, whatever K and N were left in the archive. Only the main pool
// is compared; a second pool plays no part here.
bool Fits(const GameProfile& game, const AppState& state) {
    return state.FileLoaded == 1 && game.K == state.Archive.K && game.N == state.Archive.N;
}

// The facts can be long, so they wrap rather than set the window's width, and they can be selected
// with the mouse to be copied.
QLabel* Line(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

} // namespace

// The order of the steps carries dependencies: the pages take buttons from MakeControls, MakeTabs
// takes the finished pages, and Connect comes after the tabs so that inserting them cannot set off
// ShowWheel. ShowEditorTitle and Refresh come last since they write into widgets made by the
// earlier steps.
Workspace::Workspace(TForm1& form1, TicketsEditor& editor) : form1_(form1), editor_(editor) {
    setObjectName(QStringLiteral("Workspace"));
    // Qt puts a "*" in place of [*] while the window is marked modified; ShowEditorTitle passes on
    // the editor's mark. Without the placeholder setWindowModified would have nowhere to show it.
    setWindowTitle(QStringLiteral("Рабочее место игрока[*]"));
    setWindowFlags(Qt::Window);
    // Takes this window out of Qt's count for quitting when the last window closes, so a workspace
    // left open does not keep the program running once the main window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(ArialFont(11));
    setMinimumSize(MinimumWidth, MinimumHeight);
    resize(520, 700);

    // The steps keep the order the widgets are made in: it is the order of the focus chain.
    MakeControls();
    MakeResultPage();
    // The wheel is made when its tab is first opened: it reads the chosen game, whose refusal
    // would otherwise come up before the main window.
    wheelPage_ = new QScrollArea(this);
    wheelPage_->setObjectName(QStringLiteral("WheelPage"));
    wheelPage_->setWidgetResizable(true);
    wheelPage_->setFrameShape(QFrame::NoFrame);
    MakeHistoryPage();
    MakePopularityPage();
    MakeTabs();
    LayOut();
    Connect();
    AddMenuAction();
    ShowEditorTitle();
    Refresh();
}

// Makes the widgets only; they get their places later. The check and odds buttons go to the result
// page, the model buttons to the popularity page, and the rest to LayOut, whose layouts give them
// their final parents.
void Workspace::MakeControls() {
    Draws = Line(this, "Draws");
    Game = Line(this, "Game");
    Tickets = Line(this, "Tickets");
    Popularity = Line(this, "Popularity");
    GameBox = new QComboBox(this);
    GameBox->setObjectName(QStringLiteral("GameBox"));
    // The width hint follows the twelve characters set below, not the longest entry. A long
    // profile name would otherwise widen the whole window past the narrow space beside the main
    // one.
    GameBox->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    GameBox->setMinimumContentsLength(12);
    CheckButton = Button(this, "CheckButton", QStringLiteral("Проверить"));
    CheckButton->setToolTip(QStringLiteral("Проверить билеты по истории открытых тиражей"));
    OddsButton = Button(this, "OddsButton", QStringLiteral("Шансы"));
    OddsButton->setToolTip(QStringLiteral("Шансы билетов в одном тираже"));
    PopularityButton = Button(this, "PopularityButton", QStringLiteral("Модель популярности…"));
    PopularityButton->setToolTip(
        QStringLiteral("Модель, сохранённая tarvelo-cli popularity --save: шансы и проверка "
                       "добавят выигрыш ставок в делимых разрядах с ней"));
    HistoryPopularityButton = Button(this, "HistoryPopularityButton", QStringLiteral("Из истории"));
    HistoryPopularityButton->setToolTip(
        QStringLiteral("Модель, подогнанная по числу победителей в открытой истории тиражей, "
                       "для выбранной игры"));
    NoPopularityButton = Button(this, "NoPopularityButton", QStringLiteral("Без модели"));
}

void Workspace::MakeResultPage() {
    Result = new QPlainTextEdit(this);
    Result->setObjectName(QStringLiteral("Result"));
    Result->setReadOnly(true);
    Result->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Result->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Result->setPlaceholderText(QStringLiteral(
        "Здесь будет итог проверки билетов по истории или их шансов в одном тираже."));
    ResultTable = new QTableWidget(this);
    ResultTable->setObjectName(QStringLiteral("ResultTable"));
    ResultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ResultTable->verticalHeader()->hide();
    // Rows keep one height taken from the font instead of being measured from their contents; with
    // word wrap off below, a cell needs just one line of text plus the small margin.
    ResultTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ResultTable->verticalHeader()->setDefaultSectionSize(ResultTable->fontMetrics().height() + 6);
    ResultTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ResultTable->setWordWrap(false);
    // Text that scrolls, not a label: in the narrow window beside the main one the notes would
    // otherwise push the table out of sight.
    ResultNotes = new QPlainTextEdit(this);
    ResultNotes->setObjectName(QStringLiteral("ResultNotes"));
    ResultNotes->setReadOnly(true);
    ResultNotes->setFrameShape(QFrame::NoFrame);
    ResultPage = new QWidget(this);
    ResultPage->setObjectName(QStringLiteral("ResultPage"));
    auto* resultLayout = new QVBoxLayout(ResultPage);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    auto* actions = new QHBoxLayout;
    actions->addWidget(CheckButton);
    actions->addWidget(OddsButton);
    actions->addStretch(1);
    resultLayout->addLayout(actions);
    auto* resultSplitter = new QSplitter(Qt::Vertical, this);
    resultSplitter->addWidget(Result);
    resultSplitter->addWidget(ResultTable);
    resultSplitter->addWidget(ResultNotes);
    // Spare height is shared 2 : 3 : 1 among the text, the table and the notes, so of 60 extra
    // pixels they would get about 20, 30 and 10. The user can still drag the dividers.
    resultSplitter->setStretchFactor(0, 2);
    resultSplitter->setStretchFactor(1, 3);
    resultSplitter->setStretchFactor(2, 1);
    resultLayout->addWidget(resultSplitter, 1);
}

void Workspace::MakeHistoryPage() {
    HistoryPage = new QWidget(this);
    HistoryPage->setObjectName(QStringLiteral("HistoryPage"));
    HistoryText = new QPlainTextEdit(this);
    HistoryText->setObjectName(QStringLiteral("HistoryText"));
    HistoryText->setReadOnly(true);
    HistoryText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    FromEdit = new QLineEdit(this);
    FromEdit->setObjectName(QStringLiteral("FromEdit"));
    FromEdit->setPlaceholderText(QStringLiteral("гггг-мм-дд"));
    UntilEdit = new QLineEdit(this);
    UntilEdit->setObjectName(QStringLiteral("UntilEdit"));
    UntilEdit->setPlaceholderText(QStringLiteral("гггг-мм-дд"));
    HistoryTicketsButton =
        Button(this, "HistoryTicketsButton", QStringLiteral("Билеты по истории"));
    HistoryTicketsButton->setToolTip(
        QStringLiteral("Как сыграли бы билеты во всех тиражах истории, а не в 200 открытых"));
    HistoryCancelButton = Button(this, "HistoryCancelButton", QStringLiteral("Отменить"));
    // Cancel can be pressed only during a run: HistoryTicketsClick enables it and
    // HistoryTicketsFinished disables it again, however the run ended.
    HistoryCancelButton->setEnabled(false);
    HistoryProgress = new QProgressBar(this);
    HistoryProgress->setObjectName(QStringLiteral("HistoryProgress"));
    // The runner's Progress signal is connected straight to setValue, so the bar reads its numbers
    // as percent; the end of a run sets 100 itself, or 0 when it was cancelled or failed.
    HistoryProgress->setRange(0, 100);
    HistoryProgress->setValue(0);
    auto* dates = new QHBoxLayout;
    dates->addWidget(new QLabel(QStringLiteral("с"), this));
    dates->addWidget(FromEdit);
    dates->addWidget(new QLabel(QStringLiteral("по"), this));
    dates->addWidget(UntilEdit);
    auto* historyLayout = new QVBoxLayout(HistoryPage);
    historyLayout->setContentsMargins(0, 0, 0, 0);
    historyLayout->addLayout(dates);
    auto* historyRun = new QHBoxLayout;
    historyRun->addWidget(HistoryTicketsButton);
    historyRun->addWidget(HistoryCancelButton);
    historyRun->addWidget(HistoryProgress, 1);
    historyLayout->addLayout(historyRun);
    historyLayout->addWidget(HistoryText, 1);
}

// Uses the three model buttons made in MakeControls, so it has to run after it; only the rating
// button and the text are made here.
void Workspace::MakePopularityPage() {
    PopularityPage = new QWidget(this);
    PopularityPage->setObjectName(QStringLiteral("PopularityPage"));
    PopularityText = new QPlainTextEdit(this);
    PopularityText->setObjectName(QStringLiteral("PopularityText"));
    PopularityText->setReadOnly(true);
    PopularityText->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    PopularityText->setPlaceholderText(QStringLiteral(
        "Модель популярности говорит, со сколькими другими игроками билет делил бы делимый "
        "приз. Выберите модель («Модель популярности…») и оцените билеты; шансы и проверка "
        "билетов применяют её, пока не нажата «Без модели»."));
    RateButton = Button(this, "RateButton", QStringLiteral("Оценить билеты"));
    RateButton->setToolTip(
        QStringLiteral("Множитель других победителей каждой ставки по выбранной модели"));
    auto* popularityLayout = new QVBoxLayout(PopularityPage);
    popularityLayout->setContentsMargins(0, 0, 0, 0);
    // The model is chosen here, on its tab; the line above the tabs says which one applies.
    auto* popularityButtons = new QGridLayout;
    popularityButtons->addWidget(PopularityButton, 0, 0);
    popularityButtons->addWidget(NoPopularityButton, 0, 1);
    popularityButtons->addWidget(RateButton, 1, 0);
    popularityButtons->addWidget(HistoryPopularityButton, 1, 1);
    // Column 2 holds nothing and takes the spare width, so that the buttons stay together at the
    // left instead of being stretched across the page.
    popularityButtons->setColumnStretch(2, 1);
    popularityLayout->addLayout(popularityButtons);
    popularityLayout->addWidget(PopularityText, 1);
}

// insertTab appends a page when its index lies past the end, so the tabs must go in by rising
// index for the tab constants to keep pointing at their pages. A new tab needs its constant and
// its place in this order changed together.
void Workspace::MakeTabs() {
    Tabs = new QTabWidget(this);
    Tabs->setObjectName(QStringLiteral("Tabs"));
    Tabs->setDocumentMode(true);
    Tabs->insertTab(ResultTab, ResultPage, QStringLiteral("Итог"));
    Tabs->insertTab(EditorTab, &editor_, QStringLiteral("Билеты"));
    Tabs->insertTab(WheelTab, wheelPage_, QStringLiteral("Колесо"));
    Tabs->insertTab(HistoryTab, HistoryPage, QStringLiteral("История"));
    Tabs->insertTab(PopularityTab, PopularityPage, QStringLiteral("Популярность"));
    // The filter lets the tab's caption follow the editor's title and modified mark, which Qt does
    // not pass on to a tab. Both this and the Reveal callback below point at this window, so the
    // destructor undoes them.
    editor_.installEventFilter(this);
    editor_.Reveal = [this] { ShowEditor(); };
}

void Workspace::LayOut() {
    auto* facts = new QGridLayout;
    facts->addWidget(new QLabel(QStringLiteral("Тиражи:"), this), 0, 0, Qt::AlignTop);
    facts->addWidget(Draws, 0, 1);
    facts->addWidget(new QLabel(QStringLiteral("Игра:"), this), 1, 0, Qt::AlignVCenter);
    facts->addWidget(GameBox, 1, 1);
    facts->addWidget(Game, 2, 1);
    facts->addWidget(new QLabel(QStringLiteral("Билеты:"), this), 3, 0, Qt::AlignTop);
    facts->addWidget(Tickets, 3, 1);
    facts->addWidget(new QLabel(QStringLiteral("Популярность:"), this), 4, 0, Qt::AlignTop);
    facts->addWidget(Popularity, 4, 1);
    // The captions keep their natural width and the values take the rest, which gives the wrapping
    // labels the most room in a narrow window.
    facts->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(facts);
    layout->addWidget(Tabs, 1);
}

void Workspace::Connect() {
    // The old result is cleared before the command starts, so that if it is refused or its file
    // dialog is cancelled, figures of an earlier run do not stand there as its answer. A
    // successful run fills the page again through PlayerResult.
    connect(CheckButton, &QPushButton::clicked, this, [this] {
        ClearResult();
        form1_.CheckTicketsClick();
    });
    connect(OddsButton, &QPushButton::clicked, this, [this] {
        ClearResult();
        form1_.TicketsOddsClick();
    });
    // Whichever window ran the command: the menu, these buttons or the wheel.
    form1_.PlayerResult = [this](const PlayerView& view) { ShowView(view); };
    // Connected after the tabs are filled, so the wheel is made when its tab is really opened.
    // ShowWheel switches the tab itself and so comes back in here once; by then wheel_ is set and
    // the tab is current, and the nested call only shows the window.
    connect(Tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == WheelTab)
            ShowWheel();
    });
    connect(HistoryTicketsButton, &QPushButton::clicked, this, &Workspace::HistoryTicketsClick);
    // Goes straight to the runner. The buttons and the text are not touched here; they change when
    // the worker has really stopped and Finished arrives.
    connect(HistoryCancelButton, &QPushButton::clicked, &historyRunner_, &TaskRunner::Cancel);
    connect(RateButton, &QPushButton::clicked, this, &Workspace::RateClick);
    connect(&historyRunner_, &TaskRunner::Progress, HistoryProgress, &QProgressBar::setValue);
    connect(&historyRunner_, &TaskRunner::Finished, this, &Workspace::HistoryTicketsFinished);
    connect(PopularityButton, &QPushButton::clicked, this, &Workspace::ChoosePopularity);
    // Passes the opened history itself as the model's source, with its game's name. ShowPopularity
    // enables this button only while a history with winner counts is open.
    connect(HistoryPopularityButton, &QPushButton::clicked, this, [this] {
        UsePopularity(form1_.LoadedFile().toStdString(), form1_.HistoryGame().toStdString());
    });
    connect(NoPopularityButton, &QPushButton::clicked, this, [this] {
        // The model and its game are stored as a pair by UsePopularity, so both go together; a
        // game name left alone would belong to no model.
        QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
            .remove(QStringLiteral("Tickets/Popularity"));
        QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
            .remove(QStringLiteral("Tickets/PopularityGame"));
        Refresh();
    });
    // activated reports only a choice made by the user, unlike currentIndexChanged, which would
    // also fire each time FillGames rebuilds the list.
    connect(GameBox, &QComboBox::activated, this, &Workspace::GameActivated);
    connect(&form1_, &TForm1::StateChanged, this, &Workspace::Refresh);
    connect(&form1_, &TForm1::TicketsGameChosen, this, &Workspace::Refresh);
    // Refreshes at every keystroke in the editor, so whatever Refresh calls must stay cheap or
    // remember its result, as HistoryLine does.
    connect(editor_.Text, &QPlainTextEdit::textChanged, this, &Workspace::Refresh);
}

void Workspace::AddMenuAction() {
    // First in the menu: the place where the rest of it comes together.
    QMenu* menu = form1_.Menus().Tickets;
    // The menu owns the action, but the connection below has this window as its receiver, so Qt
    // drops it when the window goes and the action cannot call into a destroyed object.
    auto* open = new QAction(QStringLiteral("Рабочее место…"), menu);
    open->setObjectName(QStringLiteral("WorkspaceAction"));
    connect(open, &QAction::triggered, this, &Workspace::ShowWindow);
    menu->insertAction(form1_.Menus().TicketsGame, open);
}

// Must run while the main window and the editor still exist. The callbacks set on them captured
// this window and would otherwise be called after it is gone.
Workspace::~Workspace() {
    form1_.PlayerResult = nullptr;
    // A hidden window has already saved its place in hideEvent. A visible one must do it here,
    // since by the time the base class hides it this class's override is no longer called.
    if (isVisible())
        SaveGeometry();
    // The editor is the program's, not this window's: it outlives the tab that shows it.
    editor_.removeEventFilter(this);
    editor_.Reveal = nullptr;
    // removeTab takes the page out of the tabs but neither deletes it nor changes its parent.
    // Clearing the parent next is what keeps Qt from deleting the editor along with this window's
    // children.
    Tabs->removeTab(EditorTab);
    editor_.setParent(nullptr);
}

// Called through the editor's Reveal callback when it has to be seen. The focus is set last, once
// the window and the tab holding the text are showing.
void Workspace::ShowEditor() {
    ShowWindow();
    Tabs->setCurrentIndex(EditorTab);
    editor_.Text->setFocus();
}

// Opens the wheel's tab, making the form the first time, and returns the one form. The scroll area
// owns it from setWidget on, so the reference holds as long as this window does.
WheelForm& Workspace::ShowWheel() {
    if (!wheel_) {
        wheel_ = new WheelForm(form1_);
        // The window's own close button ends the work here, not the tab's.
        wheel_->CloseButton->hide();
        wheelPage_->setWidget(wheel_);
    }
    // Changing the index emits currentChanged, whose handler calls this method again. The test
    // ends that after one step, and wheel_ must already be set by then or a second form would be
    // made.
    if (Tabs->currentIndex() != WheelTab)
        Tabs->setCurrentIndex(WheelTab);
    ShowWindow();
    return *wheel_;
}

// Only watches: the result of the base class is returned, so the editor still handles both events
// itself.
bool Workspace::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &editor_ &&
        (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ModifiedChange))
        ShowEditorTitle();
    return QWidget::eventFilter(watched, event);
}

// Qt fills in [*] for window titles but not for tab captions, so it is replaced by hand. A changed
// editor titled «Редактор билетов[*]» would give the tab «Билеты*», and an unchanged one «Билеты».
void Workspace::ShowEditorTitle() {
    // The editor's document name on its tab, "*" while it is changed; the window's title too.
    QString title = editor_.windowTitle();
    title.replace(QStringLiteral("[*]"),
                  editor_.isWindowModified() ? QStringLiteral("*") : QString());
    title.replace(QStringLiteral("Редактор билетов"), QStringLiteral("Билеты"));
    Tabs->setTabText(EditorTab, title);
    setWindowModified(editor_.isWindowModified());
}

void Workspace::closeEvent(QCloseEvent* event) {
    // Closing the window sets the editor's document aside, as closing the editor did.
    if (!editor_.MaySetAsideOnClose()) {
        // When the editor declines, for instance because its document must be kept, the event is
        // ignored before the base class sees it, and the window stays open with its tabs as they
        // were.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// The place is worked out at the first showing only; later calls leave the window where the user
// has put it. The facts are refreshed before it comes up, so that it does not open with old ones.
void Workspace::ShowWindow() {
    if (!placed_) {
        Place();
        placed_ = true;
    }
    Refresh();
    form1_.ShowOver(this);
}

bool Workspace::event(QEvent* event) {
    // A profile edited or the editor's tickets changed while the window was behind.
    if (event->type() == QEvent::WindowActivate)
        Refresh();
    return QWidget::event(event);
}

// ShowDraws must come before ShowHistory: it calls HistoryLine, which reads the summary and
// revision that ShowHistory then compares and prints. The last three lines share one copy of the
// options and so describe the same choice.
void Workspace::Refresh() {
    ShowDraws();
    ShowHistory();
    FillGames();
    const TicketsOptions options = form1_.TicketsChoice();
    ShowGame(options);
    ShowTickets(options);
    ShowPopularity(options);
}

// The archive's rows count from 1, so the first draw is Rows[1] and the last Rows[DrawCount];
// DrawCount is tested above zero before either is read. An opened history shows its own line and
// then the range of draws loaded from it, while a plain file shows its name and its K из N.
void Workspace::ShowDraws() {
    const AppState& state = form1_.State();
    const DrawArchive& a = state.Archive;
    const QString history = HistoryLine();
    if (!history.isEmpty() && state.FileLoaded == 1 && a.DrawCount > 0) {
        // The arg calls belong to the literal alone, not to the sum, so a percent sign in the
        // history line cannot be taken for a placeholder.
        Draws->setText(history + QStringLiteral("; открыты последние %1, с №%2 по №%3")
                                     .arg(Q(CountOf(a.DrawCount, DrawsNominative)))
                                     .arg(a.Rows[1].DrawNo)
                                     .arg(a.Rows[static_cast<size_t>(a.DrawCount)].DrawNo));
    } else if (state.FileLoaded == 1 && a.DrawCount > 0) {
        const QString file = form1_.LoadedFile().isEmpty()
                                 ? QStringLiteral("(без имени)")
                                 : QFileInfo(form1_.LoadedFile()).fileName();
        Draws->setText(QStringLiteral("%1 — %2 из %3, %4, с №%5 по №%6")
                           .arg(file)
                           .arg(a.K)
                           .arg(a.N)
                           .arg(Q(CountOf(a.DrawCount, DrawsNominative)))
                           .arg(a.Rows[1].DrawNo)
                           .arg(a.Rows[static_cast<size_t>(a.DrawCount)].DrawNo));
    } else {
        Draws->setText(QStringLiteral("не открыты («Файл» → «Открыть»)"));
    }
    if (!form1_.SecondDrawsFile().isEmpty())
        Draws->setText(Draws->text() + QStringLiteral("; второе поле — ") +
                       QFileInfo(form1_.SecondDrawsFile()).fileName());
}

// Tells apart three cases: no profile chosen, one that loads, and one that does not. A profile
// that does not match the loaded draws is still described in full, with the mismatch spelled out,
// rather than refused.
void Workspace::ShowGame(const TicketsOptions& options) {
    const AppState& state = form1_.State();
    const DrawArchive& a = state.Archive;
    const QString gameFile = Q(options.GameFile);
    if (gameFile.isEmpty()) {
        Game->setText(QStringLiteral("не выбрана: выберите профиль игры в списке"));
    } else if (const std::optional<GameProfile> game = TryLoad(gameFile)) {
        const QFileInfo info(gameFile);
        QString fit;
        if (state.FileLoaded != 1)
            fit = QStringLiteral("тиражи не открыты");
        else if (Fits(*game, state))
            fit = QStringLiteral("подходит к открытым тиражам");
        else
            fit = QStringLiteral("НЕ подходит к открытым тиражам %1 из %2").arg(a.K).arg(a.N);
        // What the profile claims of its figures, and of when: the file's own date says nothing.
        const ProfileProvenance& p = game->Provenance;
        QString status = QStringLiteral("состояние таблицы не указано");
        if (p.Stated)
            status =
                (p.Verified ? QStringLiteral("таблица проверена у организатора")
                            : QStringLiteral("суммы ориентировочные")) +
                (p.Checked.empty() ? QString() : QStringLiteral(" на ") + Q(p.Checked)) +
                (p.ValidFrom.empty() ? QString() : QStringLiteral(", таблица с ") + Q(p.ValidFrom));
        // The three strings are given to one arg call, which fills the placeholders in a single
        // pass; chained calls would also replace a %2 that happened to stand in the file name.
        Game->setText(Q(GameLine(*game)) +
                      QStringLiteral("\nПрофиль %1: %2; %3.").arg(info.fileName(), status, fit));
    } else {
        Game->setText(QStringLiteral("профиль %1 не читается: выберите другой")
                          .arg(QFileInfo(gameFile).fileName()));
    }
}

// The caption at the left already says «Билеты:», so the same words are cut from the start of the
// source line. They are cut by length without being compared, so that line has to go on beginning
// with them.
void Workspace::ShowTickets(const TicketsOptions& options) {
    if (!options.TypedTickets && options.TicketsFile.empty())
        Tickets->setText(QStringLiteral("не заданы: введите их в «Билеты…» или сохраните колесо; "
                                        "иначе команды спросят файл"));
    else
        Tickets->setText(Q(TicketsSourceLine(options)).mid(QStringLiteral("Билеты: ").size()));
}

void Workspace::ShowPopularity(const TicketsOptions& options) {
    const bool fromHistory = IsHistoryFile(options.PopularityModel);
    Popularity->setText(
        options.PopularityModel.empty()
            ? QStringLiteral("без модели: другие игроки считаются выбирающими числа наугад")
            : QStringLiteral("модель %1%2: шансы и проверка добавят множитель других "
                             "победителей каждой ставки в делимых разрядах")
                  .arg(QFileInfo(Q(options.PopularityModel)).fileName(),
                       fromHistory ? QStringLiteral(" (из истории, подгоняется к каждому расчёту)")
                                   : QString()));
    NoPopularityButton->setEnabled(!options.PopularityModel.empty());
    // A store without winner counts gets no model, so none is offered.
    bool offered = false;
    // Runs only for an opened history. A CommandError from the store counts as having no winner
    // counts: the button just stays off and no message is shown, since this happens at each
    // refresh.
    if (!form1_.HistoryGame().isEmpty())
        try {
            offered = HistoryHasWinners(form1_.LoadedFile().toStdString(),
                                        form1_.HistoryGame().toStdString());
        } catch (const CommandError&) {
        }
    HistoryPopularityButton->setEnabled(offered);
}

// The chosen file is compared with the loaded one as a file, not as text, so another spelling of
// the same path still counts as the opened history. For any other store the game's name goes on
// empty.
void Workspace::ChoosePopularity() {
    const auto chosen = form1_.RunOpenDialog(popularity_messages::PopularityDialogTitle);
    if (!chosen)
        return;
    // The opened history is named by its game; another store by its only one.
    const bool opened = QFileInfo(Q(*chosen)) == QFileInfo(form1_.LoadedFile());
    UsePopularity(*chosen, opened ? form1_.HistoryGame().toStdString() : std::string());
}

// Tries the model first and stores it only when the trial succeeds, so a refused file leaves the
// earlier choice in force. An ordinary model file needs only to load; a history store also needs a
// game profile, because its model is fitted for that game.
void Workspace::UsePopularity(const std::string& file, const std::string& game) {
    // A file that is no model, or a store that gives none for the game, is refused now, not at
    // the next odds.
    if (!form1_.Guarded([&] {
            if (!IsHistoryFile(file)) {
                LoadPopularityModel(file);
                return;
            }
            // The trial works on its own copy of the options. The fit held from the earlier choice
            // is dropped from it, so that this store has to yield a model of its own.
            TicketsOptions options = form1_.TicketsChoice();
            if (options.GameFile.empty())
                throw CommandError(NoGameMessage);
            options.PopularityModel = file;
            options.PopularityGame = game;
            options.FittedPopularity = nullptr;
            ResolvePopularity(options);
        }))
        return;
    QSettings store(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
    store.setValue(QStringLiteral("Tickets/Popularity"), Q(file));
    store.setValue(QStringLiteral("Tickets/PopularityGame"), Q(game));
    Refresh();
}

// Rebuilds the list from the shipped profiles that load, those matching the open draws first. The
// sort is stable, so each group keeps its order: of A, B, C and D with only B and D fitting, the
// list reads B, D, A, C.
void Workspace::FillGames() {
    const AppState& state = form1_.State();
    const QString chosen = Q(form1_.TicketsChoice().GameFile);
    struct Offer {
        QString file;
        QString text;
        bool fits = false;
    };
    std::vector<Offer> offers;
    const std::vector<ShippedGame> shipped =
        ShippedGames(GameFolders(QCoreApplication::applicationDirPath().toStdString()));
    // Starts true when nothing is chosen, since there is then nothing to add below. Otherwise it
    // turns true once a readable shipped profile proves to be the chosen file.
    bool chosenListed = chosen.isEmpty();
    for (const ShippedGame& entry : shipped) {
        const QString file = Q(entry.File.string());
        const std::optional<GameProfile> game = TryLoad(file);
        if (!game)
            continue;
        chosenListed = chosenListed || QFileInfo(file) == QFileInfo(chosen);
        offers.push_back(
            {file, Q(game->Name) + QStringLiteral(" (") + Q(entry.Name) + QStringLiteral(")"),
             Fits(*game, state)});
    }
    // A profile picked from elsewhere, or a shipped one that no longer loads, still gets an entry,
    // so that the box can show what is in force. Without a readable name it goes by its file name
    // alone.
    if (!chosenListed) {
        const std::optional<GameProfile> game = TryLoad(chosen);
        offers.insert(offers.begin(), {chosen,
                                       (game ? Q(game->Name) : QString()) + QStringLiteral(" (") +
                                           QFileInfo(chosen).fileName() + QStringLiteral(")"),
                                       game && Fits(*game, state)});
    }
    // The profiles of the loaded K из N first.
    std::stable_sort(offers.begin(), offers.end(),
                     [](const Offer& a, const Offer& b) { return a.fits && !b.fits; });
    // Makes GameActivated ignore the box while its entries are being replaced and their indexes do
    // not yet match their meaning.
    filling_ = true;
    GameBox->clear();
    offered_.clear();
    // This entry carries no file, and GameActivated takes an empty file as nothing to choose.
    // Being the first one added, it is also the one the box shows.
    if (chosen.isEmpty())
        GameBox->addItem(QStringLiteral("— игра не выбрана —"));
    for (const Offer& offer : offers) {
        GameBox->addItem((offer.fits ? QStringLiteral("✓ ") : QString()) + offer.text, offer.file);
        offered_.push_back(offer.file);
        if (!chosen.isEmpty() && QFileInfo(offer.file) == QFileInfo(chosen))
            GameBox->setCurrentIndex(GameBox->count() - 1);
    }
    // Must stay the last entry: GameActivated knows it by its position, not by its data, which is
    // empty like that of the entry for no game.
    GameBox->addItem(QStringLiteral("Другой профиль…"));
    filling_ = false;
}

void Workspace::GameActivated(int index) {
    if (filling_)
        return;
    const QString file = GameBox->itemData(index).toString();
    if (index == GameBox->count() - 1)
        form1_.TicketsGameClick();
    else if (!file.isEmpty())
        form1_.ChooseGameFile(file);
    // Also sets the box right when nothing came of the choice: after a cancelled dialog it would
    // go on showing «Другой профиль…», and the rebuild selects the game really in force.
    Refresh();
}

// Returns the text kept for the current state and reads the store again only when the state's
// revision has changed. historySummary_ is filled in the same pass for the history page, so the
// two describe the same state; with no history open both are emptied.
QString Workspace::HistoryLine() {
    const AppState& state = form1_.State();
    if (form1_.HistoryGame().isEmpty()) {
        historyLine_.clear();
        historySummary_.clear();
        return {};
    }
    // Read once for each state: the line is shown again at every keystroke in the editor.
    if (historyRevision_ != state.Revision || historyLine_.isEmpty()) {
        historyRevision_ = state.Revision;
        historyLine_.clear();
        historySummary_.clear();
        const std::string path = form1_.LoadedFile().toStdString();
        try {
            const HistoryOverview opened =
                DescribeOpenedHistory(path, form1_.HistoryGame().toStdString());
            const StoredEpoch& e = opened.Epoch;
            QString matrix = QStringLiteral("%1 из %2").arg(e.K).arg(e.N);
            // The second pool is named only where the epoch has one: 5 из 36 with a second pool of
            // 1 из 4 reads «5 из 36 + 1 из 4».
            if (e.SecondK > 0)
                matrix += QStringLiteral(" + %1 из %2").arg(e.SecondK).arg(e.SecondN);
            // Either end of an epoch may be open. With one date missing a question mark stands in
            // its place, and with both missing the line says so in words.
            const QString dates =
                e.From.empty() && e.Until.empty()
                    ? QStringLiteral("без дат")
                    : QStringLiteral("с %1 по %2")
                          .arg(e.From.empty() ? QStringLiteral("?") : Q(e.From),
                               e.Until.empty() ? QStringLiteral("?") : Q(e.Until));
            historyLine_ =
                QStringLiteral("история %1 — игра «%2», эпоха %3 %4 (%5")
                    .arg(QFileInfo(form1_.LoadedFile()).fileName(), Q(opened.Game), matrix, dates,
                         Q(GroupedCountOf(opened.EpochDraws, DrawsNominative)));
            // The bracket opened in the text above is still open here, so the totals for all the
            // game's epochs go inside it; with a single epoch they would only repeat its own
            // figures.
            if (opened.Epochs > 1)
                historyLine_ += QStringLiteral("; в игре %1 и %2")
                                    .arg(Q(GroupedCountOf(opened.Epochs, EpochsNominative)),
                                         Q(GroupedCountOf(opened.GameDraws, DrawsNominative)));
            historyLine_ += QLatin1Char(')');
            for (const std::string& line : HistorySummary(path))
                historySummary_ << Q(line);
        } catch (const std::exception& error) {
            // The failure becomes the line itself. As it is not empty, it is kept like a good one,
            // and the store is not tried again until the state changes.
            historyLine_ = QStringLiteral("история %1 не читается: %2")
                               .arg(QFileInfo(form1_.LoadedFile()).fileName(), Q(error.what()));
        }
    }
    return historyLine_;
}

void Workspace::ShowHistory() {
    const bool open = !form1_.HistoryGame().isEmpty();
    // The running test matters because a refresh can come in the middle of a check, and must not
    // offer a second one.
    HistoryTicketsButton->setEnabled(open && !historyRunner_.Running());
    if (!open) {
        // The hint below replaces the summary, so no state's summary counts as shown any more.
        historyShown_ = 0;
        HistoryText->setPlainText(
            QStringLiteral("История тиражей не открыта. Её открывают «Файл» → «Открыть» (файл "
                           "истории) или импорт «в историю тиражей»; тогда здесь видно, что она "
                           "хранит, и билеты проверяются по всем её тиражам, а не по 200."));
        return;
    }
    // The summary stays above the last tickets' lines until the state changes.
    if (historyShown_ != historyRevision_) {
        historyShown_ = historyRevision_;
        HistoryText->setPlainText(historySummary_.join(QLatin1Char('\n')));
    }
}

// Copies everything the check needs into the request before the worker starts, so what is typed or
// chosen afterwards does not reach a run under way. Typed tickets go before a file, and a file is
// asked for only when there is neither.
void Workspace::HistoryTicketsClick() {
    if (historyRunner_.Running())
        return;
    const TicketsOptions options = form1_.TicketsChoice();
    HistoryTicketsRequest request;
    request.History = form1_.LoadedFile().toStdString();
    request.Game = form1_.HistoryGame().toStdString();
    request.ProfileFile = options.GameFile;
    request.TicketsFile = options.TicketsFile;
    request.TypedTickets = options.TypedTickets;
    request.TypedTicketsName = options.TypedTicketsName;
    request.PopularityModel = options.PopularityModel;
    request.PopularityGame = options.PopularityGame;
    request.From = FromEdit->text().trimmed().toStdString();
    request.Until = UntilEdit->text().trimmed().toStdString();
    if (request.ProfileFile.empty()) {
        form1_.ShowError(QString::fromUtf8(NoGameMessage));
        return;
    }
    if (!request.TypedTickets && request.TicketsFile.empty()) {
        const auto chosen = form1_.RunOpenDialog(TicketsDialogTitle);
        if (!chosen)
            return;
        request.TicketsFile = *chosen;
    }
    // Each run gets its own list, held both by the worker and by this window. The worker alone
    // writes to it, and the window reads it only after Finished, so no lock is needed.
    historyLines_ = std::make_shared<std::vector<std::string>>();
    // Remembered for the end of the run, since by then the editor or the tickets choice may have
    // changed.
    historyTyped_ = request.TypedTickets.has_value();
    historySource_ = Q(TicketsSourceLine(options));
    HistoryText->setPlainText(historySummary_.join(QLatin1Char('\n')) +
                              QStringLiteral("\n\nБилеты проверяются по всем тиражам истории…"));
    Tabs->setCurrentIndex(HistoryTab);
    HistoryTicketsButton->setEnabled(false);
    HistoryCancelButton->setEnabled(true);
    // The lambda is mutable because it sets Control in its own copy of the request: the control
    // exists only once the worker calls it, and through it the check can report progress and learn
    // of a cancel.
    historyRunner_.Start([request, lines = historyLines_](TaskControl& control) mutable {
        request.Control = &control;
        *lines = CheckTicketsOverHistory(request);
    });
}

void Workspace::HistoryTicketsFinished(TaskRunner::Outcome outcome) {
    HistoryCancelButton->setEnabled(false);
    HistoryTicketsButton->setEnabled(!form1_.HistoryGame().isEmpty());
    // Moving the list out leaves the member empty, so nothing of this run is held over to the
    // next.
    const std::shared_ptr<std::vector<std::string>> lines = std::move(historyLines_);
    QStringList text = historySummary_;
    text << QString();
    if (outcome == TaskRunner::Outcome::Completed && lines) {
        HistoryProgress->setValue(100);
        text << historySource_;
        for (const std::string& line : *lines)
            text << Q(line);
    } else {
        // The text for a cancelled run is put in first for both endings. After a failure it is
        // taken out again, because the error has been shown by then and the run was not cancelled.
        HistoryProgress->setValue(0);
        text << Q(HistoryTicketsCancelledMessage);
        if (outcome == TaskRunner::Outcome::Failed) {
            // The worker's exception is thrown again here, on the window's own thread, so that
            // Guarded can report it like the error of any other command. If the tickets were
            // typed, TicketsRefused is then told, when someone has set it.
            const std::exception_ptr failure = historyRunner_.Failure();
            if (!form1_.Guarded([&] { std::rethrow_exception(failure); }) && historyTyped_ &&
                form1_.TicketsRefused)
                form1_.TicketsRefused();
            text.removeLast();
        }
    }
    HistoryText->setPlainText(text.join(QLatin1Char('\n')));
}

// Works on a local copy of the options, so a tickets file picked here serves this rating only.
// Unlike the check over the history it runs on the window's thread and returns when done.
void Workspace::RateClick() {
    TicketsOptions options = form1_.TicketsChoice();
    if (options.PopularityModel.empty()) {
        PopularityText->setPlainText(
            QStringLiteral("Модель не выбрана: выберите её кнопкой «Модель популярности…» выше."));
        return;
    }
    if (options.GameFile.empty()) {
        form1_.ShowError(QString::fromUtf8(NoGameMessage));
        return;
    }
    if (!options.TypedTickets && options.TicketsFile.empty()) {
        const auto chosen = form1_.RunOpenDialog(TicketsDialogTitle);
        if (!chosen)
            return;
        options.TicketsFile = *chosen;
    }
    std::vector<std::string> lines;
    if (!form1_.Guarded([&] {
            // The profile has to be read first, since the tickets are parsed against its rules.
            // The model is resolved into the options before the report, which reads it from there.
            const GameProfile game = LoadGameProfile(options.GameFile);
            const TicketSet tickets =
                options.TypedTickets
                    ? ParseTickets(*options.TypedTickets, game, options.TypedTicketsName)
                    : LoadTickets(options.TicketsFile, game);
            ResolvePopularity(options);
            lines = PopularityLinesOf(game, tickets, options);
        })) {
        if (options.TypedTickets && form1_.TicketsRefused)
            form1_.TicketsRefused();
        return;
    }
    QStringList text{Q(TicketsSourceLine(options))};
    // While text holds only the source line its size is 1, so blank lines at the start of the
    // report are dropped; once a line has gone in, later blank ones are kept as spacing.
    for (const std::string& line : lines)
        if (!line.empty() || text.size() > 1) // the report's blank line before the section
            text << Q(line);
    PopularityText->setPlainText(text.join(QLatin1Char('\n')));
    Tabs->setCurrentIndex(PopularityTab);
}

// QTableWidget's clear removes the cells and headers but keeps the number of rows and columns, so
// both are set to zero as well or an empty grid would remain.
void Workspace::ClearResult() {
    Result->clear();
    ResultTable->clear();
    ResultTable->setRowCount(0);
    ResultTable->setColumnCount(0);
    ResultNotes->clear();
}

// The first row of the view's table is its header. A table of 4 rows with 3 cells in the first
// thus gives 3 columns and 3 rows of data; an empty one gives none.
void Workspace::ShowView(const PlayerView& view) {
    QStringList lines{Q(view.Title)};
    for (const std::string& line : view.Lines)
        lines << Q(line);
    Result->setPlainText(lines.join(QLatin1Char('\n')));
    ResultTable->clear();
    const int columns = view.Table.empty() ? 0 : static_cast<int>(view.Table.front().size());
    const int rows = view.Table.empty() ? 0 : static_cast<int>(view.Table.size()) - 1;
    // The size is set before the cells, because the table accepts an item only at a position that
    // exists.
    ResultTable->setColumnCount(columns);
    ResultTable->setRowCount(rows);
    for (int c = 0; c < columns; ++c)
        ResultTable->setHorizontalHeaderItem(
            c, new QTableWidgetItem(Q(view.Table.front()[static_cast<size_t>(c)])));
    for (int r = 0; r < rows; ++r) {
        const std::vector<std::string>& row = view.Table[static_cast<size_t>(r) + 1];
        // The header decides the width: a shorter row leaves its last cells empty, and cells
        // beyond the header are not shown. A column that NumericColumns does not reach is aligned
        // as text.
        for (int c = 0; c < columns && c < static_cast<int>(row.size()); ++c) {
            auto* item = new QTableWidgetItem(Q(row[static_cast<size_t>(c)]));
            const bool numeric = static_cast<size_t>(c) < view.NumericColumns.size() &&
                                 view.NumericColumns[static_cast<size_t>(c)];
            item->setTextAlignment(Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft));
            ResultTable->setItem(r, c, item);
        }
    }
    QStringList notes;
    for (const std::string& note : view.Notes)
        notes << Q(note);
    ResultNotes->setPlainText(notes.join(QLatin1Char('\n')));
    Tabs->setCurrentIndex(ResultTab);
}

// Restores the place saved for the main window's screen, or else picks one at the right edge, and
// then moves the main window out from under it. Without a screen it leaves the window as it is.
void Workspace::Place() {
    const QScreen* screen = form1_.screen();
    if (!screen)
        return;
    QMargins frame = FrameMargins(*this, form1_);
    // Framed like the main window, but resizable: a window manager may give it a grip at the
    // bottom that the fixed-size main window lacks.
    if (!isVisible())
        frame.setBottom(frame.bottom() + std::max(frame.left(), 4));
    const QByteArray saved =
        Store().value(ScreenKey(QStringLiteral("Workspace"), *screen)).toByteArray();
    const QRect room = screen->availableGeometry();
    const QRect main = form1_.frameGeometry();
    if (saved.isEmpty() || !restoreGeometry(saved)) {
        // At the screen's right edge, as wide as the room the main window leaves there once it
        // stands at the left edge.
        const int spare = room.width() - main.width() - frame.left() - frame.right();
        const int width = std::clamp(spare, MinimumWidth, std::max(MinimumWidth, this->width()));
        resize(width, std::min(this->height(), room.height() - frame.top() - frame.bottom()));
        // QRect's right is the last column inside, hence the added 1. With the room above and a
        // width of 404 the frame starts at 1920 - 404 - 16 = 1500, just where a main window of
        // that width standing at the left edge ends.
        move(room.right() + 1 - width - frame.left() - frame.right(), main.top());
    }
    KeepOnScreen(*this, *screen, frame, {MinimumWidth, MinimumHeight});
    // The main window steps aside, as far as the screen lets it, rather than be covered; its size
    // and layout stay.
    const QRect mine(pos(), size().grownBy(frame));
    // The outer rectangle is built from the frame margins, since before the first showing the
    // window has no real frame to ask for. If this window lies to the right, the main one goes
    // left until it touches it: from 200 to 0 in the example above. If it lies to the left, the
    // main one goes right. Neither passes the edge of the room.
    if (mine.intersects(main)) {
        const int x = mine.center().x() >= main.center().x()
                          ? std::max(room.left(), mine.left() - main.width())
                          : std::min(room.right() + 1 - main.width(), mine.right() + 1);
        form1_.move(x, main.top());
    }
}

// The key includes the screen, so each screen keeps its own place, and Place looks it up under the
// same kind of key.
void Workspace::SaveGeometry() const {
    if (const QScreen* screen = this->screen())
        Store().setValue(ScreenKey(QStringLiteral("Workspace"), *screen), saveGeometry());
}

// Closing the window hides it, so this covers that case too; the destructor covers a window still
// visible at the end.
void Workspace::hideEvent(QHideEvent* event) {
    SaveGeometry();
    QWidget::hideEvent(event);
}

} // namespace tarvelo
