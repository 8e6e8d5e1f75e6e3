// The manual-update window in the main window: TFormMU created at start-up (its message panel and respondent
// dialog with it), placed at the bottom of the main window over the chart panel when shown, the data-set list of
// the main window locked while it is open, and the chart clicks offered to its metrics grid first.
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

void RegisterManualUpdateForms(FormRegistry& forms);
void InstallManualUpdateWindow(TForm1& form);
// The chart-click hook: true when the manual-update window took the position.
[[nodiscard]] bool OfferChartPositionToManualUpdate(GeoPoint position);
// Shows the window (the chart database update window's command).
void ShowManualUpdateWindow();

}  // namespace orveld
