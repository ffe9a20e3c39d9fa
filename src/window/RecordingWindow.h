#pragma once

#include "window/Window.h"

#include <map>
#include <utility>
#include <vector>

namespace tarvelo {

// An in-memory main window that models its controls as the desktop program shows them and
// records what the commands did to them: the batch front end runs on it, and the tests read it.
class RecordingWindow : public Window {
  public:
    static constexpr int InitialMemoLines = 150;
    static constexpr int InitialRowCount = 200;
    static constexpr int InitialColCount = 3;

    struct GaugeMove {
        Gauge gauge;
        bool added; // false: set
        int amount;
        int progress; // the value afterwards
    };

    RecordingWindow();

    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void MemoClear() override { memo.clear(); }
    void MemoBlankLine(int index) override;
    void MemoLoadFromFile(const std::string& name) override;
    void MemoSetLines(const std::vector<std::string>& lines) override { memo = lines; }
    void GridSetCell(int column, int row, const std::string& text) override;
    void GridSetRowCount(int count) override { rowCount = count; }
    void GridSetColCount(int count) override { colCount = count; }
    void GridSetColWidth(int column, int pixels) override { colWidths[column] = pixels; }
    int GridColCount() const override { return colCount; }
    void GaugeSetProgress(Gauge gauge, int progress) override;
    void GaugeAddProgress(Gauge gauge, int amount) override;
    std::string Edit1Text() const override { return edit1; }
    void SetMainEnabled(bool enabled) override { mainEnabled = enabled; }
    std::optional<std::string> RunOpenDialog(const std::string& title) override;

    std::string Cell(int column, int row) const;
    int GaugeProgress(Gauge gauge) const { return gauges[gauge == Gauge::Gauge1 ? 0 : 1]; }

    std::vector<std::string> messages;
    std::vector<std::string> memo;
    std::map<std::pair<int, int>, std::string> cells; // (column, row)
    int rowCount = InitialRowCount;
    int colCount = InitialColCount;
    std::map<int, int> colWidths;
    int gauges[2] = {0, 0};
    std::vector<GaugeMove> gaugeMoves;
    std::string edit1;
    bool mainEnabled = true;
    std::optional<std::string> dialogAnswer; // what the open dialog returns
    std::vector<std::string> dialogTitles;
};

} // namespace tarvelo
