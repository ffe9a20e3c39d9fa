#include "GuiFixture.h"

#include "app/ChartsWindow.h"
#include "app/OddsRunner.h"
#include "app/TicketsEditor.h"
#include "app/Workspace.h"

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
    // A tab of the workspace, which stays with the main window.
    EXPECT_EQ(tickets->window(), &windows->Desk);
    EXPECT_EQ(windows->Desk.windowHandle()->transientParent(), form1->windowHandle());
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
    EXPECT_TRUE(tickets->windowTitle().endsWith(QStringLiteral("мои.txt[*]")));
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
    // On the worker, as the odds: the window stays usable meanwhile.
    EXPECT_TRUE(form1->Odds().Running());
    EXPECT_TRUE(form1->isEnabled());
    ASSERT_TRUE(WaitForOdds());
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

// The editor's text as a document: a name only while the text is that file's, "*" while it is
// changed, and a question before changed tickets are given up.
class TicketsDocumentTest : public TicketsEditorTest {
  protected:
    std::string WriteTickets(const std::string& name, const std::string& text) {
        const std::filesystem::path path = std::filesystem::current_path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    void ChooseOtherGame() {
        const std::filesystem::path game = std::filesystem::current_path() / "4-12.toml";
        std::ofstream(game) << "name = \"Четыре из двенадцати\"\nprice = 10\nmain = [4, 12]\n"
                               "[[tier]]\nmain = 4\nprize = 100\n";
        AnswerDialog(QString::fromStdString(game.string()));
        Trigger("TicketsGame");
    }

    // Makes the save dialog answer `path` and counts its runs.
    void AnswerSave(std::optional<QString> path) {
        tickets->SaveDialog = [this, path](const QString&) {
            ++saveDialogs;
            return path;
        };
    }

    int saveDialogs = 0;
};

TEST_F(TicketsDocumentTest, ClearedOrOfAnotherGameTheTextIsUnnamedAndSaveAsksWhere) {
    const std::string first = WriteTickets("first.txt", "1 2 3\r\n");
    OpenEditor();
    ASSERT_TRUE(tickets->OpenFile(QString::fromStdString(first)));
    EXPECT_EQ(tickets->windowTitle(), QStringLiteral("Редактор билетов - first.txt[*]"));
    EXPECT_FALSE(tickets->isWindowModified());

    // "Очистить" forgets the file: the next save asks where, and first.txt stays as it was.
    Click(tickets->ClearButton);
    EXPECT_TRUE(tickets->FileName().isEmpty());
    QTest::keyClicks(tickets->Text, "4 5 6");
    EXPECT_TRUE(tickets->isWindowModified());
    AnswerSave(std::nullopt);
    Click(tickets->SaveButton);
    EXPECT_EQ(saveDialogs, 1);
    EXPECT_EQ(ReadBytes("first.txt"), "1 2 3\r\n");

    // So does a change of game, the text staying as typed.
    Answer(1); // "Не сохранять" the unnamed "4 5 6"
    ASSERT_TRUE(tickets->OpenFile(QString::fromStdString(first)));
    EXPECT_EQ(tickets->FileName().toStdString(), first);
    ChooseOtherGame();
    EXPECT_TRUE(tickets->FileName().isEmpty());
    EXPECT_EQ(tickets->Text->toPlainText(), "1 2 3");
    EXPECT_TRUE(tickets->isWindowModified());
    const std::string second = (std::filesystem::current_path() / "second.txt").string();
    AnswerSave(QString::fromStdString(second));
    QTest::keySequence(tickets, QKeySequence::Save);
    EXPECT_EQ(saveDialogs, 2);
    EXPECT_EQ(ReadBytes("first.txt"), "1 2 3\r\n");
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_FALSE(tickets->isWindowModified());
    EXPECT_EQ(tickets->windowTitle(), QStringLiteral("Редактор билетов - second.txt[*]"));
}

TEST_F(TicketsDocumentTest, SaveAsAsksBeforeReplacingAFileAndCtrlSSavesInPlace) {
    WriteTickets("other.txt", "7 8 9\r\n");
    OpenEditor();
    QTest::keyClicks(tickets->Text, "1 2 3");
    AnswerSave(QString::fromStdString((std::filesystem::current_path() / "other.txt").string()));
    Answer(1); // "Отмена"
    Click(tickets->SaveAsButton);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("other.txt уже есть")));
    EXPECT_EQ(ReadBytes("other.txt"), "7 8 9\r\n");
    EXPECT_TRUE(tickets->FileName().isEmpty());

    Answer(0); // "Заменить"
    Click(tickets->SaveAsButton);
    EXPECT_EQ(ReadBytes("other.txt"), "1 2 3\r\n");
    // Its own file is saved again without a question or a dialog.
    QTest::keyClicks(tickets->Text, " 4");
    QTest::keySequence(tickets, QKeySequence::Save);
    EXPECT_EQ(saveDialogs, 2);
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(ReadBytes("other.txt"), "1 2 3 4\r\n");
}

TEST_F(TicketsDocumentTest, ChangedTicketsAreAskedAboutBeforeClosingAndQuitting) {
    OpenEditor();
    QTest::keyClicks(tickets->Text, "1 2 3");
    // "Отмена": the workspace that holds the editor stays, and so does the program.
    Answer(2);
    windows->Desk.close();
    EXPECT_TRUE(windows->Desk.isVisible());
    EXPECT_TRUE(tickets->isVisible());
    Answer(2);
    form1->close();
    EXPECT_TRUE(form1->isVisible());
    ASSERT_EQ(questions.size(), 2);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("Билеты без имени изменены")));

    // "Сохранить" saves through the dialog, then the window closes.
    AnswerSave(QString::fromStdString((std::filesystem::current_path() / "kept.txt").string()));
    Answer(0);
    windows->Desk.close();
    EXPECT_FALSE(windows->Desk.isVisible());
    EXPECT_EQ(ReadBytes("kept.txt"), "1 2 3\r\n");
    // Saved, nothing is asked any more.
    form1->close();
    EXPECT_EQ(questions.size(), 3);
    EXPECT_FALSE(form1->isVisible());
}

TEST_F(TicketsDocumentTest, ARefusalPutsTheCursorOnTheFaultyLineAndTheExampleFitsTheGame) {
    EXPECT_TRUE(tickets->Text->placeholderText().contains(QStringLiteral("например: 1 4 7;")))
        << tickets->Text->placeholderText().toStdString();
    EXPECT_FALSE(tickets->Text->placeholderText().contains(QStringLiteral("второе поле")));
    LoadThroughMenu(SmallDraws());
    OpenEditor();
    QTest::keyClicks(tickets->Text, "1 2 3");
    QTest::keyClick(tickets->Text, Qt::Key_Return);
    QTest::keyClicks(tickets->Text, "1 2 10");
    QTest::keyClick(tickets->Text, Qt::Key_Return);
    QTest::keyClicks(tickets->Text, "4 5 6");
    ASSERT_EQ(tickets->Text->textCursor().blockNumber(), 2);
    Trigger("TicketsOdds");
    ASSERT_EQ(TakeErrors().size(), 1);
    EXPECT_TRUE(tickets->isVisible());
    EXPECT_EQ(tickets->Text->textCursor().blockNumber(), 1);
    EXPECT_FALSE(tickets->Message->text().isEmpty());
    // The check says the same.
    tickets->Text->moveCursor(QTextCursor::End);
    Trigger("CheckTickets");
    ASSERT_EQ(TakeErrors().size(), 1);
    EXPECT_EQ(tickets->Text->textCursor().blockNumber(), 1);
}

} // namespace
} // namespace tarvelo::test
