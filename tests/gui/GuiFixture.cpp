/*
 * Runs the program's windows for one test, with boxes and the open dialog replaced by lambdas that
 * record each request and reply from answers set beforehand. SetUp prepares the folder, the
 * watchdog and the settings path, then Start builds the windows, dropping earlier ones first.
 * Answers must be set before the action that asks for them. Messages, errors and question answers
 * still left at TearDown fail the test.
 */
#include "GuiFixture.h"

#include "app/OddsRunner.h"
#include "app/Unit1_copy.h"

#include <QApplication>
#include <QProgressDialog>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <utility>

namespace tarvelo::test {

void GuiTest::SetUp() {
    InTempDir::SetUp();
    // A real modal window blocks the test in its own event loop, but timers still fire there, so
    // the watchdog can close it.
    watchdog_.setInterval(50);
    QObject::connect(&watchdog_, &QTimer::timeout, [] {
        // The program's own progress window is no box that a test forgot to answer.
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && !qobject_cast<QProgressDialog*>(modal)) {
            ADD_FAILURE() << "a real modal window came up: " << modal->windowTitle().toStdString();
            modal->close();
        }
    });
    watchdog_.start();
    // What the windows keep with QSettings stays in this test's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir.string()));
    WriteFile("op.set", "\r\n");
    Start();
}

void GuiTest::TearDown() {
    // The windows go first, so that a message raised while they are destroyed still reaches the
    // lists checked below.
    Stop();
    watchdog_.stop();
    EXPECT_TRUE(messages.isEmpty())
        << "unexpected messages: " << messages.join(" | ").toStdString();
    EXPECT_TRUE(errors.isEmpty()) << "unexpected errors: " << errors.join(" | ").toStdString();
    EXPECT_TRUE(answers.empty()) << "answers left unasked: " << answers.size();
    InTempDir::TearDown();
}

void GuiTest::Start() {
    Stop();
    Boxes boxes;
    boxes.message = [this](const QString& text) { messages.append(text); };
    boxes.error = [this](const QString& text) {
        errors.append(text);
        // `form1` is null while the windows are being constructed, because Stop cleared it. Such
        // an error enters both lists and must still be taken.
        if (!form1 || !form1->isVisible())
            errorsBeforeShown.append(text);
    };
    boxes.openDialog = [this](const OpenDialogRequest& request) -> std::optional<QString> {
        dialogRequests.push_back(request);
        if (!dialogAnswer) {
            ADD_FAILURE() << "the open dialog ran unasked";
            return std::nullopt;
        }
        const std::optional<QString> answer = *dialogAnswer;
        // One answer serves one dialog; a second dialog without a new answer fails the test.
        dialogAnswer.reset();
        return answer;
    };
    boxes.question = [this](const QString& text, const QStringList& choices) {
        questions.append(text);
        if (answers.empty()) {
            ADD_FAILURE() << "a question came unasked: " << text.toStdString();
            return static_cast<int>(choices.size()) - 1;
        }
        // Answers are used in the order they were set: after Answer(1) and Answer(0) the first
        // question gets 1.
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    };
    windows = std::make_unique<ProgramWindows>(boxes);
    form1 = &windows->Form1;
    form3 = &windows->Form3;
    form4 = &windows->Form4;
    form2 = &windows->Form2;
    charts = &windows->Charts;
    tickets = &windows->Tickets;
    form3->OpenLink = [this](const QUrl& url) { openedLinks.push_back(url); };
    form1->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form1));
}

void GuiTest::Stop() {
    // Cleared before the windows are destroyed, so the error lambda never looks at a dying main
    // window.
    form1 = nullptr;
    form3 = nullptr;
    form4 = nullptr;
    form2 = nullptr;
    charts = nullptr;
    tickets = nullptr;
    windows.reset();
}

QStringList GuiTest::TakeMessages() {
    return std::exchange(messages, {});
}
QStringList GuiTest::TakeErrors() {
    return std::exchange(errors, {});
}

void GuiTest::Answer(int answer) {
    answers.push_back(answer);
}

void GuiTest::AnswerDialog(std::optional<QString> path) {
    // The outer optional is filled even when `path` is empty, which tells "cancel" from "no answer
    // set".
    dialogAnswer = std::move(path);
}

void GuiTest::LoadThroughMenu(const std::string& bytes, const std::string& folder) {
    const std::filesystem::path where = std::filesystem::current_path() / folder;
    std::filesystem::create_directories(where);
    const std::filesystem::path path = where / "draws.txt";
    {
        // The inner block closes the file before the program reads it, and binary mode keeps line
        // ends as given.
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    AnswerDialog(QString::fromStdString(path.string()));
    form1->Menus().N2->trigger();
}

void GuiTest::Click(QWidget* widget) {
    QTest::mouseClick(widget, Qt::LeftButton);
}

bool GuiTest::WaitForOdds(int milliseconds) {
    OddsRunner& odds = form1->Odds();
    // A run that has already ended sends no further signal, and waiting for one would last until
    // the timeout.
    if (!odds.Running())
        return true;
    QSignalSpy finished(&odds, &OddsRunner::Finished);
    return finished.wait(milliseconds);
}

ImportForm* GuiTest::VisibleImportForm() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<ImportForm*>(widget); form && form->isVisible())
            return form;
    return nullptr;
}

// The numbers do not come out equally often: 3, 7 and 8 twice, the other six three times, 24 in
// all.
std::string SmallDraws() {
    return DrawsFile(
        3, 9, 1,
        {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 4, 7}, {2, 5, 8}, {3, 6, 9}, {1, 5, 9}, {2, 4, 6}});
}

} // namespace tarvelo::test
