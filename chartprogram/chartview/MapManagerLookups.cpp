// MapManager: the lookups of the chart contents outside the views: tide ports and tides, chart objects by
// identifier, the object classes, the piracy note and reports, the presentation version, the fonts of the
// engine's controls, and the update marker of an unfinished import.
#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <fstream>
#include <set>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapViewObjects.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/chartview/TideStations.h"
#include "chartprogram/startup/SystemTexts.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/GeoLegend.h"
#include "platform/chartengine/S57Dictionary.h"
#include "platform/chartengine/TideSeries.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld {

using chartengine::ChartDatabasePtr;
using chartengine::GeoObject;

namespace {

// The same class number is used twice: to select ports in ReadTidePorts, and as the value
// TideWindowClass must give before a station's object is accepted by GetNearestPortTide and
// GetTidePortObject.
constexpr std::int32_t kTideDataSet = 183;
constexpr std::int32_t kPiracyDataSet = 229;
constexpr std::int32_t kTidePortClass = 53362;
constexpr std::int32_t kPiracyReportClass = 58600;
constexpr std::int32_t kPiracyNoteClass = 58601;
// Bounds the read in ReadUpdatingMarker, so a marker file without a line break is not pulled into
// memory whole.
constexpr std::size_t kMarkerLineLimit = 4096;

// The match is exact and case-sensitive. It decides which databases answer for ports that are not
// chart stations, and which are searched first in GetChartObject.
bool isTideDatabase(const std::string& name) { return name == "Professional+" || name == "JeppesenPRIMAR"; }

// The objects of one class in the cells of a supplementary set.
void forSetObjects(const ChartDatabasePtr& db, std::int32_t set, std::int32_t classCode, const std::function<bool(GeoObject&&)>& visit)
{
    const auto cells = db->GetSupplementaryCells(set);
    // A set without cells ends here, so the selection is never built with an empty cell list.
    if (cells.empty()) return;
    chartengine::ObjectSelection sel;
    sel.cells = std::set<std::int64_t>(cells.begin(), cells.end());
    sel.classes = std::set<std::int32_t>{classCode};
    db->ForEachObject(sel, visit);
}

// An object that is not a point, or has no geometry, yields a default GeoPoint rather than an
// error; a caller that needs a real position tests the primitive first, as ReadTideStations does.
GeoPoint pointOf(const GeoObject& o)
{
    if (o.primitive != chartengine::Primitive::Point || o.geometry.empty()) return {};
    return o.geometry.parts.front().front();
}

// A wide-string attribute's text; "" for another type or a missing attribute.
std::string textAttribute(const GeoObject& o, std::int32_t code)
{
    // The type is tested before the conversion, so a numeric attribute gives "" and not its
    // digits.
    const auto v = o.attribute(code);
    return v && v->vt() == com::VT_BSTR ? v->toString() : std::string();
}

}  // namespace

// An S-57 date ("YYYYMMDD", optionally "THHMMSS") or a date value as an OLE date.
std::optional<double> ObjectDateAttribute(const GeoObject& o, std::int32_t code)
{
    const auto v = o.attribute(code);
    if (!v) return std::nullopt;
    // A numeric value is taken to be an OLE date already and is returned unchanged; only other
    // types go through the text parser below.
    if (v->vt() == com::VT_DATE || v->vt() == com::VT_R8) return v->toDouble();
    const std::string text = v->toString();
    // Reads exactly n decimal digits from offset at, refusing signs, blanks and text that ends too
    // soon. On failure out may hold a partial number, so the result must be checked before out is
    // used.
    const auto digits = [&](std::size_t at, std::size_t n, int& out) {
        if (at + n > text.size()) return false;
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            out = out * 10 + (text[i] - '0');
        }
        return true;
    };
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    // "20240315" gives y = 2024, m = 3, d = 15. A shortened date such as "202403" fails at the day
    // and gives no value.
    if (!digits(0, 4, y) || !digits(4, 2, m) || !digits(6, 2, d) || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
    // Anything after the eighth character must begin with a complete time: "20240315T143000" is
    // accepted, "20240315T1430" is refused as a whole instead of falling back to the bare date.
    // Characters after the seconds are not looked at.
    if (text.size() > 8 && !(text[8] == 'T' && digits(9, 2, hh) && digits(11, 2, mm) && digits(13, 2, ss) && hh < 24 && mm < 60 && ss < 60))
        return std::nullopt;
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = hh;
    t.tm_min = mm;
    t.tm_sec = ss;
    // timegm reads the fields as UTC, so the computer's time zone does not shift the date:
    // "20240315T120000" becomes 45366.5.
    const std::time_t seconds = timegm(&t);
    return com::unixSecondsToOleDate(static_cast<std::int64_t>(seconds));
}


