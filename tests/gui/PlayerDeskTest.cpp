/*
 * Drives the main window, workspace, ticket editor, wheel and charts windows as a player would,
 * and checks that a choice made in one of them is what the others show and what the odds use.
 * Dialog and question answers are queued before the action that asks for them. Long computations
 * are waited for, and then widgets, collected errors and messages, or the written report files are
 * examined. Report text is compared as Windows-1251 bytes.
 */
#include "GuiFixture.h"

#include "app/ChartsWindow.h"
#include "app/Gauge.h"
#include "app/TicketsEditor.h"
#include "app/WheelForm.h"
#include "app/Workspace.h"
#include "history/History.h"
#include "popularity/SavedModel.h"
#include "tickets/Game.h"
#include "tickets/TicketsCommands.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

using PlayerDeskTest = GuiTest;

TEST_F(PlayerDeskTest, AnotherDrawsFileEmptiesTheTextTheTableAndTheGauges) {
    LoadThroughMenu(SmallDraws());
    Click(form1->Ui().Button2); // the minimum: text and table
    ASSERT_FALSE(form1->MemoLines().join(QString()).isEmpty());
    ASSERT_FALSE(form1->Cell(0, 1).isEmpty());
    // Both gauges are moved off zero by hand, so the zeros checked after the second load show a
    // reset and not gauges that had never moved.
    form1->GaugeSetProgress(Gauge::Gauge1, 60);
    form1->GaugeSetProgress(Gauge::Gauge2, 30);

    // The same kind of game, 3 of 9, but in another folder and numbered from draw 11, so the new
    // file cannot be taken for the first.
    LoadThroughMenu(DrawsFile(3, 9, 11, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), "other");
    ASSERT_EQ(form1->State().FileLoaded, 1);
    EXPECT_TRUE(form1->MemoLines().join(QString()).isEmpty());
    // Cell() takes the column first and the row second. The whole grid is walked because a few
    // leftover cells of the old table would otherwise go unnoticed.
    for (int row = 0; row < form1->GridRowCount(); ++row)
        for (int column = 0; column < form1->GridColCount(); ++column)
            ASSERT_TRUE(form1->Cell(column, row).isEmpty()) << column << "," << row;
    EXPECT_EQ(form1->Ui().Gauge1->Progress(), 0);
    EXPECT_EQ(form1->Ui().Gauge2->Progress(), 0);

    // A cancelled dialog leaves what is shown.
    Click(form1->Ui().Button2);
    const QStringList shown = form1->MemoLines();
    // An empty optional plays the cancelled dialog. Button2 has just filled the text again, so
    // there is something to lose here.
    AnswerDialog(std::nullopt);
    form1->Menus().N2->trigger();
    EXPECT_EQ(form1->MemoLines(), shown);
}

TEST_F(PlayerDeskTest, ChartsKeptOffThisScreenComeBackOntoIt) {
    const QRect room = form1->screen()->availableGeometry();
    // The window is both out of sight and too large, so moving it alone cannot pass. On a free
    // area of 1920 by 1040 it starts 2320 to the right and 1340 down, with a size of 2220 by 1240.
    charts->setGeometry(QRect(room.topLeft() + QPoint(room.width() + 400, room.height() + 300),
                              QSize(room.width() + 300, room.height() + 200)));
    // The geometry has to be stored before Start() and before the window is opened again, as the
    // test is about what is made of the kept value.
    QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
        .setValue(QStringLiteral("Charts/Geometry"), charts->saveGeometry());
    Start();
    form1->findChild<QAction*>(QStringLiteral("ChartsAction"))->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(charts));
    // The frame is compared, not the client area: a client area filling the screen would still
    // push the title bar or the borders outside.
    EXPECT_TRUE(room.contains(charts->frameGeometry()))
        << charts->frameGeometry().x() << "," << charts->frameGeometry().y() << " "
        << charts->frameGeometry().width() << "x" << charts->frameGeometry().height();
}

