// The colours the program draws itself (own ship, tracks, routes, targets, labels, marks), taken afresh
// from the chart palette of the colour scheme whenever the day/dusk/night choice or the presentation
// changes:
//   ColourScheme       0 day, 1 dusk, 2 night;
//   the token colours  one value per S-52 colour token the overlays use (ARPAT, NINFO, SHIPS ...);
//   TargetMarkColours  the eight mark colours of targets and user objects, indexed by a colour number:
//                      1 red (DNGHL), 2 blue (UINFB), 3 green (ARPAT), 4 yellow, 5 magenta (UINFM),
//                      6 black (SNDG2), 7 orange (UINFO); entry 0 comes from the interface colour scheme.
// Colours are COLORREF values: red in bits 0-7, green 8-15, blue 16-23.
//
// The colour-scheme controls fill the record (reading the main view's colour table); the drawing code
// only reads it. Until they have, every colour is 0 (black).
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

    ColourValue NODTA = 0, CURSR = 0, CHBLK = 0, CHGRD = 0, CHGRF = 0, CHGRF2 = 0, CHRED = 0, CHGRN = 0;
    ColourValue CHYLW = 0, CHMGD = 0, CHMGF = 0, CHWHT = 0, SCLBR = 0, LITRD = 0, LITGN = 0, LITYW = 0;
    ColourValue DNGHL = 0, SNDG1 = 0, SNDG2 = 0, DEPDW = 0, DEPMS = 0, DEPVS = 0, ARPAT = 0, NINFO = 0;
    ColourValue RESBL = 0, SHIPS = 0, PSTRK = 0, SYTRK = 0, PLRTE = 0, APLRT = 0, UINFD = 0, UINFF = 0;
    ColourValue UINFG = 0, UINFO = 0, UINFB = 0, UINFM = 0, UIBDR = 0, OUTLW = 0, BKAJ2 = 0;
    ColourValue Land = 0;   // LANDF in the day scheme, LANDA otherwise

    std::array<ColourValue, 8> TargetMarkColours{};
};

[[nodiscard]] PaletteColours& paletteColours();
void resetPaletteColoursForTesting();

}  // namespace orveld
