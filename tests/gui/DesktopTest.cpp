/*
 * Checks how the program's windows behave on a desktop: which window is a transient child of
 * which, where they stand on the screen, what Escape, Enter and the shortcuts do, and how message
 * boxes and Qt's own dialogs look. Suites built on GuiTest drive the windows the fixture created,
 * with boxes and the open dialog replaced by recorders; those built on InTempDir make real boxes,
 * dialogs or a main window themselves. Position checks wait until a window is exposed and then
 * until its frame is known, since a position read earlier may still change. Some checks hold only
 * on the xcb platform and are skipped or left out elsewhere.
 */
#include "GuiFixture.h"

#include "app/ImportForm.h"
#include "app/MessageBoxes.h"
#include "app/TicketsEditor.h"
#include "app/Translations.h"
#include "app/WheelForm.h"
#include "app/Workspace.h"
#include "archive/Messages.h"
#include "textio/TextFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <filesystem>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

// Where an X server runs, the window manager learns the transient parent from this property.
QString TransientForProperty(const QWidget* window) {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                          QStringLiteral("WM_TRANSIENT_FOR")});
    // When xprop cannot start or hangs, the empty result makes the caller's comparison fail
    // instead of blocking the run.
    if (!xprop.waitForFinished(5000))
        return {};
    // The output ends with a newline, which has to go because the caller looks for the window id
    // at the very end.
    return QString::fromLatin1(xprop.readAllStandardOutput()).trimmed();
}

bool OnX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window is the main window's transient child, for Qt and, under X, for the window manager.
void ExpectTransientChild(QWidget* window, QWidget* parent) {
    // Both windows need a native handle by now, so they must have been shown before this is
    // called.
    EXPECT_EQ(window->windowHandle()->transientParent(), parent->windowHandle());
    if (OnX11()) {
        const QString property = TransientForProperty(window);
        // xprop prints ids in hexadecimal: 31457287 is looked for as 0x1e00007. The 0x prefix
        // keeps a longer id with the same last digits from matching.
        EXPECT_TRUE(property.endsWith(QStringLiteral("0x") + QString::number(parent->winId(), 16)))
            << property.toStdString();
    }
}

// Where a window manager frames a window, its frame is known a little after the window is up.
void WaitForFrame(const QWidget* window) {
    if (!OnX11())
        return;
    // The two rectangles are equal until the frame is known. The wait ends after 100 rounds of 20
    // ms, about 2 seconds, and a window that never gets a frame is no failure here.
    for (int i = 0; i < 100 && window->frameGeometry() == window->geometry(); ++i)
        QTest::qWait(20);
    QTest::qWait(20);
}

// Opener() and Window() both switch on this value, so a new entry needs a matching action and
// window in the two of them.
enum class Secondary { Settings, About, Help };

struct SecondaryCase {
    const char* name;
    Secondary window;
};

// GoogleTest finds this by argument type, so it must stay in the namespace of SecondaryCase;
// failures then show the name instead of raw bytes.
void PrintTo(const SecondaryCase& c, std::ostream* out) {
    *out << c.name;
}

class SecondaryWindowTest : public GuiTest, public ::testing::WithParamInterface<SecondaryCase> {
  protected:
    void SetUp() override {
        // The base has already created windows from an empty op.set. They are created again below,
        // once the files are written, so that they start with this folder setting.
        GuiTest::SetUp();
        WriteFile("Help.txt", Cp1251("Справка"));
        WriteFile("op.set", Cp1251("/старое") + "\r\n");
        Start();
    }
    QAction* Opener() const {
        switch (GetParam().window) {
        case Secondary::Settings:
            return form1->Menus().N8;
        case Secondary::About:
            return form1->Menus().N6;
        // Help leaves the switch for the return below it. Without a default label the compiler can
        // warn about an enumerator that was forgotten.
        case Secondary::Help:
            break;
        }
        return form1->Menus().N5;
    }
    QWidget* Window() const {
        switch (GetParam().window) {
        case Secondary::Settings:
            return form2;
        case Secondary::About:
            return form3;
        case Secondary::Help:
            break;
        }
        return form4;
    }
    QWidget* Open() {
        Opener()->trigger();
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Window()));
        return Window();
    }
};

TEST_P(SecondaryWindowTest, StaysAboveTheMainWindowAsItsTransientChild) {
    QWidget* window = Open();
    ASSERT_NE(window->windowHandle(), nullptr);
    ExpectTransientChild(window, form1);
    window->close();
}

