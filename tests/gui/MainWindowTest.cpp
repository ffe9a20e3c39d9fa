#include "GuiFixture.h"

#include "app/Gauge.h"
#include "app/OddsRunner.h"
#include "archive/AppState.h"
#include "base/CommandError.h"
#include "tickets/TicketsCommands.h"
#include "window/RecordingWindow.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextBlock>

#include <climits>
#include <filesystem>

namespace tarvelo::test {
namespace {

struct Control {
    const char* name;
    const char* caption; // nullptr: not a captioned control
    QRect geometry;
};

const Control Controls[] = {
    {"Memo1", nullptr, {8, 8, 233, 417}},
    {"Button1", "Показать тиражи", {248, 8, 145, 25}},
    {"Button5", "Диапазон", {400, 8, 145, 25}},
    {"GroupBox2", "Статистика", {248, 64, 145, 129}},
    {"Button2", "Минимум", {264, 88, 113, 25}},
    {"Button7", "Максимум", {264, 120, 113, 25}},
    {"Button3", "Давность ", {264, 152, 113, 25}},
    {"GroupBox1", "Анализ", {400, 64, 145, 145}},
    {"Button4", "Анализ по минимуму", {408, 88, 129, 25}},
    {"Button8", "Анализ по максимуму", {408, 120, 129, 25}},
    {"Button9", "Анализ по давности", {408, 152, 129, 25}},
    {"Button12", "Начало прогноза:", {408, 184, 97, 17}},
    {"Edit1", "", {512, 184, 25, 22}},
    {"GroupBox3", "Глобальный анализ", {248, 208, 145, 121}},
    {"Button6", "Анализ по мин.", {264, 232, 113, 25}},
    {"Button10", "Анализ по макс.", {264, 264, 113, 25}},
    {"Button11", "Анализ по давности", {264, 296, 113, 25}},
    {"Button13", "Комбинация", {424, 232, 97, 25}},
    {"Gauge1", nullptr, {248, 336, 297, 25}},
    {"Gauge2", nullptr, {248, 368, 297, 25}},
    {"Label2", nullptr, {402, 416, 144, 14}},
    {"StringGrid1", nullptr, {552, 8, 233, 417}},
};

QString CaptionOf(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QPushButton*>(widget))
        return button->text();
    if (const auto* frame = qobject_cast<const QGroupBox*>(widget))
        return frame->title();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    return {};
}

class MainWindowTest : public GuiTest {};

namespace fs = std::filesystem;

TEST_F(MainWindowTest, EveryControlHasItsCaptionAndPlaceInTheClientArea) {
    QWidget* client = form1->centralWidget();
    EXPECT_EQ(client->size(), QSize(797, 433));
    // The client area starts right below the menu bar and the window cannot be resized.
    EXPECT_EQ(client->geometry().top(), form1->menuBar()->geometry().bottom() + 1);
    EXPECT_EQ(form1->size(), QSize(797, 433 + client->geometry().top()));
    EXPECT_EQ(form1->minimumSize(), form1->maximumSize());
    EXPECT_EQ(form1->windowTitle(), "Tarvelo 1.02");
    EXPECT_FALSE(form1->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(form1->windowFlags() & Qt::WindowMinimizeButtonHint);

    for (const Control& control : Controls) {
        SCOPED_TRACE(control.name);
        auto* widget = form1->findChild<QWidget*>(QString::fromLatin1(control.name));
        ASSERT_NE(widget, nullptr);
        // The frames only draw a border: every control belongs to the client area itself.
        EXPECT_EQ(widget->parentWidget(), client);
        EXPECT_EQ(widget->geometry(), control.geometry);
        if (control.caption) {
            EXPECT_EQ(CaptionOf(widget), QString::fromUtf8(control.caption));
        }
        EXPECT_TRUE(widget->isVisible());
    }
}

TEST_F(MainWindowTest, ButtonsLieOverTheFramesAndTakeTheClicks) {
    QWidget* client = form1->centralWidget();
    for (QPushButton* button :
         {form1->Ui().Button2, form1->Ui().Button3, form1->Ui().Button7, form1->Ui().Button4,
          form1->Ui().Button8, form1->Ui().Button9, form1->Ui().Button12, form1->Ui().Button6,
          form1->Ui().Button10, form1->Ui().Button11, form1->Ui().Button13}) {
        SCOPED_TRACE(button->objectName().toStdString());
        QWidget* hit = client->childAt(button->geometry().center());
        EXPECT_TRUE(hit == button || button->isAncestorOf(hit));
    }
}

TEST_F(MainWindowTest, TabWalksTheControlsInTheirOrder) {
    form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1));
    form1->Ui().Memo1->setFocus();
    const QStringList expected = {"Button1",     "Button2",  "Button3",  "Button4",
                                  "Button5",     "Edit1",    "Button6",  "Button7",
                                  "Button8",     "Button9",  "Button10", "Button11",
                                  "StringGrid1", "Button12", "Button13", "Memo1"};
    QStringList visited;
    for (int i = 0; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(visited, expected);
}

TEST_F(MainWindowTest, UsesArialElevenPixelsOrItsMetricTwin) {
    for (QWidget* widget :
         {static_cast<QWidget*>(form1->Ui().Memo1), static_cast<QWidget*>(form1->Ui().Button1),
          static_cast<QWidget*>(form1->Ui().StringGrid1)}) {
        const QFontInfo info(widget->font());
        EXPECT_TRUE(info.family() == "Arial" || info.family() == "Liberation Sans")
            << info.family().toStdString();
        EXPECT_EQ(info.pixelSize(), 11);
    }
}

TEST_F(MainWindowTest, MenusHoldTheirItems) {
    QStringList shown;
    const QFontInfo barFont(form1->menuBar()->font());
    for (QAction* menu : form1->menuBar()->actions()) {
        // The drop-down menus are set in the menu bar's face and size.
        EXPECT_EQ(QFontInfo(menu->menu()->font()).pixelSize(), barFont.pixelSize());
        EXPECT_EQ(QFontInfo(menu->menu()->font()).family(), barFont.family());
        QStringList items;
        for (QAction* item : menu->menu()->actions())
            items.append(item->text());
        shown.append(menu->text() + ": " + items.join(", "));
    }
    EXPECT_EQ(shown, QStringList({"Файл: Открыть, Импорт…, Выход", "Инструменты: Опции",
                                  "Проверка: Значимость последнего анализа, Честный прогон "
                                  "прогнозов, Случайность истории, Случайность всей истории, "
                                  "Сводка проверок, Графики, , "
                                  "Настройки проверки..., Отменить проверку",
                                  "Билеты: Рабочее место…, Игра…, Редактор билетов…, Проверить "
                                  "билеты…, Шансы билетов…, Колесо…",
                                  "Помощь: Помощь, О программе"}));
}

// The items by object name and shortcut: what the GUI tests, the checks' menu, the editor and the
// workspace find them by, whichever table builds them.
TEST_F(MainWindowTest, MenuItemsKeepTheirNamesAndShortcuts) {
    QStringList shown;
    for (QAction* menu : form1->menuBar()->actions()) {
        QStringList items;
        for (QAction* item : menu->menu()->actions())
            items.append(item->objectName() + (item->shortcut().isEmpty()
                                                   ? QString()
                                                   : " " + item->shortcut().toString()));
        shown.append(menu->menu()->objectName() + ": " + items.join(", "));
    }
    EXPECT_EQ(shown, QStringList({"N1: N2 Ctrl+O, N9 Ctrl+I, N3 Ctrl+Q", "N7: N8",
                                  "CheckMenu: CheckSignificance, CheckWalkForward, "
                                  "CheckRandomness, CheckHistoryRandomness, CheckSummary, "
                                  "ChartsAction, , CheckSettings, "
                                  "CheckCancel Esc",
                                  "TicketsMenu: WorkspaceAction, TicketsGame, "
                                  "TicketsEditorAction, CheckTickets, TicketsOdds, Wheel",
                                  "N4: N5 F1, N6"}))
        << shown.join("\n").toStdString();
    const MainMenus& menus = form1->Menus();
    for (const auto& [item, name] : {std::pair{menus.TicketsGame, "TicketsGame"},
                                     std::pair{menus.CheckTickets, "CheckTickets"},
                                     std::pair{menus.TicketsOdds, "TicketsOdds"},
                                     std::pair{menus.Wheel, "Wheel"}, std::pair{menus.N9, "N9"}}) {
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->objectName(), name);
        EXPECT_TRUE(menus.Tickets->actions().contains(item) || menus.N1->actions().contains(item))
            << name;
    }
}

