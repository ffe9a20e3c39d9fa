#pragma once

// The main window of the desktop program. TForm1 owns the one AppState and implements the
// Window operations on Qt widgets; every button and menu item is a slot named after its handler
// that hands the matching core command to RunCommand, so the logic never sees Qt. The settings,
// help and about windows (TForm2, TForm3, TForm4) are separate top-level windows handed to it by
// Attach; while one of them is up, TForm1 is disabled.

#include "archive/AppState.h"
#include "window/Command.h"
#include "window/Window.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tarvelo {

struct HistoryImportCounts;
struct CommandRow;
struct PlayerView;
struct TicketsOptions;
class GridModel;
class OddsRunner;
class TForm2;
class TForm3;
class TForm4;
class TGauge;

// What the open dialog is asked to do.
struct OpenDialogRequest {
    QString title;
    QString initialDir;  // empty: the platform's default folder
    QString fileName;    // the file chosen last, full path; empty before the first choice
    QStringList filters; // the dialog's name filters, "Все файлы (*)" last
};

// The modal boxes and the open dialog of the main window. An empty member means the real Qt
// dialog; tests put their own in so that nothing ever waits for a user.
struct Boxes {
    std::function<void(const QString& text)> message;
    std::function<void(const QString& text)> error;
    std::function<std::optional<QString>(const OpenDialogRequest&)> openDialog;
    // A question and its answers, the last being what Escape or the close button gives; the
    // index of the answer chosen.
    std::function<int(const QString& text, const QStringList& answers)> question;
};

// The controls of the main window, grouped by what they are.
struct MainControls {
    // Text: the report pane, the start draw, the credit line and the table.
    QPlainTextEdit* Memo1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* Label2 = nullptr;
    QTableView* StringGrid1 = nullptr;
    // Push buttons; Button12 only captions Edit1.
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QPushButton* Button9 = nullptr;
    QPushButton* Button10 = nullptr;
    QPushButton* Button11 = nullptr;
    QPushButton* Button12 = nullptr;
    QPushButton* Button13 = nullptr;
    // Frames: titled borders drawn under the buttons.
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    // Gauges of the global back-tests.
    TGauge* Gauge1 = nullptr;
    TGauge* Gauge2 = nullptr;
};

// The menu bar's menus and items.
struct MainMenus {
    QMenu* N1 = nullptr;             // "Файл"
    QAction* N2 = nullptr;           // "Открыть"
    QAction* N9 = nullptr;           // "Импорт…"
    QAction* N3 = nullptr;           // "Выход"
    QMenu* N7 = nullptr;             // "Инструменты"
    QAction* N8 = nullptr;           // "Опции"
    QMenu* Tickets = nullptr;        // "Билеты"
    QAction* TicketsGame = nullptr;  // "Игра…"
    QAction* CheckTickets = nullptr; // "Проверить билеты…"
    QAction* TicketsOdds = nullptr;  // "Шансы билетов…"
    QAction* Wheel = nullptr;        // "Колесо…"
    QMenu* N4 = nullptr;             // "Помощь"
    QAction* N5 = nullptr;           // "Помощь"
    QAction* N6 = nullptr;           // "О программе"
};

class TForm1 : public QMainWindow, public Window {
    Q_OBJECT

  public:
    static constexpr int ClientWidth = 797;
    static constexpr int ClientHeight = 433;
    static constexpr int InitialMemoLines = 150;

    // Creating the window runs FormCreate: FileLoaded := 0 and the settings read from op.set in
    // the current directory, with the error box (before the window is shown) when that fails.
    explicit TForm1(Boxes boxes = {});
    ~TForm1() override;

    // The settings, about and help windows, created after this one; the menu items that show
    // them do nothing before they are attached.
    void Attach(TForm2& settings, TForm3& about, TForm4& help);

    // Window
    void ShowMessage(const std::string& text) override;
    void MemoClear() override;
    void MemoBlankLine(int index) override;
    void MemoLoadFromFile(const std::string& name) override;
    void MemoSetLines(const std::vector<std::string>& lines) override;
    void GridSetCell(int column, int row, const std::string& text) override;
    void GridSetRowCount(int count) override;
    void GridSetColCount(int count) override;
    void GridSetColWidth(int column, int pixels) override;
    void GaugeSetProgress(Gauge gauge, int progress) override;
    void GaugeAddProgress(Gauge gauge, int amount) override;
    std::string Edit1Text() const override;
    void SetMainEnabled(bool enabled) override;
    std::optional<std::string> RunOpenDialog(const std::string& title) override;

    // The general error box: the error's text, an error icon and one OK button.
    void ShowError(const QString& text);
    // Asks `text` with a button for each answer (the first the default, the last what Escape
    // gives); the index of the answer chosen.
    int Ask(const QString& text, const QStringList& answers);
    // Yes when `path` does not exist yet or the user agrees to replace it.
    bool MayReplace(const QString& path);
    // Runs an action of the windows themselves through the general error handler; false when an
    // error ended it.
    bool Guarded(const std::function<void()>& action);

    // Shows a window above this one, this one being its transient parent so that the window
    // manager keeps it on top. They are not children of this window, as a child would be
    // disabled along with it.
    void ShowOver(QWidget* window);

    // Adds a menu to the menu bar, set in the menu bar's face; its items are added to it.
    QMenu* AddMenu(const char* name, const QString& caption);

    AppState& State() { return *state_; }
    Boxes& Dialogs() { return boxes_; }
    const MainControls& Ui() const { return ui_; }
    const MainMenus& Menus() const { return menus_; }
    // Where "Шансы билетов" runs, whichever window asks for them.
    OddsRunner& Odds() const { return *odds_; }

