/*
 * Holds the weather alarm conditions as sets of terms, each term comparing one weather parameter
 * with a threshold, and turns them into readable text, the saved form in Weather.ini and a
 * condition string in base units. Load parses the sets; SetPresentTypes records which parameters
 * the current weather data has, and CheckAvailable passes that down to sets and terms. The results
 * are cached in flags that the text methods read, so CheckAvailable has to follow SetPresentTypes
 * before GetConditionText is called. Terms and sets reach the parameter lists through a pointer to
 * their owning condition, which must therefore stay in place while they are used.
 */
#include "chartprogram/weather/AlarmCondition.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "chartprogram/common/CStrTok.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/weather/WeatherTypes.h"

namespace orveld {

namespace {

constexpr const char* kSection = "Alarm Conditions";

// The whole token as an integer; -1 when it is none (as the settings code has always read them).
std::int32_t toInt(std::string_view s)
{
    std::int32_t v = 0;
    if (s.empty()) return -1;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The number must fill the token, so "12x" gives -1. A genuine "-1" looks the same as an
    // error, so callers cannot accept -1 as a value.
    return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : -1;
}

// Accepts only a finite number that fills the whole token. The output may already be overwritten
// when this returns false ("3x" leaves 3), so callers should pass a temporary.
bool toDouble(std::string_view s, double& out)
{
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}

// "0.###": up to three decimals without trailing zeros.
std::string shortNumber(double v)
{
    std::string s = FormatFixed(v, 3);
    // Zeros are stripped only behind a decimal point; without this test the plain "0" that
    // FormatFixed returns on failure would become empty. 12.500 becomes "12.5" and 3.000 becomes
    // "3".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A small negative value such as -0.0001 is rounded to "-0.000" and stripped to "-0".
    if (s == "-0") s = "0";
    return s;
}

// Tokens of a text split at any of the delimiters, empty ones skipped (the shared tokenizer).
std::vector<std::string> tokens(const std::string& text, const char* delimiters)
{
    std::vector<std::string> out;
    // The tokenizer takes a writable pointer, so it works on a copy and the caller's text stays as
    // it is.
    std::string buffer = text;
    CStrTok tok;
    for (char* t = tok.GetFirst(buffer.data(), delimiters); t != nullptr; t = tok.GetNext(delimiters)) out.emplace_back(t);
    tok.Stop();
    return out;
}

struct AlarmParameterRow {
    std::int32_t type, attribute;
    const char* name;
};
// The parameters an alarm term may use. Type and attribute identify a row only together: attribute
// 15 is a speed for both wind and current. The name is not saved in the settings but looked up
// here again through the pair.
constexpr AlarmParameterRow kAlarmParameters[] = {
    {1, 5, "Pressure"},
    {3, 11, "Temperature"},
    {4, 15, "Wind Speed"},
    {4, 14, "Wind Direction"},
    {5, 15, "Current Speed"},
    {5, 14, "Current Direction"},
    {6, 18, "Precipitation"},
    {7, 21, "Ice Consentration"},
    {8, 25, "Swell Waves Height"},
    {8, 24, "Swell Waves Direction"},
    {8, 28, "Swell Waves Period"},
    {10, 25, "Total Waves Height"},
    {10, 24, "Total Waves Direction"},
    {10, 28, "Total Waves Period"},
    {11, 11, "Dew Point"},
    {12, 32, "Cloud Cover"},
    {13, 11, "Sea Surface Temp."},
    {14, 35, "Sea Level Deviation"},
};

}  // namespace

std::string FormatFixed(double value, int decimals)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// --- terms ----------------------------------------------------------------------------------------------------

bool TWAlarmTerm::CheckAvailable()
{
    if (!owner) return false;
    available = false;
    for (const TWAttribute& p : owner->presentParameters)
        if (p.type == type && p.attribute == attribute) available = true;
    return available;
}

std::string TWAlarmTerm::GetText() const
{
    if (!owner) return {};
    const std::string word = TWAlarmCondition::RelationWord(relation);
    const std::string unitName = TWAlarmCondition::GetUnitName(unit, true);
    // For example "Pressure above 1013.2 hPa", or "Pressure (MISSING) above 1013.2 hPa" when the
    // last CheckAvailable did not find the parameter.
    return available ? name + " " + word + " " + shortNumber(value) + " " + unitName
                     : name + " (MISSING) " + word + " " + shortNumber(value) + " " + unitName;
}

std::string TWAlarmTerm::GetSaveText() const
{
    // Pressure above 1013.25 hPa is saved as "1,5,1,1013.250000,1": type, attribute, relation,
    // value, unit. Parse expects this order.
    if (!owner) return {};
    return std::to_string(type) + "," + std::to_string(attribute) + "," + std::to_string(relation) + "," + FormatFixed(value, 6) + "," +
           std::to_string(unit);
}

bool TWAlarmTerm::Parse(const std::string& text)
{
    if (!owner) return false;
    const auto t = tokens(text, ",");
    // Empty fields are skipped by the tokenizer, so a missing field shortens the list and the term
    // is refused instead of being read with shifted values.
    if (t.size() < 5) return false;
    const std::int32_t ty = toInt(t[0]), at = toInt(t[1]), rel = toInt(t[2]), un = toInt(t[4]);
    double v = 0;
    if (ty == -1 || at == -1 || rel == -1 || un == -1 || !toDouble(t[3], v)) return false;
    const TWAttribute* match = nullptr;
    for (const TWAttribute& p : owner->parameters)
        if (p.type == ty && p.attribute == at) {
            match = &p;
            break;
        }
    if (!match) return false;
    // Nothing is assigned until every check has passed, so a failed Parse leaves the term as it
    // was.
    type = ty;
    attribute = at;
    relation = rel;
    value = v;
    unit = un;
    name = match->name;
    // Parsing says nothing about the current weather data; the term counts as missing until
    // CheckAvailable is called.
    available = false;
    return true;
}

std::string TWAlarmTerm::GetConditionText() const
{
    if (!owner) return {};
    // Target 0 is no unit code, so a speed, for instance, comes out in metres per second: wind
    // speed above 20 knots gives "4,15,>,10.295798". The relation is passed because a Beaufort
    // force covers a range and the threshold depends on which end is meant.
    double base = value;
    (void)TWAlarmCondition::ConvertUnits(unit, value, 0, &base, relation);
    return std::to_string(type) + "," + std::to_string(attribute) + "," + TWAlarmCondition::RelationSymbol(relation) + "," + FormatFixed(base, 6);
}

// --- sets -----------------------------------------------------------------------------------------------------

bool TWAlarmSet::CheckAvailable()
{
    if (!owner) return false;
    if (terms.empty()) {
        allAvailable = true;
        return true;
    }
    bool all = true;
    // The call stands before the && so that every term refreshes its flag, even after one has been
    // found missing.
    for (TWAlarmTerm& t : terms) all = t.CheckAvailable() && all;
    allAvailable = all;
    // While no present parameters are known, a set keeps its active state; otherwise sets loaded
    // before any weather data would all be switched off. Once switched off here, a set is not
    // switched on again when its parameters return.
    if (!owner->presentParameters.empty() && !all && active) {
        active = false;
        owner->parametersMissingNotice = true;
    }
    return all;
}

std::string TWAlarmSet::GetText() const
{
    if (!owner || terms.empty()) return {};
    std::string s;
    for (const TWAlarmTerm& t : terms) s += t.GetText() + "  AND  ";
    // Cuts the last "  AND  ", which is seven characters long. There is at least one term at this
    // point.
    s.resize(s.size() - 7);
    return s;
}

std::string TWAlarmSet::GetSaveText() const
{
    if (!owner || terms.empty()) return {};
    // Gives for example "1;1,5,1,1013.250000,1;". The closing semicolon does no harm, as Parse
    // skips empty tokens. A set without terms gives an empty text, which tells Save to leave it
    // out.
    std::string s = active ? "1;" : "0;";
    for (const TWAlarmTerm& t : terms) s += t.GetSaveText() + ";";
    return s;
}

// The first token is the active flag, where only 1 means active, and each further token is a term.
// One bad term fails the whole set; the terms read before it remain, so the caller has to discard
// the set, as Load does.
bool TWAlarmSet::Parse(const std::string& text)
{
    terms.clear();
    const auto t = tokens(text, ";");
    if (t.empty()) return false;
    const std::int32_t flag = toInt(t[0]);
    if (flag == -1) return false;
    active = flag == 1;
    for (std::size_t i = 1; i < t.size(); ++i) {
        TWAlarmTerm term(owner);
        if (!term.Parse(t[i])) return false;
        terms.push_back(std::move(term));
    }
    return true;
}

// Joins the terms with "&", for example "1,5,>,101325.000000&4,15,>,10.295798".
std::string TWAlarmSet::GetConditionText() const
{
    if (!owner || terms.empty()) return {};
    std::string s;
    for (const TWAlarmTerm& t : terms) s += t.GetConditionText() + "&";
    s.pop_back();
    return s;
}

// --- the condition ---------------------------------------------------------------------------------------------

TWAlarmCondition::TWAlarmCondition()
{
    for (const AlarmParameterRow& row : kAlarmParameters) parameters.push_back({row.type, row.attribute, row.name});
}

// Reports S_OK in every case; missing or unreadable settings show only in the sets that result.
com::HRESULT TWAlarmCondition::Load()
{
    try {
        const os::IniFile ini(os::mapPath("Weather.ini"));
        const std::int32_t count = toInt(ini.readString(kSection, "NumSets", "-1"));
        // Without a positive count the sets already in memory are kept, since the clearing comes
        // after this test.
        if (count <= 0) return com::S_OK;
        sets.clear();
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string text = ini.readString(kSection, "Set" + std::to_string(i), "");
            // Reading ends at the first gap or unreadable set, and later entries are not looked
            // at. This is why Save numbers its entries without gaps.
            if (text.empty()) break;
            TWAlarmSet set(this);
            if (!set.Parse(text)) break;
            (void)set.CheckAvailable();
            sets.push_back(std::move(set));
        }
    } catch (...) {
        // The sets read so far stay.
    }
    return com::S_OK;
}

