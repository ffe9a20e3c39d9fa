#include "app/Placement.h"

#include <QScreen>
#include <QString>
#include <QWidget>

#include <algorithm>

namespace tarvelo {

QMargins FrameMargins(const QWidget& window, const QWidget& framed) {
    const QWidget& from = window.isVisible() ? window : framed;
    const QRect frame = from.frameGeometry();
    const QRect client = from.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

void KeepOnScreen(QWidget& window, const QScreen& screen, QMargins frame, QSize minimum) {
    const QRect room = screen.availableGeometry();
    const int roomWidth = room.width() - frame.left() - frame.right();
    const int roomHeight = room.height() - frame.top() - frame.bottom();
    const int width = std::max(std::min(window.width(), roomWidth), minimum.width());
    const int height = std::max(std::min(window.height(), roomHeight), minimum.height());
    if (width != window.width() || height != window.height())
        window.resize(width, height);
    // A top-level window's position is its frame's.
    const int frameWidth = width + frame.left() + frame.right();
    const int frameHeight = height + frame.top() + frame.bottom();
    const int x =
        std::clamp(window.x(), room.left(), std::max(room.left(), room.right() + 1 - frameWidth));
    const int y =
        std::clamp(window.y(), room.top(), std::max(room.top(), room.bottom() + 1 - frameHeight));
    if (x != window.x() || y != window.y())
        window.move(x, y);
}

QString ScreenKey(const QString& prefix, const QScreen& screen) {
    const QSize size = screen.size();
    return prefix + QStringLiteral("/%1x%2").arg(size.width()).arg(size.height());
}

} // namespace tarvelo
