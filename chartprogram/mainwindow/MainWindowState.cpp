#include "chartprogram/mainwindow/MainWindowState.h"

#include "chartprogram/common/ConsoleKeyMode.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/mainwindow/TForm1Parts.h"

namespace orveld {

namespace {
MainWindowState g_state;
}  // namespace

MainWindowState& mainWindowState() { return g_state; }

void resetMainWindowStateForTesting() {
    g_state = MainWindowState{};
    g_state.supervision.MessageCountdown = -1;
    chartPlacementWait() = {};
    // Where the console keypad's keys go is program-wide (the dialogs set it).
    ConsoleKeyMode = kConsoleKeysChart;
    // The display values and the colour scheme the window keeps in the program-wide records.
    resetChartDisplayValuesForTesting();
    chartDisplayValues().ScaleIndex = 16;
    paletteColours().ColourScheme = 0;
}

}  // namespace orveld
