#pragma once

// Where the program's own windows go on the screen.

#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

namespace tarvelo {

// The margins of `window`'s frame; before the window manager has framed it, those of `framed`,
// which it will be framed alike.
QMargins FrameMargins(const QWidget& window, const QWidget& framed);

// Moves and, where it must, shrinks `window` (its frame being `frame`) so that it lies wholly
// within the screen's available area, down to `minimum` in size: a place remembered on a larger
// or another screen leaves no button out of reach.
void KeepOnScreen(QWidget& window, const QScreen& screen, QMargins frame, QSize minimum);

// The key under which a window's place on `screen` is kept: one per screen size, so that a
// laptop's screen and a monitor each keep their own.
QString ScreenKey(const QString& prefix, const QScreen& screen);

} // namespace tarvelo
