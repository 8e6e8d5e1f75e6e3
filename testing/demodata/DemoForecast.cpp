/*
 * Turns a few global GRIB samples into forecasts for other dates and areas, and stores one as a
 * file with its description. Load must succeed first: it decodes the sample fields and keeps one
 * encoded message as a template. Messages then picks the grid nodes of an area, asks ValueAt for
 * the weather at each, and writes the numbers into a fresh copy of the template for each field.
 * WriteDemoForecast calls Messages once per forecast step and puts the results into one file.
 * Messages and ValueAt change no members, so the result depends only on the samples and the
 * arguments.
 */
#include "testing/demodata/DemoForecast.h"

#include "chartprogram/weatherdownload/WeatherFileInfo.h"
#include "platform/os/Clock.h"

#include <eccodes.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

namespace orveld::demo {

namespace fs = std::filesystem;

namespace {

// Load accepts only this spacing, which gives 360 / 2.5 = 144 columns around the globe.
constexpr double kStep = 2.5;                 // degrees of the samples' grid
// With 144 columns a full turn takes 144 * 6 = 864 hours, or 36 days.
constexpr double kHoursPerColumn = 6.0;       // the weather moves one column east every six hours
// The second sample's weight is 0 at hour 0, 0.5 at hour 60, 1 at hour 120 and back to 0 at hour
// 240.
constexpr double kBlendPeriodHours = 240.0;   // from one sample to the other and back
// A fixed origin for the drift and the blend: both count hours from here and not from the run, so
// two runs agree about the same valid time.
constexpr double kEpoch2000 = 36526.0;        // 1 January 2000 as an OLE date
// The order must stay that of DemoField, whose values index this table and Sample::fields.
constexpr const char* kShortNames[3] = {"10u", "10v", "prmsl"};

// Owns one ecCodes handle and frees it on every way out of a scope, early error returns included.
// Do not copy one: both copies would delete the same handle.
struct Handle {
    codes_handle* h = nullptr;
    ~Handle()
    {
        if (h) codes_handle_delete(h);
    }
};

// Returns false so that a caller can report and leave in one statement; a null error drops the
// text.
bool fail(std::string* error, const std::string& why)
{
    if (error) *error = why;
    return false;
}

// An unreadable name comes back empty, which matches none of kShortNames, so Load passes over that
// message.
std::string shortName(codes_handle* h)
{
    char buf[64] = {};
    size_t len = sizeof buf;
    if (codes_get_string(h, "shortName", buf, &len) != 0) return {};
    return buf;
}

// Weight of the second sample at a valid time: 0 at the epoch, 1 half a period later.
double blend(double hours) { return 0.5 - 0.5 * std::cos(2.0 * M_PI * hours / kBlendPeriodHours); }

}  // namespace

bool DemoForecast::Load(const std::vector<fs::path>& gribFiles, std::string* error)
{
    m_samples.clear();
    m_ni = m_nj = 0;
    // Silences ecCodes' own log output; failures are reported through return codes and *error
    // instead.
    codes_context_set_logging_proc(codes_context_get_default(), [](const codes_context*, int, const char*) {});
    // The samples hold the two wind components in one message: each is handed out as its own field.
    codes_grib_multi_support_on(nullptr);
    // Multi-field support is a setting of the shared default context, not of this file, so the
    // destructor switches it off again on every return.
    struct MultiOff {
        ~MultiOff() { codes_grib_multi_support_off(nullptr); }
    } multiOff;
    for (const fs::path& file : gribFiles) {
        std::unique_ptr<FILE, int (*)(FILE*)> in(std::fopen(file.c_str(), "rb"), &std::fclose);
        if (!in) return fail(error, file.string() + ": not found");
        Sample sample;
        int err = 0;
        while (codes_handle* raw = codes_handle_new_from_file(nullptr, in.get(), PRODUCT_GRIB, &err)) {
            Handle h{raw};
            const std::string name = shortName(h.h);
            for (int f = 0; f < 3; ++f) {
                // The first message of a name wins; later ones, such as further forecast steps in
                // the same file, are skipped.
                if (name != kShortNames[f] || !sample.fields[f].empty()) continue;
                long ni = 0, nj = 0;
                size_t count = 0;
                char grid[64] = {};
                size_t gridLen = sizeof grid;
                double step = 0;
                if (codes_get_long(h.h, "Ni", &ni) || codes_get_long(h.h, "Nj", &nj) || codes_get_string(h.h, "gridType", grid, &gridLen) ||
                    codes_get_double(h.h, "iDirectionIncrementInDegrees", &step) || codes_get_size(h.h, "values", &count))
                    return fail(error, file.string() + ": " + name + " cannot be read");
                // ValueAt indexes both samples with the same row * m_ni + column, so every field
                // of every file must have the same dimensions. m_ni is still 0 until the first
                // field has been accepted, which then sets the size for the rest. The exact
                // comparison with 360 works because 2.5 has no rounding error in binary.
                if (std::string(grid) != "regular_ll" || std::fabs(step - kStep) > 1e-6 || ni * kStep != 360.0 ||
                    count != static_cast<size_t>(ni * nj) || (m_ni && (ni != m_ni || nj != m_nj)))
                    return fail(error, file.string() + ": " + name + " is not on the global 2.5 degree grid");
                sample.fields[f].resize(count);
                if (codes_get_double_array(h.h, "values", sample.fields[f].data(), &count))
                    return fail(error, file.string() + ": " + name + " cannot be decoded");
                m_ni = ni;
                m_nj = nj;
                // The pressure message is the template of every field: the wind comes two fields to a
                // message, whose bytes cannot be taken for one of them.
                if (m_samples.empty() && m_templates[0].empty() && f == static_cast<int>(DemoField::Pressure)) {
                    const void* message = nullptr;
                    size_t size = 0;
                    if (codes_get_message(h.h, &message, &size)) return fail(error, file.string() + ": no message");
                    // The bytes belong to the handle, which is deleted at the end of this pass, so
                    // they are copied.
                    m_templates[0].assign(static_cast<const char*>(message), size);
                }
            }
        }
        for (int f = 0; f < 3; ++f)
            if (sample.fields[f].empty()) {
                // Zero makes Loaded() false, so Messages refuses to work from an incomplete set,
                // even if an earlier file was complete.
                m_ni = m_nj = 0;
                return fail(error, file.string() + " holds no " + kShortNames[f]);
            }
        // The order of the files matters: ValueAt blends from the first sample to the last.
        m_samples.push_back(std::move(sample));
    }
    if (m_samples.empty()) return fail(error, "no forecast file given");
    return true;
}

// Needs a loaded forecast, a column in 0..m_ni-1 and a row in 0..m_nj-1; nothing is checked here.
// It finds where the weather came from, interpolates between the two columns there in each sample,
// then blends the samples. Nine hours after the epoch the shift is 1.5, so column 10 reads from
// 8.5: the mean of columns 8 and 9.
double DemoForecast::ValueAt(DemoField field, double validTime, int column, int row) const
{
    const double hours = (validTime - kEpoch2000) * 24.0;
    const double w = m_samples.size() > 1 ? blend(hours) : 0.0;
    // The weather of column c now is the samples' weather `shift` columns west of it.
    const double shift = std::fmod(hours / kHoursPerColumn, static_cast<double>(m_ni));
    // fmod keeps the sign of its first operand, so a column west of the shift comes out negative:
    // column 0 with shift 1.5 gives -1.5, which becomes 142.5 on 144 columns.
    double from = std::fmod(column - shift, static_cast<double>(m_ni));
    if (from < 0) from += static_cast<double>(m_ni);
    // The remainder matters when adding m_ni to a tiny negative number rounds to m_ni itself; the
    // column is then 0, not one past the row's end. The next column wraps the same way, from 143
    // to 0.
    const long c0 = static_cast<long>(std::floor(from)) % m_ni;
    const long c1 = (c0 + 1) % m_ni;
    const double t = from - std::floor(from);
    const auto value = [&](const std::vector<double>& v) {
        return v[row * m_ni + c0] * (1.0 - t) + v[row * m_ni + c1] * t;
    };
    const auto i = static_cast<std::size_t>(field);
    const double a = value(m_samples.front().fields[i]);
    const double b = value(m_samples.back().fields[i]);
    return a * (1.0 - w) + b * w;
}

// Returns one message per field, joined in the caller's order. A failure in any field gives up the
// whole result, and an empty field list gives an empty string.
std::optional<std::string> DemoForecast::Messages(double run, int stepHours, const std::vector<DemoField>& fields, const DemoArea* area,
                                                  std::string* error) const
{
    if (!Loaded()) {
        fail(error, "no forecast loaded");
        return std::nullopt;
    }
    // The grid nodes around the area (rows from north to south, as the samples run): the coarse grid is cut
    // outwards, so that the nodes cover the whole area however small it is.
    const DemoArea all;
    const DemoArea& a = area ? *area : all;
    // Written as negated comparisons so that a bound that is not a number is refused too.
    if (!(a.north > a.south) || !(a.east > a.west)) {
        fail(error, "the area is empty");
        return std::nullopt;
    }
    // The 1e-9 keeps a bound that lies on a node from slipping to the next one through rounding. A
    // west of 21 gives 8.4 and so column 8 (20 E); a west of -10 gives column -4, wrapped later.
    const long firstColumn = static_cast<long>(std::floor(a.west / kStep + 1e-9));
    // At most m_ni columns, so that no meridian appears twice: 0 to 360 would end at column 144
    // and is cut to 143.
    const long lastColumn = std::min(static_cast<long>(std::ceil(a.east / kStep - 1e-9)), firstColumn + m_ni - 1);
    const long firstRow = std::max(0L, static_cast<long>(std::floor((90.0 - std::min(90.0, a.north)) / kStep + 1e-9)));
    const long lastRow = std::min(m_nj - 1, static_cast<long>(std::ceil((90.0 - std::max(-90.0, a.south)) / kStep - 1e-9)));
    const long ni = lastColumn - firstColumn + 1;
    const long nj = lastRow - firstRow + 1;
    // The added 1e-7 day, about 9 ms, lifts a run that rounding left just below its hour, which
    // could otherwise be stamped with the hour before.
    const os::SystemTime t = os::fromDateValue(run + 1e-7);
    const double valid = run + stepHours / 24.0;
    double firstLon = firstColumn * kStep;
    while (firstLon < 0) firstLon += 360.0;
    while (firstLon >= 360.0) firstLon -= 360.0;

    std::string out;
    for (DemoField field : fields) {
        const std::string& message = m_templates[0];
        Handle h{codes_handle_new_from_message_copy(nullptr, message.data(), message.size())};
        if (!h.h) {
            fail(error, "the template message cannot be read");
            return std::nullopt;
        }
        size_t nameLength = std::strlen(kShortNames[static_cast<std::size_t>(field)]);
        // The template is already a pressure message, so only the wind fields need another name.
        if (field != DemoField::Pressure && codes_set_string(h.h, "shortName", kShortNames[static_cast<std::size_t>(field)], &nameLength) != 0) {
            fail(error, "ecCodes refused the wind field's name");
            return std::nullopt;
        }
        std::vector<double> values;
        values.reserve(static_cast<std::size_t>(ni * nj));
        for (long r = firstRow; r <= lastRow; ++r)
            for (long c = firstColumn; c <= lastColumn; ++c) {
                // C++ keeps the sign in a remainder, hence the second one: column -4 becomes 140,
                // which is 350 E.
                const long column = ((c % m_ni) + m_ni) % m_ni;
                values.push_back(ValueAt(field, valid, static_cast<int>(column), static_cast<int>(r)));
            }
        // The chain stops at the first key refused. Ni and Nj come before the values, whose count
        // must fit them. The date is packed as digits, so 5 March 2024 is 20240305, and 18 hours
        // becomes 1800.
        const bool ok = codes_set_long(h.h, "dataDate", t.year * 10000L + t.month * 100L + t.day) == 0 &&
                        codes_set_long(h.h, "dataTime", t.hour * 100L) == 0 && codes_set_long(h.h, "stepUnits", 1) == 0 &&
                        codes_set_long(h.h, "forecastTime", stepHours) == 0 && codes_set_long(h.h, "Ni", ni) == 0 &&
                        codes_set_long(h.h, "Nj", nj) == 0 &&
                        codes_set_double(h.h, "latitudeOfFirstGridPointInDegrees", 90.0 - firstRow * kStep) == 0 &&
                        codes_set_double(h.h, "latitudeOfLastGridPointInDegrees", 90.0 - lastRow * kStep) == 0 &&
                        codes_set_double(h.h, "longitudeOfFirstGridPointInDegrees", firstLon) == 0 &&
                        codes_set_double(h.h, "longitudeOfLastGridPointInDegrees", firstLon + (ni - 1) * kStep) == 0 &&
                        codes_set_long(h.h, "numberOfDataPoints", ni * nj) == 0 &&
                        codes_set_double_array(h.h, "values", values.data(), values.size()) == 0;
        const void* bytes = nullptr;
        size_t size = 0;
        if (!ok || codes_get_message(h.h, &bytes, &size) != 0) {
            fail(error, std::string("ecCodes refused the ") + kShortNames[static_cast<std::size_t>(field)] + " message");
            return std::nullopt;
        }
        out.append(static_cast<const char*>(bytes), size);
    }
    return out;
}

// All four bounds lie on grid nodes, so Messages adds no margin: columns 8 to 48 and rows 36 to
// 60, or 41 * 25 = 1025 values per field.
DemoArea DemoForecastArea()
{
    // The demonstration charts lie near 32 S 61 E.
    return DemoArea{0.0, -60.0, 20.0, 120.0};
}

bool WriteDemoForecast(const fs::path& home, const DemoForecast& forecast, double nowOle, int days, int stepHours, const DemoArea& area,
                       bool* written, std::string* error)
{
    if (written) *written = false;
    if (days < 1 || stepHours < 1) return fail(error, "the forecast needs at least a day and an hour's step");
    // The whole part of an OLE date is its midnight, so all calls on one day share a run and file
    // names.
    const double run = std::floor(nowOle);
    const os::SystemTime t = os::fromDateValue(run + 1e-7);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02u_00-00-00", unsigned{t.year}, unsigned{t.month}, unsigned{t.day});
    const std::string base = std::string(stamp) + "_GFS";
    const fs::path weather = home / "Weather";
    const fs::path grib = weather / (base + ".prognosis.grb");
    const fs::path info = weather / "winfo" / (base + ".winfo");
    std::error_code ec;
    fs::create_directories(weather / "winfo", ec);
    if (ec) return fail(error, "the weather folder cannot be made: " + ec.message());

    // Earlier demonstration forecasts go; anything else in the folder stays.
    for (fs::directory_iterator it(weather / "winfo", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".winfo" || it->path() == info) continue;
        WeatherFileInfo old;
        if (!old.LoadFromFile(it->path()) || old.Description != kDemoForecastDescription) continue;
        // A separate error code, because a failed removal must not end the loop, which runs on ec.
        std::error_code rm;
        // The data file goes only if it lies directly in this weather folder; otherwise just the
        // description is removed.
        if (fs::path(old.FileName).parent_path() == weather) fs::remove(old.FileName, rm);
        fs::remove(it->path(), rm);
    }
    // Both files must exist; if either is missing, both are written again.
    if (fs::is_regular_file(grib, ec) && fs::is_regular_file(info, ec)) return true;

    // Written under a temporary name in the same folder and renamed when complete, so a
    // half-written forecast never carries the final name.
    const fs::path temp = weather / ("." + base + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        // The last hour is included: 5 days at 6 hours give 21 steps of three messages each.
        for (int h = 0; h <= days * 24; h += stepHours) {
            const auto bytes = forecast.Messages(run, h, {DemoField::WindU, DemoField::WindV, DemoField::Pressure}, &area, error);
            if (!bytes) return false;
            out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        }
        // A failed write leaves the stream in error, so this one test covers the whole loop.
        if (!out.flush()) return fail(error, temp.string() + " cannot be written");
    }
    fs::rename(temp, grib, ec);
    if (ec) return fail(error, grib.string() + " cannot be written: " + ec.message());

    WeatherFileInfo description;
    description.FileName = grib.string();
    description.SendTime = run;
    description.StartDate = run;
    description.Name = "GFS";
    description.Description = kDemoForecastDescription;
    description.Period = days;
    description.TimeStep = stepHours;
    description.North = area.north;
    description.South = area.south;
    description.West = area.west;
    // The description takes east in -180..180, so 190 becomes -170.
    description.East = area.east > 180.0 ? area.east - 360.0 : area.east;
    description.Objects = {{"Wind", "Wind at 10 m", 64, 400, 1}, {"Pressure", "Pressure reduced to mean sea level", 32, 400, 2}};
    // Saved last, so that a new description appears only once its data file is in place.
    if (!description.SaveToFile(info)) return fail(error, info.string() + " cannot be written");
    if (written) *written = true;
    return true;
}

}  // namespace orveld::demo
