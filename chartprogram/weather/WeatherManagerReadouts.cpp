// WeatherManager2: the read-outs at a position (cursor read-out, graph rows) and the weather along a route.
#include <cmath>
#include <cstdio>
#include <optional>

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherTime.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

namespace {

// Every query of GetCycloneInfoAt carries this extent, whatever its type; GetParamValuesAt passes
// 0.0 instead.
constexpr double kReadoutExtent = 0.7;   // degrees: how far from the cursor a cyclone is found

// One value query at a place and time; its value stays VT_EMPTY for the component to fill.
weather::WeatherValueQuery queryAt(std::int32_t type, std::int32_t attribute, double time, double lon, double lat, double extent)
{
    weather::WeatherValueQuery q;
    q.type = type;
    q.attribute = attribute;
    q.time = time;
    q.longitude = lon;
    q.latitude = lat;
    q.extent = extent;
    return q;
}

// The format must hold exactly one conversion, for a double. A result longer than 127 characters
// is cut, not overrun.
std::string format(const char* f, double v)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

struct Names {
    const char* name;
    const char* shortName;
};
// Type 1 is at index 0. Null for type 2, whose slot only keeps the numbering, and for anything
// outside 1..14, so an entry of such a type keeps the names it has.
const Names* namesOf(std::int32_t type)
{
    static constexpr Names kNames[14] = {
        {"Pressure", "Press   "},       {"", ""},           {"Temperature", "Temp   "},       {"Wind", "Wind    "},
        {"Current", "Crnt   "},         {"Precipitation", "Precip  "}, {"Ice Consentration", "Ice     "},
        {"Swell Waves", "Swell    "},   {"Wind Waves", "Wnd Wv  "},     {"Total Waves", "Waves "},
        {"Dew Point", "Dew Pt "},       {"Cloud Cover", "Clouds  "},    {"Sea Surface Temp.", "SeaTmp "},
        {"Total Waterlevel", "Waterlvl"},
    };
    return type >= 1 && type <= 14 && type != 2 ? &kNames[type - 1] : nullptr;
}

// Takes kelvin; an unknown unit code falls back to K. 293.15 gives 20.0 C with code 4 and 68.0 F
// with code 8 (527.67 - 459.67). The literals are split after \xB0 because a hex escape would
// otherwise take a following C or F as another digit.
std::string temperatureText(std::int32_t u, double v)
{
    if (u == 4) return format("%3.1f \xB0" "C", v - 273.15);
    if (u == 8) return format("%3.1f \xB0" "F", v * 1.8 - 459.67);
    return format("%3.1f \xB0" "K", v);
}

// Takes metres, and any code but 2048 stays in metres: 2 gives "6.6 ft" or "2.0 m".
std::string heightText(std::int32_t u, double v)
{
    return u == 2048 ? format("%3.1f ft", v * 3.280839895013123) : format("%3.1f m", v);
}

// Beaufort text of a wind speed; nullopt for a negative speed.
std::optional<std::string> beaufortText(double v)
{
    static constexpr const char* kFormats[13] = {
        "%2d Bft (Calm)",         "%2d Bft (Light Air)",   "%2d Bft (Light Breeze)", "%2d Bft (Gentle Breeze)",
        "%2d Bft (Moderate Breeze)", "%2d Bft (Fresh Breeze)", "%2d Bft (Strong Breeze)", "%2d Bft (Near Gale)",
        "%2d Bft (Gale)",         "%2d Bft (Strong Gale)",  "%2d Bft (Storm)",         "%2d Bft (Violent Storm)",
        "%2d Bft (Hurricane)",
    };
    // Written as a negated comparison so that NaN is turned away together with negative speeds.
    if (!(v >= 0)) return std::nullopt;
    // The force is used as an index without a check, so it has to stay within 0..12, the 13 texts
    // above.
    const int n = weather::beaufortForce(v);
    char buf[64];
    std::snprintf(buf, sizeof buf, kFormats[n], n);
    return std::string(buf);
}

// The texts and numbers of one value of an entry (types 1..14).
void formatValue(std::int32_t attribute, com::VARTYPE vt, const com::Variant& value, TWValue& e)
{
    const Names* names = namesOf(e.type);
    // Types above 14 leave the entry untouched; the cyclone, type 17, gets its text from
    // cycloneEntry.
    if (e.type > 14) return;
    if (names) {
        e.name = names->name;
        e.shortName = names->shortName;
    }
    // An answer that is not a real number still leaves the names set above, but no text or number.
    if (vt != com::VT_R8) return;
    const double v = value.toDouble().value_or(0.0);
    const std::int32_t u = e.unitCode;
    // Called once per attribute of the same entry: each call fills one of value, direction or
    // period and keeps what earlier calls stored. The unit code only steers valueText; value has a
    // fixed unit per type.
    switch (e.type) {
    case 1:
        // The input is in Pa: 100000 gives "1000.0 hPa" with code 1. The value is in hPa whichever
        // unit the text shows.
        e.valueText = u == 1 ? format("%3.1f hPa", v * 0.01) : u == 2 ? format("%3.1f mmHg", v * 0.00750062) : format("%3.1f Pa", v);
        e.value = v * 0.01;
        break;
    case 3: case 11: case 13:
        e.valueText = temperatureText(u, v);
        // Always Celsius, also when the text is in F or K.
        e.value = v - 273.15;
        break;
    case 4: case 5:
        if (attribute == weather::kAttrDirection) {
            e.direction = v;
        } else if (e.type == 4) {
            if (u == 256) {
                // A negative speed has no Beaufort text, so valueText stays as it was while value
                // still takes the number.
                if (auto t = beaufortText(v)) e.valueText = *t;
            } else {
                e.valueText = u == 64 ? format("%3.1f mph", v * 2.23694) : u == 32 ? format("%3.1f kn", v * 1.94254) : format("%3.1f m/s", v);
            }
            e.value = v;
        } else {
            e.valueText = u == 512 ? format("%3.1f cm/s", v * 100) : u == 32 ? format("%3.1f kn", v * 1.94254) : format("%3.1f m/s", v);
            // A current's value is in knots whatever the unit code, whereas a wind's value above
            // stays in m/s.
            e.value = v * 1.94254;
        }
        break;
    case 6:
        e.valueText = u == 8192 ? format("%3.1f in", v * 0.03937007874015748) : format("%3.1f mm", v);
        e.value = v;
        break;
    case 7: case 12:
        e.valueText = format("%3.1f %%", v);
        e.value = v;
        break;
    case 8: case 9: case 10:
        if (attribute == weather::kAttrWaveDirection) e.direction = v;
        else if (attribute == weather::kAttrWavePeriod) e.period = v;
        else {
            e.valueText = heightText(u, v);
            e.value = v;
        }
        break;
    case 14:
        e.valueText = heightText(u, v);
        e.value = v;
        break;
    default:
        break;
    }
    // The display text is rebuilt from the whole entry on each call, so the order of the
    // attributes does not matter and the text is complete after the last one. Wind of 10 m/s in
    // knots followed by direction 225 ends as "19.4 kn" and 225 degrees.
    if (e.type == 4 || e.type == 5) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s %3.0f\xB0", e.valueText.c_str(), e.direction);
        e.displayText = buf;
    } else if (e.type >= 8 && e.type <= 10) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s %3.0f\xB0 %3.1fs", e.valueText.c_str(), e.direction, e.period);
        e.displayText = buf;
    } else {
        e.displayText = e.valueText;
    }
}

