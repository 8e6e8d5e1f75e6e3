// The day, dusk and night colours of the interface (not of the chart): UiColourScheme, the one colour set
// that every window reads, derived from the chart palette of the scheme by fixed factors. Nothing is
// designed per scheme: each colour is a palette colour scaled (ScaleColour) or mixed (BlendColour), except
// in fixed colour mode (pres_mode 1), where part of the set comes from fixed tables.
//
// Colours are 24-bit values held as 32-bit integers with red in the lowest byte (0x00BBGGRR), as the
// settings, the chart palette and the image lists hold them.
//
// ComputeUiColourScheme is the pure part of BuildUiColourScheme (chartprogram/mainwindow), which also
// applies the set to the windows. PaletteColours holds what the main window read from the chart palette of
// the scheme (TForm1::ReadPaletteColours) together with its overlay copies of some tokens.
//
// Thread safety: main thread only (the program-wide instances carry no lock); the colour operations are
// pure and may be used anywhere.
//
// Example:
//   orveld::PaletteColours& p = orveld::paletteColours();       // filled from the chart palette
//   orveld::ComputeUiColourScheme(2, false, p, orveld::UiColourScheme());
//   orveld::UiColour alarmBackground = orveld::UiColourScheme().AlertPairs[0].Background;
#pragma once

#include "chartprogram/common/PaletteColours.h"

#include <array>
#include <initializer_list>
#include <cstdint>
#include <utility>
#include <vector>

