// Palette files of the chart presentations: an INI file with one section per presentation of the chart
// manager's list, holding "Colors" and one colour list ("RGB(r,g,b);" per colour) under each palette-type
// key "Day Bright", "Day Blackback", "Day Whiteback", "Dusk", "Night".
//
// The chart manager writes two of them from the colour folder (the program folder's "Color\"): the
// standard file "Color\Standard.pal" (calibrate false: every presentation's own palette) and the calibrated
// file "Color\Orveld.pal" (calibrate true: "S52" gets the S-52 colour tables of day, dusk and night, the
// monitor-calibrated Auto_ tables first; "C-Map" the INT-1 tables; every other presentation its own palette
// with each colour's brightness raised to make up for the monitor's backlight level of the palette type).
// A presentation's own palette comes from the palette file named in its registry key under HKLM
// "SOFTWARE\C-Map\Topics\<topic>\Pres\<name>" ("Path" and "Name"), else from the chart engine.
//
// The file is written whole by temp file and rename at the end of a call that passed its checks; a call
// that fails on a colour table leaves exactly the sections and keys written before the failure.
//
// Thread safety: main thread; no state is kept between calls.
//
// Example:
//   const std::string folder = (os::programFolder() / "Color").string() + "/";
//   WriteCalibratedPalettes(folder + "Standard.pal", folder, &manager.presentations(), false);
//   WriteCalibratedPalettes(folder + "Orveld.pal", folder, &manager.presentations(), true);
#pragma once

#include <string>
#include <vector>

#include "chartprogram/common/MapSymbolization.h"
#include "platform/com/HResult.h"

namespace orveld {

// S_OK when every presentation was handled; E_INVALIDARG for an empty path or folder or an empty or missing
// list; E_ABORT when one of the six S-52 and INT-1 colour tables or both monitor files are missing from the
// colour folder (the old file then stays as it was); E_FAIL when a colour table for "S52" or "C-Map" cannot
// be read while calibrating, or the file cannot be written.
com::HRESULT WriteCalibratedPalettes(const std::string& outputPath, const std::string& colourFolder,
                                     const std::vector<TMapSymbolization>* presentations, bool calibrate);

}  // namespace orveld