TEST_P(SecondaryWindowTest, EscapeClosesWithoutSaving) {
    // Read before the window opens, so a write made on opening would be noticed as well as one
    // made on closing.
    const std::string opSet = ReadBytes("op.set");
    QWidget* window = Open();
    // Only a window with a one-line field gets an edit that Escape must discard; for the others
    // findChild returns null and just the closing is checked.
    if (auto* field = window->findChild<QLineEdit*>())
        field->setText(QStringLiteral("/другое"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_EQ(ReadBytes("op.set"), opSet);
    EXPECT_EQ(form1->InitialDir(), "/старое");
}

TEST_P(SecondaryWindowTest, EnterPressesTheWindowsButton) {
    QWidget* window = Open();
    auto* button = window->findChild<QPushButton*>(QStringLiteral("Button1"));
    // Wherever the focus is: the one-line field of the settings, or the button itself.
    QWidget* focus = window->findChild<QLineEdit*>();
    // The cast gives both entries one type, which the braced list needs. A window without a
    // one-line field has null in the first place and is tested with the button alone.
    for (QWidget* target : {focus, static_cast<QWidget*>(button)}) {
        if (!target)
            continue;
        // The key press of the round before closed the window, so the second round has to open it
        // again.
        if (!window->isVisible())
            Open();
        QTest::keyClick(target, Qt::Key_Return);
        EXPECT_FALSE(window->isVisible()) << target->objectName().toStdString();
        EXPECT_TRUE(form1->isEnabled());
    }
    // "OK" of the settings saved what the field held.
    EXPECT_EQ(form1->InitialDir(), "/старое");
}

// The names become the end of each test's name, as in
// Windows/SecondaryWindowTest.EscapeClosesWithoutSaving/About, so they must be unique and free of
// spaces.
INSTANTIATE_TEST_SUITE_P(Windows, SecondaryWindowTest,
                         ::testing::Values(SecondaryCase{"Settings", Secondary::Settings},
                                           SecondaryCase{"About", Secondary::About},
                                           SecondaryCase{"Help", Secondary::Help}),
                         [](const auto& info) { return std::string(info.param.name); });

class WindowPlacementTest : public GuiTest {};

TEST_F(WindowPlacementTest, ImportStaysAboveTheMainWindowOverItsMiddle) {
    const std::string source =
        WriteFile("649.csv", ReadFileBytes(DataFile("import/01-ca-bclc-649.csv")));
    // The import window is expected over the middle of this one, so this frame has to be settled
    // before the other opens.
    WaitForFrame(form1);
    // The answer must be waiting before the action is triggered, as the replaced dialog replies at
    // once.
    AnswerDialog(QString::fromStdString(source));
    form1->Menus().N9->trigger();
    ImportForm* form = VisibleImportForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(dialogRequests.back().filters,
              (QStringList{"Файлы результатов (*.csv *.txt *.tsv)", "Все файлы (*)"}));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    ASSERT_NE(form->windowHandle(), nullptr);
    ExpectTransientChild(form, form1);
    WaitForFrame(form);
    const QPoint offset = form->frameGeometry().center() - form1->frameGeometry().center();
    // The length is |x| + |y|: an offset of (15, -20) gives 35 and passes, (25, 20) gives 45 and
    // fails.
    EXPECT_LE(offset.manhattanLength(), 40) << offset.x() << "," << offset.y();
    Click(form->CancelButton);
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(WindowPlacementTest, TheEditorAndTheWheelAreTabsOfTheWorkspaceBesideTheMainWindow) {
    WaitForFrame(form1);
    Workspace& desk = windows->Desk;
    QAction* editor = form1->findChild<QAction*>(QStringLiteral("TicketsEditorAction"));
    ASSERT_NE(editor, nullptr);
    editor->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
    EXPECT_EQ(desk.Tabs->currentWidget(), tickets);
    form1->Menus().Wheel->trigger();
    ASSERT_NE(desk.Wheel(), nullptr);
    EXPECT_TRUE(desk.Wheel()->isVisible());
    // The editor is itself a page of the tabs, while the wheel lies somewhere inside its page,
    // hence the ancestor check.
    EXPECT_TRUE(desk.Tabs->currentWidget()->isAncestorOf(desk.Wheel()));
    // The one window of the player's side, a window of its own beside the main one, which stays
    // usable and in sight.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The list also holds windows that were created but are hidden, and those do not count.
        if (window->isVisible()) {
            EXPECT_TRUE(window == form1 || window == &desk) << window->objectName().toStdString();
        }
    }
    EXPECT_TRUE(form1->isEnabled());
    WaitForFrame(&desk);
    if (OnX11()) {
        EXPECT_FALSE(desk.frameGeometry().intersects(form1->frameGeometry()));
    }
    // Escape in a tab leaves the tab where it is.
    QTest::keyClick(desk.Wheel(), Qt::Key_Escape);
    EXPECT_TRUE(desk.Wheel()->isVisible());
    desk.close();
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(WindowPlacementTest, ChartsOpenOnTheScreenLeavingTheMainWindowsMiddleInSight) {
    if (!OnX11())
        GTEST_SKIP() << "the offscreen screen is narrower than the main window and the charts";
    WaitForFrame(form1);
    form1->findChild<QAction*>(QStringLiteral("ChartsAction"))->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(charts));
    WaitForFrame(charts);
    const QRect frame = charts->frameGeometry();
    EXPECT_TRUE(form1->screen()->availableGeometry().contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // The charts may cover part of the main window, but not its middle point.
    EXPECT_FALSE(frame.contains(form1->frameGeometry().center()));
    charts->close();
}

class KeyboardTest : public GuiTest {};

TEST_F(KeyboardTest, EnterPressesTheFocusedButtonOfTheMainWindow) {
    // A widget gets the keyboard focus, and shortcuts are matched, only in the active window, so
    // the tests of this suite activate it first.
    form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1));
    form1->Ui().Button5->setFocus();
    QTest::keyClick(form1->Ui().Button5, Qt::Key_Return);
    EXPECT_EQ(TakeMessages(), QStringList{QString::fromUtf8(MustOpenFileMessage)});
    // Key_Enter is the key of the numeric pad, Key_Return that of the main block. Taking the
    // messages above emptied the list, so the count below is for this press alone.
    QTest::keyClick(form1->Ui().Button5, Qt::Key_Enter);
    EXPECT_EQ(TakeMessages().size(), 1);
}

TEST_F(KeyboardTest, MenuItemsHaveTheirShortcuts) {
    WriteFile("Help.txt", Cp1251("Справка"));
    const struct {
        QAction* item;
        QKeySequence keys;
    } items[] = {{form1->Menus().N2, QKeySequence(Qt::CTRL | Qt::Key_O)},
                 {form1->Menus().N9, QKeySequence(Qt::CTRL | Qt::Key_I)},
                 {form1->Menus().N3, QKeySequence(Qt::CTRL | Qt::Key_Q)},
                 {form1->Menus().N5, QKeySequence(Qt::Key_F1)}};
    for (const auto& [item, keys] : items)
        EXPECT_EQ(item->shortcut(), keys) << item->text().toStdString();
    form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1));
    QTest::keyClick(form1, Qt::Key_F1);
    EXPECT_TRUE(form4->isVisible());
    Click(form4->Button1);
    // An answer holding no path stands for a cancelled dialog, so the test sees the request
    // without loading a file.
    AnswerDialog(std::nullopt);
    QTest::keyClick(form1, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(dialogRequests.size(), 1u);
    EXPECT_EQ(dialogRequests[0].title, "Открытие файла");
}

