// The placement of the stay-on-top tool windows by their outer frames, as the main window lays them out: a
// frame's left edge, its bottom line and optionally its outer width (the frame's extra over the client area
// is kept).
//
// Thread safety: GUI thread only.
//
// Example:
//   PlaceWindowFrame(window, main.left(), main.top() + main.height());   // standing on the main window's bottom
#pragma once

#include <optional>

class QWidget;

namespace orveld {

// bottom is the first row below the frame; width the frame's outer width.
void PlaceWindowFrame(QWidget& window, int left, int bottom, std::optional<int> width = std::nullopt);

}  // namespace orveld
