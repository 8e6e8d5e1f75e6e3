// The program's drawing colours (paletteColours()) from the S-52 standard colour tables of a colour scheme
// (0 day, 1 dusk, 2 night): every stored token, ARPAT adjusted for the S-52 presentation by scheme (day: red
// and blue x 0.8, green x 0.9; night: green x 1.1, at most 255), and the target mark colours 1 DNGHL, 2 UINFB,
// 3 ARPAT (unadjusted), 4 CHYLW, 5 UINFM, 6 SNDG2, 7 UINFO; entry 0 black. This is what the overlays draw with
// until the colour-scheme controls have read the main view's calibrated table.
//
// Thread safety: main thread only (it writes the program-wide record).
//
// Example:
//   LoadStandardPaletteColours(0);
#pragma once

#include "chartprogram/common/PaletteColours.h"
#include "platform/chartengine/ColourTable.h"

#include <functional>

namespace orveld {

void LoadStandardPaletteColours(int scheme);
void LoadStandardPaletteColours(int scheme, PaletteColours& out);

// The one place that takes the drawing tokens from a colour source (the standard tables here, the main
// view's calibrated table in the colour-scheme controls): every stored token, Land (LANDF by day, else
// LANDA) and ARPAT; unless the INT 1 presentation is shown, ARPAT adjusted by scheme and the target mark
// colours 1 to 7 from the tokens (entry 0 is left as it is).
void StorePaletteTokens(const std::function<ColourValue(chartengine::ColourToken)>& token, int scheme, bool int1,
                        PaletteColours& p);

}  // namespace orveld
