#include "app/Help.h"

#include "app/Fonts.h"
#include "app/Unit1_copy.h"
#include "textio/TextFile.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

namespace tarvelo {

TForm4::TForm4(TForm1& form1) : SecondaryForm(form1) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Help!!!"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(SansSerifFont(10));
    setFixedSize(393, 284);
    move(201, 126);

    Button1 = new QPushButton(QStringLiteral("Назад"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setFont(SansSerifFont(11, true));
    Button1->setGeometry(93, 254, 183, 20);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(4, 7, 384, 241);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);

    QWidget::setTabOrder(Button1, Memo1);
    SetDefaultButton(Button1);
    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
}

void TForm4::LoadHelp() {
    QStringList lines;
    for (const std::string& line : LoadMemoLines("Help.txt"))
        lines.append(QString::fromStdString(line));
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm4::Button1Click() {
    BackToMain();
}

} // namespace tarvelo
