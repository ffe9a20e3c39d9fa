#include "app/Help.h"

#include "app/Fonts.h"
#include "app/Unit1_copy.h"
#include "textio/TextFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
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
    InstalledHelp << QCoreApplication::applicationDirPath() +
                         QStringLiteral("/../share/tarvelo/Help.txt");
    InstalledHelp += QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                               QStringLiteral("tarvelo/Help.txt"));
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
    // The current directory's Help.txt comes first, as it always has; only where there is none
    // (a program started from its menu entry) does the installed copy stand in.
    std::string name = "Help.txt";
    if (!QFileInfo::exists(QString::fromStdString(name)))
        for (const QString& installed : InstalledHelp)
            if (QFileInfo(installed).isFile()) {
                name = installed.toStdString();
                break;
            }
    QStringList lines;
    for (const std::string& line : LoadMemoLines(name))
        lines.append(QString::fromStdString(line));
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
}

void TForm4::Button1Click() {
    BackToMain();
}

} // namespace tarvelo