std::string PiracyIncidentName(std::int32_t incidentType)
{
    // The order is the numbering: type 1 is the first name, type 8 the last. A new name needs the
    // limit of 8 raised here and in ReadPiracyObjects, which stores 0 for other types and so leads
    // to "Unknown Type".
    static const char* const kNames[] = {"Hijack", "Kidnapping", "Armed Robbery", "Armed Assault", "Theft", "Attempted Attack",
                                         "Attempted Boarding", "Suspicious Approach"};
    return incidentType >= 1 && incidentType <= 8 ? kNames[incidentType - 1] : "Unknown Type";
}

// Appends to tidePorts without clearing it, so reading the same database twice lists its ports
// twice. The flag is left at its default, which is what separates these ports from the chart
// stations added by ReadTideStations.
com::HRESULT MapManager::ReadTidePorts(const ChartDatabasePtr& database)
{
    if (!database) return com::E_INVALIDARG;
    forSetObjects(database, kTideDataSet, kTidePortClass, [&](GeoObject&& o) {
        TMapTidePort port;
        // An object without an identifier is still listed, with the default objectId.
        if (const auto id = database->GetObjectIdentifier(o.id)) port.objectId = *id;
        port.position = pointOf(o);
        tidePorts.push_back(port);
        return true;
    });
    return com::S_OK;
}

// Unlike ReadTidePorts this does not restrict the selection to a supplementary set; it selects by
// the three tide classes alone. It too only appends, so a repeated read goes through
// RereadTideStations, which first removes the old entries.
void ReadTideStations(MapManager& manager, const ChartDatabasePtr& database)
{
    if (!database) return;
    chartengine::ObjectSelection sel;
    sel.classes = std::set<std::int32_t>{chartengine::kClassTideHarmonic, chartengine::kClassTideNonHarmonic,
                                         chartengine::kClassTideTimeSeries};
    database->ForEachObject(sel, [&](GeoObject&& o) {
        // A station without a readable series has no tide to give (a chart click still opens it).
        if (o.primitive != chartengine::Primitive::Point || !chartengine::ParseTideSeries(o.attributeText(chartengine::kAttrHighLowWater)))
            return true;
        TMapTidePort port;
        if (const auto id = database->GetObjectIdentifier(o.id)) port.objectId = *id;
        port.position = pointOf(o);
        // The flag is how RereadTideStations finds the entries to drop and how TideStationDatabase
        // knows that the identifier belongs to a chart.
        port.flag = kChartStationFlag;
        manager.tidePorts.push_back(port);
        return true;
    });
}

void RereadTideStations(MapManager& manager)
{
    auto& ports = manager.tidePorts;
    // Only flagged entries go; the ports of the tide data set keep their order. The stations are
    // then appended behind them in database order, which matters because GetNearestPortTide
    // prefers the later of two equal distances.
    ports.erase(std::remove_if(ports.begin(), ports.end(), [](const TMapTidePort& p) { return p.flag == kChartStationFlag; }),
                ports.end());
    for (const auto& r : manager.databases) ReadTideStations(manager, r.database);
}

