/*
 * Fills the 17 records, one for each type in ascending order, from a table of defaults, and turns
 * a unit code or symbol style into a view property and its value. The look-ups use only their
 * arguments and the property numbers of the weather types, not the records, so a caller finds a
 * record first, passes its type on, and gives the pair to the view only on S_OK.
 */
#include "chartprogram/weather/WeatherObjects.h"

#include <span>
#include <utility>

#include "platform/weather/WeatherTypes.h"

namespace orveld {

namespace {
// Default point symbol and unit by type 1..17.
constexpr std::pair<std::int32_t, std::int32_t> kDefaults[17] = {
    {1, 1},       {2, 1},    {1, 4},     {2, 128},   {2, 128}, {1, 4096}, {1, 16384}, {2, 1024}, {2, 1024},
    {2, 1024},    {1, 4},    {1, 16384}, {1, 4},     {1, 1024}, {2, 0},   {2, 128},   {2, 128},
};
}  // namespace

cWeatherObjects::cWeatherObjects()
{
    // Index i holds type i + 1, so the order of kDefaults matters: type 4 gets the fourth pair,
    // symbol 2 and unit 128. The other fields keep their 0.
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].type = static_cast<std::int32_t>(i + 1);
        records[i].pointSymbol = kDefaults[i].first;
        records[i].unitCode = kDefaults[i].second;
    }
}

TWObject* cWeatherObjects::Find(std::int32_t type)
{
    // Searches by type instead of computing an index. The pointer leads into the records array and
    // is valid only as long as this object.
    for (TWObject& o : records)
        if (o.type == type) return &o;
    return nullptr;
}

const TWObject* cWeatherObjects::Find(std::int32_t type) const
{
    for (const TWObject& o : records)
        if (o.type == type) return &o;
    return nullptr;
}

com::HRESULT cWeatherObjects::GetUnitsProperty(std::int32_t type, std::int32_t unitCode, std::int32_t* property, std::int32_t* value)
{
    if (property) *property = -1;
    if (value) *value = -1;
    if (!property || !value) return com::E_INVALIDARG;
    const std::int32_t p = weather::unitViewProperty(type);
    if (p == 0) return com::S_FALSE;
    // (unit code, value) pairs of each unit property.
    struct UnitValue {
        std::int32_t code, value;
    };
    // The same code can mean different values in different tables: 128 is 2 for wind but 1 for
    // current, and 64 is missing for current. The tables must therefore stay separate.
    static constexpr UnitValue kPressure[] = {{1, 0}, {2, 1}};
    static constexpr UnitValue kTemperature[] = {{4, 0}, {8, 1}, {16, 2}};
    static constexpr UnitValue kWind[] = {{32, 0}, {64, 1}, {128, 2}, {256, 3}};
    static constexpr UnitValue kCurrent[] = {{32, 0}, {128, 1}, {512, 2}};
    static constexpr UnitValue kRain[] = {{4096, 0}, {8192, 1}};
    static constexpr UnitValue kHeight[] = {{1024, 0}, {2048, 1}};
    static constexpr UnitValue kCyclone[] = {{32, 0}, {64, 1}, {128, 2}};
    std::span<const UnitValue> units;
    switch (p) {
    case weather::kViewPressureUnit: units = kPressure; break;
    case weather::kViewTemperatureUnit: units = kTemperature; break;
    case weather::kViewWindUnit: units = kWind; break;
    case weather::kViewCurrentUnit: units = kCurrent; break;
    case weather::kViewRainUnit: units = kRain; break;
    case weather::kViewWaveUnit:
    case weather::kViewWaterLevelUnit: units = kHeight; break;
    case weather::kViewCycloneUnit: units = kCyclone; break;
    default: return com::S_FALSE;
    }
    for (const UnitValue& u : units)
        if (u.code == unitCode) {
            *property = p;
            *value = u.value;
            return com::S_OK;
        }
    // No match: both outputs still hold the -1 set at the start.
    return com::E_FAIL;
}

com::HRESULT cWeatherObjects::GetPointSymbolProperty(std::int32_t type, std::int32_t pointSymbol, std::int32_t* property, std::int32_t* value)
{
    if (property) *property = -1;
    if (value) *value = -1;
    if (!property || !value) return com::E_INVALIDARG;
    // The style is not checked: for a type with a property, even style 0 gives S_OK, with the
    // value 1.
    const std::int32_t p = weather::pointSymbolViewProperty(type);
    if (p == 0) return com::S_FALSE;
    *property = p;
    *value = pointSymbol == 1 ? 0 : 1;
    return com::S_OK;
}

}  // namespace orveld
