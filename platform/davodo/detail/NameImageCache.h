// Names with their halo, drawn once into premultiplied ARGB images and reused by later passes.
//
// Stroking the halo around every glyph outline costs far more than the rest of a name's drawing; a chart
// shows the same names pass after pass, so each (text, font, ink, halo) is outlined once and each of its
// placements (whole pixel plus a quarter-pixel phase) drawn once into an image that later passes only blit.
// Placement error is at most an eighth of a pixel. The cache is bounded by bytes (least recently used
// names go first) and emptied when the palette or the DPI changes, since none of its names is drawn again.
// A name whose image would take more than kLargestImageBytes is drawn from its outlines every time.
//
// A pass that draws many names not yet kept (the first drawing in a process, a new palette) can have them
// made on several threads first: collect the pass's names (startCollecting: draw() only notes them), make
// the missing outlines and images (prepare), then draw the pass. The images are the ones draw() would make
// itself, so the picture is the same whichever way a name's image was made.
//
// Thread safety: none; one cache per drawing thread (the symbolizer keeps one per thread). prepare() uses
// worker threads of its own and returns when they have ended.
//
// Example:
//   NameImageCache names;
//   names.usePaletteAndDpi("DAY", 96.0f);
//   names.draw(painter, "T 12/26", {"Sans", 13, qRgb(0, 0, 0), qRgb(255, 255, 255), 2.0}, QPointF(400.3, 300.7));
#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QString>
#include <QtGui/qrgb.h>

class QPainter;

namespace orveld::sdk::detail {

// How a name looks: its font, its ink and the halo around it (halo: the stroke's half width in pixels).
struct NameLook {
    QString family;
    int pixelSize = 12;
    QRgb ink = 0;
    QRgb halo = 0;
    double haloPx = 2.0;
};

// A name a pass draws, noted while collecting.
struct NameRequest {
    QString text;
    NameLook look;
    QPointF centre;
};

class NameImageCache {
public:
    static constexpr std::size_t kDefaultByteLimit = std::size_t{16} << 20;
    static constexpr int kPhases = 4;   // placements per pixel on each axis
    static constexpr std::size_t kLargestImageBytes = std::size_t{1} << 20;

    explicit NameImageCache(std::size_t byteLimit = kDefaultByteLimit);

    // Empties the cache when the palette or the DPI differs from the one last given.
    void usePaletteAndDpi(const std::string& palette, float dpi);
    // Draws the name's halo then its ink with the painter in device pixels (its transform is ignored; its
    // clip, opacity and composition mode apply), the glyphs' bounds centred on `centre`. A name off any
    // sensible canvas (not finite, or beyond ±2^30 px) is not drawn.
    void draw(QPainter& painter, const QString& text, const NameLook& look, QPointF centre);
    // The device pixels the name covers when drawn centred on `centre`: its glyphs' bounds and the halo.
    [[nodiscard]] QRectF boxOf(const QString& text, const NameLook& look, QPointF centre);

    // While collecting, draw() notes the names instead of drawing them; stopCollecting hands them over.
    void startCollecting();
    [[nodiscard]] std::vector<NameRequest> stopCollecting();
    [[nodiscard]] bool collecting() const { return m_collecting; }
    // Makes the outlines and placement images draw() would need for the names, on up to `threads` threads
    // (1: on the calling thread); names already kept are left as they are, and it stops adding once the
    // cache holds its byte limit.
    void prepare(const std::vector<NameRequest>& names, int threads);
    // Images draw() had to make itself since the last call.
    [[nodiscard]] std::size_t takeImagesMade();

    void clear();
    [[nodiscard]] std::size_t bytes() const { return m_bytes; }
    [[nodiscard]] std::size_t names() const { return m_entries.size(); }
    // Placement images held for the name (0 when it is not cached).
    [[nodiscard]] int imagesOf(const QString& text, const NameLook& look) const;

private:
    struct Key {
        QString text;
        QString family;
        int pixelSize;
        QRgb ink;
        QRgb halo;
        double haloPx;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    struct Entry {
        Key key;
        QPainterPath glyphs;   // at the font's origin
        QRectF bounds;         // of the glyphs
        QImage images[kPhases * kPhases];
        std::size_t bytes = 0;
    };
    using List = std::list<Entry>;
    // Where a name centred on a point goes: a whole-pixel shift and a quarter-pixel phase, or drawn from
    // its outlines (too large to keep).
    struct Placement {
        bool fromOutlines = false;
        QPointF shift;
        long long wholeX = 0, wholeY = 0;
        int phaseX = 0, phaseY = 0;
    };

    Entry& entryFor(const QString& text, const NameLook& look);
    static void outline(Entry& e, const NameLook& look);
    static Placement placementOf(const Entry& e, QPointF centre);
    static QPoint offsetOf(const Entry& e);
    static QImage renderImage(const Entry& e, int phaseX, int phaseY);
    const QImage& imageFor(Entry& e, int phaseX, int phaseY, QPoint& offset);
    void trim(const Entry& keep);
    static Key keyOf(const QString& text, const NameLook& look);

    std::size_t m_byteLimit;
    std::size_t m_bytes = 0;
    List m_entries;   // most recently used first
    std::unordered_map<Key, List::iterator, KeyHash> m_index;
    std::string m_palette;
    float m_dpi = 0;
    bool m_collecting = false;
    std::vector<NameRequest> m_collected;
    std::size_t m_imagesMade = 0;
};

}  // namespace orveld::sdk::detail
