// Canvas: the drawing surface of the chart box's bitmaps as the overlay code sees it - a painter on a
// QImage (RGB32) with a pen, a brush, a font, a copy mode and a current position that persist between
// drawing calls, so that one routine may leave its pen for the next, as the overlay routines expect.
// The persistent part (CanvasState) lives with its bitmap; a Canvas opens a painter on the bitmap for
// the length of one drawing pass and applies the state lazily.
//
// Geometry follows the window-system conventions the overlay routines are written for: rectangles and
// ellipses are given by (left, top, right, bottom) with right and bottom outside the shape; a pen wider
// than one pixel always draws solid (wide dashed lines are built of one-pixel lines by DrawStyledLine);
// TextOut places the text's top-left corner and, with a solid brush, fills the text's box first.
// Drawing is aliased (pixel-exact overlays).
//
// Texts are the program's 8-bit (Windows-1252) strings.
//
// Band drawing: between BeginBands and EndBands the raster drawing (lines, small dots, boxes, ellipses and
// rectangles with wide pens or hatches, bitmap copies, texts, wide segments, painted labels, a picture's
// copy) is recorded and replayed on horizontal bands of the bitmap by the band workers, each band writing
// only its own rows, every band in the recorded order: the same pixels as drawing at once. Once the
// recording holds a picture's copy or a few hundred calls, the workers replay it while it grows (the
// recording thread goes on deciding what to draw); EndBands replays the rest with them and returns when all
// is written. A shape the raster paths cannot take goes to the painter once the rows it covers are up to
// date (the other bands go on meanwhile); a caller taking the painter or the image, and any drawing by
// another canvas (which may be the copied picture's), first replays all that was recorded, so the order of
// the drawing holds. The canvas's state (pen, brush, font, pen position) changes as without it.
// Begin/End pairs nest; the outermost pair records.
//
// Thread safety: main thread only (the bitmaps belong to it); band replay runs on the band workers. While a
// canvas records, its bitmap's pixels (and a copied picture's) are the workers': the caller reaches them only
// through image() or painter(), which finish the replay first (or, for rows, PainterRows).
//
// Example:
//   CanvasState state;
//   Canvas c(image, state);
//   c.Pen().colour = 0x0000FF;  c.Pen().width = 2;  c.Brush().style = BrushStyle::Clear;
//   c.Ellipse(x - 10, y - 10, x + 10, y + 10);
#pragma once

#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/overlays/detail/RasterShapes.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtGui/QColor>
#include <QtGui/QRgb>

#include <cstdint>
#include <QtCore/QtGlobal>

#include <memory>
#include <span>
#include <string>
#include <string_view>

class QBrush;
class QFont;
class QImage;
class QLine;
class QPainter;
class QPen;