TEST_F(MainWindowTest, Edit1TakesAtMostThreeCharacters) {
    QTest::keyClicks(form1->Ui().Edit1, "1234");
    EXPECT_EQ(form1->Edit1Text(), "123");
}

TEST_F(MainWindowTest, MemoFollowsTheLineRulesOfTheCommands) {
    Window& window = *form1;
    EXPECT_EQ(form1->MemoLines(), QStringList(150, QString()));
    // Lines that do not exist are left alone: nothing is added.
    window.MemoBlankLine(200);
    window.MemoBlankLine(150);
    window.MemoBlankLine(-1);
    EXPECT_EQ(form1->MemoLines().size(), 150);

    // CR, LF and CR LF each end a line; a last line without an end is a line; Windows-1251.
    WriteFile("lines.txt", Cp1251("первая\r\nвторая\rтретья\nчетвёртая"));
    window.MemoLoadFromFile("lines.txt");
    EXPECT_EQ(form1->MemoLines(), QStringList({"первая", "вторая", "третья", "четвёртая"}));
    window.MemoBlankLine(1);
    EXPECT_EQ(form1->MemoLines(), QStringList({"первая", "", "третья", "четвёртая"}));

    // A file that cannot be opened ends the command and the memo keeps what it showed.
    EXPECT_THROW(window.MemoLoadFromFile("missing.txt"), CommandError);
    EXPECT_EQ(form1->MemoLines().size(), 4);

    window.MemoClear();
    EXPECT_TRUE(form1->MemoLines().isEmpty());
}

