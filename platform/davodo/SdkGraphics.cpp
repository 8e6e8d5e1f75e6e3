/*
 * Draws 2D shapes and pictures through Qt behind the SDK's component interfaces. A graphic context
 * factory makes a graphic context, which gives out the path and render target factories and makes
 * textures and the targets on them. Paths share one form, PathShape: closed figures become a
 * filled area, open ones stay lines. Geometry paths combine and hit-test shapes; graphics paths
 * hold a copy for drawing. A target draws between BeginDraw and EndDraw, and its texture is busy
 * meanwhile, so pixel copies are refused. Drawing coordinates are centred with y up; DPtoLP takes
 * integer device points into that frame.
 */
#include "platform/davodo/SdkGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <QImage>
#include <QPainter>
#include <QPainterPathStroker>
#include <QRegion>

#include "platform/chartengine/TextSpace.h"
#include "platform/davodo/detail/QtDrawing.h"

namespace orveld::sdk {

// On success the caller owns the zeroed block and gives it back through SDKArrayDelete. On a
// failure *array is left as it was, so its old contents must not be taken for a new array.
SDKResult SDKArrayCreate(SDKArray* array, std::int16_t type, std::int32_t elementSize, std::int64_t count)
{
    if (!array || elementSize <= 0 || count < 0) return kSdkWrongArgument;
    const std::int64_t bytes = count * elementSize;
    if (count > (std::int64_t{1} << 31) / elementSize || bytes > (std::int64_t{1} << 31)) return kSdkWrongArgument;
    // A count of 0 still allocates one byte: calloc may answer null for a size of zero, which the
    // next line would take for a failed allocation.
    void* data = std::calloc(static_cast<std::size_t>(std::max<std::int64_t>(bytes, 1)), 1);
    if (!data) return kSdkInternalError;
    *array = {count, type, elementSize, data};
    return kSdkOk;
}

// Resets the struct after freeing, so a second call on the same struct frees nothing. Copies of
// the struct still hold the old pointer and must not be used or deleted.
void SDKArrayDelete(SDKArray* array)
{
    if (!array) return;
    std::free(array->data);
    *array = {};
}

namespace {

// Coordinates far beyond any picture; keeps integer region corners and their differences in range.
constexpr std::int64_t kCoordinateLimit = std::int64_t{1} << 24;

// Limits a value to -16777216..16777216. Two limited values differ by at most 33554432, so a width
// or height made from them fits an int.
std::int32_t clampCoordinate(std::int64_t v) { return static_cast<std::int32_t>(std::clamp(v, -kCoordinateLimit, kCoordinateLimit)); }

QColor toQColor(const SDKColor& c)
{
    // QColor::fromRgbF wants 0 to 1. Values beyond that are cut to the nearer end, so 1.5 gives 1;
    // NaN and both infinities give 0, since std::clamp cannot order a NaN.
    auto unit = [](float v) { return std::isfinite(v) ? std::clamp(static_cast<double>(v), 0.0, 1.0) : 0.0; };
    return QColor::fromRgbF(unit(c.r), unit(c.g), unit(c.b), unit(c.a));
}

template <class I, class C>
SDKResult handOut(C* made, I** out)
{
    return HandOutComponent<I>(made, out);
}

// Distance from p to the segment a-b and the nearest point on it.
double segmentDistance(QPointF p, QPointF a, QPointF b, QPointF* nearest)
{
    const QPointF d = b - a;
    // The projection of p on the line through a and b, as a share t of the segment. For a = (0,0),
    // b = (10,0) and p = (14,3), t = 140 / 100 = 1.4 is cut to 1, the nearest point is (10,0) and
    // the distance 5. When a equals b the length is 0; t stays 0 and the result is the distance to
    // that point.
    const double len2 = QPointF::dotProduct(d, d);
    double t = len2 > 0 ? QPointF::dotProduct(p - a, d) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF n = a + t * d;
    if (nearest) *nearest = n;
    return std::hypot(p.x() - n.x(), p.y() - n.y());
}

// Tells whether anything of an open figure shows. Without a clip a single point is enough; with an
// empty clip nothing shows.
bool lineVisible(const detail::OpenFigure& f)
{
    if (f.points.isEmpty()) return false;
    if (!f.clip) return true;
    if (f.clip->isEmpty()) return false;
    if (f.points.size() == 1) return f.clip->contains(f.points.front());
    QPainterPath line;
    line.addPolygon(f.points);
    QPainterPathStroker stroker;
    // A straight line encloses no area, so testing its own path against the clip as an area would
    // miss it. A thin stroke gives it some: half a unit wide, so a line up to a quarter unit
    // outside the clip still counts as visible.
    stroker.setWidth(0.5);
    return f.clip->intersects(stroker.createStroke(line));
}

// A path can have elements and still enclose nothing, such as a closed figure whose points lie on
// one horizontal line. A box without width or height therefore counts as empty too.
bool areaEmpty(const QPainterPath& area)
{
    if (area.isEmpty()) return true;
    const QRectF r = area.boundingRect();
    return !(r.width() > 0 && r.height() > 0);
}

}  // namespace

namespace detail {

// Both types multiply a row vector from the left, so the members go over in the same order: x' =
// m11 * x + m21 * y + dx, and y' = m12 * x + m22 * y + dy.
QTransform toQTransform(const Matrix3x2F& m) { return QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy); }

// Gives a new shape and leaves this one alone. With the identity the copy shares its clip paths
// with the original, which works because clips are const; otherwise each clip is mapped together
// with its line, so both stay in the same coordinates.
PathShape PathShape::transformed(const QTransform& t) const
{
    if (t.isIdentity()) return *this;
    PathShape s;
    s.infinite = infinite;
    s.area = t.map(area);
    s.area.setFillRule(Qt::OddEvenFill);
    for (const auto& f : lines)
        s.lines.push_back({t.map(f.points), f.clip ? std::make_shared<const QPainterPath>(t.map(*f.clip)) : nullptr});
    return s;
}

// The area is tested first because it needs only its box, while each clipped line may have to be
// stroked. An infinite shape is never empty, although its area and lines hold nothing.
bool PathShape::isEmpty() const
{
    if (infinite) return false;
    if (!areaEmpty(area)) return false;
    return std::none_of(lines.begin(), lines.end(), lineVisible);
}

// The box around the area and the visible lines; a default rectangle when nothing shows. It does
// not look at the infinite flag, so a caller must test that first, as GetBounds does.
QRectF PathShape::bounds() const
{
    // A point or a straight line has bounds without area yet a place, so a flag and not QRectF::isNull
    // tells whether a part was taken (a point's box is "null" wherever it lies).
    QRectF r;
    bool any = false;
    const auto take = [&](const QRectF& b) {
        // The first part is taken as it is. Uniting it with the default rectangle would pull the
        // origin into the box of a shape that lies far from it.
        r = any ? QRectF(QPointF(std::min(r.left(), b.left()), std::min(r.top(), b.top())),
                         QPointF(std::max(r.right(), b.right()), std::max(r.bottom(), b.bottom())))
                : b;
        any = true;
    };
    if (!areaEmpty(area)) take(area.boundingRect());
    for (const auto& f : lines) {
        if (!lineVisible(f)) continue;
        QRectF b = f.points.boundingRect();
        if (f.clip) {
            // By hand: QRectF::intersected drops the flat box of a straight horizontal or vertical line.
            const QRectF c = f.clip->boundingRect();
            // For the line (0,5)-(20,5) and a clip box (4,0)-(10,10) this gives l = 4 and t = 5,
            // then right 10 and bottom 5: a flat box that keeps its place. The outer max calls
            // stop right and bottom from falling before left and top when the boxes do not meet.
            const double l = std::max(b.left(), c.left()), t = std::max(b.top(), c.top());
            b = QRectF(QPointF(l, t), QPointF(std::max(l, std::min(b.right(), c.right())), std::max(t, std::min(b.bottom(), c.bottom()))));
        }
        take(b);
    }
    return r;
}

// QPainterPath works out its boxes when first asked and stores them, even through a const call.
// Asking here, once the shape is complete, means later reads of a shared shape find them ready and
// write nothing. Call it again after the area has changed.
void PathShape::settle() const
{
    (void)area.boundingRect();
    (void)area.controlPointRect();
    for (const auto& f : lines)
        if (f.clip) {
            (void)f.clip->boundingRect();
            (void)f.clip->controlPointRect();
        }
}

// Strokes the open figures with the painter's current pen; the area is left to the caller.
void PathShape::strokeLines(QPainter& p) const
{
    for (const auto& f : lines) {
        if (f.points.isEmpty()) continue;
        // Each figure's clip narrows the clip already set, so it must be undone before the next
        // figure; without save and restore the clips would pile up and later lines would vanish.
        p.save();
        if (f.clip) p.setClipPath(*f.clip, Qt::IntersectClip);
        // A polyline of one point has no segment to draw, so a single point goes through
        // drawPoint.
        if (f.points.size() == 1) p.drawPoint(f.points.front());
        else p.drawPolyline(f.points);
        p.restore();
    }
}

// The start becomes the figure's first point, so an open figure is never empty. Beginning again
// before end drops the points gathered so far.
void FigureRecorder::begin(const PointF2D& start)
{
    m_figure.clear();
    m_figure.append(QPointF(start.x, start.y));
    m_open = true;
}

// Needs an open figure. A null array is accepted only with a count of 0, which adds nothing and
// succeeds.
SDKResult FigureRecorder::add(const PointF2D* points, std::uint32_t count)
{
    if (!m_open) return kSdkCannotPerform;
    if (count && !points) return kSdkWrongArgument;
    m_figure.reserve(m_figure.size() + static_cast<qsizetype>(count));
    for (std::uint32_t i = 0; i < count; ++i) m_figure.append(QPointF(points[i].x, points[i].y));
    return kSdkOk;
}

// Hands the gathered figure to a shape. An unknown figureEnd is refused before anything changes,
// so the figure stays open and the caller can end it again with a proper value.
SDKResult FigureRecorder::end(std::uint32_t figureEnd, PathShape& into)
{
    if (!m_open) return kSdkCannotPerform;
    if (figureEnd != geometry::kFigureOpen && figureEnd != geometry::kFigureClosed) return kSdkWrongArgument;
    if (figureEnd == geometry::kFigureClosed) {
        // Closed figures all join one path filled odd-even, so a figure drawn inside another cuts
        // a hole in it.
        into.area.addPolygon(m_figure);
        into.area.closeSubpath();
    } else {
        // Open figures start without a clip, that is, fully visible; Combine adds clips later.
        into.lines.push_back({m_figure, nullptr});
    }
    m_figure.clear();
    m_open = false;
    return kSdkOk;
}

}  // namespace detail

