// BuildUiColourScheme: when the main window has read the chart palette of the day, dusk or night scheme, the
// rest of the interface follows it. The interface colour set UiColourScheme is derived from the palette
// (ComputeUiColourScheme), its 23 system colours become the application's palette (only this program's
// windows change; the desktop is never touched), the main window's alert indicators and notice panels, the
// drift compass, the tide window, the user-colour panels of two dialogs, the manual-update trees and the
// viewing-groups dialog take their colours, and the colours-changed flag is raised on which the main window's
// timer refreshes the alert indicators and the glyph lists.
//
// Windows that are not built yet are reached through UiColourHooks (empty hooks are skipped).
//
// Thread safety: main (GUI) thread only.
//
// Example:
//   orveld::StoreUiPaletteColours(colourTable, 2, false);   // TForm1::ReadPaletteColours
//   orveld::BuildUiColourScheme(2);
#pragma once

#include "chartprogram/chartview/Graticule.h"
#include "chartprogram/common/HookSet.h"
#include "chartprogram/common/UiColours.h"

#include <QtCore/QString>
#include <QtGui/QPalette>

#include <array>
#include <cstdint>
#include <functional>

class QWidget;

namespace orveld {

struct UiColourHooks : HookSet<UiColourHooks> {
    // Step 3: the tide window's eight colours (TTideWin::ApplyColours).
    std::function<void(const std::array<UiColour, 8>&)> ApplyTideColours;
    // Steps 4 and 5: the main window's indicators, notice panels, message panel, EBL knob, route-name panel,
    // drift compass and wind rose.
    std::function<void(const UiColourSet&)> ColourMainWindow;
    // Step 6: the user-colour panels of the search-and-rescue and track dialogs (DrawingColours 1 to 6).
    std::function<void(const UiColourSet&)> ColourUserPanels;
    // Step 7: the manual-update form's trees (background, text).
    std::function<void(UiColour, UiColour)> ColourManualUpdateTrees;
    // The colours-changed flag: the main window's timer refreshes the alert indicators and the glyph lists.
    std::function<void()> ColoursChanged;
};
[[nodiscard]] UiColourHooks& uiColourHooks();
void resetUiColourHooksForTesting();

// The application palette of the system colours: the form and button face, window (field) colours, texts,
// highlight, tool tips (information colours), links (hot light) and the disabled texts (grey text).
[[nodiscard]] QPalette UiSystemPalette(const UiColourSet& set);
// The tide window's colours in their order: A, B, DrawingColours 15, 2, 14, 10, C, D.
[[nodiscard]] std::array<UiColour, 8> TideWindowColours(const UiColourSet& set);

// The storing part of TForm1::ReadPaletteColours: the palette colours of a chart colour table (63 tokens of
// red, green, blue in S-52 order) into paletteColours(), RADLO adjusted for the radar overlay in palette mode
// (day: red x 0.8, green x 0.9, blue x 0.8; night: green x 1.1), and the user colours into the kept
// DrawingColours entries 1, 2, 3, 5, 7 and 6 (DNGHL, UINFO, RADLO, UINFB, UINFG, SNDG1).
void StoreUiPaletteColours(const std::array<std::uint8_t, 189>& table, int scheme, bool fixedMode);

// The scale bar's and the grid's colours of the current scheme: the chart palette's red, yellow, black,
// blue (UINFB) and grid grey (CHGRD), and the interface's window colour for the light segments.
void SetGraticuleColours(GraticuleInputs& in);

// Style sheets whose colours follow the scheme. The template names the interface colours in braces:
// {face} {text} (button face and text), {window} {windowtext} (fields), {dim} (grey text), {shadow},
// {checked} {checkedtext} (highlight), {info} {infotext} (information colours), {notice} {noticetext} (the
// notice-panel pair) and {green} (the palette's green). Before the first scheme is built the day colours of
// the palette's start values stand in.
[[nodiscard]] QString SchemeStyleSheet(const QString& styleTemplate);
// Gives the widget the style sheet now and again after every BuildUiColourScheme; an empty template ends it.
void SetSchemeStyleSheet(QWidget* widget, const QString& styleTemplate);

// Derives and applies the interface colours of the scheme (0 day, 1 dusk, 2 night) from paletteColours()
// with the fixed colour mode of the settings (pres_mode 1).
void BuildUiColourScheme(int scheme);

}  // namespace orveld
