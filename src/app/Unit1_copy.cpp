#include "app/Unit1_copy.h"

#include "app/About.h"
#include "app/CheckMenu.h"
#include "app/Gauge.h"
#include "app/GridModel.h"
#include "app/Help.h"
#include "app/ImportForm.h"
#include "app/Options.h"
#include "archive/ListingCommands.h"
#include "archive/Loader.h"
#include "backtest/BacktestCommands.h"
#include "backtest/GlobalCommands.h"
#include "forecast/Combination.h"
#include "stats/StatsCommands.h"
#include "textio/SettingsFile.h"
#include "textio/TextFile.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QWindow>

namespace tarvelo {

namespace {

constexpr int GridRowHeight = 15;
constexpr int GridDefaultColWidth = 64;
constexpr const char* BoxTitle = "Tarvelo";

void SubstituteFonts() {
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)done;
}

QFont Face(const QString& family, int pixelSize, bool bold) {
    SubstituteFonts();
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

QGroupBox* MakeFrame(QWidget* parent, const char* name, const QString& title, QRect geometry) {
    auto* frame = new QGroupBox(title, parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setGeometry(geometry);
    return frame;
}

} // namespace

QFont ArialFont(int pixelSize) {
    return Face(QStringLiteral("Arial"), pixelSize, false);
}

QFont SansSerifFont(int pixelSize, bool bold) {
    return Face(QStringLiteral("MS Sans Serif"), pixelSize, bold);
}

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

    // The client area is fixed; the menu bar adds its own height above it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }

    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateControls() {
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    client->setFixedSize(ClientWidth, ClientHeight);
    setCentralWidget(client);

    // The frames come first so that the buttons lying over them stay on top: a frame only draws
    // a titled border and owns nothing.
    GroupBox2 = MakeFrame(client, "GroupBox2", QStringLiteral("Статистика"), {248, 64, 145, 129});
    GroupBox1 = MakeFrame(client, "GroupBox1", QStringLiteral("Анализ"), {400, 64, 145, 145});
    GroupBox3 =
        MakeFrame(client, "GroupBox3", QStringLiteral("Глобальный анализ"), {248, 208, 145, 121});

    Memo1 = new QPlainTextEdit(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(8, 8, 233, 417);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    SetMemoLines(QStringList(InitialMemoLines, QString()));

    Button1 = MakeButton(client, "Button1", QStringLiteral("Показать тиражи"), {248, 8, 145, 25});
    Button5 = MakeButton(client, "Button5", QStringLiteral("Диапазон"), {400, 8, 145, 25});
    Button2 = MakeButton(client, "Button2", QStringLiteral("Минимум"), {264, 88, 113, 25});
    Button7 = MakeButton(client, "Button7", QStringLiteral("Максимум"), {264, 120, 113, 25});
    Button3 = MakeButton(client, "Button3", QStringLiteral("Давность "), {264, 152, 113, 25});
    Button4 =
        MakeButton(client, "Button4", QStringLiteral("Анализ по минимуму"), {408, 88, 129, 25});
    Button8 =
        MakeButton(client, "Button8", QStringLiteral("Анализ по максимуму"), {408, 120, 129, 25});
    Button9 =
        MakeButton(client, "Button9", QStringLiteral("Анализ по давности"), {408, 152, 129, 25});
    Button12 =
        MakeButton(client, "Button12", QStringLiteral("Начало прогноза:"), {408, 184, 97, 17});

    Edit1 = new QLineEdit(client);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(512, 184, 25, 22);
    Edit1->setMaxLength(3);
    Edit1->setTextMargins(0, 0, 0, 0);

    Button6 = MakeButton(client, "Button6", QStringLiteral("Анализ по мин."), {264, 232, 113, 25});
    Button10 =
        MakeButton(client, "Button10", QStringLiteral("Анализ по макс."), {264, 264, 113, 25});
    Button11 =
        MakeButton(client, "Button11", QStringLiteral("Анализ по давности"), {264, 296, 113, 25});
    Button13 = MakeButton(client, "Button13", QStringLiteral("Комбинация"), {424, 232, 97, 25});

    Gauge1 = new TGauge(client);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setGeometry(248, 336, 297, 25);
    Gauge2 = new TGauge(client);
    Gauge2->setObjectName(QStringLiteral("Gauge2"));
    Gauge2->setGeometry(248, 368, 297, 25);

    Label2 = new QLabel(QStringLiteral("© 2026 проект Tarvelo"), client);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(402, 416, 144, 14);

    grid_ = new GridModel(3, 200, this);
    StringGrid1 = new QTableView(client);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setGeometry(552, 8, 233, 417);
    StringGrid1->setModel(grid_);
    StringGrid1->verticalHeader()->hide();
    StringGrid1->verticalHeader()->setMinimumSectionSize(1);
    StringGrid1->verticalHeader()->setDefaultSectionSize(GridRowHeight);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = StringGrid1->horizontalHeader();
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(GridDefaultColWidth);
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setFixedHeight(GridRowHeight);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    StringGrid1->setTabKeyNavigation(false);
    StringGrid1->setWordWrap(false);
    colWidths_ = {{0, 45}, {1, 89}, {2, 74}};
    ApplyColWidths();

    QWidget::setTabOrder(Memo1, Button1);
    QWidget::setTabOrder(Button1, Button2);
    QWidget::setTabOrder(Button2, Button3);
    QWidget::setTabOrder(Button3, Button4);
    QWidget::setTabOrder(Button4, Button5);
    QWidget::setTabOrder(Button5, Edit1);
    QWidget::setTabOrder(Edit1, Button6);
    QWidget::setTabOrder(Button6, Button7);
    QWidget::setTabOrder(Button7, Button8);
    QWidget::setTabOrder(Button8, Button9);
    QWidget::setTabOrder(Button9, Button10);
    QWidget::setTabOrder(Button10, Button11);
    QWidget::setTabOrder(Button11, StringGrid1);
    QWidget::setTabOrder(StringGrid1, Button12);
    QWidget::setTabOrder(Button12, Button13);

    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
    connect(Button6, &QPushButton::clicked, this, &TForm1::Button6Click);
    connect(Button7, &QPushButton::clicked, this, &TForm1::Button7Click);
    connect(Button8, &QPushButton::clicked, this, &TForm1::Button8Click);
    connect(Button9, &QPushButton::clicked, this, &TForm1::Button9Click);
    connect(Button10, &QPushButton::clicked, this, &TForm1::Button10Click);
    connect(Button11, &QPushButton::clicked, this, &TForm1::Button11Click);
    connect(Button13, &QPushButton::clicked, this, &TForm1::Button13Click);
    // Button12 is a caption for Edit1 and has no handler.
}

void TForm1::CreateMenu() {
    N1 = menuBar()->addMenu(QStringLiteral("Файл"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = N1->addAction(QStringLiteral("Открыть"), this, &TForm1::N2Click);
    N2->setObjectName(QStringLiteral("N2"));
    N9 = N1->addAction(QStringLiteral("Импорт…"), this, &TForm1::N9Click);
    N9->setObjectName(QStringLiteral("N9"));
    N3 = N1->addAction(QStringLiteral("Выход"), this, &TForm1::N3Click);
    N3->setObjectName(QStringLiteral("N3"));

    N7 = menuBar()->addMenu(QStringLiteral("Инструменты"));
    N7->setObjectName(QStringLiteral("N7"));
    N8 = N7->addAction(QStringLiteral("Опции"), this, &TForm1::N8Click);
    N8->setObjectName(QStringLiteral("N8"));

    N4 = menuBar()->addMenu(QStringLiteral("Помощь"));
    N4->setObjectName(QStringLiteral("N4"));
    N5 = N4->addAction(QStringLiteral("Помощь"), this, &TForm1::N5Click);
    N5->setObjectName(QStringLiteral("N5"));
    N6 = N4->addAction(QStringLiteral("О программе"), this, &TForm1::N6Click);
    N6->setObjectName(QStringLiteral("N6"));
}

// ---- handlers

void TForm1::FormCreate() {
    state_->FileLoaded = 0;
    Guarded([this] { InitialDir = FromUtf8(ReadSettingsFolder()); });
}

void TForm1::N2Click() {
    Run(&tarvelo::N2Click);
}

void TForm1::N9Click() {
    const auto chosen = RunOpenDialog("Импорт результатов");
    if (!chosen)
        return;
    auto* form = new ImportForm(*this, *chosen);
    if (!form->HasSource()) {
        delete form;
        return;
    }
    SetMainEnabled(false);
    form->ShowWindow();
}

void TForm1::N3Click() {
    close();
}

void TForm1::N5Click() {
    Guarded([this] {
        Form4->LoadHelp();
        SetMainEnabled(false);
        Form4->ShowWindow();
    });
}

void TForm1::N6Click() {
    SetMainEnabled(false);
    Form3->ShowWindow();
}

void TForm1::N8Click() {
    Form2->Edit1->setText(InitialDir);
    SetMainEnabled(false);
    Form2->ShowWindow();
}

void TForm1::Button1Click() {
    Run(&tarvelo::Button1Click);
}
void TForm1::Button2Click() {
    Run(&tarvelo::Button2Click);
}
void TForm1::Button3Click() {
    Run(&tarvelo::Button3Click);
}
void TForm1::Button4Click() {
    Run(&tarvelo::Button4Click);
}
void TForm1::Button5Click() {
    Run(&tarvelo::Button5Click);
}
void TForm1::Button6Click() {
    Run(&tarvelo::Button6Click);
}
void TForm1::Button7Click() {
    Run(&tarvelo::Button7Click);
}
void TForm1::Button8Click() {
    Run(&tarvelo::Button8Click);
}
void TForm1::Button9Click() {
    Run(&tarvelo::Button9Click);
}
void TForm1::Button10Click() {
    Run(&tarvelo::Button10Click);
}
void TForm1::Button11Click() {
    Run(&tarvelo::Button11Click);
}
void TForm1::Button13Click() {
    Run(&tarvelo::Button13Click);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A disabled main window takes no input, its close button included.
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

// ---- the general error handler

void TForm1::Run(Command command) {
    RunCommand(command, *state_, *this,
               [this](const std::string& text) { ShowError(FromUtf8(text)); });
}

bool TForm1::Guarded(const std::function<void()>& action) {
    // RunCommand takes a plain command; the action reaches it through this window.
    const std::function<void()>* outer = guardedAction_;
    guardedAction_ = &action;
    const bool done = RunCommand(
        [](AppState&, Window& window) { (*static_cast<TForm1&>(window).guardedAction_)(); },
        *state_, *this, [this](const std::string& text) { ShowError(FromUtf8(text)); });
    guardedAction_ = outer;
    return done;
}

void TForm1::ShowError(const QString& text) {
    if (boxes_.error) {
        boxes_.error(text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, QString::fromLatin1(BoxTitle), text, QMessageBox::Ok);
    box.exec();
}

// ---- Window

void TForm1::ShowMessage(const std::string& text) {
    if (boxes_.message) {
        boxes_.message(FromUtf8(text));
        return;
    }
    // No parent: the box is centred on the screen.
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(BoxTitle), FromUtf8(text),
                    QMessageBox::Ok);
    box.exec();
}

QStringList TForm1::MemoLines() const {
    const QString text = Memo1->toPlainText();
    if (text.isEmpty())
        return {};
    return text.split(QLatin1Char('\n'));
}

void TForm1::SetMemoLines(const QStringList& lines) {
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm1::MemoClear() {
    Memo1->clear();
}

void TForm1::MemoBlankLine(int index) {
    if (index < 0 || index >= MemoLines().size())
        return;
    QTextCursor cursor(Memo1->document()->findBlockByNumber(index));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

void TForm1::MemoLoadFromFile(const std::string& name) {
    QStringList lines;
    for (const std::string& line : LoadMemoLines(name))
        lines.append(FromUtf8(line));
    SetMemoLines(lines);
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
    QHeaderView* header = StringGrid1->horizontalHeader();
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
    return StringGrid1->horizontalHeader()->sectionSize(column);
}

TGauge* TForm1::GaugeOf(Gauge gauge) const {
    return gauge == Gauge::Gauge1 ? Gauge1 : Gauge2;
}

void TForm1::GaugeSetProgress(Gauge gauge, int progress) {
    GaugeOf(gauge)->SetProgress(progress);
}

void TForm1::GaugeAddProgress(Gauge gauge, int amount) {
    GaugeOf(gauge)->AddProgress(amount);
}

std::string TForm1::Edit1Text() const {
    return Edit1->text().toStdString();
}

void TForm1::SetMainEnabled(bool enabled) {
    setEnabled(enabled);
}

void TForm1::ShowOver(QWidget* window) {
    window->winId();
    if (window->windowHandle() && windowHandle())
        window->windowHandle()->setTransientParent(windowHandle());
    window->show();
    window->activateWindow();
}

std::optional<std::string> TForm1::RunOpenDialog(const std::string& title) {
    const OpenDialogRequest request{FromUtf8(title), InitialDir, OpenDialogFileName};
    std::optional<QString> chosen;
    if (boxes_.openDialog) {
        chosen = boxes_.openDialog(request);
    } else {
        QFileDialog dialog(this, request.title);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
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
    OpenDialogFileName = *chosen;
    return chosen->toStdString();
}

} // namespace tarvelo