namespace geometry {
namespace {

using detail::PathShape;

// Figures are appended through an editor; the shape is what the path draws.
class GeometryPath;

// Gathers one figure at a time and passes it to the path in EndFigure, so a figure never ended
// does not reach the path. The editor references the path but the path keeps no reference back, so
// the two do not hold each other alive.
class GeometryPathEditor final : public SdkSingleInterfaceComponent<I2DGeometryPathEditor> {
public:
    explicit GeometryPathEditor(GeometryPath* path);
    ~GeometryPathEditor() override;
    SDKResult BeginFigure(const PointF2D& start) override
    {
        m_figure.begin(start);
        return kSdkOk;
    }
    SDKResult AddLines(const PointF2D* points, const std::uint32_t& count) override { return m_figure.add(points, count); }
    SDKResult EndFigure(std::uint32_t figureEnd) override;

private:
    GeometryPath* m_path;   // kept alive by the reference the editor holds
    detail::FigureRecorder m_figure;
};

// One object behind three interfaces, each with its own view of AddRef, Release and
// QueryInterface. The forwarding overrides lead all of them to the one count in SdkComponentBase.
class GeometryPath final : public SdkComponentBase, public I2DGeometryPath, public I2DGeometryPathTransform, public I2DGeometryPathUtils {
public:
    explicit GeometryPath(PathShape shape = {}) : m_shape(std::move(shape))
    {
        m_shape.area.setFillRule(Qt::OddEvenFill);
        m_shape.settle();
    }
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }

