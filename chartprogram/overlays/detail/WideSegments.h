// Segments of a wide, solid, aliased pen written straight into the painter's image.
//
// The chart layer strokes tens of thousands of short track and line segments a picture with a 2 or 3 pixel
// pen. Qt's raster engine spends most of that time per call (state, span buffers, blend dispatch), not per
// pixel. StrokeSegments writes the spans of each segment itself, with the same arithmetic the raster engine
// uses for a wide square-capped line, cut at the image's edge as the engine cuts it (the same pixels, pinned
// by tests against QPainter), leaves out those the pen cannot reach, and hands segments far beyond the image
// and every other kind of painter to QPainter.
//
// Thread safety: no state of its own; the painter's thread.
//
// Example:
//   QPainter painter(&image);
//   painter.setPen(QPen(Qt::red, 2));
//   orveld::detail::StrokeSegments(painter, lines.data(), int(lines.size()));
#pragma once

#include <QtCore/QLine>

#include <cstdint>

class QPainter;

namespace orveld::detail {

// Draws the segments as QPainter::drawLines does with the painter's current pen and state.
void StrokeSegments(QPainter& canvas, const QLine* lines, int count);

// Whether StrokeSegments writes this painter's segments itself (tests): a raster image of 32-bit pixels,
// no clip, no transform, full opacity, source-over, no smoothing, a solid square-capped opaque pen wider
// than one pixel.
[[nodiscard]] bool SegmentsWrittenDirectly(const QPainter& canvas);

// The raster engine's pixels of one aliased square-capped segment of `penWidth` pixels from a to b
// (a != b) inside a width x height image of 32-bit pixels, `stride` pixels a row; a segment reaching over the
// image's edge is cut at it as the engine cuts it. Returns false, writing nothing, for a segment far beyond the
// image (the caller draws it through Qt).
bool WriteWideSegment(std::uint32_t* pixels, int stride, int width, int height, std::uint32_t colour, double penWidth,
                      QPoint a, QPoint b);
// The same, writing only rows rowTop .. rowBottom - 1 (one band of the picture; the rest is left as it is).
bool WriteWideSegmentRows(std::uint32_t* pixels, int stride, int width, int height, int rowTop, int rowBottom, std::uint32_t colour,
                          double penWidth, QPoint a, QPoint b);
// Whether WriteWideSegment takes the segment (false: Qt must draw it).
[[nodiscard]] bool WideSegmentWritable(int width, int height, double penWidth, QPoint a, QPoint b);

}  // namespace orveld::detail
