#include "app/MessageBoxes.h"

#include <QEvent>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

namespace tarvelo {

namespace {

constexpr const char* BoxTitle = "Tarvelo";

} // namespace

std::unique_ptr<QMessageBox> MakeBox(BoxKind kind, const QString& text) {
    // No parent: the box is centred on the screen; on top of the application's windows as a
    // modal dialog, which the window manager keeps above them.
    auto box = std::make_unique<QMessageBox>(kind == BoxKind::Error ? QMessageBox::Critical
                                                                    : QMessageBox::NoIcon,
                                             QString::fromLatin1(BoxTitle), text, QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

bool ShowCentred::eventFilter(QObject* watched, QEvent* event) {
    auto* window = qobject_cast<QWidget*>(watched);
    // The box sets its final size while it is being shown, after the Show event; it cannot be
    // resized by the user.
    const bool placing = event->type() == QEvent::Show ||
                         (event->type() == QEvent::Resize && window && window->isVisible());
    if (window && placing) {
        const QScreen* screen = window->screen();
        if (screen) {
            QRect target(QPoint(0, 0), window->size().grownBy(frame_));
            target.moveCenter(screen->availableGeometry().center());
            // The client area's place: before the box is framed, Qt cannot tell a frame
            // position from it.
            window->setGeometry(
                QRect(target.topLeft(), window->size()).translated(frame_.left(), frame_.top()));
        }
    }
    return false;
}

} // namespace tarvelo
