// WeatherManager2: file loading (the calling thread and the loading thread), the data time window, the
// display time and the section "Weather Params" of Weather.ini.
#include <algorithm>
#include <charconv>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/weather/TGribLoadThread.h"
#include "chartprogram/weather/WeatherManager2.h"
#include "chartprogram/weather/WeatherTime.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/weather/GribReadApart.h"

namespace orveld {

namespace {
constexpr const char* kParams = "Weather Params";
// Start values for the window search. A first time starts at the largest double and a last time at
// the smallest positive normal double, so a real date replaces either one, and a bound still equal
// to its start value means that no time was found.
constexpr double kLargest = 1.7976931348623157e308;
constexpr double kSmallest = 2.2250738585072014e-308;
// Half a second: times that close count as the same when the display time is checked against the window.
constexpr double kTimeSlack = 0.5 / 86400.0;

// Reads a whole number strictly: an empty text, a number out of range or trailing characters all
// give -1, which the callers take as "not set". A stored -1 therefore cannot be told apart from a
// missing key.
std::int32_t iniInt(const os::IniFile& ini, const std::string& key, const char* def)
{
    const std::string s = ini.readString(kParams, key, def);
    std::int32_t v = 0;
    if (s.empty()) return -1;
    // from_chars stops at the first character it cannot use and still reports success, so the end
    // pointer is compared as well: "12" gives 12, but "12x" and "1.5" give -1.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() ? v : -1;
}
}  // namespace

// The earliest and latest times of the loaded parameters, kept apart for cyclones and all other
// types because the two can come from different files and need not overlap.
struct WeatherManager2::WindowTimes {
    double cycloneFirst = kLargest, cycloneLast = kSmallest;
    double otherFirst = kLargest, otherLast = kSmallest;

