/*
 * Draws names with a halo by keeping, per text and look, the glyph outlines and up to 16 images
 * for quarter-pixel placements. draw() finds or makes the entry, splits the position into whole
 * pixels and a phase, makes the image if absent, blits it and then trims old entries. m_entries
 * holds the entries, m_index finds them by key, and m_bytes has to stay the sum of their bytes. To
 * make images on several threads the order is startCollecting(), draw(), stopCollecting(),
 * prepare(), then draw() again.
 */
#include "platform/davodo/detail/NameImageCache.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include <QFont>
#include <QHashFunctions>
#include <QPainter>
#include <QPen>

#include "platform/threads/Spread.h"

namespace orveld::sdk::detail {

namespace {

// Times kPhases this is 2^32, which fits the long long in placementOf(), and the whole pixels
// still fit the int that draw() casts them to.
constexpr double kFarPx = 1073741824.0;   // 2^30

// What a glyph path costs held in memory, roughly: its elements.
std::size_t pathBytes(const QPainterPath& p) { return static_cast<std::size_t>(p.elementCount()) * 24 + 64; }

// The halo stroked around the outlines, then the ink, moved by `shift` (the painter's own transform first).
void strokeAndFill(QPainter& p, const QPainterPath& glyphs, QPointF shift, QRgb ink, QRgb halo, double haloPx)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.translate(shift);
    // A stroke is centred on the outline, so a halo of 2 px needs a pen 4 px wide; the ink filled
    // afterwards covers its inner half.
    p.setPen(QPen(QColor::fromRgba(halo), 2 * haloPx, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(glyphs);
    p.fillPath(glyphs, QColor::fromRgba(ink));
}

// A name draw() would draw: not empty, its centre finite and on a sensible canvas (within ±2^30 px).
bool drawable(const QString& text, QPointF centre)
{
    return !text.isEmpty() && std::isfinite(centre.x()) && std::isfinite(centre.y()) && std::abs(centre.x()) <= kFarPx &&
           std::abs(centre.y()) <= kFarPx;
}

}  // namespace

// Hashes the same six fields that Key compares; a field added to Key belongs here too, or names
// differing only in it share a bucket.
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

// Ends every reference to an entry or its image. Collected names and the count of images made are
// left as they are.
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

// Writes to e alone, so prepare() can run it on different entries at once. It sets e.bytes rather
// than adding to it, so it must run before any image is counted, and the caller adds the result to
// m_bytes.
void NameImageCache::outline(Entry& e, const NameLook& look)
{
    QFont font(look.family);
    font.setPixelSize(look.pixelSize);
    e.glyphs.addText(0, 0, font, e.key.text);
    e.bounds = e.glyphs.boundingRect();
    e.bytes = pathBytes(e.glyphs);
}

NameImageCache::Entry& NameImageCache::entryFor(const QString& text, const NameLook& look)
{
    Key key = keyOf(text, look);
    if (auto it = m_index.find(key); it != m_index.end()) {
        // splice moves the list node without invalidating the iterator kept in m_index.
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        return m_entries.front();
    }
    Entry e;
    e.key = std::move(key);
    outline(e, look);
    m_entries.push_front(std::move(e));
    // key was moved from above, so the index copies it from the stored entry.
    m_index.emplace(m_entries.front().key, m_entries.begin());
    m_bytes += m_entries.front().bytes;
    return m_entries.front();
}

NameImageCache::Placement NameImageCache::placementOf(const Entry& e, QPointF centre)
{
    Placement p;
    // Glyph coordinates move by `shift` onto the device: a whole-pixel part and a quarter-pixel phase.
    p.shift = centre - e.bounds.center();
    const double side = 2 * (e.key.haloPx + 2);
    // Four bytes per pixel against 1 MiB: with a 2 px halo, side is 8, so bounds of 504 x 504 give
    // exactly the limit and still get an image.
    p.fromOutlines = (e.bounds.width() + side) * (e.bounds.height() + side) * 4 > double(kLargestImageBytes);
    const long long qx = std::llround(p.shift.x() * kPhases), qy = std::llround(p.shift.y() * kPhases);
    // Floor division, since / rounds towards zero; this keeps the phase in 0..3 for negative
    // shifts too. A shift of 10.3 gives qx 41, whole 10 and phase 1; -0.3 gives qx -1, whole -1
    // and phase 3.
    p.wholeX = qx >= 0 ? qx / kPhases : -((-qx + kPhases - 1) / kPhases);
    p.wholeY = qy >= 0 ? qy / kPhases : -((-qy + kPhases - 1) / kPhases);
    p.phaseX = static_cast<int>(qx - p.wholeX * kPhases);
    p.phaseY = static_cast<int>(qy - p.wholeY * kPhases);
    return p;
}

QPoint NameImageCache::offsetOf(const Entry& e)
{
    // The halo's stroke reaches haloPx beyond the outline, anti-aliasing one pixel more.
    const double margin = e.key.haloPx + 1.0;
    const QRectF padded = e.bounds.adjusted(-margin, -margin, margin, margin);
    // Rounded down to a whole pixel, so only the phase moves the glyphs within a pixel: a padded
    // left of -2.4 gives -3.
    return {static_cast<int>(std::floor(padded.left())), static_cast<int>(std::floor(padded.top()))};
}

// Only reads the entry and touches no counters, so prepare() may call it from its workers; the
// caller stores and counts the image.
QImage NameImageCache::renderImage(const Entry& e, int phaseX, int phaseY)
{
    const double margin = e.key.haloPx + 1.0;
    const QRectF padded = e.bounds.adjusted(-margin, -margin, margin, margin);
    const QPoint offset = offsetOf(e);
    const QPointF phase(double(phaseX) / kPhases, double(phaseY) / kPhases);
    // One pixel more than the padded bounds for the phase's shift.
    const int w = static_cast<int>(std::ceil(padded.right() - offset.x())) + 1;
    // A padded bottom of 3.5 with an offset of -14 spans 17.5, so 18 rows plus one; the phase adds
    // at most 0.75.
    const int h = static_cast<int>(std::ceil(padded.bottom() - offset.y())) + 1;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter p(&image);
    strokeAndFill(p, e.glyphs, phase - QPointF(offset), e.key.ink, e.key.halo, e.key.haloPx);
    p.end();
    return image;
}

const QImage& NameImageCache::imageFor(Entry& e, int phaseX, int phaseY, QPoint& offset)
{
    offset = offsetOf(e);
    // Slot 9 is phaseY 2, phaseX 1. A null image means not made yet, so one that failed is tried
    // again at the next draw.
    QImage& image = e.images[phaseY * kPhases + phaseX];
    if (!image.isNull()) return image;
    image = renderImage(e, phaseX, phaseY);
    if (image.isNull()) return image;
    ++m_imagesMade;
    const auto added = static_cast<std::size_t>(image.sizeInBytes());
    // Both counters grow by the same amount, because trim() later takes e.bytes off m_bytes.
    e.bytes += added;
    m_bytes += added;
    return image;
}

void NameImageCache::startCollecting()
{
    m_collected.clear();
    m_collecting = true;
}

std::vector<NameRequest> NameImageCache::stopCollecting()
{
    m_collecting = false;
    return std::exchange(m_collected, {});
}

std::size_t NameImageCache::takeImagesMade() { return std::exchange(m_imagesMade, 0); }

void NameImageCache::prepare(const std::vector<NameRequest>& names, int threads)
{
    // The outlines of names not kept yet, made apart and then kept in the order asked.
    std::vector<Entry*> fresh;
    // Runs parallel to fresh. The pointers hold: names is not changed during the call, and list
    // nodes stay in place as more are added.
    std::vector<const NameLook*> looks;
    for (const NameRequest& n : names) {
        if (!drawable(n.text, n.centre)) continue;
        Key key = keyOf(n.text, n.look);
        // Also catches a name asked twice, as its first occurrence is already indexed; so no entry
        // reaches two workers.
        if (m_index.count(key)) continue;
        Entry e;
        e.key = std::move(key);
        m_entries.push_front(std::move(e));
        m_index.emplace(m_entries.front().key, m_entries.begin());
        fresh.push_back(&m_entries.front());
        looks.push_back(&n.look);
    }
    orveld::threads::spreadOver(fresh.size(), static_cast<unsigned>(std::max(threads, 1)), [&](std::size_t i) { outline(*fresh[i], *looks[i]); });
    // Summed here on the calling thread, since the workers must not touch the shared m_bytes.
    for (const Entry* e : fresh) m_bytes += e->bytes;

    // Then each placement image missing, once, while the cache has room. One thread makes all of a name's
    // images: drawing a path fills caches inside it, so two threads never draw the same one.
    struct Job {
        Entry* entry;
        // Slots as in Entry::images; images[k] belongs to placements[k].
        std::vector<int> placements;
        std::vector<QImage> images;
    };
    std::vector<Job> jobs;
    // Holds indices, not pointers, because jobs may reallocate as it grows.
    std::unordered_map<const Entry*, std::size_t> jobOf;
    std::size_t planned = m_bytes;
    for (const NameRequest& n : names) {
        if (!drawable(n.text, n.centre)) continue;
        auto it = m_index.find(keyOf(n.text, n.look));
        if (it == m_index.end()) continue;
        Entry& e = *it->second;
        const Placement p = placementOf(e, n.centre);
        if (p.fromOutlines) continue;
        const int slot = p.phaseY * kPhases + p.phaseX;
        if (!e.images[slot].isNull()) continue;
        auto [at, added] = jobOf.try_emplace(&e, jobs.size());
        if (added) jobs.push_back({&e, {}, {}});
        std::vector<int>& placements = jobs[at->second].placements;
        if (std::find(placements.begin(), placements.end(), slot) != placements.end()) continue;
        // Roughly what the image will take: its padded bounds.
        planned += static_cast<std::size_t>((e.bounds.width() + 2 * e.key.haloPx + 4) * (e.bounds.height() + 2 * e.key.haloPx + 4) * 4);
        // Bounds of 100 x 12 with a 2 px halo count as 108 * 20 * 4 = 8640 bytes. The first image
        // past the limit ends the planning; draw() makes the rest itself.
        if (planned > m_byteLimit) break;
        placements.push_back(slot);
    }
    orveld::threads::spreadOver(jobs.size(), static_cast<unsigned>(std::max(threads, 1)), [&](std::size_t i) {
        for (const int slot : jobs[i].placements) jobs[i].images.push_back(renderImage(*jobs[i].entry, slot % kPhases, slot / kPhases));
    });
    for (Job& j : jobs)
        for (std::size_t k = 0; k < j.images.size(); ++k) {
            if (j.images[k].isNull()) continue;
            // Read before the move, which leaves the source image null.
            const auto added = static_cast<std::size_t>(j.images[k].sizeInBytes());
            j.entry->images[j.placements[k]] = std::move(j.images[k]);
            j.entry->bytes += added;
            m_bytes += added;
        }
}

// Drops entries from the least recently used end. It stops at keep even when still over the limit,
// so the caller's reference stays valid.
void NameImageCache::trim(const Entry& keep)
{
    while (m_bytes > m_byteLimit && !m_entries.empty() && &m_entries.back() != &keep) {
        m_bytes -= m_entries.back().bytes;
        // The key lives in the list node, so the index entry has to go before pop_back().
        m_index.erase(m_entries.back().key);
        m_entries.pop_back();
    }
}

QRectF NameImageCache::boxOf(const QString& text, const NameLook& look, QPointF centre)
{
    if (text.isEmpty()) return {};
    // Keeps the outlines even when the name is never drawn, and does so while collecting too.
    const Entry& e = entryFor(text, look);
    QRectF box = e.bounds.adjusted(-look.haloPx, -look.haloPx, look.haloPx, look.haloPx);
    box.moveCenter(centre);
    return box;
}

void NameImageCache::draw(QPainter& painter, const QString& text, const NameLook& look, QPointF centre)
{
    if (!drawable(text, centre)) return;
    if (m_collecting) {
        m_collected.push_back({text, look, centre});
        return;
    }
    Entry& e = entryFor(text, look);
    const Placement p = placementOf(e, centre);
    // A name too large to keep (a huge font) is drawn from its outlines each time, exactly where asked.
    if (p.fromOutlines) {
        // Placement is in device pixels, so the painter's transform is dropped; save and restore
        // also bring back the pen, brush and hints strokeAndFill() changes.
        painter.save();
        painter.resetTransform();
        strokeAndFill(painter, e.glyphs, p.shift, e.key.ink, e.key.halo, e.key.haloPx);
        painter.restore();
        trim(e);
        return;
    }
    QPoint offset;
    const QImage& image = imageFor(e, p.phaseX, p.phaseY, offset);
    if (!image.isNull()) {
        // Whole pixel 10 with an offset of -3 puts the image's left edge at 7; the phase is
        // already in the image.
        const QPoint at(static_cast<int>(p.wholeX) + offset.x(), static_cast<int>(p.wholeY) + offset.y());
        const bool transformed = !painter.transform().isIdentity();
        if (transformed) {
            painter.save();
            painter.resetTransform();
        }
        painter.drawImage(at, image);
        if (transformed) painter.restore();
    }
    // Comes after the blit, once a newly made image has been counted.
    trim(e);
}

}  // namespace orveld::sdk::detail