// Returns the first database that holds a listed chart station, or null when the identifier is not
// such a station, which sends callers on to the tide databases. The pointer refers to an element
// of manager.databases and must not be kept across a change to that container.
const TMapGeoDatabase* TideStationDatabase(const MapManager& manager, const MapObjectId& id)
{
    const bool station = std::any_of(manager.tidePorts.begin(), manager.tidePorts.end(),
                                     [&](const TMapTidePort& p) { return p.flag == kChartStationFlag && p.objectId == id; });
    if (!station) return nullptr;
    for (const auto& r : manager.databases)
        if (r.database && r.database->GetObjectByIdentifier(id)) return &r;
    return nullptr;
}

// Finds the nearest listed port, sets the tide calculator to the main view's time and asks it for
// that port's result. Returns 1 with all three outputs filled, or 0 with none of them touched,
// since they are written only after the last check. The mode and date of tidalHLW may have changed
// even when 0 is returned.
int MapManager::GetNearestPortTide(GeoPoint position, MapObjectId* portId, std::string* portName, std::array<std::uint8_t, 8>* result)
{
    if (tidePorts.empty() || !portId || !portName || !result || !tidalHLW || databases.empty()) return 0;
    double best = std::numeric_limits<double>::max();
    MapObjectId nearest{};
    for (const auto& port : tidePorts) {
        double distance = 0;
        (void)InvPosComputation(position, port.position, &distance, nullptr);
        // The later of two equally near ports wins.
        if (distance <= best) {
            best = distance;
            nearest = port.objectId;
        }
    }
    double when = 0;
    if (MapView* main = MainChartView()) {
        when = main->displayTime[0];
    } else {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        // The local clock fields are passed to timegm as if they were UTC, so the OLE date carries
        // local wall time: 14:30 on the computer's clock stays 14:30 whatever the zone.
        when = com::unixSecondsToOleDate(static_cast<std::int64_t>(timegm(&local)));
    }
    // The whole part is the day and the fraction the time: 45366.75 is 15 March 2024 and hour 18.
    // The cast in SetDate below cuts the hour, so 18.9 is also passed as 18.
    const std::time_t day = static_cast<std::time_t>(com::oleDateToUnixSeconds(std::floor(when)));
    std::tm date{};
    gmtime_r(&day, &date);
    const double hour = (when - std::floor(when)) * 24.0;
    (void)tidalHLW->SetMode(0, 1);
    (void)tidalHLW->SetMode(1, 1);
    if (tidalHLW->SetDate(date.tm_year + 1900, date.tm_mon + 1, date.tm_mday, static_cast<std::int32_t>(hour)) != com::S_OK) return 0;
    // A port of the tide data set is asked of the first tide database only; a chart's station of its own.
    const TMapGeoDatabase* base = TideStationDatabase(*this, nearest);
    if (!base) {
        const auto first = std::find_if(databases.begin(), databases.end(), [](const TMapGeoDatabase& r) { return isTideDatabase(r.name); });
        if (first != databases.end()) base = &*first;
    }
    if (!base || !base->database) return 0;
    const auto port = base->database->GetObjectByIdentifier(nearest);
    // Compares the mapped class, not the object's own, so chart stations of other classes pass
    // when TideWindowClass assigns them to the port class.
    if (!port || chartengine::TideWindowClass(port->classCode) != kTidePortClass) return 0;
    // A chart's station may be unnamed (the name is then empty); a port of the tide data set has one.
    if (!port->attribute(116) && port->classCode == kTidePortClass) return 0;
    const std::string name = port->attributeText(116);
    com::ByteArray pair;
    // The order counts: the port must be set before its result is fetched. The size test guards
    // the copy of eight bytes below.
    if (tidalHLW->SetPort(*port) != com::S_OK || tidalHLW->GetResult(pair) != com::S_OK || pair.size() < 8) return 0;
    *portName = name;
    *portId = nearest;
    std::copy_n(pair.data(), 8, result->begin());
    return 1;
}

