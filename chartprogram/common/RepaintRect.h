// The overlay repaint rectangle: every overlay drawing step reports the screen rectangle it drew into
// with AddRepaintRect; the display refresh restores the chart picture inside the accumulated rectangle
// (RepaintRect), draws the overlays again and clears RepaintRectOpen.
//
// The first rectangle after a reset is kept as given; every later one widens the union, which is then
// held inside the screen (0..width, 0..height as recorded at start-up by SetRepaintScreenSize).
//
// Thread safety: main thread (drawing code) only.
//
// Example:
//   orveld::AddRepaintRect(x - 10, y - 10, x + 10, y + 10);
//   ... refresh: copy back orveld::RepaintRect, then orveld::RepaintRectOpen = false;
#pragma once

#include <cstdint>

namespace orveld {

struct ScreenRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

extern ScreenRect RepaintRect;     // the accumulated rectangle, screen pixels
extern bool RepaintRectOpen;       // false after a reset; set by the first AddRepaintRect

// The screen size that bounds the grown rectangle (recorded once at start-up).
void SetRepaintScreenSize(std::int32_t width, std::int32_t height);

void AddRepaintRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);

}  // namespace orveld
