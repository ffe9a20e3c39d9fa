#include "app/ChartPainter.h"

#include "app/Fonts.h"
#include "app/Unit1_copy.h"
#include "base/CommandError.h"
#include "textio/TextFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>

namespace tarvelo {

namespace {

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// Wrapped text never gets taller than this many lines of room.
constexpr double TallText = 1000;

double WrappedHeight(const QFont& font, double width, const QString& text) {
    if (text.isEmpty())
        return 0;
    return QFontMetricsF(font)
        .boundingRect(QRectF(0, 0, width, TallText), Qt::TextWordWrap, text)
        .height();
}

int Decimals(const std::vector<double>& ticks, bool integer) {
    if (integer || ticks.size() < 2)
        return 0;
    const double step = ticks[1] - ticks[0];
    return step >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
}

QString TickLabel(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

double LabelsWidth(const QFont& font, const std::vector<double>& ticks, int decimals) {
    const QFontMetricsF metrics(font);
    double width = 0;
    for (const double tick : ticks)
        width = std::max(width, metrics.horizontalAdvance(TickLabel(tick, decimals)));
    return width;
}

struct LegendEntry {
    enum Symbol { Box, Line, Dot, Vertical } symbol;
    QColor colour;
    bool dashed;
    QString text;
};

std::vector<LegendEntry> LegendOf(const ChartData& chart) {
    std::vector<LegendEntry> entries;
    if (!chart.Bars.Items.empty() && !chart.Bars.Legend.empty())
        entries.push_back({LegendEntry::Box, chart_colours::Bar, false, Text(chart.Bars.Legend)});
    if (!chart.Bars.Items.empty() && !chart.Bars.MarkedLegend.empty())
        entries.push_back(
            {LegendEntry::Box, chart_colours::MarkedBar, false, Text(chart.Bars.MarkedLegend)});
    for (const ChartBand& band : chart.Bands)
        if (!band.Legend.empty())
            entries.push_back({LegendEntry::Box,
                               band.Wide ? chart_colours::WideBand : chart_colours::Band, false,
                               Text(band.Legend)});
    for (const ChartLine& line : chart.Lines) {
        const bool expected = line.Role == LineRole::Expected;
        if (!line.Legend.empty())
            entries.push_back({LegendEntry::Line,
                               expected ? chart_colours::Expected : chart_colours::Measured,
                               expected, Text(line.Legend)});
    }
    for (const ChartMark& mark : chart.Marks) {
        const bool expected = mark.Role == LineRole::Expected;
        entries.push_back({mark.Vertical ? LegendEntry::Vertical : LegendEntry::Dot,
                           expected ? chart_colours::Expected : chart_colours::Mark, expected,
                           Text(mark.Label)});
    }
    return entries;
}

// The legend flows in rows like words: the width of one entry.
struct LegendMetrics {
    double swatch, gap, spacing, row;
    explicit LegendMetrics(double f)
        : swatch(1.6 * f), gap(0.4 * f), spacing(1.2 * f), row(1.5 * f) {}
    double Width(const QFont& font, const LegendEntry& entry) const {
        return swatch + gap + QFontMetricsF(font).horizontalAdvance(entry.text);
    }
};

// Calls place(entry, x, y) for each entry at its place in a legend `width` wide; returns its
// height.
template <typename Place>
double FlowLegend(const std::vector<LegendEntry>& entries, const QFont& font, double f,
                  double width, Place place) {
    if (entries.empty())
        return 0;
    const LegendMetrics metrics(f);
    double x = 0, y = 0;
    for (const LegendEntry& entry : entries) {
        const double w = metrics.Width(font, entry);
        if (x > 0 && x + w > width) {
            x = 0;
            y += metrics.row;
        }
        place(entry, x, y);
        x += w + metrics.spacing;
    }
    return y + metrics.row;
}

// Two pixels at least: a thinner line covers no pixel fully, and reads faint.
double LineWidth(double f) {
    return std::max(2.0, f / 6);
}

QPen LinePen(LineRole role, const QColor& measured, double f) {
    QPen pen(role == LineRole::Expected ? chart_colours::Expected : measured);
    pen.setWidthF(role == LineRole::Expected ? LineWidth(f) * 0.8 : LineWidth(f));
    if (role == LineRole::Expected)
        pen.setStyle(Qt::DashLine);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

} // namespace

ChartLayout::ChartLayout(const ChartData& chart, QSizeF size) : chart_(chart) {
    const double w = size.width();
    const double h = size.height();
    fontPixels = std::clamp(std::round(std::min(w / 55, h / 36)), 11.0, 20.0);
    const double f = fontPixels;
    const double margin = 0.8 * f;
    const double contentWidth = std::max(1.0, w - 2 * margin);

    const double titleHeight = WrappedHeight(TitleFont(), contentWidth, Text(chart.Title));
    title = QRectF(margin, margin, contentWidth, titleHeight);
    const double legendHeight =
        FlowLegend(LegendOf(chart), TextFont(), f, contentWidth, [](auto&&...) {});
    legend = QRectF(margin, title.bottom() + 0.4 * f, contentWidth, legendHeight);
    const double noteHeight = WrappedHeight(TextFont(), contentWidth, Text(chart.Note));
    note = QRectF(margin, h - margin - noteHeight, contentWidth, noteHeight);

    const double lineHeight = QFontMetricsF(TextFont()).height();
    const double xAxisArea = 0.4 * f + lineHeight * 2 + 0.3 * f;
    const double top = legend.bottom() + 0.8 * f;
    const double bottom = note.top() - (noteHeight > 0 ? 0.5 * f : 0) - xAxisArea;
    const double plotHeight = std::max(10.0, bottom - top);

    const ChartAxis& xAxis = chart.XAxis;
    const ChartAxis& yAxis = chart.YAxis;
    yTicks = NiceTicks(yAxis.Min, yAxis.Max, std::max(2, static_cast<int>(plotHeight / (2.4 * f))),
                       yAxis.Integer);
    yDecimals = Decimals(yTicks, yAxis.Integer);
    const double yLabels = LabelsWidth(TextFont(), yTicks, yDecimals);
    const double left = margin + lineHeight + 0.4 * f + yLabels + 0.5 * f;
    // Half of the widest x label may stand out on the right of the plot.
    const double xLabelGuess = LabelsWidth(TextFont(), {xAxis.Min, xAxis.Max}, 2);
    const double right = w - margin - xLabelGuess / 2;
    const double plotWidth = std::max(10.0, right - left);
    xTicks = NiceTicks(xAxis.Min, xAxis.Max,
                       std::max(2, static_cast<int>(plotWidth / (xLabelGuess + 1.5 * f))),
                       xAxis.Integer);
    xDecimals = Decimals(xTicks, xAxis.Integer);

    plot_ = QRectF(left, top, plotWidth, plotHeight);
    xAxisTitle =
        QRectF(left, plot_.bottom() + 0.4 * f + lineHeight + 0.3 * f, plotWidth, lineHeight);
    yAxisTitle = QRectF(margin, top, lineHeight, plotHeight);
}

QFont ChartLayout::TitleFont() const {
    QFont font = ArialFont(static_cast<int>(fontPixels) + 2);
    font.setBold(true);
    return font;
}

QFont ChartLayout::TextFont() const {
    return ArialFont(static_cast<int>(fontPixels));
}

QPointF ChartLayout::ToPixel(double x, double y) const {
    const ChartAxis& xAxis = chart_.XAxis;
    const ChartAxis& yAxis = chart_.YAxis;
    const double xSpan = xAxis.Max > xAxis.Min ? xAxis.Max - xAxis.Min : 1;
    const double ySpan = yAxis.Max > yAxis.Min ? yAxis.Max - yAxis.Min : 1;
    return {plot_.left() + (x - xAxis.Min) / xSpan * plot_.width(),
            plot_.bottom() - (y - yAxis.Min) / ySpan * plot_.height()};
}

namespace {

void PaintPlaceholder(QPainter& painter, const ChartData& chart, QSizeF size) {
    const double f =
        std::clamp(std::round(std::min(size.width() / 40, size.height() / 28)), 12.0, 22.0);
    painter.setFont(ArialFont(static_cast<int>(f)));
    painter.setPen(chart_colours::Placeholder);
    painter.drawText(QRectF(QPointF(0, 0), size).adjusted(2 * f, 2 * f, -2 * f, -2 * f),
                     Qt::AlignCenter | Qt::TextWordWrap, Text(chart.Placeholder));
}

void PaintGrid(QPainter& painter, const ChartLayout& layout) {
    const QRectF plot = layout.Plot();
    painter.setPen(QPen(chart_colours::Grid, 1));
    for (const double tick : layout.yTicks) {
        const double y = layout.ToPixel(0, tick).y();
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    }
}

void PaintBands(QPainter& painter, const ChartData& chart, const ChartLayout& layout) {
    for (const ChartBand& band : chart.Bands) {
        QPolygonF upper, lower;
        const bool steps = band.Steps || band.X.size() == 1;
        for (size_t i = 0; i < band.X.size(); ++i) {
            if (steps) {
                upper << layout.ToPixel(band.X[i] - 0.5, band.High[i])
                      << layout.ToPixel(band.X[i] + 0.5, band.High[i]);
                lower << layout.ToPixel(band.X[i] - 0.5, band.Low[i])
                      << layout.ToPixel(band.X[i] + 0.5, band.Low[i]);
            } else {
                upper << layout.ToPixel(band.X[i], band.High[i]);
                lower << layout.ToPixel(band.X[i], band.Low[i]);
            }
        }
        std::reverse(lower.begin(), lower.end());
        painter.setPen(Qt::NoPen);
        painter.setBrush(band.Wide ? chart_colours::WideBand : chart_colours::Band);
        painter.drawPolygon(upper + lower);
    }
}

void PaintBars(QPainter& painter, const ChartData& chart, const ChartLayout& layout) {
    const double f = layout.fontPixels;
    const double xUnit = layout.ToPixel(1, 0).x() - layout.ToPixel(0, 0).x();
    const double barWidth = std::max(1.0, chart.Bars.Width * xUnit);
    for (const ChartBar& bar : chart.Bars.Items) {
        QPointF top = layout.ToPixel(bar.X, bar.Y);
        const QPointF base = layout.ToPixel(bar.X, 0);
        // A sliver as high as a thin line: 0 is read as a value, not as a gap in the data.
        if (chart.Bars.ZeroShown)
            top.setY(std::min(top.y(), base.y() - std::max(2.0, f / 6)));
        painter.fillRect(QRectF(QPointF(top.x() - barWidth / 2, top.y()),
                                QPointF(top.x() + barWidth / 2, base.y())),
                         bar.Marked ? chart_colours::MarkedBar : chart_colours::Bar);
    }
}

void PaintLines(QPainter& painter, const ChartData& chart, const ChartLayout& layout) {
    const double f = layout.fontPixels;
    painter.setBrush(Qt::NoBrush);
    for (const ChartLine& line : chart.Lines) {
        painter.setPen(LinePen(line.Role, chart_colours::Measured, f));
        QPolygonF points;
        for (const ChartPoint& point : line.Points)
            points << layout.ToPixel(point.X, point.Y);
        if (points.size() == 1)
            painter.drawEllipse(points.front(), LineWidth(f), LineWidth(f));
        else
            painter.drawPolyline(points);
    }
}

void PaintMarks(QPainter& painter, const ChartData& chart, const ChartLayout& layout) {
    const QRectF plot = layout.Plot();
    const double f = layout.fontPixels;
    for (const ChartMark& mark : chart.Marks) {
        painter.setPen(LinePen(mark.Role, chart_colours::Mark, f));
        if (mark.Vertical) {
            const double x = layout.ToPixel(mark.X, 0).x();
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        } else {
            painter.setBrush(chart_colours::Mark);
            painter.drawEllipse(layout.ToPixel(mark.X, mark.Y), 0.4 * f, 0.4 * f);
            painter.setBrush(Qt::NoBrush);
        }
    }
}

// The axes, their ticks, the ticks' labels and the axes' titles.
void PaintAxes(QPainter& painter, const ChartData& chart, const ChartLayout& layout) {
    const QRectF plot = layout.Plot();
    const double f = layout.fontPixels;
    painter.setFont(layout.TextFont());
    painter.setPen(QPen(chart_colours::Text, 1));
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    const QFontMetricsF metrics(layout.TextFont());
    const double tick = 0.4 * f;
    for (const double value : layout.yTicks) {
        const double y = layout.ToPixel(0, value).y();
        painter.drawLine(QPointF(plot.left() - tick, y), QPointF(plot.left(), y));
        const QString label = TickLabel(value, layout.yDecimals);
        painter.drawText(QRectF(plot.left() - tick - 0.2 * f - 100 * f, y - metrics.height() / 2,
                                100 * f, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
    for (const double value : layout.xTicks) {
        const double x = layout.ToPixel(value, 0).x();
        painter.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + tick));
        painter.drawText(QRectF(x - 50 * f, plot.bottom() + tick, 100 * f, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, TickLabel(value, layout.xDecimals));
    }
    painter.drawText(layout.xAxisTitle, Qt::AlignHCenter | Qt::AlignTop, Text(chart.XAxis.Title));
    painter.save();
    painter.translate(layout.yAxisTitle.center());
    painter.rotate(-90);
    painter.drawText(QRectF(-layout.yAxisTitle.height() / 2, -layout.yAxisTitle.width() / 2,
                            layout.yAxisTitle.height(), layout.yAxisTitle.width()),
                     Qt::AlignCenter, Text(chart.YAxis.Title));
    painter.restore();
}

// The title above and the note below, in the pen the axes left.
void PaintTexts(QPainter& painter, const ChartData& chart, const ChartLayout& layout) {
    painter.setFont(layout.TitleFont());
    painter.drawText(layout.title, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     Text(chart.Title));
    painter.setFont(layout.TextFont());
    painter.drawText(layout.note, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                     Text(chart.Note));
}

void PaintLegendSwatch(QPainter& painter, const LegendEntry& entry, const QRectF& swatch,
                       double f) {
    const QPointF centre = swatch.center();
    switch (entry.symbol) {
    case LegendEntry::Box:
        painter.fillRect(QRectF(centre.x() - 0.5 * f, centre.y() - 0.45 * f, f, 0.9 * f),
                         entry.colour);
        break;
    case LegendEntry::Line: {
        QPen pen = LinePen(entry.dashed ? LineRole::Expected : LineRole::Measured, entry.colour, f);
        painter.setPen(pen);
        painter.drawLine(QPointF(swatch.left(), centre.y()), QPointF(swatch.right(), centre.y()));
        break;
    }
    case LegendEntry::Dot:
        painter.setPen(Qt::NoPen);
        painter.setBrush(entry.colour);
        painter.drawEllipse(centre, 0.4 * f, 0.4 * f);
        painter.setBrush(Qt::NoBrush);
        break;
    case LegendEntry::Vertical:
        painter.setPen(
            LinePen(entry.dashed ? LineRole::Expected : LineRole::Measured, entry.colour, f));
        painter.drawLine(QPointF(centre.x(), swatch.top() + 0.1 * f),
                         QPointF(centre.x(), swatch.bottom() - 0.1 * f));
        break;
    }
}

void PaintLegend(QPainter& painter, const ChartData& chart, const ChartLayout& layout) {
    const double f = layout.fontPixels;
    const LegendMetrics legend(f);
    const QPointF origin = layout.legend.topLeft();
    FlowLegend(LegendOf(chart), layout.TextFont(), f, layout.legend.width(),
               [&](const LegendEntry& entry, double x, double y) {
                   const QRectF swatch(origin.x() + x, origin.y() + y, legend.swatch, legend.row);
                   PaintLegendSwatch(painter, entry, swatch, f);
                   painter.setPen(chart_colours::Text);
                   painter.drawText(
                       QRectF(swatch.right() + legend.gap, swatch.top(), 100 * f, legend.row),
                       Qt::AlignLeft | Qt::AlignVCenter, entry.text);
               });
}

} // namespace

void PaintChart(QPainter& painter, const ChartData& chart, QSizeF size) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(QRectF(QPointF(0, 0), size), chart_colours::Background);
    if (!chart.Placeholder.empty()) {
        PaintPlaceholder(painter, chart, size);
        painter.restore();
        return;
    }
    const ChartLayout layout(chart, size);
    PaintGrid(painter, layout);
    // Bands, bars and lines stay inside the plot; a mark at its edge shows whole.
    painter.setClipRect(layout.Plot());
    PaintBands(painter, chart, layout);
    PaintBars(painter, chart, layout);
    PaintLines(painter, chart, layout);
    painter.setClipping(false);
    PaintMarks(painter, chart, layout);
    PaintAxes(painter, chart, layout);
    PaintTexts(painter, chart, layout);
    PaintLegend(painter, chart, layout);
    painter.restore();
}

QImage RenderChart(const ChartData& chart, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(chart_colours::Background);
    QPainter painter(&image);
    PaintChart(painter, chart, size);
    painter.end();
    return image;
}

QByteArray RenderChartSvg(const ChartData& chart, QSize size) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    // The document's size is written in millimetres: at 96 dots per inch, the CSS pixel, a
    // browser or drawing program shows it at the pixels of the picture.
    generator.setResolution(96);
    generator.setTitle(Text(chart.Placeholder.empty() ? chart.Title : chart.Placeholder));
    QPainter painter(&generator);
    PaintChart(painter, chart, size);
    painter.end();
    return buffer.data();
}

bool SaveChart(const ChartData& chart, QSize size, const QString& path, QString* error) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("png") && suffix != QLatin1String("svg")) {
        *error = QStringLiteral("Сохранить график можно только в файл .png или .svg.");
        return false;
    }
    QByteArray bytes;
    if (suffix == QLatin1String("png")) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        RenderChart(chart, size).save(&buffer, "PNG");
    } else {
        bytes = RenderChartSvg(chart, size);
    }
    // Written as every file of the program is: whole or not at all, never through a link or onto
    // a device.
    try {
        ReplaceFileAtPath(path.toStdString(), std::string_view(bytes.constData(), bytes.size()));
    } catch (const CommandError& failure) {
        *error = QString::fromStdString(failure.what());
        return false;
    }
    return true;
}

} // namespace tarvelo
