#include "app/Gauge.h"

#include <QPainter>

#include <algorithm>

namespace tarvelo {

TGauge::TGauge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
}

void TGauge::SetProgress(int progress) {
    const int value = std::clamp(progress, 0, 100);
    if (value == progress_ && note_.isEmpty())
        return;
    progress_ = value;
    note_.clear();
    // update() would wait for the event loop, which a running command does not return to.
    repaint();
}

void TGauge::AddProgress(int amount) {
    const long long sum = static_cast<long long>(progress_) + amount;
    SetProgress(static_cast<int>(std::clamp<long long>(sum, 0, 100)));
}

void TGauge::SetLabel(const QString& label) {
    if (label == label_ && note_.isEmpty())
        return;
    label_ = label;
    note_.clear();
    repaint();
}

void TGauge::SetNote(const QString& note) {
    note_ = note;
    repaint();
}

QString TGauge::Text() const {
    if (!note_.isEmpty())
        return note_;
    if (!label_.isEmpty())
        return label_ + QStringLiteral(": %1 %").arg(progress_);
    return QString::number(progress_) + QLatin1Char('%');
}

void TGauge::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter painter(this);
    const QRect frame = rect();
    painter.fillRect(frame, Qt::white);
    painter.setPen(Qt::black);
    painter.drawRect(frame.adjusted(0, 0, -1, -1));

    const QRect inside = frame.adjusted(1, 1, -1, -1);
    const QRect bar(inside.left(), inside.top(), inside.width() * progress_ / 100, inside.height());
    painter.fillRect(bar, Qt::blue);

    // The text is black over the white part and white over the bar, so it reads on both.
    const QString text = Text();
    painter.setFont(font());
    painter.setClipRect(inside);
    painter.drawText(inside, Qt::AlignCenter, text);
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(inside, Qt::AlignCenter, text);
}

} // namespace tarvelo
