/*
 * Turns one stored number into a picture: setPosition keeps it within 0 to 5 and requests a
 * repaint, and paintEvent computes places and brightness from it afresh.
 */
#include "repair/LedSpiral.h"

#include <QtGui/QPainter>

#include <cmath>
#include <numbers>

namespace orveld::repair {

LedSpiral::LedSpiral(QWidget* parent) : QWidget(parent) { setObjectName("iLedSpiral"); }

void LedSpiral::setPosition(int position) {
    // The remainder of a negative int is negative, hence the second step: -1 gives -1 + 6 = 5, and
    // 6 gives 0.
    m_position = ((position % kPositions) + kPositions) % kPositions;
    update();
}

void LedSpiral::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    const double side = std::min(area.width(), area.height());
    const double lamp = side * 0.2;
    // Keeps whole lamps inside the square: side 44 gives lamp 8.8 and radius 17.6, so they reach
    // exactly 22 from the centre.
    const double radius = side / 2 - lamp / 2;
    const QPointF centre = area.center();
    for (int i = 0; i < kPositions; ++i) {
        // Minus a quarter turn puts lamp 0 at the top; as y grows downwards, higher numbers follow
        // clockwise.
        const double angle = 2 * std::numbers::pi * i / kPositions - std::numbers::pi / 2;
        const QPointF at(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
        const int behind = (m_position - i + kPositions) % kPositions;   // 0: the lit lamp
        const int level = behind == 0 ? 255 : behind == 1 ? 170 : behind == 2 ? 110 : 60;
        painter.setPen(QPen(QColor(0, 60, 0), 1));
        painter.setBrush(QColor(0, level, 0));
        painter.drawEllipse(at, lamp / 2, lamp / 2);
    }
}

}  // namespace orveld::repair
