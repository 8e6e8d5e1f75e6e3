/*
 * Turns alarm text into sets of terms and judges them against values that arrive one at a time, so
 * a verdict may stay open until enough is known. SetExpression replaces the sets and drops earlier
 * values; BeginEvaluation drops the values but keeps the sets, and so starts each new round.
 * AddValue stores a value and reports State, which works the verdict out afresh from everything
 * gathered so far.
 */
#include "platform/weather/ConditionsInterpreter.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace orveld::weather {

namespace {

// Empty parts are kept: "a||b" gives three parts and an empty text gives one. A stray separator in
// an expression therefore becomes an empty term, which fails the field count.
std::vector<std::string> split(const std::string& text, char by)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    while (true) {
        const auto p = text.find(by, start);
        parts.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return parts;
}

template <class T>
bool parseNumber(const std::string& s, T& out)
{
    // The whole text must be consumed, so "12x", "12 " and " 12" are all refused. std::from_chars
    // ignores the locale, so the decimal sign stays a point everywhere.
    if (s.empty()) return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

bool knownRelation(const std::string& r) { return r.empty() || r == ">" || r == "<" || r == ">=" || r == "<=" || r == "=" || r == "!="; }

}  // namespace

std::optional<std::vector<AlarmSetExpression>> parseAlarmExpression(const std::string& text)
{
    std::vector<AlarmSetExpression> sets;
    // Without this return, split would give one empty term and an empty expression would be
    // refused.
    if (text.empty()) return sets;
    for (const std::string& setText : split(text, '|')) {
        AlarmSetExpression set;
        for (const std::string& termText : split(setText, '&')) {
            const auto fields = split(termText, ',');
            if (fields.size() != 4) return std::nullopt;
            AlarmTermExpression term;
            // The finite test is needed because std::from_chars also accepts "inf" and "nan" for a
            // double.
            if (!parseNumber(fields[0], term.type) || !parseNumber(fields[1], term.attribute) || !knownRelation(fields[2]) ||
                !parseNumber(fields[3], term.limit) || !std::isfinite(term.limit))
                return std::nullopt;
            term.relation = fields[2];
            set.push_back(term);
        }
        sets.push_back(std::move(set));
    }
    return sets;
}

bool termHolds(const AlarmTermExpression& term, double v)
{
    const std::string& r = term.relation;
    // Scales with the limit but never drops below 1e-6: a limit of 99000 allows 0.099, a limit of
    // 0 allows 0.000001.
    const double tolerance = 1e-6 * std::max(1.0, std::fabs(term.limit));
    if (r == ">") return v > term.limit;
    if (r == "<") return v < term.limit;
    if (r == ">=") return v >= term.limit;
    if (r == "<=") return v <= term.limit;
    if (r == "=") return std::fabs(v - term.limit) <= tolerance;
    if (r == "!=") return std::fabs(v - term.limit) > tolerance;
    return false;
}

com::HRESULT ConditionsInterpreter::SetExpression(const std::string& expression)
{
    // Parsed before any member changes, so a refused expression leaves the former sets and values
    // in force.
    auto sets = parseAlarmExpression(expression);
    if (!sets) return com::E_INVALIDARG;
    m_sets = std::move(*sets);
    m_values.clear();
    m_cyclone = false;
    return com::S_OK;
}

com::HRESULT ConditionsInterpreter::BeginEvaluation()
{
    m_values.clear();
    m_cyclone = false;
    return com::S_OK;
}

com::HRESULT ConditionsInterpreter::AddValue(std::int32_t type, std::int32_t attribute, double value, std::int32_t* state)
{
    if (!state) return com::E_POINTER;
    // The cyclone flag holds until the next BeginEvaluation or SetExpression, whatever the value
    // was. For other types a value that is not finite is ignored, and an earlier value of the same
    // pair stays.
    if (type == kTypeCyclone) m_cyclone = true;
    else if (std::isfinite(value)) m_values[{type, attribute}] = value;
    *state = State();
    return com::S_OK;
}

std::int32_t ConditionsInterpreter::State() const
{
    if (m_cyclone) return kAlarmCyclone;
    if (m_sets.empty()) return kAlarmNone;
    // With the sets A&B|C, a false A rules out the first set even while B is missing, yet the
    // answer stays unknown until C arrives. A true C then gives on, a false C none.
    bool allFalse = true;
    for (const AlarmSetExpression& set : m_sets) {
        bool anyFalse = false, allTrue = true;
        for (const AlarmTermExpression& term : set) {
            const auto it = m_values.find({term.type, term.attribute});
            if (it == m_values.end()) {
                // The loop goes on after a missing value, since a later false term can still rule
                // the set out.
                allTrue = false;
                continue;
            }
            if (!termHolds(term, it->second)) {
                anyFalse = true;
                allTrue = false;
            }
        }
        if (allTrue) return kAlarmOn;
        // No term failed but a value is missing, so this set could still hold and "none" would be
        // premature.
        if (!anyFalse) allFalse = false;
    }
    return allFalse ? kAlarmNone : kAlarmUnknown;
}

std::vector<std::pair<std::int32_t, std::int32_t>> ConditionsInterpreter::Inputs() const
{
    std::vector<std::pair<std::int32_t, std::int32_t>> inputs;
    for (const auto& set : m_sets)
        for (const auto& term : set)
            if (std::find(inputs.begin(), inputs.end(), std::pair{term.type, term.attribute}) == inputs.end())
                inputs.emplace_back(term.type, term.attribute);
    return inputs;
}

}  // namespace orveld::weather
