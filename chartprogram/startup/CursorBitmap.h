// Mouse cursors made from a bitmap: pixels of the transparent colour become see-through, every other
// pixel keeps its colour; the hot spot is given. Used by the colour schemes (transparent colour
// 0xFF0000 as a Windows colour value, i.e. blue; hot spot 16, 16).
//
// Thread safety: main (GUI) thread.
//
// Example:
//   std::optional<QCursor> c = CreateCursorFromBitmap(image, 0xFF0000, 16, 16);
#pragma once

#include <QCursor>
#include <QImage>

#include <cstdint>
#include <optional>

namespace orveld {

// transparentColour is a Windows colour value (0x00BBGGRR). Nothing for an empty bitmap.
[[nodiscard]] std::optional<QCursor> CreateCursorFromBitmap(const QImage& bitmap, std::uint32_t transparentColour,
                                                            int hotX, int hotY);

}  // namespace orveld
