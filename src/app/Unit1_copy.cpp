#include "app/Unit1_copy.h"

#include "app/About.h"
#include "app/CheckMenu.h"
#include "app/CheckRunner.h"
#include "app/Fonts.h"
#include "app/Gauge.h"
#include "app/GridModel.h"
#include "app/Help.h"
#include "app/ImportForm.h"
#include "app/MessageBoxes.h"
#include "app/OddsRunner.h"
#include "app/Options.h"
#include "app/WheelForm.h"
#include "archive/Loader.h"
#include "archive/Messages.h"
#include "base/Plural.h"
#include "commands/CommandTable.h"
#include "history/History.h"
#include "import/Import.h"
#include "textio/SettingsFile.h"
#include "textio/TextFile.h"
#include "tickets/GameFolders.h"
#include "tickets/Messages.h"
#include "tickets/TicketsCommands.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QWindow>

#include <algorithm>
#include <string_view>
#include <vector>

namespace tarvelo {

namespace {

constexpr int GridRowHeight = 15;
constexpr int GridDefaultColWidth = 64;

// The titles of the open dialogs decide their name filters.
constexpr const char* ImportDialogTitle = "Импорт результатов";

QStringList FiltersFor(const std::string& title) {
    const QString all = QStringLiteral("Все файлы (*)");
    if (title == ImportDialogTitle)
        return {QStringLiteral("Файлы результатов (*.csv *.txt *.tsv)"), all};
    if (title == GameDialogTitle)
        return {QStringLiteral("Профили игр (*.toml)"), all};
    if (title == TicketsDialogTitle)
        return {QStringLiteral("Файлы билетов (*.txt)"), all};
    if (title == HistoryDialogTitle)
        return {QStringLiteral("Истории тиражей (*.tarvelo *.sqlite)"), all};
    return {QStringLiteral("Файлы тиражей (*.txt)"),
            QStringLiteral("Истории тиражей (*.tarvelo *.sqlite)"), all};
}

// Ctrl+C on the table copies its selected cells rather than the one current cell.
class GridCopy : public QObject {
  public:
    GridCopy(TForm1& form, QObject* parent) : QObject(parent), form_(form) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(form_.SelectedCellsText());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    TForm1& form_;
};

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    // Enter presses the focused button, as Space does.
    button->setAutoDefault(true);
    return button;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& title, QRect geometry) {
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(geometry);
    return frame;
}

} // namespace

TForm1::TForm1(Boxes boxes) : state_(std::make_unique<AppState>()), boxes_(std::move(boxes)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Tarvelo 1.02"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setFont(ArialFont(11));

    CreateControls();
    CreateMenu();
    new CheckMenu(*this);
    odds_ = new OddsRunner(*this);

    // The client area is fixed; the menu bar adds its own height above it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    CentreOnScreen();

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::Attach(TForm2& settings, TForm3& about, TForm4& help) {
    form2_ = &settings;
    form3_ = &about;
    form4_ = &help;
}

void TForm1::CreateControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    // The frames come first so that the buttons lying over them stay on top: a frame only draws
    // a titled border and owns nothing.
    CreateFrames(client);
    CreateTextPane(client);
    CreateButtons(client);
    CreateGauges(client);
    CreateGrid(client);
    SetTabOrder();
    ConnectButtons();
}

void TForm1::CreateFrames(QWidget* client) {
    ui_.GroupBox2 =
        MakeFrame(client, "GroupBox2", QStringLiteral("Статистика"), {248, 64, 145, 129});
    ui_.GroupBox1 = MakeFrame(client, "GroupBox1", QStringLiteral("Анализ"), {400, 64, 145, 145});
    ui_.GroupBox3 =
        MakeFrame(client, "GroupBox3", QStringLiteral("Глобальный анализ"), {248, 208, 145, 121});
}

void TForm1::CreateTextPane(QWidget* client) {
    QPlainTextEdit* memo = ui_.Memo1 = new QPlainTextEdit(client);
    memo->setObjectName(QStringLiteral("Memo1"));
    memo->setGeometry(8, 8, 233, 417);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setTabChangesFocus(true);
    SetMemoLines(QStringList(InitialMemoLines, QString()));
}

