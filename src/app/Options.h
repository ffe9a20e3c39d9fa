#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tarvelo {

class TForm1;

// "Настройки": edits the folder in which the open dialog starts and saves it to op.set.
class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(TForm1& form1);

    void ShowWindow();

    QLabel* Label1;
    QLineEdit* Edit1;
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
