#pragma once

#include <QString>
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

    // Words before the percentage ("Значимость: 45 %"); empty: the percentage alone ("45%").
    void SetLabel(const QString& label);
    // Words shown instead of the percentage until the next label or progress ("Проверка
    // отменена"); empty: none.
    void SetNote(const QString& note);
    // What the gauge reads.
    QString Text() const;

    // How many times the gauge has painted itself; lets tests see the immediate repaint.
    int PaintCount() const { return paintCount_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int progress_ = 0;
    QString label_;
    QString note_;
    int paintCount_ = 0;
};

} // namespace tarvelo
