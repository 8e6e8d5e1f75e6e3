// The information windows in the main window and the voyage data recorder link:
//   - the chart information that goes to the recorder's screen sender after every chart drawing and at both
//     ends of an operator-activity period (VDRDataCollector);
//   - the tide and stream window (TTideWin): the "Tide" button (nearest port) or a click on a tide or stream
//     station of the chart opens it, the one-second tick follows the display time, the chart's mouse move puts
//     the chosen values back, the UI colours reach its diagrams;
//   - the screenshots window (TScreenDlg), shown by the Log tab's screenshots button;
//   - the NAVTEX window (TNavtexDlg), shown by the NAVTEX tool button, and the chart's NAVTEX picks;
//   - the piracy window (TPiracyInfo) for piracy reports picked on the chart, over the main view's filter.
//
// Thread safety: main thread only.
//
// Example:
//   RegisterInfoWindowForms(forms);   // program entry
//   InstallInfoWindows(form);         // end of TForm1's constructor
#pragma once

#include <array>
#include <cstdint>

namespace orveld {

class FormRegistry;
class TForm1;
class TNavtexDlg;
class TPiracyInfo;
class TScreenDlg;
struct NavtexRing;
class TTideWin;
class VDRDataCollector;
struct ChartClick;

// The program's one collector (made at first use, over the legend's chart list).
[[nodiscard]] VDRDataCollector& VdrCollector();
void SendVdrChartInfo();

void RegisterInfoWindowForms(FormRegistry& forms);
void InstallInfoWindows(TForm1& form);

// The windows (null while they do not exist).
[[nodiscard]] TTideWin* InfoTideWindow();
[[nodiscard]] TScreenDlg* InfoScreenWindow();
[[nodiscard]] TNavtexDlg* InfoNavtexWindow();
[[nodiscard]] TPiracyInfo* InfoPiracyWindow();

// The NAVTEX tool button: shows or hides the window.
void ShowNavtexWindow(bool down);
// The chart input's NAVTEX questions.
[[nodiscard]] bool NavtexWindowShown();
[[nodiscard]] bool ToggleNavtexStationAt(int x, int y);
[[nodiscard]] NavtexRing* NavtexWindowMessages();
[[nodiscard]] int NavtexWindowMessageFlags(int message);
[[nodiscard]] bool ShowNavtexWindowMessage(int message);

// The chart click's tide-station and piracy-report pick: true when a station or report was under the pointer
// and its window opened.
[[nodiscard]] bool TideStationClick(const ChartClick& click);
// The chart window's mouse move: the chosen values back after cursor values.
void UpdateTideWindowValues();
// The main window's "Tide" button: hides the tide window when shown, else opens it for the tide port nearest
// the main view's centre; the button stays down while the window is shown.
void TideButtonClick();
// The one-second tick after the display time was set (also enables the "Tide" button while there are ports).
void TideWindowSecond();
// Colours as UiColour (0x00BBGGRR).
void ApplyTideWindowColours(const std::array<std::uint32_t, 8>& colours);

}  // namespace orveld
