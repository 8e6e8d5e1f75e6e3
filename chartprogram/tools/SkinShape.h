// SkinShape: the window shape of the skinned panels (docking and autopilot): the non-white pixels of a skin
// picture become the window's region. A pixel is transparent when each of its red, green and blue bytes lies
// within the tolerance of white; every run of other pixels on a row becomes a one-pixel-high rectangle.
//
// Thread safety: SkinRegion anywhere; ApplySkinShape on the GUI thread.
//
// Example:
//   ApplySkinShape(this, "vok2.dat", "skin3BM.bmp");   // false: no picture, the window stays rectangular
#pragma once

#include <QtGui/QRegion>

#include <string>

class QImage;
class QWidget;

namespace orveld {

[[nodiscard]] QRegion SkinRegion(const QImage& picture, int tolerance = 10);
// Loads the entry from the skin archive and sets its region as the window's mask; on failure the mask is
// cleared (a rectangular window) and false returned.
bool ApplySkinShape(QWidget* window, const std::string& archive, const std::string& entry);

}  // namespace orveld
