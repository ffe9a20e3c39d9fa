#pragma once

#include <QWidget>

class QPushButton;

namespace tarvelo {

class TForm1;

// A window shown over the main window, which stays disabled while it is up: the window's own
// button or its close button enables the main window again. Enter presses the window's button
// wherever the focus is, unless the focused control uses Enter itself; Escape closes the window
// as its close button does.
class SecondaryForm : public QWidget {
    Q_OBJECT

  public:
    explicit SecondaryForm(TForm1& form1) : form1_(form1) {}

    void ShowWindow();

  public slots:
    void FormClose();

  protected:
    // What the window's own button does after its work: enable the main window, hide this one.
    void BackToMain();
    // A resizable window that the window manager still knows as the main window's dialog (it is
    // told its transient parent, WM_TRANSIENT_FOR), and whose closing never ends the program.
    void BecomeResizableDialog();
    void SetDefaultButton(QPushButton* button);
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    TForm1& form1_;

  private:
    QPushButton* defaultButton_ = nullptr;
};

} // namespace tarvelo