    // Opens the path for one editor; a second BeginEdit fails until FinishEdit. An infinite path
    // cannot be edited, as figures would add nothing to it.
    SDKResult BeginEdit(I2DGeometryPathEditor** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        if (m_editing || m_shape.infinite) return kSdkCannotPerform;
        m_editing = true;
        return handOut<I2DGeometryPathEditor>(new GeometryPathEditor(this), out);
    }
    SDKResult FinishEdit() override
    {
        if (!m_editing) return kSdkCannotPerform;
        m_editing = false;
        // Figures added during the edit made the stored boxes out of date, so they are worked out
        // again before others read the shape.
        m_shape.settle();
        return kSdkOk;
    }
    // Makes a new path and changes neither input. The transform applies to the other path alone,
    // so the result is in this path's coordinates. A path that is not a GeometryPath is answered
    // like a null one.
    SDKResult Combine(I2DGeometryPath* other, const Matrix3x2F& otherTransform, const std::uint32_t& mode, I2DGeometryPath** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        const PathShape* o = detail::shapeOfGeometryPath(other);
        if (!o) return kSdkNullPointer;
        if (mode != kCombineUnion && mode != kCombineIntersect) return kSdkWrongArgument;
        const PathShape b = o->transformed(detail::toQTransform(otherTransform));
        PathShape r = mode == kCombineUnion ? unite(m_shape, b) : intersect(m_shape, b);
        return handOut<I2DGeometryPath>(new GeometryPath(std::move(r)), out);
    }
    SDKResult IsEmpty(bool& out) override
    {
        out = m_shape.isEmpty();
        return kSdkOk;
    }
    // The shape is transformed and the point is not, so the point is given in target coordinates.
    // The hit tolerance is also measured there: a line drawn at ten times its size is no easier to
    // hit than one drawn at its own size.
    SDKResult IsPointInside(const PointF2D& point, const Matrix3x2F& transform, bool& out) override
    {
        out = false;
        if (m_shape.infinite) {
            out = true;
            return kSdkOk;
        }
        const PathShape s = m_shape.transformed(detail::toQTransform(transform));
        const QPointF p(point.x, point.y);
        if (!areaEmpty(s.area) && s.area.contains(p)) {
            out = true;
            return kSdkOk;
        }
        for (const auto& f : s.lines) {
            for (qsizetype i = 0; i < f.points.size(); ++i) {
                QPointF nearest;
                const QPointF a = f.points[i];
                // The last point has no successor and is tested as a segment of length zero. This
                // is what makes a figure of a single point hittable.
                const QPointF b = i + 1 < f.points.size() ? f.points[i + 1] : a;
                // The clip is asked about the nearest point on the line and not about p: p may lie
                // just outside the clip and still hit a part of the line that shows.
                if (segmentDistance(p, a, b, &nearest) <= kPathHitTolerancePx && (!f.clip || f.clip->contains(nearest))) {
                    out = true;
                    return kSdkOk;
                }
            }
        }
        return kSdkOk;
    }
    // The bounds after the transform. An infinite path has none and fails; an empty one succeeds
    // with a zero rectangle, so IsEmpty is the way to tell that from a point at the origin.
    SDKResult GetBounds(const Matrix3x2F& transform, RectF& out) override
    {
        out = {};
        if (m_shape.infinite) return kSdkCannotPerform;
        const PathShape s = m_shape.transformed(detail::toQTransform(transform));
        // A point's box has no size but still its place: the bounds of a shape that shows anything.
        if (s.isEmpty()) return kSdkOk;
        const QRectF r = s.bounds();
        out = {static_cast<float>(r.x()), static_cast<float>(r.y()), static_cast<float>(r.width()), static_cast<float>(r.height())};
        return kSdkOk;
    }

    PathShape& editableShape() { return m_shape; }
    const PathShape& shape() const { return m_shape; }

protected:
    // Each cast picks the base subobject of the interface asked for, so the pointer handed out has
    // that interface's methods. A new interface on this class needs its line here, or
    // QueryInterface will not find it.
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        if (id == MakeSdkId("I2DGeometryPath")) return static_cast<I2DGeometryPath*>(this);
        if (id == MakeSdkId("I2DGeometryPathTransform")) return static_cast<I2DGeometryPathTransform*>(this);
        if (id == MakeSdkId("I2DGeometryPathUtils")) return static_cast<I2DGeometryPathUtils*>(this);
        return nullptr;
    }

private:
    static PathShape unite(const PathShape& a, const PathShape& b)
    {
        PathShape r;
        // Everything joined with anything is still everything, so the area and lines of both
        // inputs are dropped.
        if (a.infinite || b.infinite) {
            r.infinite = true;
            return r;
        }
        r.area = a.area.united(b.area);
        r.area.setFillRule(Qt::OddEvenFill);
        // Lines are kept even where the united area covers them, since drawing strokes them
        // separately.
        r.lines = a.lines;
        r.lines.insert(r.lines.end(), b.lines.begin(), b.lines.end());
        return r;
    }
    // Lines keep their points; the other's area narrows where they show.
    static void narrow(const std::vector<detail::OpenFigure>& from, const QPainterPath& area, std::vector<detail::OpenFigure>& to)
    {
        // With no area to show in, each line would be hidden, so none is added. Two paths made
        // only of lines thus intersect to an empty path, even where the lines cross.
        if (areaEmpty(area)) return;
        // Lines that had no clip yet share one copy of the area; a line narrowed before gets its
        // own clip, the overlap of the old one and this area.
        auto shared = std::make_shared<const QPainterPath>(area);
        for (const auto& f : from) {
            auto clip = f.clip ? std::make_shared<const QPainterPath>(f.clip->intersected(area)) : shared;
            to.push_back({f.points, std::move(clip)});
        }
    }
    // Infinity leaves the other operand unchanged, lines included. Otherwise areas meet areas, and
    // each side's lines show only within the other's area. The line (0,0)-(10,0) met with a square
    // from x = 2 to 6 around it keeps both end points, but its clip shows just 2 to 6.
    static PathShape intersect(const PathShape& a, const PathShape& b)
    {
        if (b.infinite) return a;
        if (a.infinite) return b;
        PathShape r;
        r.area = a.area.intersected(b.area);
        r.area.setFillRule(Qt::OddEvenFill);
        narrow(a.lines, b.area, r.lines);
        narrow(b.lines, a.area, r.lines);
        return r;
    }

    PathShape m_shape;
    bool m_editing = false;
};

GeometryPathEditor::GeometryPathEditor(GeometryPath* path) : SdkSingleInterfaceComponent("I2DGeometryPathEditor"), m_path(path)
{
    // Balanced by the Release in the destructor; a caller may let go of the path while still
    // holding the editor.
    m_path->AddRef();
}
GeometryPathEditor::~GeometryPathEditor() { m_path->Release(); }

