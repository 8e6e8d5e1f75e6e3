/*
 * Turns alarm sets and terms into list texts, and the editor's entries back into a term. A typed
 * limit passes through ParseAlarmValue, which ConditionOkEnabled uses to decide about the button
 * and StoreAlarmTerm uses again when storing. AlarmValueByRule then forces the number into the
 * range its attribute allows.
 */
#include "chartprogram/weather/WeatherAlarmEditor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orveld {

std::vector<AlarmSetItem> AlarmSetItems(const TWAlarmCondition& conditions)
{
    std::vector<AlarmSetItem> items;
    for (const TWAlarmSet& set : conditions.sets) {
        const std::string text = set.GetText();
        // A set without text is listed unchecked and enabled, whatever its own flags say.
        if (text.empty()) items.push_back({" ", false, true});
        else items.push_back({text, set.active, set.allAvailable});
    }
    ApplyOrPrefixes(items);
    return items;
}

void ApplyOrPrefixes(std::vector<AlarmSetItem>& items)
{
    static const std::string kOr = "OR: ";
    bool firstSeen = false;
    bool anyChecked = false;
    for (const AlarmSetItem& i : items) anyChecked = anyChecked || i.checked;
    for (AlarmSetItem& i : items) {
        // An old prefix is removed first, so the function can run again after a check mark changes
        // without stacking prefixes.
        if (i.text.rfind(kOr, 0) == 0) i.text.erase(0, kOr.size());
        if (!anyChecked) continue;
        if (i.checked && !firstSeen) {
            firstSeen = true;
            continue;
        }
        i.text.insert(0, kOr);
    }
}

std::vector<std::string> AlarmTermItems(const TWAlarmSet& set)
{
    std::vector<std::string> items;
    for (std::size_t i = 0; i < set.terms.size(); ++i) {
        std::string text = set.terms[i].GetText();
        if (text.empty()) text = " ";
        if (i + 1 < set.terms.size()) text += " AND";
        items.push_back(std::move(text));
    }
    return items;
}

std::optional<double> ParseAlarmValue(const std::string& text)
{
    std::string t = text;
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty()) return std::nullopt;
    // This filter turns away forms that strtod would accept, such as "1e5", "0x10", "inf" and
    // "nan".
    for (char& c : t) {
        if (c == ',') c = '.';
        else if (!(c == '.' || c == '-' || c == '+' || (c >= '0' && c <= '9'))) return std::nullopt;
    }
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // Text such as "1-2" passes the filter but stops strtod early, so the end must be reached.
    if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string FormatAlarmValue(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", value);
    std::string s = text;
    while (!s.empty() && s.back() == '0') s.pop_back();
    // Zeros are stripped down to the point at most: 100.000 becomes "100." and then "100", and
    // 12.500 becomes "12.5".
    if (!s.empty() && s.back() == '.') s.pop_back();
    // A small negative such as -0.0001 prints as "-0.000" and would otherwise end as "-0".
    if (s == "-0") s = "0";
    return s;
}

double AlarmValueByRule(std::int32_t type, std::int32_t attribute, std::int32_t unit, double value)
{
    switch (attribute) {
    case 5:
    case 15:
    case 18:
    case 25:
    case 28:
        if (value < 0) value = 0;
        break;
    case 21:
    case 32:
        value = value < 0 ? 0 : value > 100 ? 100 : value;
        break;
    case 14:
    case 24: {
        // At most ten turns either way: far outside values end on 0 or 359.9.
        int turns = 0;
        while (value < 0 && turns < 10) value += 360, ++turns;
        // -90 needs one turn and becomes 270; -4000 is still -400 after ten turns and becomes 0.
        if (turns == 10) value = 0;
        turns = 0;
        while (value >= 360 && turns < 10) value -= 360, ++turns;
        if (turns == 10) value = 359.9;
        break;
    }
    default:
        break;
    }
    // Cuts the fraction after the clamp above, so 5.7 is stored as 5.
    if (type == 4 && attribute == 15 && unit == 256) value = std::floor(value);
    return value;
}

bool ConditionOkEnabled(bool parameterSelected, bool relationSelected, const std::string& valueText, int unitsOffered, bool unitSelected)
{
    if (!parameterSelected || !relationSelected || !ParseAlarmValue(valueText) || unitsOffered < 1) return false;
    return unitsOffered == 1 || unitSelected;
}

void StoreAlarmTerm(TWAlarmTerm& term, const AlarmTermInput& in)
{
    term.type = in.parameter.type;
    term.attribute = in.parameter.attribute;
    term.name = in.parameter.name;
    term.relation = in.above ? 1 : 2;
    // With several units offered, an index out of range keeps the term's old unit; a single unit
    // is taken without a selection.
    if (in.unitCodes.size() >= 2) {
        if (in.unitSelected >= 0 && static_cast<std::size_t>(in.unitSelected) < in.unitCodes.size())
            term.unit = in.unitCodes[static_cast<std::size_t>(in.unitSelected)];
    } else if (in.unitCodes.size() == 1) {
        term.unit = in.unitCodes.front();
    }
    // Comes last because the rule reads the type, attribute and unit just written.
    if (const auto v = ParseAlarmValue(in.valueText)) term.value = AlarmValueByRule(term.type, term.attribute, term.unit, *v);
}

int FindAlarmParameter(const std::vector<TWAttribute>& list, std::int32_t type, std::int32_t attribute)
{
    // With duplicates, the first match wins.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].type == type && list[i].attribute == attribute) return static_cast<int>(i);
    return -1;
}

}  // namespace orveld
