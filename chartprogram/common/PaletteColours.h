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
// only reads it. Until they have, the overlay tokens are 0 (black) and the interface tokens hold day values.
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

    // The tokens the interface colours are derived from start close to the S-52 day colours, so that the
    // interface is usable before the first palette has been read; the overlays' own tokens start at 0.
    ColourValue NODTA = rgb(147, 174, 187), CURSR = rgb(235, 125, 54), CHBLK = rgb(7, 7, 7);
    ColourValue CHGRD = rgb(125, 137, 140), CHGRF = rgb(163, 180, 183), CHGRF2 = 0;
    ColourValue CHRED = rgb(241, 84, 105), CHGRN = rgb(104, 228, 86), CHYLW = rgb(244, 218, 72);
    ColourValue CHMGD = rgb(197, 69, 195), CHMGF = 0, CHWHT = rgb(212, 234, 238), SCLBR = 0;
    ColourValue LITRD = rgb(241, 84, 105), LITGN = rgb(104, 228, 86), LITYW = rgb(244, 218, 72);
    ColourValue DNGHL = rgb(241, 84, 105), SNDG1 = rgb(125, 137, 140), SNDG2 = 0, DEPDW = 0;
    ColourValue DEPMS = rgb(152, 197, 242), DEPVS = 0, ARPAT = 0, NINFO = rgb(235, 125, 54);
    ColourValue RESBL = 0, SHIPS = 0, PSTRK = 0, SYTRK = 0, PLRTE = 0, APLRT = rgb(235, 125, 54);
    ColourValue UINFD = 0, UINFF = 0, UINFG = rgb(104, 228, 86), UINFO = rgb(235, 125, 54);
    ColourValue UINFB = rgb(52, 81, 240), UINFM = 0, UIBDR = 0, OUTLW = 0, BKAJ2 = 0;
    ColourValue DEPCN = rgb(125, 137, 140), DEPMD = rgb(186, 213, 225), UIAFF = rgb(212, 234, 238);
    ColourValue RADLO = rgb(115, 246, 112);   // as adjusted for the radar overlay
    ColourValue Land = 0;   // LANDF in the day scheme, LANDA otherwise

    std::array<ColourValue, 8> TargetMarkColours{};

private:
    static constexpr ColourValue rgb(int r, int g, int b) {
        return static_cast<ColourValue>(r) | (static_cast<ColourValue>(g) << 8) | (static_cast<ColourValue>(b) << 16);
    }
};

[[nodiscard]] PaletteColours& paletteColours();
void resetPaletteColoursForTesting();

}  // namespace orveld