// Defined after GeometryPath because it needs the complete class to reach its shape.
SDKResult GeometryPathEditor::EndFigure(std::uint32_t figureEnd) { return m_figure.end(figureEnd, m_path->editableShape()); }

PathShape infiniteShape()
{
    PathShape s;
    s.infinite = true;
    return s;
}

class GeometryPathFactory final : public SdkComponentBase, public I2DGeometryPathFactory, public I2DGeometryPathFactoryWin {
public:
    std::int32_t AddRef() override { return SdkComponentBase::AddRef(); }
    std::int32_t Release() override { return SdkComponentBase::Release(); }
    SDKResult QueryInterface(const SdkId& id, void** out) override { return SdkComponentBase::QueryInterface(id, out); }

    SDKResult CreatePath(I2DGeometryPath** out) override
    {
        if (!out) return kSdkNullPointer;
        return handOut<I2DGeometryPath>(new GeometryPath, out);
    }
    SDKResult CreateInfinitePath(I2DGeometryPath** out) override
    {
        if (!out) return kSdkNullPointer;
        return handOut<I2DGeometryPath>(new GeometryPath(infiniteShape()), out);
    }
    // Builds a path from a header followed by rectangles, each stored as left, top, right and
    // bottom in four 32-bit words. A buffer shorter than its count claims is refused; one with no
    // usable rectangles gives an empty path.
    SDKResult CreatePathFromRegionData(const std::uint8_t* data, std::size_t size, I2DGeometryPath** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        if (!data || size < kRegionHeaderSize) return kSdkWrongFormat;
        auto word = [&](std::size_t at) {
            std::int32_t v = 0;
            // Copied byte by byte because the buffer need not be aligned for 32-bit reads.
            std::memcpy(&v, data + at, sizeof v);
            return v;
        };
        const std::uint32_t count = static_cast<std::uint32_t>(word(8));
        // Dividing the space left, in place of multiplying the count, cannot overflow, and it
        // bounds the reserve below by the real buffer size. A negative count has become at least
        // 2147483648 here and fails unless the buffer is truly that long.
        if (count > (size - kRegionHeaderSize) / kRegionRectSize) return kSdkWrongFormat;
        std::vector<QRect> rects;
        rects.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t at = kRegionHeaderSize + i * kRegionRectSize;
            const std::int64_t l = clampCoordinate(word(at)), t = clampCoordinate(word(at + 4));
            const std::int64_t r = clampCoordinate(word(at + 8)), b = clampCoordinate(word(at + 12));
            // Corners may come in either order. Left 30, top 5, right 10, bottom 25 becomes x 10
            // to 30 and y 5 to 25, hence a QRect at (10,5) of 20 by 20. Rectangles without width
            // or height are left out.
            const std::int64_t x0 = std::min(l, r), x1 = std::max(l, r), y0 = std::min(t, b), y1 = std::max(t, b);
            if (x1 > x0 && y1 > y0)
                rects.emplace_back(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
        }
        // Top to bottom, left to right: each rectangle then joins the region at its end, which QRegion does
        // without going over the whole region again (the logical frame turns the picture's bands around).
        std::sort(rects.begin(), rects.end(), [](const QRect& a, const QRect& b) {
            return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
        });
        QRegion region;
        for (const QRect& r : rects) region += r;
        PathShape s;
        s.area.addRegion(region);
        // Outlines of the union, not the rectangles one by one, so that odd-even filling keeps it whole.
        s.area = s.area.simplified();
        return handOut<I2DGeometryPath>(new GeometryPath(std::move(s)), out);
    }

protected:
    ISDKComponent* interfaceFor(const SdkId& id) override
    {
        if (id == MakeSdkId("I2DGeometryPathFactory")) return static_cast<I2DGeometryPathFactory*>(this);
        if (id == MakeSdkId("I2DGeometryPathFactoryWin")) return static_cast<I2DGeometryPathFactoryWin*>(this);
        return nullptr;
    }
};

}  // namespace
}  // namespace geometry

namespace vis::scene {
class Texture;
}

