/*
 * Drives the menu of long-running checks through the real main window: it triggers the menu's
 * actions, waits for the Finished signal and reads back the memo, grid, gauge, state and report
 * files. A check goes on after trigger() returns, so the tests wait on a signal spy instead of on
 * the call. Runs and seed travel through QSettings, so they have to be saved before a check is
 * triggered. Draws are loaded first, and the significance check needs an analysis as well.
 */
#include "GuiFixture.h"

#include "app/CheckMenu.h"
#include "app/Gauge.h"
#include "significance/Messages.h"
#include "significance/Significance.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTest>

#include <filesystem>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

class CheckMenuTest : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The settings of this test only, in its own directory.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(dir.string()));
        // The windows exist only once GuiTest::SetUp() has run, so the lookup has to follow it. A
        // fatal failure here makes googletest skip the test body, so the tests use `checks`
        // without testing it.
        checks = form1->findChild<CheckMenu*>();
        ASSERT_NE(checks, nullptr);
    }

    // Triggers `item` and waits for the check to end; whether it was presented.
    bool RunToEnd(QAction* item) {
        // The spy listens before the trigger, or a check that ended quickly could emit Finished
        // unheard.
        QSignalSpy finished(checks, &CheckMenu::Finished);
        item->trigger();
        // A refused check sends no signal to wait for, and the wait below would last its full 60
        // seconds.
        if (!checks->Running())
            return false;
        EXPECT_TRUE(finished.wait(60000));
        // The spy holds one argument list for each emission, so this asks for exactly one signal
        // and takes its first argument as the answer.
        return finished.size() == 1 && finished.first().first().toBool();
    }

    CheckMenu* checks = nullptr;
};

TEST_F(CheckMenuTest, RefusesWithoutAFileOrAnAnalysis) {
    // The refusals have an order: the missing file is named first, the missing analysis only once
    // a file is loaded. TakeMessages() empties the list, so each comparison sees one refusal
    // alone.
    checks->Significance->trigger();
    EXPECT_EQ(TakeMessages(), QStringList{"Вы должны сначала открыть файл!"});
    LoadThroughMenu(ReadBytes(DataFile("lotto-6-45.txt")));
    checks->Significance->trigger();
    EXPECT_EQ(TakeMessages(), QStringList{QString::fromUtf8(NoBacktestMessage)});
    EXPECT_FALSE(checks->Running());
    EXPECT_FALSE(fs::exists("znachim.txt"));
}

TEST_F(CheckMenuTest, ChecksRunAwayFromTheWindowAndShowTheirReports) {
    SaveCheckSettings({.Runs = 40, .Seed = 5});
    LoadThroughMenu(ReadBytes(DataFile("lotto-6-45.txt")));
    // Button6 runs the global back-test, which gives the significance check an analysis to test.
    form1->Ui().Button6->click();
    ASSERT_TRUE(RunToEnd(checks->Significance));
    EXPECT_TRUE(form1->MemoLines().constLast().startsWith("Вывод: "));
    EXPECT_TRUE(fs::exists("znachim.txt"));
    // One title row and one row for each of the 40 runs: 40 + 1 = 41.
    EXPECT_EQ(form1->GridRowCount(), 41);
    EXPECT_EQ(form1->Cell(0, 0), "Прогон");
    EXPECT_EQ(form1->State().LastSearchChance.Runs, 40);
    EXPECT_EQ(form1->State().LastSearchChance.Seed, 5u);
    EXPECT_EQ(form1->Ui().Gauge1->Progress(), 100);

    // Each of the replay's fair histories is a whole replay of 197 draws: a few are enough here.
    SaveCheckSettings({.Runs = 4, .Seed = 5});
    ASSERT_TRUE(RunToEnd(checks->WalkForward));
    // The replay has taken over the grid: the first title was "Прогон" after the significance
    // check.
    EXPECT_EQ(form1->Cell(0, 0), "Тираж");
    EXPECT_EQ(form1->State().LastReplay.size(), 197u);
    ASSERT_TRUE(RunToEnd(checks->Randomness));
    EXPECT_TRUE(form1->MemoLines().constLast().startsWith("Вывод: ") &&
                form1->MemoLines().constLast().contains("частоты и повторы"));
    // A check disables the commands while it runs, and they have to be back once it has ended.
    EXPECT_TRUE(form1->Ui().Button1->isEnabled());
}