// Two sources of tickets compete, the editor and the wheel, and the one changed last is in use.
// Their counts differ on purpose of the check: 5 typed at first, 7 from the wheel, 6 after one
// more is typed. The count in the report therefore tells which source was read.
TEST_F(PlayerDeskTest, TheWheelsSavedTicketsAreTheOnesTheOddsTakeAndTheReportSaysSo) {
    const std::string game = WriteFile("game.toml", SmallGame);
    AnswerDialog(QString::fromStdString(game));
    form1->Menus().TicketsGame->trigger();
    // Five tickets typed, saved and the editor closed.
    form1->findChild<QAction*>(QStringLiteral("TicketsEditorAction"))->trigger();
    tickets->Text->setPlainText(QStringLiteral("1 2 3\n4 5 6\n7 8 9\n1 5 9\n3 5 7"));
    // The save dialog is a replaceable function. This one returns a path at once, so no real
    // dialog opens and the file gets the name looked for in the last report.
    tickets->SaveDialog = [](const QString&) {
        return std::optional<QString>(QDir::current().filePath(QStringLiteral("five.txt")));
    };
    Click(tickets->SaveButton);
    windows->Desk.close();

    form1->Menus().Wheel->trigger();
    WheelForm* wheel = windows->Desk.Wheel();
    ASSERT_NE(wheel, nullptr);
    wheel->PoolEdit->setText(QStringLiteral("1-7"));
    wheel->KSpin->setValue(3);
    wheel->TSpin->setValue(2);
    wheel->MSpin->setValue(2);
    // The spy is connected before the click. wait() runs the event loop for up to 30 seconds and
    // counts only a signal that arrives while it waits, so the build has to finish from that loop
    // and not inside the click.
    QSignalSpy finished(wheel, &WheelForm::Finished);
    Click(wheel->BuildButton);
    ASSERT_TRUE(finished.wait(30000));
    wheel->FileEdit->setText(QDir::current().filePath(QStringLiteral("koleso.txt")));
    Click(wheel->SaveButton);
    // The odds take the saved wheel, so the test stops here if the save did not happen.
    ASSERT_EQ(wheel->SavedFile(), QDir::current().filePath(QStringLiteral("koleso.txt")));

    form1->Menus().TicketsOdds->trigger();
    ASSERT_TRUE(WaitForOdds());
    const std::string report = ReadBytes("shansy.txt");
    EXPECT_NE(report.find(Cp1251("Билеты: файл koleso.txt (результат колеса).")),
              std::string::npos);
    // Seven comes from the wheel, where the editor would give five. The pool 1-7 has 21 pairs and
    // a ticket of three numbers holds 3 of them, so covering each pair takes at least 21 / 3 = 7
    // tickets.
    EXPECT_NE(report.find(Cp1251("ставок: 7")), std::string::npos) << report;

    // Typing in the editor makes its tickets the ones in use again, and the report names them.
    form1->findChild<QAction*>(QStringLiteral("TicketsEditorAction"))->trigger();
    tickets->Text->appendPlainText(QStringLiteral("2 4 6"));
    form1->Menus().TicketsOdds->trigger();
    ASSERT_TRUE(WaitForOdds());
    // The report goes on naming five.txt although the sixth ticket was not saved to it. The count
    // of 6 below shows that the editor's text is used and not the file's five lines.
    EXPECT_NE(ReadBytes("shansy.txt").find(Cp1251("Билеты: из редактора билетов, файл five.txt.")),
              std::string::npos);
    EXPECT_NE(ReadBytes("shansy.txt").find(Cp1251("ставок: 6")), std::string::npos);
}

} // namespace
} // namespace tarvelo::test

