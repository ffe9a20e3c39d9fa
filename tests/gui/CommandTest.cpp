/*
 * Checks that the main window's controls run the commands they stand for. File dialogs are
 * answered in advance and their requests recorded, so the tests can see which folder, name and
 * filters a dialog was given; messages and errors are collected and taken out the same way. The
 * largest test runs once for each command of the table that has a function: it works the real
 * control, then runs the same command on a RecordingWindow from a copy of the state before it, and
 * compares what the two windows show.
 */
#include "GuiFixture.h"

#include "app/Gauge.h"

#include "app/CheckMenu.h"
#include "app/OddsRunner.h"
#include "archive/Messages.h"
#include "commands/CommandTable.h"
#include "history/History.h"
#include "import/Import.h"
#include "textio/TextFile.h"
#include "tickets/TicketsMoney.h"
#include "window/Command.h"
#include "window/RecordingWindow.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

QStringList ToQt(const std::vector<std::string>& lines) {
    QStringList list;
    for (const std::string& line : lines)
        list.append(QString::fromStdString(line));
    return list;
}

class CommandTest : public GuiTest {};

TEST_F(CommandTest, OpenRunsTheDialogInTheSettingFolderAndLoadsByFullPath) {
    fs::create_directories(dir / "start");
    // The setting holds the folder in Windows-1251 and must be on disk before Start, which makes
    // the window that uses it.
    WriteFile("op.set", Cp1251((dir / "start").string()) + "\r\n");
    Start();

    // Cancelling changes nothing.
    AnswerDialog(std::nullopt);
    form1->Menus().N2->trigger();
    ASSERT_EQ(dialogRequests.size(), 1u);
    EXPECT_EQ(dialogRequests[0].title, "Открытие файла");
    EXPECT_EQ(dialogRequests[0].initialDir.toStdString(), (dir / "start").string());
    EXPECT_TRUE(dialogRequests[0].fileName.isEmpty());
    EXPECT_EQ(dialogRequests[0].filters,
              (QStringList{"Файлы тиражей (*.txt)", "Истории тиражей (*.tarvelo *.sqlite)",
                           "Все файлы (*)"}));
    EXPECT_EQ(form1->State().FileLoaded, 0);
    // A game profile is no draws file: its dialog shows the profiles.
    AnswerDialog(std::nullopt);
    form1->Menus().TicketsGame->trigger();
    ASSERT_EQ(dialogRequests.size(), 2u);
    EXPECT_EQ(dialogRequests[1].filters, (QStringList{"Профили игр (*.toml)", "Все файлы (*)"}));
    // The profile request is dropped, so the requests left are those for draws files: the load
    // below becomes number 1 and the last dialog number 2.
    dialogRequests.pop_back();
    // Cancelled dialogs leave the current directory alone. The paths are compared in canonical
    // form because the temporary folder may be reached through a link.
    EXPECT_EQ(fs::current_path(), fs::canonical(dir));

    // Choosing a file makes its folder the current directory, where the reports go.
    LoadThroughMenu(SmallDraws(), "draws");
    EXPECT_EQ(form1->State().FileLoaded, 1);
    EXPECT_EQ(form1->State().Archive.DrawCount, 8);
    EXPECT_EQ(fs::current_path(), fs::canonical(dir / "draws"));
    EXPECT_TRUE(fs::exists(dir / "draws" / "tyraji.txt"));

    // The next time the dialog proposes that file, still starting in the setting's folder.
    AnswerDialog(std::nullopt);
    form1->Menus().N2->trigger();
    ASSERT_EQ(dialogRequests.size(), 3u);
    EXPECT_EQ(dialogRequests[2].fileName.toStdString(), (dir / "draws" / "draws.txt").string());
    EXPECT_EQ(dialogRequests[2].initialDir.toStdString(), (dir / "start").string());
}

