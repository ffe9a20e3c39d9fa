#include "GuiFixture.h"

#include "app/WheelForm.h"
#include "tickets/Game.h"
#include "tickets/Tickets.h"
#include "wheel/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <filesystem>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

class WheelFormTest : public GuiTest {
  protected:
    void SetUp() override {
        GuiTest::SetUp();
        // The settings of this test only, in its own directory.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(dir.string()));
    }

    // "Билеты" / "Игра…" as the main window keeps it.
    void ChooseGame(const std::string& toml) {
        const std::string path = WriteFile("game.toml", toml);
        QSettings store(QStringLiteral("Tarvelo"), QStringLiteral("Tarvelo"));
        store.setValue(QStringLiteral("Tickets/Game"), QString::fromStdString(path));
    }

    WheelForm* Open() {
        form1->Menus().Wheel->trigger();
        WheelForm* form = windows->Desk.Wheel();
        if (!form || !form->isVisible())
            ADD_FAILURE() << "no wheel in the workspace";
        // The main window stays usable: a forecast can be made while this one is up.
        EXPECT_TRUE(form1->isEnabled());
        return form;
    }

    static void Ask(WheelForm* form, const QString& pool, int k, int t, int m, int seconds) {
        form->PoolEdit->setText(pool);
        form->KSpin->setValue(k);
        form->TSpin->setValue(t);
        form->MSpin->setValue(m);
        form->SecondsSpin->setValue(seconds);
    }

    // Presses "Составить" and waits for the search to end; whether a wheel was found.
    static bool BuildToEnd(WheelForm* form) {
        QSignalSpy finished(form, &WheelForm::Finished);
        Click(form->BuildButton);
        EXPECT_TRUE(form->Running());
        EXPECT_TRUE(finished.wait(30000));
        EXPECT_FALSE(form->Running());
        return !finished.isEmpty() && finished.constFirst().constFirst().toBool();
    }
};

TEST_F(WheelFormTest, BuildsShowsAndSavesAWheelThatTheTicketsLayerReadsAndItsOddsTakeIt) {
    ChooseGame(SmallGame);
    WheelForm* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->KSpin->value(), 3); // the game's
    EXPECT_FALSE(form->SaveButton->isEnabled());
    EXPECT_FALSE(form->OddsButton->isEnabled());

    // Every pair of 1..7 in a triple: the Fano plane's 7 tickets.
    Ask(form, QStringLiteral("1-7"), 3, 2, 2, 20);
    ASSERT_TRUE(BuildToEnd(form));
    const QString report = form->ReportText->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("Билетов: 7."))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Шансы билетов колеса в одном тираже")));
    EXPECT_EQ(form->TicketsTable->rowCount(), 7);
    EXPECT_EQ(form->TicketsTable->columnCount(), 3);
    EXPECT_EQ(form->Progress->value(), 100);
    EXPECT_TRUE(fs::exists("kolesa.txt"));

    form->FileEdit->setText(QString::fromStdString((dir / "fano.txt").string()));
    Click(form->SaveButton);
    EXPECT_EQ(form->SavedFile().toStdString(), (dir / "fano.txt").string());
    const TicketSet tickets = LoadTickets("fano.txt", LoadGameProfile("game.toml"));
    ASSERT_EQ(tickets.Written.size(), 7u);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(form->TicketsTable->item(r, c)->text().toInt(),
                      tickets.Written[static_cast<size_t>(r)].Main[static_cast<size_t>(c)]);

    // "Шансы билетов" of the main window on the saved tickets, without asking for a file.
    ASSERT_TRUE(form->OddsButton->isEnabled());
    Click(form->OddsButton);
    ASSERT_TRUE(WaitForOdds());
    EXPECT_TRUE(dialogRequests.empty());
    ASSERT_FALSE(form1->MemoLines().isEmpty());
    EXPECT_TRUE(form1->MemoLines().constFirst().startsWith(QStringLiteral("Шансы билетов")));
    EXPECT_TRUE(fs::exists("shansy.txt"));
    EXPECT_FALSE(form->StatusLabel->text().isEmpty());
}