TEST_F(MainWindowTest, MemoWrapsLongLinesAndScrollsVertically) {
    QPlainTextEdit* memo = form1->Ui().Memo1;
    EXPECT_EQ(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    WriteFile("long.txt", std::string(300, '7') + "\r\n");
    form1->MemoLoadFromFile("long.txt");
    QApplication::processEvents();
    const QTextBlock block = memo->document()->firstBlock();
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_GT(block.layout()->lineCount(), 1);
}

TEST_F(MainWindowTest, GridAddressesItsHeaderAsRowZero) {
    Window& window = *form1;
    const QAbstractItemModel* model = form1->Ui().StringGrid1->model();
    EXPECT_EQ(form1->GridRowCount(), 200);
    EXPECT_EQ(form1->GridColCount(), 3);
    EXPECT_EQ(model->rowCount(), 199); // the body under the header row
    EXPECT_EQ(model->columnCount(), 3);
    EXPECT_EQ(form1->GridColWidth(0), 45);
    EXPECT_EQ(form1->GridColWidth(1), 89);
    EXPECT_EQ(form1->GridColWidth(2), 74);
    EXPECT_EQ(form1->Ui().StringGrid1->rowHeight(0), 15);
    EXPECT_EQ(form1->Ui().StringGrid1->horizontalHeader()->height(), 15);
    EXPECT_FALSE(form1->Ui().StringGrid1->verticalHeader()->isVisible()); // no fixed column

    window.GridSetCell(1, 0, "Номер");
    window.GridSetCell(0, 1, "17");
    window.GridSetCell(2, 199, "last");
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Номер");
    EXPECT_EQ(model->index(0, 0).data().toString(), "17");
    EXPECT_EQ(model->index(198, 2).data().toString(), "last");

    // Cells outside the counts are no error; they show once the grid grows over them.
    window.GridSetCell(4, 250, "far");
    window.GridSetCell(-1, -1, "nowhere");
    window.GridSetRowCount(46);
    window.GridSetColCount(2);
    window.GridSetColWidth(1, 100);
    EXPECT_EQ(model->rowCount(), 45);
    EXPECT_EQ(model->columnCount(), 2);
    EXPECT_EQ(form1->GridColWidth(1), 100);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Номер");
    window.GridSetRowCount(251);
    window.GridSetColCount(5);
    EXPECT_EQ(model->index(249, 4).data().toString(), "far");
    EXPECT_EQ(form1->GridColWidth(0), 45);
    EXPECT_EQ(form1->GridColWidth(1), 100);
}

TEST_F(MainWindowTest, GridCellsCannotBeEdited) {
    QTableView* grid = form1->Ui().StringGrid1;
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    const QModelIndex cell = grid->model()->index(3, 1);
    EXPECT_FALSE(grid->model()->flags(cell) & Qt::ItemIsEditable);
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    EXPECT_EQ(grid->findChild<QLineEdit*>(), nullptr); // no editor came up
}

struct GaugeCase {
    const char* name;
    int set;
    int add;
    int shown;
};

void PrintTo(const GaugeCase& c, std::ostream* out) {
    *out << c.name;
}

class GaugeTest : public GuiTest, public ::testing::WithParamInterface<GaugeCase> {};

TEST_P(GaugeTest, HoldsItsValueWithinZeroToHundred) {
    const GaugeCase& c = GetParam();
    for (Gauge gauge : {Gauge::Gauge1, Gauge::Gauge2}) {
        form1->GaugeSetProgress(gauge, c.set);
        form1->GaugeAddProgress(gauge, c.add);
    }
    EXPECT_EQ(form1->Ui().Gauge1->Progress(), c.shown);
    EXPECT_EQ(form1->Ui().Gauge2->Progress(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GaugeTest,
    ::testing::Values(GaugeCase{"SetAbove", 150, 0, 100}, GaugeCase{"SetBelow", -5, 0, 0},
                      GaugeCase{"AddPastTop", 40, 70, 100}, GaugeCase{"AddBelowZero", 10, -30, 0},
                      GaugeCase{"AddHuge", 50, INT_MAX, 100}, GaugeCase{"Within", 20, 17, 37}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindowTest, GaugesRepaintAtOnceWithoutTheEventLoop) {
    TGauge* gauge = form1->Ui().Gauge1;
    const int before = gauge->PaintCount();
    form1->GaugeSetProgress(Gauge::Gauge1, 37);
    EXPECT_GT(gauge->PaintCount(), before);
    const int afterSet = gauge->PaintCount();
    form1->GaugeAddProgress(Gauge::Gauge1, 1);
    EXPECT_GT(gauge->PaintCount(), afterSet);

    // The bar and the percentage as drawn: blue on the left, white on the right.
    const QImage image = gauge->grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 3), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(image.width() - 5, 3), QColor(Qt::white));
}

TEST_F(MainWindowTest, StartOfForecastCaptionDoesNothing) {
    const QStringList memo = form1->MemoLines();
    Click(form1->Ui().Button12);
    EXPECT_EQ(form1->MemoLines(), memo);
    EXPECT_EQ(form1->State().FileLoaded, 0);
    // The fixture fails the test on any message or error box.
}

TEST_F(MainWindowTest, ExitClosesTheMainWindow) {
    form1->Menus().N3->trigger();
    EXPECT_FALSE(form1->isVisible());
}

// The chances of tickets run on a worker: the window stays usable, their progress follows the
// work, "Прервать" stops them with nothing written, and a run to its end shows what the command
// always wrote.
class OddsOnWorkerTest : public MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        game = WriteFile("6-45.toml", "price = 1\nmain = [6, 45]\n[[tier]]\nmain = 6\nprize = 1\n"
                                      "[[tier]]\nmain = 3\nprize = 1\n");
        QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
            .setValue(QStringLiteral("Tickets/Game"), QString::fromStdString(game));
    }

    std::string game;
};

