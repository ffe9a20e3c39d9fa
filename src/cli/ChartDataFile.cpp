#include "cli/ChartDataFile.h"

#include <map>
#include <vector>

namespace tarvelo {

std::string ChartTable(const ChartData& chart) {
    if (!chart.Placeholder.empty())
        return "# " + chart.Placeholder + "\n";
    std::string text = "# " + chart.Title + "\n";
    if (!chart.Note.empty())
        text += "# " + chart.Note + "\n";

    // Column by column, each a map from X to its cell; the rows are every X any column has.
    std::vector<std::string> header{chart.XAxis.Title};
    std::vector<std::map<double, std::string>> columns;
    const auto column = [&](const std::string& title) -> std::map<double, std::string>& {
        header.push_back(title);
        return columns.emplace_back();
    };
    if (!chart.Bars.Items.empty()) {
        auto& bars = column(chart.Bars.Legend);
        for (const ChartBar& bar : chart.Bars.Items)
            bars[bar.X] = FormatChartNumber(bar.Y);
        if (!chart.Bars.MarkedLegend.empty()) {
            auto& marked = column(chart.Bars.MarkedLegend);
            for (const ChartBar& bar : chart.Bars.Items)
                marked[bar.X] = bar.Marked ? "1" : "0";
        }
    }
    for (const ChartLine& line : chart.Lines) {
        auto& cells = column(line.Legend);
        for (const ChartPoint& point : line.Points)
            cells[point.X] = FormatChartNumber(point.Y);
    }
    for (const ChartBand& band : chart.Bands) {
        auto& low = column(band.Legend + " (низ)");
        for (size_t i = 0; i < band.X.size(); ++i)
            low[band.X[i]] = FormatChartNumber(band.Low[i]);
        auto& high = column(band.Legend + " (верх)");
        for (size_t i = 0; i < band.X.size(); ++i)
            high[band.X[i]] = FormatChartNumber(band.High[i]);
    }

    std::map<double, std::vector<std::string>> rows;
    for (size_t c = 0; c < columns.size(); ++c)
        for (const auto& [x, cell] : columns[c]) {
            auto& row = rows[x];
            row.resize(columns.size());
            row[c] = cell;
        }
    for (size_t c = 0; c < header.size(); ++c)
        text += (c > 0 ? "\t" : "") + header[c];
    text += "\n";
    for (const auto& [x, cells] : rows) {
        text += FormatChartNumber(x);
        for (const std::string& cell : cells)
            text += "\t" + cell;
        text += "\n";
    }
    for (const ChartMark& mark : chart.Marks)
        text += "# " + mark.Label + "\t" + FormatChartNumber(mark.X) +
                (mark.Vertical ? "" : "\t" + FormatChartNumber(mark.Y)) + "\n";
    if (!chart.Recount.Title.empty()) {
        text += "# " + chart.Recount.Title + "\n";
        for (const std::vector<std::int64_t>& row : chart.Recount.Rows) {
            for (size_t i = 0; i < row.size(); ++i)
                text += (i > 0 ? "\t" : "") + std::to_string(row[i]);
            text += "\n";
        }
    }
    return text;
}

std::string ChartOfLastCommand(const AppState& state) {
    return ChartTable(BuildChart(state, FittingChart(state)));
}

} // namespace tarvelo
