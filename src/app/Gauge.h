#pragma once

#include <QWidget>

namespace tarvelo {

// A horizontal progress gauge over 0..100: a blue bar on white with the percentage in the middle.
// Commands move it while they keep the event loop busy, so every change paints at once.
class TGauge : public QWidget {
    Q_OBJECT

  public:
    explicit TGauge(QWidget* parent = nullptr);

    int Progress() const { return progress_; }
    void SetProgress(int progress);
    void AddProgress(int amount);

    // How many times the gauge has painted itself; lets tests see the immediate repaint.
    int PaintCount() const { return paintCount_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int progress_ = 0;
    int paintCount_ = 0;
};

} // namespace tarvelo
