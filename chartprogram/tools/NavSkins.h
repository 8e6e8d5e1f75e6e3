// NavSkins: the skin pictures of the docking and autopilot panels and the anchor plot's background, drawn
// here (simple generated shapes) and written into the program folder's skin archive "vok2.dat" and
// "Anchor.bmp". The panels work without them (rectangular, plain background); scripts/run writes them once
// into a program folder that has none.
//   skin3BM.bmp  the docking panel's shape (non-white = the panel), 300 x 530
//   skin3B1.bmp / skin3B3.bmp  its day and dusk/night background
//   skin3CM.bmp  the autopilot panel's shape, 137 x 370
//   skin3C1.bmp / skin3C3.bmp  its day and dusk/night background
//   Anchor.bmp   the anchor plot: 231 x 231, the watch circle 94 pixels from the centre (115, 115)
//
// Thread safety: any thread (QImage only).
//
// Example:
//   std::string error;
//   if (!WriteNavSkins("/opt/orveld", &error)) ...
#pragma once

#include <QtGui/QImage>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace orveld {

[[nodiscard]] std::vector<std::pair<std::string, QImage>> NavSkinPictures();
[[nodiscard]] QImage AnchorPlotPicture();
// Writes vok2.dat and Anchor.bmp into the folder; false with a reason.
bool WriteNavSkins(const std::filesystem::path& folder, std::string* error = nullptr);

}  // namespace orveld
