#pragma once

// Draws a ChartData with QPainter: on the window, into a PNG or an SVG file and onto the
// clipboard, always by the same code, so that what is saved is what is shown.

#include "charts/ChartData.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;

namespace tarvelo {

namespace chart_colours {
inline const QColor Background(255, 255, 255);
inline const QColor Grid(232, 232, 232);
inline const QColor Band(208, 230, 208);
inline const QColor WideBand(244, 238, 212);
inline const QColor Bar(96, 140, 190);
inline const QColor MarkedBar(222, 92, 38);
inline const QColor Measured(20, 70, 150);
inline const QColor Expected(80, 80, 80);
inline const QColor Mark(200, 20, 20);
inline const QColor Text(0, 0, 0);
inline const QColor Placeholder(90, 90, 90);
} // namespace chart_colours

// Where everything of a chart goes at one size: fonts grow with the picture, the plot takes
// what the title, legend, axes and note leave.
class ChartLayout {
  public:
    ChartLayout(const ChartData& chart, QSizeF size);

    QRectF Plot() const { return plot_; }
    // The pixel of the value (x, y).
    QPointF ToPixel(double x, double y) const;

    QFont TitleFont() const;
    QFont TextFont() const;

    QRectF title, legend, note, xAxisTitle, yAxisTitle;
    std::vector<double> xTicks, yTicks;
    int xDecimals = 0, yDecimals = 0;
    double fontPixels = 11;

  private:
    const ChartData& chart_;
    QRectF plot_;
};

void PaintChart(QPainter& painter, const ChartData& chart, QSizeF size);

// The chart as a picture of `size` pixels.
QImage RenderChart(const ChartData& chart, QSize size);
// The chart as an SVG document of `size` pixels.
QByteArray RenderChartSvg(const ChartData& chart, QSize size);

// Writes the chart to `path` as PNG or SVG by its extension (case ignored); false with a reason
// in `error` when the extension is neither or the file cannot be written.
bool SaveChart(const ChartData& chart, QSize size, const QString& path, QString* error);

} // namespace tarvelo