TEST_F(WheelFormTest, CancelStopsTheSearchAndKeepsTheSmallestWheelFoundSoFar) {
    WheelForm* form = Open();
    ASSERT_NE(form, nullptr);
    // Far from its lower bound: the search would use the whole budget.
    Ask(form, QStringLiteral("1-30"), 6, 4, 5, 600);
    QSignalSpy finished(form, &WheelForm::Finished);
    Click(form->BuildButton);
    ASSERT_TRUE(form->Running());
    EXPECT_TRUE(form->CancelButton->isEnabled());
    EXPECT_FALSE(form->BuildButton->isEnabled());
    QTest::qWait(300);
    Click(form->CancelButton);
    ASSERT_TRUE(finished.wait(20000));
    // The greedy start is whole within a few milliseconds: a proven wheel is kept.
    EXPECT_TRUE(finished.constFirst().constFirst().toBool());
    const QString report = form->ReportText->toPlainText();
    EXPECT_TRUE(report.contains(QStringLiteral("Поиск прерван: это наименьшее колесо")));
    EXPECT_TRUE(report.contains(QStringLiteral("гарантия выполняется")));
    ASSERT_TRUE(form->Result());
    EXPECT_TRUE(form->Result()->Build.Proof.Holds);
    EXPECT_EQ(form->TicketsTable->rowCount(),
              static_cast<int>(form->Result()->Build.Tickets.size()));
    EXPECT_GT(form->TicketsTable->rowCount(), 0);
    EXPECT_TRUE(form->SaveButton->isEnabled());
    EXPECT_TRUE(form->BuildButton->isEnabled());
    EXPECT_TRUE(fs::exists("kolesa.txt"));
}

TEST_F(WheelFormTest, AnotherGameDropsTheWheelAndSavingOverAFileAsksFirst) {
    ChooseGame(SmallGame);
    WheelForm* form = Open();
    ASSERT_NE(form, nullptr);
    Ask(form, QStringLiteral("1-7"), 3, 2, 2, 20);
    ASSERT_TRUE(BuildToEnd(form));
    WriteFile("fano.txt", "1 2 3\r\n");
    form->FileEdit->setText(QString::fromStdString((dir / "fano.txt").string()));
    Answer(1); // "Отмена"
    Click(form->SaveButton);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("fano.txt уже есть")));
    EXPECT_EQ(ReadBytes("fano.txt"), "1 2 3\r\n");
    EXPECT_TRUE(form->SavedFile().isEmpty());
    Answer(0); // "Заменить"
    Click(form->SaveButton);
    EXPECT_EQ(LoadTickets("fano.txt", LoadGameProfile("game.toml")).Written.size(), 7u);

    // Another game through "Игра…": the wheel of the old one goes.
    const std::string other = WriteFile("other.toml", SmallGame);
    AnswerDialog(QString::fromStdString(other));
    form1->Menus().TicketsGame->trigger();
    EXPECT_FALSE(form->Result());
    EXPECT_EQ(form->TicketsTable->rowCount(), 0);
    EXPECT_FALSE(form->SaveButton->isEnabled());
    EXPECT_FALSE(form->OddsButton->isEnabled());
    EXPECT_TRUE(form->ReportText->toPlainText().contains(QStringLiteral("Игра сменилась")));
}

TEST_F(WheelFormTest, RefusalsGoToTheErrorBoxAndNothingStarts) {
    struct Case {
        QString pool;
        QString keys;
        int k, t, m;
        QString error;
    };
    const std::vector<Case> cases = {
        {"1-x", "", 6, 3, 4, QString::fromUtf8(WheelPoolUnreadableMessage)},
        {"", "", 6, 3, 4, QString::fromUtf8(WheelPoolUnreadableMessage)},
        {"1-12", "1 a", 6, 3, 4, QString::fromUtf8(WheelKeysUnreadableMessage)},
        {"1-12", "", 6, 5, 4,
         "Гарантия не может быть больше условия: задано «5 при 4», нужно t не больше m."},
        {"1-4", "", 6, 3, 4, "В пуле номеров меньше, чем в билете: в пуле 4, в билете 6."},
        {"1-12", "1 2 3 4", 3, 1, 1,
         "Ключевых номеров больше, чем номеров в билете: ключевых 4, в билете 3."},
    };
    WheelForm* form = Open();
    ASSERT_NE(form, nullptr);
    for (const Case& c : cases) {
        Ask(form, c.pool, c.k, c.t, c.m, 10);
        form->KeysEdit->setText(c.keys);
        Click(form->BuildButton);
        EXPECT_FALSE(form->Running()) << c.pool.toStdString();
        EXPECT_EQ(TakeErrors(), QStringList{c.error}) << c.pool.toStdString();
    }
    // The loaded draws' field bounds the pool when no game is chosen.
    LoadThroughMenu(SmallDraws());
    TakeMessages();
    Ask(form, QStringLiteral("5-10"), 3, 2, 2, 10);
    form->KeysEdit->clear();
    Click(form->BuildButton);
    EXPECT_EQ(TakeErrors(), QStringList{"Номер 10 вне поля 1..9."});
}

