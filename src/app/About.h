#pragma once

#include "app/SecondaryForm.h"
#include <QLabel>
#include <QUrl>

#include <functional>

class QPushButton;

namespace tarvelo {

// A label that acts as a link: hand cursor, and a click reports itself.
class TLinkLabel : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// "О программе": fixed text and two links, the web page and a mail to the project.
class TForm3 : public SecondaryForm {
    Q_OBJECT

  public:
    static constexpr const char* WebAddress = "https://tarvelo.example.org";
    static constexpr const char* MailAddress = "tarvelo@example.org";

    explicit TForm3(TForm1& form1);

    // The link that starts an e-mail to the project, its subject percent-encoded as UTF-8.
    static QUrl MailLink();

    // Hands a link to the desktop's default program; the result is not examined. Tests replace it.
    std::function<void(const QUrl&)> OpenLink;

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    TLinkLabel* Label6;
    TLinkLabel* Label7;
    QLabel* Label8;
    QPushButton* Button1;

  public slots:
    void Button1Click();
    void Label6Click();
    void Label7Click();
};

} // namespace tarvelo
