#include "chartprogram/overlays/Canvas.h"

#include "platform/os/TextCodec.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace orveld {

namespace {

// Fonts and their metrics, made once per (name, size, bold): the overlays write hundreds of labels a
// composition in a handful of fonts.
struct FontEntry {
    QFont font;
    QFontMetrics metrics;
    explicit FontEntry(const QFont& f) : font(f), metrics(f) {}
};

FontEntry& fontEntry(const CanvasFont& f)
{
    static std::map<std::tuple<std::string, int, bool>, std::unique_ptr<FontEntry>> cache;
    auto key = std::make_tuple(f.name, f.size, f.bold);
    auto it = cache.find(key);
    if (it == cache.end()) {
        QFont font(QString::fromStdString(f.name));
        // Points at 96 pixels per inch, as the window system sizes them (never below one pixel).
        font.setPixelSize(std::max(1, (f.size * 96 + 36) / 72));
        font.setBold(f.bold);
        font.setStyleStrategy(QFont::PreferDefault);
        it = cache.emplace(std::move(key), std::make_unique<FontEntry>(font)).first;
    }
    return *it->second;
}

QString toText(std::string_view text)
{
    return os::toQString(text);
}

}  // namespace

Canvas::Canvas(QImage* image, CanvasState& state) : m_image(image), m_state(state)
{
    if (m_image != nullptr && !m_image->isNull()) {
        m_painter = std::make_unique<QPainter>(m_image);
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
        m_painter->setBackgroundMode(Qt::TransparentMode);
    }
}

Canvas::~Canvas()
{
    if (m_painter) m_painter->end();
}

int Canvas::width() const { return m_image ? m_image->width() : 0; }
int Canvas::height() const { return m_image ? m_image->height() : 0; }

QPainter* Canvas::painter()
{
    if (!m_painter) return nullptr;
    applyPen();
    applyBrush();
    return m_painter.get();
}