// Before the search the window says what the wheel takes and costs; in a game of two fields
// the second-field numbers typed go round the tickets, and a number outside the field is refused.
TEST_F(WheelFormTest, SaysTheSizeAndPriceBeforeTheSearchAndSpreadsTheSecondFieldTyped) {
    ChooseGame("name = \"Два поля\"\nprice = 10\nmain = [3, 9]\nsecond = [1, 4]\n"
               "[[tier]]\nmain = 3\nsecond = 1\nprize = 500\n[[tier]]\nmain = 3\nprize = 50\n");
    WheelForm* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->SizeLabel->text().startsWith(QStringLiteral("Наберите пул")));
    // Said once typing pauses.
    const auto says = [form](const QString& text) {
        static_cast<void>(QTest::qWaitFor([&] { return form->SizeLabel->text() == text; }, 3000));
        return form->SizeLabel->text().toStdString();
    };
    Ask(form, QStringLiteral("1-7"), 3, 2, 2, 20);
    // The Fano plane: the bound is met.
    const QString fano =
        QStringLiteral("Колесо: 7 билетов, меньше не бывает — 70,00 руб. за тираж.");
    EXPECT_EQ(says(fano), fano.toStdString());
    form->FullBox->setChecked(true);
    const QString full = QStringLiteral("Полное колесо: 35 билетов — 350,00 руб. за тираж.");
    EXPECT_EQ(says(full), full.toStdString());
    form->FullBox->setChecked(false);

    form->SecondEdit->setText(QStringLiteral("5"));
    const QString outside = QStringLiteral("Номер 5 вне второго поля 1..4.");
    EXPECT_EQ(says(outside), outside.toStdString());
    Click(form->BuildButton);
    EXPECT_FALSE(form->Running());
    EXPECT_EQ(TakeErrors(), QStringList{"Номер 5 вне второго поля 1..4."});

    form->SecondEdit->setText(QStringLiteral("2-3"));
    ASSERT_TRUE(BuildToEnd(form));
    form->FileEdit->setText(QString::fromStdString((dir / "two.txt").string()));
    Click(form->SaveButton);
    const TicketSet tickets = LoadTickets("two.txt", LoadGameProfile("game.toml"));
    ASSERT_EQ(tickets.Written.size(), 7u);
    for (size_t t = 0; t < tickets.Written.size(); ++t)
        EXPECT_EQ(tickets.Written[t].Second, std::vector<int>{t % 2 == 0 ? 2 : 3}) << t;
}

TEST_F(WheelFormTest, TakesThePoolFromTheLastCombinationAndBacktestForecasts) {
    LoadThroughMenu(SmallDraws());
    TakeMessages();
    WheelForm* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->KSpin->value(), 3); // the loaded draws'
    EXPECT_FALSE(form->CombinationButton->isEnabled());
    EXPECT_FALSE(form->ForecastButton->isEnabled());

    // The window follows the main window's commands while it is up.
    Click(form1->Ui().Button13);
    TakeMessages();
    const std::vector<std::int32_t>& combination = form1->State().LastCombination;
    ASSERT_FALSE(combination.empty());
    ASSERT_TRUE(form->CombinationButton->isEnabled());
    Click(form->CombinationButton);
    std::vector<int> typed = *ParseNumberList(form->PoolEdit->text().toStdString());
    std::vector<int> expected(combination.begin(), combination.end());
    std::sort(typed.begin(), typed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(typed, expected);

    // Combination ends with the global back-test by staleness: its forecast is the other pool.
    const NextDrawForecastCells& forecast = form1->State().NextDrawForecast;
    ASSERT_TRUE(form->ForecastButton->isEnabled());
    Click(form->ForecastButton);
    typed = *ParseNumberList(form->PoolEdit->text().toStdString());
    expected.assign(forecast.Numbers.begin() + 1, forecast.Numbers.begin() + 1 + forecast.Count);
    std::sort(typed.begin(), typed.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(typed, expected);

    // A new file has no forecasts behind it.
    LoadThroughMenu(SmallDraws());
    TakeMessages();
    EXPECT_FALSE(form->CombinationButton->isEnabled());
    EXPECT_FALSE(form->ForecastButton->isEnabled());
}

} // namespace
} // namespace tarvelo::test
