/*
 * Turns a bitmap into a mouse cursor by rewriting each pixel as either fully transparent or fully
 * opaque.
 */
#include "chartprogram/startup/CursorBitmap.h"

#include <QPixmap>

namespace orveld {

std::optional<QCursor> CreateCursorFromBitmap(const QImage& bitmap, std::uint32_t transparentColour, int hotX,
                                              int hotY) {
    if (bitmap.isNull() || bitmap.width() <= 0 || bitmap.height() <= 0) return std::nullopt;
    // A Windows colour value keeps red in its lowest byte and QRgb keeps blue there, so the bytes
    // are taken apart and reassembled.
    const QRgb transparent = qRgb(static_cast<int>(transparentColour & 0xFFU),
                                  static_cast<int>((transparentColour >> 8) & 0xFFU),
                                  static_cast<int>((transparentColour >> 16) & 0xFFU));
    // The pixel loop treats each scan line as QRgb values, which requires this 32-bit format.
    // Alpha is left out of the comparison, so only the colour decides.
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = (qRgb(qRed(line[x]), qGreen(line[x]), qBlue(line[x])) == transparent) ? qRgba(0, 0, 0, 0)
                                                                                             : (line[x] | 0xFF000000U);
    }
    const QPixmap pixmap = QPixmap::fromImage(image);
    if (pixmap.isNull()) return std::nullopt;
    return QCursor(pixmap, hotX, hotY);
}

}  // namespace orveld
