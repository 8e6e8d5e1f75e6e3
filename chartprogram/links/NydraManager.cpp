/*
 * Keeps the stored routes and a folder of JSON route files in step with a second program,
 * RidEzevuzu, and exchanges the active routes with its window by short JSON messages. Export reads
 * each route from the object database, turns it into a document and writes the file; import loads
 * and validates a file, merges in what only this program stores, and replaces the route inside one
 * transaction. The file name, made from the caption "name (id)", is the key that pairs a route
 * with its file, and times decide which side is newer. The program and library must be located
 * before an exchange, and the window found before a message is sent. Failures return false and
 * mostly leave their reason in m_lastError.
 */
#include "chartprogram/links/NydraManager.h"

#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/RecordUnits.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/links/RouteDocument.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/isam/Isam.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/time.h>

namespace orveld {

namespace {

namespace fs = std::filesystem;
namespace F = SettingsFields;

constexpr const char* kFormatName = "Davodo Route Format";
// Names the message format, apart from the file format above; SendActiveRoutes writes it and
// ReadActiveRoutesMessage demands it.
constexpr const char* kComFormatName = "External app communication";
// Treated like id 0 as "no route": the import does not delete it and SendActiveRoutes does not
// send it.
constexpr std::uint32_t kNoRouteId = 65535;
constexpr double kUnits = kRecordUnitsPerDegree;   // 1/600000 degree
// Route files are small; a file larger than this is no route file.
constexpr std::uintmax_t kMaxRouteFileBytes = 64u * 1024u * 1024u;

// A number written as text or a boolean does not count, so asDouble can be called without an error
// once this holds.
bool isNumber(const Json::Value& v) {
    return v.type() == Json::intValue || v.type() == Json::uintValue || v.type() == Json::realValue;
}
// Reading an absent key of a constant JSON object yields null, so an absent key and an explicit
// null pass alike.
bool isOptional(const Json::Value& v) { return v.isNull(); }

// A stored position (1/600000 degree) in degrees, passed through the chart engine's units as the chart
// program holds positions.
double storedToDegrees(std::int32_t stored) { return nrm2deg(deg2nrm(stored / kUnits)); }
// Degrees to the stored unit, through the chart engine's units as the chart program holds positions.
std::int32_t degreesToStored(double degrees) { return engineToRecordUnits(deg2nrm(degrees)); }
// Takes latitude first, but the point holds longitude in x and latitude in y; swapping the
// arguments would compile without a warning.
GeoPoint storedToGeo(std::int32_t lat, std::int32_t lon) { return GeoPoint{deg2nrm(lon / kUnits), deg2nrm(lat / kUnits)}; }

// floor(x + 0.5) held inside the field's range: values from outside never overflow a field.
template <class T>
T roundedField(double x) {
    // Converting NaN or an infinity to an integer is undefined in C++, so both become 0 first.
    if (!std::isfinite(x)) return T{0};
    const double r = std::floor(x + 0.5);
    // The clamp must come before the cast, which is undefined for values out of range. For a
    // 16-bit unsigned field 70000 gives 65535 and -3 gives 0.
    return static_cast<T>(std::clamp(r, static_cast<double>(std::numeric_limits<T>::min()),
                                     static_cast<double>(std::numeric_limits<T>::max())));
}
// Cuts the fraction off toward zero where roundedField rounds: 12.9 gives 12 here and 13 there.
// Null gives 0, so an absent key stores as 0.
template <class T>
T intField(const Json::Value& v) {
    if (v.isNull()) return T{0};
    const double d = v.asDouble();   // a text or an object raises the library's error
    if (!std::isfinite(d)) return T{0};
    return static_cast<T>(std::clamp(std::trunc(d), static_cast<double>(std::numeric_limits<T>::min()),
                                     static_cast<double>(std::numeric_limits<T>::max())));
}
// A text key: absent or null is empty; a value of another kind raises the library's error.
std::string textOf(const Json::Value& v) {
    if (v.isNull()) return {};
    if (!v.isString()) throw std::runtime_error("a text key holds no text");
    return v.asString();
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would find it without end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
    return text;
}

// Strips spaces and tabs only; line ends stay, and a text of nothing but blanks becomes empty.
std::string trimBlanks(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return {};
    const std::size_t b = s.find_last_not_of(" \t");
    return s.substr(a, b - a + 1);
}

// The modification time of a file (seconds since 1970); false when it cannot be read.
bool fileTime(const fs::path& path, std::int64_t& out) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    out = static_cast<std::int64_t>(st.st_mtime);
    return true;
}

// Sets access and modification time to the same whole second, so that fileTime reads back exactly
// the value given here.
bool setFileTime(const fs::path& path, std::int64_t seconds) {
    timeval times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
    times[0].tv_usec = times[1].tv_usec = 0;
    return ::utimes(path.c_str(), times) == 0;
}

// The "*.route" files of the library with their modification times; false when the folder cannot be
// read.
bool listRouteFiles(const std::string& folder, std::map<std::string, std::int64_t>& files) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return false;
        const std::string name = it->path().filename().string();
        // The length test comes first because the subtraction would wrap for a shorter name; it
        // also passes over a file named just ".route". The ending is compared with regard to case.
        if (name.size() <= 6 || name.compare(name.size() - 6, 6, ".route") != 0) continue;
        std::int64_t t = 0;
        // A file whose time cannot be read is left out, as the callers could not tell whether it
        // is newer.
        if (fileTime(it->path(), t)) files[name] = t;
    }
    return true;
}

std::vector<UserObjectRecord> storedRoutes() { return userObjects().ObjectsOfKind(kObjectRoute); }

// The route's waypoint points (sequence numbers up to kMaxDocumentWaypoints), in sequence order.
std::vector<UserPointRecord> routePoints(std::uint32_t routeId, bool* anyPoint = nullptr) {
    // anyPoint tells a route without point records from one whose records all lie beyond the
    // limit; routeToJson reports the two cases with different texts.
    std::vector<UserPointRecord> points;
    UserPointRecord p;
    bool any = userObjects().FirstPointRecord(routeId, p);
    if (anyPoint) *anyPoint = any;
    while (any) {
        // A record beyond the limit is skipped but the walk goes on from it, since p is also the
        // place NextPointRecord continues from.
        if (p.sequence() <= kMaxDocumentWaypoints) points.push_back(p);
        any = userObjects().NextPointRecord(p);
    }
    return points;
}

// The markers of a waypoint's info text, in the order the remaining text is taken after.
struct Marker {
    // Must be four characters long: routeToJson finds the value by adding 4 to the place of the
    // tag.
    const char* tag;
    // The key in the route object. For "{IM}" it is not used, because the image goes into the
    // waypoint instead.
    const char* key;
    // Set for values that describe the whole route; they are looked for in the first waypoint's
    // text alone.
    bool firstOnly;
};
// The order has to match the one in which storeRouteFromJson writes the markers, because the last
// one found here decides where the remaining text begins.
constexpr Marker kMarkers[] = {{"{FR}", "text_from", true},  {"{TO}", "text_to", true},   {"{OW}", "text_owner", true},
                               {"{TG}", "text_tags", true},  {"{SW}", "seaware_id", true}, {"{IM}", "image", false}};

}  // namespace

NydraManager::NydraManager(NydraHost& host) : m_host(host) { LocateRidEzevuzu(); }

NydraManager::~NydraManager() = default;

// Hands the text over and empties the member in one step, so one failure is not reported twice.
std::string NydraManager::TakeLastError() { return std::exchange(m_lastError, std::string()); }

