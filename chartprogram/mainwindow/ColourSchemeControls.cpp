/*
 * Carries out a change of colour scheme or display mode through the hooks. Colours change in two
 * stages: DaylightChange switches the view and the devices and raises PaletteChangePending, and
 * ReadPaletteColours then refills the shared paletteColours() from the view's table. The second
 * stage has to follow the first, since it reads what the view holds for the scheme. DispModeChange
 * is independent of both and works on the main window state. An unset hook is skipped or stands
 * for a neutral value such as false or 0.0.
 */
#include "chartprogram/mainwindow/ColourSchemeControls.h"

#include "chartprogram/common/ColourSchemeFollowers.h"
#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/overlays/StandardPaletteColours.h"
#include "chartprogram/common/PaletteColours.h"

#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "platform/chartengine/ColourTable.h"

#include <QtGui/QImage>

#include <algorithm>
#include <cstdio>

namespace orveld {

namespace {

// Token n starts at byte 3n, so the 189 bytes hold tokens 0 .. 62 and anything beyond gives 0,
// black. Red goes into the low byte: the bytes 255, 128, 0 become 0x0080FF, an orange.
ColourValue tokenOf(const std::array<std::uint8_t, 189>& table, chartengine::ColourToken token)
{
    const auto i = static_cast<std::size_t>(token) * 3;
    if (i + 2 >= table.size()) return 0;
    return static_cast<ColourValue>(table[i] | (table[i + 1] << 8) | (table[i + 2] << 16));
}

// QRgb has red above blue, the reverse of ColourValue, so the value must be taken apart and cannot
// simply be cast.
QRgb toQRgb(ColourValue c) { return qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF)); }

}  // namespace

// Entries 0 and 4 keep the values passed in. The constants have blue in the high byte and red in
// the low one, so 0x0000FF is red.
std::array<ColourValue, 8> FixedMarkColours(std::array<ColourValue, 8> current)
{
    current[1] = 0x0000FF;   // red
    current[2] = 0xFF0000;   // blue
    current[3] = 0x00A000;   // green
    current[5] = 0xFF00FF;   // magenta
    current[6] = 0x000000;   // black
    current[7] = 0x0080FF;   // orange
    return current;
}

void StorePaletteTokens(const std::array<std::uint8_t, 189>& table, int scheme, bool int1, PaletteColours& p)
{
    StorePaletteTokens([&](chartengine::ColourToken t) { return tokenOf(table, t); }, scheme, int1, p);
}

// Changes colour-table entries only; the pixels keep their indexes, so every symbol drawn with
// such an index changes colour at once.
void RecolourSymbolBitmap(QImage& symbols, const PaletteColours& p)
{
    // An image of another format, or with a table shorter than 256 entries, has no fixed meaning
    // for these indexes and is left as it is.
    if (symbols.format() != QImage::Format_Indexed8 || symbols.colorCount() < 256) return;
    const auto& m = p.TargetMarkColours;
    symbols.setColor(249, toQRgb(m[1]));
    symbols.setColor(252, toQRgb(m[2]));
    symbols.setColor(250, toQRgb(m[3]));
    symbols.setColor(245, toQRgb(m[4]));
    symbols.setColor(253, toQRgb(m[5]));
    symbols.setColor(248, toQRgb(p.CHWHT));
    symbols.setColor(254, toQRgb(m[6]));
}

// Does nothing until the system is ready. An index outside 0 .. 2 is clamped, so -1 from an empty
// selection acts as day.
void ColourSchemeControls::DaylightChange(int index)
{
    if (!m_hooks.SystemReady || !m_hooks.SystemReady()) return;
    MainWindowState& w = mainWindowState();
    const int scheme = std::clamp(index, 0, 2);
    paletteColours().ColourScheme = scheme;
    // The seconds count restarts only when the view reports that it took the scheme.
    if (m_hooks.SetViewColourScheme && m_hooks.SetViewColourScheme(scheme)) w.supervision.ChartChangeSeconds = 0;
    requestFlags().PaletteChangePending = true;
    call(m_hooks.PutBrightnessSlider);
    call(m_hooks.ResetRouteNamePanel);
    // Schemes 0, 1 and 2 are sent as commands 2, 3 and 4.
    call(m_hooks.SendMonitorCommand, scheme + 2);
    if (m_hooks.ConsoleKeyboardPresent && m_hooks.ConsoleKeyboardPresent()) {
        char text[16];
        std::snprintf(text, sizeof text, "A01,%03d", scheme == 2 ? 100 : 200);
        call(m_hooks.PutKeyboardString, std::string(text));
    }
    w.BrillPanelCountdown.Arm(10);
    call(m_hooks.ForceWindRose);
}

// The order matters: tokens first, then the fixed INT 1 colours over them, then the symbol bitmap
// and the target marks, which take their colours from the result. If the table cannot be read, the
// method ends before anything is changed.
void ColourSchemeControls::ReadPaletteColours(int scheme)
{
    scheme = std::clamp(scheme, 0, 2);
    std::array<std::uint8_t, 189> table{};
    if (!m_hooks.GetColourTable || !m_hooks.GetColourTable(scheme, &table)) return;   // the colours stay
    const bool int1 = m_hooks.Int1Presentation && m_hooks.Int1Presentation();
    PaletteColours& p = paletteColours();
    StorePaletteTokens(table, scheme, int1, p);
    call(m_hooks.BuildUiColourScheme, scheme);
    if (int1) {
        p.TargetMarkColours = FixedMarkColours(p.TargetMarkColours);
        // By day the own ship and its past track keep their token colours; only dusk and night
        // take the fixed orange.
        if (scheme > 0) p.SHIPS = p.PSTRK = kFixedOwnShipDuskNight;
    }
    if (m_hooks.SymbolBitmap)
        if (QImage* symbols = m_hooks.SymbolBitmap()) RecolourSymbolBitmap(*symbols, p);
    call(m_hooks.ApplyTargetMarkColours);
    // The scheme's colours are all in place: the windows that colour parts of themselves do so again.
    ColourSchemeChanged();
}

// Modes 1 and 2 turn the chart to the own course. Modes 3 and 4 follow the radar: 'N' gives 0, 'C'
// the course-up reference, and any other letter, or no hook, the own course.
double ColourSchemeControls::ModeRotation(int mode) const
{
    const double course = m_hooks.OwnCourse ? m_hooks.OwnCourse() : 0.0;
    switch (mode) {
    case 1:
    case 2: return course;
    case 3:
    case 4: {
        const char o = m_hooks.RadarOrientation ? m_hooks.RadarOrientation() : 'H';
        if (o == 'N') return 0.0;
        if (o == 'C') return m_hooks.CourseUpReference ? m_hooks.CourseUpReference() : 0.0;
        return course;
    }
    default: return 0.0;
    }
}

void ColourSchemeControls::DispModeChange(int mode)
{
    MainWindowState& w = mainWindowState();
    mode = std::clamp(mode, 0, 4);
    w.DispModeIndex = mode;
    // Only the radar modes 3 and 4 let auto-range run; changing to modes 0 .. 2 also withdraws a
    // request that is still waiting.
    requestFlags().AutoRangeRequest = mode > 2;
    w.AutoRangeEnabled = mode > 2;
    w.own.PendingRotation = ModeRotation(mode);
    if (mode == 3 || mode == 4) call(m_hooks.SelectRadarCursor, mode == 3 ? 1 : 2);
    w.own.Recentring = true;
    call(m_hooks.SetRotation, w.own.PendingRotation);
    call(m_hooks.RedrawOverview);
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::ColourSchemeHooks)
