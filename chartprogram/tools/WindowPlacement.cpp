/*
 * Places a window by its outer frame; Qt resizes the client area but moves the frame, so the
 * frame's extra comes off the width and is added to the height.
 */
#include "chartprogram/tools/WindowPlacement.h"

#include <QtWidgets/QWidget>

#include <algorithm>

namespace orveld {

void PlaceWindowFrame(QWidget& window, int left, int bottom, std::optional<int> width)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const int extraWidth = frame.width() - client.width();
    const int extraHeight = frame.height() - client.height();
    if (width) window.resize(std::max(1, *width - extraWidth), window.height());
    // A window's position is its frame's.
    window.move(left, bottom - (window.height() + extraHeight));
}

}  // namespace orveld
