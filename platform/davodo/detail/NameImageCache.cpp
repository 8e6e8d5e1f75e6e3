#include "platform/davodo/detail/NameImageCache.h"

#include <cmath>
#include <functional>

#include <QFont>
#include <QHashFunctions>
#include <QPainter>
#include <QPen>

namespace orveld::sdk::detail {

namespace {

constexpr double kFarPx = 1073741824.0;   // 2^30

// What a glyph path costs held in memory, roughly: its elements.
std::size_t pathBytes(const QPainterPath& p) { return static_cast<std::size_t>(p.elementCount()) * 24 + 64; }

// The halo stroked around the outlines, then the ink, moved by `shift` (the painter's own transform first).
void strokeAndFill(QPainter& p, const QPainterPath& glyphs, QPointF shift, QRgb ink, QRgb halo, double haloPx)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(shift);
    p.setPen(QPen(QColor::fromRgba(halo), 2 * haloPx, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glyphs);
    p.fillPath(glyphs, QColor::fromRgba(ink));
}

}  // namespace

std::size_t NameImageCache::KeyHash::operator()(const Key& k) const noexcept
{
    std::size_t h = qHash(k.text);
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(qHash(k.family));
    mix(std::hash<int>{}(k.pixelSize));
    mix(std::hash<QRgb>{}(k.ink));
    mix(std::hash<QRgb>{}(k.halo));
    mix(std::hash<double>{}(k.haloPx));
    return h;
}

NameImageCache::NameImageCache(std::size_t byteLimit) : m_byteLimit(byteLimit) {}

void NameImageCache::usePaletteAndDpi(const std::string& palette, float dpi)
{
    if (palette == m_palette && dpi == m_dpi) return;
    clear();
    m_palette = palette;
    m_dpi = dpi;
}

void NameImageCache::clear()
{
    m_index.clear();
    m_entries.clear();
    m_bytes = 0;
}

NameImageCache::Key NameImageCache::keyOf(const QString& text, const NameLook& look)
{
    return {text, look.family, look.pixelSize, look.ink, look.halo, look.haloPx};
}

int NameImageCache::imagesOf(const QString& text, const NameLook& look) const
{
    auto it = m_index.find(keyOf(text, look));
    if (it == m_index.end()) return 0;
    int n = 0;
    for (const QImage& image : it->second->images) n += image.isNull() ? 0 : 1;
    return n;
}

NameImageCache::Entry& NameImageCache::entryFor(const QString& text, const NameLook& look)
{
    Key key = keyOf(text, look);
    if (auto it = m_index.find(key); it != m_index.end()) {
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return m_entries.front();
    }
    Entry e;
    e.key = std::move(key);
    QFont font(look.family);
    font.setPixelSize(look.pixelSize);
    e.glyphs.addText(0, 0, font, text);
    e.bounds = e.glyphs.boundingRect();
    e.bytes = pathBytes(e.glyphs);
    m_entries.push_front(std::move(e));
    m_index.emplace(m_entries.front().key, m_entries.begin());
    m_bytes += m_entries.front().bytes;
    return m_entries.front();
}

const QImage& NameImageCache::imageFor(Entry& e, int phaseX, int phaseY, QPoint& offset)
{
    // The halo's stroke reaches haloPx beyond the outline, anti-aliasing one pixel more.
    const double margin = e.key.haloPx + 1.0;
    const QRectF padded = e.bounds.adjusted(-margin, -margin, margin, margin);
    offset = QPoint(static_cast<int>(std::floor(padded.left())), static_cast<int>(std::floor(padded.top())));
    QImage& image = e.images[phaseY * kPhases + phaseX];
    if (!image.isNull()) return image;
    const QPointF phase(double(phaseX) / kPhases, double(phaseY) / kPhases);
    // One pixel more than the padded bounds for the phase's shift.
    const int w = static_cast<int>(std::ceil(padded.right() - offset.x())) + 1;
    const int h = static_cast<int>(std::ceil(padded.bottom() - offset.y())) + 1;
    image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    QPainter p(&image);
    strokeAndFill(p, e.glyphs, phase - QPointF(offset), e.key.ink, e.key.halo, e.key.haloPx);
    p.end();
    const auto added = static_cast<std::size_t>(image.sizeInBytes());
    e.bytes += added;
    m_bytes += added;
    return image;
}

void NameImageCache::trim(const Entry& keep)
{
    while (m_bytes > m_byteLimit && !m_entries.empty() && &m_entries.back() != &keep) {
        m_bytes -= m_entries.back().bytes;
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
    }
}

QRectF NameImageCache::boxOf(const QString& text, const NameLook& look, QPointF centre)
{
    if (text.isEmpty()) return {};
    const Entry& e = entryFor(text, look);
    QRectF box = e.bounds.adjusted(-look.haloPx, -look.haloPx, look.haloPx, look.haloPx);
    box.moveCenter(centre);
    return box;
}

void NameImageCache::draw(QPainter& painter, const QString& text, const NameLook& look, QPointF centre)
{
    if (text.isEmpty() || !std::isfinite(centre.x()) || !std::isfinite(centre.y()) || std::abs(centre.x()) > kFarPx ||
        std::abs(centre.y()) > kFarPx)
        return;
    Entry& e = entryFor(text, look);
    // Glyph coordinates move by `shift` onto the device: a whole-pixel part and a quarter-pixel phase.
    const QPointF shift = centre - e.bounds.center();
    // A name too large to keep (a huge font) is drawn from its outlines each time, exactly where asked.
    const double side = 2 * (e.key.haloPx + 2);
    if ((e.bounds.width() + side) * (e.bounds.height() + side) * 4 > double(kLargestImageBytes)) {
        painter.save();
        painter.resetTransform();
        strokeAndFill(painter, e.glyphs, shift, e.key.ink, e.key.halo, e.key.haloPx);
        painter.restore();
        trim(e);
        return;
    }
    const long long qx = std::llround(shift.x() * kPhases), qy = std::llround(shift.y() * kPhases);
    const long long wholeX = qx >= 0 ? qx / kPhases : -((-qx + kPhases - 1) / kPhases);
    const long long wholeY = qy >= 0 ? qy / kPhases : -((-qy + kPhases - 1) / kPhases);
    QPoint offset;
    const QImage& image = imageFor(e, static_cast<int>(qx - wholeX * kPhases), static_cast<int>(qy - wholeY * kPhases), offset);
    if (!image.isNull()) {
        const QPoint at(static_cast<int>(wholeX) + offset.x(), static_cast<int>(wholeY) + offset.y());
        const bool transformed = !painter.transform().isIdentity();
        if (transformed) {
            painter.save();
            painter.resetTransform();
        }
        painter.drawImage(at, image);
        if (transformed) painter.restore();
    }
    trim(e);
}

}  // namespace orveld::sdk::detail
