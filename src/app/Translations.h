#pragma once

#include <QLibraryInfo>
#include <QString>

class QTranslator;

namespace tarvelo {

// Makes Qt's own dialogs and buttons (the open dialog, the boxes' buttons) speak Russian, as the
// rest of the program does, whatever the user's locale: installs Qt's Russian translation from
// `folder` into the running application. Returns the installed translator, owned by the
// application, or nullptr when the translation is missing there; Qt then stays in English.
QTranslator*
InstallQtTranslation(const QString& folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

} // namespace tarvelo
