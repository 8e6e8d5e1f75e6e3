// Raster primitives of the radar image: segment-against-rectangle tests (also used by the route engine's
// dialog to find the restriction line under the cursor) and lines drawn into a byte intensity image, where a
// pixel only ever takes a higher level.
//
// Image: one byte per pixel, rows of rowWidth pixels one after another; a pixel (x, y) is touched only when
// 0 <= x < rowWidth and 0 <= y * rowWidth < imageSize, so lines may run off the image in any direction.
//
// Thread safety: no state.
//
// Example:
//   std::vector<std::uint8_t> img(640 * 480);
//   orveld::targets::DrawThickLine(10, 10, 300, 200, 200, img.data(), img.size(), 640, 5);
//   if (orveld::targets::ClassifySegmentInRect(p0, p1, low, high) == 0) { /* outside, nothing to draw */ }
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chartprogram/common/NavGeometry.h"

namespace orveld::targets {

// True when the segment p1-p2 touches the axis-parallel rectangle spanned by c1 and c2 (edges included).
[[nodiscard]] bool SegmentCrossesRect(TPoint p1, TPoint p2, TPoint c1, TPoint c2);
// 0 the segment misses the rectangle (low and high corners), 2 a single point inside it, 1 it meets it.
[[nodiscard]] int ClassifySegmentInRect(TPoint p0, TPoint p1, TPoint low, TPoint high);
// True when A and B lie on different sides of the line PQ and P and Q on different sides of the line AB; a
// point on a line has a side of its own.
[[nodiscard]] bool SegmentTouchesSegment(TPoint P, TPoint Q, TPoint A, TPoint B);

// Bresenham line from (x0, y0) to (x1, y1), both ends included.
void DrawLineMax(int x0, int y0, int x1, int y1, std::uint8_t level, std::uint8_t* image, std::size_t imageSize, int rowWidth);
// One run of a thick line: the pixels (x, y) + i * major + minorOffsets[i] * minor for i = 0 .. size - 1, where
// major and minor are unit steps along the image axes.
void DrawParallelRun(int x, int y, int majorX, int majorY, int minorX, int minorY, const std::vector<int>& minorOffsets,
                     std::uint8_t level, std::uint8_t* image, std::size_t imageSize, int rowWidth);
// A line of the given width (Murphy's modified Bresenham): parallel runs stepped across the line from one side
// to the other, with an extra run at each diagonal step so that no pixel between them is missed. Width 1 is
// DrawLineMax.
void DrawThickLine(int x0, int y0, int x1, int y1, std::uint8_t level, std::uint8_t* image, std::size_t imageSize, int rowWidth,
                   int width);

}  // namespace orveld::targets
