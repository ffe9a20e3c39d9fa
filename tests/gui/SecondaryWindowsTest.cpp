#include "GuiFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>

#include <sys/stat.h>

namespace tarvelo::test {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public GuiTest {
  protected:
    void StartWithSetting(const std::string& folderUtf8) {
        WriteFile("op.set", Cp1251(folderUtf8) + "\r\nsecond line is never read\r\n");
        Start();
    }
};

TEST_F(SettingsTest, StartReadsTheFirstLineOfOpSet) {
    StartWithSetting("C:\\Лотереи\\Архив");
    EXPECT_EQ(form1->InitialDir(), "C:\\Лотереи\\Архив");
    EXPECT_EQ(form1->State().FileLoaded, 0);
    EXPECT_FALSE(form2->isVisible());
    EXPECT_FALSE(form3->isVisible());
    EXPECT_FALSE(form4->isVisible());
}

TEST_F(SettingsTest, FirstStartWithoutOpSetRunsOnTheDefaultsWithoutAnError) {
    fs::remove(dir / "op.set");
    Start();
    EXPECT_TRUE(errorsBeforeShown.isEmpty());
    EXPECT_TRUE(TakeErrors().isEmpty());
    EXPECT_TRUE(form1->InitialDir().isEmpty());
    EXPECT_EQ(form1->State().FileLoaded, 0);
    EXPECT_TRUE(form1->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    // The dialog then opens where the platform puts it.
    AnswerDialog(std::nullopt);
    form1->Menus().N2->trigger();
    EXPECT_TRUE(dialogRequests.at(0).initialDir.isEmpty());
    EXPECT_FALSE(fs::exists(dir / "op.set"));
}

// An op.set that is there but cannot be read is told before the window shows, and start goes on.
TEST_F(SettingsTest, DamagedOpSetShowsItsErrorBeforeTheWindowAndStartGoesOn) {
    const struct {
        const char* name;
        std::function<void()> damage;
        const char* error;
    } cases[] = {
        {"folder", [] { fs::create_directory("op.set"); },
         "Не удаётся открыть файл \"op.set\": это папка, а не файл."},
        {"link to nothing", [] { fs::create_symlink("nowhere", "op.set"); },
         "Не удаётся открыть файл \"op.set\": нет такого файла или папки."},
        {"fifo", [] { ASSERT_EQ(::mkfifo("op.set", 0644), 0); },
         "Не удаётся открыть файл \"op.set\": это не обычный файл (канал, сокет или устройство)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dir / "op.set");
        c.damage();
        errorsBeforeShown.clear();
        Start();
        EXPECT_EQ(errorsBeforeShown, QStringList{QString::fromUtf8(c.error)});
        TakeErrors();
        EXPECT_TRUE(form1->InitialDir().isEmpty());
        EXPECT_TRUE(form1->isVisible());
        EXPECT_TRUE(form1->isEnabled());
    }
}

TEST_F(SettingsTest, OkWritesOpSetAndSetsTheDialogFolder) {
    StartWithSetting("/старое");
    form1->Menus().N8->trigger();
    EXPECT_TRUE(form2->isVisible());
    EXPECT_FALSE(form1->isEnabled());
    EXPECT_EQ(form2->Edit1->text(), "/старое");

    form2->Edit1->setText("/новая папка");
    Click(form2->Button1);
    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_EQ(form1->InitialDir(), "/новая папка");
    EXPECT_EQ(ReadBytes("op.set"), Cp1251("/новая папка\r\n"));

    AnswerDialog(std::nullopt);
    form1->Menus().N2->trigger();
    EXPECT_EQ(dialogRequests.at(0).initialDir, "/новая папка");
}

TEST_F(SettingsTest, CloseButtonKeepsEverything) {
    StartWithSetting("/старое");
    const std::string before = ReadBytes("op.set");
    form1->Menus().N8->trigger();
    form2->Edit1->setText("/другое");
    EXPECT_TRUE(form2->close());
    EXPECT_FALSE(form2->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_EQ(form1->InitialDir(), "/старое");
    EXPECT_EQ(ReadBytes("op.set"), before);

    form1->Menus().N8->trigger();
    EXPECT_EQ(form2->Edit1->text(), "/старое");
    form2->close();
}

TEST_F(SettingsTest, OkWritesIntoTheCurrentDirectory) {
    LoadThroughMenu(SmallDraws(), "elsewhere");
    form1->Menus().N8->trigger();
    form2->Edit1->setText("D:\\draws");
    Click(form2->Button1);
    EXPECT_EQ(ReadBytes(dir / "elsewhere" / "op.set"), "D:\\draws\r\n");
    EXPECT_EQ(ReadBytes(dir / "op.set"), "\r\n");
}

struct WriteFailure {
    const char* name;
    const char* typed;
    bool opSetIsAFolder;
};

void PrintTo(const WriteFailure& c, std::ostream* out) {
    *out << c.name;
}

class SettingsFailureTest : public SettingsTest,
                            public ::testing::WithParamInterface<WriteFailure> {};

TEST_P(SettingsFailureTest, ShowsTheErrorAndKeepsTheWindowUp) {
    const WriteFailure& failure = GetParam();
    StartWithSetting("/старое");
    if (failure.opSetIsAFolder) {
        fs::remove(dir / "op.set");
        fs::create_directory(dir / "op.set");
    }
    form1->Menus().N8->trigger();
    form2->Edit1->setText(QString::fromUtf8(failure.typed));
    Click(form2->Button1);

    EXPECT_EQ(TakeErrors().size(), 1);
    EXPECT_TRUE(form2->isVisible());
    EXPECT_FALSE(form1->isEnabled());
    EXPECT_EQ(form1->InitialDir(), "/старое");
    if (!failure.opSetIsAFolder) { // nothing of op.set is lost
        EXPECT_EQ(ReadBytes("op.set"), Cp1251("/старое") + "\r\nsecond line is never read\r\n");
    }

    form2->close();
    EXPECT_TRUE(form1->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFailureTest,
                         ::testing::Values(WriteFailure{"CannotCreate", "/tmp", true},
                                           WriteFailure{"NotInTheCodePage", "/日本", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class HelpTest : public GuiTest {};

TEST_F(HelpTest, ShowsHelpTxtAfreshEachTime) {
    WriteFile("Help.txt", Cp1251("Справка\r\nвторая строка\r\n"));
    form1->Menus().N5->trigger();
    EXPECT_TRUE(form4->isVisible());
    EXPECT_FALSE(form1->isEnabled());
    EXPECT_EQ(form4->Memo1->toPlainText(), "Справка\nвторая строка");
    EXPECT_EQ(form4->windowTitle(), "Help!!!");
    EXPECT_EQ(form4->Button1->text(), "Назад");

    form4->Memo1->setPlainText("typed by the user");
    Click(form4->Button1);
    EXPECT_FALSE(form4->isVisible());
    EXPECT_TRUE(form1->isEnabled());

    WriteFile("Help.txt", Cp1251("Новая справка"));
    form1->Menus().N5->trigger();
    EXPECT_EQ(form4->Memo1->toPlainText(), "Новая справка");
    EXPECT_TRUE(form4->close());
    EXPECT_FALSE(form4->isVisible());
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(HelpTest, MissingHelpTxtGivesAnErrorAndTheWindowStaysUsable) {
    // Help.txt is read from the current directory, which a draws file from elsewhere changes.
    WriteFile("Help.txt", Cp1251("Справка"));
    LoadThroughMenu(SmallDraws(), "elsewhere");
    form4->InstalledHelp.clear(); // nor an installed copy on this machine
    form1->Menus().N5->trigger();
    EXPECT_EQ(TakeErrors().size(), 1);
    EXPECT_FALSE(form4->isVisible());
    EXPECT_TRUE(form1->isEnabled());

    Click(form1->Ui().Button1); // the listing of the loaded draws
    EXPECT_EQ(form1->MemoLines().at(0), "Лотерея типа 3 из 9");
}

TEST_F(HelpTest, WithoutHelpTxtHereTheInstalledCopyIsShown) {
    std::filesystem::create_directories(dir / "share" / "tarvelo");
    const std::string installed = WriteFile("share/tarvelo/Help.txt", Cp1251("Установленная"));
    form4->InstalledHelp = {QString::fromStdString((dir / "nowhere" / "Help.txt").string()),
                            QString::fromStdString(installed)};
    form1->Menus().N5->trigger();
    EXPECT_TRUE(form4->isVisible());
    EXPECT_EQ(form4->Memo1->toPlainText(), "Установленная");
    Click(form4->Button1);
    // The current directory's own still comes first.
    WriteFile("Help.txt", Cp1251("Своя"));
    form1->Menus().N5->trigger();
    EXPECT_EQ(form4->Memo1->toPlainText(), "Своя");
    Click(form4->Button1);
}

TEST_F(HelpTest, DisabledMainWindowTakesNoInput) {
    WriteFile("Help.txt", Cp1251("Справка"));
    form1->Menus().N5->trigger();
    ASSERT_FALSE(form1->isEnabled());
    const QStringList memo = form1->MemoLines();
    Click(form1->Ui().Button1); // would say "Вы должны сначала открыть файл!"
    QTest::keyClicks(form1->Ui().Edit1, "12");
    EXPECT_TRUE(form1->Ui().Edit1->text().isEmpty());
    EXPECT_FALSE(form1->close());
    EXPECT_TRUE(form1->isVisible());
    EXPECT_FALSE(form1->Menus().N2->isEnabled() && form1->menuBar()->isEnabled());
    EXPECT_EQ(form1->MemoLines(), memo);
    Click(form4->Button1);
}

class AboutTest : public GuiTest {};

TEST_F(AboutTest, ShowsItsTextsAndDisablesTheMainWindow) {
    form1->Menus().N6->trigger();
    EXPECT_TRUE(form3->isVisible());
    EXPECT_FALSE(form1->isEnabled());
    EXPECT_EQ(form3->windowTitle(), "О программе");
    EXPECT_EQ(form3->size(), QSize(301, 216));
    const std::pair<QLabel*, const char*> texts[] = {
        {form3->Label1, "Программа-анализатор числовых лотерей"},
        {form3->Label2, "Редакция программы от 27.08.2002г."},
        {form3->Label3, "Свежую версию этой программы Вы всегда"},
        {form3->Label4, "сможете найти на: "},
        {form3->Label5, "Присылайте Ваши пожелания и замечания по адресу:"},
        {form3->Label7, TForm3::WebAddress},
        {form3->Label6, TForm3::MailAddress},
    };
    for (const auto& [label, text] : texts) {
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
        // Every text fits in the window, clear of its edge.
        EXPECT_LE(label->geometry().right(), form3->width() - 5) << text;
    }
    EXPECT_EQ(form3->Button1->text(), "Назад ");

    Click(form3->Button1);
    EXPECT_FALSE(form3->isVisible());
    EXPECT_TRUE(form1->isEnabled());

    form1->Menus().N6->trigger();
    EXPECT_TRUE(form3->close());
    EXPECT_TRUE(form1->isEnabled());
}

TEST_F(AboutTest, LinksOpenTheWebPageAndAMailWithItsSubject) {
    form1->Menus().N6->trigger();
    Click(form3->Label7);
    Click(form3->Label6);
    ASSERT_EQ(openedLinks.size(), 2u);
    EXPECT_EQ(openedLinks[0].toString(), QString::fromLatin1(TForm3::WebAddress));
    EXPECT_EQ(openedLinks[1].toEncoded(),
              QByteArray("mailto:") + TForm3::MailAddress +
                  "?subject=%D0%9E%20%D0%BF%D1%80%D0%BE%D0%B3%D1%80%D0%B0%D0%BC%D0%BC%D0%B5"
                  "%20Delmo%202.0");
    form3->close();
}

} // namespace
} // namespace tarvelo::test
