// Paints symbolisation instructions with QPainter: area fills and patterns, simple and complex lines, point
// symbols, soundings, light sectors and texts. The presentation library's drawings are in 0.01 mm and are
// drawn at the screen's real pixel pitch (pixels per millimetre), so a symbol keeps its S-52 size at any
// resolution. Point symbols, pattern tiles and complex-line pieces are rendered once per palette and pixel
// pitch and kept in a SymbolCache.
//
// Thread safety: one painter and one cache per thread; a frozen cache may be read by several threads at
// once (see SymbolCache::setFrozen).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QTransform>

#include "platform/chartengine/ColourTable.h"
#include "platform/chartengine/S52Library.h"
#include "platform/chartengine/Symbology.h"

class QPainter;

namespace orveld::chartengine::detail {

// A complex line style at a pixel pitch: straight dashes along the line and the pieces placed on it.
struct LineStamp {
    struct Dash {
        double from = 0, to = 0;   // pixels along one repetition
        int pen = 0;
    };
    struct Piece {
        QPainterPath path;   // pixels, the piece's anchor at 0,0, x along the line, y to its right
        double at = 0;       // anchor position along one repetition
        int pen = -1;        // stroke (-1: none)
        int brush = -1;      // fill (-1: none)
    };
    double repeat = 0;
    std::vector<Dash> dashes;
    std::vector<Piece> pieces;
    std::vector<QPen> pens;
    std::vector<QBrush> brushes;
    QPen remainder;          // the part shorter than one repetition is drawn plain
};

class SymbolCache {
public:
    struct SymbolImage {
        QImage image;
        QPointF pivot;       // where the symbol's position lies in the image
    };
    // The symbol rendered for the colours, pixel pitch and screen rotation (whole degrees).
    const SymbolImage& symbol(const S52Library& lib, const Symbol& s, const ColourSet& colours, double pxPerMm, int screenRotationDeg);
    const QBrush& pattern(const S52Library& lib, std::uint16_t pattern, const ColourSet& colours, double pxPerMm);
    const LineStamp& lineStyle(const S52Library& lib, std::uint16_t style, const ColourSet& colours, double pxPerMm);
    void clear();
    // A frozen cache changes no more: what it holds may be read by several threads at once, and a rendering
    // it lacks is made for the asking thread alone (kept until that thread's next such asking). Freezing and
    // thawing happen while no other thread reads.
    void setFrozen(bool frozen) { m_frozen.store(frozen, std::memory_order_relaxed); }

private:
    struct Key {
        std::uint64_t palette = 0;
        std::uint32_t kind = 0;
        std::uint32_t index = 0;
        std::int32_t rotation = 0;
        std::int32_t pitch = 0;
        ObjectColours colours;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept;
    };
    std::unordered_map<Key, SymbolImage, KeyHash> m_symbols;
    std::unordered_map<Key, QBrush, KeyHash> m_patterns;
    std::unordered_map<Key, LineStamp, KeyHash> m_lines;
    std::atomic<bool> m_frozen{false};
};

struct PaintEnv {
    QPainter* painter = nullptr;
    const ColourSet* colours = nullptr;
    double pixelsPerMm = 3.78;
    double pixelsPerNm = 0;          // for full-length light sector legs
    double chartRotationDeg = 0;     // the direction that points up the screen
    const std::array<QFont, 3>* fonts = nullptr;   // large, medium, small
    const S52Library* library = nullptr;
    SymbolCache* cache = nullptr;
};

[[nodiscard]] QColor qcolour(const ColourSet& colours, ColourToken token, int alpha = 255);
// A 64-bit key of a colour set (caches keep renderings per palette).
[[nodiscard]] std::uint64_t paletteKey(const ColourSet& colours);

// Draws a drawing's items; transform maps 0.01 mm item units to the painter's coordinates.
void drawItems(QPainter& p, const std::vector<VectorItem>& items, const QTransform& transform, const ColourSet& colours,
               const ObjectColours& objectColours);

// Renders into the environment's cache what painting the instruction there will look up (patterns, line
// styles, symbols), so that painters on other threads find it in the frozen cache.
void prepareCache(PaintEnv& env, const Instruction& instruction);

void paintAreaFill(PaintEnv& env, const QPainterPath& path, const AreaFill& fill);
void paintAreaPattern(PaintEnv& env, const QPainterPath& path, const AreaPattern& pattern);
void paintLines(PaintEnv& env, const std::vector<QPolygonF>& lines, const LineStyle& style);
void paintComplexLines(PaintEnv& env, const std::vector<QPolygonF>& lines, const ComplexLine& style);
// Returns the symbol's box in pixels.
QRectF paintSymbol(PaintEnv& env, QPointF at, const Symbol& symbol);
// Paints a sounding; returns the box it takes.
QRectF paintSounding(PaintEnv& env, QPointF at, const Sounding& sounding);
// The sounding as written ("4.5", "12", "-1.2" for a drying height).
[[nodiscard]] std::string soundingText(double depthM);
void paintLightSector(PaintEnv& env, QPointF at, const LightSector& sector);

struct TextLayout {
    QRectF box;
    QPointF baseline;   // left end of the baseline
    QString text;
    std::uint8_t font = 1;
};
[[nodiscard]] TextLayout layoutText(PaintEnv& env, QPointF at, const Text& text);
void paintText(PaintEnv& env, const TextLayout& layout, ColourToken colour);

}  // namespace orveld::chartengine::detail