// A chart station is looked up in its own database, any other identifier in the tide databases in
// order. On 0 the caller's object is left as it was.
int MapManager::GetTidePortObject(const MapObjectId& portId, GeoObject* object) const
{
    if (!object || tidePorts.empty() || databases.empty()) return 0;
    if (const TMapGeoDatabase* r = TideStationDatabase(*this, portId)) {
        // The database pointer needs no test here, because TideStationDatabase returns only
        // entries whose database is set.
        auto o = r->database->GetObjectByIdentifier(portId);
        if (!o || chartengine::TideWindowClass(o->classCode) != kTidePortClass) return 0;
        *object = std::move(*o);
        return 1;
    }
    for (const auto& r : databases) {
        if (!isTideDatabase(r.name) || !r.database) continue;
        if (auto o = r.database->GetObjectByIdentifier(portId)) {
            // The first tide database that knows the identifier decides; an object of another
            // class there ends the search instead of passing on to the next database.
            if (o->classCode != kTidePortClass) return 0;
            *object = std::move(*o);
            return 1;
        }
    }
    return 0;
}

int MapManager::GetChartObject(const MapObjectId& objectId, GeoObject* object) const
{
    if (!object || databases.empty()) return 0;
    // Two passes over the same list: the tide databases first, then the others. An identifier
    // present in both kinds is therefore answered by the tide database, wherever it stands in the
    // list. No class is checked, unlike in GetTidePortObject.
    for (const bool tide : {true, false})
        for (const auto& r : databases) {
            if (isTideDatabase(r.name) != tide || !r.database) continue;
            if (auto o = r.database->GetObjectByIdentifier(objectId)) {
                *object = std::move(*o);
                return 1;
            }
        }
    return 0;
}

bool MapManager::ApplyFonts(AppearanceControl* control) const
{
    // The fonts are handed over in the reverse of their stored order, so reordering the array
    // changes which font the control uses for what.
    return control && control->SetFonts(fonts[2], fonts[1], fonts[0]) == com::S_OK;
}

// Gives the registry's version text for the chosen presentation, or "3.2" when there is none. A
// missing entry is only logged; the sole failing result is for a null out.
com::HRESULT MapManager::get_PresentationVersion(std::string* out, bool s52) const
{
    if (!out) return com::E_POINTER;
    const std::string name = s52 ? "S52" : "C-Map";
    const std::string key = std::string(kTopicsKey) + kDefaultTopic.toString() + "\\Pres\\" + name;
    std::string version = "0";
    // A value stored with another registry type counts as absent, so it leads to the fallback
    // instead of an exception.
    const auto read = [&](const char* value) {
        try {
            return ReadRegistryString(key, value);
        } catch (const os::RegistryTypeError&) {
            return std::string();
        }
    };
    if (const std::string v = read("Version"); !v.empty()) {
        version = v;
    } else {
        const std::string path = read("Path"), library = read("Name");
        if (library.empty()) Log("<MapManager::get_PresentationVersion> Name is empty");
        else if (path.empty()) Log("<MapManager::get_PresentationVersion> Path is empty");
        // A library's version resource cannot be read on this platform.
        else Log("<MapManager::get_PresentationVersion> LoadLibrary version.dll FAILED");
    }
    // "0" means that no version was found; a "0" stored in the registry is treated the same way.
    if (version == "0") version = "3.2";
    *out = version;
    return com::S_OK;
}

bool MapManager::GetObjectClasses(std::vector<TMapAcronym>* list) const
{
    // Only the first database's drawDatabase is tested. When this check fails the list is left
    // unchanged, whereas a dictionary whose count and codes disagree clears it.
    if (!initialised || databases.empty() || !list || !databases.front().drawDatabase ||
        !chartengine::engineObjectAvailable(chartengine::EngineClass::Dictionary))
        return false;
    const auto& dict = chartengine::S57Dictionary::instance();
    const std::int32_t count = dict.GetCount();
    const auto codes = dict.GetCodes();
    if (count <= 0 || static_cast<std::int32_t>(codes.size()) != count) {
        list->clear();
        return false;
    }
    // The dictionary answers every code it listed.
    for (const std::int32_t code : codes) list->push_back({code, dict.GetAcronym(code), dict.GetDescription(code)});
    // The classes were appended, so entries the caller already had also make this true.
    return !list->empty();
}

