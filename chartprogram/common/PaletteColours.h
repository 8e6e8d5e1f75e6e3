// The colours the program draws itself (own ship, tracks, routes, targets, labels, marks), taken afresh
// from the chart palette of the colour scheme whenever the day/dusk/night choice or the presentation
// changes (the interface colours are derived from some of them too):
//   ColourScheme       0 day, 1 dusk, 2 night;
//   the token colours  one value per S-52 colour token the overlays use (ARPAT, NINFO, SHIPS ...);
//   TargetMarkColours  the eight mark colours of targets and user objects, indexed by a colour number:
//                      1 red (DNGHL), 2 blue (UINFB), 3 green (ARPAT), 4 yellow, 5 magenta (UINFM),
//                      6 black (SNDG2), 7 orange (UINFO); entry 0 comes from the interface colour scheme.
// Colours are COLORREF values: red in bits 0-7, green 8-15, blue 16-23.
//
// The colour-scheme controls fill the record (reading the main view's colour table); the drawing code
// only reads it. Until they have, the colours hold the start values below.
//
// Thread safety: main thread only. Ownership: one program-wide record, paletteColours(); tests put it
// back with resetPaletteColoursForTesting().
//
// Example:
//   const orveld::PaletteColours& c = orveld::paletteColours();
//   painter.setPen(QColor(c.ARPAT & 0xFF, (c.ARPAT >> 8) & 0xFF, (c.ARPAT >> 16) & 0xFF));
#pragma once

#include <array>
#include <cstdint>

namespace orveld {

using ColourValue = std::uint32_t;   // COLORREF: 0x00BBGGRR

struct PaletteColours {
    std::int32_t ColourScheme = 0;

    // Start values close to the S-52 day colours for the tokens the interface colours derive from, so that
    // the interface is usable before the first palette has been read; the others start black.
    ColourValue NODTA = 0xBBAE93, CURSR = 0x367DEB, CHBLK = 0x070707, CHGRD = 0x8C897D, CHGRF = 0xB7B4A3, CHGRF2 = 0;
    ColourValue CHRED = 0x6954F1, CHGRN = 0x56E468, CHYLW = 0x48DAF4, CHMGD = 0xC345C5, CHMGF = 0, CHWHT = 0xEEEAD4;
    ColourValue SCLBR = 0, LITRD = 0x6954F1, LITGN = 0x56E468, LITYW = 0x48DAF4;
    ColourValue DNGHL = 0x6954F1, SNDG1 = 0x8C897D, SNDG2 = 0, DEPDW = 0, DEPMS = 0xF2C598, DEPVS = 0, ARPAT = 0;
    ColourValue NINFO = 0x367DEB, RESBL = 0, SHIPS = 0, PSTRK = 0, SYTRK = 0, PLRTE = 0, APLRT = 0x367DEB, UINFD = 0;
    ColourValue UINFF = 0, UINFG = 0x56E468, UINFO = 0x367DEB, UINFB = 0xF05134, UINFM = 0, UIBDR = 0, OUTLW = 0, BKAJ2 = 0;
    ColourValue Land = 0;   // LANDF in the day scheme, LANDA otherwise
    // Read for the interface colours (BuildUiColourScheme).
    ColourValue DEPCN = 0x8C897D, DEPMD = 0xE1D5BA, UIAFF = 0xEEEAD4;
    ColourValue RADLO = 0x70F673;   // as adjusted for the radar overlay; also its overlay copy

    std::array<ColourValue, 8> TargetMarkColours{};
};

[[nodiscard]] PaletteColours& paletteColours();
void resetPaletteColoursForTesting();

}  // namespace orveld