namespace tarvelo::test {
namespace {

// Builds twelve draws of 5 of 36, numbered from 101. Each draw is the one before it shifted up by
// one. The last, with d = 11, is 12 19 26 33 36, so a thirteenth would go past 36.
std::string Draws536() {
    std::vector<std::vector<int>> draws;
    for (int d = 0; d < 12; ++d)
        draws.push_back({1 + d, 8 + d, 15 + d, 22 + d, 25 + d});
    return DrawsFile(5, 36, 101, draws);
}

// Follows one session through the workspace: open draws, pick a profile offered for them, type
// tickets, then run the odds and the check. The steps build on each other, as the profile list
// depends on the draws and both computations on the chosen game and the typed tickets.
TEST_F(PlayerDeskTest, TheWorkspaceShowsWhatTheCommandsUseAndOffersTheGameOfTheDraws) {
    Workspace& desk = windows->Desk;
    form1->findChild<QAction*>(QStringLiteral("WorkspaceAction"))->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
    // Unlike the settings, help and about windows, the workspace leaves the main window enabled,
    // so both can be used side by side.
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_TRUE(form1->screen()->availableGeometry().contains(desk.frameGeometry()))
        << desk.frameGeometry().x() << "," << desk.frameGeometry().y() << " "
        << desk.frameGeometry().width() << "x" << desk.frameGeometry().height();
    EXPECT_TRUE(desk.Draws->text().contains(QStringLiteral("не открыты")));

    LoadThroughMenu(Draws536());
    // The range follows from the file: twelve draws from 101 end at 101 + 12 - 1 = 112. The label
    // changes while the workspace is open, with no call to refresh it.
    EXPECT_EQ(desk.Draws->text(),
              QStringLiteral("draws.txt — 5 из 36, 12 тиражей, с №101 по №112"));
    // The shipped profiles of 5 из 36 come first.
    size_t same = 0;
    // Counts the leading profiles that are 5 of 36 and stops at the first other game. The index
    // stays below the size, so a list holding nothing else also ends the loop.
    while (same < static_cast<size_t>(desk.Offered().size())) {
        const GameProfile game = LoadGameProfile(desk.Offered()[same].toStdString());
        if (game.K != 5 || game.N != 36)
            break;
        ++same;
    }
    // Two matching profiles are needed because the choice below may fall on the second one. The
    // next assertion needs at least one other game, or the loop after it would check nothing.
    ASSERT_GE(same, 2u);
    ASSERT_GT(static_cast<size_t>(desk.Offered().size()), same);
    // No 5 of 36 profile may turn up after the first other game, which makes the counted group
    // complete and not just a lucky start.
    for (size_t i = same; i < static_cast<size_t>(desk.Offered().size()); ++i)
        EXPECT_FALSE(LoadGameProfile(desk.Offered()[i].toStdString()).K == 5 &&
                     LoadGameProfile(desk.Offered()[i].toStdString()).N == 36);

    // Choosing one is choosing the game, for the editor too: the one of one field.
    const QString plain = LoadGameProfile(desk.Offered()[0].toStdString()).HasSecond()
                              ? desk.Offered()[1]
                              : desk.Offered()[0];
    // The item is looked up by its data, the profile's path, and not by the text shown. findData()
    // gives -1 when nothing matches, hence the assertion before the index is used.
    const int item = desk.GameBox->findData(plain);
    ASSERT_GE(item, 0);
    desk.GameBox->setCurrentIndex(item);
    // Qt emits activated() only when a user picks an item, not on setCurrentIndex(), so the test
    // has to emit it itself for the choice to take effect.
    emit desk.GameBox->activated(item);
    EXPECT_EQ(QString::fromStdString(form1->TicketsChoice().GameFile), plain);
    EXPECT_TRUE(desk.Game->text().contains(QStringLiteral("подходит к открытым тиражам")));
    EXPECT_TRUE(tickets->Game->text().contains(QStringLiteral("5 из 36")));

    // The editor's tickets, checked over the history and their odds, from here.
    tickets->Text->setPlainText(QStringLiteral("1 8 15 22 25\n2 3 4 5 6"));
    // No file is named, as these tickets were never saved; tickets that have a file are reported
    // together with its name.
    EXPECT_EQ(desk.Tickets->text(), QStringLiteral("из редактора билетов."));
    Click(desk.OddsButton);
    ASSERT_TRUE(WaitForOdds());
    EXPECT_TRUE(desk.Result->toPlainText().startsWith(QStringLiteral("Шансы билетов")));
    // The odds as an aligned table: the chance "1 к …", numbers to the right.
    ASSERT_GE(desk.ResultTable->rowCount(), 2);
    EXPECT_EQ(desk.ResultTable->horizontalHeaderItem(1)->text(), QStringLiteral("Шанс"));
    EXPECT_TRUE(desk.ResultTable->item(0, 1)->text().startsWith(QStringLiteral("1 к ")));
    // The alignment value can carry a vertical flag as well, so the horizontal bit is masked out
    // instead of comparing the whole value.
    EXPECT_TRUE(desk.ResultTable->item(0, 1)->textAlignment() & Qt::AlignRight);
    EXPECT_TRUE(desk.ResultTable->item(0, 0)->textAlignment() & Qt::AlignLeft);
    Click(desk.CheckButton);
    // WaitForOdds() serves the check of tickets too, not only the odds.
    ASSERT_TRUE(WaitForOdds());
    EXPECT_TRUE(desk.Result->toPlainText().startsWith(QStringLiteral("Проверка билетов")))
        << desk.Result->toPlainText().toStdString();
    EXPECT_EQ(desk.ResultTable->rowCount(), 2); // a row per ticket
    // Numbers are padded to two digits. This ticket equals the first draw of Draws536(), the one
    // with d = 0.
    EXPECT_EQ(desk.ResultTable->item(0, 1)->text(), QStringLiteral("01 08 15 22 25"));
    // The menu's command shows its result here too.
    form1->Menus().TicketsOdds->trigger();
    ASSERT_TRUE(WaitForOdds());
    // The check has just filled the same table, so the odds heading shows that the menu command
    // replaced its contents.
    EXPECT_EQ(desk.ResultTable->horizontalHeaderItem(1)->text(), QStringLiteral("Шанс"));
    EXPECT_TRUE(TakeErrors().isEmpty());
}

// Moves the workspace, closes it, starts again and expects the same rectangle.
TEST_F(PlayerDeskTest, TheWorkspaceKeepsItsPlaceForTheScreen) {
    form1->findChild<QAction*>(QStringLiteral("WorkspaceAction"))->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows->Desk));
    windows->Desk.setGeometry(QRect(QPoint(20, 30), QSize(420, 450)));
    QCoreApplication::processEvents();
    // The position is read back after the events are handled, because a window system may adjust
    // what was asked for. The comparison is with the place the window really got.
    const QRect kept = windows->Desk.geometry();
    windows->Desk.close();
    Start();
    form1->findChild<QAction*>(QStringLiteral("WorkspaceAction"))->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows->Desk));
    EXPECT_EQ(windows->Desk.geometry(), kept);
}

} // namespace
} // namespace tarvelo::test

