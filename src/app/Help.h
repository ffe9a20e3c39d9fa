#pragma once

#include "app/SecondaryForm.h"

#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace tarvelo {

// "Help!!!": shows Help.txt of the current directory, read afresh each time it is opened.
class TForm4 : public SecondaryForm {
    Q_OBJECT

  public:
    explicit TForm4(TForm1& form1);

    // Replaces the memo by the lines of Help.txt, or of the installed copy when the current
    // directory has none; throws CommandError, keeping the memo, when neither can be read.
    void LoadHelp();

    // Where the installed copy may be, first found first: beside the program's prefix, then the
    // system's data folders. Tests put their own in.
    QStringList InstalledHelp;

    QPlainTextEdit* Memo1;
    QPushButton* Button1;

  public slots:
    void Button1Click();
};

} // namespace tarvelo
