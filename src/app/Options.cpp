#include "app/Options.h"

#include "app/Fonts.h"
#include "app/Unit1_copy.h"
#include "textio/SettingsFile.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tarvelo {

TForm2::TForm2(TForm1& form1) : SecondaryForm(form1) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Настройки"));
    // A dialog, not a plain window, so that the window manager learns its transient parent and
    // keeps it above the main window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(SansSerifFont(11));
    setFixedSize(342, 103);
    move(260, 249);

    Label1 = new QLabel(QStringLiteral("Введите путь к Вашей рабочей директории:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(SansSerifFont(13, true));
    Label1->setGeometry(8, 8, 328, 16);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(120, 64, 75, 25);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(8, 32, 321, 21);

    QWidget::setTabOrder(Button1, Edit1);
    SetDefaultButton(Button1);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
}

void TForm2::Button1Click() {
    const QString folder = Edit1->text();
    // On a failure the window stays up with the main window disabled, so the user can retry.
    const bool saved = form1_.Guarded([&] { WriteSettingsFolder(folder.toStdString()); });
    if (!saved)
        return;
    form1_.SetInitialDir(folder);
    BackToMain();
}

} // namespace tarvelo
