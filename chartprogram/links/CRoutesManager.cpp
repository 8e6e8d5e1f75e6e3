/*
 * Runs the route engine for the chart program: it sets the engine's options, reads its port and
 * passage tables, keeps a list of restrictions beside the engine's own table, and computes legs
 * between stops. Initialize creates the engine, attaches the chart database, reads the stored
 * flags and applies them; until that succeeds, calls that need the engine are refused. User
 * choices are kept in CRoutes.ini, with passages stored by their position in the name-sorted
 * table. Single legs come from GetLeg, which also records how far each end lies from the sea-lane
 * network. ComputeLegs and GenerateRoute both build on it but treat a failed leg differently.
 */
#include "chartprogram/links/CRoutesManager.h"

#include "chartprogram/chartview/MapManager.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>

namespace orveld {

namespace {

using com::Variant;
using croutes::column;

// Each restriction becomes a strip twice this wide, 0.002 NM or about 3.7 m, because the engine
// takes a polygon and not a line.
constexpr double kRestrictionHalfWidthNm = 0.001;
// Size of one point in the engine's leg result. GetLeg reads x at byte 0, y at 4, a further 32-bit
// value at 8 and the flags at 14.
constexpr std::size_t kLegRecordBytes = 16;
constexpr std::uint16_t kOnNetworkFlag = 1;   // a leg record's flag: the point lies on the sea-lane network

double distanceNm(GeoPoint a, GeoPoint b) {
    double d = 0;
    // A failed or non-finite computation counts as 0 NM, so callers never get a NaN.
    return InvPosComputation(a, b, &d, nullptr) == 0 && std::isfinite(d) ? d : 0.0;
}

// An integer setting: the whole text is a decimal integer, else -1 ("absent").
int flagValue(const std::string& text) {
    int value = -1;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars does not accept a leading plus sign, so it is skipped here and "+1" reads as
    // 1.
    if (begin != end && *begin == '+') ++begin;
    const auto [p, ec] = std::from_chars(begin, end, value);
    // The number must use up the whole text: "1x" gives -1, as does an empty string. A stored "-1"
    // therefore cannot be told from a missing key.
    return ec == std::errc() && p == end && begin != end ? value : -1;
}

std::string textOf(const Variant& v) { return v.text() ? *v.text() : v.toString(); }

// Compares the coordinates exactly, with no tolerance. Two points a single unit apart count as
// different and get a leg between them.
bool samePosition(GeoPoint a, GeoPoint b) { return a.x == b.x && a.y == b.y; }

// Which stop lists can be computed: at least one stop; a single stop only when it is a port; some stop
// away from the first.
bool computable(const std::vector<TCRoutesStop>& stops) {
    if (stops.empty()) return false;
    if (stops.size() == 1) return stops[0].Kind == 2;
    // Comparing with the first stop is enough: if no stop differs from it, all of them coincide. A
    // round trip A, B, A passes because B differs.
    for (const TCRoutesStop& s : stops)
        if (!samePosition(s.Position, stops[0].Position)) return true;
    return false;
}

}  // namespace

// The sizes are the codes 0, 1, 2, 4 and 8, not a running number. Other values, such as 3, give an
// empty text.
std::string PortSizeText(std::int32_t size) {
    switch (size) {
    case 0: return "Unknown";
    case 1: return "Very Small";
    case 2: return "Small";
    case 4: return "Medium";
    case 8: return "Large";
    default: return "";
    }
}

std::filesystem::path CRoutesIniPath() { return os::programFolder() / "CRoutes.ini"; }

// An empty factory is replaced by one that creates the engine from the program folder. The version
// is held as a callable, so it can be replaced after construction; GetPorts and GetLeg ask it on
// each call.
CRoutesManager::CRoutesManager(EngineFactory factory) : m_factory(std::move(factory)) {
    if (!m_factory)
        m_factory = [](std::unique_ptr<croutes::RouteEngine>* engine) { return croutes::CreateRouteEngine(os::programFolder(), engine); };
    chartEngineVersion = [] { return ChartEngineVersion; };
}

CRoutesManager::~CRoutesManager() {
    if (Initialised) Shutdown();
}

std::string CRoutesManager::ReadDatabaseSetting() const {
    try {
        const os::IniFile ini(CRoutesIniPath());
        return ini.readString("Config", "use_database", "");
    } catch (...) {
        return "";
    }
}

// Either ends with a ready engine or calls Shutdown and returns the error, so no half-built engine
// stays behind. A second call while initialised returns S_OK and ignores its argument. The manager
// is marked as initialised only after all the steps have succeeded.
com::HRESULT CRoutesManager::Initialize(chartengine::ChartDatabase* database) {
    if (Initialised) return com::S_OK;
    if (database == nullptr) return com::E_POINTER;
    try {
        const com::HRESULT created = m_factory(&m_engine);
        if (com::failed(created) || !m_engine) {
            Shutdown();
            // A factory that reports success but delivers no engine is turned into E_FAIL, so the
            // caller cannot mistake it for success.
            return com::failed(created) ? created : com::E_FAIL;
        }
        if (const com::HRESULT hr = m_engine->AttachDatabase(database); com::failed(hr)) {
            Shutdown();
            return hr;
        }
        // A settings file that cannot be read does not stop the start: the flags keep the values
        // they have. Reading comes before ApplyOptions so that the stored choices reach the new
        // engine.
        try {
            ReadConfig();
        } catch (...) {
        }
        if (const com::HRESULT hr = ApplyOptions(); com::failed(hr)) {
            Shutdown();
            return hr;
        }
    } catch (...) {
        Shutdown();
        return com::E_UNEXPECTED;
    }
    Initialised = true;
    return com::S_OK;
}

// The option flags and the draught are left alone, so a later Initialize sends them to the new
// engine, apart from flags that the settings file overrides.
void CRoutesManager::Shutdown() {
    m_engine.reset();
    Restrictions.clear();
    PassageShape.clear();
    PassageShapeShown = false;
    Legs.clear();
    Initialised = false;
}

// ---- options -----------------------------------------------------------------------------------------------

com::HRESULT CRoutesManager::ApplyOptions() {
    if (!m_engine) return com::E_POINTER;
    // All the options are sent each time, whichever one changed. Ignoring the draught means
    // sending 0 while the Draught field keeps its value, so switching back needs no new input. The
    // first failure ends the loop, and options sent before it stay set.
    const std::pair<std::int32_t, Variant> options[] = {
        {croutes::kOptionInshore, Variant::fromInt32(UseInshore ? 1 : 0)},
        {croutes::kOptionReserved3, Variant::fromInt32(0)},
        {croutes::kOptionRivers, Variant::fromInt32(UseRivers ? 1 : 0)},
        {croutes::kOptionDeepwater, Variant::fromInt32(UseDeepwater ? 1 : 0)},
        {croutes::kOptionDraught, Variant::fromDouble(IgnoreDraft ? 0.0 : Draught)}};
    for (const auto& [code, value] : options)
        if (const com::HRESULT hr = m_engine->SetOption(code, value); com::failed(hr)) return hr;
    return com::S_OK;
}

// The value is stored before it is sent. Without an engine the call returns E_POINTER, but
// Initialize will still pass the new draught on.
com::HRESULT CRoutesManager::SetDraught(double metres) {
    Draught = metres;
    return ApplyOptions();
}

bool CRoutesManager::setEngineFlag(bool& field, bool on, std::int32_t code) {
    if (field == on) return true;
    field = on;
    (void)ApplyOptions();
    if (!m_engine) return false;
    // Success is judged by reading the option back, not by the result of ApplyOptions, which may
    // come from another option. The flag is saved here only when the engine returns an integer
    // that agrees with the request.
    Variant v;
    if (com::succeeded(m_engine->GetOption(code, &v)) && v.vt() == com::VT_I4 && (v.toInt32().value_or(0) != 0) == on) {
        WriteConfig();
        return true;
    }
    return false;
}

bool CRoutesManager::SetInshore(bool on) { return setEngineFlag(UseInshore, on, croutes::kOptionInshore); }
bool CRoutesManager::SetRivers(bool on) { return setEngineFlag(UseRivers, on, croutes::kOptionRivers); }
bool CRoutesManager::SetDeepwater(bool on) { return setEngineFlag(UseDeepwater, on, croutes::kOptionDeepwater); }

// The engine is not told about this flag; it is only kept in the field and saved.
bool CRoutesManager::SetUseDeviation(bool on) {
    UseDeviation = on;
    WriteConfig();
    return true;
}

bool CRoutesManager::SetIgnoreDraft(bool on) {
    if (IgnoreDraft != on) {
        IgnoreDraft = on;
        (void)ApplyOptions();
        WriteConfig();
    }
    return true;
}

void CRoutesManager::ReadConfig() {
    const os::IniFile ini(CRoutesIniPath());
    const std::pair<const char*, bool*> flags[] = {{"UseInshore", &UseInshore},
                                                   {"UseRivers", &UseRivers},
                                                   {"UseDeepwater", &UseDeepwater},
                                                   {"UseDeviation", &UseDeviation},
                                                   {"IgnoreDraft", &IgnoreDraft}};
    for (const auto& [key, field] : flags) {
        const int v = flagValue(ini.readString("Config", key, "-1"));
        // A missing or unreadable key leaves the field as it is. Any number other than 0 and -1
        // switches the flag on.
        if (v != -1) *field = v != 0;
    }
}

// Swallows every error, so changing an option still works when the settings file cannot be opened
// or written.
void CRoutesManager::WriteConfig() const {
    try {
        os::IniFile ini(CRoutesIniPath());
        ini.writeString("Config", "UseInshore", UseInshore ? "1" : "0");
        ini.writeString("Config", "UseRivers", UseRivers ? "1" : "0");
        ini.writeString("Config", "UseDeepwater", UseDeepwater ? "1" : "0");
        ini.writeString("Config", "UseDeviation", UseDeviation ? "1" : "0");
        ini.writeString("Config", "IgnoreDraft", IgnoreDraft ? "1" : "0");
        (void)ini.save();   // errors while writing are ignored
    } catch (...) {
    }
}

void CRoutesManager::WritePassageSetting(std::int32_t index, bool allowed) const {
    try {
        // The key is the passage's position in the table sorted by name. GetPassages looks it up
        // by the same number, so both sides must keep the same sort order.
        os::IniFile ini(CRoutesIniPath());
        ini.writeString("Passages", std::to_string(index), allowed ? "1" : "0");
        (void)ini.save();
    } catch (...) {
    }
}

// ---- catalogue -----------------------------------------------------------------------------------------------

com::HRESULT CRoutesManager::GetCountries(std::vector<std::string>* countries) {
    if (!ready()) return com::OLE_E_BLANK;
    if (countries == nullptr) return com::E_POINTER;
    std::shared_ptr<croutes::RouteEngineTable> t;
    if (const com::HRESULT hr = m_engine->OpenPortTable(&t); com::failed(hr)) return hr;
    (void)t->Sort(column(croutes::kPortCountry), 1);
    (void)t->MoveTo(croutes::kMoveFirst);
    std::int32_t count = 0;
    if (com::failed(t->GetCount(&count)) || count == 0) return com::E_FAIL;
    // Repeats are dropped by comparing neighbours only, which relies on the sort by country:
    // Chile, Chile, Denmark gives two entries. Because this starts empty, leading rows with no
    // country are left out. The output vector is added to, not cleared.
    std::string previous;
    while (true) {
        Variant v;
        if (const com::HRESULT hr = t->GetValue(column(croutes::kPortCountry), &v); com::failed(hr)) return hr;
        const std::string country = textOf(v);
        if (country != previous) countries->push_back(country);
        previous = country;
        const com::HRESULT next = t->MoveTo(croutes::kMoveNext);
        // MoveTo returns 1 when there is no further row, which is the normal end of the loop. Any
        // other non-zero result is an error.
        if (next == 1) return com::S_OK;
        if (next != 0) return com::E_FAIL;
    }
}

// Lists the ports that match both filters, where an empty text means no filter. The country is
// compared again row by row, so only exact matches are kept. A count of 0 gives E_FAIL, but if the
// checks in the loop reject every row the result is S_OK with an empty list.
com::HRESULT CRoutesManager::GetPorts(const std::string& country, const std::string& nameFilter, std::vector<TCRoutesPort>* ports) {
    if (!ready()) return com::OLE_E_BLANK;
    if (ports == nullptr) return com::E_POINTER;
    ports->clear();
    std::shared_ptr<croutes::RouteEngineTable> t;
    if (const com::HRESULT hr = m_engine->OpenPortTable(&t); com::failed(hr)) return hr;
    if (!nameFilter.empty())
        if (const com::HRESULT hr = t->SetFilter(column(croutes::kPortName), Variant::fromString(nameFilter)); com::failed(hr))
            return hr;
    if (!country.empty())
        if (const com::HRESULT hr = t->SetFilter(column(croutes::kPortCountry), Variant::fromString(country)); com::failed(hr))
            return hr;
    std::int32_t count = 0;
    if (com::failed(t->GetCount(&count)) || count == 0) return com::E_FAIL;
    (void)t->Sort(column(croutes::kPortName), 1);
    (void)t->MoveTo(croutes::kMoveFirst);
    // Without a version callable 402 is assumed, which selects the stricter rule below.
    const int version = chartEngineVersion ? chartEngineVersion() : 402;
    while (true) {
        Variant v;
        bool take = true;
        if (!country.empty()) {
            if (const com::HRESULT hr = t->GetValue(column(croutes::kPortCountry), &v); com::failed(hr)) return hr;
            take = textOf(v) == country;
        }
        if (take) {
            if (const com::HRESULT hr = t->GetValue(column(croutes::kPortFacilities), &v); com::failed(hr)) return hr;
            // Before version 406 a port needs facility bit 0: a value of 7 is kept, while 6 is
            // dropped. From 406 on the bit is not looked at.
            if (version < 406 && (v.toInt32().value_or(0) & 1) == 0) take = false;
        }
        if (take) {
            TCRoutesPort port;
            if (const com::HRESULT hr = t->GetValue(column(croutes::kPortName), &v); com::failed(hr)) return hr;
            port.Name = textOf(v);
            if (const com::HRESULT hr = t->GetValue(column(croutes::kPortLatitude), &v); com::failed(hr)) return hr;
            // The table holds degrees, while GeoPoint needs the chart's integer units. A value
            // that cannot be read as a number becomes 0.
            port.Position.y = deg2nrm(v.toDouble().value_or(0));
            if (const com::HRESULT hr = t->GetValue(column(croutes::kPortLongitude), &v); com::failed(hr)) return hr;
            port.Position.x = deg2nrm(v.toDouble().value_or(0));
            ports->push_back(std::move(port));
        }
        const com::HRESULT next = t->MoveTo(croutes::kMoveNext);
        if (next == 1) return com::S_OK;
        if (next != 0) return com::E_FAIL;
    }
}

com::HRESULT CRoutesManager::GetPortDetails(const std::string& name, TCRoutesPortDetails* details) {
    if (!ready()) return com::OLE_E_BLANK;
    if (details == nullptr) return com::E_POINTER;
    if (name.empty()) return com::E_INVALIDARG;
    std::shared_ptr<croutes::RouteEngineTable> t;
    if (const com::HRESULT hr = m_engine->OpenPortTable(&t); com::failed(hr)) return hr;
    (void)t->Sort(column(croutes::kPortName), 1);
    // Every non-zero result is handed back, including success codes such as 1. Callers must
    // compare with S_OK, because a test for failure alone would take untouched details for a found
    // port.
    if (const com::HRESULT hr = t->Find(-1, column(croutes::kPortName), Variant::fromString(name)); hr != 0) return hr;
    details->Name = name;
    Variant v;
    // All reads share `v`, so each value has to be converted before the next read overwrites it. A
    // failure part of the way leaves the fields already filled in place.
    const auto read = [&](std::int32_t col) { return t->GetValue(column(col), &v); };
    if (const auto hr = read(croutes::kPortCountry); com::failed(hr)) return hr;
    details->Country = textOf(v);
    if (const auto hr = read(croutes::kPortLatitude); com::failed(hr)) return hr;
    details->Position.y = deg2nrm(v.toDouble().value_or(0));
    if (const auto hr = read(croutes::kPortLongitude); com::failed(hr)) return hr;
    details->Position.x = deg2nrm(v.toDouble().value_or(0));
    if (const auto hr = read(croutes::kPortMaxDepth); com::failed(hr)) return hr;
    details->MaxDepth = v.toDouble().value_or(0);
    if (const auto hr = read(croutes::kPortSize); com::failed(hr)) return hr;
    details->Size = v.toInt32().value_or(0);
    if (const auto hr = read(croutes::kPortWeb); com::failed(hr)) return hr;
    details->Web = textOf(v);
    if (const auto hr = read(croutes::kPortEmail); com::failed(hr)) return hr;
    details->Email = textOf(v);
    if (const auto hr = read(croutes::kPortFacilities); com::failed(hr)) return hr;
    // One bit for each facility: 34 is 2 + 32, so bits 1 and 5 are set and the port has fixed
    // cranes and assisting tugs. Bit 0 is the one GetPorts tests for older versions.
    const std::int32_t bits = v.toInt32().value_or(0);
    details->FixedCranes = bits & (1 << 1);
    details->MobileCranes = bits & (1 << 2);
    details->FloatingCranes = bits & (1 << 3);
    details->PilotageCompulsory = bits & (1 << 4);
    details->AssistTugs = bits & (1 << 5);
    details->OilTerminal = bits & (1 << 6);
    return com::S_OK;
}

// Does more than list: where CRoutes.ini disagrees with the engine about a passage, the engine's
// table is changed to match the file. After an error part of the way, the passages read so far
// remain in the vector.
com::HRESULT CRoutesManager::GetPassages(std::vector<TCRoutesPassage>* passages) {
    if (!ready()) return com::OLE_E_BLANK;
    if (passages == nullptr) return com::E_POINTER;
    passages->clear();
    try {
        std::shared_ptr<croutes::RouteEngineTable> t;
        if (const com::HRESULT hr = m_engine->OpenPassageTable(&t); com::failed(hr)) return hr;
        (void)t->Sort(column(croutes::kPassageName), 1);
        (void)t->MoveTo(croutes::kMoveFirst);
        std::int32_t count = 0;
        if (com::failed(t->GetCount(&count)) || count == 0) return com::E_FAIL;
        const os::IniFile ini(CRoutesIniPath());
        while (true) {
            TCRoutesPassage p;
            Variant v;
            if (const com::HRESULT hr = t->GetPosition(&p.Index); com::failed(hr)) return hr;
            if (const com::HRESULT hr = t->GetValue(column(croutes::kPassageName), &v); com::failed(hr)) return hr;
            p.Name = textOf(v);
            Variant blocked;
            if (const com::HRESULT hr = t->GetValue(column(croutes::kPassageBlocked), &blocked); com::failed(hr)) return hr;
            p.Allowed = blocked.toInt32().value_or(0) == 0;
            const int stored = flagValue(ini.readString("Passages", std::to_string(p.Index), "-1"));
            // The file stores "allowed" and the engine stores "blocked", so the values are
            // opposite. An allowed passage with a stored 0 gets blocked = 1 and is listed as not
            // allowed. A missing entry, read as -1, leaves the engine's state alone.
            if ((p.Allowed && stored == 0) || (!p.Allowed && stored == 1)) {
                // Written back in the kind of value the engine gave.
                const int value = stored == 0 ? 1 : 0;
                const Variant put = blocked.vt() == com::VT_R8 ? Variant::fromDouble(value) : Variant::fromInt32(value);
                if (const com::HRESULT hr = t->PutValue(column(croutes::kPassageBlocked), put); com::failed(hr)) return hr;
                if (const com::HRESULT hr = t->Update(); com::failed(hr)) return hr;
                p.Allowed = stored == 1;
            }
            passages->push_back(std::move(p));
            const com::HRESULT next = t->MoveTo(croutes::kMoveNext);
            if (next == 1) return com::S_OK;
            if (next != 0) return com::E_FAIL;
        }
    } catch (...) {
        return com::E_FAIL;
    }
}

// Changes one passage, confirms the change and then saves it. The index is a position in the
// name-sorted table, as delivered by GetPassages, so the sort has to come before MoveTo.
com::HRESULT CRoutesManager::SetPassageAllowed(std::int32_t index, bool allowed) {
    if (!ready()) return com::OLE_E_BLANK;
    std::shared_ptr<croutes::RouteEngineTable> t;
    if (const com::HRESULT hr = m_engine->OpenPassageTable(&t); com::failed(hr)) return hr;
    (void)t->Sort(column(croutes::kPassageName), 1);
    std::int32_t count = 0;
    if (com::failed(t->GetCount(&count)) || count == 0 || index < 0 || index >= count || t->MoveTo(index) != 0) return com::E_FAIL;
    Variant blocked;
    if (const com::HRESULT hr = t->GetValue(column(croutes::kPassageBlocked), &blocked); com::failed(hr)) return hr;
    // The passage already has the wanted state, so neither the table nor the settings file is
    // written.
    if (allowed == (blocked.toInt32().value_or(0) == 0)) return com::S_OK;
    const int value = allowed ? 0 : 1;
    const Variant put = blocked.vt() == com::VT_R8 ? Variant::fromDouble(value) : Variant::fromInt32(value);
    if (const com::HRESULT hr = t->PutValue(column(croutes::kPassageBlocked), put); com::failed(hr)) return hr;
    if (const com::HRESULT hr = t->Update(); com::failed(hr)) return hr;
    // The value is read again after the update, and the choice is saved only if the engine really
    // took it. Otherwise the file would force a state that the engine had refused.
    if (const com::HRESULT hr = t->GetValue(column(croutes::kPassageBlocked), &blocked); com::failed(hr)) return hr;
    if (allowed != (blocked.toInt32().value_or(0) == 0)) return com::E_FAIL;
    WritePassageSetting(index, allowed);
    return com::S_OK;
}

com::HRESULT CRoutesManager::GetPassageShape(std::int32_t index, std::vector<GeoPoint>* shape) {
    if (!ready()) return com::OLE_E_BLANK;
    if (index < 0 || shape == nullptr) return com::E_INVALIDARG;
    try {
        std::shared_ptr<croutes::RouteEngineTable> t;
        if (const com::HRESULT hr = m_engine->OpenPassageTable(&t); com::failed(hr)) return hr;
        (void)t->Sort(column(croutes::kPassageName), 1);
        std::int32_t count = 0;
        if (com::failed(t->GetCount(&count)) || count == 0 || index >= count) return com::E_INVALIDARG;
        (void)t->MoveTo(index);
        Variant outline;
        if (const com::HRESULT hr = t->GetValue(column(croutes::kPassageOutline), &outline); com::failed(hr)) return hr;
        // The outline must be an array of 4-byte values with an even count, since two of them make
        // one point. Anything else would be read at the wrong offsets.
        if ((outline.vt() & com::VT_ARRAY) == 0 || outline.elementSize() != 4 || outline.elementCount() % 2 != 0)
            return com::E_FAIL;
        const com::ByteArray& bytes = *outline.array();
        // Walks the values in x, y pairs: six values give three points, starting at bytes 0, 8 and
        // 16. The points are added to whatever `shape` already holds.
        for (std::size_t i = 0; i + 1 < outline.elementCount(); i += 2)
            shape->push_back(GeoPoint{bytes.int32At(i * 4), bytes.int32At(i * 4 + 4)});
        return com::S_OK;
    } catch (...) {
        return com::E_FAIL;
    }
}

com::HRESULT CRoutesManager::ShowPassageShape(std::int32_t index) {
    // The previous outline goes first, so it cannot stay on show when the new one fails. All
    // errors are reduced to E_FAIL here.
    PassageShape.clear();
    PassageShapeShown = GetPassageShape(index, &PassageShape) == com::S_OK;
    return PassageShapeShown ? com::S_OK : com::E_FAIL;
}

// ---- restrictions ----------------------------------------------------------------------------------------------

com::HRESULT CRoutesManager::AddRestriction(GeoPoint from, GeoPoint to) {
    if (!ready()) return com::OLE_E_BLANK;
    // Two equal points have no bearing between them, so no strip could be laid along the line.
    if (samePosition(from, to)) return com::E_INVALIDARG;
    try {
        std::shared_ptr<croutes::RouteEngineTable> t;
        if (com::failed(m_engine->OpenRestrictionTable(&t))) return com::E_FAIL;
        TCRoutesRestriction r;
        r.From = from;
        r.To = to;
        double distance = 0, bearingRad = 0;
        RL_InvPosComputation(from, to, &distance, &bearingRad);
        // The corners lie at right angles to the line, to the right at +90 and to the left at -90
        // degrees. For a line due north the right corners are to the east and the left ones to the
        // west.
        const double b = rad2deg(bearingRad);
        (void)RL_DirPosComputation(from, &r.FromRight, deg2rad(b + 90), kRestrictionHalfWidthNm);
        (void)RL_DirPosComputation(from, &r.FromLeft, deg2rad(b - 90), kRestrictionHalfWidthNm);
        (void)RL_DirPosComputation(to, &r.ToLeft, deg2rad(b - 90), kRestrictionHalfWidthNm);
        (void)RL_DirPosComputation(to, &r.ToRight, deg2rad(b + 90), kRestrictionHalfWidthNm);
        std::int32_t count = 0;
        if (com::failed(t->GetCount(&count)) || com::failed(t->AddNew())) return com::E_FAIL;
        // Goes round the strip in order and repeats the first corner to close the ring: five
        // points, ten numbers. Swapping the two far corners would make the edges cross.
        const Variant polygon = Variant::fromInt32Array({r.FromRight.x, r.FromRight.y, r.FromLeft.x, r.FromLeft.y, r.ToLeft.x,
                                                         r.ToLeft.y, r.ToRight.x, r.ToRight.y, r.FromRight.x, r.FromRight.y});
        if (com::failed(t->PutValue(column(croutes::kRestrictionName),
                                    Variant::fromString(std::to_string(Restrictions.size() + 1)))) ||
            com::failed(t->PutValue(column(croutes::kRestrictionFlag), Variant::fromInt32(1))) ||
            com::failed(t->PutValue(column(croutes::kRestrictionPolygon), polygon)) || com::failed(t->Update()))
            return com::E_FAIL;
        // Added only after the engine has accepted the row, so that positions in this list match
        // positions in the table. DeleteRestriction depends on that.
        Restrictions.push_back(r);
        return com::S_OK;
    } catch (...) {
        return com::E_FAIL;
    }
}

// `which` must point at an element of Restrictions itself; a copy with the same values is not
// found. The pointer must not be used after a successful call, because its element is gone.
bool CRoutesManager::DeleteRestriction(const TCRoutesRestriction* which) {
    if (!ready() || which == nullptr) return false;
    std::shared_ptr<croutes::RouteEngineTable> t;
    std::int32_t count = 0;
    if (com::failed(m_engine->OpenRestrictionTable(&t)) || com::failed(t->GetCount(&count))) return false;
    if (count == 0) return true;
    std::int32_t place = 0;
    auto it = Restrictions.begin();
    // The element is found by its address, and its position in the list is then used as the row
    // number in the engine's table.
    for (; it != Restrictions.end() && &*it != which; ++it) ++place;
    if (it == Restrictions.end() || place >= count) return false;
    if (t->MoveTo(place) != 0 || com::failed(t->Delete()) || com::failed(t->Update())) return false;
    // The engine's row goes first. If that fails, the list stays unchanged and the two still
    // agree.
    Restrictions.erase(it);
    return true;
}

com::HRESULT CRoutesManager::ClearRestrictions() {
    if (!ready()) return com::OLE_E_BLANK;
    std::shared_ptr<croutes::RouteEngineTable> t;
    std::int32_t count = 0;
    if (com::failed(m_engine->OpenRestrictionTable(&t)) || com::failed(t->GetCount(&count))) return com::E_FAIL;
    // The count is read again after each deletion, so a successful run ends on the engine's own
    // figure and not on the length of the list.
    while (count != 0) {
        if (com::failed(t->Delete()) || com::failed(t->Update())) return com::E_FAIL;
        if (!Restrictions.empty()) Restrictions.pop_back();
        if (com::failed(t->GetCount(&count))) return com::E_FAIL;
    }
    Restrictions.clear();
    return com::S_OK;
}

// ---- legs --------------------------------------------------------------------------------------------------------

com::HRESULT CRoutesManager::GetLeg(GeoPoint from, GeoPoint to, std::vector<TCRoutesWaypoint>* points) {
    if (!ready()) return com::OLE_E_BLANK;
    if (points == nullptr) return com::E_POINTER;
    if (samePosition(from, to)) return com::E_INVALIDARG;
    Variant result;
    LastLegError.clear();
    // -1 means "not known". The reset comes before the engine call, so a failed leg cannot leave
    // the distances of the previous one behind.
    LastLegStartJoinNm = LastLegEndJoinNm = -1;
    // The engine wants degrees with latitude first, the reverse of the x, y order in GeoPoint.
    const com::HRESULT hr = m_engine->CalculateLeg(nrm2deg(from.y), nrm2deg(from.x), nrm2deg(to.y), nrm2deg(to.x), &result);
    const int version = chartEngineVersion ? chartEngineVersion() : 402;
    // From version 406 on, success codes other than 0 are accepted; before that any non-zero
    // result ends the call. The returned code may then be a success code such as 1, so callers
    // cannot rely on com::failed alone.
    if (version >= 406 ? com::failed(hr) : hr != 0) {
        LastLegError = m_engine->LastLegError();
        return hr;
    }
    if ((result.vt() & com::VT_ARRAY) != 0 && result.array() != nullptr) {
        const com::ByteArray& bytes = *result.array();
        // Worked out from the total size in bytes, so the element type does not matter: 12
        // elements of 4 bytes are 48 bytes, or 3 records. An incomplete record at the end is
        // dropped, and an element size of 0 is treated as 1.
        const std::size_t records = result.elementCount() * std::max<std::size_t>(result.elementSize(), 1) / kLegRecordBytes;
        if (records >= 2) {
            // The value `records` is one past the last valid index and stands for "no point on the
            // network yet".
            std::size_t firstOnNetwork = records, lastOnNetwork = records;
            for (std::size_t i = 0; i < records; ++i) {
                points->push_back({GeoPoint{bytes.int32At(i * kLegRecordBytes), bytes.int32At(i * kLegRecordBytes + 4)},
                                   bytes.int32At(i * kLegRecordBytes + 8)});
                if ((bytes.uint16At(i * kLegRecordBytes + 14) & kOnNetworkFlag) != 0) {
                    if (firstOnNetwork == records) firstOnNetwork = i;
                    lastOnNetwork = i;
                }
            }
            if (firstOnNetwork != records) {
                // GenerateRoute collects several legs in one vector, so this leg may not start at
                // 0. With 7 points already there and 5 new ones, the size is 12 and the leg begins
                // at index 7.
                const std::size_t first = points->size() - records;
                // Direct distances from the leg's ends to the network. If points 1 to 3 of five
                // are on it, the start distance runs from point 0 to 1 and the end distance from
                // point 3 to 4. A leg that begins on the network gets 0.
                LastLegStartJoinNm = distanceNm((*points)[first].Position, (*points)[first + firstOnNetwork].Position);
                LastLegEndJoinNm = distanceNm((*points)[first + lastOnNetwork].Position, points->back().Position);
            }
        }
    }
    // This looks at the whole vector, including points from earlier legs, so GenerateRoute
    // compares the size itself to notice a leg that added nothing.
    return points->empty() ? com::E_FAIL : com::S_OK;
}

// Fills Legs with one entry for each pair of stops and goes on when a leg fails. The result can
// therefore be S_OK although some legs are only straight lines; callers have to look at Generated.
com::HRESULT CRoutesManager::ComputeLegs(const std::vector<TCRoutesStop>& stops, GeoPoint ownShip) {
    if (!ready()) return com::OLE_E_BLANK;
    if (!computable(stops)) return com::E_INVALIDARG;
    Legs.clear();
    const auto leg = [this](GeoPoint a, GeoPoint b) {
        TCRoutesLeg l;
        if (GetLeg(a, b, &l.Points) == com::S_OK) {
            l.Generated = true;
        } else {
            l.Generated = false;
            // Replaces anything GetLeg may have added with a plain line between the two stops.
            l.Points = {{a, 0}, {b, 0}};
        }
        Legs.push_back(std::move(l));
    };
    if (stops.size() > 1) {
        GeoPoint prev = stops[0].Position;
        for (std::size_t i = 1; i < stops.size(); ++i) {
            // A stop at the same place as the one before gets no leg: A, A, B gives one leg from A
            // to B. `prev` is the last stop that was used.
            if (samePosition(stops[i].Position, prev)) continue;
            leg(prev, stops[i].Position);
            prev = stops[i].Position;
        }
        return com::S_OK;
    }
    // A single port is reached from the ship's own position, so there is nothing to compute when
    // the ship is already there.
    if (samePosition(ownShip, stops[0].Position)) return com::E_FAIL;
    leg(ownShip, stops[0].Position);
    return com::S_OK;
}

// Joins all legs into one list of points and, unlike ComputeLegs, gives up at the first leg that
// fails. Points from earlier legs then remain in the vector, so callers must check the result
// before using them. The ship's position is required even when several stops make it unnecessary.
com::HRESULT CRoutesManager::GenerateRoute(const std::vector<TCRoutesStop>& stops, std::vector<TCRoutesWaypoint>* points,
                                           const GeoPoint* ownShip) {
    if (!ready()) return com::OLE_E_BLANK;
    if (points == nullptr || ownShip == nullptr) return com::E_INVALIDARG;
    if (!computable(stops)) return com::E_INVALIDARG;
    points->clear();
    LastLegError.clear();
    // One entry for each stop, with -1 where no distance is known. Stops skipped as repeats keep
    // that value.
    StopJoinNm.assign(stops.size(), -1.0);
    OwnShipJoinNm = -1;
    try {
        if (stops.size() == 1) {
            if (samePosition(*ownShip, stops[0].Position)) return com::E_FAIL;
            if (GetLeg(*ownShip, stops[0].Position, points) != com::S_OK) return com::E_FAIL;
            // The ship is not in the list of stops, so its distance to the network has a field of
            // its own.
            OwnShipJoinNm = LastLegStartJoinNm;
            StopJoinNm[0] = LastLegEndJoinNm;
            return com::S_OK;
        }
        GeoPoint prev = stops[0].Position;
        // Index of the stop that `prev` came from. It can be lower than i - 1 when repeated stops
        // were skipped, and it is needed for the right name and the right StopJoinNm entry.
        std::size_t previous = 0;
        for (std::size_t i = 1; i < stops.size(); ++i) {
            if (samePosition(stops[i].Position, prev)) continue;
            // Remembered because GetLeg can return a success code without adding a point, which
            // com::failed does not catch.
            const std::size_t before = points->size();
            const com::HRESULT hr = GetLeg(prev, stops[i].Position, points);
            if (com::failed(hr)) {
                // The navigator needs to know which leg: the stops by their names where they have them.
                const std::string& a = stops[previous].ShortName;
                const std::string& b = stops[i].ShortName;
                // Gives a text of the form "A - B: message". If either name is missing, the
                // engine's message stays as it is.
                if (!LastLegError.empty() && !a.empty() && !b.empty()) LastLegError = a + " - " + b + ": " + LastLegError;
                return hr;
            }
            // A leg that added no point would leave a gap in the route: the creation stops instead.
            if (points->size() == before) return com::E_FAIL;
            // A stop in the middle ends one leg and starts the next, so the larger distance is
            // kept: 0.4 NM on arrival and 0.7 NM on departure give 0.7. Any known distance wins
            // over the initial -1.
            StopJoinNm[previous] = std::max(StopJoinNm[previous], LastLegStartJoinNm);
            StopJoinNm[i] = std::max(StopJoinNm[i], LastLegEndJoinNm);
            prev = stops[i].Position;
            previous = i;
        }
        return com::S_OK;
    } catch (...) {
        return com::E_FAIL;
    }
}

}  // namespace orveld
