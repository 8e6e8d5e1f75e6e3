// Geodetic datums: the 131 datum types the calculator's datum lists offer, and the corrections that take a
// position read in one of them to WGS 84.
//
// Type 1 is WGS 72, type 2 WGS 84 (no shift); types 3 to 131 are local datums of the public NIMA/NGA
// Technical Report 8350.2 (Appendix B: reference ellipsoid and the three shifts to WGS 84, in metres, one
// row per datum - the report's mean row where it gives regional ones, and a few regional rows as types of
// their own). The local datums are shifted by the standard Molodensky formulas (height 0); WGS 72 by the
// report's own WGS 72 to WGS 84 formula (latitude by 4.5 m and the flattening change, longitude +0.554").
//
// Corrections are in seconds of arc, to be added to the local latitude and longitude to get WGS 84.
//
// Thread safety: no state; callable from any thread.
//
// Example:
//   double dLat = 0, dLon = 0;
//   orveld::CalcCorrections(3, lat * M_PI / 180, lon * M_PI / 180, &dLat, &dLon);   // seconds of arc
#pragma once

namespace orveld {

inline constexpr int kGeodeticDatumTypeCount = 131;
inline constexpr int kDatumTypeWgs72 = 1;
inline constexpr int kDatumTypeWgs84 = 2;

// The datum's name ("WGS 84"); an empty text for a type outside 1..131.
[[nodiscard]] const char* GetGeodeticDatumTypeName(int datumType);

// Latitude and longitude corrections (seconds of arc) from the datum to WGS 84 at a position of that datum
// (radians). Returns 0; 1 for a type outside 1..131 or a position that is not finite (both outs 0). Either
// out may be null; the last argument is unused (kept for the callers' form).
int CalcCorrections(int datumType, double latitudeRad, double longitudeRad, double* latitudeSeconds,
                    double* longitudeSeconds, int reserved = 0);

// The same for WGS 72 (type 1).
int CalcCorrections_WGS72_WGS84(double latitudeRad, double longitudeRad, double* latitudeSeconds,
                                double* longitudeSeconds, int reserved = 0);

}  // namespace orveld