namespace tarvelo::test {
namespace {

// Makes draws of 3 of 9 numbered from 1. The remainder by 7 keeps the largest number at 3 + 6 = 9
// however many draws are asked for, so draw 8 repeats the numbers of draw 1.
std::string Draws(int count) {
    std::vector<std::vector<int>> draws;
    for (int d = 0; d < count; ++d)
        draws.push_back({1 + d % 7, 2 + d % 7, 3 + d % 7});
    return DrawsFile(3, 9, 1, draws);
}

// Goes through the three answers to the question about an overlong file. Answer() takes the
// position of the button: 0 opens the last 200 draws, 1 keeps the whole file as a history, 2 opens
// nothing.
TEST_F(PlayerDeskTest, AFileOfTooManyDrawsOffersItsLast200AfterTheMessage) {
    Answer(2); // "Не открывать"
    // 201 is the smallest count over the limit. Dropping one draw leaves numbers 2 to 201, the
    // range the question must name.
    LoadThroughMenu(Draws(201));
    ASSERT_EQ(TakeMessages(),
              QStringList{"Слишком много тиражей! Должно быть не более 200-т тиражей в файле!"});
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions[0], QStringLiteral("В файле 201 тираж. Открыть последние 200 из них, с №2 "
                                           "по №201, или весь файл как историю тиражей "
                                           "draws.tarvelo?"));
    // After a refusal nothing counts as loaded, and the listing file is not written either.
    EXPECT_EQ(form1->State().FileLoaded, 0);
    EXPECT_FALSE(fs::exists("tyraji.txt"));