    [[nodiscard]] std::pair<double, double> combined() const
    {
        // A group with an untouched bound counts as empty and the other group decides. When both
        // are empty the start values come back, so the start lies above the end.
        if (cycloneFirst == kLargest || cycloneLast == kSmallest) return {otherFirst, otherLast};
        if (otherFirst == kLargest || otherLast == kSmallest) return {cycloneFirst, cycloneLast};
        // Windows that do not overlap are not joined: the later one wins.
        if (cycloneLast < otherFirst) return {otherFirst, otherLast};
        if (otherLast < cycloneFirst) return {cycloneFirst, cycloneLast};
        // Windows that overlap or just touch are joined: cyclones 10 to 20 and others 20 to 25
        // give 10 to 25, while cyclones 10 to 12 with the same others gave 20 to 25 above.
        return {std::min(cycloneFirst, otherFirst), std::max(cycloneLast, otherLast)};
    }
};

// Position i in types must be the component's parameter index i, since the times are asked for by
// that index. *last keeps the result of the latest query only, so a later success hides an earlier
// failure, and with no types it is left untouched.
WeatherManager2::WindowTimes WeatherManager2::readWindow(const std::vector<std::int32_t>& types, com::HRESULT* last) const
{
    WindowTimes w;
    for (std::size_t i = 0; i < types.size(); ++i) {
        com::Variant v;
        *last = properties->GetParamProperty(static_cast<std::int32_t>(i), weather::kParamFirstTime, &v);
        // Without a usable first time the parameter's last time is not asked for either, so it
        // adds nothing to the window.
        if (*last != com::S_OK || v.vt() != com::VT_DATE) continue;
        const double first = *v.toDouble();
        const bool cyclone = types[i] == weather::kTypeCycloneTrack || types[i] == weather::kTypeCyclone;
        // The references pick the group once; the comparisons below then serve both groups.
        double& groupFirst = cyclone ? w.cycloneFirst : w.otherFirst;
        double& groupLast = cyclone ? w.cycloneLast : w.otherLast;
        if (first < groupFirst) groupFirst = first;
        *last = properties->GetParamProperty(static_cast<std::int32_t>(i), weather::kParamLastTime, &v);
        // The first time has already been counted here, so a parameter lacking only its last time
        // can still move the group's start.
        if (*last != com::S_OK || v.vt() != com::VT_DATE) continue;
        if (*v.toDouble() > groupLast) groupLast = *v.toDouble();
    }
    return w;
}

// Takes over a new window and pulls the display time to its nearer end: with a window of 100 to
// 105, a display time of 98 becomes 100 and 107 becomes 105. The caller must hold m_mutex, as it
// is not locked here.
void WeatherManager2::applyWindowLocked(const WindowTimes& w)
{
    const auto [start, end] = w.combined();
    dataStartTime = start;
    dataEndTime = end;
    if (displayTime < dataStartTime) displayTime = dataStartTime;
    if (displayTime > dataEndTime) displayTime = dataEndTime;
}

// Hands the file to the component, reads back what it now holds without the lock, then publishes
// everything under m_mutex. The return value is that of the reset or of the read-back, not of the
// load itself: a refused file can still return S_OK and shows only in the error text.
com::HRESULT WeatherManager2::loadFile(const std::string& path, bool cyclone)
{
    if (!drawObject || !properties) return com::E_ABORT;
    if (path.empty()) return com::E_INVALIDARG;
    try {
        com::HRESULT hr = drawObject->Reset(std::string());
        if (com::failed(hr)) return hr;
        // Cyclone files have their own property. For the rest the engine version decides: 499
        // takes kPropLoadWeather, 500 takes kPropLoadAny.
        const std::int32_t property = cyclone ? weather::kPropLoadCyclones
                                      : ChartEngineVersion < 500 ? weather::kPropLoadWeather
                                                                 : weather::kPropLoadAny;
        // A failure does not end the call: r is kept apart from last, and the component is still
        // asked for its contents, which may be earlier data.
        const com::HRESULT r = properties->SetProperty(property, com::Variant::fromString(path));
        // Writes fields shared between threads, so it may only be called with m_mutex held, as
        // both call sites do.
        const auto setErrors = [&] {
            std::string& error = cyclone ? cycloneLoadError : weatherLoadError;
            if (com::failed(r)) {
                // The file is named: a refused file among several forecasts is otherwise not found again.
                const std::string text = WeatherLoadErrorText(r);
                // A failure code without a text leaves the previous error as it was.
                if (!text.empty()) error = text + " File: " + path;
            } else {
                error.clear();
                // A forecast read inside the program for want of its reading program: the user is told once.
                if (!cyclone) error = weather::takeGribReaderNotice();
            }
            // S_FALSE counts as success here and sets the notice; any other success clears it, and
            // a failed load leaves it alone.
            if (cyclone && com::succeeded(r)) noCyclonesNotice = r == com::S_FALSE;
        };
        // What the component holds now: count, types, times.
        com::Variant count;
        com::HRESULT last = properties->GetProperty(weather::kPropParamCount, &count);
        if (last != com::S_OK) {
            const std::lock_guard lock(m_mutex);
            setErrors();
            paramCount = 0;
            paramTypes.clear();
            return last;
        }
        // A count of another variant type, or a negative one, is treated as no parameters.
        const std::int32_t n = count.vt() == com::VT_I4 ? std::max(0, *count.toInt32()) : 0;
        std::vector<std::int32_t> types(static_cast<std::size_t>(n), 0);
        // A type that cannot be read stays 0 but keeps its place, because readWindow uses the
        // position as the parameter index. The zeros are dropped only from the list given to the
        // alarms.
        for (std::int32_t i = 0; i < n; ++i) {
            com::Variant t;
            if (properties->GetParamProperty(i, weather::kParamType, &t) == com::S_OK && t.vt() == com::VT_I4)
                types[static_cast<std::size_t>(i)] = *t.toInt32();
        }
        const WindowTimes window = readWindow(types, &last);
        // Everything the load changes becomes visible at once.
        {
            const std::lock_guard lock(m_mutex);
            setErrors();
            paramCount = n;
            paramTypes = types;
            applyWindowLocked(window);
            std::vector<std::int32_t> present;
            for (std::int32_t t : types)
                if (t != 0) present.push_back(t);
            alarms.SetPresentTypes(present);
            if (!cyclone) {
                (void)alarms.CheckAvailable();
                alarmExpression = alarms.GetConditionText();
            }
            (void)buildDrawPropertiesLocked();
            std::string& loaded = cyclone ? loadedCycloneFile : loadedWeatherFile;
            if (n == 0) {
                dataLoaded = false;
                loaded.clear();
            } else {
                dataLoaded = true;
                // A refused file leaves the earlier data, and its path, in place.
                if (com::succeeded(r)) loaded = path;
            }
        }
        // Done after the lock is released, so drawing code that asks this manager for its times
        // does not meet a lock held by its own caller. A cyclone load leaves the redraw to others.
        if (!cyclone) redrawView();
        return last;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
}

com::HRESULT WeatherManager2::LoadWeatherFile(const std::string& path) { return loadFile(path, false); }

com::HRESULT WeatherManager2::LoadCycloneFile(const std::string& path) { return loadFile(path, true); }

com::HRESULT WeatherManager2::StartWeatherLoad(const std::string& path, std::function<void()> onLoaded)
{
    if (!IsInitialized()) return com::E_ABORT;
    bool idle = false;
    // The exchange tests and sets the flag in one step, so of two calls at the same moment only
    // one goes on. This method does not clear the flag again; the loader receives its address.
    if (!loading.compare_exchange_strong(idle, true)) return kLoadBusy;
    // The previous thread has posted its notice and ended; it is joined before the next starts.
    if (m_loader) m_loader->Join();
    m_loader.reset();
    // The loader holds this manager, the address of its flag and a callback that captures this, so
    // the manager must outlive the running thread.
    m_loader = std::make_unique<TGribLoadThread>(
        this, &loading, path, [this](std::function<void()> work) { postToMainThread(std::move(work)); }, std::move(onLoaded));
    return com::S_OK;
}

void WeatherManager2::WaitForLoad()
{
    // Without a loader this returns at once. The loader object is kept after the join, and the
    // next StartWeatherLoad joins it again before replacing it.
    if (m_loader) m_loader->Join();
}

// --- display time -------------------------------------------------------------------------------------------------

double WeatherManager2::DataStartTime() const
{
    const std::lock_guard lock(m_mutex);
    return dataStartTime;
}

double WeatherManager2::DataEndTime() const
{
    const std::lock_guard lock(m_mutex);
    return dataEndTime;
}

namespace {
// Shared by the three getters, which call it with m_mutex held so that readiness and value belong
// together. *out is written only on success.
com::HRESULT toDateTime(bool ready, double value, double* out)
{
    if (!ready) return com::E_ABORT;
    if (!out) return com::E_INVALIDARG;
    try {
        *out = VariantTimeToDateTime(value);
        return com::S_OK;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
}
}  // namespace

com::HRESULT WeatherManager2::GetDisplayDateTime(double* out) const
{
    const std::lock_guard lock(m_mutex);
    return toDateTime(readyLocked(), displayTime, out);
}

double WeatherManager2::GetDisplayVariantTime() const
{
    // Gives the stored value as it is, without the readiness check of GetDisplayDateTime.
    const std::lock_guard lock(m_mutex);
    return displayTime;
}

com::HRESULT WeatherManager2::GetDataStartDateTime(double* out) const
{
    const std::lock_guard lock(m_mutex);
    return toDateTime(readyLocked(), dataStartTime, out);
}

com::HRESULT WeatherManager2::GetDataEndDateTime(double* out) const
{
    const std::lock_guard lock(m_mutex);
    return toDateTime(readyLocked(), dataEndTime, out);
}

com::HRESULT WeatherManager2::SetDisplayDateTime(const double* dateTime, bool redraw)
{
    // The view is noted under the lock and redrawn after its release, since a redraw may ask this
    // manager for the time and need the same lock.
    MapView* v = nullptr;
    {
        const std::lock_guard lock(m_mutex);
        if (!readyLocked()) return com::E_ABORT;
        if (!dateTime) return com::E_INVALIDARG;
        double t = 0;
        try {
            t = DateTimeToVariantTime(*dateTime);
        } catch (...) {
            return com::E_UNEXPECTED;
        }
        // The slack is about 0.0000058 days. With a window end of 100, 100.000004 (0.35 s later)
        // is accepted and stored as exactly 100, while 100.00001 (0.86 s later) is refused. A
        // window without times, whose start lies above its end, fails this test too, so std::clamp
        // gets its bounds in order.
        if (t < dataStartTime - kTimeSlack || t > dataEndTime + kTimeSlack) return com::E_INVALIDARG;
        displayTime = std::clamp(t, dataStartTime, dataEndTime);
        if (redraw && overlayVisible) v = view;
    }
    if (v && v->ready) v->Redraw();
    return com::S_OK;
}

// Gives the component the new offset, reads the window it then reports, and moves the display time
// by the change in offset: from 1 to 3 it moves by 2. A refused offset returns before any field
// has changed.
com::HRESULT WeatherManager2::SetDisplayTime(double offset, bool redraw)
{
    if (!IsInitialized() || !properties) return com::E_ABORT;
    try {
        com::HRESULT last = properties->SetProperty(weather::kPropTimeOffset, com::Variant::fromDouble(offset));
        if (com::failed(last)) return last;
        std::vector<std::int32_t> types;
        {
            // Copied so that the component can be queried below without holding the lock.
            const std::lock_guard lock(m_mutex);
            types = paramTypes;
        }
        const WindowTimes window = readWindow(types, &last);
        double previousOffset = 0;
        double t = 0;
        {
            const std::lock_guard lock(m_mutex);
            // The instant shown is taken before the new window clamps it: clamped first, a display time at
            // the window's end would move by the offset twice.
            if (toDateTime(readyLocked(), displayTime, &t) != com::S_OK) t = 0;
            applyWindowLocked(window);
            // The old offset is only read here. The lock must end before SetDisplayDateTime, which
            // takes m_mutex itself.
            previousOffset = timeOffset;
        }
        // The same instant in the new frame; outside the new window the clamped time stays.
        t += offset - previousOffset;
        (void)SetDisplayDateTime(&t, false);
        // The move above asked for no redraw, so the view is drawn once, after the new offset is
        // stored.
        MapView* v = nullptr;
        {
            const std::lock_guard lock(m_mutex);
            timeOffset = offset;
            if (redraw && overlayVisible) v = view;
        }
        if (v && v->ready) v->Redraw();
        return last;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
}

// --- Weather.ini ----------------------------------------------------------------------------------------------------

com::HRESULT WeatherManager2::LoadWeatherParams()
{
    std::unique_ptr<os::IniFile> ini;
    try {
        ini = std::make_unique<os::IniFile>(os::mapPath("Weather.ini"));
    } catch (...) {
        return com::E_UNEXPECTED;
    }
    // Without a view the records are still read; only the view properties wait.
    std::vector<std::pair<std::int32_t, std::int32_t>> viewSettings;
    MapView* v = nullptr;
    try {
        const std::lock_guard lock(m_mutex);
        v = view;
        // Read before the groups because the wind unit sent to the view depends on it. A missing
        // value keeps the current setting, and any number other than 1 turns it off.
        const std::int32_t knots = iniInt(*ini, "WindInKnots", "-1");
        if (knots != -1) windInKnots = knots == 1;
        // No group lies beyond the section's keys: a damaged count cannot keep the reading going for ever.
        const std::int32_t count = std::min<std::int32_t>(iniInt(*ini, "NumParams", "-1"),
                                                          static_cast<std::int32_t>(ini->readSection(kParams).size()));
        // A missing or unreadable NumParams gives -1, so no group is read.
        for (std::int32_t i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            const std::int32_t cls = iniInt(*ini, "Class" + n, ""), metrics = iniInt(*ini, "Metrics" + n, "");
            const std::int32_t symbol = iniInt(*ini, "PointSymbol" + n, ""), units = iniInt(*ini, "Units" + n, "");
            const std::int32_t active = iniInt(*ini, "Active" + n, "");
            // The record is found by the stored class, not by the group's number, so the groups
            // may stand in any order. A missing or unknown class skips its group.
            TWObject* o = objects.Find(cls);
            if (!o) continue;
            if (metrics != -1) o->classMask = metrics;
            if (active != -1) o->shown = active;
            std::int32_t property = -1, value = -1;
            if (symbol != -1) {
                o->pointSymbol = symbol;
                if (cWeatherObjects::GetPointSymbolProperty(o->type, symbol, &property, &value) == com::S_OK) viewSettings.emplace_back(property, value);
            }
            if (units == -1) continue;
            o->unitCode = units;
            // With wind in knots the view gets the value for code 32 whatever unit was stored,
            // while the record keeps its own code: a stored 128 stays 128 in unitCode.
            if (cWeatherObjects::GetUnitsProperty(o->type, o->type == weather::kTypeWind && windInKnots ? 32 : units, &property, &value) == com::S_OK)
                viewSettings.emplace_back(property, value);
        }
    } catch (...) {
        // What was applied so far stays.
    }
    // The view is set after the lock is released, from the settings collected above, including
    // those gathered before an exception.
    if (v)
        for (const auto& [property, value] : viewSettings) (void)v->SetViewProperty(property, com::Variant::fromInt32(value));
    // Missing or damaged entries are not reported; only a failure to open the file gives an error.
    return com::S_OK;
}

com::HRESULT WeatherManager2::SaveWeatherParams() const
{
    try {
        os::IniFile ini(os::mapPath("Weather.ini"));
        {
            // The lock covers all groups, so the file gets one consistent set of records. It is
            // released before save(), so writing the file does not hold up other threads.
            const std::lock_guard lock(m_mutex);
            ini.writeString(kParams, "WindInKnots", windInKnots ? "1" : "0");
            // Must equal the size of objects.records: LoadWeatherParams reads no more groups than
            // this number, so with a longer array the last records would be saved but not read
            // back.
            ini.writeString(kParams, "NumParams", "17");
            for (std::size_t i = 0; i < objects.records.size(); ++i) {
                const TWObject& o = objects.records[i];
                const std::string n = std::to_string(i);
                ini.writeString(kParams, "Class" + n, std::to_string(o.type));
                ini.writeString(kParams, "Metrics" + n, std::to_string(o.classMask));
                ini.writeString(kParams, "PointSymbol" + n, std::to_string(o.pointSymbol));
                ini.writeString(kParams, "Units" + n, std::to_string(o.unitCode));
                ini.writeString(kParams, "Active" + n, std::to_string(o.shown));
            }
        }
        return ini.save() ? com::S_OK : com::E_UNEXPECTED;
    } catch (...) {
        return com::E_UNEXPECTED;
    }
}

}  // namespace orveld
