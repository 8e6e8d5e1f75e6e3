// ConditionsInterpreter: evaluates the weather alarm expression against values given one by one.
//
// Expression: sets joined by "|" (any set is enough), each a list of terms joined by "&" (all must hold);
// a term is "type,attribute,relation,limit" with the relation one of > < >= <= = != (an empty relation
// never holds) and the limit a decimal number with a point, in the base units of the components:
//   4,15,>,12.869748&10,25,>,4.000000|1,5,<,99000.000000
// An empty expression holds no alarm.
//
// States: kAlarmUnknown (0) while the values given do not yet decide; kAlarmNone (1) when no set can hold;
// kAlarmOn (2) when a set holds; kAlarmCyclone (3) once a cyclone value (type 17) was given.
//
// Thread safety: one object per thread.
//
// Example:
//   ConditionsInterpreter in;
//   in.SetExpression("4,15,>,12.869748");
//   in.BeginEvaluation();
//   std::int32_t state = 0;
//   in.AddValue(4, 15, 14.0, &state);   // state == kAlarmOn
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/weather/WeatherInterfaces.h"

namespace orveld::weather {

struct AlarmTermExpression {
    std::int32_t type = 0;
    std::int32_t attribute = 0;
    std::string relation;   // ">" "<" ">=" "<=" "=" "!=" or empty
    double limit = 0;
};
using AlarmSetExpression = std::vector<AlarmTermExpression>;

// Parses an expression; nullopt when it is not one (an empty text gives no sets).
[[nodiscard]] std::optional<std::vector<AlarmSetExpression>> parseAlarmExpression(const std::string& text);
// Whether a value meets a term's relation and limit ("=" and "!=" within a millionth of the limit).
[[nodiscard]] bool termHolds(const AlarmTermExpression& term, double value);

class ConditionsInterpreter : public IWeatherConditionsInterpreter {
public:
    com::HRESULT SetExpression(const std::string& expression) override;
    com::HRESULT BeginEvaluation() override;
    com::HRESULT AddValue(std::int32_t type, std::int32_t attribute, double value, std::int32_t* state) override;

    // The state with the values given so far.
    [[nodiscard]] std::int32_t State() const;
    [[nodiscard]] const std::vector<AlarmSetExpression>& Sets() const { return m_sets; }
    // The (type, attribute) pairs the expression reads, each once, in order of appearance.
    [[nodiscard]] std::vector<std::pair<std::int32_t, std::int32_t>> Inputs() const override;

private:
    std::vector<AlarmSetExpression> m_sets;
    std::map<std::pair<std::int32_t, std::int32_t>, double> m_values;
    bool m_cyclone = false;
};

}  // namespace orveld::weather