    // The open dialog's starting folder, the setting of op.set.
    const QString& InitialDir() const { return initialDir_; }
    void SetInitialDir(const QString& folder) { initialDir_ = folder; }

    // The draws file loaded last (through "Открыть" or an import), full path; empty when none is.
    const QString& LoadedFile() const { return loadedFile_; }
    // The draws of the second field (or of the bonus numbers) loaded with it: written by the
    // import beside it, chosen for it in a tickets check, or found beside it under the import's
    // name ("draws.2.txt"); empty when there is none. The tickets check takes it unasked when
    // it is the game's.
    const QString& SecondDrawsFile() const { return secondFile_; }
    // The game of the history whose draws are open (through "Открыть" or an import into a
    // history); empty when the draws are a draws file's.
    const QString& HistoryGame() const { return historyGame_; }
    // Makes `path` the second field's draws of the loaded file, kept for it between runs.
    void PairSecondDrawsFile(const QString& path);

    // Gauge1 says what runs ("Значимость: 45 %") or what ended it; empty: the plain percentage.
    // The next command run from the window gives the gauge back its plain face.
    void SetGauge1Label(const QString& label);

    // What the tickets commands work on: the game chosen last, then whatever TicketsSource adds
    // (the tickets editor's tickets).
    TicketsOptions TicketsChoice() const;
    std::function<void(TicketsOptions&)> TicketsSource;
    // The tickets in use are those the player touched last: a file another window wrote (the
    // wheel's tickets, `origin` saying so) until the editor's text changes again.
    void UseTicketsFile(const QString& path, const QString& origin);
    // Makes `path` the chosen game, as "Игра…" does; false (with an error box) for a profile that
    // cannot be read.
    bool ChooseGameFile(const QString& path);
    void UseEditorTickets();
    const QString& TicketsFileInUse() const { return ticketsFile_; }
    // Asked before the program ends; any of them may keep it running (unsaved tickets).
    std::vector<std::function<bool()>> MayQuit;
    // Given a tickets command's result as a player reads it, in this window's thread (the
    // workspace shows it).
    std::function<void(const PlayerView&)> PlayerResult;
    // Told when a tickets command was refused for the editor's tickets, so that it shows the
    // faulty line.
    std::function<void()> TicketsRefused;

    // The selected cells of StringGrid1 as tab-separated lines, as Ctrl+C copies them.
    QString SelectedCellsText() const;

    // What Memo1 holds, line by line, as the commands see it.
    QStringList MemoLines() const;
    // StringGrid1's cell text, row 0 being the header row.
    QString Cell(int column, int row) const;
    int GridRowCount() const;
    int GridColCount() const override;
    int GridColWidth(int column) const;

  signals:
    // The state may have changed: a command run from a button or menu item, a check or an
    // import has ended, whether or not it succeeded. Views compare AppState::Revision.
    void StateChanged();
    // "Игра…" has chosen a game profile.
    void TicketsGameChosen();

  public slots:
    void FormCreate();
    void N2Click();
    void N9Click();
    void N3Click();
    void N5Click();
    void N6Click();
    void N8Click();
    void TicketsGameClick();
    void CheckTicketsClick();
    void TicketsOddsClick();
    void WheelClick();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

  private:
    void CreateControls();
    void CreateTextPane(QWidget* client);
    void CreateFrames(QWidget* client);
    void CreateButtons(QWidget* client);
    void CreateGauges(QWidget* client);
    void CreateGrid(QWidget* client);
    void SetTabOrder();
    void ConnectButtons();
    void CreateMenu();
    QAction* AddItem(QMenu* menu, const char* name, const QString& caption,
                     void (TForm1::*handler)());
    void CentreOnScreen();
    void SetTransientParent(QWidget* window);
    // Runs a modal box over this window, centred on the screen.
    void ExecOver(QDialog& box);
    bool Run(Command command);
    // After a file refused for its length: offers to open its last draws instead.
    void OfferLastDraws(std::uint64_t revisionBefore);
    void NoteLoadedFile(std::uint64_t revisionBefore, const QString& path);
    // Empties the text pane, the table and the gauges: what they showed was another file's.
    void ClearResults();
    void ShowImported(const QString& source, const QString& target, const QString& second);
    // The same after an import into a history: the history, its game and what was added.
    void ShowImportedHistory(const QString& source, const std::string& history,
                             const std::string& game, const HistoryImportCounts& counts);
    // What both show: the loaded file in use, the old results gone, the range of its draws.
    void ShowImportSummary(const QString& loaded, QStringList lines);
    void Run(const CommandRow& row);
    // The same, leaving Gauge1's note as it is.
    void RunRow(const CommandRow& row);
    void SetMemoLines(const QStringList& lines);
    void ApplyColWidths();
    TGauge* GaugeOf(Gauge gauge) const;

    std::unique_ptr<AppState> state_;
    Boxes boxes_;
    MainControls ui_;
    MainMenus menus_;
    GridModel* grid_ = nullptr;
    OddsRunner* odds_ = nullptr;
    std::map<int, int> colWidths_;

    // The open dialog OpenDialog1: its starting folder and the file chosen last.
    QString initialDir_;
    QString openDialogFileName_;
    QString loadedFile_;
    QString secondFile_;
    QString historyGame_;
    QString ticketsFile_;
    QString ticketsOrigin_;

    TForm2* form2_ = nullptr;
    TForm3* form3_ = nullptr;
    TForm4* form4_ = nullptr;

    bool centred_ = false;
};

} // namespace tarvelo