    Answer(0);
    LoadThroughMenu(Draws(203));
    TakeMessages();
    const AppState& state = form1->State();
    ASSERT_EQ(state.FileLoaded, 1);
    // Of 203 draws the first 203 - 200 = 3 are dropped, so the archive begins with draw 4. Its
    // rows are counted from 1, which puts the last draw in row 200.
    ASSERT_EQ(state.Archive.DrawCount, 200);
    EXPECT_EQ(state.Archive.Rows[1].DrawNo, 4);
    EXPECT_EQ(state.Archive.Rows[200].DrawNo, 203);
    // Draw 4 is the fourth line's: 4 5 6.
    EXPECT_EQ(state.Archive.Rows[1].Numbers[1], 4);
    const std::string listing = ReadBytes("tyraji.txt");
    // One line for the heading and 200 for the draws.
    EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 201);
    // The inner search finds the first line break and the outer one starts two bytes later, past
    // it. The cut therefore holds the heading and the first draw, without the break that ends the
    // draw.
    EXPECT_EQ(listing.substr(0, listing.find("\r\n", listing.find("\r\n") + 2)),
              Cp1251("Лотерея типа 3 из 9\r\n4  04 05 06 "));
    // What the commands see is that file of 200 draws.
    Click(form1->Ui().Button1);
    EXPECT_TRUE(TakeErrors().isEmpty());

    // Kept whole as a history beside the file: all 203 draws there, the latest 200 open.
    Answer(1);
    LoadThroughMenu(Draws(203));
    TakeMessages();
    ASSERT_TRUE(IsHistoryFile("draws.tarvelo"));
    // The history holds all 203 draws while the archive checked next holds 200, so the limit
    // applies to what is open and not to what is kept.
    EXPECT_EQ(DescribeOpenedHistory("draws.tarvelo", {}).EpochDraws, 203);
    ASSERT_EQ(state.FileLoaded, 1);
    EXPECT_EQ(state.Archive.DrawCount, 200);
    EXPECT_EQ(state.Archive.Rows[1].DrawNo, 4);
    EXPECT_EQ(form1->HistoryGame(), QStringLiteral("3 из 9"));
    EXPECT_TRUE(form1->MemoLines().contains(QStringLiteral("История тиражей: draws.tarvelo")))
        << form1->MemoLines().join(" | ").toStdString();
    EXPECT_TRUE(form1->MemoLines().contains(
        QStringLiteral("Тиражей добавлено: 203, уже были в истории: 0, отвергнуто: 0.")));
}

} // namespace
} // namespace tarvelo::test

namespace tarvelo::test {
namespace {

// Chooses draws in one folder and tickets in another, then looks at where the next dialogs would
// start. Each request is recorded even when its answer is a cancel, so the last record can be
// examined without choosing anything.
TEST_F(PlayerDeskTest, EachKindOfFileStartsWhereTheLastOfItsKindWasChosen) {
    LoadThroughMenu(SmallDraws(), "draws");
    const std::string game = WriteFile("game.toml", "name = \"Три из девяти\"\nprice = 10\n"
                                                    "main = [3, 9]\n[[tier]]\nmain = 3\n"
                                                    "prize = 100\n");
    AnswerDialog(QString::fromStdString(game));
    form1->Menus().TicketsGame->trigger();
    const fs::path mine = dir / "mine";
    fs::create_directories(mine);
    const std::string chosen = WriteFile("mine/t.txt", "1 2 3\r\n");
    AnswerDialog(QString::fromStdString(chosen));
    form1->Menus().CheckTickets->trigger();
    ASSERT_TRUE(WaitForOdds());
    // The errors are joined into the failure text, since a refused ticket file would make the
    // folder checks below meaningless.
    const QStringList refused = TakeErrors();
    ASSERT_TRUE(refused.isEmpty()) << refused.join(" | ").toStdString();

    // The tickets' dialog starts in their folder, the draws' dialog still at the draws file.
    AnswerDialog(std::nullopt);
    form1->Menus().CheckTickets->trigger();
    EXPECT_EQ(dialogRequests.back().title, QStringLiteral("Билеты"));
    EXPECT_EQ(fs::path(dialogRequests.back().initialDir.toStdString()), mine);
    AnswerDialog(std::nullopt);
    form1->Menus().N2->trigger();
    EXPECT_EQ(fs::path(dialogRequests.back().fileName.toStdString()).filename(), "draws.txt");
    // The editor's "Сохранить как…" proposes the same folder.
    std::optional<QString> suggested;
    // Notes the proposed path and then answers as a cancelled dialog, so nothing is written.
    tickets->SaveDialog = [&](const QString& path) {
        suggested = path;
        return std::optional<QString>();
    };
    tickets->Text->setPlainText(QStringLiteral("4 5 6"));
    Click(tickets->SaveAsButton);
    // Without a value the save dialog was never asked, and reading the path below would be
    // invalid.
    ASSERT_TRUE(suggested);
    EXPECT_EQ(fs::path(suggested->toStdString()).parent_path(), mine);
}

} // namespace
} // namespace tarvelo::test

