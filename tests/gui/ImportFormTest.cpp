#include "GuiFixture.h"

#include "app/ImportForm.h"
#include "app/TicketsEditor.h"
#include "app/Unit1_copy.h"
#include "app/Workspace.h"
#include "history/History.h"
#include "textio/TextFile.h"
#include "tickets/TicketsCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <utility>

namespace tarvelo::test {
namespace {

class ImportFormTest : public GuiTest {
  protected:
    // "Файл" / "Импорт…" on `source`; the import window it brings up.
    ImportForm* OpenImport(const std::string& source) {
        AnswerDialog(QString::fromStdString(source));
        form1->Menus().N9->trigger();
        EXPECT_FALSE(form1->isEnabled());
        ImportForm* form = VisibleImportForm();
        if (!form)
            ADD_FAILURE() << "no import window";
        return form;
    }

    static void SetNumbers(ImportForm* form, const QString& spec) {
        form->NumbersEdit->setText(spec);
        emit form->NumbersEdit->editingFinished();
    }

    static void Flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

struct DialogFile {
    const char* name;
    const char* hints; // typed into "Основные числа"; empty: what the window found
    int firstDrawNo;
};

TEST_F(ImportFormTest, ImportsThePublishersFilesAndOpensThem) {
    for (const DialogFile& file :
         {DialogFile{"01-ca-bclc-649", "", 3484}, DialogFile{"03-fr-fdj-loto", "", 1},
          DialogFile{"04-us-ny-powerball", "2:1-5", 1}, DialogFile{"07-by-sportpari-649", "", 756},
          DialogFile{"08-cn-kl8-happy8", "", 1}}) {
        SCOPED_TRACE(file.name);
        const std::string source =
            WriteFile(std::string(file.name) + ".csv",
                      ReadFileBytes(DataFile(std::string("import/") + file.name + ".csv")));
        ImportForm* form = OpenImport(source);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->TargetEdit->text().toStdString(),
                  (dir / (std::string(file.name) + ".txt")).string());
        if (*file.hints) {
            EXPECT_FALSE(form->OkButton->isEnabled());
            SetNumbers(form, file.hints);
        }
        ASSERT_TRUE(form->OkButton->isEnabled()) << form->Summary->toPlainText().toStdString();
        EXPECT_GT(form->Preview->rowCount(), 0);
        Click(form->OkButton);
        Flush();

        EXPECT_EQ(ReadBytes(dir / (std::string(file.name) + ".txt")),
                  ExpectedImport(file.name, file.firstDrawNo));
        EXPECT_TRUE(form1->isEnabled());
        EXPECT_EQ(form1->State().FileLoaded, 1);
        EXPECT_EQ(form1->State().Archive.DrawCount, 200);
        TakeMessages(); // a game in which some number never came out warns as "Открыть" does
    }
}

TEST_F(ImportFormTest, MarksRefusedRowsAndWritesNothingForThem) {
    const std::string source =
        WriteFile("lotomania.csv", ReadFileBytes(DataFile("import/11-br-lotomania.csv")));
    ImportForm* form = OpenImport(source);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->OkButton->isEnabled());
    EXPECT_TRUE(form->Summary->toPlainText().contains("число 0 (строка 5)"));
    // Line 5 is the preview's fourth row; its note gives the reason.
    EXPECT_EQ(form->Preview->verticalHeaderItem(3)->text(), "5");
    EXPECT_TRUE(form->Preview->item(3, 0)->text().startsWith("число 0"));
    Click(form->CancelButton);
    Flush();
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_FALSE(std::filesystem::exists(dir / "lotomania.txt"));
    EXPECT_EQ(form1->State().FileLoaded, 0);
}

TEST_F(ImportFormTest, SettingsAreEditableAndAReportNameIsRefused) {
    const std::string source = WriteFile("plain.txt", "5 9 1\n8 2 7\n3 4 6\n");
    ImportForm* form = OpenImport(source);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->TargetEdit->text().toStdString(), (dir / "plain.draws.txt").string());
    // Neither id nor date: the order must be chosen.
    EXPECT_FALSE(form->OkButton->isEnabled());
    form->OrderBox->setCurrentIndex(2); // newest first
    form->LastSpin->setValue(2);
    form->NSpin->setValue(12);
    ASSERT_TRUE(form->OkButton->isEnabled()) << form->Summary->toPlainText().toStdString();
    const std::string expected = "03 12\r\n0001  080207 00\r\n0002  050901 00\r\n";
    EXPECT_EQ(DrawsFileText(form->Plan()), expected);

