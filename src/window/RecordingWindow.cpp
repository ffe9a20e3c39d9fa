#include "window/RecordingWindow.h"

#include "textio/TextFile.h"

#include <algorithm>

namespace tarvelo {

RecordingWindow::RecordingWindow() : memo(InitialMemoLines), colWidths{{0, 45}, {1, 89}, {2, 74}} {}

void RecordingWindow::MemoBlankLine(int index) {
    if (index >= 0 && static_cast<size_t>(index) < memo.size())
        memo[static_cast<size_t>(index)].clear();
}

void RecordingWindow::MemoLoadFromFile(const std::string& name) {
    memo = LoadMemoLines(name);
}

void RecordingWindow::GridSetCell(int column, int row, const std::string& text) {
    if (text.empty())
        cells.erase({column, row});
    else
        cells[{column, row}] = text;
}

std::string RecordingWindow::Cell(int column, int row) const {
    const auto it = cells.find({column, row});
    return it == cells.end() ? std::string() : it->second;
}

void RecordingWindow::GaugeSetProgress(Gauge gauge, int progress) {
    int& value = gauges[gauge == Gauge::Gauge1 ? 0 : 1];
    value = std::clamp(progress, 0, 100);
    gaugeMoves.push_back({gauge, false, progress, value});
}

void RecordingWindow::GaugeAddProgress(Gauge gauge, int amount) {
    int& value = gauges[gauge == Gauge::Gauge1 ? 0 : 1];
    value = std::clamp(value + amount, 0, 100);
    gaugeMoves.push_back({gauge, true, amount, value});
}

std::optional<std::string> RecordingWindow::RunOpenDialog(const std::string& title) {
    dialogTitles.push_back(title);
    return dialogAnswer;
}

} // namespace tarvelo
