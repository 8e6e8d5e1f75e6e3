// WeatherVisibility: what the weather window's two visibility views choose and how a choice becomes the
// presentation flags of the loaded parameters.
//   Easy view   eight toggle buttons standing for ready-made presentations that combine by fixed rules
//               (EasyButtonsFrom reads them back from the parameters, ReleaseOnEasyClick keeps apart the
//               buttons that may not be down together, ApplyEasyView sets the flags).
//   Custom view one parameter for area fill, two for lines, one for values, and check boxes for arrows,
//               alarm zones and cyclones (CustomViewFrom, OnCustomValuesChange, ApplyCustomView).
// The window hands the changed list to WeatherManager2::SetParams; nothing here talks to the manager.
//
// Thread safety: plain values.
//
// Example:
//   EasyButtons b = EasyButtonsFrom(params);
//   b[kEasyWind].down = true;
//   ReleaseOnEasyClick(b, kEasyWind);
//   ApplyEasyView(b, params);
#pragma once

#include "chartprogram/weather/WeatherRecords.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orveld {

enum EasyButton { kEasyPres, kEasyWind, kEasyAlarms, kEasyCyclones, kEasyWaves, kEasyTemp, kEasyClouds, kEasyRain, kEasyCount };

struct ToggleState {
    bool enabled = false;
    bool down = false;
    friend bool operator==(const ToggleState&, const ToggleState&) = default;
};
using EasyButtons = std::array<ToggleState, kEasyCount>;

// The easy button of a parameter type (1, 3, 4, 6, 10, 12, 15, 17); -1 for the others.
[[nodiscard]] int EasyButtonOfType(std::int32_t type);
// The buttons' state after a refresh: enabled for each present parameter that has a button, down when
// it is shown with that button's class.
[[nodiscard]] EasyButtons EasyButtonsFrom(const std::vector<TWParam>& params);
// The buttons a click releases (the clicked button already has its new state).
void ReleaseOnEasyClick(EasyButtons& buttons, EasyButton clicked);
// Sets the flags of every present record from the buttons (a button counts only when enabled and down).
void ApplyEasyView(const EasyButtons& buttons, std::vector<TWParam>& params);

struct CustomItem {
    std::string name;
    std::int32_t type = 0;
    friend bool operator==(const CustomItem&, const CustomItem&) = default;
};
struct CustomList {
    std::vector<CustomItem> items{{"Off", 0}};
    int selected = 0;   // -1 none
    // The type of the selected item; 0 for "Off" or no selection.
    [[nodiscard]] std::int32_t SelectedType() const;
};
struct CustomView {
    CustomList area, lines1, lines2, values;
    ToggleState alarms, cyclones, wind, waves, swell;   // check boxes: down = checked
};

[[nodiscard]] CustomView CustomViewFrom(const std::vector<TWParam>& params);
// The values list changed: the arrow box of the chosen parameter is unchecked and disabled, the others enabled.
void OnCustomValuesChange(CustomView& view);
void ApplyCustomView(const CustomView& view, std::vector<TWParam>& params);

}  // namespace orveld
