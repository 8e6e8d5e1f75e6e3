// SymbolBitmap: the mark pictures of the chart window, "symbols4.bmp" in the program folder - an 8-bit
// Windows bitmap with cells of 16 x 16 pixels on a 17-pixel pitch: the cell of symbol code s lies at
// x = 17 * s; row 0 (y = 0) holds the transparency masks (black where the picture covers, white elsewhere)
// and the picture in colour number k (1..7) lies at y = 17 * k. The picture pixels use the colour-table
// entries 249, 252, 250, 245, 253 and 254 for colours 1 to 6 (recoloured with the target-mark colours)
// and 248 for white details; 0 is black.
//
// MakeSymbolBitmap() draws the program's own pictures in that layout (written to data/default by the
// make_symbols4 tool); LoadSymbolBitmap() reads and checks a file. A file that is missing, not an 8-bit
// bitmap or smaller than the layout is refused (the caller shows the fatal "Load bmp" message).
//
// Thread safety: pure functions; QImage is used on the calling thread.
//
// Example:
//   QImage symbols;
//   if (!orveld::LoadSymbolBitmap("symbols4.bmp", &symbols)) ShowLanguageMessage("Load bmp", 1, kMessageFatal);
#pragma once

#include <QtGui/QImage>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

inline constexpr int kSymbolCell = 16;
inline constexpr int kSymbolPitch = 17;
inline constexpr int kSymbolCodes = 60;                    // cells 0..59
inline constexpr int kSymbolColours = 7;                   // picture rows 1..7
inline constexpr int kSymbolBitmapWidth = kSymbolPitch * kSymbolCodes;          // 1020
inline constexpr int kSymbolBitmapHeight = kSymbolPitch * (kSymbolColours + 1);  // 136
// Colour-table entries of the colour numbers 1..6 and of white details.
inline constexpr std::array<int, 7> kSymbolColourEntries = {0, 249, 252, 250, 245, 253, 254};
inline constexpr int kSymbolWhiteEntry = 248;

// The program's own symbol bitmap as the bytes of a BMP file (deterministic).
[[nodiscard]] std::string MakeSymbolBitmap();

// Reads a symbol bitmap from a file or from the bytes of one; false when it is missing, unreadable, not
// 8-bit indexed or smaller than kSymbolBitmapWidth x kSymbolBitmapHeight.
[[nodiscard]] bool LoadSymbolBitmap(const std::string& path, QImage* out);
[[nodiscard]] bool LoadSymbolBitmapFromBytes(std::string_view bytes, QImage* out);

}  // namespace orveld
