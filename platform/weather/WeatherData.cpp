/*
 * Answers what the weather is at a time and place from gridded fields and cyclone tracks. For a
 * field, the time is turned into two steps and a weight, the position into a grid cell with
 * weights, and the sampled components into the attribute asked for; a cyclone is interpolated
 * along its track and chosen by distance. WeatherDataSet::make builds the set and its parameter
 * list once, and the lookups then only read it. Times here are UTC days, and the searches rely on
 * ascending times and latitudes.
 */
#include "platform/weather/WeatherData.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/weather/WeatherTypes.h"

namespace orveld::weather {

namespace {
constexpr double kRad = std::numbers::pi / 180.0;
// Lets a latitude that misses the grid edge by rounding still count as on it.
constexpr double kLatitudeSlack = 1e-9;

// Brings an angle into 0 up to but not including 360: -30 gives 330. The last test is needed
// because a tiny negative remainder plus 360 rounds to exactly 360.
double normalise360(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    if (d < 0) d += 360.0;
    return d >= 360.0 ? 0.0 : d;
}

// Degrees from north of a vector (east, north).
double bearingOf(double east, double north) { return normalise360(std::atan2(east, north) / kRad); }

// Longitude difference b - a brought into -180..180.
double lonDelta(double a, double b)
{
    // fmod leaves a value between -360 and 360, so one correction is enough: from 170 to -170,
    // -340 becomes 20, the short way east.
    double d = std::fmod(b - a, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}
}  // namespace

// Finds the two rows around a latitude and the weight wy of the upper one: with rows 10, 20 and
// 30, latitude 25 gives rows 1 and 2 and wy 0.5. Latitudes beyond the edge are refused, not
// extrapolated.
bool locateLatitude(const GridGeometry& grid, double latitude, GridCell& out)
{
    if (grid.nj <= 0 || grid.latitudes.size() != static_cast<std::size_t>(grid.nj) || !std::isfinite(latitude)) return false;
    const auto& lats = grid.latitudes;
    if (latitude < lats.front() - kLatitudeSlack || latitude > lats.back() + kLatitudeSlack) return false;
    if (grid.nj == 1) {
        out.j0 = out.j1 = 0;
        out.wy = 0;
        return true;
    }
    const double lat = std::clamp(latitude, lats.front(), lats.back());
    auto it = std::upper_bound(lats.begin(), lats.end(), lat);
    // On the last row upper_bound finds nothing greater, so the last pair is used and wy becomes
    // 1.
    std::size_t j1 = it == lats.end() ? lats.size() - 1 : static_cast<std::size_t>(it - lats.begin());
    if (j1 == 0) j1 = 1;
    const std::size_t j0 = j1 - 1;
    const double span = lats[j1] - lats[j0];
    out.j0 = j0;
    out.j1 = j1;
    // Two rows at the same latitude would divide by zero; the lower one is taken instead.
    out.wy = span > 0 ? std::clamp((lat - lats[j0]) / span, 0.0, 1.0) : 0.0;
    return true;
}

// Works in steps east of the first column, so a grid may cross the 0 or 180 meridian: from 350
// with step 1, longitude 5 is x = 15.
bool locateLongitude(const GridGeometry& grid, double longitude, GridCell& out)
{
    if (grid.ni <= 0 || grid.lonStep <= 0 || !std::isfinite(longitude)) return false;
    const double x = normalise360(longitude - grid.firstLongitude) / grid.lonStep;
    if (grid.global) {
        const double f = std::floor(x);
        const auto i0 = static_cast<std::size_t>(f) % static_cast<std::size_t>(grid.ni);
        out.i0 = i0;
        // A global grid closes on itself: with 360 columns from 0 at step 1, longitude -0.5 gives
        // x = 359.5, so columns 359 and 0 with wx 0.5.
        out.i1 = (i0 + 1) % static_cast<std::size_t>(grid.ni);
        out.wx = x - f;
        return true;
    }
    const double last = static_cast<double>(grid.ni - 1);
    if (x > last + 1e-9) return false;
    if (grid.ni == 1) {
        out.i0 = out.i1 = 0;
        out.wx = 0;
        return true;
    }
    const double xc = std::min(x, last);
    auto i0 = static_cast<std::size_t>(std::floor(xc));
    // On the last column the cell is moved back by one so that i1 stays inside the grid: with 21
    // columns, x = 20 gives i0 = 19 and wx = 1.
    if (i0 >= static_cast<std::size_t>(grid.ni - 1)) i0 = static_cast<std::size_t>(grid.ni - 2);
    out.i0 = i0;
    out.i1 = i0 + 1;
    out.wx = std::clamp(xc - static_cast<double>(i0), 0.0, 1.0);
    return true;
}

// The cell may be partly filled when this returns false, so it must be used only after true.
bool locateOnGrid(const GridGeometry& grid, double latitude, double longitude, GridCell& out)
{
    return locateLatitude(grid, latitude, out) && locateLongitude(grid, longitude, out);
}

// Picks the steps around a time and the weight of the later one: between steps 0.0 and 0.25, time
// 0.0625 gives weight 0.25. A time outside the field's range by more than kSameTimeDays gives
// nothing.
std::optional<TimeWeight> fieldTimeWeight(const WeatherField& field, double utcTime)
{
    const auto& t = field.times;
    if (t.empty() || !std::isfinite(utcTime)) return std::nullopt;
    if (utcTime < t.front() - kSameTimeDays || utcTime > t.back() + kSameTimeDays) return std::nullopt;
    if (t.size() == 1) return TimeWeight{0, 0, 0};
    auto it = std::upper_bound(t.begin(), t.end(), utcTime);
    std::size_t k1 = it == t.end() ? t.size() - 1 : static_cast<std::size_t>(it - t.begin());
    // A time just before the first step, within the tolerance, lands here; the clamp below then
    // turns its negative weight into 0.
    if (k1 == 0) k1 = 1;
    const std::size_t k0 = k1 - 1;
    double w = (utcTime - t[k0]) / (t[k1] - t[k0]);
    w = std::clamp(w, 0.0, 1.0);
    // A time within kSameTimeDays of a step uses that step alone, with both indices naming it. The
    // weight is multiplied by the interval so that the comparison is in days.
    if (w * (t[k1] - t[k0]) <= kSameTimeDays) return TimeWeight{k0, k0, 0};
    if ((1 - w) * (t[k1] - t[k0]) <= kSameTimeDays) return TimeWeight{k1, k1, 0};
    return TimeWeight{k0, k1, w};
}

// Gives nothing when the field has no grid or when the time or position lies outside it; the
// checks run before sampleAt, which needs a valid weight and cell.
std::optional<std::array<double, 4>> sampleField(const WeatherField& field, double utcTime, double latitude, double longitude)
{
    if (!field.grid) return std::nullopt;
    const auto tw = fieldTimeWeight(field, utcTime);
    if (!tw) return std::nullopt;
    GridCell cell;
    if (!locateOnGrid(*field.grid, latitude, longitude, cell)) return std::nullopt;
    return sampleAt(field, *tw, cell);
}

// Reads an attribute out of the four components, whose meaning depends on the type: wind and
// current hold an east and a north part, waves hold height, an east and a north part of the
// direction, and period. An attribute the type does not have gives nothing.
std::optional<double> fieldAttribute(std::int32_t type, std::int32_t attribute, const std::array<double, 4>& c)
{
    switch (type) {
    case kTypePressure:
    case kTypePressureHL:
        if (attribute == kAttrPressure) return c[0];
        break;
    case kTypeTemperature:
    case kTypeDewPoint:
    case kTypeSeaTemperature:
        if (attribute == kAttrTemperature) return c[0];
        break;
    case kTypeWind:
        if (attribute == kAttrSpeed) return std::hypot(c[0], c[1]);
        // Both signs are turned because the vector points where the air goes: east 5, north 0
        // gives 270, a west wind. The same vector as a current gives 90.
        if (attribute == kAttrDirection) return bearingOf(-c[0], -c[1]);   // where the wind comes from
        break;
    case kTypeCurrent:
        if (attribute == kAttrSpeed) return std::hypot(c[0], c[1]);
        if (attribute == kAttrDirection) return bearingOf(c[0], c[1]);     // where the current sets
        break;
    case kTypeRain:
        if (attribute == kAttrPrecipitation) return c[0];
        break;
    case kTypeIce:
        if (attribute == kAttrIce) return c[0];
        break;
    case kTypeCloud:
        if (attribute == kAttrCloud) return c[0];
        break;
    case kTypeWaterLevel:
        if (attribute == kAttrWaterLevel) return c[0];
        break;
    case kTypeSwell:
    case kTypeWindWaves:
    case kTypeTotalWaves:
        if (attribute == kAttrWaveHeight) return c[0];
        if (attribute == kAttrWaveDirection) return bearingOf(c[1], c[2]);
        if (attribute == kAttrWavePeriod) return c[3];
        break;
    default:
        break;
    }
    return std::nullopt;
}

// True where fieldAttribute returns c[0] unchanged, so the two switches must be changed together.
// Speeds and directions are computed from two components and therefore give false.
bool attributeIsFirstComponent(std::int32_t type, std::int32_t attribute)
{
    switch (type) {
    case kTypePressure: case kTypePressureHL: return attribute == kAttrPressure;
    case kTypeTemperature: case kTypeDewPoint: case kTypeSeaTemperature: return attribute == kAttrTemperature;
    case kTypeRain: return attribute == kAttrPrecipitation;
    case kTypeIce: return attribute == kAttrIce;
    case kTypeCloud: return attribute == kAttrCloud;
    case kTypeWaterLevel: return attribute == kAttrWaterLevel;
    case kTypeSwell: case kTypeWindWaves: case kTypeTotalWaves: return attribute == kAttrWaveHeight;
    default: return false;
    }
}

// Gives the cyclone's position and strength at a time, from a stored point or interpolated between
// two. The result points at the cyclone passed in, which must outlive it.
std::optional<CycloneFix> cycloneAt(const Cyclone& cyclone, double utcTime)
{
    const auto& p = cyclone.points;
    if (p.empty() || !std::isfinite(utcTime)) return std::nullopt;
    if (utcTime < p.front().time - kSameTimeDays || utcTime > p.back().time + kSameTimeDays) return std::nullopt;
    // A stored point close enough in time is returned whole, with its own observation and time;
    // this also settles times slightly outside the track's ends.
    for (const CyclonePoint& q : p)
        if (std::fabs(q.time - utcTime) <= kSameTimeDays) return CycloneFix{&cyclone, q};
    auto it = std::upper_bound(p.begin(), p.end(), utcTime, [](double t, const CyclonePoint& q) { return t < q.time; });
    if (it == p.begin() || it == p.end()) return std::nullopt;
    const CyclonePoint& a = *std::prev(it);
    const CyclonePoint& b = *it;
    const double w = (utcTime - a.time) / (b.time - a.time);
    CyclonePoint m;
    m.time = utcTime;
    // An interpolated point carries this observation value whatever its two neighbours hold.
    m.observation = 4;
    m.latitude = a.latitude + (b.latitude - a.latitude) * w;
    // Goes the short way round, then back into -180..180: from 170 to -170 at w = 0.75 it is 170 +
    // 20 * 0.75 = 185, which becomes -175.
    m.longitude = a.longitude + lonDelta(a.longitude, b.longitude) * w;
    if (m.longitude > 180.0) m.longitude -= 360.0;
    if (m.longitude < -180.0) m.longitude += 360.0;
    // A value missing at either neighbour stays missing; it is not carried over from the other
    // one.
    const auto blend = [w](const std::optional<double>& x, const std::optional<double>& y) -> std::optional<double> {
        if (!x || !y) return std::nullopt;
        return *x + (*y - *x) * w;
    };
    // Courses need the short way too: from 350 to 10 at w = 0.5 the result is 0, where a plain
    // mean would give 180.
    if (a.course && b.course) m.course = normalise360(*a.course + lonDelta(*a.course, *b.course) * w);
    m.speed = blend(a.speed, b.speed);
    m.maxWind = blend(a.maxWind, b.maxWind);
    m.maxGust = blend(a.maxGust, b.maxGust);
    return CycloneFix{&cyclone, m};
}

std::shared_ptr<const WeatherDataSet> WeatherDataSet::make(std::vector<std::shared_ptr<const WeatherField>> fields,
                                                           std::vector<Cyclone> cyclones)
{
    auto set = std::make_shared<WeatherDataSet>();
    // The stable sort keeps fields of one type in the order given, which matters because field()
    // returns the first of them and value() tries them in that order.
    std::stable_sort(fields.begin(), fields.end(), [](const auto& a, const auto& b) { return a->type < b->type; });
    set->m_fields = std::move(fields);
    set->m_cyclones = std::move(cyclones);
    double first = 0, last = 0;
    bool any = false;
    for (const auto& f : set->m_fields) {
        if (!f || f->times.empty()) continue;
        set->m_parameters.push_back({f->type, f, f->times.front(), f->times.back()});
        // The pressure field is listed a second time under kTypePressureHL and shares the same
        // data.
        if (f->type == kTypePressure) set->m_parameters.push_back({kTypePressureHL, f, f->times.front(), f->times.back()});
        first = any ? std::min(first, f->times.front()) : f->times.front();
        last = any ? std::max(last, f->times.back()) : f->times.back();
        any = true;
    }
    // The alarm zone has no field of its own; it is listed whenever some field has times, over the
    // span of them all.
    if (any) set->m_parameters.push_back({kTypeAlarmZone, nullptr, first, last});
    // Starts the span afresh, so that cyclone times do not mix with field times.
    any = false;
    for (const Cyclone& c : set->m_cyclones) {
        if (c.points.empty()) continue;
        first = any ? std::min(first, c.points.front().time) : c.points.front().time;
        last = any ? std::max(last, c.points.back().time) : c.points.back().time;
        any = true;
    }
    if (any) {
        set->m_parameters.push_back({kTypeCycloneTrack, nullptr, first, last});
        set->m_parameters.push_back({kTypeCyclone, nullptr, first, last});
    }
    return set;
}

const WeatherField* WeatherDataSet::field(std::int32_t type) const
{
    for (const auto& f : m_fields)
        if (f->type == type) return f.get();
    return nullptr;
}

// Returns an empty variant wherever there is no answer. The time is UTC; timeOffset is used only
// to report a cyclone's time on the caller's clock.
com::Variant WeatherDataSet::value(std::int32_t type, std::int32_t attribute, double utcTime, double latitude, double longitude,
                                   double extent, double timeOffset) const
{
    if (type == kTypeCyclone) {
        std::optional<CycloneFix> best;
        double bestDistance = 0;
        for (const Cyclone& c : m_cyclones) {
            const auto fix = cycloneAt(c, utcTime);
            if (!fix) continue;
            const double dLat = fix->point.latitude - latitude;
            // A degree of longitude shrinks with the cosine of the latitude: at 60 degrees, 2
            // degrees of longitude count as 1. Distance and extent are thus both in degrees of
            // latitude.
            const double dLon = lonDelta(longitude, fix->point.longitude) * std::cos(latitude * kRad);
            const double d = std::hypot(dLat, dLon);
            // Written as a negation so that a NaN distance is skipped too.
            if (!(d <= extent)) continue;
            // On equal distances the earlier cyclone stays.
            if (!best || d < bestDistance) {
                best = fix;
                bestDistance = d;
            }
        }
        if (!best) return {};
        const CyclonePoint& p = best->point;
        const auto real = [](const std::optional<double>& x) { return x ? com::Variant::fromDouble(*x) : com::Variant(); };
        switch (attribute) {
        case kAttrObservation: return p.observation != 0 ? com::Variant::fromInt16(static_cast<std::int16_t>(p.observation)) : com::Variant();
        case kAttrStormKind:
            return best->cyclone->stormKind ? com::Variant::fromInt16(static_cast<std::int16_t>(*best->cyclone->stormKind)) : com::Variant();
        case kAttrName: return com::Variant::fromString(best->cyclone->name);
        case kAttrTime: return com::Variant::fromDate(p.time + timeOffset);
        case kAttrWmoHeader: return com::Variant::fromString(best->cyclone->wmoHeader);
        case kAttrDirection: return real(p.course);
        case kAttrSpeed: return real(p.speed);
        case kAttrMaxWind: return real(p.maxWind);
        case kAttrMaxGust: return real(p.maxGust);
        default: return {};
        }
    }
    if (type == kTypePressureHL || type == kTypeAlarmZone || type == kTypeCycloneTrack) return {};
    for (const auto& f : m_fields) {
        if (f->type != type) continue;
        const auto c = sampleField(*f, utcTime, latitude, longitude);
        // A field that does not cover the time or place passes the question to the next one of the
        // same type.
        if (!c) continue;
        const auto v = fieldAttribute(type, attribute, *c);
        // Further fields are not tried, since they have the same type and would lack the attribute
        // as well.
        if (!v) return {};
        return com::Variant::fromDouble(*v);
    }
    return {};
}

double oleDateFromCivil(int year, int month, int day, int hour, int minute, int second)
{
    // Days from 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
    const int y = year - (month <= 2 ? 1 : 0);
    // Rounds towards minus infinity, as integer division alone would round a negative year towards
    // zero and make yoe negative.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Counts days from 1 March, so that a leap day falls at the end of the counted year: 1 January
    // is day 306.
    const unsigned doy = static_cast<unsigned>((153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + static_cast<long long>(doe) - 719468;
    // 25569 is the OLE date of 1970-01-01. For 2000-01-01 06:00 days is 10957, so the result is
    // 36526.25.
    return 25569.0 + static_cast<double>(days) + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

}  // namespace orveld::weather
