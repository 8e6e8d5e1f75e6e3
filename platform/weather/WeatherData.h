// WeatherDataSet: the immutable snapshot of what a weather component holds - the GRIB fields (one row per
// parameter and level, on a latitude/longitude or Gaussian grid, with one or more forecast times) and the
// tropical cyclones of a cyclone file - and the evaluation of a value at a position and time.
//
// Values: bilinear between the four grid nodes around the position (longitudes wrap on global grids),
// linear between the two forecast times around the time; a vector field is interpolated as its u and v
// components and then turned into speed and direction (wind: where it comes from; current: where it
// goes); wave directions are interpolated as unit vectors. No value (VT_EMPTY) off the grid, outside the
// forecast times, or where a node that takes part is missing.
//
// Thread safety: immutable once made; shared between threads through shared_ptr.
//
// Example:
//   auto set = WeatherDataSet::make(fields, cyclones);
//   com::Variant v = set->value(kTypeWind, kAttrSpeed, 40827.0, 45.0, -30.0, 0.0);
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Variant.h"

namespace orveld::weather {

// A grid's nodes: rows of latitude (ascending, south first) by columns of longitude (eastwards).
struct GridGeometry {
    std::int32_t ni = 0;                  // columns
    std::int32_t nj = 0;                  // rows
    std::vector<double> latitudes;        // nj values, ascending
    double firstLongitude = 0;            // degrees, column 0
    double lonStep = 0;                   // degrees between columns, > 0
    bool global = false;                  // the columns go round the earth (the last joins the first)

    [[nodiscard]] std::size_t points() const { return static_cast<std::size_t>(ni) * static_cast<std::size_t>(nj); }
    friend bool operator==(const GridGeometry&, const GridGeometry&) = default;
};

// The four nodes around a position and the weights of the second ones.
struct GridCell {
    std::size_t i0 = 0, i1 = 0, j0 = 0, j1 = 0;
    double wx = 0, wy = 0;
};
// False off the grid.
[[nodiscard]] bool locateOnGrid(const GridGeometry& grid, double latitude, double longitude, GridCell& out);
// The two halves of locateOnGrid: the rows around a latitude, the columns around a longitude.
[[nodiscard]] bool locateLatitude(const GridGeometry& grid, double latitude, GridCell& out);
[[nodiscard]] bool locateLongitude(const GridGeometry& grid, double longitude, GridCell& out);

// One parameter row of GRIB data.
struct WeatherField {
    std::int32_t type = 0;                       // weather parameter type (1, 3..14)
    std::string level;                           // "heightAboveGround 10"
    std::shared_ptr<const GridGeometry> grid;
    std::vector<double> times;                   // OLE dates, UTC, ascending, distinct
    std::int32_t components = 1;                 // 1 scalar; 2 u, v; 4 wave height, direction sine, cosine, period
    // data[time * components + component]: grid.points() values row by row (NaN: missing).
    std::vector<std::vector<float>> data;

