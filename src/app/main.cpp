// tarvelo: the desktop program.
#include "app/About.h"
#include "app/Help.h"
#include "app/Options.h"
#include "app/Translations.h"
#include "app/Unit1_copy.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Tarvelo"));
    // The menu entry and its icon, installed as tarvelo.desktop and the theme icon "tarvelo".
    application.setDesktopFileName(QStringLiteral("tarvelo"));
    application.setWindowIcon(QIcon::fromTheme(QStringLiteral("tarvelo")));
    tarvelo::InstallQtTranslation();

    // Creating the main window reads op.set from the start directory (FormCreate); the
    // secondary windows follow, hidden, in this order.
    tarvelo::TForm1 form1;
    tarvelo::TForm3 form3(form1);
    tarvelo::TForm4 form4(form1);
    tarvelo::TForm2 form2(form1);
    form1.Attach(form2, form3, form4);

    form1.show();
    return application.exec();
}