// Returns false in every case so that a caller can end with "return fail(...)". It replaces the
// earlier text; a caller that wants to keep it joins it into the argument, which is built before
// the assignment.
bool NydraManager::fail(const std::string& text) {
    m_lastError = text;
    return false;
}

// Starts from "not present" and can be run again. The library is looked for only when the program
// file exists, so a present program with an empty library path is a possible state; libraryReady
// tells it.
void NydraManager::LocateRidEzevuzu() {
    m_present = false;
    m_routeLibrary.clear();
    const os::IniFile mirrow(os::programFolder() / "Mirrow.ini");
    m_programPath = mirrow.readString("Options", "ridezevuzu_program", kDefaultRidEzevuzuProgram);
    std::error_code ec;
    m_present = !m_programPath.empty() && fs::is_regular_file(m_programPath, ec);
    if (!m_present) return;
    if (fs::is_directory(kDefaultRouteLibrary, ec)) m_routeLibrary = kDefaultRouteLibrary;
}

// Asks the file system at each call, since the folder may vanish after LocateRidEzevuzu has found
// it, for instance when its volume is unmounted.
bool NydraManager::libraryReady() {
    std::error_code ec;
    return !m_routeLibrary.empty() && fs::is_directory(m_routeLibrary, ec);
}

// ---- window ----------------------------------------------------------------------------------------------

bool NydraManager::FindRidEzevuzuWindow() {
    // When no window matches, m_window keeps its former value; m_windowFound therefore has to be
    // tested before m_window is used.
    m_windowFound = false;
    if (const auto found = os::WindowDirectory::findMatching(kRidEzevuzuClassPart, kRidEzevuzuTitlePart)) {
        m_window = *found;
        m_windowFound = true;
    }
    return m_windowFound;
}

// Finishes what SwitchToRidEzevuzu began. The count goes down only on a tick that finds the
// window, so with a start value of 1 the active routes go out on the first such tick, however long
// the program takes to start. At 0 no window search is made.
void NydraManager::Tick() {
    if (m_startCountdown > 0 && FindRidEzevuzuWindow()) {
        --m_startCountdown;
        if (m_startCountdown == 0) SendActiveRoutes();
    }
}

bool NydraManager::SwitchToRidEzevuzu() {
    try {
        if (!m_present) return fail("RidEzevuzu is not present on the system");
        if (FindRidEzevuzuWindow()) {
            // The window was found just above, which SendActiveRoutes needs; the message goes out
            // before the window is brought forward.
            SendActiveRoutes();
            // Showing it maximised and bringing it to the front is one request to its window.
            if (!os::WindowDirectory::requestActivate(m_window.windowClass, m_window.title))
                return fail("Failed to show running RidEzevuzu instance");
            return true;
        }
        if (m_host.StartProgram(m_programPath)) {
            // The new program may have no window yet, so the message is left to Tick.
            m_startCountdown = 1;
            return true;
        }
        return fail("Failed to start RidEzevuzu");
    } catch (...) {
        return fail("Exception occurred while switching to RidEzevuzu");
    }
}

// ---- route files ------------------------------------------------------------------------------------------

bool NydraManager::ValidateRouteJson(const Json::Value& document) {
    // Stops at the first fault. Only the first route of the list is checked, as it is the only one
    // the conversions use. Coordinates are required; the other waypoint keys may be absent but
    // must have the right kind when present, so that the later asDouble calls do not fail on them.
    try {
        if (!document["format_name"].isString() || document["format_name"].asString() != kFormatName)
            return fail("Unknown or missing route format name");
        if (!isNumber(document["format_version"]) || document["format_version"].asDouble() != 1.0)
            return fail("Unknown or missing route format version");
        const Json::Value& routes = document["routes"];
        if (!routes.isArray() || routes.empty()) return fail("Empty or missing routes list");
        const Json::Value& route = routes[0];
        if (!route["route_name"].isString() || route["route_name"].asString().empty())
            return fail("Empty or missing route name");
        const Json::Value& waypoints = route["waypoints"];
        if (!waypoints.isArray() || waypoints.empty()) return fail("Empty or missing waypoints list");
        // Tests the kind before the value, so an absent or textual coordinate is refused without
        // an error being raised. The limits themselves, such as 90 and -180, are accepted.
        const auto inRange = [](const Json::Value& v, double limit) {
            return isNumber(v) && v.asDouble() >= -limit && v.asDouble() <= limit;
        };
        const auto numberOrAbsent = [](const Json::Value& v) { return isNumber(v) || isOptional(v); };
        for (const Json::Value& w : waypoints) {
            if (!inRange(w["latitude"], 90)) return fail("Missing or illegal waypoint latitude value");
            if (!inRange(w["longitude"], 180)) return fail("Missing or illegal waypoint longitude value");
            if (!w["name"].isString() && !isOptional(w["name"])) return fail("Illegal waypoint name value");
            if (!w["rhumbline"].isBool() && !isOptional(w["rhumbline"])) return fail("Illegal waypoint rhumbline value");
            if (!numberOrAbsent(w["planned_speed"])) return fail("Illegal waypoint speed value");
            if (!numberOrAbsent(w["radius_of_turn"])) return fail("Illegal waypoint turn radius value");
            if (!numberOrAbsent(w["starboard_deviation"])) return fail("Illegal waypoint starboard deviation value");
            if (!numberOrAbsent(w["port_deviation"])) return fail("Illegal waypoint port deviation value");
        }
        // The key is spelt with a space. Marks are optional and anything but a list is passed
        // over; storeRouteFromJson does not read them, so they are checked here but not put into
        // the database.
        const Json::Value& marks = route["event marks"];
        if (marks.isArray()) {
            for (const Json::Value& m : marks) {
                if (!inRange(m["latitude"], 90)) return fail("Missing or illegal event mark latitude value");
                if (!inRange(m["longitude"], 180)) return fail("Missing or illegal event mark longitude value");
                if (!m["description"].isString() && !isOptional(m["description"]))
                    return fail("Illegal event mark description value");
                if (!numberOrAbsent(m["distance"])) return fail("Illegal event mark distance value");
                if (!numberOrAbsent(m["time"])) return fail("Illegal event mark time value");
            }
        }
        return true;
    } catch (const std::exception&) {
        return false;   // a value of a kind the checks do not cover: the last error stays as it was
    }
}

bool NydraManager::LoadRouteFile(const std::string& path, Json::Value& document) {
    // Cleared at the start, and again after a parse that failed part way, so that the caller holds
    // an empty document after any failure.
    document = Json::Value();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return fail("Ridezevuzu route file not found");
    const std::uintmax_t size = fs::file_size(path, ec);
    std::string text;
    if (ec || !os::readWholeFile(path, text)) return fail("Failed to open Ridezevuzu route file");
    if (size > kMaxRouteFileBytes || !ParseJsonText(text, document)) {
        document = Json::Value();
        return fail("Ridezevuzu route file invalid format");
    }
    return true;
}

bool NydraManager::WriteRouteFile(const Json::Value& document, const std::string& path, std::optional<std::int64_t> time) {
    try {
        if (!m_present) return fail("RidEzevuzu is not present on the system");
        if (!libraryReady()) return fail("Cannot find the RidEzevuzu route library");
        // By temporary file and rename: RidEzevuzu never reads half a file, and a failed write leaves
        // the old file.
        if (!os::writeFileAtomically(path, WriteStyledJson(document))) return fail("Failed to write Ridezevuzu route file");
        std::error_code ec;
        // The file takes the time of the route, not the moment of writing; the exchanges compare
        // the two times, and a fresh file time would make the file look newer than its route. It
        // must follow the write, which sets a new time. A failure to set it is not reported.
        if (time && fs::exists(path, ec)) (void)setFileTime(path, *time);
        return true;
    } catch (...) {
        return fail("Exception occurred while writing route file");
    }
}

