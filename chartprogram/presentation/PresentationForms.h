// The single instances of the presentation-settings windows (Legend, ZocDlg, Int1Dic, ViewGroupsDlg), as
// the program's other parts and the windows themselves find them: each window registers itself when it is
// made and is gone from here when it is destroyed. Null while a window does not exist. Each typed accessor
// is defined beside its window.
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   if (TZocDlg* zoc = ZocDlg()) zoc->show();
#pragma once

class QWidget;

namespace orveld {

class TLegend;
class TZocDlg;
class TInt1Dic;
class TViewGroupsDlg;

[[nodiscard]] TLegend* Legend();
[[nodiscard]] TZocDlg* ZocDlg();
[[nodiscard]] TInt1Dic* Int1Dic();
[[nodiscard]] TViewGroupsDlg* ViewGroupsDlg();
// The legend and the INT-1 dictionary as plain windows (shown, hidden, placed).
[[nodiscard]] QWidget* LegendWindow();
[[nodiscard]] QWidget* Int1DicWindow();

namespace detail {
enum class PresentationFormKind { Legend, ZocDlg, Int1Dic, ViewGroupsDlg };
// The first window of each kind made becomes the program's.
void registerPresentationForm(PresentationFormKind kind, QWidget* form);
[[nodiscard]] QWidget* presentationForm(PresentationFormKind kind);
}  // namespace detail

}  // namespace orveld
