// What the drawing of the mariner's stored objects on the chart takes from the chart window and the main
// window:
//   ChartOverlayRoutines  the chart window's drawing routines for marks, shapes, time labels, direction
//                         arrows, route legs and label boxes (the overlay subsystem implements them and
//                         installs them; until then a stand-in draws nothing);
//   ObjectDrawingState    the main window's values that the walk reads: tool buttons, tool state, chart
//                         geometry and scale, colours, other windows' visibility, route monitoring marks;
//                         the main window (or the chart layer before each drawing) keeps it current. The
//                         walk writes back the start of the running track's live segment.
// The display filter values (periods, colour mask, kind switches) are UserDataState's `filter`.
//
// Colours are 0xRRGGBB. Screen points are pixels of the chart box, origin at its top-left corner.
//
// Thread safety: main thread only. Ownership: the installer keeps the routines alive while installed.
//
// Example:
//   orveld::objectDrawingState().scaleIndex = 8;
//   orveld::chartOverlayRoutines().DrawMarkSymbol(painter, 50, 1, x, y);
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <string_view>

class QLine;
class QPoint;
class QRect;
class QPainter;

namespace orveld {

class ChartOverlayRoutines {
public:
    virtual ~ChartOverlayRoutines() = default;
    // A mark symbol at a screen point: 50 the event square, 51, 54 and 55 the position-fix circle, 52
    // danger, 10 the small corner mark, 25 the critical point; other codes chart symbols. Style 1 normal,
    // 3 marked (an alerted critical point, an event mark).
    virtual void DrawMarkSymbol(QPainter& canvas, int symbolCode, int style, int x, int y) {}
    // A two-position object: circle (kind 6, first position the centre, second on the rim), rectangle
    // (7), measured line with its distance and bearing (8), line (9), parallel index line (10). `screens`, when
    // not null, holds the two positions' points on the main view (as MainViewScreenPoint gives them), which
    // the walk has already converted.
    virtual void DrawUserObject(QPainter& canvas, GeoPoint first, int type, int kind, GeoPoint second, const QPoint* screens) {}
    // The track time mark "%02d%02d" (hour, minute of `time`, seconds since 1970) at a track point.
    virtual void DrawTrackTimeLabel(QPainter& canvas, double courseDeg, int style, std::uint32_t time, int x, int y) {}
    // Arrow heads of `size` pixels at a screen point along a direction (degrees from screen north,
    // clockwise, relative to the chart rotation).
    virtual void DrawDirectionArrows(QPainter& canvas, int size, double directionDeg, int x, int y) {}
    // One leg of EditedRoute from waypoint `index` to the next: as a great-circle polyline (false when it
    // did not draw it) or as the leg line with its corridor, wheel-over arc and labels.
    virtual bool DrawGreatCircleLeg(QPainter& canvas, int index) { return false; }
    virtual void DrawRouteLeg(QPainter& canvas, int index) {}
    // A bold label, with a rounded background box when `boxed`; returns the text width in pixels.
    virtual int DrawLabelBox(QPainter& canvas, int x, int y, std::string_view text, std::uint32_t textColour,
                             std::uint32_t boxColour, bool boxed) { return 0; }
    // The walk is about to draw on the painter (or its bitmap) itself: what the routines drew before must be
    // on the bitmap first (routines may keep their drawing pending).
    virtual void OwnDrawing(QPainter& canvas) {}
    // The same for drawing that stays within `area` (device pixels, the pen's reach included): routines may
    // bring only that part of the bitmap up to date.
    virtual void OwnDrawingWithin(QPainter& canvas, const QRect& area) { OwnDrawing(canvas); }
    // The walk's own wide segments (its painter's pen) and labels (its painter's font, ink 0xRRGGBB, the left
    // end of the baseline at x, baselineY), given to the routines' drawing surface: true when the routines drew
    // them there (in order with their own drawing), false to leave them to the walk's painter.
    virtual bool OwnSegments(QPainter& canvas, const QLine* lines, int count) { return false; }
    virtual bool OwnLabel(QPainter& canvas, int x, int baselineY, std::string_view text, std::uint32_t ink) { return false; }
    // The walk's own ellipse or rectangle in box (as QPainter::drawEllipse and drawRect take it) with its
    // painter's pen and brush, likewise.
    virtual bool OwnShape(QPainter& canvas, bool ellipse, const QRect& box) { return false; }
};

[[nodiscard]] ChartOverlayRoutines& chartOverlayRoutines();
// Installs the routines (null restores the stand-in).
void setChartOverlayRoutines(ChartOverlayRoutines* routines);

// The colour settings of the palette in use.
struct ObjectColours {
    // Indexed by object type (colour number): 1 red, 2 blue, 3 green, 4 yellow, 5 magenta, 6 black, ...
    std::array<std::uint32_t, 32> byType{0x000000, 0xE00000, 0x0040E0, 0x00A000, 0xFFF000, 0xD000D0, 0x000000};
    std::uint32_t track = 0x804000;
    std::uint32_t route = 0xE08000;
    std::uint32_t selectedLine = 0xFF0000;
    std::uint32_t highlight = 0xFF00FF;
    std::uint32_t objectLabel = 0x000000;
    std::uint32_t primaryRoute = 0xE08000;     // waypoint labels of route 1
    std::uint32_t secondaryRoute = 0x606060;   // waypoint labels of route 2
    std::uint32_t etaText = 0x000000;
    std::uint32_t etaBox = 0xFFFF80;
    std::uint32_t yellow = 0xFFF000;           // replaced by `yellowReplacement` while pres_mode is off
    std::uint32_t yellowReplacement = 0xC0A000;
    std::uint32_t trackType3 = 0x00A0A0;       // tracks of type 3 in colour presentation
    // The main window's display colours by line colour number (1 red ... 6 black).
    std::array<std::uint32_t, 7> lineDisplay{0x000000, 0xFF0000, 0x0040FF, 0x00B000, 0xFFF000, 0xFF00FF, 0x000000};
    // System colours clBtnFace and clGrayText.
    std::uint32_t buttonFace = 0xF0F0F0;
    std::uint32_t grayText = 0x6D6D6D;
};

struct ObjectDrawingState {
    bool mainWindowExists = false;
    // Tool buttons of the main window (down = true).
    bool TrackBtn = false;
    bool SymbolBtn = false;
    bool QueryBtn = false;
    bool btnRtIndex = false;
    // The two route-display switches: routes in the buffer's state 0, and in states 2 or 3, are drawn.
    std::array<bool, 2> routeDisplay{true, true};
    int LineToolState = 0;            // 2 drawing a new line, 3 editing a line, below 2 no line tool
    int lineColourNumber = 1;         // 1 red ... 6 black (the line bar)
    int lineBarType = 1;              // the type chosen on the line bar for new lines
    int editedPointIndex = -1;        // the route or line point being edited, -1 none
    // Chart geometry: the chart box (screen pixels), the scale denominator and the scale index (0 the
    // largest scale), the visible chart rectangle in 1/600000 degree.
    int chartLeft = 0;
    int chartTop = 0;
    int chartWidth = 0;
    int chartHeight = 0;
    double scaleDenominator = 0;
    int scaleIndex = 0;
    std::int32_t visibleNorth = 0;
    std::int32_t visibleSouth = 0;
    std::int32_t visibleEast = 0;
    std::int32_t visibleWest = 0;
    double textScale = 1.0;           // the text-scale factor of labels
    bool dayPalette = true;
    ObjectColours colours;
    // Other windows.
    bool weatherWindowVisible = false;
    bool routingWindowVisible = false;
    bool routeEditorVisible = false;
    int routeEditPosition = 0;        // the route editor's edit position m (index + 1 of the edited waypoint)
    // Route monitoring: the monitored next waypoint, the two waypoints marked in the primary route's
    // labels, the waypoint whose ETA the main window shows and the one whose critical-point alert shows.
    int monitoredNextWaypoint = 0;
    std::array<int, 2> markedWaypoints{-1, -1};
    int etaTargetWaypoint = -1;
    int alertShownWaypoint = -1;
    // The live track segment: the overlay draws the running track's newest part itself.
    bool liveTrackSegment = false;
    bool keepTrackSelection = false;  // a track pick does not add the track to the shown tracks
    std::int32_t ownShipX = 0;        // own ship's screen point
    std::int32_t ownShipY = 0;
    bool secondaryTrackVisible = false;   // ship_pos2_show with the secondary track "Visible"
    // Written by the walk: the running track's last drawn screen point (the live segment's start).
    std::int32_t liveSegmentX = 0;
    std::int32_t liveSegmentY = 0;
    bool liveSegmentSet = false;
};

[[nodiscard]] ObjectDrawingState& objectDrawingState();
void resetObjectDrawingStateForTesting();

}  // namespace orveld
