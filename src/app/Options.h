#pragma once

#include "app/SecondaryForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvelo {

// "Настройки": edits the folder in which the open dialog starts and saves it to op.set.
class TForm2 : public SecondaryForm {
    Q_OBJECT

  public:
    explicit TForm2(TForm1& form1);

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;

  public slots:
    void Button1Click();
};

} // namespace tarvelo