    form->TargetEdit->setText("comb.txt");
    Click(form->OkButton);
    EXPECT_EQ(TakeErrors().size(), 1);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form1->isEnabled());

    form->TargetEdit->setText("draws.txt");
    Click(form->OkButton);
    Flush();
    EXPECT_EQ(ReadBytes(dir / "draws.txt"), expected);
    EXPECT_EQ(form1->State().Archive.N, 12);
    TakeMessages();
}

TEST_F(ImportFormTest, AColumnOfDatesTheDataLeaveOpenAsksForTheChoice) {
    const std::string source =
        WriteFile("dates.csv", "Date;B1;B2\n01.02.2024;1;2\n03.01.2024;3;4\n02.03.2024;5;6\n");
    ImportForm* form = OpenImport(source);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->OkButton->isEnabled());
    EXPECT_TRUE(form->Summary->toPlainText().contains("месяц, день, год (mdy)"));
    form->DatesBox->setCurrentText("месяц, день, год");
    ASSERT_TRUE(form->OkButton->isEnabled()) << form->Summary->toPlainText().toStdString();
    EXPECT_EQ(form->Plan().Draws.front().Numbers, (std::vector<int>{1, 2}));
    EXPECT_EQ(form->DatesBox->itemText(0), "Авто: мм.дд.гггг");
    Click(form->CancelButton);
    Flush();
}

TEST_F(ImportFormTest, WritesTheSecondPoolBesideTheMainFile) {
    const std::string source = WriteFile("two.csv", "Id;B1;B2;S\n1;1;2;1\n2;3;4;\n3;5;6;2\n");
    ImportForm* form = OpenImport(source);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->SecondTargetEdit->isEnabled());
    form->SecondNumbersEdit->setText("4");
    emit form->SecondNumbersEdit->editingFinished();
    // Line 3, among the draws taken, has no second number: nothing can be written.
    EXPECT_FALSE(form->OkButton->isEnabled());
    EXPECT_TRUE(form->Summary->toPlainText().contains("Строка 3: второе поле: нет чисел."));
    EXPECT_EQ(form->SecondTargetEdit->text().toStdString(), (dir / "two.2.txt").string());
    form->LastSpin->setValue(1);
    ASSERT_TRUE(form->OkButton->isEnabled()) << form->Summary->toPlainText().toStdString();
    form->SecondTargetEdit->setText("second.txt");
    Click(form->OkButton);
    Flush();
    EXPECT_EQ(ReadBytes(dir / "two.txt"), "02 06\r\n0003  0506 00\r\n");
    EXPECT_EQ(ReadBytes(dir / "second.txt"), "01 02\r\n0003  02 00\r\n");
    EXPECT_EQ(form1->State().FileLoaded, 1);
    TakeMessages();
    // Loaded with the draws, named by the summary, and what the tickets check takes.
    const QString second = QString::fromStdString((dir / "second.txt").string());
    EXPECT_TRUE(form1->MemoLines().contains(QStringLiteral("Второе поле: second.txt, 1 из 2")))
        << form1->MemoLines().join(" | ").toStdString();
    EXPECT_EQ(form1->SecondDrawsFile(), second);
    EXPECT_EQ(form1->TicketsChoice().PairedSecondDrawsFile, second.toStdString());
    EXPECT_TRUE(windows->Desk.Draws->text().endsWith(QStringLiteral("второе поле — second.txt")));

    // Opened again later, the draws file brings it with it; another file does not.
    const std::string other = WriteFile("other.txt", ReadBytes(dir / "two.txt"));
    AnswerDialog(QString::fromStdString(other));
    form1->Menus().N2->trigger();
    EXPECT_TRUE(form1->SecondDrawsFile().isEmpty());
    AnswerDialog(QString::fromStdString((dir / "two.txt").string()));
    form1->Menus().N2->trigger();
    EXPECT_EQ(form1->SecondDrawsFile(), second);
    // One named as the import names it is found beside the draws file.
    WriteFile("other.2.txt", ReadBytes(dir / "second.txt"));
    AnswerDialog(QString::fromStdString(other));
    form1->Menus().N2->trigger();
    EXPECT_EQ(form1->SecondDrawsFile(), QString::fromStdString((dir / "other.2.txt").string()));
    TakeMessages();
}