com::HRESULT MapManager::ReadPiracyNote(const ChartDatabasePtr& database)
{
    if (!database) return com::E_INVALIDARG;
    forSetObjects(database, kPiracyDataSet, kPiracyNoteClass, [&](GeoObject&& o) {
        // The first non-empty note wins, also across calls for several databases, because
        // piracyNote is kept as a member. The returned value turns false once a note is held.
        if (piracyNote.empty()) piracyNote = textAttribute(o, 102);
        return piracyNote.empty();
    });
    return com::S_OK;
}

// Appends one report for each identifier that the piracy database knows as a report; other
// identifiers are skipped without an error. S_FALSE means that the list is empty at the end, not
// that some identifiers were skipped.
com::HRESULT MapManager::ReadPiracyObjects(const std::vector<MapObjectId>* ids, std::vector<TMapPiracy>* reports) const
{
    if (!ids || !reports) return com::E_INVALIDARG;
    const TMapGeoDatabase* base = findBase(piracyDatabase);
    if (piracyDatabase.empty() || !base || !base->database) return com::E_UNEXPECTED;
    try {
        for (const auto& id : *ids) {
            const auto o = base->database->GetObjectByIdentifier(id);
            if (!o || o->classCode != kPiracyReportClass) continue;
            TMapPiracy p;
            p.position = pointOf(*o);
            // Attribute 169 is preferred, then 86; with neither readable the date is 1.0, which is
            // 31 December 1899 as an OLE date.
            p.date = ObjectDateAttribute(*o, 169).value_or(ObjectDateAttribute(*o, 86).value_or(1.0));
            const auto incident = o->attribute(58603);
            // The value is cut to 16 bits before the range test, so 65539 counts as 3. A missing
            // attribute, 9 or -1 ends as type 0.
            const std::int32_t type = incident ? static_cast<std::int16_t>(incident->toInt32().value_or(0)) : 0;
            p.incidentType = type >= 1 && type <= 8 ? type : 0;
            p.vesselName = textAttribute(*o, 58600);
            p.vesselType = textAttribute(*o, 58601);
            p.flagState = textAttribute(*o, 111);
            p.reference = textAttribute(*o, 58602);
            p.information = textAttribute(*o, 102);
            p.objectId = id;
            reports->push_back(std::move(p));
        }
    } catch (...) {
        // Reports appended before the exception stay in the caller's list.
        return com::E_FAIL;
    }
    return reports->empty() ? com::S_FALSE : com::S_OK;
}

// True only if the folder of the named database holds a marker whose first line is that same name.
// Whatever cannot be read, including by an exception, counts as no marker.
bool ReadUpdatingMarker(const MapManager*, const std::string& databaseName)
{
    try {
        const auto dbm = chartengine::EngineFactory::CreateDatabaseManager();
        if (!dbm) return false;
        const std::int32_t count = dbm->GetCount();
        for (std::int32_t i = 0; i < count; ++i) {
            std::string name;
            if (dbm->GetName(i, name) != com::S_OK || name != databaseName) continue;
            std::string folder;
            if (dbm->GetFolder(i, folder) != com::S_OK || folder.empty()) return false;
            std::error_code ec;
            // The error_code overloads turn a file system error into a plain false here.
            if (!std::filesystem::is_directory(os::mapPath(folder), ec)) return false;
            // The file name is joined directly to the folder text, so the separator has to come
            // from the folder itself.
            const auto marker = os::mapPath(folder + "pradu-updating.dat");
            if (!std::filesystem::is_regular_file(marker, ec)) return false;
            // The import writes one line; only that much is read (an unreadable file is an empty line).
            std::string line;
            std::ifstream in(marker, std::ios::binary);
            char c = 0;
            while (in && line.size() < kMarkerLineLimit && in.get(c) && c != '\n') line.push_back(c);
            // The file is read as binary, so a line ended by CR LF still carries its CR, which
            // would spoil the comparison.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == databaseName) return true;
        }
    } catch (...) {
    }
    return false;
}

}  // namespace orveld
