// The chart click handling's state, shared by the click dispatch, the mouse and key handlers, the tool
// bars that arm the tools, the stored-object picks and the object windows:
//   EditPointCount  points entered since the current drawing of a route or line began (0 while nothing
//                   is being drawn); the chart clicks and the position list count it, ending a drawing
//                   resets it;
//   PickFound       the found flag: a pick of a stored object matched (the picked object's record is then
//                   the object database's selected object record); the user of the pick clears it;
//   TrackColourPick the recolour command armed by the past-track window: the next track picked on the
//                   chart takes the chosen track colour;
//   the tool state the tool bars set and the click dispatch reads (DeleteMode 0 none, 1 track, 2 route,
//   3 line/area, 5 symbol, 7 route-engine restriction; SelectKind 0 none, 1 track, 2 route, 3 line/area;
//   LineOperation 2 drawing, 3 editing);
//   the pointer: ChartMousePoint (chart-box pixels) and CursorPos (chart units) of the last mouse move.
// One program-wide instance.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::chartInputState().PickFound = false;
//   ... run a pick ...
//   if (orveld::chartInputState().PickFound) ...
#pragma once

#include "platform/geodesy/GeoPoint.h"

namespace orveld {

// The mouse button of a chart click, as the click dispatch numbers it.
enum class ChartButton { Left = 0, Right = 1, Middle = 2 };

// One click in the main chart box. A synthetic click (keys, keypad, position entry, the right-button
// route pick) has no sending control: it never zooms in, and in the route pick it loads reversed.
struct ChartClick {
    ChartButton button = ChartButton::Left;
    int x = 0;  // chart-box pixels
    int y = 0;
    bool synthetic = false;
    bool shift = false;
    bool ctrl = false;
};

struct ChartInputState {
    int EditPointCount = 0;
    bool PickFound = false;
    bool TrackColourPick = false;

    int DeleteMode = 0;
    int SelectKind = 0;
    bool EditBusy = false;
    bool SymbolPlacing = false;
    bool SymbolMoving = false;
    bool TrackCutPick = false;
    bool MobActive = false;
    int LineOperation = 0;
    int LineKind = 0;

    int ChartMouseX = -1;  // ChartMousePoint
    int ChartMouseY = -1;
    GeoPoint CursorPos{};  // the last position under the pointer
    // CursorPos is a position: the last move found one under the pointer. Before the first move over the
    // chart, or where the view has no position under the pointer, there is none to show or measure to.
    bool CursorPosValid = false;
};

[[nodiscard]] ChartInputState& chartInputState();
void resetChartInputStateForTesting();

}  // namespace orveld
