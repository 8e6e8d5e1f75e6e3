#include "platform/chartengine/detail/SymbolPainter.h"

#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

#include <QFontMetricsF>
#include <QHashFunctions>
#include <QPainter>
#include <QPen>
#include <QStaticText>

namespace orveld::chartengine::detail {

namespace {

using CT = ColourToken;

// Lines thinner than 1.5 px are drawn 1 px wide: the painter then takes its one-pixel line path instead of
// outlining every segment (a 0.32 mm line is 1.2 px at 96 dpi; the difference does not show).
double lineWidth(double widthPx) { return widthPx < 1.5 ? 1.0 : widthPx; }

QPen pen(const PaintEnv& env, ColourToken token, double widthPx, Qt::PenStyle style = Qt::SolidLine)
{
    QPen p(qcolour(*env.colours, token), lineWidth(widthPx), style, Qt::FlatCap, Qt::MiterJoin);
    return p;
}

QPen thinPen(const QColor& colour, double widthPx, Qt::PenStyle style = Qt::SolidLine)
{
    return QPen(colour, lineWidth(widthPx), style);
}

// Screen angle (clockwise from up) of a true bearing.
double screenAngle(const PaintEnv& env, double bearingDeg) { return bearingDeg - env.chartRotationDeg; }

void fillOutlined(QPainter& p, const QPainterPath& shape, const QColor& fill, const QColor& outline, double width)
{
    p.setBrush(fill);
    p.setPen(thinPen(outline, width));
    p.drawPath(shape);
}

void positionCircle(PaintEnv& env, QPointF at, double mm)
{
    QPainter& p = *env.painter;
    p.setBrush(Qt::NoBrush);
    p.setPen(pen(env, CT::CHBLK, 1));
    const double r = mm * env.pixelsPerMm;
    p.drawEllipse(at, r, r);
}

// A buoy body given in millimetres around the position (x right, y up), in the mark's colours.
void buoyBody(PaintEnv& env, QPointF at, const Symbol& s, const QPolygonF& shapeMm)
{
    QPainter& p = *env.painter;
    QPolygonF px;
    for (const QPointF& q : shapeMm) px << QPointF(at.x() + q.x() * env.pixelsPerMm, at.y() - q.y() * env.pixelsPerMm);
    QPainterPath path;
    path.addPolygon(px);
    path.closeSubpath();
    fillOutlined(p, path, qcolour(*env.colours, s.colour), qcolour(*env.colours, CT::CHBLK), 1);
    if (s.colour2 != s.colour) {
        // Horizontal band of the second colour across the middle of the body.
        const QRectF box = path.boundingRect();
        QPainterPath band;
        band.addRect(QRectF(box.left(), box.top() + box.height() / 3, box.width(), box.height() / 3));
        p.save();
        p.setClipPath(path);
        p.fillPath(band, qcolour(*env.colours, s.colour2));
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.setPen(pen(env, CT::CHBLK, 1));
        p.drawPath(path);
    }
    positionCircle(env, at, 0.6);
}

QPainterPath regular(QPointF c, double r, int sides, double startDeg)
{
    QPolygonF poly;
    for (int i = 0; i < sides; ++i) {
        const double a = (startDeg + 360.0 * i / sides) * M_PI / 180.0;
        poly << QPointF(c.x() + r * std::sin(a), c.y() - r * std::cos(a));
    }
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

// What tells fonts apart for the caches below (QFont::key() formats a string on every call).
struct FontKey {
    QString family;
    int pixelSize = 0;
    double pointSize = 0;
    int weight = 0;
    bool italic = false;
    bool operator==(const FontKey&) const = default;
};
FontKey fontKey(const QFont& f) { return {f.family(), f.pixelSize(), f.pointSizeF(), f.weight(), f.italic()}; }

struct TextKey {
    FontKey font;
    QString text;
    bool operator==(const TextKey&) const = default;
};

struct KeyHash {
    std::size_t operator()(const FontKey& k) const noexcept
    {
        return qHashMulti(0, k.family, k.pixelSize, k.pointSize, k.weight, k.italic);
    }
    std::size_t operator()(const TextKey& k) const noexcept { return qHashMulti((*this)(k.font), k.text); }
};

// Font metrics are costly to build; drawing threads keep theirs per font.
const QFontMetricsF& metrics(const QFont& font)
{
    thread_local std::unordered_map<FontKey, std::unique_ptr<QFontMetricsF>, KeyHash> cache;
    auto& m = cache[fontKey(font)];
    if (!m) m = std::make_unique<QFontMetricsF>(font);
    return *m;
}

// Laid-out texts (soundings and chart texts repeat from picture to picture), per font and string.
const QStaticText& staticText(const QFont& font, const QString& text)
{
    thread_local std::unordered_map<TextKey, QStaticText, KeyHash> cache;
    if (cache.size() > 20000) cache.clear();   // bound the memory of long sessions over many charts
    TextKey key{fontKey(font), text};
    auto it = cache.find(key);
    if (it == cache.end()) {
        QStaticText st(text);
        st.setTextFormat(Qt::PlainText);
        st.setPerformanceHint(QStaticText::AggressiveCaching);
        st.prepare(QTransform(), font);
        it = cache.emplace(std::move(key), std::move(st)).first;
    }
    return it->second;
}

// Draws a text with its baseline's left end at `base`.
void drawTextAt(QPainter& p, const QFont& font, QPointF base, const QString& text)
{
    const QFontMetricsF& fm = metrics(font);
    p.drawStaticText(QPointF(base.x(), base.y() - fm.ascent()), staticText(font, text));
}

}  // namespace

QColor qcolour(const ColourSet& colours, ColourToken token, int alpha)
{
    const ColorRef c = colours[static_cast<std::size_t>(token) % colours.size()];
    return QColor(redOf(c), greenOf(c), blueOf(c), alpha);
}

void paintAreaFill(PaintEnv& env, const QPainterPath& path, const AreaFill& fill)
{
    const int alpha = 255 - 64 * std::min<int>(fill.transparency, 3);
    // Area fills are drawn aliased: neighbouring areas share their edges, and antialiased edges would
    // leave light seams between them (and cost most of the fill time).
    const bool aa = env.painter->testRenderHint(QPainter::Antialiasing);
    env.painter->setRenderHint(QPainter::Antialiasing, false);
    env.painter->fillPath(path, qcolour(*env.colours, fill.colour, alpha));
    env.painter->setRenderHint(QPainter::Antialiasing, aa);
}

void paintAreaHatch(PaintEnv& env, const QPainterPath& path, const AreaHatch& hatch)
{
    Qt::BrushStyle style = Qt::BDiagPattern;
    if (hatch.pattern == AreaPattern::Diamond) style = Qt::DiagCrossPattern;
    if (hatch.pattern == AreaPattern::NoData) style = Qt::FDiagPattern;
    env.painter->fillPath(path, QBrush(qcolour(*env.colours, hatch.colour), style));
}

void paintLines(PaintEnv& env, const std::vector<QPolygonF>& lines, const LineStyle& style)
{
    Qt::PenStyle ps = Qt::SolidLine;
    if (style.pattern == LinePattern::Dashed) ps = Qt::DashLine;
    if (style.pattern == LinePattern::Dotted) ps = Qt::DotLine;
    // S-52 line width unit: 0.32 mm.
    QPen p = pen(env, style.colour, style.width * 0.32 * env.pixelsPerMm, ps);
    env.painter->setPen(p);
    env.painter->setBrush(Qt::NoBrush);
    for (const auto& l : lines) env.painter->drawPolyline(l);
}

void paintSymbol(PaintEnv& env, QPointF at, const Symbol& s)
{
    QPainter& p = *env.painter;
    const double mm = env.pixelsPerMm;
    const QColor black = qcolour(*env.colours, CT::CHBLK);
    const QColor c1 = qcolour(*env.colours, s.colour);
    p.save();
    switch (s.symbol) {
    case PointSymbol::BuoyConical: buoyBody(env, at, s, QPolygonF{{-1.6, 0.3}, {1.6, 0.3}, {0, 4.2}}); break;
    case PointSymbol::BuoyCan: buoyBody(env, at, s, QPolygonF{{-1.6, 0.3}, {1.6, 0.3}, {1.9, 3.3}, {-1.3, 3.3}}); break;
    case PointSymbol::BuoySpherical: {
        QPolygonF half;
        for (int i = 0; i <= 12; ++i) {
            const double a = M_PI * i / 12.0;
            half << QPointF(-1.8 * std::cos(a), 0.3 + 1.8 * std::sin(a));
        }
        buoyBody(env, at, s, half);
        break;
    }
    case PointSymbol::BuoyPillar: case PointSymbol::BuoyGeneric:
        buoyBody(env, at, s, QPolygonF{{-1.5, 0.3}, {1.5, 0.3}, {0.6, 4.8}, {-0.3, 4.8}});
        break;
    case PointSymbol::BuoySpar: buoyBody(env, at, s, QPolygonF{{-0.5, 0.3}, {0.5, 0.3}, {1.4, 5.0}, {0.6, 5.0}}); break;
    case PointSymbol::BuoyBarrel: buoyBody(env, at, s, QPolygonF{{-1.8, 0.3}, {1.8, 0.3}, {2.2, 1.6}, {1.8, 2.8}, {-1.8, 2.8}, {-2.2, 1.6}}); break;
    case PointSymbol::BuoySuper: buoyBody(env, at, s, QPolygonF{{-2.6, 0.3}, {2.6, 0.3}, {2.6, 3.0}, {-2.6, 3.0}}); break;
    case PointSymbol::BuoyPortSimplified: {
        QPainterPath path;
        path.addRect(QRectF(at.x() - 1.4 * mm, at.y() - 1.4 * mm, 2.8 * mm, 2.8 * mm));
        fillOutlined(p, path, c1, black, 1);
        break;
    }
    case PointSymbol::BuoyStarboardSimplified: fillOutlined(p, regular(at, 1.9 * mm, 3, 0), c1, black, 1); break;
    case PointSymbol::BuoyCardinalSimplified: {
        // Two triangles whose points show the cardinal quadrant: N both up, S both down, E apart, W together.
        const int quadrant = static_cast<int>(std::lround(s.rotationDeg / 90.0)) & 3;
        const double up1 = (quadrant == 0 || quadrant == 1) ? 0 : 180;
        const double up2 = (quadrant == 0 || quadrant == 3) ? 0 : 180;
        fillOutlined(p, regular(QPointF(at.x(), at.y() - 1.3 * mm), 1.3 * mm, 3, up1), qcolour(*env.colours, CT::CHBLK), black, 1);
        fillOutlined(p, regular(QPointF(at.x(), at.y() + 1.3 * mm), 1.3 * mm, 3, up2), qcolour(*env.colours, CT::CHYLW), black, 1);
        break;
    }
    case PointSymbol::BuoySafeWaterSimplified: {
        QPainterPath path;
        path.addEllipse(at, 1.6 * mm, 1.6 * mm);
        fillOutlined(p, path, qcolour(*env.colours, CT::CHRED), black, 1);
        p.setPen(thinPen(qcolour(*env.colours, CT::CHWHT), 0.8 * mm));
        p.drawLine(QPointF(at.x(), at.y() - 1.5 * mm), QPointF(at.x(), at.y() + 1.5 * mm));
        break;
    }
    case PointSymbol::BuoyIsolatedDangerSimplified: {
        QPainterPath path;
        path.addEllipse(at, 1.6 * mm, 1.6 * mm);
        fillOutlined(p, path, black, black, 1);
        p.setPen(thinPen(qcolour(*env.colours, CT::CHRED), 0.8 * mm));
        p.drawLine(QPointF(at.x() - 1.5 * mm, at.y()), QPointF(at.x() + 1.5 * mm, at.y()));
        break;
    }
    case PointSymbol::BuoySpecialSimplified: {
        QPainterPath path;
        path.addEllipse(at, 1.5 * mm, 1.5 * mm);
        fillOutlined(p, path, c1, black, 1);
        break;
    }
    case PointSymbol::BeaconStake: case PointSymbol::BeaconGeneric: case PointSymbol::BeaconSimplified: {
        p.setPen(thinPen(c1 == qcolour(*env.colours, CT::CHWHT) ? black : c1, 0.6 * mm));
        p.drawLine(at, QPointF(at.x(), at.y() - 5.0 * mm));
        if (s.symbol == PointSymbol::BeaconGeneric) {
            QPainterPath top;
            top.addRect(QRectF(at.x() - 0.9 * mm, at.y() - 5.0 * mm, 1.8 * mm, 1.4 * mm));
            fillOutlined(p, top, c1, black, 1);
        }
        positionCircle(env, at, 0.6);
        break;
    }
    case PointSymbol::BeaconTower: {
        QPainterPath path;
        path.addPolygon(QPolygonF{QPointF(at.x() - 1.2 * mm, at.y() - 0.3 * mm), QPointF(at.x() + 1.2 * mm, at.y() - 0.3 * mm),
                                  QPointF(at.x() + 0.6 * mm, at.y() - 5.0 * mm), QPointF(at.x() - 0.6 * mm, at.y() - 5.0 * mm)});
        path.closeSubpath();
        fillOutlined(p, path, c1, black, 1);
        positionCircle(env, at, 0.6);
        break;
    }
    case PointSymbol::LightFlare: {
        // A flare 6 mm long pointing to the bearing, its narrow end at the light.
        p.translate(at);
        p.rotate(screenAngle(env, s.rotationDeg));
        QPainterPath flare;
        flare.moveTo(0, 0);
        flare.cubicTo(QPointF(1.6 * mm, -2.5 * mm), QPointF(1.2 * mm, -6.0 * mm), QPointF(0, -6.0 * mm));
        flare.cubicTo(QPointF(-1.2 * mm, -6.0 * mm), QPointF(-1.6 * mm, -2.5 * mm), QPointF(0, 0));
        fillOutlined(p, flare, c1, black, 1);
        break;
    }
    case PointSymbol::IsolatedDanger: {
        const double r = 2.6 * mm;
        QPainterPath circle;
        circle.addEllipse(at, r, r);
        fillOutlined(p, circle, qcolour(*env.colours, CT::CHWHT, 160), c1, 0.5 * mm);
        p.setPen(thinPen(c1, 0.5 * mm));
        const double d = r * 0.6;
        p.drawLine(QPointF(at.x() - d, at.y() - d), QPointF(at.x() + d, at.y() + d));
        p.drawLine(QPointF(at.x() - d, at.y() + d), QPointF(at.x() + d, at.y() - d));
        break;
    }
    case PointSymbol::RockUnderwater: case PointSymbol::RockAwash: case PointSymbol::RockCoversUncovers: {
        p.setPen(thinPen(black, 0.35 * mm));
        const double r = 1.6 * mm;
        p.drawLine(QPointF(at.x() - r, at.y()), QPointF(at.x() + r, at.y()));
        p.drawLine(QPointF(at.x(), at.y() - r), QPointF(at.x(), at.y() + r));
        if (s.symbol == PointSymbol::RockCoversUncovers) {
            p.drawLine(QPointF(at.x() - r * 0.7, at.y() - r * 0.7), QPointF(at.x() + r * 0.7, at.y() + r * 0.7));
            p.drawLine(QPointF(at.x() - r * 0.7, at.y() + r * 0.7), QPointF(at.x() + r * 0.7, at.y() - r * 0.7));
        }
        if (s.symbol == PointSymbol::RockAwash) {
            p.setBrush(black);
            for (int i = 0; i < 4; ++i) {
                const double a = M_PI / 4 + i * M_PI / 2;
                p.drawEllipse(QPointF(at.x() + r * 0.7 * std::cos(a), at.y() + r * 0.7 * std::sin(a)), 0.25 * mm, 0.25 * mm);
            }
        }
        break;
    }
    case PointSymbol::Obstruction: case PointSymbol::DangerDottedCircle: {
        const double r = (s.symbol == PointSymbol::Obstruction ? 2.0 : 3.2) * mm;
        p.setPen(thinPen(black, 0.3 * mm, Qt::DotLine));
        p.setBrush(s.symbol == PointSymbol::DangerDottedCircle ? QBrush(qcolour(*env.colours, CT::DEPVS)) : Qt::NoBrush);
        p.drawEllipse(at, r, r);
        break;
    }
    case PointSymbol::WreckDangerous: case PointSymbol::WreckNonDangerous: {
        p.setPen(thinPen(black, 0.3 * mm));
        const double w = 2.4 * mm;
        p.drawLine(QPointF(at.x() - w, at.y()), QPointF(at.x() + w, at.y()));
        p.drawLine(QPointF(at.x(), at.y() - 1.2 * mm), QPointF(at.x(), at.y() + 1.2 * mm));
        p.drawLine(QPointF(at.x() - w / 2, at.y() - 0.8 * mm), QPointF(at.x() - w / 2, at.y() + 0.8 * mm));
        p.drawLine(QPointF(at.x() + w / 2, at.y() - 0.8 * mm), QPointF(at.x() + w / 2, at.y() + 0.8 * mm));
        if (s.symbol == PointSymbol::WreckDangerous) {
            p.setPen(thinPen(black, 0.3 * mm, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(at, 3.2 * mm, 2.2 * mm);
        }
        break;
    }
    case PointSymbol::WreckShowingHull: {
        QPainterPath hull;
        hull.moveTo(at.x() - 2.4 * mm, at.y() - 0.4 * mm);
        hull.lineTo(at.x() + 2.4 * mm, at.y() - 0.4 * mm);
        hull.quadTo(QPointF(at.x() + 1.6 * mm, at.y() + 1.4 * mm), QPointF(at.x(), at.y() + 1.2 * mm));
        hull.quadTo(QPointF(at.x() - 1.6 * mm, at.y() + 1.4 * mm), QPointF(at.x() - 2.4 * mm, at.y() - 0.4 * mm));
        fillOutlined(p, hull, qcolour(*env.colours, CT::CHBRN), black, 1);
        break;
    }
    case PointSymbol::Landmark: {
        QPainterPath body;
        body.addPolygon(QPolygonF{QPointF(at.x() - 1.0 * mm, at.y()), QPointF(at.x() + 1.0 * mm, at.y()),
                                  QPointF(at.x() + 0.5 * mm, at.y() - 4.5 * mm), QPointF(at.x() - 0.5 * mm, at.y() - 4.5 * mm)});
        body.closeSubpath();
        fillOutlined(p, body, c1, black, 1);
        positionCircle(env, at, 0.8);
        break;
    }
    case PointSymbol::BuildingSingle: case PointSymbol::Platform: {
        QPainterPath sq;
        sq.addRect(QRectF(at.x() - 1.0 * mm, at.y() - 1.0 * mm, 2.0 * mm, 2.0 * mm));
        fillOutlined(p, sq, s.symbol == PointSymbol::Platform ? Qt::transparent : c1, black, 1);
        if (s.symbol == PointSymbol::Platform) p.drawEllipse(at, 0.3 * mm, 0.3 * mm);
        break;
    }
    case PointSymbol::Anchorage: case PointSymbol::Anchor: {
        p.setPen(thinPen(c1, 0.35 * mm));
        p.setBrush(Qt::NoBrush);
        const double h = 2.2 * mm;
        p.drawLine(QPointF(at.x(), at.y() - h), QPointF(at.x(), at.y() + h));
        p.drawLine(QPointF(at.x() - 0.9 * mm, at.y() - h * 0.55), QPointF(at.x() + 0.9 * mm, at.y() - h * 0.55));
        p.drawEllipse(QPointF(at.x(), at.y() - h - 0.4 * mm), 0.4 * mm, 0.4 * mm);
        p.drawArc(QRectF(at.x() - 1.6 * mm, at.y() - 0.6 * mm, 3.2 * mm, 2.8 * mm), 180 * 16, 180 * 16);
        break;
    }
    case PointSymbol::Restricted: {
        p.setPen(thinPen(c1, 0.35 * mm));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(at, 2.0 * mm, 2.0 * mm);
        p.drawLine(QPointF(at.x() - 1.3 * mm, at.y()), QPointF(at.x() + 1.3 * mm, at.y()));
        break;
    }
    case PointSymbol::Caution: {
        p.setPen(thinPen(c1, 0.4 * mm));
        p.setBrush(Qt::NoBrush);
        p.drawPath(regular(at, 2.4 * mm, 3, 0));
        p.drawLine(QPointF(at.x(), at.y() - 1.0 * mm), QPointF(at.x(), at.y() + 0.2 * mm));
        p.drawPoint(QPointF(at.x(), at.y() + 0.8 * mm));
        break;
    }
    case PointSymbol::TrafficDirection: {
        p.translate(at);
        p.rotate(screenAngle(env, s.rotationDeg));
        QPainterPath arrow;
        const double L = 8.0 * mm;
        arrow.addPolygon(QPolygonF{QPointF(-0.8 * mm, L / 2), QPointF(0.8 * mm, L / 2), QPointF(0.8 * mm, -L / 4),
                                   QPointF(1.8 * mm, -L / 4), QPointF(0, -L / 2), QPointF(-1.8 * mm, -L / 4), QPointF(-0.8 * mm, -L / 4)});
        arrow.closeSubpath();
        p.setBrush(qcolour(*env.colours, s.colour, 110));
        p.setPen(QPen(c1, 1));
        p.drawPath(arrow);
        break;
    }
    case PointSymbol::Pile: case PointSymbol::LandPoint:
        p.setPen(Qt::NoPen);
        p.setBrush(c1);
        p.drawEllipse(at, 0.5 * mm, 0.5 * mm);
        break;
    case PointSymbol::Mooring: {
        QPainterPath sq;
        sq.addRect(QRectF(at.x() - 0.9 * mm, at.y() - 0.9 * mm, 1.8 * mm, 1.8 * mm));
        fillOutlined(p, sq, qcolour(*env.colours, CT::CHWHT), black, 1);
        break;
    }
    case PointSymbol::Topmark:
        fillOutlined(p, regular(QPointF(at.x(), at.y() - 6.0 * mm), 1.0 * mm, 3, 0), c1, black, 1);
        break;
    case PointSymbol::FogSignal:
        p.setPen(thinPen(c1, 0.3 * mm));
        p.setBrush(Qt::NoBrush);
        for (int i = 1; i <= 3; ++i) {
            const double r = i * 1.2 * mm;
            p.drawArc(QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r), 20 * 16, 50 * 16);
        }
        break;
    case PointSymbol::Unknown: {
        if (env.fonts) p.setFont((*env.fonts)[1]);
        p.setPen(c1);
        p.drawText(QRectF(at.x() - 3 * mm, at.y() - 3 * mm, 6 * mm, 6 * mm), Qt::AlignCenter, QStringLiteral("?"));
        break;
    }
    }
    p.restore();
}

void paintSounding(PaintEnv& env, QPointF at, double depthM, ColourToken colour)
{
    QPainter& p = *env.painter;
    const QFont& font = (*env.fonts)[2];
    p.setFont(font);
    p.setPen(qcolour(*env.colours, colour));
    const double whole = std::trunc(std::fabs(depthM));
    const int tenths = static_cast<int>(std::lround((std::fabs(depthM) - whole) * 10.0)) % 10;
    // Drying heights (negative soundings) are underlined; decimals below 31 m are drawn smaller.
    const QString main = QString::number(static_cast<long long>(whole));
    const QFontMetricsF& fm = metrics(font);
    const double w = fm.horizontalAdvance(main);
    const QPointF base(at.x() - w / 2, at.y() + fm.ascent() / 2.5);
    drawTextAt(p, font, base, main);
    if (std::fabs(depthM) < 31.0 && tenths != 0) {
        QFont small = font;
        small.setPixelSize(std::max(6, font.pixelSize() * 3 / 4));
        p.setFont(small);
        drawTextAt(p, small, QPointF(base.x() + w, base.y() + fm.descent() + 1), QString::number(tenths));
        p.setFont(font);
    }
    if (depthM < 0) p.drawLine(QPointF(base.x(), base.y() + 2), QPointF(base.x() + w, base.y() + 2));
}

void paintLightSector(PaintEnv& env, QPointF at, const LightSector& s)
{
    QPainter& p = *env.painter;
    const double mm = env.pixelsPerMm;
    // S-57 sector limits are bearings from seaward towards the light: seen from the light they lie 180 deg off.
    const double from = screenAngle(env, s.sector1Deg + 180.0);
    double span = std::fmod(s.sector2Deg - s.sector1Deg + 720.0, 360.0);
    if (span == 0) span = 360.0;
    const double legPx = s.legLengthMm > 0 ? s.legLengthMm * mm : std::max(s.legRangeNm * env.pixelsPerNm, 25.0 * mm);
    p.setBrush(Qt::NoBrush);
    p.setPen(thinPen(qcolour(*env.colours, CT::CHBLK), 0.3 * mm, Qt::DashLine));
    for (double bearing : {from, from + span}) {
        const double a = bearing * M_PI / 180.0;
        p.drawLine(at, QPointF(at.x() + legPx * std::sin(a), at.y() - legPx * std::cos(a)));
    }
    const double r = s.radiusMm * mm;
    const QRectF box(at.x() - r, at.y() - r, 2 * r, 2 * r);
    const int start = static_cast<int>(std::lround((90.0 - from) * 16.0));
    const int spanQt = -static_cast<int>(std::lround(span * 16.0));
    p.setPen(QPen(qcolour(*env.colours, CT::CHBLK), 1.3 * mm, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(box, start, spanQt);
    p.setPen(QPen(qcolour(*env.colours, s.colour), 0.8 * mm, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(box, start, spanQt);
}

void paintText(PaintEnv& env, QPointF at, const Text& t)
{
    QPainter& p = *env.painter;
    const QFont& font = (*env.fonts)[t.anchor == TextAnchor::Centre ? 0 : 1];
    p.setFont(font);
    p.setPen(qcolour(*env.colours, t.colour));
    const QString text = QString::fromLatin1(t.text.data(), static_cast<int>(t.text.size()));
    const QFontMetricsF& fm = metrics(font);
    const double w = fm.horizontalAdvance(text);
    QPointF base(at.x() + t.dxMm * env.pixelsPerMm, at.y() - t.dyMm * env.pixelsPerMm);
    switch (t.anchor) {
    case TextAnchor::Centre: base += QPointF(-w / 2 - t.dxMm * env.pixelsPerMm, fm.ascent() / 2); break;
    case TextAnchor::Right: base += QPointF(0, fm.ascent() / 2); break;
    case TextAnchor::Above: base += QPointF(-w / 2, -fm.descent()); break;
    case TextAnchor::Below: base += QPointF(-w / 2, fm.ascent()); break;
    }
    drawTextAt(p, font, base, text);
}

}  // namespace orveld::chartengine::detail