void TForm1::CreateButtons(QWidget* client) {
    ui_.Button1 =
        MakeButton(client, "Button1", QStringLiteral("Показать тиражи"), {248, 8, 145, 25});
    ui_.Button5 = MakeButton(client, "Button5", QStringLiteral("Диапазон"), {400, 8, 145, 25});
    ui_.Button2 = MakeButton(client, "Button2", QStringLiteral("Минимум"), {264, 88, 113, 25});
    ui_.Button7 = MakeButton(client, "Button7", QStringLiteral("Максимум"), {264, 120, 113, 25});
    ui_.Button3 = MakeButton(client, "Button3", QStringLiteral("Давность "), {264, 152, 113, 25});
    ui_.Button4 =
        MakeButton(client, "Button4", QStringLiteral("Анализ по минимуму"), {408, 88, 129, 25});
    ui_.Button8 =
        MakeButton(client, "Button8", QStringLiteral("Анализ по максимуму"), {408, 120, 129, 25});
    ui_.Button9 =
        MakeButton(client, "Button9", QStringLiteral("Анализ по давности"), {408, 152, 129, 25});
    ui_.Button12 =
        MakeButton(client, "Button12", QStringLiteral("Начало прогноза:"), {408, 184, 97, 17});

    ui_.Edit1 = new QLineEdit(client);
    ui_.Edit1->setObjectName(QStringLiteral("Edit1"));
    ui_.Edit1->setGeometry(512, 184, 25, 22);
    ui_.Edit1->setMaxLength(3);
    ui_.Edit1->setTextMargins(0, 0, 0, 0);

    ui_.Button6 =
        MakeButton(client, "Button6", QStringLiteral("Анализ по мин."), {264, 232, 113, 25});
    ui_.Button10 =
        MakeButton(client, "Button10", QStringLiteral("Анализ по макс."), {264, 264, 113, 25});
    ui_.Button11 =
        MakeButton(client, "Button11", QStringLiteral("Анализ по давности"), {264, 296, 113, 25});
    ui_.Button13 = MakeButton(client, "Button13", QStringLiteral("Комбинация"), {424, 232, 97, 25});
}

void TForm1::CreateGauges(QWidget* client) {
    ui_.Gauge1 = new TGauge(client);
    ui_.Gauge1->setObjectName(QStringLiteral("Gauge1"));
    ui_.Gauge1->setGeometry(248, 336, 297, 25);
    ui_.Gauge2 = new TGauge(client);
    ui_.Gauge2->setObjectName(QStringLiteral("Gauge2"));
    ui_.Gauge2->setGeometry(248, 368, 297, 25);

    ui_.Label2 = new QLabel(QStringLiteral("© 2026 проект Tarvelo"), client);
    ui_.Label2->setObjectName(QStringLiteral("Label2"));
    ui_.Label2->setGeometry(402, 416, 144, 14);
}

void TForm1::CreateGrid(QWidget* client) {
    grid_ = new GridModel(3, 200, this);
    QTableView* grid = ui_.StringGrid1 = new QTableView(client);
    grid->setObjectName(QStringLiteral("StringGrid1"));
    grid->setGeometry(552, 8, 233, 417);
    grid->setModel(grid_);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setMinimumSectionSize(1);
    grid->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = grid->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(GridDefaultColWidth);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setFixedHeight(GridRowHeight);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A range of cells can be selected (Ctrl+A: all of them) and copied with Ctrl+C.
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->installEventFilter(new GridCopy(*this, grid));
    grid->setTabKeyNavigation(false);
    grid->setWordWrap(false);
    colWidths_ = {{0, 45}, {1, 89}, {2, 74}};
    ApplyColWidths();
}

