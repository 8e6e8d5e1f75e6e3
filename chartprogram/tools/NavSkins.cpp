/*
 * Draws the panel skins and the anchor plot in memory with QPainter and stores them as BMP data.
 * Mask and faces of a panel are built from one size and one outline, so they fit each other.
 * WriteNavSkins encodes the skins and hands them to the archive writer, then saves the anchor plot
 * as a file of its own.
 */
#include "chartprogram/tools/NavSkins.h"

#include "chartprogram/presentation/SkinArchive.h"

#include <QtCore/QBuffer>
#include <QtGui/QLinearGradient>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace orveld {

namespace {

constexpr QSize kDocking(300, 530);
constexpr QSize kAutopilot(137, 370);

// Shared by the mask and the faces; a change to the inset or the corner radius therefore moves the
// panel's shape and its drawn border together.
QPainterPath outline(QSize size) {
    QPainterPath p;
    p.addRoundedRect(QRectF(1, 1, size.width() - 2, size.height() - 2), 28, 28);
    return p;
}

QImage mask(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Smoothing would leave grey pixels along the edge, and since all that is not white counts as
    // panel, the shape would grow a ragged rim.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(outline(size), Qt::black);
    return image;
}

// A brushed panel face (the instruments bring their own dark windows).
QImage face(QSize size, bool day) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, day ? QColor(196, 200, 204) : QColor(52, 56, 60));
    g.setColorAt(1, day ? QColor(150, 156, 162) : QColor(28, 30, 34));
    p.fillPath(outline(size), g);
    p.setPen(QPen(day ? QColor(90, 94, 98) : QColor(10, 10, 12), 3));
    p.drawPath(outline(size));
    return image;
}

// The buffer writes straight into `bytes`, which gives the encoded file contents without a
// temporary file.
QByteArray bmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    (void)image.save(&buffer, "BMP");
    return bytes;
}

}  // namespace

std::vector<std::pair<std::string, QImage>> NavSkinPictures() {
    return {
        {"skin3BM.bmp", mask(kDocking)},  {"skin3B1.bmp", face(kDocking, true)},
        {"skin3B3.bmp", face(kDocking, false)}, {"skin3CM.bmp", mask(kAutopilot)},
        {"skin3C1.bmp", face(kAutopilot, true)}, {"skin3C3.bmp", face(kAutopilot, false)},
    };
}

QImage AnchorPlotPicture() {
    // An odd size has a true middle pixel: 115 lies between 115 pixels on either side.
    QImage image(231, 231, QImage::Format_RGB32);
    image.fill(QColor(6, 18, 40));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(115, 115);
    p.setPen(QPen(QColor(40, 80, 120), 1, Qt::DotLine));
    p.drawLine(QPointF(0, 115), QPointF(230, 115));
    p.drawLine(QPointF(115, 0), QPointF(115, 230));
    p.setPen(QPen(QColor(60, 110, 160), 1));
    // Half the radius of the watch circle drawn below (47 of 94), as a distance reference.
    p.drawEllipse(c, 47, 47);
    p.setPen(QPen(QColor(230, 120, 40), 2));
    p.drawEllipse(c, 94, 94);
    // The anchor at the centre.
    p.setPen(QPen(QColor(220, 220, 220), 2));
    p.drawLine(QPointF(115, 106), QPointF(115, 124));
    p.drawLine(QPointF(109, 110), QPointF(121, 110));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock: from
    // 200 degrees over 140 to 340, the lower curve of the anchor.
    p.drawArc(QRectF(107, 114, 16, 12), 200 * 16, 140 * 16);
    p.drawEllipse(QPointF(115, 104), 2, 2);
    p.setPen(QColor(150, 170, 190));
    QFont f = p.font();
    f.setPointSize(7);
    p.setFont(f);
    p.drawText(QRectF(105, 2, 20, 12), Qt::AlignCenter, QStringLiteral("N"));
    return image;
}

// The archive is written first. If it fails, Anchor.bmp is not attempted; if Anchor.bmp fails, the
// new archive stays in the folder. `error` may be null.
bool WriteNavSkins(const std::filesystem::path& folder, std::string* error) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> entries;
    for (const auto& [name, image] : NavSkinPictures()) {
        const QByteArray bytes = bmp(image);
        entries.emplace_back(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    }
    if (!WriteSkinArchive(folder / "vok2.dat", entries, error)) return false;
    if (!AnchorPlotPicture().save(QString::fromStdString((folder / "Anchor.bmp").string()), "BMP")) {
        if (error) *error = "cannot write Anchor.bmp";
        return false;
    }
    return true;
}

}  // namespace orveld
