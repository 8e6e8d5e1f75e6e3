// The chart box's own pointer shapes, drawn here at 32 x 32 (hot spot at the point the shape aims at):
// the eight edge arrows "MOVEN" .. "MOVENW", "DELETE" (a cross), "CUT" (scissors), "HOOK", "DELAREA" (a
// crossed frame), "ECDIS" (a cross-hair with a ring) and "ECS" (a plain cross-hair); the standard arrow,
// drag and help shapes are Qt's.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   mapPanel->setCursor(orveld::ChartCursorShape(orveld::kCursorMoveW));
#pragma once

#include <QtGui/QCursor>
#include <QtGui/QImage>

namespace orveld {

// The picture of one of the program's own cursors (a null image for the standard shapes).
[[nodiscard]] QImage ChartCursorPicture(int cursor);
[[nodiscard]] QCursor ChartCursorShape(int cursor);
// The start-up's screen cursors of the program's own shapes: 5 "DELETE", 6 "CUT", 7 "HOOK", 8 "DELAREA",
// 9 "ECDIS", 10 "ECDISWAIT", 17 "ECS" and 18 to 25 "MOVEN" .. "MOVENW".
void LoadChartCursors();

}  // namespace orveld
