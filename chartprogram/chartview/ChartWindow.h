// ChartWindow: what a chart view needs of the window it draws for. The main window's panels (MapPanel,
// MiniPanel, ServPanel) implement it; tests fake it. Sizes are pixels; client points have their origin at the
// top-left corner of the window's client area.
//
// Thread safety: the view calls it on the main thread, and the drawing thread asks for the client size.
// Implementations answer ClientSize from any thread (a copy of the size kept by the window).
//
// Example:
//   struct FakeWindow : ChartWindow { QSize ClientSize() const override { return {1920, 1080}; } ... };
//   view.Init(&window, 27);
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QSize>

namespace orveld {

class ChartWindow {
public:
    virtual ~ChartWindow() = default;
    // Size of the client area (the chart picture's size).
    [[nodiscard]] virtual QSize ClientSize() const = 0;
    // Size of the screen the window is on, in pixels.
    [[nodiscard]] virtual QSize ScreenSize() const = 0;
    // True when the chart window itself is the window under the client point (nothing covers it there): the
    // test of the search for the window's uncovered part.
    [[nodiscard]] virtual bool IsVisibleAt(QPoint clientPoint) const = 0;
    // Asks the window to repaint itself soon (main thread; a no-op by default).
    virtual void Invalidate() {}
};

}  // namespace orveld