namespace gfx {
namespace {

using detail::PathShape;

class GraphicsPath;
class GraphicsPathEditor final : public SdkSingleInterfaceComponent<I2DGraphicsPathEditor> {
public:
    explicit GraphicsPathEditor(GraphicsPath* path);
    ~GraphicsPathEditor() override;
    // The second argument is not used: the value given to EndFigure alone decides whether a figure
    // joins the area or the lines.
    SDKResult BeginFigure(const PointF2D& start, std::int32_t) override
    {
        m_figure.begin(start);
        return kSdkOk;
    }
    SDKResult AddLines(const PointF2D* points, std::uint32_t count) override { return m_figure.add(points, count); }
    SDKResult EndFigure(std::uint32_t figureEnd) override;

private:
    GraphicsPath* m_path;
    detail::FigureRecorder m_figure;
};

// The drawable counterpart of GeometryPath, with the same editing order of BeginEdit, figures,
// FinishEdit. It has a single interface and no infinite form.
class GraphicsPath final : public SdkSingleInterfaceComponent<I2DGraphicsPath> {
public:
    explicit GraphicsPath(PathShape shape = {}) : SdkSingleInterfaceComponent("I2DGraphicsPath"), m_shape(std::move(shape))
    {
        m_shape.area.setFillRule(Qt::OddEvenFill);
    }
    SDKResult BeginEdit(I2DGraphicsPathEditor** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        if (m_editing) return kSdkCannotPerform;
        m_editing = true;
        return handOut<I2DGraphicsPathEditor>(new GraphicsPathEditor(this), out);
    }
    SDKResult FinishEdit() override
    {
        if (!m_editing) return kSdkCannotPerform;
        m_editing = false;
        m_shape.settle();
        return kSdkOk;
    }
    PathShape& editableShape() { return m_shape; }
    const PathShape& shape() const { return m_shape; }

private:
    PathShape m_shape;
    bool m_editing = false;
};

GraphicsPathEditor::GraphicsPathEditor(GraphicsPath* path) : SdkSingleInterfaceComponent("I2DGraphicsPathEditor"), m_path(path)
{
    m_path->AddRef();
}
GraphicsPathEditor::~GraphicsPathEditor() { m_path->Release(); }
SDKResult GraphicsPathEditor::EndFigure(std::uint32_t figureEnd) { return m_figure.end(figureEnd, m_path->editableShape()); }

// Holds a finished QBrush, plain or textured, that cannot change after it is made, so one brush
// can serve many draw calls.
class Brush final : public SdkSingleInterfaceComponent<I2DRenderTargetBrush> {
public:
    explicit Brush(QBrush brush) : SdkSingleInterfaceComponent("I2DRenderTargetBrush"), brush(std::move(brush)) {}
    const QBrush brush;
};
// A fixed picture taken from a texture; a bitmap brush is made from it.
class Bitmap final : public SdkSingleInterfaceComponent<I2DRenderTargetBitmap> {
public:
    explicit Bitmap(QImage image) : SdkSingleInterfaceComponent("I2DRenderTargetBitmap"), image(std::move(image)) {}
    const QImage image;
};
class StrokeStyle final : public SdkSingleInterfaceComponent<I2DRenderTargetStrokeStyle> {
public:
    // In the initialiser list the inner name dashes means the parameter, not the member. The
    // lengths are converted to the list type QPen takes, and Qt counts them in pen widths: a dash
    // of 3 with a pen of width 2 is 6 units long.
    StrokeStyle(const StrokeStyleProperties& p, std::vector<qreal> dashes)
        : SdkSingleInterfaceComponent("I2DRenderTargetStrokeStyle"), properties(p), dashes(dashes.begin(), dashes.end())
    {
    }
    // The pen of this style; D2D's enumerations: caps 0 flat, 1 square, 2 round; joins 0 miter, 1 bevel,
    // 2 round; dash styles 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 custom.
    QPen pen(const QBrush& brush, qreal width) const
    {
        QPen pen(brush, width);
        const Qt::PenCapStyle caps[] = {Qt::FlatCap, Qt::SquareCap, Qt::RoundCap};
        const Qt::PenJoinStyle joins[] = {Qt::MiterJoin, Qt::BevelJoin, Qt::RoundJoin};
        const Qt::PenStyle styles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine, Qt::CustomDashLine};
        // A value outside the table falls back to its first entry: a dash style of 9 or -1 gives a
        // solid line, 5 the custom one.
        auto pick = [](auto& table, std::int32_t v) { return table[static_cast<std::size_t>(v >= 0 && v < std::int32_t(std::size(table)) ? v : 0)]; };
        // A QPen has one cap style for both ends, so the start cap decides for the whole line.
        pen.setCapStyle(pick(caps, properties.startCap));
        pen.setJoinStyle(pick(joins, properties.lineJoin));
        pen.setMiterLimit(properties.miterLimit);
        const Qt::PenStyle style = pick(styles, properties.dashStyle);
        // setDashPattern switches the pen to the custom style by itself. A custom style without
        // any dashes matches neither branch and leaves the pen solid.
        if (style == Qt::CustomDashLine && !dashes.isEmpty()) pen.setDashPattern(dashes);
        else if (style != Qt::CustomDashLine) pen.setStyle(style);
        // Set after the style, because QPen::setStyle puts the offset back to zero.
        pen.setDashOffset(properties.dashOffset);
        return pen;
    }
    const StrokeStyleProperties properties;
    const QList<qreal> dashes;
};

}  // namespace
}  // namespace gfx

