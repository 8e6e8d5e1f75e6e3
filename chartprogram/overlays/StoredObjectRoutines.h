// StoredObjectRoutines: the chart window's drawing routines as the drawing of the mariner's stored objects
// calls them (ChartOverlayRoutines): marks, two-position shapes, track time marks, direction arrows, label
// boxes and route legs, drawn by the overlay's own routines (DrawMarkSymbol, DrawUserObject,
// DrawTrackTimeLabel, DrawDirectionArrows, DrawLabelBox, DrawRouteLeg, DrawGreatCircleLeg) on the canvas
// that the chart layer's hook is drawing on.
//
// The hooks that run the stored-object walk name that canvas for the length of the walk with a
// StoredObjectCanvas; the QPainter handed to each routine is that canvas's painter. Without a named canvas
// the routines draw nothing. The walk sets pens, brushes and fonts on the painter itself: each routine
// takes the painter's pen and brush as the canvas's current ones (a time mark's tick and the arrows draw
// in them) and leaves the painter as it found it. While the canvas records for bands, the routines'
// drawing stays recorded until the walk draws on the painter itself (OwnDrawing replays it first), so the
// drawing keeps its order.
//
// The walk's arguments are converted where the routines differ: an object type becomes a colour number
// (100 and more the second set, 21 to 29 a wide outline without fill, other tens dropped: 31 a red
// outline, 13 green), colours 0xRRGGBB become the canvas's colour values, a course in degrees becomes
// tenths. The routines read the record being drawn (a mark's time, an index line's owner route, leg and
// offset) through the record source the installer gives.
//
// Thread safety: main thread only. Ownership: the installer keeps the instance alive while installed;
// a StoredObjectCanvas lives on the stack of the hook.
//
// Example:
//   storedObjectRoutines().setRecordSource([] { return &objectDatabase().records().object; });
//   setChartOverlayRoutines(&storedObjectRoutines());
//   hooks.DrawUserObjectList = [](Canvas& canvas, int code) {
//       StoredObjectCanvas use(canvas);
//       userObjects().DrawUserObjectList(canvas.painter(), code);
//   };
#pragma once

#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/common/UserObjectRecords.h"

#include <functional>

namespace orveld {

class Canvas;

// The canvas the stored-object routines draw on while it lives; the one named before comes back after.
class StoredObjectCanvas {
public:
    explicit StoredObjectCanvas(Canvas& canvas);
    ~StoredObjectCanvas();
    StoredObjectCanvas(const StoredObjectCanvas&) = delete;
    StoredObjectCanvas& operator=(const StoredObjectCanvas&) = delete;
    [[nodiscard]] static Canvas* current();

private:
    Canvas* m_previous;
};

class StoredObjectRoutines final : public ChartOverlayRoutines {
public:
    // The object record being drawn; null when there is none.
    using RecordSource = std::function<const UserObjectRecord*()>;
    void setRecordSource(RecordSource source) { m_record = std::move(source); }

    void DrawMarkSymbol(QPainter& canvas, int symbolCode, int style, int x, int y) override;
    void DrawUserObject(QPainter& canvas, GeoPoint first, int type, int kind, GeoPoint second, const QPoint* screens) override;
    void DrawTrackTimeLabel(QPainter& canvas, double courseDeg, int style, std::uint32_t time, int x, int y) override;
    void DrawDirectionArrows(QPainter& canvas, int size, double directionDeg, int x, int y) override;
    bool DrawGreatCircleLeg(QPainter& canvas, int index) override;
    void DrawRouteLeg(QPainter& canvas, int index) override;
    int DrawLabelBox(QPainter& canvas, int x, int y, std::string_view text, std::uint32_t textColour,
                     std::uint32_t boxColour, bool boxed) override;
    void OwnDrawing(QPainter& canvas) override;
    void OwnDrawingWithin(QPainter& canvas, const QRect& area) override;
    bool OwnSegments(QPainter& canvas, const QLine* lines, int count) override;
    bool OwnLabel(QPainter& canvas, int x, int baselineY, std::string_view text, std::uint32_t ink) override;
    bool OwnShape(QPainter& canvas, bool ellipse, const QRect& box) override;

private:
    // The record being drawn into the overlay's object record buffer.
    void takeRecord() const;
    RecordSource m_record;
};

// An object type as the overlay's colour number of a mark (the second set's 100 kept, tens dropped).
[[nodiscard]] int MarkColourNumber(int type);
// An object type as the overlay's colour number of a two-position shape (21 to 29 a wide outline).
[[nodiscard]] int ShapeColourNumber(int type);

// The program's one instance.
[[nodiscard]] StoredObjectRoutines& storedObjectRoutines();

}  // namespace orveld
