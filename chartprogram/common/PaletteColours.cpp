/*
 * Keeps one static colour record; resetting overwrites it in place, so references already held
 * stay valid.
 */
#include "chartprogram/common/PaletteColours.h"

namespace orveld {

namespace {
PaletteColours g_colours;
}  // namespace

PaletteColours& paletteColours() { return g_colours; }

void resetPaletteColoursForTesting() { g_colours = PaletteColours{}; }

}  // namespace orveld
