/*
 * Merges reported rectangles into one bounding rectangle; while RepaintRectOpen is false the next
 * report replaces the old extent, so clearing that flag is enough to reset.
 */
#include "chartprogram/common/RepaintRect.h"

#include <algorithm>

namespace orveld {

ScreenRect RepaintRect;
bool RepaintRectOpen = false;

namespace {
// Until a size is recorded, a second report pulls right and bottom down to 0 or less.
std::int32_t g_screenWidth = 0;
std::int32_t g_screenHeight = 0;
}  // namespace

void SetRepaintScreenSize(std::int32_t width, std::int32_t height)
{
    g_screenWidth = width;
    g_screenHeight = height;
}

void AddRepaintRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    if (!RepaintRectOpen) {
        RepaintRectOpen = true;
        RepaintRect = ScreenRect{left, top, right, bottom};
        return;
    }
    RepaintRect.left = std::max(std::min(RepaintRect.left, left), 0);
    RepaintRect.top = std::max(std::min(RepaintRect.top, top), 0);
    RepaintRect.right = std::min(std::max(RepaintRect.right, right), g_screenWidth);
    RepaintRect.bottom = std::min(std::max(RepaintRect.bottom, bottom), g_screenHeight);
}

}  // namespace orveld
