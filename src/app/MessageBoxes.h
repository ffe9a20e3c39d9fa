#pragma once

// The main window's modal boxes: the message and error boxes and the way a box is centred.

#include <QMargins>
#include <QObject>
#include <QString>

#include <memory>

class QMessageBox;

namespace tarvelo {

// The real message boxes: `text` with one OK button, an error icon for errors and none for
// messages. Built apart from showing so that their look can be checked.
enum class BoxKind { Message, Error };
std::unique_ptr<QMessageBox> MakeBox(BoxKind kind, const QString& text);

// Moves a window, whenever it shows or takes a new size, so that its frame (given by its
// margins around the client area) is centred on the screen.
class ShowCentred : public QObject {
  public:
    explicit ShowCentred(QMargins frame) : frame_(frame) {}

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QMargins frame_;
};

} // namespace tarvelo
