#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarvelo {

enum class Gauge { Gauge1, Gauge2 };

// The operations through which every command reaches the main window. All texts are UTF-8.
// The desktop program, the batch front end and the tests each implement it.
class Window {
  public:
    virtual ~Window() = default;

    // Modal message box with one OK button and no icon; returns when the user has closed it.
    virtual void ShowMessage(const std::string& text) = 0;

    // Memo1
    virtual void MemoClear() = 0;
    // Empties line `index` (from 0); a line that does not exist is left alone, none is added.
    virtual void MemoBlankLine(int index) = 0;
    // Replaces the whole content by the lines of the named file in the current directory
    // (see LoadMemoLines); throws CommandError, keeping the content, when it cannot be read.
    virtual void MemoLoadFromFile(const std::string& name) = 0;
    // Replaces the whole content by these lines: what MemoLoadFromFile shows of a file that holds
    // them, for a report shown as this program wrote it, whatever the file holds by then.
    virtual void MemoSetLines(const std::vector<std::string>& lines) = 0;

    // StringGrid1; a cell outside the current counts is no error.
    virtual void GridSetCell(int column, int row, const std::string& text) = 0;
    virtual void GridSetRowCount(int count) = 0;
    virtual void GridSetColCount(int count) = 0;
    virtual void GridSetColWidth(int column, int pixels) = 0;
    virtual int GridColCount() const = 0;

    // Gauge1, Gauge2: held within 0..100 and repainted at once, even while a command runs.
    virtual void GaugeSetProgress(Gauge gauge, int progress) = 0;
    virtual void GaugeAddProgress(Gauge gauge, int amount) = 0;

    // Edit1: the text the user typed (at most 3 characters in the desktop program).
    virtual std::string Edit1Text() const = 0;

    // Main window `Enabled`.
    virtual void SetMainEnabled(bool enabled) = 0;

    // Runs the open-file dialog with this title; the full path of the chosen file, or nothing
    // when the user cancelled.
    virtual std::optional<std::string> RunOpenDialog(const std::string& title) = 0;
};

} // namespace tarvelo