void Canvas::applyPen()
{
    if (!m_painter || (m_penApplied && m_appliedPen == m_state.pen)) return;
    const CanvasPen& p = m_state.pen;
    if (p.style == PenStyle::Clear) {
        m_painter->setPen(Qt::NoPen);
    } else if (p.width > 1 || p.style == PenStyle::Solid) {
        // A pen wider than one pixel draws solid, whatever its style.
        QPen pen(ToQColor(p.colour), std::max(1, p.width));
        pen.setCapStyle(p.width > 1 ? Qt::RoundCap : Qt::FlatCap);
        pen.setJoinStyle(p.width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
        m_painter->setPen(pen);
    } else {
        QPen pen(ToQColor(p.colour), 1);
        pen.setCapStyle(Qt::FlatCap);
        // The window system's one-pixel patterns: dash 18/6, dot 3/3, dash-dot 9/6/3/6,
        // dash-dot-dot 9/3/3/3/3/3.
        switch (p.style) {
        case PenStyle::Dash: pen.setDashPattern({18, 6}); break;
        case PenStyle::Dot: pen.setDashPattern({3, 3}); break;
        case PenStyle::DashDot: pen.setDashPattern({9, 6, 3, 6}); break;
        case PenStyle::DashDotDot: pen.setDashPattern({9, 3, 3, 3, 3, 3}); break;
        default: break;
        }
        m_painter->setPen(pen);
    }
    m_appliedPen = p;
    m_penApplied = true;
}

void Canvas::applyBrush()
{
    if (!m_painter || (m_brushApplied && m_appliedBrush == m_state.brush)) return;
    const CanvasBrush& b = m_state.brush;
    switch (b.style) {
    case BrushStyle::Solid: m_painter->setBrush(QBrush(ToQColor(b.colour), Qt::SolidPattern)); break;
    case BrushStyle::Clear: m_painter->setBrush(Qt::NoBrush); break;
    case BrushStyle::Horizontal: m_painter->setBrush(QBrush(ToQColor(b.colour), Qt::HorPattern)); break;
    case BrushStyle::FDiagonal: m_painter->setBrush(QBrush(ToQColor(b.colour), Qt::FDiagPattern)); break;
    case BrushStyle::BDiagonal: m_painter->setBrush(QBrush(ToQColor(b.colour), Qt::BDiagPattern)); break;
    }
    m_appliedBrush = b;
    m_brushApplied = true;
}

void Canvas::applyFont()
{
    if (!m_painter || (m_fontApplied && m_appliedFont == m_state.font)) return;
    m_painter->setFont(fontEntry(m_state.font).font);
    m_appliedFont = m_state.font;
    m_fontApplied = true;
}

void Canvas::LineTo(int x, int y)
{
    if (m_painter) {
        applyPen();
        m_painter->drawLine(m_state.penPos, QPoint(x, y));
    }
    m_state.penPos = QPoint(x, y);
}

void Canvas::Polyline(std::span<const QPoint> points)
{
    if (!m_painter || points.size() < 2) return;
    applyPen();
    m_painter->drawPolyline(points.data(), static_cast<int>(points.size()));
}

void Canvas::Polygon(std::span<const QPoint> points)
{
    if (!m_painter || points.size() < 2) return;
    applyPen();
    applyBrush();
    m_painter->drawPolygon(points.data(), static_cast<int>(points.size()));
}

namespace {
// The window system takes a rectangle's corners in either order.
void normalise(int& left, int& top, int& right, int& bottom)
{
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
}
}  // namespace

void Canvas::Ellipse(int left, int top, int right, int bottom)
{
    if (!m_painter) return;
    normalise(left, top, right, bottom);
    applyPen();
    applyBrush();
    m_painter->drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
}

void Canvas::Rectangle(int left, int top, int right, int bottom)
{
    if (!m_painter) return;
    normalise(left, top, right, bottom);
    applyPen();
    applyBrush();
    m_painter->drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

void Canvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (!m_painter) return;
    normalise(left, top, right, bottom);
    applyPen();
    applyBrush();
    m_painter->drawRoundedRect(QRectF(left, top, right - left - 1, bottom - top - 1), ellipseWidth / 2.0, ellipseHeight / 2.0);
}

QSize Canvas::TextExtent(std::string_view text)
{
    const FontEntry& f = fontEntry(m_state.font);
    return QSize(f.metrics.horizontalAdvance(toText(text)), f.metrics.height());
}

void Canvas::TextOut(int x, int y, std::string_view text)
{
    const FontEntry& f = fontEntry(m_state.font);
    const QString s = toText(text);
    const int advance = f.metrics.horizontalAdvance(s);
    if (m_painter) {
        applyFont();
        if (m_state.brush.style == BrushStyle::Solid)
            m_painter->fillRect(QRect(x, y, advance, f.metrics.height()), ToQColor(m_state.brush.colour));
        m_painter->setPen(ToQColor(m_state.font.colour));
        m_penApplied = false;
        m_painter->drawText(x, y + f.metrics.ascent(), s);
    }
    m_state.penPos = QPoint(x + advance, y);
}

void Canvas::DrawTextLines(const QRect& rect, std::string_view text)
{
    if (!m_painter) return;
    std::string lines;
    lines.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            lines.push_back('\n');
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            lines.push_back(text[i]);
        }
    }
    applyFont();
    m_painter->setPen(ToQColor(m_state.font.colour));
    m_penApplied = false;
    m_painter->drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, toText(lines));
}

void Canvas::CopyRect(const QRect& dest, const QImage& source, const QRect& srcRect)
{
    if (!m_painter) return;
    switch (m_state.copyMode) {
    case CopyMode::Copy: m_painter->setCompositionMode(QPainter::CompositionMode_Source); break;
    case CopyMode::And: m_painter->setCompositionMode(QPainter::RasterOp_SourceAndDestination); break;
    case CopyMode::Paint: m_painter->setCompositionMode(QPainter::RasterOp_SourceOrDestination); break;
    }
    m_painter->drawImage(dest, source, srcRect);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::Draw(int x, int y, const QImage& source)
{
    if (!m_painter) return;
    m_painter->setCompositionMode(QPainter::CompositionMode_Source);
    m_painter->drawImage(QPoint(x, y), source);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace orveld