namespace tarvelo::test {
namespace {

// A popularity model chosen in the workspace is applied by the odds until "Без модели"; a file
// that is no model is refused when chosen, and the choice stays as it was.
TEST_F(PlayerDeskTest, TheWorkspacesPopularityModelIsAppliedByTheOdds) {
    AnswerDialog(QString::fromStdString(WriteFile("game.toml", SmallGame)));
    form1->Menus().TicketsGame->trigger();
    SavedPopularity model; // 3 of 9, one modelled tier "2" favouring numbers up to 31
    model.K = 3, model.N = 9;
    // This history holds no draws; only its game size is filled in, for FeatureNames() to work
    // from.
    WinnerHistory matrix;
    matrix.K = 3, matrix.N = 9;
    model.Features = FeatureNames(matrix, WinnerTier{});
    SavedTier tier;
    tier.Prize.Name = "2 угадано";
    // Equal limits mean exactly two matches. In 3 of 9 that has a chance of 3 * 6 / 84 = 18/84,
    // about 0.21.
    tier.Prize.MainMin = tier.Prize.MainMax = 2;
    tier.Prize.Probability = TierProbability(tier.Prize, 3, 9, 0);
    // The vector has one entry per feature and the matrix is square of the same size, so both must
    // follow the list of names. Zeros will do because the checks look at the wording of the report
    // and not at its figures.
    tier.Beta = Eigen::VectorXd::Zero(Eigen::Index(model.Features.size()));
    tier.Covariance = Eigen::MatrixXd::Zero(tier.Beta.size(), tier.Beta.size());
    model.Tiers.push_back(tier);
    const std::string saved = WriteFile("model.toml", PopularityModelText(model));

    Workspace& desk = windows->Desk;
    form1->findChild<QAction*>(QStringLiteral("WorkspaceAction"))->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
    EXPECT_TRUE(desk.Popularity->text().startsWith(QStringLiteral("без модели")));
    // With no model chosen there is nothing to drop, so the button is off.
    EXPECT_FALSE(desk.NoPopularityButton->isEnabled());
    tickets->Text->setPlainText(QStringLiteral("1 2 3"));
    AnswerDialog(QString::fromStdString(saved));
    Click(desk.PopularityButton);
    EXPECT_TRUE(desk.Popularity->text().startsWith(QStringLiteral("модель model.toml")));
    Click(desk.OddsButton);
    ASSERT_TRUE(WaitForOdds());
    // Stops just before the model's name, so the same text serves to find the section and, at the
    // end, to prove that it is gone.
    const QString section = QStringLiteral("Популярность ставок у других игроков: модель ");
    EXPECT_TRUE(desk.Result->toPlainText().contains(section))
        << desk.Result->toPlainText().toStdString();
    EXPECT_TRUE(desk.Result->toPlainText().contains(
        QStringLiteral("«2»: выигрыш не делится, популярность на него не влияет.")));
    // Its own tab says what the model makes of the tickets in use.
    Click(desk.RateButton);
    EXPECT_EQ(desk.Tabs->currentWidget(), desk.PopularityPage);
    EXPECT_TRUE(desk.PopularityText->toPlainText().startsWith(
        QStringLiteral("Билеты: из редактора билетов.\n") + section))
        << desk.PopularityText->toPlainText().toStdString();

    // Readable TOML that describes no model. One error is expected, and the label must go on
    // naming the earlier file.
    AnswerDialog(QString::fromStdString(WriteFile("other.toml", "name = 1\n")));
    Click(desk.PopularityButton);
    EXPECT_EQ(TakeErrors().size(), 1);
    EXPECT_TRUE(desk.Popularity->text().startsWith(QStringLiteral("модель model.toml")));

    Click(desk.NoPopularityButton);
    EXPECT_TRUE(desk.Popularity->text().startsWith(QStringLiteral("без модели")));
    Click(desk.RateButton);
    // Rating without a model is answered with a text on the page and not with an error, as the
    // last check of the test confirms.
    EXPECT_TRUE(desk.PopularityText->toPlainText().startsWith(QStringLiteral("Модель не выбрана")));
    Click(desk.OddsButton);
    ASSERT_TRUE(WaitForOdds());
    EXPECT_FALSE(desk.Result->toPlainText().contains(section));
    EXPECT_TRUE(TakeErrors().isEmpty());
}

// An opened history with winner counts offers its own model, fitted for the chosen game; the
// odds then apply it and say it was fitted from the history. A draws file offers none.
TEST_F(PlayerDeskTest, AnOpenedHistoryWithWinnersOffersItsModel) {
    // The newest 60 draws of the French results: enough for the fit, quick to fit.
    std::istringstream whole(ReadBytes(DataFile("import/03-fr-fdj-loto.csv")));
    std::string results, line;
    // Takes 61 lines, the heading and 60 draws. The count is tested before the line is read, and a
    // shorter file simply ends the loop earlier.
    for (int kept = 0; kept <= 60 && std::getline(whole, line); ++kept)
        results += line + "\n";
    WriteFile("fr.csv", results);
    const std::string history = (dir / "fr.tarvelo").string();
    // The history is made by the command-line import, and the test goes on only if it exits with
    // 0. The option names the column that holds the second field's number.
    ASSERT_EQ(RunCli("import fr.csv --history " + history + " --second-numbers numero_chance",
                     dir / "stderr")
                  .status,
              0);
    const std::string fr = std::string(TARVELO_SOURCE_DIR) + "/examples/games/fr-loto.toml";
    AnswerDialog(QString::fromStdString(fr));
    form1->Menus().TicketsGame->trigger();
    LoadThroughMenu(SmallDraws(), "draws");

    Workspace& desk = windows->Desk;
    form1->findChild<QAction*>(QStringLiteral("WorkspaceAction"))->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&desk));
    // A draws file is open at this point, so the button must be off even though a game is chosen.
    EXPECT_FALSE(desk.HistoryPopularityButton->isEnabled());

