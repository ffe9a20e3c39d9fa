#pragma once

// "Билеты" / "Редактор билетов…": the tickets typed or opened from a file, each line checked
// against the chosen game as it is typed (the check is the tickets layer's own). While it holds
// any text, "Проверить билеты…" and "Шансы билетов…" take the tickets from here rather than
// asking for a file. It is a tab of the workspace, which shows it (Reveal).

#include "tickets/Game.h"
#include "tickets/Tickets.h"

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace tarvelo {

class TForm1;
struct TicketsOptions;

// The text with a margin on its left: each line's number, and a mark beside a line that is no
// ticket of the game.
class TicketsText : public QPlainTextEdit {
    Q_OBJECT

  public:
    explicit TicketsText(QWidget* parent = nullptr);

    // Lines (1-based) to mark as refused.
    void SetRefused(std::vector<int> lines);
    const std::vector<int>& Refused() const { return refused_; }

    int MarginWidth() const;
    void PaintMargin(QPaintEvent* event);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QWidget* margin_;
    std::vector<int> refused_;
};

class TicketsEditor : public QWidget {
    Q_OBJECT

  public:
    // Adds "Редактор билетов…" to the main window's "Билеты" menu, before "Проверить билеты…",
    // and hands the main window its tickets for the tickets commands.
    explicit TicketsEditor(TForm1& form1);
    ~TicketsEditor() override;

    void ShowWindow();
    // What brings the editor in front: the workspace that holds it puts in its own. Empty: the
    // editor shows itself as a window of its own over the main window.
    std::function<void()> Reveal;

    // Opens a tickets file into the editor; false (with an error box) when it cannot be read.
    bool OpenFile(const QString& path);
    // Writes the text to `path`; false (with an error box) when it cannot be written.
    bool SaveFile(const QString& path);

    // What the last check found, line by line (a line past the end is blank).
    const std::vector<TicketLineCheck>& Lines() const { return lines_; }
    // The file opened or saved last; empty for tickets only typed, after "Очистить" and after the
    // game has changed (the text is then another game's, and is saved under a name chosen anew).
    const QString& FileName() const { return file_; }

    // The save dialog: given the suggested path, the path chosen (nothing: cancelled). Empty:
    // the real dialog. Tests put their own in.
    std::function<std::optional<QString>(const QString& suggested)> SaveDialog;

    TicketsText* Text;
    QLabel* Game;    // the chosen game, or why there is none
    QLabel* Count;   // "Билетов: 12 (ставок 28)"
    QLabel* Message; // what is wrong with the line under the cursor
    QLabel* Use;     // whether the tickets commands take these tickets
    QPushButton* OpenButton;
    QPushButton* SaveButton;
    QPushButton* SaveAsButton;
    QPushButton* ClearButton;

    // Whether the text differs from the file it was opened from or saved to (or, unnamed, holds
    // anything).
    bool Changed() const;
    // Before changed tickets are set aside: asks whether to save them; false when the player
    // keeps them (cancelled, or the save failed).
    bool MaySetAside();
    // The same when the document's window closes: tickets the player chose not to save are
    // dropped with it. False when the window stays.
    bool MaySetAsideOnClose();

  public slots:
    // Reads the chosen game again and checks every line.
    void ReloadGame();
    void Recheck();
    void OpenClick();
    bool SaveClick();
    bool SaveAsClick();
    // "Очистить": an empty, unnamed document.
    void ClearClick();
    // Shows the first line the game refuses, the cursor on it.
    void ShowFaultyLine();

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void ShowLineMessage();
    void ShowPlaceholder();
    void FillOptions(TicketsOptions& options) const;
    void ShowTitle();

    TForm1& form1_;
    std::optional<GameProfile> game_;
    QString gameFile_;
    std::vector<TicketLineCheck> lines_;
    QString file_;
    bool placed_ = false;
};

} // namespace tarvelo
