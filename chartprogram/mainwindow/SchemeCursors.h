// The mouse cursors of the colour schemes and the program's table of screen cursors by number. The main
// window's pictures Image1 (the chart cross-hair) and Image2 (the cross-hair with a ring) are drawn in pure red
// on pure blue; a scheme's cursor pair is made of them with every red pixel in the scheme's cursor colour and
// blue see-through, hot spot (16, 16), and registered as screen cursors 11 and 14 (day), 12 and 15 (dusk) or
// 13 and 16 (night).
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   orveld::MakeSchemeCursors(2, orveld::SchemeCursorColour(palette.CURSR, 2));
//   if (auto c = orveld::ScreenCursor(13)) chartPanel->setCursor(*c);
#pragma once

#include "chartprogram/common/UiColours.h"

#include <QtGui/QCursor>
#include <QtGui/QImage>

#include <optional>

namespace orveld {

void SetScreenCursor(int number, const QCursor& cursor);
[[nodiscard]] std::optional<QCursor> ScreenCursor(int number);
void resetScreenCursorsForTesting();

// Image1 (which 1) or Image2 (which 2): 32 x 32 pictures in pure red on pure blue.
[[nodiscard]] QImage CursorPicture(int which);
// The picture with every pure red pixel in the colour.
[[nodiscard]] QImage TintCursorPicture(const QImage& picture, UiColour colour);
void MakeSchemeCursors(int scheme, UiColour colour);

}  // namespace orveld