void TForm1::SetTabOrder() {
    QWidget* const order[] = {ui_.Memo1,    ui_.Button1,     ui_.Button2,  ui_.Button3,
                              ui_.Button4,  ui_.Button5,     ui_.Edit1,    ui_.Button6,
                              ui_.Button7,  ui_.Button8,     ui_.Button9,  ui_.Button10,
                              ui_.Button11, ui_.StringGrid1, ui_.Button12, ui_.Button13};
    for (size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void TForm1::ConnectButtons() {
    // Every command of the table that has a button here; Button12 is a caption for Edit1 and has
    // no command.
    for (const CommandRow& row : Commands())
        if (auto* button = row.Control.empty()
                               ? nullptr
                               : findChild<QPushButton*>(QString::fromUtf8(row.Control)))
            connect(button, &QPushButton::clicked, this, [this, &row] { Run(row); });
}

void TForm1::CreateMenu() {
    menus_.N1 = AddMenu("N1", QStringLiteral("Файл"));
    menus_.N2 = AddItem(menus_.N1, "N2", QStringLiteral("Открыть"), &TForm1::N2Click);
    menus_.N9 = AddItem(menus_.N1, "N9", QStringLiteral("Импорт…"), &TForm1::N9Click);
    menus_.N3 = AddItem(menus_.N1, "N3", QStringLiteral("Выход"), &TForm1::N3Click);

    menus_.N7 = AddMenu("N7", QStringLiteral("Инструменты"));
    menus_.N8 = AddItem(menus_.N7, "N8", QStringLiteral("Опции"), &TForm1::N8Click);

    // The checks' menu goes in before this one.
    menus_.Tickets = AddMenu("TicketsMenu", QStringLiteral("Билеты"));
    menus_.TicketsGame =
        AddItem(menus_.Tickets, "TicketsGame", QStringLiteral("Игра…"), &TForm1::TicketsGameClick);
    // Then the table's commands of the menu, in its order. Most run as the buttons do; the wheel
    // opens its window, and the check and the odds of tickets run on the worker, their progress
    // in a window of its own.
    const std::pair<std::string_view, void (TForm1::*)()> ownSlots[] = {
        {"CheckTickets", &TForm1::CheckTicketsClick},
        {"TicketsOdds", &TForm1::TicketsOddsClick},
        {"Wheel", &TForm1::WheelClick},
    };
    for (const CommandRow* row : MenuCommands("Билеты")) {
        QAction* item = menus_.Tickets->addAction(QString::fromUtf8(row->ItemText()));
        item->setObjectName(QString::fromUtf8(row->Control));
        const auto* own =
            std::find_if(std::begin(ownSlots), std::end(ownSlots),
                         [row](const auto& slot) { return slot.first == row->Control; });
        if (own != std::end(ownSlots))
            connect(item, &QAction::triggered, this, own->second);
        else if (row->Run)
            connect(item, &QAction::triggered, this, [this, row] { Run(*row); });
    }
    menus_.CheckTickets = menus_.Tickets->findChild<QAction*>(QStringLiteral("CheckTickets"));
    menus_.TicketsOdds = menus_.Tickets->findChild<QAction*>(QStringLiteral("TicketsOdds"));
    menus_.Wheel = menus_.Tickets->findChild<QAction*>(QStringLiteral("Wheel"));

    menus_.N4 = AddMenu("N4", QStringLiteral("Помощь"));
    menus_.N5 = AddItem(menus_.N4, "N5", QStringLiteral("Помощь"), &TForm1::N5Click);
    menus_.N6 = AddItem(menus_.N4, "N6", QStringLiteral("О программе"), &TForm1::N6Click);

    // Shortcuts of the items; the captions stay as they are.
    menus_.N2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    menus_.N9->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    menus_.N3->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    menus_.N5->setShortcut(QKeySequence(Qt::Key_F1));

    // F10 opens the menu bar, as on the other desktops.
    auto* f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(f10, &QShortcut::activated, this, [this] {
        const QList<QAction*> menus = menuBar()->actions();
        if (!menus.isEmpty()) {
            menuBar()->setFocus(Qt::ShortcutFocusReason);
            menuBar()->setActiveAction(menus.constFirst());
        }
    });
}

QMenu* TForm1::AddMenu(const char* name, const QString& caption) {
    QMenu* menu = menuBar()->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    // The drop-down menus take the menu bar's face, not the platform's larger default.
    menu->setFont(menuBar()->font());
    return menu;
}

QAction* TForm1::AddItem(QMenu* menu, const char* name, const QString& caption,
                         void (TForm1::*handler)()) {
    QAction* item = menu->addAction(caption, this, handler);
    item->setObjectName(QString::fromLatin1(name));
    return item;
}

// Centres the whole window, frame included, on the screen. Before the window manager has framed
// the window its frame is unknown, so the client area is centred and moveEvent corrects it once.
void TForm1::CentreOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = frameGeometry();
    QRect target(QPoint(0, 0), frame.size());
    target.moveCenter(screen->availableGeometry().center());
    move(target.topLeft());
}

void TForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (!centred_ && isVisible() && frameGeometry() != geometry()) {
        centred_ = true;
        CentreOnScreen();
    }
}

// ---- handlers

void TForm1::FormCreate() {
    state_->FileLoaded = 0;
    Guarded([this] { initialDir_ = FromUtf8(ReadSettingsFolder()); });
}