    [[nodiscard]] const float* values(std::size_t time, std::int32_t component) const
    {
        return data[time * static_cast<std::size_t>(components) + static_cast<std::size_t>(component)].data();
    }
};

// Components of a field interpolated at a position and time; nullopt when there is no value.
[[nodiscard]] std::optional<std::array<double, 4>> sampleField(const WeatherField& field, double utcTime, double latitude,
                                                               double longitude);
// The two forecast times around a time and the weight of the second: nullopt outside the times.
struct TimeWeight {
    std::size_t k0 = 0, k1 = 0;
    double w = 0;
};
[[nodiscard]] std::optional<TimeWeight> fieldTimeWeight(const WeatherField& field, double utcTime);
// One component's bilinear value at a located cell (v: that component's values at one time); false when a
// node that takes part is missing. Nodes of weight 0 take no part: a missing one there hides nothing.
[[nodiscard]] inline bool bilinearAt(const float* v, std::size_t ni, const GridCell& cell, double& out)
{
    const std::size_t n00 = cell.j0 * ni + cell.i0, n01 = cell.j0 * ni + cell.i1;
    const std::size_t n10 = cell.j1 * ni + cell.i0, n11 = cell.j1 * ni + cell.i1;
    const double w00 = (1 - cell.wx) * (1 - cell.wy), w01 = cell.wx * (1 - cell.wy);
    const double w10 = (1 - cell.wx) * cell.wy, w11 = cell.wx * cell.wy;
    double sum = 0;
    for (auto [index, weight] : {std::pair{n00, w00}, {n01, w01}, {n10, w10}, {n11, w11}}) {
        if (weight == 0) continue;
        const float x = v[index];
        if (std::isnan(x)) return false;
        sum += weight * static_cast<double>(x);
    }
    out = sum;
    return true;
}
// One component at a located cell with a time weight (no range checks; false when a node is missing).
// Inline with bilinearAt: the layer's drawing samples every point of its lattice through them.
[[nodiscard]] inline bool componentAt(const WeatherField& field, const TimeWeight& tw, std::int32_t component, const GridCell& cell, double& out)
{
    const std::size_t ni = static_cast<std::size_t>(field.grid->ni);
    double a = 0;
    if (!bilinearAt(field.values(tw.k0, component), ni, cell, a)) return false;
    if (tw.w > 0) {
        double b = 0;
        if (!bilinearAt(field.values(tw.k1, component), ni, cell, b)) return false;
        a = a + (b - a) * tw.w;
    }
    out = a;
    return true;
}
// The components at a located cell with a time weight (no range checks; nullopt when a node is missing).
[[nodiscard]] inline std::optional<std::array<double, 4>> sampleAt(const WeatherField& field, const TimeWeight& tw, const GridCell& cell)
{
    std::array<double, 4> c{};
    for (std::int32_t k = 0; k < field.components && k < 4; ++k)
        if (!componentAt(field, tw, k, cell, c[static_cast<std::size_t>(k)])) return std::nullopt;
    return c;
}
// The attribute of a field's type from its components (speed, direction ...); nullopt for an attribute
// the type does not have.
[[nodiscard]] std::optional<double> fieldAttribute(std::int32_t type, std::int32_t attribute, const std::array<double, 4>& c);
// True when fieldAttribute of the type and attribute is the first component as it is (a scalar field's
// value): then that component alone need be sampled.
[[nodiscard]] bool attributeIsFirstComponent(std::int32_t type, std::int32_t attribute);

struct CyclonePoint {
    double time = 0;                 // OLE date, UTC
    std::int32_t observation = 0;    // 2 forecasted, 3 observed (0 not given)
    double latitude = 0;             // degrees
    double longitude = 0;            // degrees
    std::optional<double> course;    // degrees
    std::optional<double> speed;     // m/s
    std::optional<double> maxWind;   // m/s
    std::optional<double> maxGust;   // m/s
};
struct Cyclone {
    std::string name;
    std::optional<std::int32_t> stormKind;
    std::string wmoHeader;
    std::vector<CyclonePoint> points;   // ascending time
};

// Where a cyclone is at a time (position and values interpolated between its points).
struct CycloneFix {
    const Cyclone* cyclone = nullptr;
    CyclonePoint point;   // observation 4 (interpolated) between two points
};
[[nodiscard]] std::optional<CycloneFix> cycloneAt(const Cyclone& cyclone, double utcTime);

// One parameter of the snapshot, in the order the component reports them (ascending type).
struct WeatherParameter {
    std::int32_t type = 0;
    std::shared_ptr<const WeatherField> field;   // the data of types 1..14 (type 2: the pressure's)
    double firstTime = 0;                        // OLE dates, UTC
    double lastTime = 0;
};

class WeatherDataSet {
public:
    // Builds the parameter list: the fields by ascending type, "Pressure H L" with each pressure field,
    // "Alarm Zone" once when any field exists, then the cyclone track and cyclone when cyclones exist.
    static std::shared_ptr<const WeatherDataSet> make(std::vector<std::shared_ptr<const WeatherField>> fields,
                                                      std::vector<Cyclone> cyclones);

    [[nodiscard]] const std::vector<std::shared_ptr<const WeatherField>>& fields() const { return m_fields; }
    [[nodiscard]] const std::vector<Cyclone>& cyclones() const { return m_cyclones; }
    [[nodiscard]] const std::vector<WeatherParameter>& parameters() const { return m_parameters; }

    // The value of an attribute of a type at a position (degrees) and UTC time; for cyclones the nearest
    // within extent degrees. VT_EMPTY when there is none. timeOffset is added to a cyclone's time.
    [[nodiscard]] com::Variant value(std::int32_t type, std::int32_t attribute, double utcTime, double latitude,
                                     double longitude, double extent, double timeOffset = 0) const;
    // The first field of a type (nullptr when none).
    [[nodiscard]] const WeatherField* field(std::int32_t type) const;

private:
    std::vector<std::shared_ptr<const WeatherField>> m_fields;
    std::vector<Cyclone> m_cyclones;
    std::vector<WeatherParameter> m_parameters;
};

// Times within half a second count as the same time.
inline constexpr double kSameTimeDays = 0.5 / 86400.0;

// Days since 1899-12-30 of a calendar date and time of day (UTC); the reverse gives whole seconds.
[[nodiscard]] double oleDateFromCivil(int year, int month, int day, int hour, int minute, int second);

}  // namespace orveld::weather