TEST_F(KeyboardTest, CtrlACtrlCCopiesTheTableAsTabSeparatedText) {
    form1->GridSetRowCount(3);
    const char* const cells[3][3] = {
        {"Номер", "Кол-во", "Доля"}, {"7", "12", "0.5"}, {"3", "", "1"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            form1->GridSetCell(column, row, cells[row][column]);
    QTableView* grid = form1->Ui().StringGrid1;
    form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // The titles are copied too, and an empty cell keeps its place: the last row gives two tabs in
    // a row between 3 and 1.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Номер\tКол-во\tДоля\n7\t12\t0.5\n3\t\t1\n");
    // A range inside the table, without the titles.
    grid->clearSelection();
    // Here the row comes first, and the titles are no row of the model. Model row 1 is therefore
    // the line "3", "", "1", and its columns 1 to 2 give an empty cell, a tab and "1".
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(1, 1), grid->model()->index(1, 2)),
        QItemSelectionModel::Select);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "\t1\n");
}

TEST_F(KeyboardTest, F10OpensTheMenuBar) {
    form1->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form1));
    form1->Ui().Memo1->setFocus();
    QTest::keyClick(form1, Qt::Key_F10);
    ASSERT_NE(form1->menuBar()->activeAction(), nullptr);
    EXPECT_EQ(form1->menuBar()->activeAction()->menu(), form1->Menus().N1);
    // Closes the menu again, so that no popup is left open when the windows are destroyed.
    QTest::keyClick(form1->menuBar(), Qt::Key_Escape);
}