TEST_F(OddsOnWorkerTest, ALongComputationShowsItsProgressKeepsTheWindowUsableAndCanBeStopped) {
    std::string lines;
    for (int t = 0; t < 1000; ++t)
        for (int i = 0; i < 6; ++i)
            lines += std::to_string(1 + (t * 7 + i * 11 + t / 45) % 45) + (i < 5 ? " " : "\n");
    const std::string ticketsFile = WriteFile("tickets.txt", lines);
    const auto before = std::distance(fs::directory_iterator("."), fs::directory_iterator());
    const QStringList memoBefore = form1->MemoLines();
    AnswerDialog(QString::fromStdString(ticketsFile));

    OddsRunner& odds = form1->Odds();
    QSignalSpy progress(&odds, &OddsRunner::Progress);
    QSignalSpy finished(&odds, &OddsRunner::Finished);
    form1->Menus().TicketsOdds->trigger();
    ASSERT_TRUE(odds.Running());
    // Nothing modal, nothing disabled: the player works on meanwhile.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_TRUE(form1->Menus().N2->isEnabled());
    // A second request starts nothing and asks for no file: it brings the progress window up.
    form1->Menus().TicketsOdds->trigger();
    EXPECT_EQ(dialogRequests.size(), 1u);

    const auto progressed = [&] {
        for (const QList<QVariant>& report : progress)
            if (report.at(0).toInt() > 0)
                return true;
        return false;
    };
    while (!progressed() && finished.isEmpty())
        ASSERT_TRUE(progress.wait(10000));
    ASSERT_TRUE(finished.isEmpty()) << "the chances ended before they could be stopped";
    // The progress window is not modal and moves with the work.
    QTRY_VERIFY_WITH_TIMEOUT(odds.ProgressWindow() && odds.ProgressWindow()->isVisible(), 5000);
    QProgressDialog& window = *odds.ProgressWindow();
    EXPECT_EQ(window.labelText(), "Расчёт шансов билетов…");
    EXPECT_EQ(window.windowModality(), Qt::NonModal);
    EXPECT_GT(window.value(), 0);
    Click(window.findChild<QPushButton*>());
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.at(0).at(0).toBool(), false);
    EXPECT_FALSE(odds.Running());
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(TakeErrors(), QStringList{"Расчёт шансов прерван: отчёт не записан."});
    // No report, not even a half-written one beside it, and the text pane as it was.
    EXPECT_FALSE(fs::exists("shansy.txt"));
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), before);
    EXPECT_EQ(form1->MemoLines(), memoBefore);
}

