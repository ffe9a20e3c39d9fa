#include "GuiFixture.h"

#include "app/ChartsWindow.h"
#include "app/Gauge.h"
#include "app/TicketsEditor.h"
#include "app/WheelForm.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <filesystem>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

using PlayerDeskTest = GuiTest;

TEST_F(PlayerDeskTest, AnotherDrawsFileEmptiesTheTextTheTableAndTheGauges) {
    LoadThroughMenu(SmallDraws());
    Click(form1->Ui().Button2); // the minimum: text and table
    ASSERT_FALSE(form1->MemoLines().join(QString()).isEmpty());
    ASSERT_FALSE(form1->Cell(0, 1).isEmpty());
    form1->GaugeSetProgress(Gauge::Gauge1, 60);
    form1->GaugeSetProgress(Gauge::Gauge2, 30);

    LoadThroughMenu(DrawsFile(3, 9, 11, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}), "other");
    ASSERT_EQ(form1->State().FileLoaded, 1);
    EXPECT_TRUE(form1->MemoLines().join(QString()).isEmpty());
    for (int row = 0; row < form1->GridRowCount(); ++row)
        for (int column = 0; column < form1->GridColCount(); ++column)
            ASSERT_TRUE(form1->Cell(column, row).isEmpty()) << column << "," << row;
    EXPECT_EQ(form1->Ui().Gauge1->Progress(), 0);
    EXPECT_EQ(form1->Ui().Gauge2->Progress(), 0);

    // A cancelled dialog leaves what is shown.
    Click(form1->Ui().Button2);
    const QStringList shown = form1->MemoLines();
    AnswerDialog(std::nullopt);
    form1->Menus().N2->trigger();
    EXPECT_EQ(form1->MemoLines(), shown);
}

TEST_F(PlayerDeskTest, ChartsKeptOffThisScreenComeBackOntoIt) {
    const QRect room = form1->screen()->availableGeometry();
    charts->setGeometry(QRect(room.topLeft() + QPoint(room.width() + 400, room.height() + 300),
                              QSize(room.width() + 300, room.height() + 200)));
    QSettings(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"))
        .setValue(QStringLiteral("Charts/Geometry"), charts->saveGeometry());
    Start();
    form1->findChild<QAction*>(QStringLiteral("ChartsAction"))->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(charts));
    EXPECT_TRUE(room.contains(charts->frameGeometry()))
        << charts->frameGeometry().x() << "," << charts->frameGeometry().y() << " "
        << charts->frameGeometry().width() << "x" << charts->frameGeometry().height();
}

TEST_F(PlayerDeskTest, TheWheelsSavedTicketsAreTheOnesTheOddsTakeAndTheReportSaysSo) {
    const std::string game = WriteFile("game.toml", SmallGame);
    AnswerDialog(QString::fromStdString(game));
    form1->Menus().TicketsGame->trigger();
    // Five tickets typed, saved and the editor closed.
    form1->findChild<QAction*>(QStringLiteral("TicketsEditorAction"))->trigger();
    tickets->Text->setPlainText(QStringLiteral("1 2 3\n4 5 6\n7 8 9\n1 5 9\n3 5 7"));
    tickets->SaveDialog = [](const QString&) {
        return std::optional<QString>(QDir::current().filePath(QStringLiteral("five.txt")));
    };
    Click(tickets->SaveButton);
    tickets->close();

    form1->Menus().Wheel->trigger();
    WheelForm* wheel = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<WheelForm*>(window))
            wheel = found;
    ASSERT_NE(wheel, nullptr);
    wheel->PoolEdit->setText(QStringLiteral("1-7"));
    wheel->KSpin->setValue(3);
    wheel->TSpin->setValue(2);
    wheel->MSpin->setValue(2);
    QSignalSpy finished(wheel, &WheelForm::Finished);
    Click(wheel->BuildButton);
    ASSERT_TRUE(finished.wait(30000));
    wheel->FileEdit->setText(QDir::current().filePath(QStringLiteral("koleso.txt")));
    Click(wheel->SaveButton);
    ASSERT_EQ(wheel->SavedFile(), QDir::current().filePath(QStringLiteral("koleso.txt")));

    form1->Menus().TicketsOdds->trigger();
    const std::string report = ReadBytes("shansy.txt");
    EXPECT_NE(report.find(Cp1251("Билеты: файл koleso.txt (результат колеса).")),
              std::string::npos);
    EXPECT_NE(report.find(Cp1251("ставок: 7")), std::string::npos) << report;

    // Typing in the editor makes its tickets the ones in use again, and the report names them.
    form1->findChild<QAction*>(QStringLiteral("TicketsEditorAction"))->trigger();
    tickets->Text->appendPlainText(QStringLiteral("2 4 6"));
    form1->Menus().TicketsOdds->trigger();
    EXPECT_NE(ReadBytes("shansy.txt").find(Cp1251("Билеты: из редактора билетов, файл five.txt.")),
              std::string::npos);
    EXPECT_NE(ReadBytes("shansy.txt").find(Cp1251("ставок: 6")), std::string::npos);
}

} // namespace
} // namespace tarvelo::test
