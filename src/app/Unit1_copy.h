#pragma once

// The main window of the desktop program. TForm1 owns the one AppState and implements the
// Window operations on Qt widgets; every button and menu item is a slot named after its handler
// that hands the matching core command to RunCommand, so the logic never sees Qt. The settings,
// help and about windows (TForm2, TForm3, TForm4) are separate top-level windows that register
// themselves here; while one of them is up, TForm1 is disabled.

#include "archive/AppState.h"
#include "window/Command.h"
#include "window/Window.h"

#include <QFont>
#include <QMainWindow>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace tarvelo {

class GridModel;
class TForm2;
class TForm3;
class TForm4;
class TGauge;

// What the open dialog is asked to do.
struct OpenDialogRequest {
    QString title;
    QString initialDir; // empty: the platform's default folder
    QString fileName;   // the file chosen last, full path; empty before the first choice
};

// The modal boxes and the open dialog of the main window. An empty member means the real Qt
// dialog; tests put their own in so that nothing ever waits for a user.
struct Boxes {
    std::function<void(const QString& text)> message;
    std::function<void(const QString& text)> error;
    std::function<std::optional<QString>(const OpenDialogRequest&)> openDialog;
};

// Arial is the program's face; where it is missing, the metric-compatible Liberation Sans.
QFont ArialFont(int pixelSize);
// The older dialogs' face (MS Sans Serif), with the same fallback.
QFont SansSerifFont(int pixelSize, bool bold = false);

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

    // Window
    void ShowMessage(const std::string& text) override;
    void MemoClear() override;
    void MemoBlankLine(int index) override;
    void MemoLoadFromFile(const std::string& name) override;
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
    // Runs an action of the windows themselves through the general error handler; false when an
    // error ended it.
    bool Guarded(const std::function<void()>& action);

    // Shows a secondary window above this one. They are not children of this window, as a child
    // would be disabled along with it.
    void ShowOver(QWidget* window);

    AppState& State() { return *state_; }
    Boxes& Dialogs() { return boxes_; }

    // What Memo1 holds, line by line, as the commands see it.
    QStringList MemoLines() const;
    // StringGrid1's cell text, row 0 being the header row.
    QString Cell(int column, int row) const;
    int GridRowCount() const;
    int GridColCount() const;
    int GridColWidth(int column) const;

    // The open dialog OpenDialog1: its starting folder (the setting of op.set) and the file
    // chosen last.
    QString InitialDir;
    QString OpenDialogFileName;

    // The secondary windows, created after this one (they register themselves).
    TForm2* Form2 = nullptr;
    TForm3* Form3 = nullptr;
    TForm4* Form4 = nullptr;

    QPlainTextEdit* Memo1;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;
    QPushButton* Button8;
    QPushButton* Button9;
    QPushButton* Button10;
    QPushButton* Button11;
    QPushButton* Button12;
    QPushButton* Button13;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QGroupBox* GroupBox3;
    QLineEdit* Edit1;
    TGauge* Gauge1;
    TGauge* Gauge2;
    QLabel* Label2;
    QTableView* StringGrid1;
    QMenu* N1;   // "Файл"
    QAction* N2; // "Открыть"
    QAction* N9; // "Импорт…"
    QAction* N3; // "Выход"
    QMenu* N4;   // "Помощь"
    QAction* N5; // "Помощь"
    QAction* N6; // "О программе"
    QMenu* N7;   // "Инструменты"
    QAction* N8; // "Опции"

  public slots:
    void FormCreate();
    void N2Click();
    void N9Click();
    void N3Click();
    void N5Click();
    void N6Click();
    void N8Click();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void Button8Click();
    void Button9Click();
    void Button10Click();
    void Button11Click();
    void Button13Click();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls();
    void CreateMenu();
    void Run(Command command);
    void SetMemoLines(const QStringList& lines);
    void ApplyColWidths();
    TGauge* GaugeOf(Gauge gauge) const;

    std::unique_ptr<AppState> state_;
    Boxes boxes_;
    GridModel* grid_;
    std::map<int, int> colWidths_;
    const std::function<void()>* guardedAction_ = nullptr;
};

} // namespace tarvelo