TEST_F(ImportFormTest, AddsEveryDrawToAHistoryOnceAndOpensIt) {
    const std::string source =
        WriteFile("ids.csv", "Id;B1;B2;B3\n1;1;2;3\n2;4;5;6\n3;7;8;9\n4;1;5;9\n");
    const std::string history = (dir / "h.tarvelo").string();
    for (const bool again : {false, true}) {
        SCOPED_TRACE(again);
        ImportForm* form = OpenImport(source);
        ASSERT_NE(form, nullptr);
        EXPECT_FALSE(form->HistoryEdit->isEnabled());
        form->LastSpin->setValue(2); // a history takes every draw whatever this says
        form->HistoryCheck->setChecked(true);
        EXPECT_FALSE(form->TargetEdit->isEnabled());
        EXPECT_EQ(form->Plan().Draws.size(), 4u);
        if (!again) {
            EXPECT_EQ(form->HistoryEdit->text(), "история.tarvelo");
            // A new name is a history to create.
            AnswerDialog(QString::fromStdString(history));
            Click(form->HistoryBrowseButton);
            EXPECT_EQ(dialogRequests.back().filters.front(),
                      "Истории тиражей (*.tarvelo *.sqlite)");
        }
        // The second time the window offers the history of the first.
        EXPECT_EQ(form->HistoryEdit->text().toStdString(), history);
        ASSERT_TRUE(form->OkButton->isEnabled()) << form->Summary->toPlainText().toStdString();
        Click(form->OkButton);
        Flush();
        EXPECT_TRUE(IsHistoryFile(history));
        EXPECT_FALSE(std::filesystem::exists(dir / "ids.txt"));
        EXPECT_TRUE(form1->isEnabled());
        EXPECT_EQ(form1->State().FileLoaded, 1);
        EXPECT_EQ(form1->State().Archive.DrawCount, 4);
        const QString pane = form1->Ui().Memo1->toPlainText();
        EXPECT_TRUE(
            pane.contains(again ? "Тиражей добавлено: 0, уже были в истории: 4, отвергнуто: 0."
                                : "Тиражей добавлено: 4, уже были в истории: 0, отвергнуто: 0."))
            << pane.toStdString();
        EXPECT_TRUE(pane.contains("История тиражей: h.tarvelo")) << pane.toStdString();
        EXPECT_TRUE(pane.contains("Игра истории: 3 из 9")) << pane.toStdString();
        TakeMessages();
    }

    // The workspace names the history, its game and epoch, shows what it holds, and checks the
    // editor's tickets over every draw it keeps.
    Workspace& desk = windows->Desk;
    EXPECT_EQ(desk.Draws->text(), QStringLiteral("история h.tarvelo — игра «3 из 9», эпоха 3 из 9 "
                                                 "без дат (4 тиража); открыты последние 4 "
                                                 "тиража, с №1 по №4"));
    EXPECT_TRUE(desk.HistoryText->toPlainText().contains(QStringLiteral("Игра 3 из 9:")))
        << desk.HistoryText->toPlainText().toStdString();
    ASSERT_TRUE(desk.HistoryTicketsButton->isEnabled());
    ASSERT_TRUE(form1->ChooseGameFile(QString::fromStdString(
        WriteFile("game.toml", "name = \"Три из девяти\"\nprice = 10\nmain = [3, 9]\n"
                               "[[tier]]\nmain = 3\nprize = 100\n"))));
    tickets->Text->setPlainText(QStringLiteral("1 2 3\n1 5 9"));
    Click(desk.HistoryTicketsButton);
    // On a worker, with progress and "Отменить" while it runs.
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.HistoryTicketsButton->isEnabled(); }, 30000));
    EXPECT_FALSE(desk.HistoryCancelButton->isEnabled());
    EXPECT_EQ(desk.HistoryProgress->value(), 100);
    const QString report = desk.HistoryText->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("Билеты по истории: игра Три из девяти")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Билеты: из редактора билетов.")));
    EXPECT_TRUE(report.contains(QStringLiteral("Тиражей: 4")));

    // A draws file is no history: nothing to check over.
    AnswerDialog(
        QString::fromStdString(WriteFile("plain.txt", ReadBytes(DataFile("lotto-5-36.txt")))));
    form1->Menus().N2->trigger();
    TakeMessages();
    EXPECT_FALSE(desk.HistoryTicketsButton->isEnabled());
    EXPECT_TRUE(
        desk.HistoryText->toPlainText().startsWith(QStringLiteral("История тиражей не открыта")));
}

