/*
 * Keeps six pairs of picture lists, a master and a live one, and repaints the live pictures from
 * the master when the colour scheme has changed. SetMasters fills a pair and marks it due.
 * RecolourToolbarGlyphs then takes the current scheme and palette, lets the one shared
 * ToolbarGlyphs object decide whether the list is due, and calls the hooks only after a repaint.
 */
#include "chartprogram/mainwindow/ToolbarGlyphs.h"

#include "chartprogram/common/HookSetReflection.h"

#include <algorithm>

namespace orveld {

namespace {
constexpr int kMarkerBlocks = 4;   // the route editor's markers: four colours of the four masters
}  // namespace

ToolbarGlyphs::ToolbarGlyphs() = default;

void ToolbarGlyphs::SetMasters(int list, const TImageList& masters) {
    if (!valid(list)) return;
    Pair& p = m_lists[static_cast<std::size_t>(list - 1)];
    p.master = masters;
    // List 5 holds every master once per marker colour, so 4 masters give 4 * 4 = 16 live
    // pictures.
    const int liveCount = list == 5 ? masters.Count() * kMarkerBlocks : masters.Count();
    p.live = TImageList(masters.Width(), masters.Height(), liveCount);
    // No scheme is numbered -1, so the next Recolour cannot take the blank live list for a
    // finished one.
    p.applied = -1;
}

const TImageList* ToolbarGlyphs::Master(int list) const {
    return valid(list) ? &m_lists[static_cast<std::size_t>(list - 1)].master : nullptr;
}

const TImageList* ToolbarGlyphs::Live(int list) const {
    return valid(list) ? &m_lists[static_cast<std::size_t>(list - 1)].live : nullptr;
}

int ToolbarGlyphs::AppliedScheme(int list) const {
    return valid(list) ? m_lists[static_cast<std::size_t>(list - 1)].applied : -1;
}

void ToolbarGlyphs::ResetPresentationLists() {
    // Lists 4 to 6 keep their scheme and stay as painted.
    for (int list = 1; list <= 3; ++list) m_lists[static_cast<std::size_t>(list - 1)].applied = -1;
}

bool ToolbarGlyphs::CursorsMade(int scheme) const {
    return scheme >= 0 && scheme < 3 && m_cursorsMade[static_cast<std::size_t>(scheme)];
}

void ToolbarGlyphs::MarkCursorsMade(int scheme) {
    if (scheme >= 0 && scheme < 3) m_cursorsMade[static_cast<std::size_t>(scheme)] = true;
}

bool ToolbarGlyphs::Recolour(int list, int scheme, const UiColourSet& set, const PaletteColours& palette) {
    if (!valid(list)) return false;
    Pair& p = m_lists[static_cast<std::size_t>(list - 1)];
    if (p.applied == scheme) return false;
    if (list == 5) {
        // Picture i of a block goes to block * count + i: with 4 masters, picture 1 of block 2 is
        // live picture 9. Black is the colour replaced.
        for (int block = 0; block < kMarkerBlocks; ++block)
            for (int i = 0; i < p.master.Count(); ++i)
                RecolourImageListImage(&p.master, i, {RgbColour(0, 0, 0)}, block * p.master.Count() + i, &p.live,
                                       {GlyphMarkerColour(block, set)});
    } else {
        const auto [from, to] = GlyphColourMap(list, set, palette);
        for (int i = 0; i < p.master.Count(); ++i) RecolourImageListImage(&p.master, i, from, i, &p.live, to);
    }
    p.applied = scheme;
    return true;
}

ToolbarGlyphs& toolbarGlyphs() {
    static ToolbarGlyphs glyphs;
    return glyphs;
}

ToolbarGlyphHooks& toolbarGlyphHooks() {
    static ToolbarGlyphHooks hooks;
    return hooks;
}

void resetToolbarGlyphsForTesting() {
    toolbarGlyphs() = ToolbarGlyphs();
    toolbarGlyphHooks() = ToolbarGlyphHooks{};
}

void RecolourToolbarGlyphs(int list) {
    const UiColourSet& set = UiColourScheme();
    const int scheme = std::clamp(set.Scheme, 0, 2);
    ToolbarGlyphs& glyphs = toolbarGlyphs();
    const ToolbarGlyphHooks& hooks = toolbarGlyphHooks();
    if (!glyphs.Recolour(list, scheme, set, paletteColours())) return;
    if (hooks.ListRecoloured) hooks.ListRecoloured(list);
    // Reached only after a repaint. Without a MakeCursors hook the scheme stays unmarked, so a
    // later repaint in that scheme tries again.
    if (!glyphs.CursorsMade(scheme) && hooks.MakeCursors) {
        hooks.MakeCursors(scheme, SchemeCursorColour(paletteColours().CURSR, scheme));
        glyphs.MarkCursorsMade(scheme);
    }
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::ToolbarGlyphHooks)