namespace vis::scene {

// The pixels of the last texture let go on this thread, for its next texture of the same size: the notice
// and text passes each make a whole-screen texture, and memory a thread touches for the first time costs
// far more than memory it reuses.
namespace {

thread_local QImage spareTexturePixels;

QImage texturePixels(const SizeU& size)
{
    QImage spare;
    // The swap empties the slot whatever the size, so a spare that does not fit is freed on return
    // and does not linger. Both the spare and a fresh QImage hold undefined pixels, which is why
    // Texture starts out as not cleared.
    spare.swap(spareTexturePixels);
    if (spare.width() == static_cast<int>(size.width) && spare.height() == static_cast<int>(size.height)) return spare;
    return QImage(static_cast<int>(size.width), static_cast<int>(size.height), QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// Pixels of a fixed size with two states: cleared says whether they have meaning yet, busy whether
// a render target is drawing on them. Code that reads or draws must go through clearedImage, or it
// may meet pixels of an earlier texture.
class Texture final : public SdkSingleInterfaceComponent<ITexture> {
public:
    explicit Texture(const SizeU& size) : SdkSingleInterfaceComponent("ITexture"), image(texturePixels(size)) {}
    // The slot keeps one image per thread. When it is already full, this texture's pixels are
    // simply freed. The slot filled is that of the thread that lets go the last reference, which
    // need not be the one that made the texture.
    ~Texture() override
    {
        // Pixels another image still shares are left to it.
        if (spareTexturePixels.isNull() && !image.isNull() && image.isDetached()) spareTexturePixels.swap(image);
    }
    SDKResult GetSize(SizeU& out) override
    {
        out = {static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height())};
        return kSdkOk;
    }
    // Replaces the whole picture; the size must match the texture exactly. The source is refused
    // when it holds fewer bytes than full rows need, and the last row counts with its padding too.
    SDKResult SetUpFromImage(const SizeU& size, std::int32_t layout, std::uint32_t stride, std::int32_t element, const SDKArray& pixels) override
    {
        if (busy) return kSdkCannotPerform;
        if (!fits(size.width, size.height, layout, stride, element)) return kSdkWrongArgument;
        const std::uint64_t need = std::uint64_t{stride} * size.height;
        if (!pixels.data || pixels.count < 0 || pixels.elementSize <= 0) return kSdkWrongArgument;
        const std::uint64_t elementSize = static_cast<std::uint64_t>(pixels.elementSize);
        // Rounds the bytes up to whole elements. A stride of 16 and a height of 2 need 32 bytes;
        // with elements of 3 bytes that is (32 + 2) / 3 = 11 elements, as 10 would give only 30
        // bytes.
        if (static_cast<std::uint64_t>(pixels.count) < (need + elementSize - 1) / elementSize) return kSdkWrongArgument;
        const auto* src = static_cast<const std::uint8_t*>(pixels.data);
        // Row by row, because the source stride may include padding that the image's own rows do
        // not have. Only the 4 bytes of each pixel are taken.
        for (std::uint32_t y = 0; y < size.height; ++y) std::memcpy(image.scanLine(static_cast<int>(y)), src + std::uint64_t{stride} * y, 4u * size.width);
        cleared = true;   // every pixel written
        return kSdkOk;
    }
    // Copies a part of the picture, with right and bottom exclusive. An empty rectangle succeeds
    // and copies nothing. Padding behind each row in the buffer is left untouched.
    SDKResult CopyOut(const RectU& rect, std::int32_t layout, std::uint32_t stride, std::int32_t element, std::uint32_t bufferSize,
                      void* buffer) override
    {
        if (busy) return kSdkCannotPerform;
        if (!buffer || rect.right < rect.left || rect.bottom < rect.top || rect.right > std::uint32_t(image.width()) ||
            rect.bottom > std::uint32_t(image.height()))
            return kSdkWrongArgument;
        const std::uint32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
        if (layout != kPixelLayoutArgb32 || element != kPixelElementWord || std::uint64_t{stride} < 4ull * w ||
            std::uint64_t{bufferSize} < std::uint64_t{stride} * h)
            return kSdkWrongArgument;
        auto* dst = static_cast<std::uint8_t*>(buffer);
        // Gives transparent pixels for a texture that was never written, in place of whatever its
        // memory held.
        const QImage& pixels = clearedImage();
        for (std::uint32_t y = 0; y < h; ++y)
            std::memcpy(dst + std::uint64_t{stride} * y, pixels.constScanLine(static_cast<int>(rect.top + y)) + 4u * rect.left, 4u * w);
        return kSdkOk;
    }

    // The pixels, transparent until first written. A new texture is mostly set up from a picture at once,
    // so clearing it is put off until something reads or draws on it.
    QImage& clearedImage()
    {
        if (!cleared) image.fill(Qt::transparent);
        cleared = true;
        return image;
    }

    QImage image;         // its size is always valid; its pixels only through clearedImage()
    bool busy = false;    // a painter is open on the image
    bool cleared = false;

private:
    // The 64-bit product keeps 4 * w from wrapping for a large width, which would let a stride
    // that is too small pass.
    bool fits(std::uint32_t w, std::uint32_t h, std::int32_t layout, std::uint32_t stride, std::int32_t element) const
    {
        return w == std::uint32_t(image.width()) && h == std::uint32_t(image.height()) && layout == kPixelLayoutArgb32 &&
               element == kPixelElementWord && std::uint64_t{stride} >= 4ull * w;
    }
};

}  // namespace vis::scene

namespace gfx {
namespace {

class RenderTargetFactory final : public SdkSingleInterfaceComponent<I2DRenderTargetFactory> {
public:
    RenderTargetFactory() : SdkSingleInterfaceComponent("I2DRenderTargetFactory") {}
    SDKResult CreateGraphicsPath(I2DGraphicsPath** out) override
    {
        if (!out) return kSdkNullPointer;
        return handOut<I2DGraphicsPath>(new GraphicsPath, out);
    }
    SDKResult CreateGraphicsPathFromGeometryPath(geometry::I2DGeometryPath* path, I2DGraphicsPath** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        const PathShape* s = detail::shapeOfGeometryPath(path);
        if (!s) return kSdkNullPointer;
        // A graphics path has no infinite form, so there would be nothing to draw. Other shapes
        // are copied below, and later edits of the geometry path do not show in the graphics path.
        if (s->infinite) return kSdkCannotPerform;
        return handOut<I2DGraphicsPath>(new GraphicsPath(*s), out);
    }
};

const PathShape* shapeOfGraphicsPath(I2DGraphicsPath* path)
{
    auto* p = dynamic_cast<GraphicsPath*>(path);
    return p ? &p->shape() : nullptr;
}

// Draws on one texture with a QPainter. Transform, antialiasing and DPI can be set at any time and
// outlast a drawing; the drawing calls themselves fail unless BeginDraw has succeeded and EndDraw
// has not yet come.
class RenderTarget final : public SdkSingleInterfaceComponent<I2DRenderTarget> {
public:
    explicit RenderTarget(vis::scene::Texture* texture) : SdkSingleInterfaceComponent("I2DRenderTarget"), m_texture(texture) {}
    ~RenderTarget() override
    {
        // A target let go in mid-drawing must still close its painter and clear the busy mark, or
        // the texture would refuse copies and other targets from then on.
        if (m_painter.isActive()) EndDraw();
    }
    SDKResult SetMeasurementUnits(std::int32_t units) override { return units == kUnitsPixels ? kSdkOk : kSdkWrongArgument; }
    SDKResult SetAntiAliasingMode(std::int32_t mode) override
    {
        if (mode != 0 && mode != kAntiAliasOn) return kSdkWrongArgument;
        m_antiAlias = mode == kAntiAliasOn;
        // An open painter takes the mode at once; otherwise BeginDraw passes on the stored one.
        if (m_painter.isActive()) m_painter.setRenderHint(QPainter::Antialiasing, m_antiAlias);
        return kSdkOk;
    }
    SDKResult SetDPI(float dpi) override
    {
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // as well. The value is only kept for GetDPI and painter(); drawing here is not scaled by
        // it.
        if (!(dpi > 0 && dpi <= kMaxDpi)) return kSdkWrongArgument;
        m_dpi = dpi;
        return kSdkOk;
    }
    SDKResult GetDPI(float& dpi) override
    {
        dpi = m_dpi;
        return kSdkOk;
    }
    SDKResult GetSize(SizeU& out) override { return m_texture->GetSize(out); }
    // Adds to the transform in force and does not replace it: points go through the new matrix
    // first, then through those set earlier. Each call needs its own RestoreTransform.
    SDKResult SetTransform(const Matrix3x2F& matrix) override
    {
        m_transforms.push_back(detail::toQTransform(matrix) * current());
        applyTransform();
        return kSdkOk;
    }
    SDKResult RestoreTransform() override
    {
        if (m_transforms.empty()) return kSdkCannotPerform;
        m_transforms.pop_back();
        applyTransform();
        return kSdkOk;
    }
    // Only one target at a time can draw on a texture. Earlier pixels are kept, so a caller
    // wanting an empty picture calls Clear. Transforms stacked before this call take effect here.
    SDKResult BeginDraw() override
    {
        if (m_painter.isActive() || m_texture->busy) return kSdkCannotPerform;
        if (!m_painter.begin(&m_texture->clearedImage())) return kSdkInternalError;
        // Marked only once the painter has really begun; a failed begin would otherwise leave the
        // texture busy with no EndDraw to free it.
        m_texture->busy = true;
        m_texts.Clear();
        m_painter.setRenderHint(QPainter::Antialiasing, m_antiAlias);
        applyTransform();
        return kSdkOk;
    }
    SDKResult EndDraw() override
    {
        if (!m_painter.isActive()) return kSdkCannotPerform;
        m_painter.end();
        m_texture->busy = false;
        return kSdkOk;
    }
    SDKResult Clear(const SDKColor& colour) override
    {
        if (!m_painter.isActive()) return kSdkCannotPerform;
        m_painter.save();
        // The fill is in device pixels, so the centred frame and stacked matrices must be off for
        // it.
        m_painter.resetTransform();
        // Source mode replaces pixels, alpha included. The usual blending would leave the picture
        // unchanged when the colour is fully transparent.
        m_painter.setCompositionMode(QPainter::CompositionMode_Source);
        m_painter.fillRect(m_texture->image.rect(), toQColor(colour));
        m_painter.restore();
        return kSdkOk;
    }
    // Fills the area only; open figures have no inside and appear through DrawPath alone.
    SDKResult FillPath(I2DGraphicsPath* path, I2DRenderTargetBrush* brush) override
    {
        const PathShape* s = shapeOfGraphicsPath(path);
        auto* b = dynamic_cast<Brush*>(brush);
        if (!s || !b) return kSdkNullPointer;
        if (!m_painter.isActive()) return kSdkCannotPerform;
        m_painter.fillPath(s->area, b->brush);
        return kSdkOk;
    }
    SDKResult DrawPath(I2DGraphicsPath* path, I2DRenderTargetBrush* brush, float width, I2DRenderTargetStrokeStyle* style) override
    {
        const PathShape* s = shapeOfGraphicsPath(path);
        auto* b = dynamic_cast<Brush*>(brush);
        if (!s || !b) return kSdkNullPointer;
        // Refuses NaN, infinity and negative widths. Zero is allowed: Qt draws it as a line one
        // pixel wide whatever the transform, while other widths scale with the transform.
        if (!(std::isfinite(width) && width >= 0)) return kSdkWrongArgument;
        if (!m_painter.isActive()) return kSdkCannotPerform;
        auto* st = dynamic_cast<StrokeStyle*>(style);
        // A null style, or one not made here, means a solid line with flat ends and mitred
        // corners.
        QPen pen = st ? st->pen(b->brush, width) : QPen(b->brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        m_painter.save();
        m_painter.setPen(pen);
        // drawPath also fills with the painter's brush, so it is taken away to leave just the
        // outline. The lines drawn next use the same pen.
        m_painter.setBrush(Qt::NoBrush);
        m_painter.drawPath(s->area);
        s->strokeLines(m_painter);
        m_painter.restore();
        return kSdkOk;
    }
    SDKResult CreateSolidColorBrush(const SDKColor& colour, I2DRenderTargetBrush** out) override
    {
        if (!out) return kSdkNullPointer;
        return handOut<I2DRenderTargetBrush>(new Brush(QBrush(toQColor(colour))), out);
    }
    SDKResult CreateStrokeStyle(const StrokeStyleProperties& properties, const float* dashes, std::uint32_t dashCount,
                                I2DRenderTargetStrokeStyle** out) override
    {
        if (!out) return kSdkNullPointer;
        if (dashCount && !dashes) return kSdkWrongArgument;
        // The dashes are copied, so the caller's array is not needed after the call. With a count
        // of 0 a null pointer gives an empty list.
        std::vector<qreal> d(dashes, dashes + dashCount);
        return handOut<I2DRenderTargetStrokeStyle>(new StrokeStyle(properties, std::move(d)), out);
    }
    SDKResult GetFactory(I2DRenderTargetFactory** out) override
    {
        if (!out) return kSdkNullPointer;
        return handOut<I2DRenderTargetFactory>(new RenderTargetFactory, out);
    }
    SDKResult CreateBitmapFromTexture(vis::scene::ITexture* texture, I2DRenderTargetBitmap** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        auto* t = dynamic_cast<vis::scene::Texture*>(texture);
        if (!t) return kSdkNullPointer;
        if (t->busy) return kSdkCannotPerform;
        // A deep copy: later drawing on the texture does not alter the bitmap, and the texture
        // stays the sole owner of its pixels, so they can still be reused when it goes.
        return handOut<I2DRenderTargetBitmap>(new Bitmap(t->clearedImage().copy()), out);
    }
    SDKResult CreateBitmapBrush(I2DRenderTargetBitmap* bitmap, std::int32_t extendX, std::int32_t extendY, I2DRenderTargetBrush** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        auto* b = dynamic_cast<Bitmap*>(bitmap);
        if (!b) return kSdkNullPointer;
        // Qt's texture brushes repeat in both directions; clamping is not offered.
        if (extendX != kExtendWrap || extendY != kExtendWrap) return kSdkNotImplemented;
        return handOut<I2DRenderTargetBrush>(new Brush(QBrush(b->image)), out);
    }

    // The DPI is given even when no drawing is open, but the painter is then null. The pointer
    // belongs to the target and must not be used after EndDraw.
    QPainter* painter(float* dpi)
    {
        if (dpi) *dpi = m_dpi;
        return m_painter.isActive() ? &m_painter : nullptr;
    }
    chartengine::TextSpace* texts() { return m_painter.isActive() ? &m_texts : nullptr; }

private:
    // Under every stacked matrix lies the picture's logical frame: centred, y up.
    QTransform current() const
    {
        if (!m_transforms.empty()) return m_transforms.back();
        // In a picture of 200 by 100 the point (0,0) lands on pixel position (100,50) and (10,20)
        // on (110,30).
        return QTransform(1, 0, 0, -1, m_texture->image.width() / 2.0, m_texture->image.height() / 2.0);
    }
    void applyTransform()
    {
        if (m_painter.isActive()) m_painter.setTransform(current());
    }

    // Declared before the painter, so it is destroyed after it, and the image is still there when
    // the painter goes.
    SDKRefPtr<vis::scene::Texture> m_texture;
    QPainter m_painter;
    // Each entry is the full product down to the logical frame, so the last one is all the painter
    // needs, and dropping it brings back the previous transform exactly.
    std::vector<QTransform> m_transforms;
    float m_dpi = 96.0f;
    bool m_antiAlias = false;
    // The texts written since BeginDraw: a name gives way to those before it.
    chartengine::TextSpace m_texts;
};

}  // namespace
}  // namespace gfx

namespace vis::scene {
namespace {

class InitParameters final : public SdkSingleInterfaceComponent<IGraphicContextInitParameters> {
public:
    InitParameters() : SdkSingleInterfaceComponent("IGraphicContextInitParameters") {}
};

// Makes its two factories once and hands out the same ones on each request; textures and render
// targets are made anew.
class GraphicContext final : public SdkSingleInterfaceComponent<IGraphicContext> {
public:
    GraphicContext() : SdkSingleInterfaceComponent("IGraphicContext")
    {
        m_paths = SDKRefPtr<geometry::GeometryPathFactory>(new geometry::GeometryPathFactory);
        m_targets = SDKRefPtr<gfx::RenderTargetFactory>(new gfx::RenderTargetFactory);
    }
    SDKResult GetGeometryPathFactory(geometry::I2DGeometryPathFactory** out) override
    {
        if (!out) return kSdkNullPointer;
        // The added reference belongs to the caller, who must release it; the context keeps its
        // own.
        m_paths->AddRef();
        *out = m_paths.get();
        return kSdkOk;
    }
    SDKResult GetRenderTargetFactory(gfx::I2DRenderTargetFactory** out) override
    {
        if (!out) return kSdkNullPointer;
        m_targets->AddRef();
        *out = m_targets.get();
        return kSdkOk;
    }
    SDKResult CreateTexture(std::int32_t kind, const SizeU& size, ITexture** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        constexpr std::uint32_t kMaxSide = 32768;
        // The upper limit also keeps the casts to int and the row size of 4 * 32768 = 131072 bytes
        // well in range.
        if (kind != kTextureArgbPremultiplied || size.width == 0 || size.height == 0 || size.width > kMaxSide || size.height > kMaxSide)
            return kSdkWrongArgument;
        auto* t = new Texture(size);
        if (t->image.isNull()) {
            // The texture has not been handed to anyone yet, so it is deleted directly. Its
            // destructor skips a null image, so the thread's spare slot is not touched.
            delete t;
            return kSdkInternalError;
        }
        return handOut<ITexture>(t, out);
    }
    SDKResult CreateRenderTargetOnTexture(ITexture* texture, gfx::I2DRenderTarget** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        auto* t = dynamic_cast<Texture*>(texture);
        if (!t) return kSdkNullPointer;
        return handOut<gfx::I2DRenderTarget>(new gfx::RenderTarget(t), out);
    }

private:
    SDKRefPtr<geometry::GeometryPathFactory> m_paths;
    SDKRefPtr<gfx::RenderTargetFactory> m_targets;
};

class GraphicContextFactory final : public SdkSingleInterfaceComponent<IGraphicContextFactory> {
public:
    GraphicContextFactory() : SdkSingleInterfaceComponent("IGraphicContextFactory") {}
    SDKResult CreateInitialParameters(IGraphicContextInitParameters** out) override
    {
        if (!out) return kSdkNullPointer;
        return handOut<IGraphicContextInitParameters>(new InitParameters, out);
    }
    // The initial parameters are not read and may be null; only the kind decides.
    SDKResult CreateGraphicContext(std::int32_t kind, IGraphicContextInitParameters*, IGraphicContext** out) override
    {
        if (!out) return kSdkNullPointer;
        *out = nullptr;
        if (kind != kGraphicContextQt) return kSdkWrongArgument;
        return handOut<IGraphicContext>(new GraphicContext, out);
    }
};

}  // namespace

ISDKComponent* NewGraphicContextFactory() { return static_cast<SdkComponentBase*>(new GraphicContextFactory); }

}  // namespace vis::scene

namespace detail {

// Points into the path itself: valid while the caller holds the path, and it shows later edits.
// Null for a null path or a component of another class.
const PathShape* shapeOfGeometryPath(ISDKComponent* path)
{
    if (!path) return nullptr;
    if (auto* p = dynamic_cast<geometry::GeometryPath*>(path)) return &p->shape();
    return nullptr;
}

// Lets other code draw on a target with Qt directly. Null for a target of another class or one
// that is not between BeginDraw and EndDraw.
QPainter* painterOfTarget(gfx::I2DRenderTarget* target, float* dpi)
{
    auto* t = dynamic_cast<gfx::RenderTarget*>(target);
    return t ? t->painter(dpi) : nullptr;
}

// Null under the same conditions as painterOfTarget. The texts gathered in it last until the next
// BeginDraw on that target.
chartengine::TextSpace* textSpaceOfTarget(gfx::I2DRenderTarget* target)
{
    auto* t = dynamic_cast<gfx::RenderTarget*>(target);
    return t ? t->texts() : nullptr;
}

}  // namespace detail

// Integer halves, so a frame of 201 by 100 has its origin at (100,50). A negative size fails and
// leaves origin unchanged.
bool GetViewportOrgEx(const DeviceFrame& frame, IntPoint& origin)
{
    if (frame.width < 0 || frame.height < 0) return false;
    origin = {frame.width / 2, frame.height / 2};
    return true;
}

// Converts the points in place. The arguments are all checked before the first point is written,
// so a failure changes none of them.
bool DPtoLP(const DeviceFrame& frame, IntPoint* points, std::int32_t count)
{
    IntPoint o;
    if (count < 0 || (count && !points) || !GetViewportOrgEx(frame, o)) return false;
    constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min(), hi = std::numeric_limits<std::int32_t>::max();
    for (std::int32_t i = 0; i < count; ++i) {
        // In a frame of 200 by 100 the device point (110,30) becomes (110 - 100, 50 - 30) =
        // (10,20), with y turned to point up. The 64-bit difference is cut to the 32-bit range, so
        // a point at the lowest value stays there and does not wrap round.
        points[i].x = static_cast<std::int32_t>(std::clamp(std::int64_t{points[i].x} - o.x, lo, hi));
        points[i].y = static_cast<std::int32_t>(std::clamp(std::int64_t{o.y} - points[i].y, lo, hi));
    }
    return true;
}

}  // namespace orveld::sdk
