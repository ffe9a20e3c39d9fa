// tarvelo: the desktop program.
#include "app/ProgramWindows.h"
#include "app/Translations.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Tarvelo"));
    // The menu entry and its icon, installed as tarvelo.desktop and the theme icon "tarvelo".
    application.setDesktopFileName(QStringLiteral("tarvelo"));
    application.setWindowIcon(QIcon::fromTheme(QStringLiteral("tarvelo")));
    tarvelo::InstallQtTranslation();

    tarvelo::ProgramWindows windows;
    windows.Form1.show();
    return application.exec();
}