namespace orveld {

using UiColour = std::uint32_t;   // 0x00BBGGRR

[[nodiscard]] constexpr UiColour RgbColour(int r, int g, int b) {
    return static_cast<UiColour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
[[nodiscard]] constexpr int RedOf(UiColour c) { return static_cast<int>(c & 0xFF); }
[[nodiscard]] constexpr int GreenOf(UiColour c) { return static_cast<int>((c >> 8) & 0xFF); }
[[nodiscard]] constexpr int BlueOf(UiColour c) { return static_cast<int>((c >> 16) & 0xFF); }

// Each channel times its factor, truncated toward zero; 256 or more gives 255, a negative factor 0.
[[nodiscard]] UiColour ScaleColour(UiColour colour, double fR, double fG, double fB);
[[nodiscard]] UiColour ScaleColour(UiColour colour, double f);
// mix(a, f, b): A = trunc(f x 255); each channel ((A + 1) x a + (256 - A) x b) >> 8. f is held to 0..1.
[[nodiscard]] UiColour BlendColour(UiColour a, double f, UiColour b);
// The same step on two 4-byte pixels whose fourth byte of the first carries A; the result has alpha 255.
[[nodiscard]] std::uint32_t BlendPixel(std::uint32_t first, std::uint32_t second);
// WCAG 2 relative luminance (0 black .. 1 white) and the contrast ratio of two colours (1 .. 21).
[[nodiscard]] double RelativeLuminance(UiColour colour);
[[nodiscard]] double ContrastRatio(UiColour a, UiColour b);
// The text colour moved just far enough that it reads against each background with at least the given
// contrast: lighter (its hue kept, then towards white) on dark backgrounds, darker on light ones. A colour
// that reads already is returned as it is.
inline constexpr double kLegibleContrast = 3.0;
// By day, the small text of fields, lists and trees is read at a glance in daylight: 4.5:1 (WCAG's normal text).
inline constexpr double kDayTextContrast = 4.5;
[[nodiscard]] UiColour LegibleOn(UiColour text, std::initializer_list<UiColour> backgrounds, double minimum = kLegibleContrast);
// A colour that stands for itself (a colour swatch, a mark colour) in the scheme's brightness: by day as
// it is; at dusk and at night its channels scaled down together (the hue kept) just far enough that its
// relative luminance is at most the scheme's limit (kDuskColourLuminance, kNightColourLuminance), no
// brighter than the chart's own colours of that scheme. A colour as dark already is returned as it is.
inline constexpr double kDuskColourLuminance = 0.27;
inline constexpr double kNightColourLuminance = 0.08;
[[nodiscard]] UiColour DimmedForScheme(UiColour colour, int scheme);
// Exchanges the red and blue bytes (a colour for a device-independent bitmap's colour table).
[[nodiscard]] UiColour SwapRedBlue(UiColour colour);
// The channels rotated: new red = old green, new green = old blue, new blue = old red.
[[nodiscard]] UiColour RotMagenta(UiColour colour);


struct UiColourPair {
    UiColour Text = 0;
    UiColour Background = 0;
    friend bool operator==(const UiColourPair&, const UiColourPair&) = default;
};

// The 23 system colours, in the element order in which they are set together.
enum class SysColour : int {
    InfoBk,                    // COLOR_INFOBK
    Window,                    // COLOR_WINDOW
    WindowText,                // COLOR_WINDOWTEXT
    CaptionText,               // COLOR_CAPTIONTEXT
    BtnText,                   // COLOR_BTNTEXT
    WindowFrame,               // COLOR_WINDOWFRAME
    Light3D,                   // COLOR_3DLIGHT
    BtnHighlight,              // COLOR_BTNHIGHLIGHT
    BtnShadow,                 // COLOR_BTNSHADOW
    BtnFace,                   // COLOR_BTNFACE
    GrayText,                  // COLOR_GRAYTEXT
    Highlight,                 // COLOR_HIGHLIGHT
    HighlightText,             // COLOR_HIGHLIGHTTEXT
    ActiveCaption,             // COLOR_ACTIVECAPTION
    GradientActiveCaption,     // COLOR_GRADIENTACTIVECAPTION
    InactiveCaption,           // COLOR_INACTIVECAPTION
    GradientInactiveCaption,   // COLOR_GRADIENTINACTIVECAPTION
    ActiveBorder,              // COLOR_ACTIVEBORDER
    InactiveBorder,            // COLOR_INACTIVEBORDER
    InactiveCaptionText,       // COLOR_INACTIVECAPTIONTEXT
    AppWorkspace,              // COLOR_APPWORKSPACE
    InfoText,                  // COLOR_INFOTEXT
    HotLight,                  // COLOR_HOTLIGHT
};
inline constexpr int kSysColourCount = 23;

// UiColourScheme: the interface colour set of one scheme.
struct UiColourSet {
    int Scheme = 0;            // 0 day, 1 dusk, 2 night: the scheme it was built for
    bool FixedMode = false;    // pres_mode 1
    std::array<UiColour, 11> TextColours{};
    std::array<UiColourPair, 10> StatePairs{};
    std::array<UiColourPair, 17> AlertPairs{};
    UiColourPair DriftColours;
    // 1, 2, 3, 5, 6, 7 are the main window's user colours (kept); 8 and 9 keep the values of the last
    // fixed-mode run (light red and light yellow until then).
    std::array<UiColour, 22> DrawingColours{};
    std::array<UiColour, kSysColourCount> SystemColours{};
    UiColour ToolbarAccent = 0;    // the toolbar glyphs' accent colour
    UiColour ToolbarYellow = 0;    // what pure yellow of the main toolbar's glyphs becomes

    [[nodiscard]] UiColour sys(SysColour element) const { return SystemColours[static_cast<std::size_t>(element)]; }
};

// The program-wide instances; reset for tests.
[[nodiscard]] UiColourSet& UiColourScheme();
void resetUiColoursForTesting();   // also the palette colours

// Derives the whole set for the scheme (0 day, 1 dusk, 2 night; other values clamp) from the palette.
// Leaves the kept entries of DrawingColours as they are in set; in fixed mode writes the fixed values and
// replaces the overlay copies RADLO, DNGHL, LITRD, LITYW and LITGN of palette.
void ComputeUiColourScheme(int scheme, bool fixedMode, PaletteColours& palette, UiColourSet& set);

// A selected row of a list, table or tree: its background and its text. The background is the scheme's
// highlight, moved just far enough to stand out from the rows, whether they lie on the field colour (lists,
// tables) or on the face (a drop-down's list), no brighter than the scheme's colours may be (DimmedForScheme);
// the text is the highlight text, made to read on it. At night the highlight is as dark as the rows, at dusk
// as dark as the face, and showed no selection. Views and grids that draw a selection take these.
// 1.5:1 is the least that stands out; the aim is 1.75:1, so that rows a shade off the field (a tree with
// colours of its own) keep the least.
inline constexpr double kSelectionContrast = 1.5;
[[nodiscard]] UiColourPair SelectionColours(const UiColourSet& set);

// The colour maps of the glyph lists (master colour -> new colour, tried in this order): lists 1 to 4 and 6.
// List 5 maps black to a different colour per block of four images (GlyphMarkerColour). Empty lists for
// any other number.
[[nodiscard]] std::pair<std::vector<UiColour>, std::vector<UiColour>> GlyphColourMap(int list, const UiColourSet& set,
                                                                                     const PaletteColours& palette);
// List 5: the colour black becomes in images 4 x block .. 4 x block + 3 (block 0..3).
[[nodiscard]] UiColour GlyphMarkerColour(int block, const UiColourSet& set);

// The mouse cursors' colour of a scheme: CURSR, plus (16, 8, 0) at dusk and (64, 32, 16) at night added to
// the packed value as one number, so that an overflowing channel carries into the next (24 bits kept).
[[nodiscard]] UiColour SchemeCursorColour(UiColour cursr, int scheme);

}  // namespace orveld
