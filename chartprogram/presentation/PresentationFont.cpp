#include "chartprogram/presentation/PresentationFont.h"

#include <QtGui/QFontDatabase>

#include <algorithm>

namespace orveld {

QFont PresentationFont(int pixelHeight) {
    if (QFontDatabase::hasFamily(QString::fromLatin1(kPresentationFontFace))) {
        QFont font(QString::fromLatin1(kPresentationFontFace));
        font.setPixelSize(pixelHeight);
        return font;
    }
    QFont font(QString::fromLatin1(kPresentationStandInFace));
    font.setStretch(QFont::Condensed);
    // Integer arithmetic: 20 gives 15, but 1 would give 0, and Qt needs a pixel size above 0.
    font.setPixelSize(std::max(1, pixelHeight * 3 / 4));
    return font;
}

}  // namespace orveld