TEST_F(CommandTest, OpenTakesAHistoryByItsContentAndShowsItsLatestDraws) {
    Start();
    fs::create_directories(dir / "h");
    ImportSettings settings;
    settings.Whole = true;
    const ImportPlan plan =
        PlanImport("Дата;Шар 1;Шар 2\n01.02.2024;1;2\n08.02.2024;3;4\n", settings);
    std::string game;
    // The history is saved without a file name extension, so nothing but its content can tell it
    // from a text file of draws.
    ImportIntoHistory(plan, "a.csv", (dir / "h" / "мои").string(), game);

    AnswerDialog(QString::fromStdString((dir / "h" / "мои").string()));
    form1->Menus().N2->trigger();
    EXPECT_EQ(form1->State().FileLoaded, 1);
    EXPECT_EQ(form1->State().Archive.DrawCount, 2);
    // Rows and numbers are counted from 1: the second number of the second draw, 3 4, is 4.
    EXPECT_EQ(form1->State().Archive.Rows[2].Numbers[2], 4);
    EXPECT_EQ(fs::current_path(), fs::canonical(dir / "h"));
    EXPECT_TRUE(fs::exists(dir / "h" / "tyraji.txt"));
}

// "Проверить билеты…" on an opened history takes the second field from it: the window asks for
// the tickets alone, and the report says where the field came from.
TEST_F(CommandTest, TicketsCheckOnAHistoryAsksForNoSecondFieldFile) {
    Start();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir.string()));
    const fs::path game = dir / "g.toml";
    {
        std::ofstream out(game);
        out << "price = 1\nmain = [2, 4]\nsecond = [1, 3]\n[[tier]]\nmain = 2\nsecond = 1\n"
               "prize = 5\n";
    }
    // The game is set beforehand, so no dialog has to ask for the profile and the count of dialogs
    // below stays at the tickets' one.
    QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
        .setValue(QStringLiteral("Tickets/Game"), QString::fromStdString(game.string()));
    ImportSettings settings;
    settings.Whole = true;
    // Columns are counted from 1, the date being the first: columns 2 and 3 hold the main numbers
    // and column 4 the second field.
    settings.Numbers = "2-3";
    settings.SecondNumbers = "4-4";
    settings.SecondN = 3;
    std::string name;
    ImportIntoHistory(PlanImport("Дата;Шар 1;Шар 2;Доп\n01.02.2024;1;2;3\n08.02.2024;3;4;1\n"
                                 "15.02.2024;1;2;1\n",
                                 settings),
                      "a.csv", (dir / "h.tarvelo").string(), name);
    AnswerDialog(QString::fromStdString((dir / "h.tarvelo").string()));
    form1->Menus().N2->trigger();
    ASSERT_EQ(form1->State().Archive.DrawCount, 3);
    {
        std::ofstream out(dir / "t.txt");
        out << "1 2 | 1\n";
    }
    // Forgets the dialog that opened the history, so that only those of the check are counted.
    dialogRequests.clear();
    AnswerDialog(QString::fromStdString((dir / "t.txt").string()));
    form1->Menus().CheckTickets->trigger();
    // The check may still be running when the trigger returns; its report is complete only after
    // this wait.
    ASSERT_TRUE(WaitForOdds());
    EXPECT_TRUE(TakeErrors().isEmpty());
    // One dialog, the tickets'; 1 2 | 1 wins in the third draw alone.
    ASSERT_EQ(dialogRequests.size(), 1u);
    const QStringList memo = form1->MemoLines();
    EXPECT_TRUE(memo.contains(QStringLiteral("Тиражи с 1 по 3 (3), второе поле - из истории ") +
                              QString::fromStdString((dir / "h.tarvelo").string())))
        << memo.join('\n').toStdString();
    const TicketsMoneyRecord* money = LastTicketsMoney(form1->State());
    ASSERT_NE(money, nullptr);
    // The ticket 1 2 | 1 meets 1 2 | 3 in the main field only and 3 4 | 1 in the second only; the
    // tier wants both, which 1 2 | 1 gives. The sums are the prizes alone, without the ticket
    // price of 1 taken off.
    EXPECT_EQ(money->Won, (std::vector<double>{0, 0, 5}));
}

