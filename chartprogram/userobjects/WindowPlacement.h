// Moves a window to a place, kept inside the available area of the screen it lands on (a main window
// larger than the screen must not put its docked windows out of sight).
//
// Thread safety: GUI thread only.
#pragma once

#include <QPoint>

class QWidget;

namespace orveld {

void moveOnScreen(QWidget& window, QPoint topLeft);

}  // namespace orveld
