// The font of the presentation windows. They are laid out for "Haettenschweiler", a narrow heavy face
// that Debian does not ship; where it is not installed, one stand-in takes its place: DejaVu Sans Condensed
// (package fonts-dejavu-extra) at 3/4 of the asked pixel height, so that the windows' captions fit the
// columns laid out for Haettenschweiler ("Magnetic variation" is 108 of the legend's 123 pixels at 15
// pixels). The windows measure and draw with the same font.
//
// Thread safety: main (GUI) thread (QFontDatabase).
//
// Example:
//   setFont(PresentationFont(20));   // "Haettenschweiler", 20 pixels high, or the stand-in
#pragma once

#include <QtGui/QFont>

namespace orveld {

inline constexpr const char* kPresentationFontFace = "Haettenschweiler";
inline constexpr const char* kPresentationStandInFace = "DejaVu Sans";

// The face at pixelHeight pixels, or the stand-in.
[[nodiscard]] QFont PresentationFont(int pixelHeight);

}  // namespace orveld