TEST_F(OddsOnWorkerTest, ARunToItsEndShowsWhatTheCommandWrites) {
    const std::string ticketsFile = WriteFile("tickets.txt", "1 2 3 4 5 6\n4 5 6 7 8 9 10\n");
    TicketsOptions options;
    options.GameFile = game;
    options.TicketsFile = ticketsFile;
    RecordingWindow model;
    TicketsOddsCommand(*std::make_unique<AppState>(), model, options);
    const std::string expected = ReadBytes("shansy.txt");
    fs::remove("shansy.txt");

    AnswerDialog(QString::fromStdString(ticketsFile));
    QSignalSpy finished(&form1->Odds(), &OddsRunner::Finished);
    form1->Menus().TicketsOdds->trigger();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.at(0).at(0).toBool(), true);
    EXPECT_EQ(ReadBytes("shansy.txt"), expected);
    QStringList memo;
    for (const std::string& line : model.memo)
        memo << QString::fromStdString(line);
    EXPECT_EQ(form1->MemoLines(), memo);
    ASSERT_EQ(form1->GridRowCount(), static_cast<int>(model.rowCount));
    for (int r = 0; r < form1->GridRowCount(); ++r)
        for (int c = 0; c < form1->GridColCount(); ++c)
            EXPECT_EQ(form1->Cell(c, r).toStdString(), model.Cell(c, r)) << r << " " << c;
}

} // namespace
} // namespace tarvelo::test
