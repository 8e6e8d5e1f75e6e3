// The manual-update window in the main window: TFormMU created at start-up (its message panel and respondent
// dialog with it), placed at the bottom of the main window over the chart panel when shown, the data-set list of
// the main window locked while it is open, and the chart clicks offered to its metrics grid first. The chart
// library's link to the main window is made here too.
//
// Thread safety: main thread only.
//
// Example:
//   RegisterManualUpdateForms(forms);   // program entry
//   InstallManualUpdateWindow(form);    // end of TForm1's constructor
#pragma once

#include "platform/geodesy/GeoPoint.h"

namespace orveld {

class FormRegistry;
class TForm1;
class TFormCC;

void RegisterManualUpdateForms(FormRegistry& forms);
void InstallManualUpdateWindow(TForm1& form);
// The chart-click hook: true when the manual-update window took the position.
[[nodiscard]] bool OfferChartPositionToManualUpdate(GeoPoint position);
// Shows the window (the chart database update window's command).
void ShowManualUpdateWindow();
// The chart library's "Load Charts" closes the main window's chart information windows first.
void ConnectChartLibrary(TFormCC& library);

}  // namespace orveld