// The label becomes part of the format string, so it must not contain a percent sign. Takes m/s;
// every code other than 128 and 64 gives knots, so a unit without a case here still yields a text.
std::string speedLine(const char* label, std::int32_t unit, double v)
{
    const std::string l(label);
    if (unit == 128) return format((l + ": %3.1f m/s").c_str(), v);
    if (unit == 64) return format((l + ": %3.1f mph").c_str(), v * 2.23694);
    return format((l + ": %3.1f kn").c_str(), v * 1.94254);
}

// The cyclone values kept while the answers are walked; 9999 counts as not given.
struct CycloneValues {
    // A field left unset drops its line from the cyclone text, and so does an empty WMO header.
    std::optional<std::int32_t> observation, stormKind;
    std::optional<std::string> name, wmo;
    std::optional<double> time, course, speed, maxWind, maxGust;
};

TWValue cycloneEntry(const CycloneValues& c, std::int32_t unit, bool shown)
{
    TWValue e;
    e.type = 17;
    e.name = "Cyclone";
    e.shortName = "Cycl";
    e.unitCode = unit;
    e.shown = shown;
    // Counts the lines as they are added; the total goes out in the entry's value, which for a
    // cyclone is no measurement.
    int lines = 0;
    std::string text;
    const auto line = [&](const std::string& s) {
        text += s;
        ++lines;
    };
    {
        std::string first;
        // Any kind other than 2..5 reads as a depression. With no kind at all the line holds the
        // name alone.
        if (c.stormKind) {
            switch (*c.stormKind) {
            case 2: first = "Tropical Storm "; break;
            case 3: first = "Hurricane "; break;
            case 4: first = "Typhoon "; break;
            case 5: first = "Tropical Cyclone "; break;
            default: first = "Tropical Depression "; break;
            }
        }
        if (c.name && !c.name->empty()) first += *c.name;
        // Added even when both kind and name are missing, so the text has at least one line.
        line(first + "\n");
    }
    if (c.time) {
        std::string prefix;
        // The prefix goes before both the date and the time line; without an observation code both
        // stand without one.
        if (c.observation) {
            switch (*c.observation) {
            case 2: prefix = "Forecasted "; break;
            case 4: prefix = "Interpolated "; break;
            default: prefix = "Observed "; break;
            }
        }
        try {
            const double t = VariantTimeToDateTime(*c.time);
            // 25569 is the day number of 1970-01-01 counted from 1899-12-30. Rounding to whole
            // seconds comes before the step to milliseconds, so a day fraction just short of a
            // second does not show the second before. Example: 25570.5 is 1.5 days, 129600 s,
            // hence 1970-01-02 12:00:00 UTC.
            const qint64 ms = static_cast<qint64>(std::llround((t - 25569.0) * 86400.0)) * 1000;
            const QDateTime dt = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
            const QLocale locale = QLocale::system();
            line(prefix + "Date: " + locale.toString(dt.date(), QLocale::ShortFormat).toStdString() + "\n");
            line(prefix + "Time: " + locale.toString(dt.time(), QLocale::LongFormat).toStdString() + "\n");
        } catch (...) {
            // A time that is no date: the two lines are left out.
        }
    }
    if (c.wmo && !c.wmo->empty()) line("WMO Header: " + *c.wmo + "\n");
    if (c.course) line(format("Course: %3.0f\xB0", *c.course) + "\n");
    if (c.speed) line(speedLine("Speed", unit, *c.speed) + "\n");
    if (c.maxWind) line(speedLine("Max Wind Speed", unit, *c.maxWind) + "\n");
    // The last possible line, hence no line break; without a gust the text ends with the break of
    // the line before.
    if (c.maxGust) line(speedLine("Max Gust Speed", unit, *c.maxGust));
    e.displayText = text;
    e.value = lines;
    return e;
}

}  // namespace

