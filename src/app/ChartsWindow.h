#pragma once

// "Графики": the chart of the last command against what chance gives, and any other chart the
// loaded file and the analyses since give. Not modal: it stays up beside the main window and
// follows each command that ends there.

#include "app/ChartPainter.h"
#include "charts/ChartData.h"

#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace tarvelo {

class TForm1;

// Paints one chart over its whole area.
class ChartView : public QWidget {
    Q_OBJECT

  public:
    explicit ChartView(QWidget* parent = nullptr);

    void SetChart(ChartData chart);
    const ChartData& Chart() const { return chart_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ChartData chart_;
};

class ChartsWindow : public QWidget {
    Q_OBJECT

  public:
    static constexpr int MinimumWidth = 560;
    static constexpr int MinimumHeight = 400;

    // Adds "Графики" to the main window's "Проверка" menu.
    explicit ChartsWindow(TForm1& form1);
    ~ChartsWindow() override;

    // Shows the window with the chart of the last command: where the user left it last time
    // (kept with QSettings), else beside the main window where the screen has room for it, else
    // cascaded over it.
    void ShowWindow();

    // The chart shown, and the charts the chooser offers.
    ChartKind Current() const;
    std::vector<ChartKind> Offered() const;
    const ChartData& Chart() const;
    // Switches to a chart the chooser offers.
    void Choose(ChartKind kind);

    // Writes the chart as PNG or SVG by the extension, at `size` or else the size it is shown;
    // an error box when that fails.
    bool SaveTo(const QString& path, std::optional<QSize> size = std::nullopt);
    // Puts the chart on the clipboard as a picture and as SVG.
    void CopyToClipboard();

    // The file name "Сохранить…" suggests: the chart and the draws file it was drawn from.
    QString SuggestedName() const;

    // The save dialog: given the suggested path, the path chosen (nothing: cancelled). Empty:
    // the real dialog. Tests put their own in.
    std::function<std::optional<QString>(const QString& suggested)> SaveDialog;
    // The size of a PNG picture: given the size shown, the size chosen (nothing: cancelled).
    // Empty: the real dialog. Tests put their own in.
    std::function<std::optional<QSize>(QSize shown)> PngSizeDialog;

    QComboBox* Chooser;
    ChartView* View;
    QPushButton* SaveButton;
    QPushButton* CopyButton;
    QLabel* Status; // what "Сохранить…" or "Копировать" did, for a few seconds

  public slots:
    // Shows the chart that fits the last command (when the window is up; else on showing).
    void Follow();
    void SaveClick();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // Coming to the front, the window catches up with a change it was not told of.
    bool event(QEvent* event) override;

  private:
    void Show(ChartKind kind);
    QSize PictureSize() const;
    void Place();
    void SaveGeometry() const;
    void Say(const QString& text);

    TForm1& form1_;
    std::uint64_t followed_ = 0; // the revision of the state the chart shows
    bool placed_ = false;
    bool filling_ = false; // the chooser is being refilled: its changes are not the user's
    QTimer statusTimer_;
};

} // namespace tarvelo
