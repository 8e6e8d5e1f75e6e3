// LopSlots: the marine calculator's six lines of position, the one record that the calculator, the chart
// window's clicks and drawing and the main window's once-a-second step share. Slots 1 to 3 (index 0 to 2)
// are bearing lines, 4 to 6 distance circles. A bearing line runs from its anchor (the observed object's
// end) to its second point (the observer's side); a circle has its centre at the anchor and passes
// through the second point. Once a second the lines are transferred along own ship's course over ground by
// the distance run since their time (a running fix) and a line older than a day is dropped.
//
// A slot is empty while the latitude of its anchor or of its second point is 0 (engine units).
//
// LopEntryState: 0 nothing under way; 1 to 6 slot n is armed (the next chart click starts it); 7 to 12 slot
// (state - 6) is being drawn (its first point is placed, the bearing tool follows the cursor).
//
// Thread safety: main thread only. lopSlots() is the program's one record; resetLopSlotsForTesting().
//
// Example:
//   orveld::LopSlot& brg1 = orveld::lopSlots().slot(0);
//   if (!brg1.empty()) ...;
//   orveld::AgeLopSlots(cogDeg, sogKn);   // the main window's second
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>

#include <array>
#include <cstdint>
#include <string>

namespace orveld {

inline constexpr int kLopSlotCount = 6;
inline constexpr int kLopBearingSlots = 3;          // slots 1..3 (index 0..2) are bearing lines
inline constexpr std::int32_t kLopMaxAgeSeconds = 86400;

struct LopSlot {
    GeoPoint anchor;
    GeoPoint second;
    GeoPoint transferredAnchor;        // both points moved along the course over ground by the run
    GeoPoint transferredSecond;
    QPoint anchorScreen;               // chart-bitmap points the chart layer last drew the line at
    QPoint secondScreen;
    QPoint transferredAnchorScreen;    // the same of the transferred line (the overlay's drawing)
    QPoint transferredSecondScreen;
    std::uint8_t handPlaced = 0;       // 1 placed or moved on the chart, 0 an observed bearing
    float observedBearingRad = 0;      // bearing slots: the observed line's bearing (true, radians)
    std::int32_t age = 0;              // seconds since the line's time

    [[nodiscard]] bool empty() const { return anchor.y == 0 || second.y == 0; }
    // Sets the latitudes of all four points to 0.
    void clear();
};

struct LopSlots {
    std::array<LopSlot, kLopSlotCount> entries{};
    std::uint8_t LopEntryState = 0;

    // index 0..5 (slot number - 1)
    [[nodiscard]] LopSlot& slot(int index) { return entries[static_cast<std::size_t>(index)]; }
    [[nodiscard]] const LopSlot& slot(int index) const { return entries[static_cast<std::size_t>(index)]; }
    // The slot index (0..5) being drawn, -1 none.
    [[nodiscard]] int drawingIndex() const { return LopEntryState >= 7 && LopEntryState <= 12 ? LopEntryState - 7 : -1; }
};

[[nodiscard]] LopSlots& lopSlots();
void resetLopSlotsForTesting();

// The main window's step once a second: every slot that is not empty and not being drawn ages by one
// second; a slot older than kLopMaxAgeSeconds is emptied; the others are transferred by
// sogKnots x age / 3600 NM along cogDeg. Returns a bit per slot that aged and stays (bit 0 slot 1).
unsigned AgeLopSlots(double cogDeg, double sogKnots);

// While the cursor stands within this many pixels of the first click, the line has no observer's end of its
// own: own ship is the observer.
inline constexpr int kLopOnAnchorPixels = 3;

// The observer's end of the line being drawn from anchor, before a typed value: the cursor, or own ship while
// the cursor still stands on the clicked object (a line from the object to itself has no bearing and no
// range, and a click on an object means "from own ship" to the navigator). Near is within kLopOnAnchorPixels
// on the main chart view, or the same position where the view cannot tell.
[[nodiscard]] GeoPoint LopObserverEnd(GeoPoint cursor, GeoPoint anchor, GeoPoint ownShip);

// The end the second click gives the line of slot index (0..5) drawn from anchor, the observer's end moved
// onto a value typed into the cross edit: bearing slots lie on the typed bearing's reciprocal from the anchor
// at the observer's distance (CrossBearingReciprocal's reading of the text), distance slots at the typed
// range in the observer's direction. Without a typed value (or when the position cannot be computed) the
// observer's end.
[[nodiscard]] GeoPoint LopDrawingEnd(int index, GeoPoint anchor, GeoPoint observer, std::string& edCross);

}  // namespace orveld