void TForm1::N2Click() {
    const std::uint64_t before = state_->Revision;
    const bool done = Run(&tarvelo::OpenDrawsFileOrHistory);
    NoteLoadedFile(before, openDialogFileName_);
    if (done)
        OfferLastDraws(before);
    // The views that name the file learn its name now.
    if (state_->Revision != before)
        emit StateChanged();
}

namespace {

QString PairKey(const QString& drawsFile) {
    return QStringLiteral("SecondDraws/") +
           QString::fromLatin1(drawsFile.toUtf8().toBase64(QByteArray::Base64UrlEncoding |
                                                           QByteArray::OmitTrailingEquals));
}

// The second field's draws of `drawsFile`: the file paired with it last, else the one the import
// names beside it.
QString FindSecondDraws(const QString& drawsFile) {
    if (drawsFile.isEmpty())
        return {};
    const QString paired = QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
                               .value(PairKey(drawsFile))
                               .toString();
    if (!paired.isEmpty() && QFileInfo(paired).isFile())
        return paired;
    const QString beside = QString::fromStdString(DefaultSecondFileName(drawsFile.toStdString()));
    return QFileInfo(beside).isFile() ? QFileInfo(beside).absoluteFilePath() : QString();
}

} // namespace

void TForm1::NoteLoadedFile(std::uint64_t revisionBefore, const QString& path) {
    if (state_->Revision == revisionBefore)
        return;
    loadedFile_ = state_->FileLoaded == 1 ? QFileInfo(path).absoluteFilePath() : QString();
    historyGame_.clear();
    if (!loadedFile_.isEmpty() && IsHistoryFile(loadedFile_.toStdString())) {
        // "Открыть" opens a history's only game.
        try {
            historyGame_ = FromUtf8(DescribeOpenedHistory(loadedFile_.toStdString(), {}).Game);
        } catch (const std::exception&) {
        }
    }
    secondFile_ = historyGame_.isEmpty() ? FindSecondDraws(loadedFile_) : QString();
    if (state_->FileLoaded == 1)
        ClearResults();
}

void TForm1::PairSecondDrawsFile(const QString& path) {
    secondFile_ = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    if (!loadedFile_.isEmpty())
        QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
            .setValue(PairKey(loadedFile_), secondFile_);
}

void TForm1::OfferLastDraws(std::uint64_t revisionBefore) {
    const DrawArchive& a = state_->Archive;
    // Refused for its length, with every draw read: the last ones can still be taken.
    if (state_->Revision == revisionBefore || state_->FileLoaded != 0 ||
        a.DrawCount <= MaxAcceptedDraws || a.DrawCount >= MaxRows)
        return;
    const int first = a.DrawCount - MaxAcceptedDraws + 1;
    const QString history = FromUtf8(
        HistoryNameBeside(QFileInfo(openDialogFileName_).absoluteFilePath().toStdString()));
    const QString question =
        QStringLiteral("В файле %1. Открыть последние %2 из них, с №%3 по №%4, или весь файл как "
                       "историю тиражей %5?")
            .arg(FromUtf8(CountOf(a.DrawCount, DrawsNominative)))
            .arg(MaxAcceptedDraws)
            .arg(a.Rows[static_cast<size_t>(first)].DrawNo)
            .arg(a.Rows[static_cast<size_t>(a.DrawCount)].DrawNo)
            .arg(QFileInfo(history).fileName());
    const int answer =
        Ask(question, {QStringLiteral("Открыть последние %1").arg(MaxAcceptedDraws),
                       QStringLiteral("Открыть как историю"), QStringLiteral("Не открывать")});
    const std::uint64_t before = state_->Revision;
    if (answer == 0) {
        Run([](AppState& state, Window& window) {
            KeepLastDraws(state, window, MaxAcceptedDraws);
        });
        NoteLoadedFile(before, openDialogFileName_);
        return;
    }
    if (answer != 1)
        return;
    // Every draw kept in a history beside the file; the commands see its latest 200.
    std::string game;
    HistoryImportCounts counts;
    if (!Guarded([&] {
            counts =
                ImportDrawsIntoHistory(a, QFileInfo(openDialogFileName_).fileName().toStdString(),
                                       history.toStdString(), game);
        }))
        return;
    Guarded([&] { OpenHistory(*state_, *this, history.toStdString(), game); });
    emit StateChanged();
    if (state_->Revision != before && state_->FileLoaded == 1)
        ShowImportedHistory(openDialogFileName_, history.toStdString(), game, counts);
}

