#pragma once

#include "app/SecondaryForm.h"

class QPlainTextEdit;
class QPushButton;

namespace tarvelo {

// "Help!!!": shows Help.txt of the current directory, read afresh each time it is opened.
class TForm4 : public SecondaryForm {
    Q_OBJECT

  public:
    explicit TForm4(TForm1& form1);

    // Replaces the memo by the lines of Help.txt; throws CommandError, keeping the memo, when
    // the file cannot be read.
    void LoadHelp();

    QPlainTextEdit* Memo1;
    QPushButton* Button1;

  public slots:
    void Button1Click();
};

} // namespace tarvelo