TEST_F(CheckMenuTest, EscapeCancelsLeavingNothingBehindAndOtherCommandsWait) {
    // With the most runs allowed, the check is still at work when Escape comes; a short one could
    // end first and report success.
    SaveCheckSettings({.Runs = CheckSettings::MaxRuns, .Seed = 1});
    LoadThroughMenu(ReadBytes(DataFile("lotto-20-80.txt")));
    form1->Ui().Button6->click();
    // The memo and a cell are kept from before the check, to show afterwards that cancelling left
    // them alone.
    const QString report = form1->MemoLines().join('\n');
    const QString cell = form1->Cell(0, 1);

    QSignalSpy finished(checks, &CheckMenu::Finished);
    checks->Significance->trigger();
    ASSERT_TRUE(checks->Running());
    // While it runs, every other command waits.
    EXPECT_FALSE(form1->Ui().Button1->isEnabled());
    EXPECT_FALSE(form1->Ui().Edit1->isEnabled());
    EXPECT_FALSE(form1->Menus().N2->isEnabled());
    EXPECT_FALSE(checks->WalkForward->isEnabled());
    EXPECT_TRUE(checks->Cancel->isEnabled());
    // What only shows what is there stays usable, and the gauge says what runs.
    EXPECT_TRUE(form1->Ui().Memo1->isEnabled());
    EXPECT_TRUE(form1->Ui().StringGrid1->isEnabled());
    EXPECT_TRUE(form1->findChild<QAction*>(QStringLiteral("ChartsAction"))->isEnabled());
    EXPECT_TRUE(form1->Menus().N5->isEnabled() && form1->Menus().N4->isEnabled());
    // Waiting turns the event loop, which lets the gauge receive its text before it is read.
    QTest::qWait(200);
    EXPECT_TRUE(form1->Ui().Gauge1->Text().startsWith("Значимость последнего анализа: "))
        << form1->Ui().Gauge1->Text().toStdString();
    EXPECT_TRUE(form1->Ui().Gauge1->Text().endsWith(" %"));
    QTest::keyClick(form1, Qt::Key_Escape);
    // The key only asks for the cancellation. The end is known from Finished, whose argument is
    // false when nothing was presented.
    ASSERT_TRUE(finished.wait(60000));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(form1->Ui().Gauge1->Text(), "Проверка отменена");

    EXPECT_FALSE(fs::exists("znachim.txt"));
    EXPECT_EQ(form1->MemoLines().join('\n'), report);
    EXPECT_EQ(form1->Cell(0, 1), cell);
    // Zero runs means no chance was stored, and the last command is still the back-test, not the
    // check that was cancelled.
    EXPECT_EQ(form1->State().LastSearchChance.Runs, 0);
    EXPECT_EQ(form1->State().LastCommand.Kind, AnalysisKind::GlobalBacktest);
    EXPECT_EQ(form1->Ui().Gauge1->Progress(), 0);
    EXPECT_TRUE(form1->Ui().Button1->isEnabled());
    EXPECT_TRUE(form1->Menus().N2->isEnabled());
    EXPECT_TRUE(checks->WalkForward->isEnabled());
    EXPECT_TRUE(form1->Ui().Edit1->isEnabled());
    // Cancel goes the opposite way to the other commands: enabled during a check, disabled outside
    // it.
    EXPECT_FALSE(checks->Cancel->isEnabled());
    // The next command gives the gauge back its plain face.
    form1->Ui().Button1->click();
    EXPECT_EQ(form1->Ui().Gauge1->Text(), "0%");
}

TEST_F(CheckMenuTest, SignificanceItemNamesTheAnalysisItWillTest) {
    const QString item = QStringLiteral("Значимость последнего анализа");
    EXPECT_EQ(checks->Significance->text(), item);
    LoadThroughMenu(ReadBytes(DataFile("lotto-6-45.txt")));
    form1->Ui().Button6->click();
    EXPECT_EQ(checks->Significance->text(), item + ": глобальный анализ по минимуму");
    // The combination runs the three global back-tests; the check tests the last of them.
    form1->Ui().Button13->click();
    EXPECT_EQ(checks->Significance->text(), item + ": глобальный анализ по давности");
    // The field takes the draw's number, not its index in Rows, so the number is read from the
    // archive; the item's text has to show the same one.
    form1->Ui().Edit1->setText(QString::number(form1->State().Archive.Rows[150].DrawNo));
    form1->Ui().Button9->click();
    EXPECT_EQ(checks->Significance->text(),
              item + ": анализ по давности от тиража №" +
                  QString::number(form1->State().Archive.Rows[150].DrawNo));
    // A new file forgets the analyses.
    LoadThroughMenu(ReadBytes(DataFile("lotto-6-45.txt")));
    EXPECT_EQ(checks->Significance->text(), item);
}

TEST_F(CheckMenuTest, SettingsDialogEditsWhatQSettingsKeeps) {
    // The settings directory is new for this test, so these two values are the defaults.
    EXPECT_EQ(LoadCheckSettings().Runs, 1000);
    EXPECT_EQ(LoadCheckSettings().Seed, 1u);
    // The dialog is never shown: its fields are set directly and Settings() collects them. Saving
    // is a separate call.
    CheckSettingsDialog dialog(LoadCheckSettings());
    dialog.Runs->setValue(250);
    dialog.Seed->setValue(77);
    // Index 1 is the shuffled choice, which comes back below as `Shuffled`.
    dialog.Null->setCurrentIndex(1);
    SaveCheckSettings(dialog.Settings());
    const CheckSettings kept = LoadCheckSettings();
    EXPECT_EQ(kept.Runs, 250);
    EXPECT_EQ(kept.Seed, 77u);
    EXPECT_TRUE(kept.Shuffled);
    // The checks' settings must not leak into op.set: it is either absent or still the bare line
    // break that the fixture wrote. The file is read only if it exists.
    EXPECT_FALSE(fs::exists("op.set") && ReadBytes("op.set") != "\r\n");
}

TEST_F(CheckMenuTest, SummaryListsTheChecksThatEnded) {
    LoadThroughMenu(ReadBytes(DataFile("lotto-6-45.txt")));
    checks->Summary->trigger();
    EXPECT_EQ(TakeMessages(), QStringList{QString::fromUtf8(NoChecksToSummariseMessage)});
    // This check needs a loaded file but no analysis, so no button is clicked before it.
    ASSERT_TRUE(RunToEnd(checks->Randomness));
    checks->Summary->trigger();
    // One check has ended since the file was opened, so the count is 1; the refused summary before
    // it does not add to it.
    EXPECT_EQ(form1->MemoLines().constFirst(), "Сводка проверок с момента открытия файла: 1");
    EXPECT_EQ(form1->Cell(1, 1), "Случайность истории");
    EXPECT_TRUE(fs::exists("svodka.txt"));
}

} // namespace
} // namespace tarvelo::test
