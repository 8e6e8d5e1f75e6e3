// Where the chart-work windows of the chart library sit: at the bottom of the main window over its chart
// panel (MapPanel). Without a main window (tests, start-up) the windows keep their place.
//
// Thread safety: main (GUI) thread.
//
// Example:
//   PlaceOverChartPanel(*this);   // bottom of the main window, left edge and width of MapPanel
#pragma once

#include <QtCore/QRect>

class QWidget;

namespace orveld::catalogue {

// The program's main window (TForm1), or null.
[[nodiscard]] QWidget* ProgramMainWindow();
// A top-level window of the program by its class name ("TFormMU"), or null.
[[nodiscard]] QWidget* ProgramWindow(const char* className);
// The chart panel in screen coordinates; an empty rectangle without a main window.
[[nodiscard]] QRect ChartPanelRect();
// Bottom of the main window (top = main window's bottom - own height), over the chart panel's left edge and
// width.
void PlaceOverChartPanel(QWidget& window);
// Bottom of the main window at the chart panel's right end (the window keeps its width).
void PlaceAtChartPanelRight(QWidget& window);
// Bottom left of the main window (left = the main window's left).
void PlaceAtBottomLeft(QWidget& window);

}  // namespace orveld::catalogue
