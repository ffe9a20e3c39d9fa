#include "GuiFixture.h"

#include "app/Gauge.h"

#include "archive/ListingCommands.h"
#include "archive/Messages.h"
#include "backtest/BacktestCommands.h"
#include "backtest/GlobalCommands.h"
#include "forecast/Combination.h"
#include "stats/StatsCommands.h"
#include "textio/TextFile.h"
#include "window/Command.h"
#include "window/RecordingWindow.h"

#include <QLineEdit>
#include <QPushButton>

#include <filesystem>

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
    WriteFile("op.set", Cp1251((dir / "start").string()) + "\r\n");
    Start();

    // Cancelling changes nothing.
    AnswerDialog(std::nullopt);
    form1->Menus().N2->trigger();
    ASSERT_EQ(dialogRequests.size(), 1u);
    EXPECT_EQ(dialogRequests[0].title, "Открытие файла");
    EXPECT_EQ(dialogRequests[0].initialDir.toStdString(), (dir / "start").string());
    EXPECT_TRUE(dialogRequests[0].fileName.isEmpty());
    EXPECT_EQ(form1->State().FileLoaded, 0);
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

TEST_F(CommandTest, AnErrorOfACommandGoesToTheErrorBoxAndTheWindowGoesOn) {
    LoadThroughMenu("6 45\r\n");
    const QStringList shown = TakeErrors();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains("K")) << shown[0].toStdString();
    EXPECT_EQ(form1->State().FileLoaded, 0);
    EXPECT_TRUE(form1->isEnabled());

    Click(form1->Ui().Button1);
    EXPECT_EQ(TakeMessages(), QStringList{MustOpenFileMessage});
}

TEST_F(CommandTest, MinimumShowsResultAndFillsTheGrid) {
    LoadThroughMenu(SmallDraws());
    Click(form1->Ui().Button2);
    EXPECT_EQ(form1->MemoLines(), ToQt(LoadMemoLines("result.txt")));
    EXPECT_FALSE(form1->MemoLines().isEmpty());
    EXPECT_EQ(form1->Cell(0, 0), "Номер");
    EXPECT_EQ(form1->GridRowCount(), 10); // N + 1
    for (int row = 1; row <= 9; ++row)
        EXPECT_FALSE(form1->Cell(0, row).isEmpty()) << row;
}

struct Wiring {
    const char* button;
    Command command;
};

void PrintTo(const Wiring& c, std::ostream* out) {
    *out << c.button;
}

class WiringTest : public GuiTest, public ::testing::WithParamInterface<Wiring> {};

// Pressing the button does exactly what its command does on the model window: the same memo,
// grid, gauges, messages and errors, from the same state and files.
TEST_P(WiringTest, ButtonRunsItsCommand) {
    const Wiring& wiring = GetParam();
    LoadThroughMenu(SmallDraws());
    form1->Ui().Edit1->setText("3");
    const AppState before = form1->State();

    Click(form1->findChild<QPushButton*>(wiring.button));
    const QStringList guiMessages = TakeMessages();
    const QStringList guiErrors = TakeErrors();
    const QStringList guiMemo = form1->MemoLines();

    AppState state = before;
    RecordingWindow model;
    model.edit1 = "3";
    QStringList modelErrors;
    RunCommand(wiring.command, state, model,
               [&](const std::string& text) { modelErrors.append(QString::fromStdString(text)); });

    EXPECT_EQ(guiMessages, ToQt(model.messages));
    EXPECT_EQ(guiErrors, modelErrors);
    EXPECT_EQ(guiMemo, ToQt(model.memo));
    EXPECT_EQ(form1->GridRowCount(), model.rowCount);
    EXPECT_EQ(form1->GridColCount(), model.colCount);
    for (int row = 0; row < model.rowCount; ++row)
        for (int column = 0; column < model.colCount; ++column)
            ASSERT_EQ(form1->Cell(column, row).toStdString(), model.Cell(column, row))
                << "cell " << column << "," << row;
    for (const auto& [column, width] : model.colWidths) {
        if (column < model.colCount) {
            EXPECT_EQ(form1->GridColWidth(column), width) << "column " << column;
        }
    }
    EXPECT_EQ(form1->Ui().Gauge1->Progress(), model.GaugeProgress(Gauge::Gauge1));
    EXPECT_EQ(form1->Ui().Gauge2->Progress(), model.GaugeProgress(Gauge::Gauge2));
    EXPECT_EQ(form1->State().NextDrawForecast.Count, state.NextDrawForecast.Count);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, WiringTest,
    ::testing::Values(Wiring{"Button1", &Button1Click}, Wiring{"Button5", &Button5Click},
                      Wiring{"Button2", &Button2Click}, Wiring{"Button7", &Button7Click},
                      Wiring{"Button3", &Button3Click}, Wiring{"Button4", &Button4Click},
                      Wiring{"Button8", &Button8Click}, Wiring{"Button9", &Button9Click},
                      Wiring{"Button6", &Button6Click}, Wiring{"Button10", &Button10Click},
                      Wiring{"Button11", &Button11Click}, Wiring{"Button13", &Button13Click}),
    [](const auto& info) { return std::string(info.param.button); });

} // namespace
} // namespace tarvelo::test