// A history that holds draw 3 with other numbers refuses the file, and a file that is no history
// is not made one: the one error box says why, nothing is written and the window stays up.
TEST_F(ImportFormTest, ARefusedHistoryImportWritesNothing) {
    const std::string first = WriteFile("first.csv", "Id;B1;B2;B3\n1;1;2;3\n2;4;5;6\n3;7;8;9\n");
    const std::string history = (dir / "h.tarvelo").string();
    {
        ImportForm* form = OpenImport(first);
        ASSERT_NE(form, nullptr);
        form->HistoryCheck->setChecked(true);
        form->HistoryEdit->setText("h.tarvelo"); // a bare name goes beside the source
        Click(form->OkButton);
        Flush();
        ASSERT_TRUE(IsHistoryFile(history));
        TakeMessages();
    }
    const std::string drawsFile = WriteFile("draws.txt", SmallDraws());
    const std::string other = WriteFile("other.csv", "Id;B1;B2;B3\n3;1;2;4\n4;2;3;5\n");
    const std::pair<std::string, QString> refusals[] = {
        {history, "Тираж №3 уже есть в истории с другими числами: 7 8 9"},
        {drawsFile, "не история тиражей"}};
    for (const auto& [target, why] : refusals) {
        SCOPED_TRACE(target);
        const std::string before = ReadBytes(target);
        ImportForm* form = OpenImport(other);
        ASSERT_NE(form, nullptr);
        form->HistoryCheck->setChecked(true);
        form->HistoryEdit->setText(QString::fromStdString(target));
        Click(form->OkButton);
        const QStringList shown = TakeErrors();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.front().contains(why)) << shown.front().toStdString();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(ReadBytes(target), before);
        Click(form->CancelButton);
        Flush();
    }
}

// An oldest-first file of 3757 rows: the draws taken are its last 200, far below the first rows.
TEST_F(ImportFormTest, ThePreviewShowsAndMarksTheRowsTakenWhereverTheyAre) {
    const std::string source =
        WriteFile("bclc.csv", ReadFileBytes(DataFile("import/01-ca-bclc-649.csv"), 1 << 20));
    ImportForm* form = OpenImport(source);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->OkButton->isEnabled());
    QTableWidget* preview = form->Preview;
    std::vector<int> taken;
    for (int r = 0; r < preview->rowCount(); ++r)
        if (preview->item(r, 0) && preview->item(r, 0)->text() == "берётся")
            taken.push_back(r);
    ASSERT_EQ(taken.size(), 200u);
    // The rows taken are the source's last 200 lines, shown one after the other after a row that
    // stands for the rows left out, and the view opens on the first of them.
    EXPECT_EQ(preview->verticalHeaderItem(taken.front())->text(), "3559");
    EXPECT_EQ(preview->verticalHeaderItem(taken.back())->text(), "3758");
    EXPECT_EQ(taken.back() - taken.front(), 199);
    EXPECT_EQ(preview->verticalHeaderItem(taken.front() - 1)->text(), "…");
    EXPECT_TRUE(preview->item(taken.front() - 1, 0)->text().contains("3497 строк"));
    QApplication::processEvents();
    EXPECT_EQ(preview->rowAt(0), taken.front());
    Click(form->CancelButton);
    Flush();
}

TEST_F(ImportFormTest, RemarksInFullOnHoverAndOneSummaryLineForManyRows) {
    const std::string source =
        WriteFile("lotomania.csv", ReadFileBytes(DataFile("import/11-br-lotomania.csv"), 1 << 20));
    ImportForm* form = OpenImport(source);
    ASSERT_NE(form, nullptr);
    const QString summary = form->Summary->toPlainText();
    EXPECT_TRUE(summary.contains("Игра: 20 из 100 (числа от 0 до 99).")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("1845 строк старше взятых тиражей")) << summary.toStdString();
    EXPECT_LT(summary.count(QLatin1Char('\n')), 12);
    for (int r = 0; r < form->Preview->rowCount(); ++r)
        if (const QTableWidgetItem* note = form->Preview->item(r, 0)) {
            EXPECT_EQ(note->toolTip(), note->text());
        }
    Click(form->CancelButton);
    Flush();
}

} // namespace
} // namespace tarvelo::test
