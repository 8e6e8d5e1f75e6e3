/*
 * Moves a window, limiting its position to the available area of the screen under the wanted
 * corner, or of the primary screen when none is there.
 */
#include "chartprogram/userobjects/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace orveld {

void moveOnScreen(QWidget& window, QPoint topLeft) {
    QScreen* screen = QGuiApplication::screenAt(topLeft);
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        const QSize size = window.frameGeometry().size();
        // Qt's right() is inclusive, hence the + 1: in an area from 0 to 1919 an 800 wide window
        // may start at 1120. A window wider than the area goes to its left edge.
        topLeft.setX(std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() - size.width() + 1)));
        topLeft.setY(std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() - size.height() + 1)));
    }
    window.move(topLeft);
}

}  // namespace orveld
