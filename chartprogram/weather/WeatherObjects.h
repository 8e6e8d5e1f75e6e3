// cWeatherObjects: the presentation records of the 17 weather parameter types (TWObject: display
// classes, point-symbol style, unit, shown), created with the overlay manager's defaults, and the two
// look-ups from a type's unit or point-symbol style to the weather view property that carries it.
//
// Display classes (classMask): 4 area fill, 2 lines (isolines or a cyclone's track), 1 point symbols.
// Point-symbol style: 1 numbers, 2 arrows or marks. Unit codes: one bit per unit (see AlarmCondition.h).
//
// Thread safety: a plain value; the overlay manager guards its instance with its lock.
//
// Example:
//   cWeatherObjects objects;
//   std::int32_t property = 0, value = 0;
//   if (cWeatherObjects::GetUnitsProperty(4, 32, &property, &value) == com::S_OK) view.SetViewProperty(property, ...);
#pragma once

#include <array>
#include <cstdint>

#include "platform/com/HResult.h"

namespace orveld {

struct TWObject {
    std::int32_t type = 0;
    std::int32_t classMask = 0;
    std::int32_t pointSymbol = 0;
    std::int32_t unitCode = 0;
    std::int32_t shown = 0;
    friend bool operator==(const TWObject&, const TWObject&) = default;
};

class cWeatherObjects {
public:
    // The defaults: every class off and nothing shown; the point symbols and units of each type's default.
    cWeatherObjects();

    // The record of a type, or null.
    [[nodiscard]] TWObject* Find(std::int32_t type);
    [[nodiscard]] const TWObject* Find(std::int32_t type) const;

    // Both outputs -1 first; E_INVALIDARG for a missing output; S_FALSE for a type without a unit property;
    // E_FAIL for a unit the type does not know; else S_OK with the property (1020..1027) and its value.
    static com::HRESULT GetUnitsProperty(std::int32_t type, std::int32_t unitCode, std::int32_t* property, std::int32_t* value);
    // Both outputs -1 first; E_INVALIDARG for a missing output; S_FALSE for types 15, 16 and outside 1..17;
    // else S_OK with the property (1000..1014) and 0 for style 1 (numbers), 1 for any other.
    static com::HRESULT GetPointSymbolProperty(std::int32_t type, std::int32_t pointSymbol, std::int32_t* property, std::int32_t* value);

    std::array<TWObject, 17> records{};
};

}  // namespace orveld
