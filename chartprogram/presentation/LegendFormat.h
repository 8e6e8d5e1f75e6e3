// How the chart legend writes its values: the tab text of a data-set name, the general number format
// (shortest form of up to 15 significant digits, exponent only for very large or small magnitudes), the
// magnetic variation rounded to two decimals, the safety contour's words, dates in the short date format,
// the version row and the window caption. The decimal separator and the date format are those of the
// default QLocale (the system's unless a test sets another).
//
// Thread safety: pure functions, any thread (QLocale's default is read).
//
// Example:
//   LegendTabText("NO4D0401.000");        // "NO4D0401"
//   MagneticVariationText(3.14159);       // "3.14"
//   SafetyContourText(100000.5);          // "off screen"
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <string>

namespace orveld {

// A name whose first "." stands after the fourth character loses the "." and what follows.
[[nodiscard]] std::string LegendTabText(const std::string& dataSetName);
// The general number format.
[[nodiscard]] QString GeneralNumberText(double value);
// "Not specified" above 9000; else the value rounded to two decimals (halves to even) in general format.
[[nodiscard]] QString MagneticVariationText(double degrees);
// "none" when negative or not a number, "off screen" above 100000, else the general format.
[[nodiscard]] QString SafetyContourText(double metres);
// An OLE date (days since 1899-12-30) in the short date format; "" when it is no date.
[[nodiscard]] QString ShortDateText(double oleDate);
// "1:" and the scale denominator.
[[nodiscard]] QString CompilationScaleText(std::int32_t denominator);
// "Official" or "Non - Official".
[[nodiscard]] QString RatingText(bool official);
// "Chart legend, preslib <version>", then ", CMap <engine text>" unless the engine is 402, then ", AIO"
// when the Davodo SDK code is 150 or more.
[[nodiscard]] QString LegendCaption(const std::string& presentationVersion, std::int32_t engineVersion,
                                    const std::string& engineVersionText, std::int32_t sdkVersionCode);

}  // namespace orveld