// The name "Kiel" with id 7 gives "Kiel (7)", and an empty name gives "(7)". The id keeps routes
// of the same name apart, in captions and in the file names made from them.
void NydraManager::FormatRouteCaption(std::uint32_t routeId, const std::string& name, std::string& caption) {
    char id[16];
    std::snprintf(id, sizeof id, "(%d)", static_cast<int>(routeId));
    caption = name.empty() ? std::string(id) : name + " " + id;
}

// The inverse of FormatRouteCaption: "Kiel (7)" gives "Kiel" and "(7)" gives an empty name. It
// works on the last pair of brackets and also drops what follows them. When the brackets hold no
// whole number, as in "Kiel (north)", or hold exactly -1, the caption comes back unchanged.
std::string NydraManager::StripRouteId(const std::string& caption) {
    const std::size_t close = caption.rfind(')');
    if (close == std::string::npos || close == 0) return caption;
    const std::size_t open = caption.rfind('(', close - 1);
    if (open == std::string::npos) return caption;
    const std::string inner = caption.substr(open + 1, close - open - 1);
    if (inner.empty()) return caption;
    // One leading sign is allowed, but a sign without digits is no id.
    std::size_t i = (inner[0] == '-' || inner[0] == '+') ? 1 : 0;
    if (i == inner.size()) return caption;
    for (; i < inner.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(inner[i]))) return caption;
    if (inner == "-1") return caption;
    return trimBlanks(caption.substr(0, open));
}

// "Kiel (7)" becomes "Kiel__7_.route": the blank and both brackets turn into "_". A "/" or "." is
// replaced too, so the result cannot lead out of the library folder. The change cannot be undone,
// so files are matched by making the name again from the caption, not by reading it back.
std::string NydraManager::MakeRouteFileName(const std::string& caption) {
    std::string name = caption;
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Digits, "A" to "z" in code order (with the six signs between "Z" and "a") and "-" stay.
        if (!(std::isdigit(u) || (u >= 'A' && u <= 'z') || c == '-')) c = '_';
    }
    return name + ".route";
}

// Without the folder it cannot fail and gives the bare name, which the exchanges use as the key to
// compare with the directory listing.
bool NydraManager::GetRouteFilePath(std::uint32_t routeId, const std::string& name, std::string& path, bool withFolder) {
    if (withFolder && !libraryReady()) return fail("Cannot find the RidEzevuzu route library");
    std::string caption;
    FormatRouteCaption(routeId, name, caption);
    path = withFolder ? m_routeLibrary + "/" + MakeRouteFileName(caption) : MakeRouteFileName(caption);
    return true;
}

// Uses route_name as it stands. A document from routeToJson holds the full caption there, so the
// result equals that of GetRouteFilePath for the same route. The head is checked again because a
// caller need not have validated the document.
bool NydraManager::GetRouteFilePathFromJson(const Json::Value& document, std::string& path, bool withFolder) {
    if (withFolder && !libraryReady()) return fail("Cannot find the RidEzevuzu route library");
    if (!document["format_name"].isString() || document["format_name"].asString() != kFormatName)
        return fail("Unknown or missing route format name");
    if (!isNumber(document["format_version"]) || document["format_version"].asDouble() != 1.0)
        return fail("Unknown or missing route format version");
    const Json::Value& routes = document["routes"];
    if (!routes.isArray() || routes.empty()) return fail("Empty or missing routes list");
    const Json::Value& name = routes[0]["route_name"];
    if (!name.isString() || name.asString().empty()) return fail("Empty or missing route name");
    const std::string file = MakeRouteFileName(name.asString());
    path = withFolder ? m_routeLibrary + "/" + file : file;
    return true;
}

// ---- conversion ------------------------------------------------------------------------------------------

bool NydraManager::GetRouteCaption(std::uint32_t routeId, std::string& caption) {
    UserObjectRecord r;
    if (!userObjects().ReadObjectRecord(kObjectRoute, routeId, r)) return fail("Could not find the specified route");
    FormatRouteCaption(routeId, r.name(), caption);
    return true;
}

bool NydraManager::GetStoredRouteExtent(std::uint32_t routeId, GeoPoint& minCorner, GeoPoint& maxCorner) {
    const std::vector<UserPointRecord> points = routePoints(routeId);
    if (points.empty()) return false;
    // The corners start reversed, at the largest and smallest values, so the first point replaces
    // both. A route without points has returned before this, leaving the caller's corners
    // untouched.
    GeoPoint lo{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()};
    GeoPoint hi{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()};
    for (const UserPointRecord& p : points) {
        const GeoPoint g = storedToGeo(p.latitude(), p.longitude());
        lo = {std::min(lo.x, g.x), std::min(lo.y, g.y)};
        hi = {std::max(hi.x, g.x), std::max(hi.y, g.y)};
    }
    minCorner = lo;
    maxCorner = hi;
    return true;
}