// The caller fills the entry's type and unitCode beforehand, since they choose the names,
// conversion and text. S_OK does not promise a text: a type above 14 or a value that is not a real
// passes through unformatted.
com::HRESULT WeatherManager2::FormatReadout(std::int32_t attribute, com::VARTYPE vt, const com::Variant& value, TWValue* entry) const
{
    if (!IsDataLoaded()) return com::E_ABORT;
    if (attribute == 0 || !entry) return com::E_INVALIDARG;
    formatValue(attribute, vt, value, *entry);
    return com::S_OK;
}

// Answers for all loaded parameters, not just cyclones: one entry per type that has a value at the
// position, or a single cyclone entry in place of them all when one is found there.
com::HRESULT WeatherManager2::GetCycloneInfoAt(GeoPoint position, std::vector<TWValue>* values) const
{
    std::vector<std::int32_t> types;
    double time = 0;
    cWeatherObjects records;
    {
        // Types, time and records are copied under one lock so that they belong to the same load;
        // the query and the formatting then run without holding up other readers.
        const std::lock_guard lock(m_mutex);
        if (!readyLocked()) return com::E_ABORT;
        if (!values) return com::E_INVALIDARG;
        values->clear();
        if (paramCount == 0) return com::E_ABORT;
        // Bounded by both the count and the list, so a count larger than the list cannot run past
        // its end.
        types.assign(paramTypes.begin(), paramTypes.begin() + std::min<std::size_t>(paramTypes.size(), static_cast<std::size_t>(paramCount)));
        time = displayTime;
        records = objects;
    }
    try {
        const double lat = nrm2deg(position.y), lon = nrm2deg(position.x);
        std::vector<weather::WeatherValueQuery> queries;
        // The attributes of a type are queued next to each other. The walk over the answers below
        // relies on it, as it starts a new entry whenever the type changes.
        for (std::int32_t t : types)
            for (std::int32_t a : ReadoutAttributes(t)) queries.push_back(queryAt(t, a, time, lon, lat, kReadoutExtent));
        if (queries.empty()) return com::E_ABORT;
        const com::HRESULT hr = properties->QueryValues(queries);
        if (com::failed(hr)) return hr;

        TWValue entry;
        bool received = false, cycloneFound = false;
        CycloneValues cyclone;
        // Keeps an entry only if at least one of its attributes had an answer. The type 0 test
        // skips the blank entry before the first query, and cyclones are added separately at the
        // end.
        const auto flush = [&] {
            if (received && entry.type != 0 && entry.type != 17) values->push_back(entry);
        };
        for (const weather::WeatherValueQuery& q : queries) {
            if (q.type != entry.type) {
                flush();
                entry = TWValue{};
                entry.type = q.type;
                received = false;
                if (q.type == 17 && !q.value.isEmpty()) {
                    cycloneFound = true;
                } else {
                    // A type without a record counts as not shown and gets unit 0, for which
                    // formatValue falls back to the units the values arrive in.
                    const TWObject* o = records.Find(q.type);
                    entry.shown = o && o->shown != 0;
                    entry.unitCode = o ? o->unitCode : 0;
                }
            }
            if (q.value.isEmpty()) continue;
            received = true;
            const com::VARTYPE vt = q.value.vt();
            if (q.type == 17) {
                cycloneFound = true;
                // Stores a real only if it is not the 9999 marker; otherwise the slot stays unset
                // and its line is left out.
                const auto real = [&](std::optional<double>& slot) {
                    if (vt == com::VT_R8 && *q.value.toDouble() != 9999.0) slot = q.value.toDouble();
                };
                // Each attribute is taken only in its expected variant type, which is tested
                // before the value is dereferenced. Any other type leaves the field unset.
                switch (q.attribute) {
                case 3: if (vt == com::VT_I2 && *q.value.toInt32() != 9999) cyclone.observation = q.value.toInt32(); break;
                case 42: if (vt == com::VT_I2 && *q.value.toInt32() != 9999) cyclone.stormKind = q.value.toInt32(); break;
                case 4: if (vt == com::VT_BSTR) cyclone.name = *q.value.text(); break;
                case 44: if (vt == com::VT_BSTR) cyclone.wmo = *q.value.text(); break;
                case 1: if (vt == com::VT_DATE && *q.value.toDouble() != 9999.0) cyclone.time = q.value.toDouble(); break;
                case 14: real(cyclone.course); break;
                case 15: real(cyclone.speed); break;
                case 40: real(cyclone.maxWind); break;
                case 41: real(cyclone.maxGust); break;
                default: break;
                }
                continue;
            }
            formatValue(q.attribute, vt, q.value, entry);
        }
        // The loop flushes on a change of type, so the last type has to be flushed here.
        flush();
        if (cycloneFound) {
            // A cyclone hides the other read-outs, even if all its values turned out to be
            // unusable.
            values->clear();
            const TWObject* o = records.Find(17);
            values->push_back(cycloneEntry(cyclone, o ? o->unitCode : 128, o && o->shown != 0));
        }
        return com::S_OK;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
}

// The numeric counterpart of the read-out texts: changes a value from the unit the component
// delivers to the one chosen for the type. Types without a case below return S_OK with the value
// unchanged.
com::HRESULT WeatherManager2::ConvertToDisplayUnits(std::int32_t type, double* value) const
{
    if (!IsDataLoaded()) return com::E_ABORT;
    if (type == 0 || !value) return com::E_INVALIDARG;
    std::int32_t u = 0;
    const com::HRESULT hr = GetParamUnits(type, &u);
    if (com::failed(hr)) return hr;
    std::int32_t component = 0;
    switch (type) {
    case 1: component = 65536; break;
    case 3: case 11: case 13: component = 16; break;
    case 4: case 5: component = 128; break;
    case 6: component = 4096; break;
    case 8: case 10: case 14: component = 1024; break;
    // Setting the source unit to the chosen one makes the next test return without a conversion.
    case 7: case 12: case 15: component = u; break;
    default: return com::S_OK;
    }
    if (component == u) return com::S_OK;
    // Converted into a copy, so a failed conversion leaves the caller's value as it was.
    double out = *value;
    const com::HRESULT c = TWAlarmCondition::ConvertUnits(component, *value, u, &out, 0);
    if (com::failed(c)) return c;
    *value = out;
    return com::S_OK;
}

// Fills the rows at the display time and feeds the same answers to the interpreter, so that the
// alarm zone row can show the state they lead to together.
com::HRESULT WeatherManager2::GetParamValuesAt(GeoPoint position, std::vector<TWGraphParam>* rows) const
{
    double time = 0;
    std::string expression;
    {
        const std::lock_guard lock(m_mutex);
        if (!readyLocked() || paramCount == 0) return com::E_ABORT;
        time = displayTime;
        expression = alarmExpression;
    }
    if (!rows || rows->empty()) return com::E_INVALIDARG;
    try {
        const double lat = nrm2deg(position.y), lon = nrm2deg(position.x);
        std::vector<weather::WeatherValueQuery> queries;
        for (const TWGraphParam& row : *rows)
            for (std::int32_t k = 0; k < std::min(row.seriesCount, 3); ++k) {
                const auto& series = row.series[static_cast<std::size_t>(k)];
                queries.push_back(queryAt(series.classCode, series.attrCode, time, lon, lat, 0.0));
            }
        if (queries.empty()) return com::E_ABORT;
        const com::HRESULT hr = properties->QueryValues(queries);
        if (com::failed(hr)) return hr;
        // Held to the end, because the interpreter gathers values from call to call and another
        // evaluation in between would mix with them. m_mutex is already released here; code
        // holding it must not wait for this lock, as the unit lookup below needs the manager's
        // state.
        const std::lock_guard evaluation(m_interpreterMutex);
        const com::HRESULT ex = interpreter->SetExpression(expression);
        if (com::failed(ex)) return ex;
        (void)interpreter->BeginEvaluation();
        std::int32_t alarm = 0;
        std::size_t rowIndex = 0;
        std::int32_t k = 0;
        TWGraphParam* alarmRow = nullptr;
        for (const weather::WeatherValueQuery& q : queries) {
            // The row of this answer: the next one whose first series is of the answer's type.
            while (rowIndex < rows->size() && ((*rows)[rowIndex].seriesCount == 0 || (*rows)[rowIndex].series[0].classCode != q.type ||
                                               k >= std::min((*rows)[rowIndex].seriesCount, 3))) {
                // Steps on when the row is used up or does not fit. Rows with 2 and 1 series give
                // three answers: after two, k is 2, so the third goes to the next row with k back
                // at 0. All series of a row must share the class code of its first, or the answers
                // lose their row.
                ++rowIndex;
                k = 0;
            }
            if (rowIndex >= rows->size()) break;
            TWGraphParam& row = (*rows)[rowIndex];
            if (!q.value.isEmpty()) {
                const double v = q.value.toDouble().value_or(0.0);
                std::int32_t state = 0;
                // Holds the state after the latest answer; a failed AddValue sets it back to 0.
                // The interpreter gets the value as delivered, before any change to display units.
                alarm = com::succeeded(interpreter->AddValue(q.type, q.attribute, v, &state)) ? state : 0;
                if (k == 0) {
                    double shown = v;
                    // Only the first series is converted; the further ones keep the component's
                    // units. If the conversion fails, the raw value is shown.
                    if (com::failed(ConvertToDisplayUnits(row.series[0].classCode, &shown))) shown = v;
                    row.values[0] = shown;
                } else {
                    row.values[static_cast<std::size_t>(k)] = v;
                }
            } else if (k == 0 && q.type == weather::kTypeAlarmZone) {
                // An alarm zone row without an answer is remembered and filled after the loop,
                // since the state is final only once all answers are in. The row may therefore
                // stand anywhere in the list.
                row.values[0] = 0;
                alarmRow = &row;
            } else {
                row.values[static_cast<std::size_t>(k)] = kWeatherNoValue;
            }
            ++k;
        }
        if (alarmRow) alarmRow->values[0] = static_cast<double>(alarm);
        return com::S_OK;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
}

// Sets each point's mark from the analyser's result. The marks are written only after a successful
// analysis, so any failure leaves the route as it was.
com::HRESULT WeatherManager2::EvaluateAlarmsAlongRoute(std::vector<TWRoutePoint>* points) const
{
    std::string expression;
    {
        const std::lock_guard lock(m_mutex);
        if (!readyLocked()) return com::E_ABORT;
        expression = alarmExpression;
    }
    if (!points) return com::E_INVALIDARG;
    if (points->empty() || !interpreter) return com::S_OK;
    try {
        // The analyser works with the shared interpreter, so the lock covers the expression and
        // the whole analysis.
        const std::lock_guard evaluation(m_interpreterMutex);
        com::HRESULT hr = interpreter->SetExpression(expression);
        if (com::failed(hr)) return hr;
        const auto analyzer = weather::weatherFactory().createRouteAnalyzer ? weather::weatherFactory().createRouteAnalyzer() : nullptr;
        if (!analyzer) return com::E_FAIL;
        hr = analyzer->SetInterface(weather::kRoleInterpreter, interpreter);
        if (com::failed(hr)) return hr;
        hr = analyzer->SetInterface(weather::kRoleWeatherData, data);
        if (com::failed(hr)) return hr;
        std::vector<weather::RouteAnalysisPoint> records;
        records.reserve(points->size());
        for (const TWRoutePoint& p : *points) {
            weather::RouteAnalysisPoint r;
            r.time = DateTimeToVariantTime(p.time);
            r.latitude = nrm2deg(p.pos.y);
            r.longitude = nrm2deg(p.pos.x);
            r.speed = p.speed;
            r.course = p.course;
            records.push_back(r);
        }
        const std::size_t n = records.size();
        hr = analyzer->Analyze(records);
        if (com::succeeded(hr)) {
            // Results are matched to points by index, which holds only while the analyser returns
            // as many records as it was given.
            if (records.size() != n) return com::E_UNEXPECTED;
            for (std::size_t i = 0; i < n; ++i) (*points)[i].mark = records[i].result;
        }
        return hr;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
}

// Gives one series per attribute, with series[i] belonging to attributes[i] and one value per
// route point in route order. With relative set, directions are counted from the course at each
// point. After a failed query the outputs may be partly filled, so they count only on success.
com::HRESULT WeatherManager2::AnalyzeRouteWeather(const std::vector<TWRoutePoint>* points, std::vector<TWAttribute>* attributes,
                                                  std::vector<std::vector<TimeSeriesPoint>>* series, bool relative) const
{
    std::vector<std::int32_t> types;
    {
        const std::lock_guard lock(m_mutex);
        if (!readyLocked()) return com::E_ABORT;
        types.assign(paramTypes.begin(), paramTypes.begin() + std::min<std::size_t>(paramTypes.size(), static_cast<std::size_t>(paramCount)));
    }
    if (!points || !attributes || !series || points->empty()) return com::E_INVALIDARG;
    try {
        attributes->clear();
        series->clear();
        if (types.empty()) return com::E_ABORT;
        for (std::int32_t t : types) {
            // Cyclone attributes are left out, so a file with nothing else ends in E_ABORT below.
            if (t == weather::kTypeCyclone) continue;
            for (std::int32_t a : ReadoutAttributes(t)) attributes->push_back({t, a, ""});
        }
        if (attributes->empty()) return com::E_ABORT;
        series->assign(attributes->size(), {});
        std::vector<double> times;
        times.reserve(points->size());
        for (const TWRoutePoint& p : *points) times.push_back(DateTimeToVariantTime(p.time));
        for (std::size_t i = 0; i < attributes->size(); ++i) {
            const TWAttribute& attr = (*attributes)[i];
            // One query batch per attribute over the whole route, so the answer at index k belongs
            // to route point k.
            std::vector<weather::WeatherValueQuery> queries(points->size());
            for (std::size_t k = 0; k < points->size(); ++k) {
                weather::WeatherValueQuery& q = queries[k];
                q.type = attr.type;
                q.attribute = attr.attribute;
                q.time = times[k];
                q.longitude = nrm2deg((*points)[k].pos.x);
                q.latitude = nrm2deg((*points)[k].pos.y);
                // No answer stays "no value", never a calm 0.
                q.value = com::Variant();
            }
            const com::HRESULT hr = properties->QueryValues(queries);
            if (com::failed(hr)) return hr;
            auto& out = (*series)[i];
            out.reserve(queries.size());
            for (std::size_t k = 0; k < queries.size(); ++k) {
                double v = queries[k].value.vt() == com::VT_R8 ? *queries[k].value.toDouble() : kWeatherNoValue;
                if (relative && v != kWeatherNoValue && (attr.attribute == weather::kAttrDirection || attr.attribute == weather::kAttrWaveDirection)) {
                    // fmod keeps the sign of its first argument, so the result is moved into
                    // 0..360: direction 10 on course 350 gives -340, then 20. The no-value marker
                    // is kept out of this by the test above, or it would turn into a plausible
                    // angle.
                    v = std::fmod(v - (*points)[k].course, 360.0);
                    if (v < 0) v += 360.0;
                    // A tiny negative remainder plus 360 can round to exactly 360, which becomes 0
                    // here.
                    if (v >= 360.0) v -= 360.0;
                }
                out.push_back({queries[k].time, v});
            }
        }
        return com::S_OK;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
}

}  // namespace orveld