TEST_F(CommandTest, GameDialogStartsAmongTheInstalledProfilesThenAtTheGameChosenLast) {
    // Only the build's source tree and these folders hold profiles.
    const TempFolder data;
    const ScopedEnv dataHome("XDG_DATA_HOME", data.Path() / "home");
    const ScopedEnv dataDirs("XDG_DATA_DIRS", data.Path() / "system");
    // Opens the game dialog, cancels it and returns what it was asked to show. The list is cleared
    // each time so that the next request is again number 0; if no dialog opened, at(0) throws
    // instead of reading past the end.
    const auto ask = [this] {
        AnswerDialog(std::nullopt);
        form1->Menus().TicketsGame->trigger();
        const OpenDialogRequest request = dialogRequests.at(0);
        dialogRequests.clear();
        return request;
    };

    const OpenDialogRequest fromBuild = ask();
    EXPECT_EQ(fs::canonical(fromBuild.initialDir.toStdString()),
              fs::canonical(fs::path(TARVELO_SOURCE_DIR) / "examples/games"));
    EXPECT_TRUE(fromBuild.fileName.isEmpty());
    // The user's folder goes before the source tree as soon as it exists, even with no profile in
    // it.
    fs::create_directories(data.Path() / "home/tarvelo/games");
    EXPECT_EQ(fs::canonical(ask().initialDir.toStdString()),
              fs::canonical(data.Path() / "home/tarvelo/games"));

    fs::create_directories(dir / "mine");
    const std::string game = WriteFile("mine/game.toml", SmallGame);
    AnswerDialog(QString::fromStdString(game));
    form1->Menus().TicketsGame->trigger();
    // Choosing the game left a request of its own, which ask would otherwise return as its first.
    dialogRequests.clear();
    const OpenDialogRequest again = ask();
    EXPECT_EQ(again.initialDir.toStdString(), (dir / "mine").string());
    EXPECT_EQ(again.fileName.toStdString(), game);
}

TEST_F(CommandTest, AnErrorOfACommandGoesToTheErrorBoxAndTheWindowGoesOn) {
    // The text ends after two numbers, too early for a draws file, so the load has to fail with an
    // error that names K.
    LoadThroughMenu("6 45\r\n");
    const QStringList shown = TakeErrors();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("K")) << shown[0].toStdString();
    EXPECT_EQ(form1->State().FileLoaded, 0);
    EXPECT_TRUE(form1->isEnabled());

    // After the failed load the window acts as with no file at all: the command asks for one.
    Click(form1->Ui().Button1);
    EXPECT_EQ(TakeMessages(), QStringList{MustOpenFileMessage});
}

TEST_F(CommandTest, MinimumShowsResultAndFillsTheGrid) {
    LoadThroughMenu(SmallDraws());
    Click(form1->Ui().Button2);
    EXPECT_EQ(form1->MemoLines(), ToQt(LoadMemoLines("result.txt")));
    // Without this check the comparison above would also hold for an empty report and an empty
    // text pane.
    EXPECT_FALSE(form1->MemoLines().isEmpty());
    EXPECT_EQ(form1->Cell(0, 0), "Номер");
    EXPECT_EQ(form1->GridRowCount(), 10); // N + 1
    for (int row = 1; row <= 9; ++row)
        EXPECT_FALSE(form1->Cell(0, row).isEmpty()) << row;
}

// The parameter is a pointer into the command table, so a test works on the row itself and the
// table has to outlive the tests.
class WiringTest : public GuiTest, public ::testing::WithParamInterface<const CommandRow*> {};