// With full unset the document holds what goes into RidEzevuzu's file. With full set it also
// carries what only this program keeps, such as alarms, index lines and the standards, so that an
// import can save them across a replacement. On failure the document may be partly filled.
bool NydraManager::routeToJson(std::uint32_t routeId, Json::Value& document, bool full) {
    document = Json::Value(Json::objectValue);
    UserObjectRecord record;
    if (!userObjects().ReadObjectRecord(kObjectRoute, routeId, record)) return fail("Could not find the specified route");
    std::string caption;
    FormatRouteCaption(routeId, record.name(), caption);
    document["format_name"] = kFormatName;
    document["format_version"] = 1;
    Json::Value route(Json::objectValue);
    // The caption with its id, not the bare name, because the file name is made from it and
    // storing strips the id again.
    route["route_name"] = caption;
    if (full) route["route_id"] = static_cast<Json::UInt>(routeId);
    bool anyPoint = false;
    const std::vector<UserPointRecord> points = routePoints(routeId, &anyPoint);
    if (!anyPoint) return fail("Could not find route data");
    if (points.empty()) return fail("No waypoints found for route");
    const SettingsImage& s = settingsImage();
    // Taken from the first waypoint and kept for the later ones, which fall back on them; the
    // points must therefore be handled in sequence order.
    double stdRadius = 0, stdLane = 0, stdSpeed = 0;
    Json::Value waypoints(Json::arrayValue);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const UserPointRecord& p = points[k];
        const bool first = k == 0;
        Json::Value w(Json::objectValue);
        w["latitude"] = storedToDegrees(p.latitude());
        w["longitude"] = storedToDegrees(p.longitude());
        std::string text;
        (void)userObjects().ReadInfoText(routeId, p.sequence(), text);
        // For the first waypoint "{FR}Oslo\r\n{TO}Kiel\r\nScale 1:50000 Buoy" gives text_from
        // "Oslo" and text_to "Kiel"; the rest is then split into scale 50000 and the name "Buoy".
        // Without markers the whole text is the rest.
        std::string rest = text;
        std::string image;
        for (const Marker& m : kMarkers) {
            if (m.firstOnly && !first) continue;
            const std::size_t at = text.find(m.tag);
            if (at == std::string::npos) continue;
            const std::size_t from = at + 4;
            std::size_t end = text.find_first_of("\r\n", from);
            if (end == std::string::npos) end = text.size();
            const std::string value = text.substr(from, end - from);
            // The image marker is parsed even for the short document, where it is not written,
            // because otherwise its tag and value would end up in the waypoint's name.
            if (std::string_view(m.tag) == "{IM}") image = value;
            else if (full) route[m.key] = value;
            // The rest begins after the line end of the last marker found (in this order).
            std::size_t after = end;
            if (text.compare(after, 2, "\r\n") == 0) after += 2;
            else if (after < text.size()) after += 1;
            rest = text.substr(after);
        }
        bool scaleFound = false;
        long scale = 0;
        // Twelve is the eight characters of "SCALE 1:" plus the four digits of the smallest scale
        // accepted, 1000.
        if (rest.size() >= 12) {
            std::string head = rest.substr(0, 8);
            for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (head == "SCALE 1:") {
                std::size_t d = 8;
                while (d < rest.size() && std::isdigit(static_cast<unsigned char>(rest[d]))) ++d;
                const std::string digits = rest.substr(8, d - 8);
                // Nine digits fit a 32-bit long, so the conversion cannot overflow.
                if (!digits.empty() && digits.size() <= 9) {
                    scale = std::strtol(digits.c_str(), nullptr, 10);
                    scaleFound = scale >= 1000 && scale <= 500000;
                }
                // The scale prefix is cut off even when its number is out of range: "Scale 1:500
                // Buoy" gives the name "Buoy" and no scale.
                rest = trimBlanks(rest.substr(d));
            }
        }
        // The name goes out on one line with ";" for each line end; storeRouteFromJson turns it
        // back.
        w["name"] = replaceAll(rest, "\r\n", ";");
        if (first) {
            // A stored 0 means "use the standard", and here the program settings supply it. Radius
            // and lane are held in hundredths and speed in tenths, so a radius of 50 reads as 0.5
            // and a speed of 125 as 12.5.
            stdRadius = (p.turnRadius() ? p.turnRadius() : s.get(F::wp_turn_std)) / 100.0;
            stdLane = (p.defaultLane() ? p.defaultLane() : s.get(F::wp_index_std)) / 100.0;
            stdSpeed = (p.defaultSpeed() ? p.defaultSpeed() : s.get(F::wp_spd_std)) / 10.0;
            if (full) {
                route["std_radius_of_turn"] = stdRadius;
                route["std_deviation"] = stdLane;
                route["std_speed"] = stdSpeed;
                route["safety_depth"] = static_cast<int>(p.safetyStamp());
            }
        }
        // A waypoint that stores 0 shows the standard of the first waypoint, so the document
        // always gives the value in force.
        w["planned_speed"] = p.legSpeed() ? p.legSpeed() / 10.0 : stdSpeed;
        w["radius_of_turn"] = p.turnRadius() ? p.turnRadius() / 100.0 : stdRadius;
        const double lane = p.lane() ? p.lane() / 100.0 : stdLane;
        // The record has a single lane width, which serves for both sides.
        w["starboard_deviation"] = lane;
        w["port_deviation"] = lane;
        // Only the low byte decides; 1 there is a great circle, and anything else is given as a
        // rhumb line.
        w["rhumbline"] = (p.legKind() & 0xFF) != 1;
        if (full) {
            if (!image.empty()) w["image"] = image;
            if (scaleFound) w["scale_change"] = static_cast<int>(scale);
            w["stop_duration"] = static_cast<int>(p.delay());
            w["safety_flags"] = static_cast<int>(p.checkFlags() & 0xFF);
            if (!first) {
                w["wp_alarm_type"] = static_cast<int>(p.criticalType());
                // Passed through the unsigned type so that the document shows no negative number:
                // a stored -1 appears as 65535, and storing reverses the cast.
                w["wp_alarm_value"] = static_cast<int>(static_cast<std::uint16_t>(p.criticalValue()));
            }
        }
        waypoints.append(w);
    }
    if (full) {
        for (const UserObjectRecord& line : userObjects().RouteIndexLines(routeId)) {
            const Json::ArrayIndex at = line.waypointNumber();
            // A line may belong to a waypoint that was left out above the limit; indexing with it
            // would add an entry to the list.
            if (at >= waypoints.size()) continue;
            Json::Value l(Json::objectValue);
            l["start_latitude"] = storedToDegrees(line.firstLatitude());
            l["start_longitude"] = storedToDegrees(line.firstLongitude());
            l["stop_latitude"] = storedToDegrees(line.lastLatitude());
            l["stop_longitude"] = storedToDegrees(line.lastLongitude());
            // Records of index lines use two fields in their own way: length holds the bearing and
            // pointCount the distance in hundredths. storeRouteFromJson fills them to match.
            l["bearing"] = static_cast<int>(line.length());
            l["distance"] = line.pointCount() / 100.0;
            waypoints[at]["index_lines"].append(l);
        }
    }
    // The list is copied into the route here, so the index lines have to be attached before this
    // point.
    route["waypoints"] = waypoints;
    document["routes"] = Json::Value(Json::arrayValue);
    document["routes"].append(route);
    return true;
}