// The real boxes, which the other tests replace.
class MessageBoxTest : public InTempDir {};

TEST_F(MessageBoxTest, MessagesHaveNoIconErrorsAnErrorIconBothOneOkButton) {
    for (const auto& [kind, icon] : {std::pair{BoxKind::Message, QMessageBox::NoIcon},
                                     std::pair{BoxKind::Error, QMessageBox::Critical}}) {
        const auto box = MakeBox(kind, QStringLiteral("Текст"));
        EXPECT_EQ(box->icon(), icon);
        EXPECT_EQ(box->text(), "Текст");
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        // OK is both the default and the escape button, so Enter and Escape each dismiss the box.
        EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
        EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::Ok));
        EXPECT_EQ(box->parentWidget(), nullptr);
    }
}

TEST_F(MessageBoxTest, BoxIsModalOverTheMainWindowAndCentredOnTheScreen) {
    WriteFile("op.set", "\r\n");
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWindow* transientParent = nullptr;
    QRect geometry;
    bool modal = false;
    const QPoint centre = form.screen()->availableGeometry().center();
    // ShowMessage returns only when the box is closed, so the checks are queued beforehand and run
    // inside the box's own event loop. The captured locals outlive that call.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A failed ASSERT leaves only this lambda; `modal` then stays false and is reported after
        // ShowMessage.
        ASSERT_NE(box, nullptr);
        modal = true;
        transientParent = box->windowHandle()->transientParent();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        WaitForFrame(box);
        // A busy window manager may frame and place the box some time after it is shown.
        // The check below says where it was when this gives up.
        static_cast<void>(QTest::qWaitFor(
            [&] { return (box->frameGeometry().center() - centre).manhattanLength() <= 2; },
            15000));
        geometry = box->frameGeometry();
        // Return presses OK, which ends the box's loop and lets ShowMessage return.
        QTest::keyClick(box, Qt::Key_Return);
    });
    form.ShowMessage("Сообщение");
    EXPECT_TRUE(modal);
    EXPECT_EQ(transientParent, form.windowHandle());
    EXPECT_LE((geometry.center() - centre).manhattanLength(), 2)
        << geometry.x() << "," << geometry.y() << " " << geometry.width() << "x"
        << geometry.height();
}

TEST_F(MessageBoxTest, MainWindowIsCentredWithItsFrame) {
    if (!OnX11())
        GTEST_SKIP() << "the offscreen screen is smaller than the window";
    WriteFile("op.set", "\r\n");
    TForm1 form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    WaitForFrame(&form);
    const QRect frame = form.frameGeometry();
    const QPoint centre = form.screen()->availableGeometry().center();
    // Measured with the frame: centring only the contents under a 30-pixel title bar would put the
    // frame's middle 15 pixels too high. The 2 pixels allow for rounding.
    EXPECT_LE((frame.center() - centre).manhattanLength(), 2)
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
}

class TranslationTest : public InTempDir {};

TEST_F(TranslationTest, QtDialogsSpeakRussianWhenTheTranslationIsInstalled) {
    QTranslator* translator = InstallQtTranslation();
    if (!translator)
        GTEST_SKIP() << "Qt's Russian translation is not installed";
    QFileDialog dialog;
    // Only Qt's own dialog has the child widgets looked up below; a native one would not offer
    // them.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    const auto* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    const auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(lookIn, nullptr);
    ASSERT_NE(buttons, nullptr);
    const QString cancel = buttons->button(QDialogButtonBox::Cancel)->text();
    // A translator acts on the whole application, so it is taken out before other tests run.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    EXPECT_EQ(lookIn->text(), "Перейти к:");
    EXPECT_EQ(cancel, "Отмена");
}

TEST_F(TranslationTest, MissingTranslationLeavesQtAsItIs) {
    // The test's own folder holds no translation files, so nothing can be loaded from it.
    EXPECT_EQ(InstallQtTranslation(QString::fromStdString(dir.string())), nullptr);
}

} // namespace
} // namespace tarvelo::test