com::HRESULT TWAlarmCondition::Save()
{
    try {
        os::IniFile ini(os::mapPath("Weather.ini"));
        // The section is rewritten whole: a set without terms is not written, and nothing of an earlier,
        // longer list stays behind to be read as a set.
        ini.eraseSection(kSection);
        // Counts only the sets really written. With an empty set between two others, the entries
        // are Set0 and Set1 and NumSets is 2.
        std::int32_t written = 0;
        for (const TWAlarmSet& set : sets) {
            const std::string text = set.GetSaveText();
            if (text.empty()) continue;
            ini.writeString(kSection, "Set" + std::to_string(written), text);
            ++written;
        }
        ini.writeString(kSection, "NumSets", std::to_string(written));
        return ini.save() ? com::S_OK : com::E_UNEXPECTED;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
}

bool TWAlarmCondition::CheckAvailable()
{
    bool all = true;
    // As with the terms, the call comes before the && so that no set is passed over.
    for (TWAlarmSet& s : sets) all = s.CheckAvailable() && all;
    return all;
}

// Reading the notice also clears it: after a set has been switched off for missing parameters, the
// first call returns false and the next one true, until it happens again.
bool TWAlarmCondition::AllSetsKept()
{
    const bool kept = !parametersMissingNotice;
    parametersMissingNotice = false;
    return kept;
}

std::string TWAlarmCondition::GetConditionText() const
{
    std::string s;
    for (const TWAlarmSet& set : sets) {
        // Uses the flag from the last CheckAvailable. The sets that pass are joined with "|", and
        // the result is empty when none does.
        if (!set.active || !set.allAvailable) continue;
        const std::string text = set.GetConditionText();
        if (text.empty()) continue;
        s += text + "|";
    }
    if (!s.empty()) s.pop_back();
    return s;
}

// Each type brings in all its attributes: type 4 adds both wind speed and wind direction, and a
// type not in the table adds nothing. The flags of terms and sets do not change until
// CheckAvailable runs.
void TWAlarmCondition::SetPresentTypes(const std::vector<std::int32_t>& types)
{
    presentParameters.clear();
    for (std::int32_t t : types)
        for (const TWAttribute& p : parameters)
            if (p.type == t) presentParameters.push_back(p);
}

// --- units -----------------------------------------------------------------------------------------------------

std::string TWAlarmCondition::GetUnitName(std::int32_t code, bool shortName)
{
    switch (code) {
    case 1: return shortName ? "hPa" : "HectoPascal";
    case 2: return "mmHg";
    // The degree sign is the single Latin-1 byte, not UTF-8. The literal is split because C is a
    // hexadecimal digit and would otherwise be read as part of the escape; the same goes for F
    // below.
    case 4: return shortName ? "\xB0" "C" : "Celsius";
    case 8: return shortName ? "\xB0" "F" : "Fahrenheit";
    case 16: return shortName ? "\xB0" "K" : "Kelvin";
    case 32: return shortName ? "kn" : "Knots";
    case 64: return shortName ? "mph" : "Miles/Hour";
    case 128: return shortName ? "m/s" : "Meters/Second";
    case 256: return shortName ? "bft" : "Beaufort";
    case 512: return shortName ? "cm/s" : "CM/Second";
    case 1024: return shortName ? "m" : "Meters";
    case 2048: return shortName ? "ft" : "Feet";
    case 4096: return shortName ? "mm" : "Millimeters";
    case 8192: return shortName ? "in" : "Inches";
    case 16384: return shortName ? "%" : "percent";
    case 32768: return shortName ? "s" : "seconds";
    case 65536: return shortName ? "Pa" : "Pascal";
    case 131072: return shortName ? "\xB0" : "degrees";
    default: return {};
    }
}

// Appends to both lists without clearing them, with each name at the same index as its code. A
// parameter without known units adds nothing and still returns S_OK.
com::HRESULT TWAlarmCondition::GetUnits(const TWAttribute* p, std::vector<std::string>* names, std::vector<std::int32_t>* codes)
{
    if (!p || !names || !codes) return com::E_INVALIDARG;
    try {
        std::vector<std::int32_t> offered;
        switch (p->type) {
        case 1: offered = {1, 2}; break;
        case 3: case 11: case 13: offered = {4, 8, 16}; break;
        case 4:
            if (p->attribute == 15) offered = {128, 32, 64, 256};
            else if (p->attribute == 14) offered = {131072};
            break;
        case 5:
            if (p->attribute == 15) offered = {32, 128, 64, 512};
            else if (p->attribute == 14) offered = {131072};
            break;
        case 6: offered = {4096, 8192}; break;
        case 7: case 12: offered = {16384}; break;
        case 8: case 9: case 10:
            if (p->attribute == 25) offered = {1024, 2048};
            else if (p->attribute == 24) offered = {131072};
            else if (p->attribute == 28) offered = {32768};
            break;
        case 14: offered = {1024, 2048}; break;
        default: break;
        }
        for (std::int32_t c : offered) {
            names->push_back(GetUnitName(c, false));
            codes->push_back(c);
        }
        return com::S_OK;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
}

double TWAlarmCondition::BeaufortBound(std::int32_t n, bool upper)
{
    // The upper bound of a force is the lower limit of the next one, so force 5 reads entry 6.
    // From force 11 upwards there is no next entry to read, and the fixed limit is used.
    if (upper) return n >= 0 && n <= 10 ? weather::kBeaufortLower[n + 1] : 32.65;
    return n >= 0 && n <= 11 ? weather::kBeaufortLower[n] : 32.65;
}

std::int32_t TWAlarmCondition::SpeedToBeaufort(double v) { return weather::beaufortForce(v); }

com::HRESULT TWAlarmCondition::ConvertUnits(std::int32_t from, double v, std::int32_t to, double* out, std::int32_t relation)
{
    if (!out) return com::E_INVALIDARG;
    constexpr double kKnot = 0.5147899142360003, kMph = 0.4470392589877243, kMmHg = 133.32231202220615, kFifth = 0.5555555555555556;
    double r = v;
    // Must come before the switch, which has no branch for an unchanged unit: Beaufort to Beaufort
    // would otherwise come out as a speed.
    if (from == to) {
        *out = v;
        return com::S_OK;
    }
    // Each case tests only for targets of its own kind, and its last branch takes whatever
    // remains. So 1013.25 hPa becomes about 760 for code 2 and 101325 for target 0.
    switch (from) {
    case 1: r = to == 2 ? v * 100 * 0.00750062 : v * 100; break;
    case 2: r = to == 1 ? v * kMmHg * 0.01 : v * kMmHg; break;
    // 20 degrees Celsius becomes 68 for Fahrenheit and 293.15 for any other target.
    case 4: r = to == 8 ? 1.8 * v + 32 : v + 273.15; break;
    case 8: r = to == 4 ? (v - 32) * kFifth : (v + 459.67) * kFifth; break;
    case 16: r = to == 8 ? 1.8 * v - 459.67 : to == 4 ? v - 273.15 : v; break;
    case 32:
        // Knots go through metres per second: 10 knots are about 5.148 m/s and from there about
        // 11.52 mph. The Beaufort result is a whole force.
        r = to == 64 ? v * kKnot * 2.23694 : to == 512 ? v * kKnot * 100 : to == 256 ? SpeedToBeaufort(v * kKnot) : v * kKnot;
        break;
    case 64:
        r = to == 32 ? v * kMph * 1.94254 : to == 512 ? v * kMph * 100 : to == 256 ? SpeedToBeaufort(v * kMph) : v * kMph;
        break;
    case 128: r = to == 64 ? 2.23694 * v : to == 32 ? 1.94254 * v : to == 512 ? 100 * v : to == 256 ? SpeedToBeaufort(v) : v; break;
    case 512:
        r = to == 64 ? 0.01 * v * 2.23694 : to == 32 ? 0.01 * v * 1.94254 : to == 256 ? SpeedToBeaufort(0.01 * v) : 0.01 * v;
        break;
    case 256: {
        // Only whole forces have bounds, so 5.7 counts as 5. Clamping before the cast keeps a huge
        // value from overflowing the integer.
        const auto n = static_cast<std::int32_t>(std::clamp(std::floor(v), -1.0, 100.0));
        // "Above 5" starts where force 6 begins, while "below 5" ends where force 5 begins, so
        // relation 2 takes the lower bound.
        const double s = BeaufortBound(n, relation != 2);
        r = to == 64 ? s * 2.23694 : to == 512 ? s * 100 : to == 32 ? s * 1.94254 : s;
        break;
    }
    case 1024: r = to == 2048 ? v * 3.280839895013123 : v; break;
    case 2048: r = v * 0.3048; break;
    case 4096: r = to == 8192 ? v * 0.03937007874015748 : v; break;
    case 8192: r = v * 25.4; break;
    case 65536: r = to == 2 ? v * 0.00750062 : v * 0.01; break;
    default: r = v; break;
    }
    *out = r;
    return com::S_OK;
}

std::string TWAlarmCondition::RelationWord(std::int32_t relation)
{
    switch (relation) {
    case 1: return "above";
    case 2: return "below";
    case 3: return "above/equal to";
    case 4: return "below/equal to";
    case 5: return "equal to";
    case 6: return "not equal to";
    default: return {};
    }
}

// Uses the same relation numbers as RelationWord. The two lists have to change together, because
// the displayed text and the condition string are built from the same stored number.
std::string TWAlarmCondition::RelationSymbol(std::int32_t relation)
{
    switch (relation) {
    case 1: return ">";
    case 2: return "<";
    case 3: return ">=";
    case 4: return "<=";
    case 5: return "=";
    case 6: return "!=";
    default: return {};
    }
}

}  // namespace orveld