// Stores the document under an id the caller has already allocated. All checks run before the
// first write, but the records are then written one by one, so an error in between leaves part of
// the route; storeReplacing puts a transaction around the call for that reason.
bool NydraManager::storeRouteFromJson(const Json::Value& document, std::uint32_t routeId, std::int64_t time,
                                      GeoPoint& minCorner, GeoPoint& maxCorner) {
    if (!m_host.DatabaseReady()) return fail("Database interface is uninitialized");
    if (routeId == 0) return fail("Cannot save to route id 0.");
    if (!ValidateRouteJson(document)) {
        const std::string why = m_lastError;
        return fail("Error in route to save: " + why);
    }
    const Json::Value& route = document["routes"][0];
    const Json::Value& waypoints = route["waypoints"];
    if (waypoints.size() < 2) return fail("Cannot save a route with less than 2 waypoints.");
    UserObjects& db = userObjects();
    const SettingsImage& s = settingsImage();
    // The record keeps 32-bit unsigned seconds, so a negative time becomes 0. The exchanges later
    // compare this value with the file's time.
    const auto stamp = static_cast<std::uint32_t>(std::clamp<std::int64_t>(time, 0, std::numeric_limits<std::uint32_t>::max()));
    // Waypoints beyond the limit are dropped, and the extent returned covers the stored ones
    // alone.
    const Json::ArrayIndex count = std::min<Json::ArrayIndex>(waypoints.size(), kMaxDocumentWaypoints);
    // All positions are converted beforehand because a leg's length needs the next waypoint's
    // position, and in the rounded form that is stored.
    std::vector<std::int32_t> lats(count), lons(count);
    for (Json::ArrayIndex k = 0; k < count; ++k) {
        lats[k] = degreesToStored(waypoints[k]["latitude"].asDouble());
        lons[k] = degreesToStored(waypoints[k]["longitude"].asDouble());
    }
    UserObjectRecord record;
    record.setKind(kObjectRoute);
    record.setId(routeId);
    record.setFirstLatitude(lats[0]);
    record.setFirstLongitude(lons[0]);
    record.setCreationTime(stamp);
    record.setType(2);
    // The id is taken off because the caption adds the current one again; otherwise "Kiel (7)"
    // would grow to "Kiel (7) (7)". The name is cut to 29 bytes.
    record.setName(StripRouteId(route["route_name"].asString()).substr(0, 29));
    if (db.AddObjectRecord(record, true) != 0) return fail("Failed to save the route in the object database");
    // Brought to the stored whole units so that they compare exactly with the waypoints below.
    // Rounding matters: 0.29 * 100 is a little under 29 in floating point and would be cut to 28.
    // An absent standard reads as 0.
    const int stdRadius = roundedField<std::int32_t>(route["std_radius_of_turn"].asDouble() * 100);
    const int stdLane = roundedField<std::int32_t>(route["std_deviation"].asDouble() * 100);
    const int stdSpeed = roundedField<std::int32_t>(route["std_speed"].asDouble() * 10);
    for (Json::ArrayIndex k = 0; k < count; ++k) {
        const Json::Value& w = waypoints[k];
        const bool first = k == 0;
        UserPointRecord p;
        p.setOwner(routeId);
        p.setSequence(static_cast<std::uint16_t>(k + 1));
        p.setLatitude(lats[k]);
        p.setLongitude(lons[k]);
        p.setTime(stamp);
        if (first) {
            // The first waypoint carries the standards of the route, and its turn radius field
            // holds the standard radius; routeToJson reads them back from there.
            p.setTurnRadius(roundedField<std::uint16_t>(route["std_radius_of_turn"].asDouble() * 100));
            p.setDefaultLane(roundedField<std::int16_t>(route["std_deviation"].asDouble() * 100));
            p.setDefaultSpeed(roundedField<std::int16_t>(route["std_speed"].asDouble() * 10));
            // Used only when the document gives no safety_depth: with a setting of 10 the result
            // is 110 while ag_world is off and 10 while it is on.
            const int safety = s.get(F::safety) + (s.get(F::ag_world) ? 0 : 100);
            p.setSafetyStamp(route["safety_depth"].isNull() ? static_cast<std::uint16_t>(std::clamp(safety, 0, 65535))
                                                            : intField<std::uint16_t>(route["safety_depth"]));
        } else {
            const int radius = roundedField<std::int32_t>(w["radius_of_turn"].asDouble() * 100);
            // A radius equal to the standard is stored as 0, which routeToJson reads as "use the
            // standard". With a standard of 0.5 (50), a radius of 0.5 stores 0 and one of 0.8
            // stores 80. Lane and speed below follow the same rule.
            p.setTurnRadius(radius == stdRadius ? 0 : static_cast<std::uint16_t>(std::clamp(radius, 0, 65535)));
            p.setCriticalType(intField<std::int16_t>(w["wp_alarm_type"]));
            // The value is clamped as unsigned and then stored in a signed field, so 65535 becomes
            // -1 and reads back as 65535.
            p.setCriticalValue(static_cast<std::int16_t>(intField<std::uint16_t>(w["wp_alarm_value"])));
            p.setSafetyStamp(0);
        }
        // There is room for one width only, so the narrower side is taken: 0.1 and 0.2 store 10.
        // An absent side counts as 0.
        const double deviation = std::min(w["starboard_deviation"].asDouble(), w["port_deviation"].asDouble());
        const int lane = roundedField<std::int32_t>(deviation * 100);
        p.setLane(lane == stdLane ? 0 : static_cast<std::uint16_t>(std::clamp(lane, 0, 65535)));
        const int speed = roundedField<std::int32_t>(w["planned_speed"].asDouble() * 10);
        p.setLegSpeed(speed == stdSpeed ? 0 : static_cast<std::uint16_t>(std::clamp(speed, 0, 65535)));
        p.setDelay(intField<std::int16_t>(w["stop_duration"]));
        p.setCheckFlags(intField<std::uint8_t>(w["safety_flags"]));
        // Only a long leg stays a great circle: one of 300 NM or less is sailed as a rhumb line.
        std::uint16_t legKind = 0;
        // Only an explicit false asks for a great circle; an absent key means a rhumb line. The
        // last stored waypoint has no leg after it, and the test on count also keeps the index k +
        // 1 inside the arrays.
        if (w["rhumbline"].isBool() && !w["rhumbline"].asBool() && k + 1 < count) {
            double distanceNm = 0, bearing = 0;
            RhumbLineDistanceBearing(distanceNm, bearing, storedToGeo(lats[k], lons[k]), storedToGeo(lats[k + 1], lons[k + 1]));
            if (distanceNm > 300) legKind = 1;
        }
        p.setLegKind(legKind);
        (void)db.SavePointRecord(p);

        // Markers first, then the scale, then the name: routeToJson takes the text apart in this
        // order.
        std::string info;
        if (first) {
            for (const auto& [tag, key] : {std::pair{"{FR}", "text_from"}, std::pair{"{TO}", "text_to"},
                                           std::pair{"{OW}", "text_owner"}, std::pair{"{TG}", "text_tags"},
                                           std::pair{"{SW}", "seaware_id"}}) {
                const std::string v = textOf(route[key]);
                if (!v.empty()) info += std::string(tag) + v + "\r\n";
            }
        }
        if (w["image"].isString()) info += "{IM}" + w["image"].asString() + "\r\n";
        // The prefix must keep the form "Scale 1:" followed by digits and a blank, which
        // routeToJson looks for at the start of the remaining text.
        if (isNumber(w["scale_change"])) {
            char buf[48];
            std::snprintf(buf, sizeof buf, "Scale 1:%.0f ", w["scale_change"].asDouble());
            info += buf;
        }
        if (w["name"].isString()) info += replaceAll(w["name"].asString(), ";", "\r\n");
        // Cut to the limit, so a long name loses its end while the markers before it stay. A
        // waypoint with no text gets no record.
        if (!info.empty()) (void)db.WriteInfoText(routeId, p.sequence(), info.substr(0, kInfoTextLimit - 1));

        for (const Json::Value& l : w["index_lines"]) {
            const std::uint32_t lineId = db.AllocateObjectId(kObjectSymbol);
            // Id 0 means none could be allocated; this line is then left out, but the route is
            // stored all the same.
            if (lineId == 0) continue;
            UserObjectRecord line;
            line.setKind(kObjectIndexLine);
            line.setId(lineId);
            line.setFirstLatitude(degreesToStored(l["start_latitude"].asDouble()));
            line.setFirstLongitude(degreesToStored(l["start_longitude"].asDouble()));
            line.setLastLatitude(degreesToStored(l["stop_latitude"].asDouble()));
            line.setLastLongitude(degreesToStored(l["stop_longitude"].asDouble()));
            line.setOwningRouteId(routeId);
            // Counts from 0, unlike the point's sequence, which counts from 1; routeToJson uses it
            // directly as an index into the waypoint list.
            line.setWaypointNumber(static_cast<std::uint16_t>(k));
            line.setLength(intField<std::uint16_t>(l["bearing"]));
            line.setPointCount(roundedField<std::uint16_t>(l["distance"].asDouble() * 100));
            (void)db.AddObjectRecord(line, false);
        }
    }
    GeoPoint lo = storedToGeo(lats[0], lons[0]), hi = lo;
    for (Json::ArrayIndex k = 0; k < count; ++k) {
        const GeoPoint g = storedToGeo(lats[k], lons[k]);
        lo = {std::min(lo.x, g.x), std::min(lo.y, g.y)};
        hi = {std::max(hi.x, g.x), std::max(hi.y, g.y)};
    }
    minCorner = lo;
    maxCorner = hi;
    return true;
}

