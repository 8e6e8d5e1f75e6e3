// WeatherAlarmEditor: the rules of the weather window's alarm editor without widgets: the item texts of the
// set and term lists with their "OR: " and " AND" joins, the value rules applied when a term is set, reading
// a typed limit (point or comma), when the Set/Add button may be pressed, and storing an edited term.
//
// Thread safety: plain values; the conditions belong to the main thread.
//
// Example:
//   std::vector<AlarmSetItem> items = AlarmSetItems(manager.GetAlarmConditions());
//   if (auto v = ParseAlarmValue("12,5")) ...                        // 12.5
#pragma once

#include "chartprogram/weather/AlarmCondition.h"

#include <optional>
#include <string>
#include <vector>

namespace orveld {

struct AlarmSetItem {
    std::string text;
    bool checked = false;
    bool enabled = true;
    friend bool operator==(const AlarmSetItem&, const AlarmSetItem&) = default;
};

// One item per set: its text (" " when empty), checked when active, greyed when not all available; then the
// "OR: " rule applied.
[[nodiscard]] std::vector<AlarmSetItem> AlarmSetItems(const TWAlarmCondition& conditions);
// Every item except the first checked one begins with "OR: " when any item is checked; none otherwise.
void ApplyOrPrefixes(std::vector<AlarmSetItem>& items);
// The term list's items: each term's text (" " when empty), " AND" after every item but the last.
[[nodiscard]] std::vector<std::string> AlarmTermItems(const TWAlarmSet& set);

// The limit typed: a number with a point or a comma as the decimal mark; nothing for anything else.
[[nodiscard]] std::optional<double> ParseAlarmValue(const std::string& text);
// "0.###" with a point.
[[nodiscard]] std::string FormatAlarmValue(double value);
// The value rule of an attribute id (non-negative, percentage, direction, none) and the Beaufort rounding
// of wind speed.
[[nodiscard]] double AlarmValueByRule(std::int32_t type, std::int32_t attribute, std::int32_t unit, double value);

// Whether "Set"/"Add" may be pressed.
[[nodiscard]] bool ConditionOkEnabled(bool parameterSelected, bool relationSelected, const std::string& valueText, int unitsOffered,
                                      bool unitSelected);

// The editor's entries when a term is set.
struct AlarmTermInput {
    TWAttribute parameter;
    bool above = true;
    std::string valueText;
    std::vector<std::int32_t> unitCodes;   // offered
    int unitSelected = -1;
};
// Writes parameter, relation (1 above, else 2), value (by rule; an unreadable text keeps the old value) and
// unit into the term.
void StoreAlarmTerm(TWAlarmTerm& term, const AlarmTermInput& input);

// The index of an alarm parameter (by type and attribute) in a list; -1 when absent.
[[nodiscard]] int FindAlarmParameter(const std::vector<TWAttribute>& list, std::int32_t type, std::int32_t attribute);

}  // namespace orveld
