// ColourSchemeControls: the day/dusk/night selector (Daylight/Daylight2) and the display-mode selector
// (DispMode/DispMode2) of the main window. A scheme change switches the main view's colours, the monitor's
// backlight (or colour preset), the console keyboard's lighting and, on the next tick, every colour the
// program draws itself: ReadPaletteColours stores the tokens of the view's colour table into
// paletteColours() (ARPAT adjusted for the S-52 presentation), fills TargetMarkColours, builds the interface
// colours and recolours the symbol bitmap; then the windows that colour parts of themselves do so again
// (ColourSchemeChanged). The display mode sets the chart's orientation (north up, course
// up, head up, or as the radar shows) and whether auto-range may follow the radar.
//
// Thread safety: main thread only.
//
// Example:
//   ColourSchemeControls colours(hooks);
//   colours.DaylightChange(2);                       // night: "A01,100" to the console keyboard
//   colours.ReadPaletteColours(2, table, false);     // on the next tick
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/common/PaletteColours.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QImage;

namespace orveld {

// The INT 1 presentation's mark colours (entries 1 red, 2 blue, 3 green, 5 magenta, 6 black, 7 orange)
// and its own-ship colour at dusk and night.
[[nodiscard]] std::array<ColourValue, 8> FixedMarkColours(std::array<ColourValue, 8> current);
inline constexpr ColourValue kFixedOwnShipDuskNight = 0x0080FF;   // orange

// The token colours of a colour table (63 tokens of red, green, blue in S-52 order) into palette, with
// ARPAT adjusted in the S-52 presentation and the mark colours of the S-52 presentation.
void StorePaletteTokens(const std::array<std::uint8_t, 189>& table, int scheme, bool int1, PaletteColours& palette);
// The symbol bitmap's colour-table entries 249, 252, 250, 245, 253, 248, 254 from the mark colours 1..5,
// CHWHT and mark colour 6.
void RecolourSymbolBitmap(QImage& symbols, const PaletteColours& palette);

struct ColourSchemeHooks : HookSet<ColourSchemeHooks> {
    std::function<bool()> SystemReady;
    std::function<bool(int scheme)> SetViewColourScheme;      // MapView::SetColourScheme of the main view
    std::function<bool(int scheme, std::array<std::uint8_t, 189>*)> GetColourTable;
    std::function<void()> PutBrightnessSlider;                 // sBrillValPositionChange without sender
    std::function<void(int command)> SendMonitorCommand;
    std::function<bool()> ConsoleKeyboardPresent;
    std::function<void(const std::string&)> PutKeyboardString;
    std::function<void()> ResetRouteNamePanel;                 // ShownNameWp = -1
    std::function<void()> ForceWindRose;
    std::function<void(int scheme)> BuildUiColourScheme;
    std::function<QImage*()> SymbolBitmap;
    std::function<void()> ApplyTargetMarkColours;              // TArpaDlg::ApplyMarkColours when visible
    std::function<bool()> Int1Presentation;                    // "pres_mode" 1
    // Display mode.
    std::function<double()> OwnCourse;
    std::function<char()> RadarOrientation;                    // 'N', 'C' or else head up
    std::function<double()> CourseUpReference;
    std::function<void(int mode)> SelectRadarCursor;           // modes 3 and 4: radar 1 or 2
    std::function<void(double)> SetRotation;
    std::function<void()> RedrawOverview;
};

class ColourSchemeControls {
public:
    explicit ColourSchemeControls(ColourSchemeHooks hooks) : m_hooks(std::move(hooks)) {}
    ColourSchemeHooks& hooks() { return m_hooks; }

    // Both combos take the index (the caller keeps them in step); 0 day, 1 dusk, 2 night.
    void DaylightChange(int index);
    // Reads the main view's colour table of the scheme into the drawing colours, and tells the windows
    // that follow the scheme.
    void ReadPaletteColours(int scheme);
    // 0 north up, 1 and 2 course (2 head up for following), 3 and 4 as radar 1 or 2 shows.
    void DispModeChange(int mode);
    // The rotation of a display mode.
    [[nodiscard]] double ModeRotation(int mode) const;

private:
    template <typename F, typename... A>
    void call(const F& f, A&&... a)
    {
        if (f) f(std::forward<A>(a)...);
    }
    ColourSchemeHooks m_hooks;
};

}  // namespace orveld
