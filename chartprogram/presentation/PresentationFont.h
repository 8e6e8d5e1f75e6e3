// The font of the presentation windows. They are laid out for "Haettenschweiler", a narrow heavy face
// that Debian does not ship; where it is not installed, one stand-in takes its place: DejaVu Sans Condensed
// (package fonts-dejavu-extra) in bold, at 4/5 of the asked pixel height, which comes close to the
// width of Haettenschweiler's text at the asked height. The windows measure and draw with the same font.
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
