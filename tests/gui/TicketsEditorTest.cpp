#include "GuiFixture.h"

#include "app/ChartsWindow.h"
#include "app/TicketsEditor.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QWindow>

#include <filesystem>
#include <fstream>

namespace tarvelo::test {
namespace {

class TicketsEditorTest : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        const std::filesystem::path game = std::filesystem::current_path() / "3-9.toml";
        std::ofstream(game) << "name = \"Три из девяти\"\nprice = 10\nmain = [3, 9]\n[[tier]]\n"
                               "main = 3\nprize = 100\n[[tier]]\nmain = 2\nprize = 10\n";
        AnswerDialog(QString::fromStdString(game.string()));
        Trigger("TicketsGame");
    }

    void Trigger(const char* name) {
        auto* action = form1->findChild<QAction*>(QString::fromLatin1(name));
        ASSERT_NE(action, nullptr) << name;
        action->trigger();
    }

    void OpenEditor() {
        Trigger("TicketsEditorAction");
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tickets));
    }

    // The lines painted as refused, as the text's marks stand.
    std::vector<int> MarkedLines() const {
        std::vector<int> lines;
        for (const QTextEdit::ExtraSelection& mark : tickets->Text->extraSelections())
            lines.push_back(mark.cursor.block().blockNumber() + 1);
        return lines;
    }
};

TEST_F(TicketsEditorTest, ABadLineIsMarkedAsItIsTypedAndSaysWhyUnderTheCursor) {
    OpenEditor();
    EXPECT_EQ(tickets->windowHandle()->transientParent(), form1->windowHandle());
    EXPECT_TRUE(tickets->Game->text().contains(QStringLiteral("«Три из девяти», 3 из 9")));

    QTest::keyClicks(tickets->Text, "1 2 3");
    QTest::keyClick(tickets->Text, Qt::Key_Return);
    QTest::keyClicks(tickets->Text, "4 5 5");
    EXPECT_EQ(MarkedLines(), std::vector<int>{2});
    EXPECT_EQ(tickets->Text->Refused(), std::vector<int>{2});
    EXPECT_EQ(tickets->Message->text(), "Строка 2: число 5 повторяется.");
    EXPECT_EQ(tickets->Count->text(), "Билетов: 1 (ставок 1); строк с ошибками: 1");

    // On the good line the message goes; back on the bad one it comes back.
    QTest::keyClick(tickets->Text, Qt::Key_Up);
    EXPECT_EQ(tickets->Message->text(), "");
    QTest::keyClick(tickets->Text, Qt::Key_Down);
    EXPECT_EQ(tickets->Message->text(), "Строка 2: число 5 повторяется.");

    // Mended, and a system bet of four numbers after it: four bets.
    QTest::keyClick(tickets->Text, Qt::Key_End);
    QTest::keyClick(tickets->Text, Qt::Key_Backspace);
    QTest::keyClicks(tickets->Text, "6");
    QTest::keyClick(tickets->Text, Qt::Key_Return);
    QTest::keyClicks(tickets->Text, "1,4,7,9");
    tickets->Text->insertPlainText(QStringLiteral(" # системный")); // pasted: keys are ASCII
    EXPECT_TRUE(MarkedLines().empty());
    EXPECT_EQ(tickets->Message->text(), "");
    EXPECT_EQ(tickets->Count->text(), "Билетов: 3 (ставок 6)");

    // Saved and opened again: the same lines, CR LF on disk.
    const QString path = QDir::current().filePath(QStringLiteral("мои.txt"));
    tickets->SaveDialog = [&](const QString&) { return std::optional<QString>(path); };
    Click(tickets->SaveButton);
    EXPECT_EQ(ReadBytes("мои.txt"), "1 2 3\r\n4 5 6\r\n1,4,7,9 # системный\r\n");
    tickets->Text->clear();
    AnswerDialog(path);
    Click(tickets->OpenButton);
    EXPECT_EQ(tickets->Text->toPlainText(), "1 2 3\n4 5 6\n1,4,7,9 # системный");
    EXPECT_EQ(tickets->Count->text(), "Билетов: 3 (ставок 6)");
    EXPECT_TRUE(tickets->windowTitle().endsWith(QStringLiteral("мои.txt")));
    EXPECT_TRUE(TakeErrors().isEmpty());
}

TEST_F(TicketsEditorTest, CheckOfTheTypedTicketsAsksForNoFileAndBringsUpTheMoneyChart) {
    LoadThroughMenu(SmallDraws());
    Trigger("ChartsAction");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(charts));
    EXPECT_NE(charts->Current(), ChartKind::TicketsMoney);

    OpenEditor();
    QTest::keyClicks(tickets->Text, "1 2 3");
    QTest::keyClick(tickets->Text, Qt::Key_Return);
    QTest::keyClicks(tickets->Text, "2 4 6 8");
    const size_t asked = dialogRequests.size();
    Trigger("CheckTickets");
    EXPECT_EQ(dialogRequests.size(), asked);
    EXPECT_TRUE(TakeErrors().isEmpty());
    // Two written tickets and the total; the system bet is line 2.
    EXPECT_EQ(form1->GridRowCount(), 4);
    EXPECT_EQ(form1->Cell(0, 2), "2");
    EXPECT_EQ(form1->Cell(0, 3), "Итого");

    EXPECT_EQ(charts->Current(), ChartKind::TicketsMoney);
    const ChartData& chart = charts->Chart();
    ASSERT_TRUE(chart.Placeholder.empty());
    ASSERT_EQ(chart.Bands.size(), 1u);
    EXPECT_EQ(chart.Bands[0].X.size(), 8u);
    EXPECT_TRUE(charts->SaveButton->isEnabled());

    // A bad line is refused by the check with its line, and no file is asked for.
    QTest::keyClick(tickets->Text, Qt::Key_Return);
    QTest::keyClicks(tickets->Text, "1 2 10");
    Trigger("CheckTickets");
    EXPECT_EQ(dialogRequests.size(), asked);
    const QStringList errors = TakeErrors();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("(редактор билетов), строка 3: число 10 вне")))
        << errors[0].toStdString();

    // Emptied, the editor leaves the commands to ask for a file again.
    tickets->Text->clear();
    AnswerDialog(std::nullopt);
    Trigger("CheckTickets");
    EXPECT_EQ(dialogRequests.size(), asked + 1);
    EXPECT_EQ(dialogRequests.back().title, "Билеты");
}

} // namespace
} // namespace tarvelo::test
