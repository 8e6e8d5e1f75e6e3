/*
 * Paints the wind dial into a fixed 164 x 164 image centred on (82, 82). The texts, the circle and
 * its ticks go down first, then the ship outline, then the arrow, so later shapes cover earlier
 * ones. The outline is scaled and turned as 17 points before it is drawn as one polygon. The speed
 * stays in metres per second throughout; only its text is converted to knots.
 */
#include "chartprogram/mainwindow/WindRose.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPolygon>

#include <cmath>
#include <cstdio>
#include <string>

namespace orveld {

namespace {

// The lowest byte is red, so 0xFF8000 becomes QColor(0, 128, 255).
QColor qc(ColourValue c) { return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

QPoint polar(double radius, double angle)
{
    return {static_cast<int>(82 + radius * std::cos(angle)), static_cast<int>(82 + radius * std::sin(angle))};
}

}  // namespace

std::array<QPoint, 17> ShipOutlinePoints(QPoint centre, int length, double angle, int beam)
{
    // Keeps the bow curve from outgrowing a short hull: length 12 with beam 38 is under 22.8, so
    // the beam becomes 20.
    if (length < 0.6 * beam) beam = length * 5 / 3;
    // Whole-pixel offsets with the bow up for L = 130, B = 38 (the size in use): the bow curve over 0.6 x B
    // from each shoulder to the stem, the straight sides and a transom curve 4 pixels deep. Other sizes scale.
    static constexpr std::array<std::array<int, 2>, 17> base = {{{19, -47}, {16, -52}, {13, -57}, {9, -61}, {5, -65}, {0, -69},
                                                                  {-6, -65}, {-11, -61}, {-15, -57}, {-17, -52}, {-19, -47}, {-19, 61},
                                                                  {-12, 64}, {-4, 65}, {3, 65}, {11, 64}, {19, 61}}};
    std::array<QPoint, 17> offsets{};
    for (std::size_t i = 0; i < base.size(); ++i)
        offsets[i] = QPoint(base[i][0] * beam / 38, base[i][1] * length / 130);
    std::array<QPoint, 17> out{};
    const double c = std::cos(angle), s = std::sin(angle);
    // Screen y grows downward, so a positive angle turns clockwise: at a quarter turn the stem
    // offset (0, -69) lands at about (69, 0), bow to the right.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double dx = offsets[i].x(), dy = offsets[i].y();
        out[i] = QPoint(static_cast<int>(centre.x() + dx * c - dy * s), static_cast<int>(centre.y() + dy * c + dx * s));
    }
    return out;
}

void DrawShipOutline(QPainter& painter, QPoint centre, int length, double angle, int beam)
{
    const auto points = ShipOutlinePoints(centre, length, angle, beam);
    painter.drawPolygon(points.data(), static_cast<int>(points.size()));
}

std::string WindSpeedText(double speedMs, bool knots)
{
    // The number of decimals follows the converted value: 12 m/s prints as "12.0", but in knots it
    // is 23.3 and prints as "23".
    const double s = knots ? speedMs * 1.9438 : speedMs;
    char buf[32];
    std::snprintf(buf, sizeof buf, s < 20 ? "%.1f" : "%.0f", s);
    return buf;
}

int WindFeathers(double speedMs) { return speedMs >= 14.5 ? 3 : speedMs >= 9.5 ? 2 : speedMs >= 5 ? 1 : 0; }

QImage DrawWindRose(const WindReading& wind, bool relative, bool knots, int scheme, double ownHeading, ColourValue arrowColour,
                    ColourValue face, ColourValue text)
{
    QImage image(164, 164, QImage::Format_RGB32);
    image.fill(qc(face));
    QPainter p(&image);
    p.setPen(QPen(qc(text), 1));
    QFont font("Haettenschweiler");
    font.setPointSize(18);
    p.setFont(font);
    const QFontMetrics fm(font);
    p.drawText(2, 140 + fm.ascent(), QString::fromStdString(WindSpeedText(wind.speed, knots)));
    char dir[16];
    std::snprintf(dir, sizeof dir, "%03.0f\xB0", wind.direction);
    // The degree sign is the single byte 0xB0, which is Latin-1 and not valid UTF-8 on its own,
    // hence fromLatin1.
    p.drawText(130, 140 + fm.ascent(), QString::fromLatin1(dir));
    font.setPointSize(15);
    p.setFont(font);
    p.drawText(32, 144 + QFontMetrics(font).ascent(), knots ? QStringLiteral("kn") : QStringLiteral("m/s"));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRect(QPoint(5, 5), QPoint(159, 159)));
    for (int k = 0; k < 12; ++k) {
        const double a = k * M_PI / 6.0;
        p.drawLine(polar(70, a), polar(77, a));
    }
    const ColourValue hull = scheme == 0 ? 0xA0A0A0 : scheme == 1 ? 0x606060 : 0x404040;
    p.setPen(QPen(qc(text), 2));
    p.setBrush(qc(hull));
    DrawShipOutline(p, QPoint(82, 82), 130, relative ? 0.0 : ownHeading, 38);
    // Zero degrees must point up, while polar() has angle 0 to the right; direction 270 gives 180
    // degrees, so the shaft ends at the left, (13, 82).
    const double theta = (wind.direction - 90.0) * M_PI / 180.0;
    p.setPen(QPen(qc(arrowColour), 4));
    p.drawLine(QPoint(82, 82), polar(69, theta));
    p.setPen(QPen(qc(arrowColour), 3));
    // Both barbs start at the centre, so the head points at the ship and the shaft reaches out to
    // where the wind comes from.
    p.drawLine(QPoint(82, 82), polar(8, theta + 0.785));
    p.drawLine(QPoint(82, 82), polar(8, theta - 0.785));
    const int feathers = WindFeathers(wind.speed);
    if (feathers >= 1) p.drawLine(polar(61, theta), polar(70, theta + 0.2));
    if (feathers >= 2) p.drawLine(polar(53, theta), polar(63, theta + 0.235));
    if (feathers >= 3) p.drawLine(polar(45, theta), polar(56, theta + 0.27));
    return image;
}

}  // namespace orveld
