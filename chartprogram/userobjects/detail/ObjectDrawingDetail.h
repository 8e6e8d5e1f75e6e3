// Internals shared by the files of the stored-object drawing (UserObjectDrawing.cpp, UserObjectList.cpp,
// ObjectPicking.cpp): the thresholds of the scale, the walk's shared counters, projection and record
// helpers, and counters the tests read.
//
// Thread safety: main thread only.
#pragma once

#include "chartprogram/common/UserObjectRecords.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>
#include <QtGui/QColor>

class QPainter;
class QRect;

#include <cstdint>
#include <memory>
#include <vector>

namespace orveld::detail {

// Long legs are followed in steps of `longLegNm`; a step longer than twice the previous one (the first
// compared with `jumpLimit` pixels) is not drawn; points beyond `farLimit` pixels are left out.
struct DrawingThresholds {
    double longLegNm = 200;
    double jumpLimit = 300;
    double farLimit = 2000;
};
[[nodiscard]] DrawingThresholds ThresholdsFor(int scaleIndex, double scaleDenominator, int chartWidth, double textScale);

struct DrawingStats {
    int longLegSteps = 0;     // steps drawn along long legs since the last reset
};
[[nodiscard]] DrawingStats& drawingStats();

struct WalkState {
    int pointCounter = -1;        // index of the last point joined to a polyline
    double lengthNm = 0;          // length accumulated from the records read
    bool lengthAccumulated = false;
    int pointsRead = 0;           // records of the object read by the last DrawUserObject
    bool readComplete = false;    // every chunk of the object was read
    // The owners with an info record of sequence 0, gathered once per chart-layer pass.
    bool infoOwnersValid = false;
    std::vector<std::uint32_t> infoOwners;
};
[[nodiscard]] WalkState& walkState();

[[nodiscard]] QColor colourOf(std::uint32_t rgb);
[[nodiscard]] GeoPoint engineOf(std::int32_t latitude, std::int32_t longitude);
// Through the main chart view; false without one.
bool project(GeoPoint p, QPoint& out);
[[nodiscard]] bool inChartBox(int x, int y);
[[nodiscard]] std::uint32_t runningTrackId();
// Every objects record of a kind in the order of the kind+id index (a snapshot).
[[nodiscard]] std::vector<UserObjectRecord> objectsOfKind(std::uint16_t kind);
// The same, from a copy kept while the object database's change count stands (the chart layer's walks).
[[nodiscard]] std::shared_ptr<const std::vector<UserObjectRecord>> keptObjectsOfKind(std::uint16_t kind);
// Forgets the kept copies of objects and point records and the screen points kept with them (tests; a
// closed database).
void DropRecordCopies();
// project() of a record's position, kept per kind and place in the kind's records while the main view's
// conversions stand (the chart layer's symbols, circles, rectangles and lines); `geo` gets the position.
bool projectKept(std::uint16_t kind, std::size_t index, std::int32_t latitude, std::int32_t longitude, GeoPoint& geo,
                 QPoint& out);
bool rewriteObject(const UserObjectRecord& record);
[[nodiscard]] bool hasInfoText(std::uint32_t owner);
void gatherInfoOwners();
// A polyline drawn as its separate segments, those of no length left out: a wide pen strokes segments many
// times faster than a joined polyline, and the joins of a 2 or 3 pixel line do not show.
void strokePolyline(QPainter& canvas, const QPoint* points, int count);
// The walk is about to draw with its painter within `area` (its pen's reach is added): the routines bring
// that part of the picture up to date.
void ownDrawingWithin(QPainter& canvas, const QRect& area);
// The walk's ellipse or rectangle (QPainter::drawEllipse and drawRect's box) with its painter's pen and
// brush: by the routines where they take it, else by the painter.
void ownShape(QPainter& canvas, bool ellipse, const QRect& box);
// The points of an owner in key order (all of them).
[[nodiscard]] std::vector<UserPointRecord> pointsOf(std::uint32_t owner);

}  // namespace orveld::detail
