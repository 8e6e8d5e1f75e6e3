/*
 * Turns a skin picture into a window mask. SkinRegion scans the picture row by row and
 * ApplySkinShape sets the result, falling back to a plain rectangle.
 */
#include "chartprogram/tools/SkinShape.h"

#include "chartprogram/presentation/SkinArchive.h"

#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <vector>

namespace orveld {

QRegion SkinRegion(const QImage& picture, int tolerance) {
    if (picture.isNull()) return {};
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // A tolerance of 10 gives 245: (250,246,245) is transparent, (255,255,244) is not.
    const int low = 255 - tolerance;
    const auto transparent = [low](QRgb p) { return qRed(p) >= low && qGreen(p) >= low && qBlue(p) >= low; };
    std::vector<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            while (x < image.width() && transparent(row[x])) ++x;
            const int start = x;
            while (x < image.width() && !transparent(row[x])) ++x;
            // A row ending in transparent pixels leaves an empty run, which is skipped.
            if (x > start) runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    // setRects needs rectangles sorted by row, then column, without overlap; the scan order
    // provides that.
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

bool ApplySkinShape(QWidget* window, const std::string& archive, const std::string& entry) {
    if (window == nullptr) return false;
    QImage picture;
    if (LoadSkinGraphic(&picture, archive, entry) != kSkinOk || picture.isNull()) {
        window->clearMask();
        return false;
    }
    const QRegion region = SkinRegion(picture);
    // An all-white picture is treated like one that failed to load.
    if (region.isEmpty()) {
        window->clearMask();
        return false;
    }
    window->setMask(region);
    return true;
}

}  // namespace orveld
