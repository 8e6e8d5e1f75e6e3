// The weather alarm conditions: TWAlarmCondition holds an ordered list of sets (TWAlarmSet), any of which
// raises the alarm; a set is a list of terms (TWAlarmTerm) that must all hold; a term compares one of the
// 18 alarm parameters with a limit in a chosen unit. The model keeps which parameters the loaded weather
// data has, switches off active sets whose parameters are missing (raising a notice), gives the texts the
// user reads and the condition text the weather components evaluate, and stores the sets in section
// "Alarm Conditions" of Weather.ini. The unit operations (names, units offered, conversions, Beaufort)
// use none of the model's data; the read-outs and the graph call them too.
//
// Unit codes (one bit each): 1 hPa, 2 mmHg, 4 Celsius, 8 Fahrenheit, 16 Kelvin, 32 knots, 64 mph, 128 m/s,
// 256 Beaufort, 512 cm/s, 1024 m, 2048 ft, 4096 mm, 8192 in, 16384 percent, 32768 s, 65536 Pa, 131072 degrees.
// Relations: 1 above, 2 below, 3 above/equal to, 4 below/equal to, 5 equal to, 6 not equal to.
//
// Text forms (numbers always with a point, whatever the locale):
//   term save form   "%d,%d,%d,%f,%d"  type, attribute, relation, value, unit       e.g. 4,15,1,25.000000,32
//   set save form    "1;" or "0;" (active) and each term's save form followed by ";"
//   condition text   "%d,%d,%s,%f" with the relation symbol and the limit in base units; terms joined by "&",
//                    qualifying sets (active and all available) by "|"
//
// Thread safety: main thread; the overlay manager takes its lock around a weather load's availability check.
//
// Example:
//   TWAlarmCondition alarms;
//   alarms.Load();
//   std::string text = alarms.GetConditionText();   // "4,15,>,12.869748&10,25,>,4.000000"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chartprogram/weather/WeatherRecords.h"
#include "platform/com/HResult.h"

namespace orveld {

class TWAlarmCondition;

class TWAlarmTerm {
public:
    explicit TWAlarmTerm(TWAlarmCondition* owner = nullptr) : owner(owner) {}

    // False without owner; else whether the term's parameter is among the present ones (stored in available).
    bool CheckAvailable();
    // "Wind Speed above 25 kn", or "Wind Speed (MISSING) above 25 kn" while not available; empty without owner.
    [[nodiscard]] std::string GetText() const;
    [[nodiscard]] std::string GetSaveText() const;
    // Reads a save form (at least five comma-separated tokens, empty ones skipped); false without owner, for
    // a missing or non-integer token, a value that is not a number, or a parameter that is not one of the 18.
    bool Parse(const std::string& text);
    [[nodiscard]] std::string GetConditionText() const;

    TWAlarmCondition* owner = nullptr;
    std::int32_t type = 0;
    std::int32_t attribute = 0;
    std::string name;
    std::int32_t relation = 0;
    double value = 0;
    std::int32_t unit = 0;
    bool available = false;
};

class TWAlarmSet {
public:
    explicit TWAlarmSet(TWAlarmCondition* owner = nullptr) : owner(owner) {}

    bool CheckAvailable();
    // The terms' texts joined by "  AND  "; empty without owner or terms.
    [[nodiscard]] std::string GetText() const;
    [[nodiscard]] std::string GetSaveText() const;
    // Reads a set's save form (replacing the terms); false when the active flag or a term cannot be read.
    bool Parse(const std::string& text);
    [[nodiscard]] std::string GetConditionText() const;

    TWAlarmCondition* owner = nullptr;
    std::vector<TWAlarmTerm> terms;
    bool active = false;
    bool allAvailable = true;
};

class TWAlarmCondition {
public:
    TWAlarmCondition();
    TWAlarmCondition(const TWAlarmCondition&) = delete;
    TWAlarmCondition& operator=(const TWAlarmCondition&) = delete;

    // Reads section "Alarm Conditions" of Weather.ini in the program folder; reading stops at the first
    // missing or unreadable set. S_OK (also for a missing file).
    com::HRESULT Load();
    // Writes the section (the other sections stay): the sets that have terms, and their number as "NumSets".
    // E_UNEXPECTED when the file cannot be written.
    com::HRESULT Save();
    // TWAlarmSet::CheckAvailable on every set; true when all are available.
    bool CheckAvailable();
    // True when no active set was switched off since the last call; clears the notice.
    bool AllSetsKept();
    [[nodiscard]] std::string GetConditionText() const;
    // The present parameters: every alarm parameter of each type given, in the order of the 18.
    void SetPresentTypes(const std::vector<std::int32_t>& types);

    // --- units (no model data) ---
    [[nodiscard]] static std::string GetUnitName(std::int32_t unitCode, bool shortName);
    // Appends the long names and codes of the units offered for a parameter. E_INVALIDARG for a missing argument.
    static com::HRESULT GetUnits(const TWAttribute* parameter, std::vector<std::string>* names, std::vector<std::int32_t>* codes);
    // Converts between units (to 0: the base unit); relation matters only from Beaufort. E_INVALIDARG for a
    // missing output.
    static com::HRESULT ConvertUnits(std::int32_t from, double value, std::int32_t to, double* out, std::int32_t relation);
    [[nodiscard]] static double BeaufortBound(std::int32_t number, bool upper);
    [[nodiscard]] static std::int32_t SpeedToBeaufort(double metresPerSecond);
    // The relation's word ("above") and symbol (">"); empty outside 1..6.
    [[nodiscard]] static std::string RelationWord(std::int32_t relation);
    [[nodiscard]] static std::string RelationSymbol(std::int32_t relation);

    std::vector<TWAlarmSet> sets;
    std::vector<TWAttribute> parameters;          // the 18 alarm parameters
    std::vector<TWAttribute> presentParameters;
    bool parametersMissingNotice = false;
};

// Numbers as the settings file holds them: fixed with the given decimals and a point.
[[nodiscard]] std::string FormatFixed(double value, int decimals);

}  // namespace orveld
