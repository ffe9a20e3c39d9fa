#pragma once

#include <QWidget>

namespace tarvelo {

class TForm1;

// A window shown over the main window, which stays disabled while it is up: the window's own
// button or its close button enables the main window again.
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
    void closeEvent(QCloseEvent* event) override;

    TForm1& form1_;
};

} // namespace tarvelo