// Picks as standard the value most waypoints share, so that storing can write 0 for those. Speeds
// of 12, 12 and 14.5 are counted as 120 twice and 145 once, which gives 12. It expects a validated
// document, and replaces any standards already there.
bool NydraManager::computeStandardValues(Json::Value& document) {
    Json::Value& route = document["routes"][0];
    std::map<int, int> speeds, radii, lanes;
    for (const Json::Value& w : route["waypoints"]) {
        // Counted in stored units, so two numbers that would be stored alike, such as 12.01 and
        // 12.0, count as one value.
        ++speeds[roundedField<std::int32_t>(w["planned_speed"].asDouble() * 10)];
        ++radii[roundedField<std::int32_t>(w["radius_of_turn"].asDouble() * 100)];
        ++lanes[roundedField<std::int32_t>(std::min(w["starboard_deviation"].asDouble(), w["port_deviation"].asDouble()) * 100)];
    }
    // The most frequent value; among equal counts the smallest (the map's order).
    const auto winner = [](const std::map<int, int>& tally) {
        int best = 0, bestCount = 0;
        for (const auto& [value, n] : tally)
            if (n > bestCount) best = value, bestCount = n;
        return best;
    };
    // The caps may leave a standard that no waypoint has: a most frequent radius of 1.5 gives a
    // standard of 1.0, and those waypoints then store their own 150.
    route["std_speed"] = std::min(winner(speeds) / 10.0, 50.0);
    route["std_radius_of_turn"] = std::min(winner(radii) / 100.0, 1.0);
    route["std_deviation"] = std::min(winner(lanes) / 100.0, 1.0);
    return true;
}

// Carries over to the route read from a file (target) what only the stored route (source) knows.
// Waypoints are paired by position, not by number, so the attributes follow a waypoint when others
// are inserted or removed before it. Target waypoints without a partner get nothing.
bool NydraManager::mergeLocalAttributes(Json::Value& target, const Json::Value& source) {
    if (!ValidateRouteJson(target)) return fail("Error in target route: " + m_lastError);
    if (!ValidateRouteJson(source)) return fail("Error in source route: " + m_lastError);
    Json::Value& to = target["routes"][0];
    const Json::Value& from = source["routes"][0];
    // A key the source lacks is copied as null and so replaces a value in the target. The three
    // standards copied here are computed anew when importRouteFile goes on.
    for (const char* key : {"route_id", "text_from", "text_to", "text_owner", "text_tags", "seaware_id", "std_radius_of_turn",
                            "std_deviation", "std_speed", "safety_depth"})
        to[key] = from[key];
    Json::Value& targetPoints = to["waypoints"];
    const Json::Value& sourcePoints = from["waypoints"];
    const auto position = [](const Json::Value& w) {
        return GeoPoint{deg2nrm(w["longitude"].asDouble()), deg2nrm(w["latitude"].asDouble())};
    };
    const auto within1m = [&position](const Json::Value& a, const Json::Value& b) {
        double distanceNm = 0, bearing = 0;
        RhumbLineDistanceBearing(distanceNm, bearing, position(a), position(b));
        // One metre in nautical miles of 1852 m. Exact comparison would fail, since positions are
        // rounded on their way through the stored units and the file.
        return distanceNm < 1.0 / 1852.0;
    };
    // Each source waypoint takes the first target within reach that is still free.
    for (Json::ArrayIndex i = 0; i < sourcePoints.size(); ++i) {
        const Json::Value& s = sourcePoints[i];
        for (Json::ArrayIndex j = 0; j < targetPoints.size(); ++j) {
            Json::Value& t = targetPoints[j];
            // The mark keeps a route that passes the same place twice from giving both visits to
            // one target waypoint. An absent mark reads as false.
            if (t["filled"].asBool() || !within1m(s, t)) continue;
            t["filled"] = true;
            for (const char* key : {"image", "scale_change", "stop_duration", "safety_flags"}) t[key] = s[key];
            // The first waypoint has no alarm, as in routeToJson and storeRouteFromJson.
            if (j != 0) {
                t["wp_alarm_type"] = s["wp_alarm_type"];
                t["wp_alarm_value"] = s["wp_alarm_value"];
            }
            // Index lines belong to the leg that starts at the waypoint, so they are kept only
            // when the next waypoint matches as well; on a changed leg they would no longer fit.
            if (!s["index_lines"].empty() && i + 1 < sourcePoints.size() && j + 1 < targetPoints.size() &&
                within1m(sourcePoints[i + 1], targetPoints[j + 1]))
                t["index_lines"] = s["index_lines"];
            break;
        }
    }
    // The working mark is no part of a document.
    for (Json::Value& t : targetPoints)
        if (t.isObject()) t.removeMember("filled");
    return true;
}

// A value of a wrong kind in a document makes the JSON library raise its error; each operation ends
// there with false.
bool NydraManager::RouteToJson(std::uint32_t routeId, Json::Value& document, bool full) {
    try {
        return routeToJson(routeId, document, full);
    } catch (const std::exception&) {
        return false;   // a value of a kind the checks do not cover: the last error stays as it was
    }
}

bool NydraManager::StoreRouteFromJson(const Json::Value& document, std::uint32_t routeId, std::int64_t time,
                                      GeoPoint& minCorner, GeoPoint& maxCorner) {
    // An error raised after some records were written also ends as false here, and storeReplacing
    // then undoes them by aborting its transaction.
    try {
        return storeRouteFromJson(document, routeId, time, minCorner, maxCorner);
    } catch (const std::exception&) {
        return false;   // a value of a kind the checks do not cover: the last error stays as it was
    }
}

bool NydraManager::ComputeStandardValues(Json::Value& document) {
    try {
        return computeStandardValues(document);
    } catch (const std::exception&) {
        return false;   // a value of a kind the checks do not cover: the last error stays as it was
    }
}

bool NydraManager::MergeLocalAttributes(Json::Value& target, const Json::Value& source) {
    try {
        return mergeLocalAttributes(target, source);
    } catch (const std::exception&) {
        return false;   // a value of a kind the checks do not cover: the last error stays as it was
    }
}

bool NydraManager::ImportRouteFile(const std::string& path, std::uint32_t& routeId, std::int64_t time, std::string& routeName,
                                   std::string& caption, GeoPoint& minCorner, GeoPoint& maxCorner) {
    try {
        return importRouteFile(path, routeId, time, routeName, caption, minCorner, maxCorner);
    } catch (const std::exception&) {
        return false;   // a value of a kind the checks do not cover: the last error stays as it was
    }
}

// ---- exchange ------------------------------------------------------------------------------------------------

std::set<std::string> NydraManager::ExportedFiles() const {
    // The list holds one file name per line and remembers which files were exchanged. A missing or
    // unreadable list gives an empty set, and with that neither exchange deletes anything.
    std::set<std::string> names;
    std::string text;
    if (!os::readWholeFile(os::programFolder() / kExportListFile, text)) return names;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(from, end - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Only plain file names: the list never names anything outside the library.
        if (!line.empty() && line.find('/') == std::string::npos && line != "." && line != "..") names.insert(line);
        from = end + 1;
    }
    return names;
}

void NydraManager::writeExportedFiles(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += n + "\n";
    // A failure is only logged: the exchange itself is done by then, and m_lastError is to keep
    // the reason of an earlier fault.
    std::string error;
    if (!os::writeFileAtomically(os::programFolder() / kExportListFile, text, &error))
        std::fprintf(stderr, "RidEzevuzu link: the list of exported routes could not be written: %s\n", error.c_str());
}

bool NydraManager::WriteRouteToRidEzevuzu(std::uint32_t routeId, std::optional<std::int64_t> time) {
    try {
        if (!m_present) return fail("RidEzevuzu is not present on the system");
        if (!libraryReady()) return fail("Cannot find the RidEzevuzu route library");
        Json::Value document;
        // Asks for the short document, without the attributes only this program uses.
        if (!RouteToJson(routeId, document, false)) return false;
        std::string path;
        if (!GetRouteFilePathFromJson(document, path, true)) return false;
        return WriteRouteFile(document, path, time);
    } catch (...) {
        return fail("Exception occurred while writing route file");
    }
}