namespace orveld {

struct CanvasRecording;
struct RasterSurface;

// Colours of the window system used by the overlays (COLORREF values).
inline constexpr ColourValue clNone = 0x1FFFFFFF;      // "no colour": no box behind a text
inline constexpr ColourValue clBlack = 0x000000;
inline constexpr ColourValue clWhite = 0xFFFFFF;
// The window system's field, text, button face and grey text colours follow the colour scheme (at night
// they are dark): drawings take them from SchemeWindowColour() and its siblings (DrawingPrimitives.h) when
// they draw, never as fixed values.

[[nodiscard]] inline QColor ToQColor(ColourValue c)
{
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
[[nodiscard]] inline ColourValue FromRgb(int r, int g, int b)
{
    return static_cast<ColourValue>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class BrushStyle { Solid, Clear, Horizontal, FDiagonal, BDiagonal };
enum class CopyMode { Copy, And, Paint };   // plain copy, AND, OR (paint)

struct CanvasPen {
    ColourValue colour = clBlack;
    int width = 1;
    PenStyle style = PenStyle::Solid;
    friend bool operator==(const CanvasPen&, const CanvasPen&) = default;
};
struct CanvasBrush {
    ColourValue colour = clWhite;
    BrushStyle style = BrushStyle::Solid;
    friend bool operator==(const CanvasBrush&, const CanvasBrush&) = default;
};
struct CanvasFont {
    std::string name = "MS Sans Serif";
    int size = 8;   // points at 96 pixels per inch
    bool bold = false;
    ColourValue colour = clBlack;
    friend bool operator==(const CanvasFont&, const CanvasFont&) = default;
};

// What a bitmap's canvas keeps between drawing passes.
struct CanvasState {
    CanvasPen pen;
    CanvasBrush brush;
    CanvasFont font;
    CopyMode copyMode = CopyMode::Copy;
    QPoint penPos;
};

class Canvas {
public:
    // Opens a painter on image (which must outlive the canvas); a null image gives a canvas that draws
    // nothing and measures texts with the font alone.
    Canvas(QImage* image, CanvasState& state);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The bitmap (drawing recorded for bands is replayed first: the caller may draw into it).
    [[nodiscard]] QImage* image();
    // The bitmap as it is (nothing replayed): to tell which bitmap the canvas draws on.
    [[nodiscard]] const QImage* bitmap() const { return m_image; }
    [[nodiscard]] CanvasPen& Pen() { return m_state.pen; }
    [[nodiscard]] CanvasBrush& Brush() { return m_state.brush; }
    [[nodiscard]] CanvasFont& Font() { return m_state.font; }
    [[nodiscard]] CopyMode& Mode() { return m_state.copyMode; }
    [[nodiscard]] CanvasState& State() { return m_state; }
    [[nodiscard]] int width() const;
    [[nodiscard]] int height() const;

    void MoveTo(int x, int y) { m_state.penPos = QPoint(x, y); }
    void LineTo(int x, int y);
    void Line(QPoint from, QPoint to)
    {
        MoveTo(from.x(), from.y());
        LineTo(to.x(), to.y());
    }
    // One line in the pen's colour and style, repeated at each offset (parallel one-pixel lines) - in one
    // pass over the bitmap where it can; the offsets of a pen one pixel wide only.
    void ParallelLines(QPoint from, QPoint to, std::span<const QPoint> offsets);
    void Polyline(std::span<const QPoint> points);
    void Polygon(std::span<const QPoint> points);
    void Ellipse(int left, int top, int right, int bottom);
    void Rectangle(int left, int top, int right, int bottom);
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    // Writes the text with its top-left corner at (x, y) in the font's colour; a solid brush fills its box.
    void TextOut(int x, int y, std::string_view text);
    [[nodiscard]] QSize TextExtent(std::string_view text);
    [[nodiscard]] int TextWidth(std::string_view text) { return TextExtent(text).width(); }
    // Writes a text of several lines (CR LF, LF or CR) left- and top-aligned into the rectangle.
    void DrawTextLines(const QRect& rect, std::string_view text);
    // An ellipse or rectangle as the painter draws it in box (QPainter::drawEllipse, drawRect) with a QPen's
    // own ends and this brush (the stored objects' marks): from the painter's mask where it can (recorded for
    // bands); false, drawing nothing, when the pen or brush is one to leave to the painter.
    bool PainterShape(bool ellipse, const QRect& box, const QPen& pen, const QBrush& brush);
    // Segments of a solid, square-capped pen penWidth (2 .. 64) pixels wide in one opaque colour, as the
    // painter's aliased drawLines gives them (the stored objects' tracks and lines).
    void WideSegments(const QLine* lines, int count, QRgb colour, int penWidth);
    // A text in a painter's font, anti-aliased in ink, the left end of its baseline at (x, baselineY): the
    // pixels the painter gives for drawStaticText at (x, baselineY - ascent).
    void PaintedText(int x, int baselineY, std::string_view text, const QFont& font, QRgb ink);
    // Copies srcRect of source into dest by the copy mode.
    void CopyRect(const QRect& dest, const QImage& source, const QRect& srcRect);
    // Copies the whole source with its top-left corner at (x, y) (plain copy).
    void Draw(int x, int y, const QImage& source);
    // Copies source over the bitmap at (0, 0) (plain copy), row by row where both are 32-bit bitmaps of one
    // format (the part both cover; recorded for bands); otherwise as Draw(0, 0, source). The source must not
    // change until the canvas's band drawing has been replayed (other canvases replay it before drawing).
    void CopyPicture(const QImage& source);

    // The painter with the pen and brush applied (for drawing the routines do not describe).
    [[nodiscard]] QPainter* painter();
    // The painter's pen, brush or font were set by someone else: the next painter drawing applies the
    // canvas's own again.
    void PainterChanged() { m_penApplied = m_brushApplied = m_fontApplied = false; }
    // Told once, before the canvas first changes its painter's pen, brush, font or copy mode or hands the
    // painter out, so that it can keep what it will put back (the stored objects' walk lends its painter).
    class PainterKeeper {
    public:
        virtual void keep() = 0;

    protected:
        ~PainterKeeper() = default;
    };
    // The keeper to tell (null: none); a keeper told is forgotten.
    void WatchPainter(PainterKeeper* keeper) { m_keeper = keeper; }

    // Band drawing (see above). Without a 32-bit bitmap, or with BandCount() 1, it draws at once.
    void BeginBands();
    void EndBands();
    [[nodiscard]] bool recordingBands() const { return m_recording != nullptr; }
    // The caller is about to draw with the painter it already holds (painter()) within rows top .. bottom
    // only, while band drawing records: those rows are brought up to date, the rest of the recording goes on
    // (the next canvas call takes the rows back).
    void PainterRows(int top, int bottom) { holdRows(top, bottom); }

private:
    // Lines of one pixel (any style) and solid lines up to 4 pixels wide are rasterised here, straight into
    // a 32-bit bitmap's pixels (a painter's stroker costs microseconds per line; the overlays draw tens of
    // thousands). False when the line is left to the painter.
    bool rasterLine(QPoint from, QPoint to, bool includeEnd, std::span<const QPoint> stamp = {});
    // A small ellipse filled and outlined in one colour (target track dots); false when left to the painter.
    bool rasterDot(int left, int top, int right, int bottom);
    // A rounded (or plain, radii 0) rectangle with a one-pixel solid pen or none, filled by a solid brush or
    // none; false when left to the painter.
    bool rasterBox(int left, int top, int right, int bottom, int radiusX, int radiusY);
    // An ellipse or rectangle with a solid pen up to 4 pixels wide (or none) and any brush, as the painter
    // draws it (see detail/RasterShapes.h); false when left to the painter.
    bool rasterShape(bool ellipse, int left, int top, int right, int bottom);
    // The shape from the painter's mask, in ink and fill (with a hatch, or solid); false when the box is
    // beyond the masks.
    bool stampShape(bool ellipse, int left, int top, int right, int bottom, int penWidth, QRgb ink, bool filled, QRgb fill,
                    const raster::Hatch* hatch, raster::PenEnds ends);
    // A one-to-one copy between 32-bit bitmaps by the copy mode; false when left to the painter.
    bool rasterCopy(const QRect& dest, const QImage& source, const QRect& srcRect);
    [[nodiscard]] bool rasterTarget();
    [[nodiscard]] RasterSurface surface() const;
    // Replays what was recorded for bands (before the painter or the image is used).
    void flushBands();
    // Before the painter draws within rows top .. bottom (the bitmap's): while the band workers follow the
    // recording, only the bands of those rows are brought up to it, and kept from the workers until the next
    // command is recorded or the recording is replayed (releaseRows); before they start, the recording is
    // written here and goes on.
    void holdRows(std::int64_t top, std::int64_t bottom);
    void releaseRows();
    // holdRows for the rows of the points widened by the pen's reach.
    void holdPoints(std::span<const QPoint> points);
    [[nodiscard]] int painterReach() const;
    // Replays the recording of the canvas that records, if another one does.
    void syncOtherBands();
    // After a command is recorded: hands it to the band workers (starting them once the commands are many)
    // and replays the recording when it is full.
    void recorded();
    // After a command of a run recorded at once (WideSegments): the run ends with recorded().
    void recordedInRun();
    // Before the canvas changes its painter's state: tells the keeper.
    void painterChanging()
    {
        if (m_keeper != nullptr) {
            PainterKeeper* keeper = m_keeper;
            m_keeper = nullptr;
            keeper->keep();
        }
    }
    void applyPen();
    void applyBrush();
    void applyFont();

    QImage* m_image;
    CanvasState& m_state;
    std::unique_ptr<QPainter> m_painter;
    CanvasPen m_appliedPen;
    CanvasBrush m_appliedBrush;
    CanvasFont m_appliedFont;
    bool m_penApplied = false;
    bool m_brushApplied = false;
    bool m_fontApplied = false;
    std::uint8_t* m_bits = nullptr;   // the bitmap's pixels for the raster paths (set on first use)
    qsizetype m_bytesPerLine = 0;
    int m_rasterState = 0;            // 0 not checked, 1 usable, -1 not
    std::unique_ptr<CanvasRecording> m_recording;
    int m_bandDepth = 0;
    PainterKeeper* m_keeper = nullptr;
};

}  // namespace orveld
