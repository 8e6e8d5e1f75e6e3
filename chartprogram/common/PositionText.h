// Positions written in free text (typically the body of a NAVTEX message), so that the chart can mark
// them. Three notations are tried in turn; the first that yields a position wins:
//   degrees and minutes with a dash or blank:   58-12.5N 010-23.4E,  58 12.5N 010 23.4E,  58-12N 010-23E
//   degrees and minutes, a spaced dash between:  58 12N - 010 23E
//   decimal degrees, a spaced dash between:      58.12N - 010.23E
// A value of exactly 0 is never reported (positions on the equator or the zero meridian are not found);
// latitudes beyond 90 and longitudes beyond 180 degrees are not positions and are skipped.
//
// Thread safety: no state.
//
// Example:
//   std::vector<orveld::GeoPoint> found;
//   if (orveld::ExtractPositionsFromText(navtexBody, found)) { ... }
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <string>
#include <vector>

namespace orveld {

// Empties `positions`, appends every position found in `text` (8-bit text) and returns true when at least
// one was found. `decimalSeparator` is the locale's decimal mark ('.' or ','); the text's points and
// commas are read as that mark.
bool ExtractPositionsFromText(const std::string& text, std::vector<GeoPoint>& positions,
                              char decimalSeparator = '.');

}  // namespace orveld