// Compares stored routes with the library by file name, writes the missing and outdated files,
// deletes files whose route is gone, and records the result. One failed file does not stop the
// rest; the return value tells of it and m_lastError keeps the latest reason.
bool NydraManager::ExportRoutesToRidEzevuzu() {
    try {
        if (!m_present) return fail("RidEzevuzu is not present on the system");
        if (!libraryReady()) return fail("Cannot find the RidEzevuzu route library");
        std::map<std::string, std::int64_t> files;
        (void)listRouteFiles(m_routeLibrary, files);
        std::vector<Nydra_RouteInfo> toWrite;
        std::set<std::string> mirrored;
        for (const UserObjectRecord& r : storedRoutes()) {
            std::string name;
            (void)GetRouteFilePath(r.id(), r.name(), name, false);
            mirrored.insert(name);
            const std::int64_t time = r.creationTime();
            const auto it = files.find(name);
            if (it == files.end()) {
                toWrite.push_back({time, r.id(), name});
            } else {
                // Written only when the route is at least kNewerSeconds newer than its file; a
                // file that is newer stays for the import to fetch.
                if (time >= it->second + kNewerSeconds) toWrite.push_back({time, r.id(), name});
                // What remains in the map after the loop are the files that no stored route
                // claims.
                files.erase(it);
            }
        }
        bool ok = true;
        // A file without a stored route goes only when this program wrote it: one RidEzevuzu made waits
        // for the next import.
        const std::set<std::string> exported = ExportedFiles();
        for (const auto& [name, time] : files) {
            if (!exported.contains(name)) continue;
            std::error_code ec;
            // remove also returns false when the file is already gone, so that case is reported as
            // a failure too.
            if (!fs::remove(fs::path(m_routeLibrary) / name, ec)) {
                m_lastError = "Failed to delete one or more routes from RidEzevuzu";
                ok = false;
            }
        }
        for (const Nydra_RouteInfo& r : toWrite) {
            if (!WriteRouteToRidEzevuzu(r.id, r.time)) {
                m_lastError = "Failed to save one or more routes from RidEzevuzu.\nReason: " + m_lastError;
                ok = false;
            }
        }
        // The new list names only files that exist now. If a route whose write failed were listed,
        // the next import would take its missing file for one RidEzevuzu had removed and would
        // delete the stored route.
        std::set<std::string> present;
        for (const std::string& name : mirrored) {
            std::error_code ec;
            if (fs::exists(fs::path(m_routeLibrary) / name, ec)) present.insert(name);
        }
        writeExportedFiles(present);
        return ok;
    } catch (...) {
        return fail("Exception occurred while writing route file");
    }
}

// Brings the library's changes into the database. The two captions name the active routes; they
// come in as the caller knows them and go out as the routes are called after the import, because
// an imported route may get a new id and with it a new caption.
bool NydraManager::ImportRoutesFromRidEzevuzu(std::string& firstCaption, std::string& secondCaption) {
    try {
        if (!m_present) return fail("RidEzevuzu is not present on the system");
        if (!libraryReady()) return fail("Cannot find the RidEzevuzu route library");
        std::map<std::string, Nydra_RouteInfo> routes;
        GeoPoint showMin{}, showMax{};
        bool firstFound = false;
        for (const UserObjectRecord& r : storedRoutes()) {
            std::string name, caption;
            (void)GetRouteFilePath(r.id(), r.name(), name, false);
            routes[name] = {static_cast<std::int64_t>(r.creationTime()), r.id(), name};
            FormatRouteCaption(r.id(), r.name(), caption);
            // Takes the extent of the first active route as stored now, for the case that the
            // import does not bring it in anew.
            if (!firstFound && !firstCaption.empty() && caption == firstCaption) {
                firstFound = true;
                (void)GetStoredRouteExtent(r.id(), showMin, showMax);
            }
        }
        std::map<std::string, std::int64_t> files;
        const bool readable = listRouteFiles(m_routeLibrary, files);
        std::vector<Nydra_RouteInfo> toImport;
        for (const auto& [name, time] : files) {
            const auto it = routes.find(name);
            if (it == routes.end()) {
                // Id 0 marks a file without a stored route, to be imported under a new id; below,
                // the known id asks for a replacement.
                toImport.push_back({time, 0, name});
            } else {
                if (time >= it->second.time + kNewerSeconds) toImport.push_back({time, it->second.id, name});
                // After the loop the map holds the stored routes that have no file, the candidates
                // for deletion.
                routes.erase(it);
            }
        }
        // A stored route whose file RidEzevuzu removed goes too - but only a route whose file the last
        // export wrote, and never while the library is empty or unreadable (a folder not mounted).
        if (readable && !files.empty()) {
            const std::set<std::string> exported = ExportedFiles();
            for (const auto& [name, info] : routes)
                if (info.id != 0 && info.id != kNoRouteId && exported.contains(name))
                    userObjects().DeleteUserObject(kObjectRoute, info.id);
        }
        bool ok = true;
        std::set<std::string> exported = ExportedFiles();
        for (const Nydra_RouteInfo& file : toImport) {
            // A copy, because the import changes it to the id the route is finally stored under.
            std::uint32_t id = file.id;
            std::string routeName, caption;
            GeoPoint lo{}, hi{};
            const std::string path = m_routeLibrary + "/" + file.fileName;
            // Read before the import, which deletes the old record and its name with it.
            const std::string oldCaption = [&] {
                std::string c;
                UserObjectRecord r;
                if (file.id != 0 && userObjects().ReadObjectRecord(kObjectRoute, file.id, r)) FormatRouteCaption(file.id, r.name(), c);
                return c;
            }();
            if (!ImportRouteFile(path, id, file.time, routeName, caption, lo, hi)) {
                m_lastError = "Failed to save one or more routes from RidEzevuzu.\nReason: " + m_lastError;
                ok = false;
                continue;
            }
            // RidEzevuzu may name an active route as its file does, without our id: "Kiel" must
            // become "Kiel (7)" to be found among the stored routes.
            if (!routeName.empty() && !caption.empty()) {
                if (routeName == firstCaption) firstCaption = caption;
                else if (routeName == secondCaption) secondCaption = caption;
            }
            // A replaced route that took another id keeps its place among the active routes.
            if (!oldCaption.empty() && !caption.empty() && oldCaption != caption) {
                if (oldCaption == firstCaption) firstCaption = caption;
                else if (oldCaption == secondCaption) secondCaption = caption;
            }
            // A caption comes back only when the file was renamed, so the list drops the old file
            // name and takes the new one. After a replacement under the same id the caption is
            // empty and the list stays as it is.
            if (!caption.empty()) {
                exported.erase(file.fileName);
                exported.insert(MakeRouteFileName(caption));
            }
            if (!caption.empty() && caption == firstCaption) {
                showMin = lo;
                showMax = hi;
            }
        }
        writeExportedFiles(exported);
        // Called even when some files failed, with the captions as they are now. The larger corner
        // goes before the smaller one.
        m_host.CloseRouteEditing(firstCaption, secondCaption, showMax, showMin);
        return ok;
    } catch (...) {
        return fail("Exception occurred while updating routes from Davodo");
    }
}