    AnswerDialog(QString::fromStdString(history));
    // The command that opens draws files opens a history as well.
    form1->Menus().N2->trigger();
    TakeMessages();
    ASSERT_EQ(form1->HistoryGame(), QStringLiteral("5 из 49 + 1 из 10"));
    desk.Refresh();
    ASSERT_TRUE(desk.HistoryPopularityButton->isEnabled());
    Click(desk.HistoryPopularityButton);
    ASSERT_TRUE(TakeErrors().isEmpty());
    EXPECT_TRUE(desk.Popularity->text().startsWith(QStringLiteral("модель fr.tarvelo (из истории")))
        << desk.Popularity->text().toStdString();
    // The bar separates the five main numbers from the one of the second field, as the game 5 of
    // 49 + 1 of 10 needs.
    tickets->Text->setPlainText(QStringLiteral("32 38 41 45 49 | 7"));
    Click(desk.OddsButton);
    ASSERT_TRUE(WaitForOdds());
    const QStringList errors = TakeErrors();
    ASSERT_TRUE(errors.isEmpty()) << errors.join(" | ").toStdString();
    EXPECT_TRUE(desk.Result->toPlainText().contains(
        QStringLiteral("модель подогнана сейчас по истории тиражей ") +
        QString::fromStdString(history)))
        << desk.Result->toPlainText().toStdString();
    // Only the start of the ticket's line is compared; the rank itself is left out of the check.
    EXPECT_TRUE(desk.Result->toPlainText().contains(QStringLiteral("32 38 41 45 49 | 7 — ранг ")));
}

} // namespace
} // namespace tarvelo::test
