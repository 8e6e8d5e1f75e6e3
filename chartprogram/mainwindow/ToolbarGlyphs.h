// The glyph lists of the main window's bars and of the route editor's markers, recoloured for the day, dusk
// and night interface colours from master copies that are never changed:
//   1 ImageList1x -> ImageList1 (main toolbar ToolBar1, 37 images)   4 ImageList4x -> ImageList4 (route bar, 22)
//   2 ImageList2x -> ImageList2 (symbol bar SymbBar, 65)             5 the route editor's 4 markers -> 16
//   3 ImageList3x -> ImageList3 (line bar LineBar, 18)               6 ImageListLogoX -> ImageListLogo (logo, 1)
// The owner of a bar hands its master pictures over (SetMasters) and draws from the live list. A list is
// recoloured only when the scheme applied to it differs from the current one; the S-52 / INT-1 buttons make
// lists 1 to 3 due again. The first recolouring in a scheme also makes that scheme's tinted mouse cursors.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::toolbarGlyphs().SetMasters(1, masters);    // 37 pictures drawn in the master colours
//   orveld::RecolourToolbarGlyphs(1);                   // after BuildUiColourScheme
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/common/ImageList.h"
#include "chartprogram/common/UiColours.h"

#include <array>
#include <functional>

namespace orveld {

class ToolbarGlyphs {
public:
    static constexpr int kLists = 6;

    ToolbarGlyphs();

    // Replaces a list's masters; its live list becomes a blank list of the same picture size (16 pictures for
    // the route editor's four masters) and is due for recolouring.
    void SetMasters(int list, const TImageList& masters);
    [[nodiscard]] const TImageList* Master(int list) const;
    [[nodiscard]] const TImageList* Live(int list) const;
    // The scheme applied to a list, -1 when none yet.
    [[nodiscard]] int AppliedScheme(int list) const;
    // The presentation-library buttons (S-52 / INT-1): lists 1 to 3 are recoloured on the next call.
    void ResetPresentationLists();
    [[nodiscard]] bool CursorsMade(int scheme) const;
    void MarkCursorsMade(int scheme);
    // Recolours a list from its masters for the scheme; false (nothing done) when that scheme is applied already.
    bool Recolour(int list, int scheme, const UiColourSet& set, const PaletteColours& palette);

private:
    struct Pair {
        TImageList master{0, 0, 0};
        TImageList live{0, 0, 0};
        int applied = -1;
    };
    [[nodiscard]] static bool valid(int list) { return list >= 1 && list <= kLists; }
    std::array<Pair, kLists> m_lists;
    std::array<bool, 3> m_cursorsMade{};
};

[[nodiscard]] ToolbarGlyphs& toolbarGlyphs();

// What the main window does after a list was recoloured (repaint its bar, the logo ...) and how it makes a
// scheme's cursors (its pictures Image1 and Image2 in the cursor colour, screen cursors 11..16).
struct ToolbarGlyphHooks : HookSet<ToolbarGlyphHooks> {
    std::function<void(int)> ListRecoloured;
    std::function<void(int scheme, UiColour cursorColour)> MakeCursors;
};
[[nodiscard]] ToolbarGlyphHooks& toolbarGlyphHooks();
void resetToolbarGlyphsForTesting();

// Recolours one list (1..6) for the scheme of UiColourScheme(), unless that scheme is applied to it already,
// then makes the scheme's cursors when they do not exist yet.
void RecolourToolbarGlyphs(int list);

}  // namespace orveld
