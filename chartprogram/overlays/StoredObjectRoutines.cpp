#include "chartprogram/overlays/StoredObjectRoutines.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/overlays/Canvas.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/MarkSymbols.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/RouteDrawing.h"
#include "chartprogram/overlays/detail/WideSegments.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace orveld {

namespace {

Canvas* g_current = nullptr;

CanvasPen canvasPen(const QPen& pen) {
    CanvasPen out;
    const QColor c = pen.color();
    out.colour = FromRgb(c.red(), c.green(), c.blue());
    out.width = std::max(1, pen.width());
    switch (pen.style()) {
    case Qt::NoPen: out.style = PenStyle::Clear; break;
    case Qt::DashLine: out.style = PenStyle::Dash; break;
    case Qt::DotLine: out.style = PenStyle::Dot; break;
    case Qt::DashDotLine: out.style = PenStyle::DashDot; break;
    case Qt::DashDotDotLine: out.style = PenStyle::DashDotDot; break;
    default: out.style = PenStyle::Solid; break;
    }
    return out;
}

CanvasBrush canvasBrush(const QBrush& brush) {
    CanvasBrush out;
    const QColor c = brush.color();
    out.colour = FromRgb(c.red(), c.green(), c.blue());
    switch (brush.style()) {
    case Qt::SolidPattern: out.style = BrushStyle::Solid; break;
    case Qt::BDiagPattern: out.style = BrushStyle::BDiagonal; break;
    case Qt::FDiagPattern: out.style = BrushStyle::FDiagonal; break;
    case Qt::HorPattern: out.style = BrushStyle::Horizontal; break;
    default: out.style = BrushStyle::Clear; break;
    }
    return out;
}

// 0xRRGGBB as the canvas's colour value.
ColourValue fromRgbValue(std::uint32_t rgb) { return FromRgb(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }

// One routine's drawing between the walk's own: the canvas starts from the painter's pen and brush, and
// the painter gets the walk's pen, brush and font back if the canvas changed them (it tells before it does;
// most routines draw on the canvas's own raster paths and never touch the painter). What the canvas recorded
// for bands stays recorded until the walk draws itself (OwnDrawing) or the recording ends.
class RoutineCall final : Canvas::PainterKeeper {
public:
    RoutineCall(Canvas& canvas, QPainter& painter) : m_canvas(canvas), m_painter(painter) {
        canvas.Pen() = canvasPen(painter.pen());
        canvas.Brush() = canvasBrush(painter.brush());
        canvas.PainterChanged();
        canvas.WatchPainter(this);
    }
    ~RoutineCall() {
        m_canvas.WatchPainter(nullptr);
        if (m_kept) {
            m_painter.setPen(m_kept->pen);
            m_painter.setBrush(m_kept->brush);
            if (!(m_painter.font() == m_kept->font)) m_painter.setFont(m_kept->font);
            m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            m_canvas.PainterChanged();
        }
    }
    RoutineCall(const RoutineCall&) = delete;
    RoutineCall& operator=(const RoutineCall&) = delete;

private:
    void keep() override { m_kept.emplace(Kept{m_painter.pen(), m_painter.brush(), m_painter.font()}); }
    struct Kept {
        QPen pen;
        QBrush brush;
        QFont font;
    };
    Canvas& m_canvas;
    QPainter& m_painter;
    std::optional<Kept> m_kept;
};

int reducedBelowTen(int type) {
    while (type >= 10) type -= 10;
    return type;
}

}  // namespace

StoredObjectCanvas::StoredObjectCanvas(Canvas& canvas) : m_previous(g_current) { g_current = &canvas; }

StoredObjectCanvas::~StoredObjectCanvas() {
    // The walk set its own pens on the painter: the canvas applies its own again when it draws next.
    if (g_current != nullptr) g_current->PainterChanged();
    g_current = m_previous;
}

Canvas* StoredObjectCanvas::current() { return g_current; }

void StoredObjectRoutines::OwnDrawing(QPainter&) {
    // Replays what the canvas recorded, leaving the painter's pen and brush (the walk's) alone.
    if (Canvas* canvas = StoredObjectCanvas::current(); canvas != nullptr && canvas->recordingBands()) (void)canvas->image();
}

namespace {
// The canvas the walk's painter draws on, when it is the current one's and draws plainly (no clip, no
// transform, full opacity, source-over): its drawing can then join the canvas's.
Canvas* canvasOfPainter(QPainter& painter) {
    Canvas* canvas = StoredObjectCanvas::current();
    if (canvas == nullptr || painter.device() != canvas->bitmap() || painter.hasClipping() ||
        painter.deviceTransform().type() != QTransform::TxNone || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.paintEngine() == nullptr ||
        !painter.paintEngine()->systemClip().isEmpty())
        return nullptr;
    return canvas;
}
}  // namespace

void StoredObjectRoutines::OwnDrawingWithin(QPainter& painter, const QRect& area) {
    Canvas* canvas = StoredObjectCanvas::current();
    if (canvas == nullptr || !canvas->recordingBands()) return;
    // A painter that is not the canvas's plain one may draw anywhere: all of the recording first.
    if (canvasOfPainter(painter) == nullptr) {
        (void)canvas->image();
        return;
    }
    canvas->PainterRows(area.top(), area.bottom());
}

bool StoredObjectRoutines::OwnSegments(QPainter& painter, const QLine* lines, int count) {
    Canvas* canvas = canvasOfPainter(painter);
    if (canvas == nullptr || !detail::SegmentsWrittenDirectly(painter) || painter.pen().widthF() != painter.pen().width()) return false;
    canvas->WideSegments(lines, count, painter.pen().color().rgb(), painter.pen().width());
    return true;
}

bool StoredObjectRoutines::OwnLabel(QPainter& painter, int x, int baselineY, std::string_view text, std::uint32_t ink) {
    Canvas* canvas = canvasOfPainter(painter);
    if (canvas == nullptr || !painter.testRenderHint(QPainter::TextAntialiasing)) return false;
    canvas->PaintedText(x, baselineY, text, painter.font(), 0xFF000000u | (ink & 0xFFFFFFu));
    return true;
}

bool StoredObjectRoutines::OwnShape(QPainter& painter, bool ellipse, const QRect& box) {
    Canvas* canvas = canvasOfPainter(painter);
    return canvas != nullptr && !painter.testRenderHint(QPainter::Antialiasing) &&
           canvas->PainterShape(ellipse, box, painter.pen(), painter.brush());
}

int MarkColourNumber(int type) {
    if (type < 0) return type;
    const int set = type >= 100 ? 100 : 0;
    return set + reducedBelowTen(type - set);
}

int ShapeColourNumber(int type) {
    if (type < 0) return type;
    const int set = type >= 100 ? 100 : 0;
    int t = type - set;
    const int outline = t > 20 ? 20 : 0;
    t -= outline;
    t = reducedBelowTen(t);
    // A wide outline of colour 0 is not one the routine knows: colour 0 filled.
    return set + (t == 0 ? 0 : outline + t);
}

void StoredObjectRoutines::takeRecord() const {
    if (!m_record) return;
    const UserObjectRecord* r = m_record();
    if (r == nullptr) return;
    ObjectRecordBuffer& b = overlayContext().objectRecord;
    b.value = r->creationTime();
    b.ownerRouteId = r->owningRouteId();
    // An index line keeps its leg at the type's place and its offset (0.01 NM) at the point count's.
    b.legNumber = static_cast<std::int16_t>(r->waypointNumber());
    b.offsetHundredthsNm = static_cast<std::int16_t>(std::min<int>(r->pointCount(), 0x7FFF));
}

void StoredObjectRoutines::DrawMarkSymbol(QPainter& painter, int symbolCode, int style, int x, int y) {
    Canvas* canvas = StoredObjectCanvas::current();
    if (canvas == nullptr) return;
    takeRecord();
    RoutineCall call(*canvas, painter);
    orveld::DrawMarkSymbol(*canvas, symbolCode, MarkColourNumber(style), x, y);
}

void StoredObjectRoutines::DrawUserObject(QPainter& painter, GeoPoint first, int type, int kind, GeoPoint second, const QPoint* screens) {
    Canvas* canvas = StoredObjectCanvas::current();
    if (canvas == nullptr) return;
    takeRecord();
    RoutineCall call(*canvas, painter);
    orveld::DrawUserObject(*canvas, &first, &second, kind, ShapeColourNumber(type), 0, 0, screens);
}

void StoredObjectRoutines::DrawTrackTimeLabel(QPainter& painter, double courseDeg, int style, std::uint32_t time, int x, int y) {
    Canvas* canvas = StoredObjectCanvas::current();
    if (canvas == nullptr) return;
    RoutineCall call(*canvas, painter);
    orveld::DrawTrackTimeLabel(*canvas, static_cast<int>(std::lround(courseDeg * 10.0)), style, static_cast<std::time_t>(time),
                               QPoint(x, y));
}

void StoredObjectRoutines::DrawDirectionArrows(QPainter& painter, int size, double directionDeg, int x, int y) {
    Canvas* canvas = StoredObjectCanvas::current();
    if (canvas == nullptr) return;
    RoutineCall call(*canvas, painter);
    orveld::DrawDirectionArrows(*canvas, size, QPoint(x, y), directionDeg * M_PI / 180.0);
}

bool StoredObjectRoutines::DrawGreatCircleLeg(QPainter& painter, int index) {
    Canvas* canvas = StoredObjectCanvas::current();
    if (canvas == nullptr) return false;
    RoutineCall call(*canvas, painter);
    return orveld::DrawGreatCircleLeg(*canvas, index, overlayContext().state.PanOffset, EditedRoute() == &Route1() ? 2 : 1);
}

void StoredObjectRoutines::DrawRouteLeg(QPainter& painter, int index) {
    Canvas* canvas = StoredObjectCanvas::current();
    if (canvas == nullptr) return;
    RoutineCall call(*canvas, painter);
    orveld::DrawRouteLeg(*canvas, index, overlayContext().state.PanOffset, true, false);
}

int StoredObjectRoutines::DrawLabelBox(QPainter& painter, int x, int y, std::string_view text, std::uint32_t textColour,
                                       std::uint32_t boxColour, bool boxed) {
    Canvas* canvas = StoredObjectCanvas::current();
    if (canvas == nullptr) return 0;
    RoutineCall call(*canvas, painter);
    return orveld::DrawLabelBox(*canvas, x, y, boxed ? fromRgbValue(boxColour) : clNone, text, fromRgbValue(textColour));
}

StoredObjectRoutines& storedObjectRoutines() {
    static StoredObjectRoutines routines;
    return routines;
}

}  // namespace orveld
