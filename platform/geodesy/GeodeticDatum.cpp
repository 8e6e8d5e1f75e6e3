/*
 * Gives the corrections in seconds of arc that, added to a latitude and longitude on a local
 * datum, yield the WGS 84 position. A datum type selects a table row, the row names an ellipsoid
 * and three shifts in metres, and the Molodensky formulas turn these into angles for the given
 * place. WGS 72 takes a formula of its own, and WGS 84 needs no correction. Both outputs are set
 * to zero before the input is checked, so a refused call returns 1 and leaves zeros behind. The
 * tables are constant and no call changes shared state.
 */
#include "platform/geodesy/GeodeticDatum.h"

#include <cmath>
#include <iterator>

namespace orveld {

namespace {

// Reference ellipsoids (semi-major axis in metres, inverse flattening), TR 8350.2 Appendix A.
enum class Ellipsoid {
    // The enumerators are labels matched by name in shapeOf and in the datum rows, so their order
    // carries no meaning.
    Airy1830,
    ModifiedAiry,
    AustralianNational,
    Bessel1841,
    Bessel1841Namibia,
    Clarke1866,
    Clarke1880,
    Everest1830,
    Everest1948,
    Everest1956,
    EverestPakistan,
    EverestSabahSarawak,
    Grs1980,
    Helmert1906,
    Hough1960,
    Indonesian1974,
    International1924,
    Krassovsky1940,
    ModifiedFischer1960,
    SouthAmerican1969,
    Wgs72,
    Wgs84,
};

// The flattening is held as its inverse; CalcCorrections divides 1 by it, so it must not be zero.
struct EllipsoidShape {
    double a;
    double inverseFlattening;
};

// The switch has no default, so a compiler that checks enum switches can report an enumerator
// added without its figures.
constexpr EllipsoidShape shapeOf(Ellipsoid e) {
    switch (e) {
    case Ellipsoid::Airy1830: return {6377563.396, 299.3249646};
    case Ellipsoid::ModifiedAiry: return {6377340.189, 299.3249646};
    case Ellipsoid::AustralianNational: return {6378160.0, 298.25};
    case Ellipsoid::Bessel1841: return {6377397.155, 299.1528128};
    // Same flattening as Bessel1841, with an axis 86.71 m longer, so the two are not
    // interchangeable.
    case Ellipsoid::Bessel1841Namibia: return {6377483.865, 299.1528128};
    case Ellipsoid::Clarke1866: return {6378206.4, 294.9786982};
    case Ellipsoid::Clarke1880: return {6378249.145, 293.465};
    // The five Everest variants share one flattening and differ only in the axis, by at most about
    // 33 m. In the latitude formula that difference is scaled by roughly e2 / 2, so choosing the
    // wrong variant moves a latitude by about 0.1 m.
    case Ellipsoid::Everest1830: return {6377276.345, 300.8017};
    case Ellipsoid::Everest1948: return {6377304.063, 300.8017};
    case Ellipsoid::Everest1956: return {6377301.243, 300.8017};
    case Ellipsoid::EverestPakistan: return {6377309.613, 300.8017};
    case Ellipsoid::EverestSabahSarawak: return {6377298.556, 300.8017};
    // The axis equals that of WGS 84 and the flattening differs only from the ninth digit of its
    // inverse. A datum on it with zero shifts still runs through the formulas, and gets about
    // 0.000003 seconds of latitude at 45 degrees, a tenth of a millimetre.
    case Ellipsoid::Grs1980: return {6378137.0, 298.257222101};
    case Ellipsoid::Helmert1906: return {6378200.0, 298.3};
    case Ellipsoid::Hough1960: return {6378270.0, 297.0};
    case Ellipsoid::Indonesian1974: return {6378160.0, 298.247};
    case Ellipsoid::International1924: return {6378388.0, 297.0};
    case Ellipsoid::Krassovsky1940: return {6378245.0, 298.3};
    case Ellipsoid::ModifiedFischer1960: return {6378155.0, 298.3};
    // The same figures as AustralianNational, so the two names give equal results.
    case Ellipsoid::SouthAmerican1969: return {6378160.0, 298.25};
    case Ellipsoid::Wgs72: return {6378135.0, 298.26};
    case Ellipsoid::Wgs84: return {6378137.0, 298.257223563};
    }
    // Reached only by a value that is none of the enumerators; it keeps every path returning a
    // usable shape.
    return {6378137.0, 298.257223563};
}

// The table fills this by position, so the order of the members must match the order within the
// rows.
struct Datum {
    const char* name;
    Ellipsoid ellipsoid;
    double dx, dy, dz;   // metres, local datum to WGS 84
};

using E = Ellipsoid;

// Index 0 is type 1. The shifts of types 3 to 131 are TR 8350.2's (mean rows where the report gives
// regional ones).
constexpr Datum kDatums[] = {
    {"WGS 72", E::Wgs72, 0, 0, 0},
    {"WGS 84", E::Wgs84, 0, 0, 0},
    {"Adindan (mean)", E::Clarke1880, -166, -15, 204},
    {"Afgooye", E::Krassovsky1940, -43, -163, 45},
    {"Ain el Abd 1970", E::International1924, -143, -236, 7},
    {"American Samoa 1962", E::Clarke1866, -115, 118, 426},
    {"Anna 1 Astro 1965", E::AustralianNational, -491, -22, 435},
    {"Antigua Island Astro 1943", E::Clarke1880, -270, 13, 62},
    {"Arc 1950 (mean)", E::Clarke1880, -143, -90, -294},
    {"Arc 1960 (mean)", E::Clarke1880, -160, -6, -302},
    {"Ascension Island 1958", E::International1924, -205, 107, 53},
    {"Astro Beacon E 1945", E::International1924, 145, 75, -272},
    {"Astro DOS 71/4", E::International1924, -320, 550, -494},
    {"Astro Tern Island (FRIG) 1961", E::International1924, 114, -116, -333},
    {"Astronomical Station 1952", E::International1924, 124, -234, -25},
    {"Australian Geodetic 1966", E::AustralianNational, -133, -48, 148},
    {"Australian Geodetic 1984", E::AustralianNational, -134, -48, 149},
    {"Ayabelle Lighthouse", E::Clarke1880, -79, -129, 145},
    {"Bellevue (IGN)", E::International1924, -127, -769, 472},
    {"Bermuda 1957", E::Clarke1866, -73, 213, 296},
    {"Bissau", E::International1924, -173, 253, 27},
    {"Bogota Observatory", E::International1924, 307, 304, -318},
    {"Bukit Rimpah", E::Bessel1841, -384, 664, -48},
    {"Camp Area Astro", E::International1924, -104, -129, 239},
    {"Campo Inchauspe", E::International1924, -148, 136, 90},
    {"Canton Astro 1966", E::International1924, 298, -304, -375},
    {"Cape", E::Clarke1880, -136, -108, -292},
    {"Cape Canaveral", E::Clarke1866, -2, 151, 181},
    {"Carthage", E::Clarke1880, -263, 6, 431},
    {"Chatham Island Astro 1971", E::International1924, 175, -38, 113},
    {"Chua Astro", E::International1924, -134, 229, -29},
    {"Co-ordinate System 1937 of Estonia", E::Bessel1841, 374, 150, 588},
    {"Corrego Alegre", E::International1924, -206, 172, -6},
    {"Dabola", E::Clarke1880, -83, 37, 124},
    {"Deception Island", E::Clarke1880, 260, 12, -147},
    {"Djakarta (Batavia)", E::Bessel1841, -377, 681, -50},
    {"DOS 1968", E::International1924, 230, -199, -752},
    {"Easter Island 1967", E::International1924, 211, 147, 111},
    {"European 1950 (mean)", E::International1924, -87, -98, -121},
    {"European 1950 (Middle East)", E::International1924, -103, -106, -141},
    {"European 1979", E::International1924, -86, -98, -119},
    {"Fort Thomas 1955", E::Clarke1880, -7, 215, 225},
    {"Gan 1970", E::International1924, -133, -321, 50},
    {"Geodetic Datum 1949", E::International1924, 84, -22, 209},
    {"Graciosa Base SW 1948", E::International1924, -104, 167, -38},
    {"Guam 1963", E::Clarke1866, -100, -248, 259},
    {"Gunung Segara", E::Bessel1841, -403, 684, 41},
    {"GUX 1 Astro", E::International1924, 252, -209, -751},
    {"Herat North", E::International1924, -333, -222, 114},
    {"Hermannskogel", E::Bessel1841, 653, -212, 449},
    {"Hjorsey 1955", E::International1924, -73, 46, -86},
    {"Hong Kong 1963", E::International1924, -156, -271, -189},
    {"Hu-Tzu-Shan", E::International1924, -637, -549, -203},
    {"Indian (Bangladesh)", E::Everest1830, 282, 726, 254},
    {"Indian (India, Nepal)", E::Everest1956, 295, 736, 257},
    {"Indian (Pakistan)", E::EverestPakistan, 283, 682, 231},
    {"Indian 1954", E::Everest1830, 217, 823, 299},
    {"Indian 1960", E::Everest1830, 198, 881, 317},
    {"Indian 1975", E::Everest1830, 210, 814, 289},
    {"Indonesian 1974", E::Indonesian1974, -24, -15, 5},
    {"Ireland 1965", E::ModifiedAiry, 506, -122, 611},
    {"ISTS 061 Astro 1968", E::International1924, -794, 119, -298},
    {"ISTS 073 Astro 1969", E::International1924, 208, -435, -229},
    {"Johnston Island 1961", E::International1924, 189, -79, -202},
    {"Kandawala", E::Everest1830, -97, 787, 86},
    {"Kerguelen Island 1949", E::International1924, 145, -187, 103},
    {"Kertau 1948", E::Everest1948, -11, 851, 5},
    {"Korean Geodetic System 1995", E::Grs1980, 0, 0, 0},
    {"Kusaie Astro 1951", E::International1924, 647, 1777, -1124},
    {"L. C. 5 Astro 1961", E::Clarke1866, 42, 124, 147},
    {"Leigon", E::Clarke1880, -130, 29, 364},
    {"Liberia 1964", E::Clarke1880, -90, 40, 88},
    {"Luzon (Philippines)", E::Clarke1866, -133, -77, -51},
    {"Luzon (Mindanao)", E::Clarke1866, -133, -79, -72},
    {"M'Poraloko", E::Clarke1880, -74, -130, 42},
    {"Mahe 1971", E::Clarke1880, 41, -220, -134},
    {"Massawa", E::Bessel1841, 639, 405, 60},
    {"Merchich", E::Clarke1880, 31, 146, 47},
    {"Midway Astro 1961", E::International1924, 912, -58, 1227},
    {"Minna", E::Clarke1880, -92, -93, 122},
    {"Montserrat Island Astro 1958", E::Clarke1880, 174, 359, 365},
    {"Nahrwan", E::Clarke1880, -243, -192, 477},
    {"Naparima BWI", E::International1924, -10, 375, 165},
    {"North American 1927 (CONUS)", E::Clarke1866, -8, 160, 176},
    {"North American 1927 (Alaska)", E::Clarke1866, -5, 135, 172},
    {"North American 1927 (Canada)", E::Clarke1866, -10, 158, 187},
    {"North American 1927 (Caribbean)", E::Clarke1866, -3, 142, 183},
    {"North American 1927 (Central America)", E::Clarke1866, 0, 125, 194},
    {"North American 1927 (Mexico)", E::Clarke1866, -12, 130, 190},
    {"North American 1983", E::Grs1980, 0, 0, 0},
    {"North Sahara 1959", E::Clarke1880, -186, -93, 310},
    {"Observatorio Meteorologico 1939", E::International1924, -425, -169, 81},
    {"Old Egyptian 1907", E::Helmert1906, -130, 110, -13},
    {"Old Hawaiian (mean)", E::Clarke1866, 61, -285, -181},
    {"Oman", E::Clarke1880, -346, -1, 224},
    {"Ordnance Survey of Great Britain 1936", E::Airy1830, 375, -111, 431},
    {"Pico de las Nieves", E::International1924, -307, -92, 127},
    {"Pitcairn Astro 1967", E::International1924, 185, 165, 42},
    {"Point 58", E::Clarke1880, -106, -129, 165},
    {"Pointe Noire 1948", E::Clarke1880, -148, 51, -291},
    {"Porto Santo 1936", E::International1924, -499, -249, 314},
    {"Provisional South American 1956", E::International1924, -288, 175, -376},
    {"Provisional South Chilean 1963", E::International1924, 16, 196, 93},
    {"Puerto Rico", E::Clarke1866, 11, 72, -101},
    {"Pulkovo 1942", E::Krassovsky1940, 28, -130, -95},
    {"Qatar National", E::International1924, -128, -283, 22},
    {"Qornoq", E::International1924, 164, 138, -189},
    {"Reunion", E::International1924, 94, -948, -1262},
    {"Rome 1940", E::International1924, -225, -65, 9},
    {"S-42 (Pulkovo 1942, Hungary)", E::Krassovsky1940, 28, -121, -77},
    {"S-JTSK", E::Bessel1841, 589, 76, 480},
    {"Santo (DOS) 1965", E::International1924, 170, 42, 84},
    {"Sao Braz", E::International1924, -203, 141, 53},
    {"Sapper Hill 1943", E::International1924, -355, 21, 72},
    {"Schwarzeck", E::Bessel1841Namibia, 616, 97, -251},
    {"Selvagem Grande 1938", E::International1924, -289, -124, 60},
    {"Sierra Leone 1960", E::Clarke1880, -88, 4, 101},
    {"South American 1969", E::SouthAmerican1969, -57, 1, -41},
    {"South Asia", E::ModifiedFischer1960, 7, -10, -26},
    {"Tananarive Observatory 1925", E::International1924, -189, -242, -91},
    {"Timbalai 1948", E::EverestSabahSarawak, -679, 669, -48},
    {"Tokyo (mean)", E::Bessel1841, -148, 507, 685},
    {"Tokyo (Okinawa)", E::Bessel1841, -158, 507, 676},
    {"Tokyo (South Korea)", E::Bessel1841, -147, 506, 687},
    {"Tristan Astro 1968", E::International1924, -632, 438, -609},
    {"Viti Levu 1916", E::Clarke1880, 51, 391, -36},
    {"Voirol 1960", E::Clarke1880, -123, -206, 219},
    {"Wake Island Astro 1952", E::International1924, 276, -57, 149},
    {"Wake-Eniwetok 1960", E::Hough1960, 102, 52, -38},
    {"Yacare", E::International1924, -155, 171, 37},
    {"Zanderij", E::International1924, -265, 120, -358},
};
// The array takes its size from its rows, and the range checks below use kGeodeticDatumTypeCount,
// so a mismatch would let a type index past the end. Only the count is checked: rows put in
// another order still compile but give each moved type another datum's shifts.
static_assert(std::size(kDatums) == kGeodeticDatumTypeCount, "one row per datum type");

// 180 * 3600 / pi.
constexpr double kSecondsPerRadian = 206264.80624709636;

bool finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

// Lets a caller pass null for a correction it does not need.
void put(double* out, double value) {
    if (out != nullptr) *out = value;
}

}  // namespace

// Types count from 1 and rows from 0, so type 3 reads row 2. The text is a literal that lives as
// long as the program, and an unknown type gives an empty string, not null.
const char* GetGeodeticDatumTypeName(int datumType) {
    if (datumType < 1 || datumType > kGeodeticDatumTypeCount) return "";
    return kDatums[static_cast<std::size_t>(datumType - 1)].name;
}

int CalcCorrections_WGS72_WGS84(double latitudeRad, double longitudeRad, double* latitudeSeconds,
                                double* longitudeSeconds, int) {
    put(latitudeSeconds, 0.0);
    put(longitudeSeconds, 0.0);
    if (!finite(latitudeRad, longitudeRad)) return 1;
    // TR 8350.2, WGS 72 to WGS 84: dphi" = 4.5 cos(phi) / (a sin 1") + df sin(2 phi) / sin 1",
    // dlambda" = 0.554, with a = 6378135 m and df = 0.3121057e-7.
    constexpr double kA72 = 6378135.0;
    constexpr double kDf = 0.3121057e-7;
    // The constant takes the place of the formula's 1 / sin 1", from which it differs by less than
    // one part in 10^11. At 45 degrees north the sum is 4.989e-7 + 0.312e-7 radians, about 0.109
    // seconds or 3.4 m; in the south the second term changes sign.
    const double dLat = (4.5 * std::cos(latitudeRad) / kA72 + kDf * std::sin(2.0 * latitudeRad)) * kSecondsPerRadian;
    put(latitudeSeconds, dLat);
    // The same for every position, so the longitude argument matters only in being finite.
    put(longitudeSeconds, 0.554);
    return 0;
}

int CalcCorrections(int datumType, double latitudeRad, double longitudeRad, double* latitudeSeconds,
                    double* longitudeSeconds, int) {
    put(latitudeSeconds, 0.0);
    put(longitudeSeconds, 0.0);
    // The range test must come before the table is indexed below. NaN and infinities are refused
    // here so that they do not run through the sines into the corrections.
    if (datumType < 1 || datumType > kGeodeticDatumTypeCount || !finite(latitudeRad, longitudeRad)) return 1;
    // The WGS 72 row has zero shifts, so the general formulas would give no longitude correction
    // at all in place of the 0.554 seconds.
    if (datumType == kDatumTypeWgs72) return CalcCorrections_WGS72_WGS84(latitudeRad, longitudeRad, latitudeSeconds, longitudeSeconds);
    const Datum& d = kDatums[static_cast<std::size_t>(datumType - 1)];
    // The zeros written at the start are the answer. The test looks at the ellipsoid and not at
    // the shifts, so a row added on Wgs84 with shifts other than zero would have them ignored.
    if (d.ellipsoid == Ellipsoid::Wgs84) return 0;
    // Standard Molodensky formulas (TR 8350.2 section 7), height 0, on the local ellipsoid.
    const EllipsoidShape from = shapeOf(d.ellipsoid);
    const EllipsoidShape to = shapeOf(Ellipsoid::Wgs84);
    const double a = from.a;
    const double f = 1.0 / from.inverseFlattening;
    const double b = a * (1.0 - f);
    const double e2 = f * (2.0 - f);
    // Both differences are WGS 84 minus local, matching the direction of dx, dy and dz; turning
    // one round without the others would mix signs. For International1924, da is 6378137 - 6378388
    // = -251 m and df is about -1.419e-5.
    const double da = to.a - a;
    const double df = 1.0 / to.inverseFlattening - f;
    const double sinPhi = std::sin(latitudeRad), cosPhi = std::cos(latitudeRad);
    const double sinLam = std::sin(longitudeRad), cosLam = std::cos(longitudeRad);
    // Shared by both radii. It stays above 0.99 for these ellipsoids, so the roots and divisions
    // below cannot fail.
    const double w2 = 1.0 - e2 * sinPhi * sinPhi;
    const double rn = a / std::sqrt(w2);                     // prime vertical radius
    const double rm = a * (1.0 - e2) / (w2 * std::sqrt(w2));  // meridian radius
    // The shifts are projected on the local north direction, the changes of axis and flattening
    // are added in metres, and the meridian radius turns the sum into radians. For European 1950
    // (mean) at 45 north, 0 east, the shifts give 61.5 - 85.6 = -24.0 m, the axis -0.8 m and the
    // flattening -90.5 m, together -115.4 m.
    const double dPhi = (-d.dx * sinPhi * cosLam - d.dy * sinPhi * sinLam + d.dz * cosPhi +
                         da * (rn * e2 * sinPhi * cosPhi) / a + df * (rm * (a / b) + rn * (b / a)) * sinPhi * cosPhi) /
                        rm;
    // At a pole the longitude correction has no meaning; it stays 0 there.
    const double dLam = std::fabs(cosPhi) < 1e-12 ? 0.0 : (-d.dx * sinLam + d.dy * cosLam) / (rn * cosPhi);
    // In the same example -115.4 m over a meridian radius of 6367587 m is -1.81e-5 radians, about
    // -3.74 seconds.
    put(latitudeSeconds, dPhi * kSecondsPerRadian);
    // At longitude 0 only dy points east, so the example gives -98 m over a parallel radius of
    // about 4517800 m, or -4.47 seconds. The pole test above uses a threshold because the cosine
    // of a rounded pi / 2 is about 6e-17 and not zero; 1e-12 corresponds to a few micrometres from
    // the pole.
    put(longitudeSeconds, dLam * kSecondsPerRadian);
    return 0;
}

}  // namespace orveld