// The button or menu item of every command of the table does exactly what the command does on
// the model window: the same memo, grid, gauges, messages and errors, from the same state and
// files.
TEST_P(WiringTest, ControlRunsItsCommand) {
    const CommandRow& command = *GetParam();
    // The checks' settings of this test only, few histories.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir.string()));
    SaveCheckSettings({.Runs = 20, .Seed = 3});
    if (command.Name == "history-randomness") {
        // It reads the history behind the draws: the same draws, kept in one.
        ImportSettings settings;
        settings.Whole = true;
        std::string game;
        ImportIntoHistory(PlanImport("Дата;Шар 1;Шар 2;Шар 3\n01.02.2024;1;2;3\n08.02.2024;4;5;6\n"
                                     "15.02.2024;7;8;9\n22.02.2024;1;4;7\n29.02.2024;2;5;8\n",
                                     settings),
                          "a.csv", (dir / "h.tarvelo").string(), game);
        AnswerDialog(QString::fromStdString((dir / "h.tarvelo").string()));
        form1->Menus().N2->trigger();
    } else {
        LoadThroughMenu(SmallDraws());
    }
    form1->Ui().Edit1->setText("3");
    // The checks want an analysis to test.
    if (command.IsCheck())
        Click(form1->Ui().Button4);
    // Clears what the preparation has shown, so that the messages compared below are the command's
    // own.
    TakeMessages();
    // Copied after all the preparation and before the control is used: this is the state from
    // which the model repeats the command.
    const AppState before = form1->State();
    // A new file empties the text pane: the model starts from what the window shows.
    std::vector<std::string> memoBefore;
    for (const QString& line : form1->MemoLines())
        memoBefore.push_back(line.toStdString());

    const QString control = QString::fromUtf8(command.Control);
    // The table gives the control's object name. A button is looked for first, and if there is
    // none the name must belong to a menu item.
    if (auto* button = form1->findChild<QPushButton*>(control)) {
        Click(button);
    } else {
        auto* item = form1->findChild<QAction*>(control);
        ASSERT_NE(item, nullptr) << "no button or menu item " << command.Control;
        auto* checks = form1->findChild<CheckMenu*>();
        // Both spies are ready before the trigger, since either runner may start, depending on the
        // command.
        QSignalSpy finished(checks, &CheckMenu::Finished);
        auto* odds = form1->findChild<OddsRunner*>();
        QSignalSpy oddsFinished(odds, &OddsRunner::Finished);
        item->trigger();
        // Many items finish inside trigger; waiting for them would only run into the time limit.
        // So the wait is made just for a runner that is at work.
        if (checks->Running()) {
            ASSERT_TRUE(finished.wait(60000));
        }
        if (odds->Running()) {
            ASSERT_TRUE(oddsFinished.wait(60000));
        }
    }
    const QStringList guiMessages = TakeMessages();
    const QStringList guiErrors = TakeErrors();
    const QStringList guiMemo = form1->MemoLines();
    // Taking the command must show in the revision, by which a change of the state can be noticed.
    EXPECT_GT(form1->State().Revision, before.Revision);

    AppState state = before;
    RecordingWindow model;
    model.edit1 = "3";
    model.memo = memoBefore;
    CommandOptions options;
    // The same saved settings, 20 runs from seed 3, are read for the model; with others the random
    // histories of a check would differ and so would its results.
    options.Checks = LoadCheckSettings();
    QStringList modelErrors;
    RunCommandRow(command, state, model, options, [&](const std::string& text) {
        modelErrors.append(QString::fromStdString(text));
    });

    EXPECT_EQ(guiMessages, ToQt(model.messages));
    EXPECT_EQ(guiErrors, modelErrors);
    EXPECT_EQ(guiMemo, ToQt(model.memo));
    EXPECT_EQ(form1->GridRowCount(), model.rowCount);
    EXPECT_EQ(form1->GridColCount(), model.colCount);
    for (int row = 0; row < model.rowCount; ++row)
        for (int column = 0; column < model.colCount; ++column)
            ASSERT_EQ(form1->Cell(column, row).toStdString(), model.Cell(column, row))
                << "cell " << column << "," << row;
    // The model may have noted a width for a column that the grid no longer has, so only the
    // columns present are compared.
    for (const auto& [column, width] : model.colWidths) {
        if (column < model.colCount) {
            EXPECT_EQ(form1->GridColWidth(column), width) << "column " << column;
        }
    }
    // A check shows its progress on Gauge1 as it goes; a command on the model window does not.
    if (!command.IsCheck()) {
        EXPECT_EQ(form1->Ui().Gauge1->Progress(), model.GaugeProgress(Gauge::Gauge1));
    }
    EXPECT_EQ(form1->Ui().Gauge2->Progress(), model.GaugeProgress(Gauge::Gauge2));
    EXPECT_EQ(form1->State().NextDrawForecast.Count, state.NextDrawForecast.Count);
}

// Collects pointers to the table's own rows and not copies, in the order of the table.
std::vector<const CommandRow*> EveryCommand() {
    std::vector<const CommandRow*> rows;
    // A row without a function opens a window of the desktop program's own.
    for (const CommandRow& row : Commands())
        if (row.Run)
            rows.push_back(&row);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(CommandTable, WiringTest, ::testing::ValuesIn(EveryCommand()),
                         [](const auto& info) {
                             std::string name(info.param->Name);
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "history-randomness" becomes "history_randomness".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace tarvelo::test
