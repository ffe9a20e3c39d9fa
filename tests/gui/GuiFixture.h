#pragma once

#include "app/ImportForm.h"
#include "app/ProgramWindows.h"
#include "support/TestSupport.h"

#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <optional>
#include <vector>

namespace tarvelo::test {

// The windows created as the program creates them, in a fresh current directory, with every
// box and the open dialog replaced: messages and errors are recorded, and a test fails when one
// appears that it did not take (Take...), when the open dialog runs unasked, or when any real
// modal window comes up (it is closed at once so the test goes on).
class GuiTest : public InTempDir {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the windows (FormCreate reads op.set here) and shows the main window. SetUp does it
    // with an empty op.set; call again to start over after changing the files.
    void Start();
    void Stop();

    QStringList TakeMessages();
    QStringList TakeErrors();

    // Makes the next question get the answer of index `answer`; a question asked with no answer
    // set fails the test and gets the last answer (Escape's).
    void Answer(int answer);

    // Makes the next open dialog choose `path` (nothing: cancel).
    void AnswerDialog(std::optional<QString> path);
    // Loads `bytes` from `folder`/draws.txt through "Открыть".
    void LoadThroughMenu(const std::string& bytes, const std::string& folder = ".");

    static void Click(QWidget* widget);
    // Waits until the chances of tickets computed on the worker have ended, if they run; false
    // when they still run after `milliseconds`.
    bool WaitForOdds(int milliseconds = 30000);
    // The import window that is up, if any.
    static ImportForm* VisibleImportForm();

    std::unique_ptr<ProgramWindows> windows;
    // The windows of `windows`, while they exist.
    TForm1* form1 = nullptr;
    TForm3* form3 = nullptr;
    TForm4* form4 = nullptr;
    TForm2* form2 = nullptr;
    ChartsWindow* charts = nullptr;
    TicketsEditor* tickets = nullptr;

    QStringList messages;
    QStringList errors;
    QStringList errorsBeforeShown; // errors while the main window was not yet shown
    std::vector<OpenDialogRequest> dialogRequests;
    QStringList questions; // every question asked
    std::vector<int> answers;
    std::optional<std::optional<QString>> dialogAnswer;
    std::vector<QUrl> openedLinks;

  private:
    QTimer watchdog_;
};

// 8 draws of 3 from 9 numbered 1..8, in which every number comes out.
std::string SmallDraws();

} // namespace tarvelo::test