void TForm1::ClearResults() {
    MemoClear();
    for (int row = 0; row < grid_->GridRowCount(); ++row)
        for (int column = 0; column < grid_->ColCount(); ++column)
            grid_->SetCell(column, row, QString());
    SetGauge1Label({});
    ui_.Gauge1->SetProgress(0);
    ui_.Gauge2->SetProgress(0);
}

void TForm1::N9Click() {
    const auto chosen = RunOpenDialog(ImportDialogTitle);
    if (!chosen)
        return;
    auto* form = new ImportForm(*this, *chosen);
    if (!form->HasSource()) {
        delete form;
        return;
    }
    // Runs after the window's own "OK": a draws file that was written and opened is named in the
    // text pane, so that the user sees what the import loaded.
    connect(form->OkButton, &QPushButton::clicked, this, [this, form, before = state_->Revision] {
        if (state_->Revision == before || state_->FileLoaded != 1)
            return;
        if (const auto& done = form->ImportedHistory())
            ShowImportedHistory(form->SourceEdit->text(), done->History, done->Game, done->Counts);
        else
            ShowImported(form->SourceEdit->text(), form->TargetEdit->text(), form->SecondWritten());
    });
    SetMainEnabled(false);
    // Over the middle of the main window, where the eye is, not where the window manager puts it.
    QRect frame(QPoint(0, 0), form->size());
    frame.moveCenter(frameGeometry().center());
    form->move(frame.topLeft());
    form->ShowWindow();
}

void TForm1::ShowImported(const QString& source, const QString& target, const QString& second) {
    // A bare name went beside the source, as the import window wrote it.
    const QString path = QFileInfo(target).isRelative()
                             ? QDir(QFileInfo(source).absolutePath()).filePath(target)
                             : target;
    const DrawArchive& a = state_->Archive;
    QStringList lines{QStringLiteral("Импорт: ") + QFileInfo(source).fileName(),
                      QStringLiteral("Файл тиражей: ") + QFileInfo(path).fileName(),
                      QStringLiteral("Игра: %1 из %2").arg(a.K).arg(a.N),
                      QStringLiteral("Тиражей: %1").arg(a.DrawCount)};
    loadedFile_ = QFileInfo(path).absoluteFilePath();
    historyGame_.clear();
    if (!second.isEmpty()) {
        // Written with the draws: loaded with them, for the tickets check to take.
        PairSecondDrawsFile(second);
        DrawArchive pool;
        const bool read = Guarded([&] { ReadDrawsFile(pool, second.toStdString()); });
        lines << QStringLiteral("Второе поле: ") + QFileInfo(second).fileName() +
                     (read ? QStringLiteral(", %1 из %2").arg(pool.K).arg(pool.N) : QString());
    } else {
        secondFile_ = FindSecondDraws(loadedFile_);
    }
    ShowImportSummary(path, lines);
}

void TForm1::ShowImportedHistory(const QString& source, const std::string& history,
                                 const std::string& game, const HistoryImportCounts& counts) {
    const QString path = QFileInfo(FromUtf8(history)).absoluteFilePath();
    secondFile_.clear();
    historyGame_ = FromUtf8(game);
    const DrawArchive& a = state_->Archive;
    ShowImportSummary(path, {QStringLiteral("Импорт: ") + QFileInfo(source).fileName(),
                             QStringLiteral("История тиражей: ") + QFileInfo(path).fileName(),
                             QStringLiteral("Игра истории: ") + FromUtf8(game),
                             FromUtf8(ImportCountsLine(counts)),
                             QStringLiteral("Игра: %1 из %2").arg(a.K).arg(a.N),
                             QStringLiteral("Открыто тиражей: %1").arg(a.DrawCount)});
}

void TForm1::ShowImportSummary(const QString& loaded, QStringList lines) {
    loadedFile_ = loaded;
    ClearResults();
    const DrawArchive& a = state_->Archive;
    if (a.DrawCount > 0)
        lines << QStringLiteral("С №%1 по №%2")
                     .arg(a.Rows[1].DrawNo)
                     .arg(a.Rows[static_cast<size_t>(a.DrawCount)].DrawNo);
    SetMemoLines(lines);
    emit StateChanged();
}

void TForm1::N3Click() {
    close();
}

