// RasterShapes: pixel writers for the canvas's shapes that the painter draws slowly - ellipses and rectangles
// with wide pens or hatch brushes, and a bitmap's copy by AND, OR or plain copy - writing straight into a
// 32-bit bitmap's rows (all of them, or one band's).
//
// An ellipse's or rectangle's pixels are those the painter itself draws for the same box, pen width and
// fill: the painter draws each shape once, at one size, into a small bitmap of its own, and the pixels it
// inked (pen or fill) are kept as runs per row and written wherever that shape is drawn again. The painter's
// aliased drawing of a box moved by whole pixels is the same pixels moved (the tests compare every pixel
// over a table of sizes, places and pens). A hatch brush inks the fill's pixels where its 8 x 8 pattern,
// fixed to the bitmap's origin, is set; the pattern is read from the painter's own hatch once.
//
// Thread safety: ShapeMaskFor and HatchFor may be called from any thread (their caches are locked; they draw
// on bitmaps of their own); the writers are pure and run on any thread, each band writing only its own rows.
//
// Example:
//   const auto mask = ShapeMaskFor(ShapeKind::Ellipse, 21, 21, 2, true);
//   if (mask) StampShape(rows, *mask, left, top, penRgb, brushRgb, &HatchFor(Qt::BDiagPattern));
#pragma once

#include <QtCore/QtGlobal>
#include <QtGui/QRgb>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orveld::raster {

// The rows of a 32-bit bitmap that a writer may change: rowTop .. rowBottom - 1 of width columns.
struct Rows {
    std::uint8_t* bits = nullptr;
    qsizetype stride = 0;
    int width = 0;
    int rowTop = 0;
    int rowBottom = 0;
};

enum class ShapeKind : std::uint8_t { Ellipse, Rectangle };
// The pen's ends and joins: the canvas's (round over one pixel, flat and mitred at one) or a QPen's own
// (square caps, bevelled joins).
enum class PenEnds : std::uint8_t { Round, Square };

// The pixels the painter inks for one shape: runs per row.
struct ShapeMask {
    // A pixel of the pen, of the fill, or of the pen and then the fill over it (the painter's thin ellipse
    // fills some of its outline's pixels after it: a hatch shows the pen where the pattern is clear).
    enum class Ink : std::uint8_t { Fill, Pen, PenUnderFill };
    struct Run {
        std::int32_t x = 0;        // from the mask's left
        std::int32_t length = 0;
        Ink ink = Ink::Fill;
    };
    int offsetX = 0, offsetY = 0;   // the mask's top-left relative to the shape's box
    int rows = 0;
    std::vector<std::uint32_t> rowFirst;   // rows + 1 entries: the runs of row r are [rowFirst[r], rowFirst[r + 1])
    std::vector<Run> runs;
};

// The largest box (either side, pixels) and pen kept as a mask; larger shapes stay with the painter.
inline constexpr int kMaxShapeSide = 1024;
inline constexpr int kMaxShapePen = 4;

// The mask of an ellipse or rectangle whose box is width x height pixels (right and bottom outside it),
// outlined by a solid pen penWidth wide (0: no pen) and filled or not; null when the box is too large.
// The result stays valid until the next call on this thread (copy it to keep it).
[[nodiscard]] const std::shared_ptr<const ShapeMask>& ShapeMaskFor(ShapeKind kind, int width, int height, int penWidth, bool filled,
                                                                  PenEnds ends = PenEnds::Round);

// The mask of the shape with its box at (left, top, right, bottom) on a bitmapWidth x bitmapHeight bitmap:
// ShapeMaskFor's, except for a one-pixel outlined rectangle near the bitmap's edges, which the painter clips
// differently (drawn against those edges).
[[nodiscard]] const std::shared_ptr<const ShapeMask>& ShapeMaskAt(ShapeKind kind, int left, int top, int right, int bottom, int penWidth, bool filled,
                                                           int bitmapWidth, int bitmapHeight, PenEnds ends = PenEnds::Round);

// A hatch as 8 rows of 8 bits (bit x of row y set: the pixel at (x mod 8, y mod 8) is inked).
using Hatch = std::array<std::uint8_t, 8>;
// The painter's pattern of a Qt brush style (Qt::HorPattern, Qt::FDiagPattern, Qt::BDiagPattern).
[[nodiscard]] const Hatch& HatchFor(int qtBrushStyle);

// Writes the mask with the shape's box at (left, top): pen runs in pen, fill runs in fill (where hatch is
// set, with a hatch).
void StampShape(const Rows& rows, const ShapeMask& mask, int left, int top, QRgb pen, QRgb fill, const Hatch* hatch);

enum class CopyOp : std::uint8_t { Copy, And, Or };

// Copies width x height pixels of a 32-bit source (its first pixel at source, rows sourceStride bytes apart)
// to (x, y) by the operation: AND and OR keep the result opaque, as the painter's raster operations do.
void CopyPixels(const Rows& rows, int x, int y, int width, int height, const std::uint8_t* source, qsizetype sourceStride, CopyOp op);

}  // namespace orveld::raster