// Sets newId even when the store fails, so the caller may rely on it only after a true result.
bool NydraManager::storeReplacing(const Json::Value& document, std::uint32_t oldId, std::uint32_t& newId, std::int64_t time,
                                  GeoPoint& minCorner, GeoPoint& maxCorner) {
    // One transaction: the old route goes and the new one is stored; should the store fail, the whole
    // bracket is undone and the old route stands as it was. The old route is deleted first so that the
    // replacement can take its id back (the lowest free one), as it would without the bracket.
    (void)isam::IsamBeginTransaction();
    bool stored = false;
    try {
        if (oldId != 0) userObjects().DeleteUserObject(kObjectRoute, oldId);
        newId = userObjects().AllocateObjectId(kObjectRoute);
        // A failed allocation goes through fail as well, so both cases reach the same abort below
        // with a reason set.
        stored = newId != 0 ? StoreRouteFromJson(document, newId, time, minCorner, maxCorner)
                            : fail("Failed to save the route in the object database");
    } catch (...) {
        (void)isam::IsamAbortTransaction();
        throw;
    }
    if (!stored) {
        (void)isam::IsamAbortTransaction();
        return false;
    }
    if (isam::IsamCommitTransaction() != 0) return fail("Failed to save the route in the object database");
    return true;
}

// Imports one file, as a new route for id 0 or else in place of the given one. A new route from
// "Kiel.route" stored under id 7 has its file renamed to "Kiel__7_.route" with the route name
// "Kiel (7)", so that later exchanges pair the two. The file is checked and merged before the
// database is touched.
bool NydraManager::importRouteFile(const std::string& path, std::uint32_t& routeId, std::int64_t time, std::string& routeName,
                                   std::string& caption, GeoPoint& minCorner, GeoPoint& maxCorner) {
    routeName.clear();
    caption.clear();
    if (!m_host.DatabaseReady()) return fail("Database interface is uninitialized");
    Json::Value document;
    if (!LoadRouteFile(path, document) || !ValidateRouteJson(document)) return false;
    const std::uint32_t oldId = routeId;
    Json::Value renamed;
    if (oldId != 0) {
        Json::Value local;
        // The stored route is read in full now, because its local attributes are lost once
        // storeReplacing has deleted it.
        if (!RouteToJson(oldId, local, true) || !MergeLocalAttributes(document, local)) return false;
    } else {
        // Copied before the standards are computed, so the file is written back as RidEzevuzu made
        // it except for the route name.
        renamed = document;
    }
    (void)ComputeStandardValues(document);
    if (!storeReplacing(document, oldId, routeId, time, minCorner, maxCorner)) return false;
    if (oldId != 0) {
        // Replaced under the same id: nothing to rename. Under another (the old id was still in use
        // elsewhere), the file follows the new caption like a new route's.
        if (routeId == oldId) return true;
        renamed = document;
        // The merge brought in the old route's id, which no longer holds.
        renamed["routes"][0].removeMember("route_id");
    }
    routeName = document["routes"][0]["route_name"].asString();
    if (routeName.empty()) return true;
    // An id already in the file's name is taken off first: "Kiel (3)" stored under id 7 becomes
    // "Kiel (7)".
    FormatRouteCaption(routeId, StripRouteId(routeName), caption);
    std::string newPath;
    if (!GetRouteFilePath(routeId, StripRouteId(routeName), newPath, true)) return false;
    renamed["routes"][0]["route_name"] = caption;
    std::error_code ec;
    // Removal must come before the write: when the old and new names are the same, the other order
    // would delete the file just written.
    if (!fs::remove(path, ec) || ec) return fail("Failed to delete route from RidEzevuzu");
    if (!WriteRouteFile(renamed, newPath, time)) return fail("Failed to save renamed route from RidEzevuzu");
    return true;
}

// Returns false only when the message as a whole cannot be used. A fault in the list of routes
// still returns true, with the fault in text and the name concerned left empty, so that the
// library is imported anyway.
bool NydraManager::ReadActiveRoutesMessage(std::string_view bytes, std::string& first, std::string& second, std::string& text) {
    first.clear();
    second.clear();
    text.clear();
    // The text up to the first zero byte.
    const std::string data(bytes.data(), std::min(bytes.size(), bytes.find('\0')));
    Json::Value message;
    if (!ParseJsonText(data, message)) {
        text = "Ridezevuzu copydata invalid format";
        return false;
    }
    if (!message.isObject() || !message["format_name"].isString() || message["format_name"].asString() != kComFormatName) {
        text = "Unknown or missing com format name";
        return false;
    }
    if (!isNumber(message["format_version"]) || message["format_version"].asDouble() != 1.0) {
        text = "Unknown or missing com format version";
        return false;
    }
    // These faults are shown, but the import runs; a later text replaces an earlier one.
    const Json::Value& planning = message["route_planning"];
    if (!planning.isObject()) text = "Illegal or missing route planning section";
    // Looking up a key in a value that is neither an object nor null raises an error in the JSON
    // library, so null stands in and is reported as a missing list.
    const Json::Value& active = planning.isObject() ? planning["active_routes"] : Json::Value::nullSingleton();
    if (!active.isArray()) {
        text = "Illegal or missing active routes section";
        return true;
    }
    // The place in the list decides: the first entry is the first active route and the second the
    // other. Further entries are ignored, and an empty list leaves both names empty.
    if (active.size() >= 1) {
        if (active[0].isString()) first = active[0].asString();
        else text = "Illegal active routes 1 value";
    }
    if (active.size() >= 2) {
        if (active[1].isString()) second = active[1].asString();
        else text = "Illegal active routes 2 value";
    }
    return true;
}

// False means the message was not taken; true means it was handled, even when the import failed
// and the user was shown why.
bool NydraManager::HandleCopyData(std::uint32_t id, std::string_view bytes, const os::CopyDataSender& from) {
    if (id != kActiveRoutesMessageId || bytes.empty()) return false;
    // Only RidEzevuzu's own window may hand routes over: the sender must be proven and be the window
    // the search finds.
    if (!from.proven || !FindRidEzevuzuWindow() || !(from.window == m_window)) {
        std::fprintf(stderr, "RidEzevuzu link: message %u from \"%s\" (%s) ignored: not the planning application's window\n",
                     id, from.window.title.c_str(), from.proven ? "proven" : "not proven");
        return false;
    }
    std::string text, first, second;
    try {
        // The import runs only when the message was usable. Its reason for failing replaces a
        // lesser fault noted while reading, and taking it clears m_lastError.
        if (ReadActiveRoutesMessage(bytes, first, second, text) && !ImportRoutesFromRidEzevuzu(first, second))
            text = TakeLastError();
    } catch (const std::exception& e) {
        text = e.what();
    }
    if (!text.empty()) m_host.ShowMessage(text, "RidEzevuzu data error", true);
    return true;
}

// Relies on the last window search, so FindRidEzevuzuWindow has to run before it; without a found
// window it does nothing and reports nothing.
void NydraManager::SendActiveRoutes() {
    if (!m_windowFound || !m_host.MainWindowExists()) return;
    // A route that no longer exists makes GetRouteCaption set an error, which would cover the
    // reason of an earlier failure; the text is put back below.
    const std::string keep = m_lastError;
    Json::Value message(Json::objectValue);
    message["format_name"] = kComFormatName;
    message["format_version"] = 1;
    Json::Value active(Json::arrayValue);
    // The monitored route goes first. One that is unset or not found is left out instead of sent
    // empty, so with no monitored route and alternative 7 the list is just "Kiel (7)", in first
    // place.
    for (const std::uint32_t id : {m_host.MonitoredRouteId(), m_host.AlternativeRouteId()}) {
        std::string caption;
        if (id != 0 && id != kNoRouteId && GetRouteCaption(id, caption)) active.append(caption);
    }
    message["route_planning"]["active_routes"] = active;
    m_sendBuffer = WriteCompactJson(message);
    m_lastError = keep;
    std::uint8_t reply = 0;
    (void)os::WindowDirectory::sendCopyData(m_host.MainWindowName(), m_window.windowClass, m_window.title,
                                            kActiveRoutesMessageId, m_sendBuffer, &reply);
}

}  // namespace orveld
