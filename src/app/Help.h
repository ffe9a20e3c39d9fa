#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace tarvelo {

class TForm1;

// "Help!!!": shows Help.txt of the current directory, read afresh each time it is opened.
class TForm4 : public QWidget {
    Q_OBJECT

public:
    explicit TForm4(TForm1& form1);

    // Replaces the memo by the lines of Help.txt; throws CommandError, keeping the memo, when
    // the file cannot be read.
    void LoadHelp();
    void ShowWindow();

    QPlainTextEdit* Memo1;
    QPushButton* Button1;

public slots:
    void Button1Click();
    void FormClose();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TForm1& form1_;
};

} // namespace tarvelo
