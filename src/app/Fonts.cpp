#include "app/Fonts.h"

namespace tarvelo {

namespace {

void SubstituteFonts() {
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"),
                                  QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)done;
}

QFont Face(const QString& family, int pixelSize, bool bold) {
    SubstituteFonts();
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

QFont ArialFont(int pixelSize) {
    return Face(QStringLiteral("Arial"), pixelSize, false);
}

QFont SansSerifFont(int pixelSize, bool bold) {
    return Face(QStringLiteral("MS Sans Serif"), pixelSize, bold);
}

} // namespace tarvelo
