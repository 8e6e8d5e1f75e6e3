/*
 * Draws two red-on-blue cross-hair pictures, recolours their red pixels and keeps the resulting
 * cursors in one table by number. MakeSchemeCursors runs that chain for a scheme; until it has
 * done so, ScreenCursor finds nothing under the scheme's numbers unless SetScreenCursor was called
 * directly.
 */
#include "chartprogram/mainwindow/SchemeCursors.h"

#include "chartprogram/startup/CursorBitmap.h"

#include <QtGui/QPainter>

#include <map>

namespace orveld {

namespace {

constexpr int kSize = 32;
constexpr std::uint32_t kTransparentBlue = 0xFF0000;   // (0, 0, 255) as a Windows colour value

std::map<int, QCursor>& cursors() {
    static std::map<int, QCursor> table;
    return table;
}

}  // namespace

void SetScreenCursor(int number, const QCursor& cursor) { cursors()[number] = cursor; }

std::optional<QCursor> ScreenCursor(int number) {
    const auto it = cursors().find(number);
    if (it == cursors().end()) return std::nullopt;
    return it->second;
}

void resetScreenCursorsForTesting() { cursors().clear(); }

QImage CursorPicture(int which) {
    QImage image(kSize, kSize, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    QPainter p(&image);
    // Smoothing could mix red with blue, and TintCursorPicture replaces exact red only.
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor red(255, 0, 0);
    // A cross-hair with a gap at the hot spot, so the chart under it stays visible.
    p.fillRect(16, 2, 1, 10, red);
    p.fillRect(16, 21, 1, 10, red);
    p.fillRect(2, 16, 10, 1, red);
    p.fillRect(21, 16, 10, 1, red);
    if (which == 2) {
        p.setPen(red);
        p.setBrush(Qt::NoBrush);
        // With a one-pixel pen the outline covers pixels 12 to 20 both ways, one more than the
        // size given, which centres it on 16.
        p.drawRect(12, 12, 8, 8);
    }
    return image;
}

QImage TintCursorPicture(const QImage& picture, UiColour colour) {
    QImage image = picture.convertToFormat(QImage::Format_RGB32);
    const QRgb red = qRgb(255, 0, 0);
    const QRgb tint = qRgb(RedOf(colour), GreenOf(colour), BlueOf(colour));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The mask leaves out the top byte, which holds no colour in this format.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0xFFFFFF) == (red & 0xFFFFFF)) line[x] = tint;
    }
    return image;
}

void MakeSchemeCursors(int scheme, UiColour colour) {
    if (scheme < 0 || scheme > 2) return;
    for (int which = 1; which <= 2; ++which) {
        const auto cursor = CreateCursorFromBitmap(TintCursorPicture(CursorPicture(which), colour), kTransparentBlue, 16, 16);
        // Scheme 2 fills 13 and 16. When creation fails, the number keeps its former cursor.
        if (cursor) SetScreenCursor((which == 1 ? 11 : 14) + scheme, *cursor);
    }
}

}  // namespace orveld
