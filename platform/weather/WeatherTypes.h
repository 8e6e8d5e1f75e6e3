// The numbers and records of the weather components: property and attribute numbers, the result codes
// of a load, the value query and route analysis records, and the drawing-property block the overlay
// manager hands to the drawing layer for each picture.
//
// Units of the values the components deliver (base units): pressure Pa, temperatures Kelvin, speeds m/s,
// heights and sea level metres, precipitation mm (a rate: mm per hour), cover and concentration percent,
// periods seconds, directions degrees true (wind and waves: where they come from; current: where it goes).
// Times are OLE automation dates (days since 1899-12-30) in UTC plus the component's time offset.
//
// Thread safety: plain values.
//
// Example:
//   orveld::weather::WeatherValueQuery q;
//   q.type = orveld::weather::kTypeWind;  q.attribute = orveld::weather::kAttrSpeed;
//   q.time = 40827.0;  q.longitude = -30.0;  q.latitude = 45.0;
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

namespace orveld::weather {

// Weather parameter types.
inline constexpr int kTypePressure = 1;
inline constexpr int kTypePressureHL = 2;
inline constexpr int kTypeTemperature = 3;
inline constexpr int kTypeWind = 4;
inline constexpr int kTypeCurrent = 5;
inline constexpr int kTypeRain = 6;
inline constexpr int kTypeIce = 7;
inline constexpr int kTypeSwell = 8;
inline constexpr int kTypeWindWaves = 9;
inline constexpr int kTypeTotalWaves = 10;
inline constexpr int kTypeDewPoint = 11;
inline constexpr int kTypeCloud = 12;
inline constexpr int kTypeSeaTemperature = 13;
inline constexpr int kTypeWaterLevel = 14;
inline constexpr int kTypeAlarmZone = 15;
inline constexpr int kTypeCycloneTrack = 16;
inline constexpr int kTypeCyclone = 17;
inline constexpr int kTypeCount = 17;

// Attribute ids of the value queries.
inline constexpr int kAttrTime = 1;            // cyclone: time of the position (VT_DATE)
inline constexpr int kAttrObservation = 3;     // cyclone: 2 forecasted, 3 observed, 4 interpolated (VT_I2)
inline constexpr int kAttrName = 4;            // cyclone name (VT_BSTR)
inline constexpr int kAttrPressure = 5;        // Pa
inline constexpr int kAttrTemperature = 11;    // K
inline constexpr int kAttrDirection = 14;      // degrees; cyclone: course
inline constexpr int kAttrSpeed = 15;          // m/s; cyclone: speed of advance
inline constexpr int kAttrPrecipitation = 18;  // mm (per hour)
inline constexpr int kAttrIce = 21;            // percent
inline constexpr int kAttrWaveDirection = 24;  // degrees, where the waves come from
inline constexpr int kAttrWaveHeight = 25;     // m
inline constexpr int kAttrWavePeriod = 28;     // s
inline constexpr int kAttrCloud = 32;          // percent
inline constexpr int kAttrWaterLevel = 35;     // m
inline constexpr int kAttrMaxWind = 40;        // cyclone: m/s
inline constexpr int kAttrMaxGust = 41;        // cyclone: m/s
inline constexpr int kAttrStormKind = 42;      // cyclone: 2 storm, 3 hurricane, 4 typhoon, 5 cyclone, else depression (VT_I2)
inline constexpr int kAttrWmoHeader = 44;      // cyclone: WMO bulletin header (VT_BSTR)

// Component properties (IWeatherProperties).
inline constexpr int kPropParamCount = 1001;   // VT_I4
inline constexpr int kPropTimeOffset = 1021;   // VT_R8 days added to every time the component reports
inline constexpr int kPropLoadWeather = 1051;  // VT_BSTR path of a GRIB file
inline constexpr int kPropLoadCyclones = 1052; // VT_BSTR path of a cyclone file
inline constexpr int kPropLoadAny = 1054;      // VT_BSTR path of a GRIB or cyclone file (format sniffed)
// Parameter properties.
inline constexpr int kParamType = 1101;        // VT_I4
inline constexpr int kParamFirstTime = 1104;   // VT_DATE
inline constexpr int kParamLastTime = 1105;    // VT_DATE

// Results of a load.
inline constexpr com::HRESULT kFileNotFound = static_cast<com::HRESULT>(0xE0000001u);
inline constexpr com::HRESULT kFileCorrupted = static_cast<com::HRESULT>(0xE0000002u);
inline constexpr com::HRESULT kFileNotAccessible = static_cast<com::HRESULT>(0xE0000003u);
inline constexpr com::HRESULT kComponentNotCreated = static_cast<com::HRESULT>(0xE0000021u);
inline constexpr com::HRESULT kCycloneFormat = static_cast<com::HRESULT>(0xE0000024u);
inline constexpr com::HRESULT kCycloneValues = static_cast<com::HRESULT>(0xE0000025u);

// Limits of what a load takes in: larger files are refused whole (kFileNotAccessible).
inline constexpr std::uintmax_t kMaxGribFileBytes = 512ull * 1024 * 1024;
inline constexpr std::size_t kMaxGribPoints = 16u * 1024 * 1024;   // grid points over all fields and times
inline constexpr std::uintmax_t kMaxCycloneFileBytes = 16ull * 1024 * 1024;

// One value query: the component writes value (VT_EMPTY when it has no value there and then).
struct WeatherValueQuery {
    std::int32_t type = 0;
    std::int32_t attribute = 0;
    std::int32_t status = -1;
    double time = 0;        // OLE date in the component's time frame
    double longitude = 0;   // degrees
    double latitude = 0;    // degrees
    double extent = 0;      // cyclones: search radius in degrees around the position
    com::Variant value;
};

// One point of a route analysis: result is the state of the alarm expression there (0 unknown, 1 no
// alarm, 2 alarm, 3 a cyclone).
struct RouteAnalysisPoint {
    double time = 0;        // OLE date in the component's time frame
    double latitude = 0;    // degrees
    double longitude = 0;   // degrees
    double speed = 0;       // knots
    double course = 0;      // degrees
    std::int32_t result = 0;
};

// The "no value" of a time-series sample or a graph value: the largest double. Anything above
// kWeatherNoValueBound counts as no value.
inline constexpr double kWeatherNoValue = 1.7976931348623157e308;
inline constexpr double kWeatherNoValueBound = 1.797693134862316e300;

// One sample of a time series (route weather, the weather graph).
struct TimeSeriesPoint {
    double time = 0;    // OLE date
    double value = 0;   // kWeatherNoValue when there was none
    friend bool operator==(const TimeSeriesPoint&, const TimeSeriesPoint&) = default;
};

// States of the alarm expression.
inline constexpr int kAlarmUnknown = 0;
inline constexpr int kAlarmNone = 1;
inline constexpr int kAlarmOn = 2;
inline constexpr int kAlarmCyclone = 3;

// Drawing-property numbers of the block.
inline constexpr std::int32_t kDrawDisplayTime = 1;      // VT_DATE
inline constexpr std::int32_t kDrawAlarmExpression = 6;  // VT_BSTR
inline constexpr std::int32_t kDrawSymbols = 100;        // VT_UI2 parameter type
inline constexpr std::int32_t kDrawLines = 101;          // VT_UI2 parameter type
inline constexpr std::int32_t kDrawFill = 102;           // VT_UI2 parameter type

// The block the overlay manager builds for a drawing: parallel property numbers and values.
struct DrawPropertyBlock {
    std::vector<std::int32_t> codes;
    std::vector<com::Variant> values;
    [[nodiscard]] bool empty() const { return codes.empty(); }
    friend bool operator==(const DrawPropertyBlock&, const DrawPropertyBlock&) = default;
};

// View properties the drawing reads (set by the overlay manager on the chart view): point-symbol style
// per type (1000..1014; 0 numbers, 1 arrows or marks) and units (1020..1027).
inline constexpr std::int32_t kViewWindUnit = 1020;         // 0 kn, 1 mph, 2 m/s, 3 Beaufort
inline constexpr std::int32_t kViewTemperatureUnit = 1021;  // 0 C, 1 F, 2 K
inline constexpr std::int32_t kViewCurrentUnit = 1022;      // 0 kn, 1 m/s, 2 cm/s
inline constexpr std::int32_t kViewPressureUnit = 1023;     // 0 hPa, 1 mmHg
inline constexpr std::int32_t kViewWaveUnit = 1024;         // 0 m, 1 ft
inline constexpr std::int32_t kViewRainUnit = 1025;         // 0 mm, 1 in
inline constexpr std::int32_t kViewWaterLevelUnit = 1026;   // 0 m, 1 ft
inline constexpr std::int32_t kViewCycloneUnit = 1027;      // 0 kn, 1 mph, 2 m/s

// The view property that holds a type's unit, and its point-symbol style; 0 when the type has none.
[[nodiscard]] constexpr std::int32_t unitViewProperty(std::int32_t type)
{
    switch (type) {
    case kTypePressure: case kTypePressureHL: return kViewPressureUnit;
    case kTypeTemperature: case kTypeDewPoint: case kTypeSeaTemperature: return kViewTemperatureUnit;
    case kTypeWind: return kViewWindUnit;
    case kTypeCurrent: return kViewCurrentUnit;
    case kTypeRain: return kViewRainUnit;
    case kTypeSwell: case kTypeWindWaves: case kTypeTotalWaves: return kViewWaveUnit;
    case kTypeWaterLevel: return kViewWaterLevelUnit;
    case kTypeCycloneTrack: case kTypeCyclone: return kViewCycloneUnit;
    default: return 0;
    }
}
[[nodiscard]] constexpr std::int32_t pointSymbolViewProperty(std::int32_t type)
{
    switch (type) {
    case kTypeWind: return 1000;
    case kTypeCurrent: return 1001;
    case kTypeSwell: return 1002;
    case kTypeTotalWaves: return 1003;
    case kTypePressure: return 1004;
    case kTypePressureHL: return 1005;
    case kTypeTemperature: return 1006;
    case kTypeRain: return 1007;
    case kTypeWindWaves: return 1008;
    case kTypeDewPoint: return 1009;
    case kTypeSeaTemperature: return 1010;
    case kTypeWaterLevel: return 1011;
    case kTypeIce: return 1012;
    case kTypeCloud: return 1013;
    case kTypeCyclone: return 1014;
    default: return 0;
    }
}

// Beaufort scale: the lower bound in m/s of forces 0..12 (force 12 from 32.65 m/s).
inline constexpr double kBeaufortLower[13] = {0, 0.25, 1.55, 3.35, 5.45, 7.95, 10.75, 13.85, 17.15, 20.75, 24.45, 28.45, 32.65};
// The Beaufort force of a speed in m/s (0 for a negative speed).
[[nodiscard]] constexpr int beaufortForce(double metresPerSecond)
{
    int n = 0;
    for (int k = 1; k <= 12; ++k)
        if (metresPerSecond >= kBeaufortLower[k]) n = k;
    return n;
}

}  // namespace orveld::weather