void TForm1::N5Click() {
    if (!form4_)
        return;
    Guarded([this] {
        form4_->LoadHelp();
        SetMainEnabled(false);
        form4_->ShowWindow();
    });
}

void TForm1::N6Click() {
    if (!form3_)
        return;
    SetMainEnabled(false);
    form3_->ShowWindow();
}

void TForm1::N8Click() {
    if (!form2_)
        return;
    form2_->Edit1->setText(initialDir_);
    SetMainEnabled(false);
    form2_->ShowWindow();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A disabled main window takes no input, its close button included.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    for (const auto& mayQuit : MayQuit)
        if (mayQuit && !mayQuit()) {
            event->ignore();
            return;
        }
    QMainWindow::closeEvent(event);
}

// ---- the general error handler

bool TForm1::Run(Command command) {
    SetGauge1Label({});
    const bool done = RunCommand(command, *state_, *this,
                                 [this](const std::string& text) { ShowError(FromUtf8(text)); });
    emit StateChanged();
    return done;
}

// The game chosen last ("Билеты" / "Игра…") and the popularity model are kept between runs.
TicketsOptions TForm1::TicketsChoice() const {
    const QSettings store(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
    TicketsOptions options;
    options.GameFile = store.value(QStringLiteral("Tickets/Game")).toString().toStdString();
    options.PairedSecondDrawsFile = secondFile_.toStdString();
    options.Shown = [this](const PlayerView& view) {
        // Queued when a command runs away from this window's thread.
        QMetaObject::invokeMethod(const_cast<TForm1*>(this), [this, view] {
            if (PlayerResult)
                PlayerResult(view);
        });
    };
    // Chosen in the workspace; the reports say when one is applied.
    options.PopularityModel =
        store.value(QStringLiteral("Tickets/Popularity")).toString().toStdString();
    options.PopularityGame =
        store.value(QStringLiteral("Tickets/PopularityGame")).toString().toStdString();
    if (!ticketsFile_.isEmpty()) {
        options.TicketsFile = ticketsFile_.toStdString();
        options.TicketsOrigin = ticketsOrigin_.toStdString();
    } else if (TicketsSource) {
        TicketsSource(options);
    }
    return options;
}

void TForm1::UseTicketsFile(const QString& path, const QString& origin) {
    ticketsFile_ = path;
    ticketsOrigin_ = origin;
}

void TForm1::UseEditorTickets() {
    ticketsFile_.clear();
    ticketsOrigin_.clear();
}

void TForm1::TicketsGameClick() {
    const auto chosen = RunOpenDialog(GameDialogTitle);
    if (chosen)
        ChooseGameFile(QString::fromStdString(*chosen));
}

bool TForm1::ChooseGameFile(const QString& path) {
    if (!Guarded([&] { LoadGameProfile(path.toStdString()); }))
        return false;
    QSettings store(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
    store.setValue(QStringLiteral("Tickets/Game"), path);
    emit TicketsGameChosen();
    return true;
}

void TForm1::CheckTicketsClick() {
    SetGauge1Label({});
    odds_->StartCheck(TicketsChoice());
}

void TForm1::TicketsOddsClick() {
    odds_->Start(TicketsChoice());
}

void TForm1::WheelClick() {
    ShowWheelForm(*this);
}

void TForm1::Run(const CommandRow& row) {
    SetGauge1Label({});
    RunRow(row);
}

void TForm1::RunRow(const CommandRow& row) {
    CommandOptions options;
    options.Checks = LoadCheckSettings();
    options.Tickets = TicketsChoice();
    const bool done = RunCommandRow(row, *state_, *this, options,
                                    [this](const std::string& text) { ShowError(FromUtf8(text)); });
    if (!done && row.ReadsTickets && options.Tickets.TypedTickets && TicketsRefused)
        TicketsRefused();
    emit StateChanged();
}

bool TForm1::Guarded(const std::function<void()>& action) {
    return RunCommand(action, [this](const std::string& text) { ShowError(FromUtf8(text)); });
}

void TForm1::ShowError(const QString& text) {
    if (boxes_.error) {
        boxes_.error(text);
        return;
    }
    ExecOver(*MakeBox(BoxKind::Error, text));
}

int TForm1::Ask(const QString& text, const QStringList& answers) {
    if (boxes_.question)
        return boxes_.question(text, answers);
    std::unique_ptr<QMessageBox> box = MakeBox(BoxKind::Message, text);
    box->setIcon(QMessageBox::Question);
    box->setStandardButtons(QMessageBox::NoButton);
    std::vector<QAbstractButton*> buttons;
    for (qsizetype i = 0; i < answers.size(); ++i)
        buttons.push_back(box->addButton(answers[i], i + 1 == answers.size()
                                                         ? QMessageBox::RejectRole
                                                         : QMessageBox::AcceptRole));
    if (buttons.empty())
        return -1;
    box->setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    box->setEscapeButton(buttons.back());
    ExecOver(*box);
    const auto chosen = std::find(buttons.begin(), buttons.end(), box->clickedButton());
    return chosen == buttons.end() ? static_cast<int>(buttons.size()) - 1
                                   : static_cast<int>(chosen - buttons.begin());
}

bool TForm1::MayReplace(const QString& path) {
    if (!QFileInfo::exists(path))
        return true;
    return Ask(QStringLiteral("Файл %1 уже есть. Заменить его?").arg(QFileInfo(path).fileName()),
               {QStringLiteral("Заменить"), QStringLiteral("Отмена")}) == 0;
}

// ---- Window

void TForm1::ShowMessage(const std::string& text) {
    if (boxes_.message) {
        boxes_.message(FromUtf8(text));
        return;
    }
    ExecOver(*MakeBox(BoxKind::Message, FromUtf8(text)));
}

QStringList TForm1::MemoLines() const {
    const QString text = ui_.Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

void TForm1::SetMemoLines(const QStringList& lines) {
    ui_.Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm1::MemoClear() {
    ui_.Memo1->clear();
}

void TForm1::MemoBlankLine(int index) {
    if (index < 0 || index >= MemoLines().size())
        return;
    QTextCursor cursor(ui_.Memo1->document()->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TForm1::MemoLoadFromFile(const std::string& name) {
    QStringList lines;
    for (const std::string& line : LoadMemoLines(name))
        lines.append(FromUtf8(line));
    SetMemoLines(lines);
}

void TForm1::MemoSetLines(const std::vector<std::string>& lines) {
    QStringList shown;
    for (const std::string& line : lines)
        shown.append(FromUtf8(line));
    SetMemoLines(shown);
}

void TForm1::GridSetCell(int column, int row, const std::string& text) {
    grid_->SetCell(column, row, FromUtf8(text));
}

void TForm1::GridSetRowCount(int count) {
    grid_->SetRowCount(count);
}

void TForm1::GridSetColCount(int count) {
    grid_->SetColCount(count);
    ApplyColWidths();
}

void TForm1::GridSetColWidth(int column, int pixels) {
    if (column < 0)
        return;
    colWidths_[column] = pixels;
    ApplyColWidths();
}

void TForm1::ApplyColWidths() {
    QHeaderView* header = ui_.StringGrid1->horizontalHeader();
    for (int column = 0; column < grid_->ColCount(); ++column) {
        const auto it = colWidths_.find(column);
        header->resizeSection(column, it == colWidths_.end() ? GridDefaultColWidth : it->second);
    }
}

QString TForm1::Cell(int column, int row) const {
    return grid_->Cell(column, row);
}
int TForm1::GridRowCount() const {
    return grid_->GridRowCount();
}
int TForm1::GridColCount() const {
    return grid_->ColCount();
}

int TForm1::GridColWidth(int column) const {
    return ui_.StringGrid1->horizontalHeader()->sectionSize(column);
}

void TForm1::SetGauge1Label(const QString& label) {
    ui_.Gauge1->SetLabel(label);
}

QString TForm1::SelectedCellsText() const {
    const QItemSelectionModel* selection = ui_.StringGrid1->selectionModel();
    const QModelIndexList indexes = selection ? selection->selectedIndexes() : QModelIndexList();
    if (indexes.isEmpty())
        return {};
    int top = indexes.constFirst().row(), bottom = top;
    int left = indexes.constFirst().column(), right = left;
    for (const QModelIndex& index : indexes) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    // The view's row r is the table's row r + 1; a selection from the first row takes the
    // column titles (row 0) with it.
    QStringList lines;
    if (top == 0) {
        QStringList titles;
        for (int column = left; column <= right; ++column)
            titles << grid_->Cell(column, 0);
        lines << titles.join(QLatin1Char('\t'));
    }
    for (int row = top; row <= bottom; ++row) {
        QStringList cells;
        for (int column = left; column <= right; ++column)
            cells << (selection->isSelected(grid_->index(row, column))
                          ? grid_->data(grid_->index(row, column), Qt::DisplayRole).toString()
                          : QString());
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

TGauge* TForm1::GaugeOf(Gauge gauge) const {
    return gauge == Gauge::Gauge1 ? ui_.Gauge1 : ui_.Gauge2;
}

void TForm1::GaugeSetProgress(Gauge gauge, int progress) {
    GaugeOf(gauge)->SetProgress(progress);
}

void TForm1::GaugeAddProgress(Gauge gauge, int amount) {
    GaugeOf(gauge)->AddProgress(amount);
}

std::string TForm1::Edit1Text() const {
    return ui_.Edit1->text().toStdString();
}

void TForm1::SetMainEnabled(bool enabled) {
    setEnabled(enabled);
}

void TForm1::ShowOver(QWidget* window) {
    SetTransientParent(window);
    window->show();
    window->activateWindow();
}

void TForm1::SetTransientParent(QWidget* window) {
    if (!isVisible())
        return; // before the main window is shown there is nothing to stay above
    window->winId();
    if (window->windowHandle() && windowHandle())
        window->windowHandle()->setTransientParent(windowHandle());
}

void TForm1::ExecOver(QDialog& box) {
    SetTransientParent(&box);
    // The box centres itself on the screen, frame included: it takes its frame to be the main
    // window's, as the window manager draws both alike.
    const QMargins frame = isVisible() ? QMargins(geometry().left() - frameGeometry().left(),
                                                  geometry().top() - frameGeometry().top(),
                                                  frameGeometry().right() - geometry().right(),
                                                  frameGeometry().bottom() - geometry().bottom())
                                       : QMargins();
    ShowCentred centring(frame);
    box.installEventFilter(&centring);
    box.exec();
}

std::optional<std::string> TForm1::RunOpenDialog(const std::string& title) {
    OpenDialogRequest request{FromUtf8(title), initialDir_, openDialogFileName_, FiltersFor(title)};
    if (title == GameDialogTitle) {
        // Profiles live apart from draws files: the dialog starts at the game chosen last, and
        // before there is one among the installed profiles.
        const QString game = QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
                                 .value(QStringLiteral("Tickets/Game"))
                                 .toString();
        if (!game.isEmpty() && QFileInfo(game).isFile()) {
            request.initialDir = QFileInfo(game).absolutePath();
            request.fileName = game;
        } else if (const auto folders =
                       GameFolders(QCoreApplication::applicationDirPath().toStdString());
                   !folders.empty()) {
            request.initialDir = QString::fromStdString(folders.front().string());
            request.fileName.clear();
        }
    }
    // The draws file's folder is the setting of op.set; every other kind of file (results to
    // import, tickets, the second field's draws) starts where the last of its kind was chosen.
    const bool ownFolder = title != OpenDialogTitle && title != GameDialogTitle;
    const QString kindKey = QStringLiteral("Files/") + FromUtf8(title);
    if (ownFolder) {
        const QString last = QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
                                 .value(kindKey)
                                 .toString();
        request.fileName = last;
        if (!last.isEmpty())
            request.initialDir = QFileInfo(last).absolutePath();
    }
    std::optional<QString> chosen;
    if (boxes_.openDialog) {
        chosen = boxes_.openDialog(request);
    } else {
        QFileDialog dialog(this, request.title);
        // An import may create the history it names.
        dialog.setFileMode(title == HistoryDialogTitle ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setNameFilters(request.filters);
        // The setting names the starting folder; before there is one, the folder of the file
        // chosen last, and before that the platform's default.
        if (!request.initialDir.isEmpty())
            dialog.setDirectory(request.initialDir);
        else if (!request.fileName.isEmpty())
            dialog.setDirectory(QFileInfo(request.fileName).absolutePath());
        if (!request.fileName.isEmpty())
            dialog.selectFile(QFileInfo(request.fileName).fileName());
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            chosen = dialog.selectedFiles().constFirst();
    }
    if (!chosen)
        return std::nullopt;
    if (ownFolder)
        QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
            .setValue(kindKey, QFileInfo(*chosen).absoluteFilePath());
    // The second field's draws chosen for the loaded ones go with them from now on.
    if (title == SecondDrawsDialogTitle || title == BonusDrawsDialogTitle)
        PairSecondDrawsFile(*chosen);
    else if (title == OpenDialogTitle)
        openDialogFileName_ = *chosen;
    return chosen->toStdString();
}

} // namespace tarvelo
