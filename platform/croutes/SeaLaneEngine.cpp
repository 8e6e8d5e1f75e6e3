/*
 * Computes shortest sea routes between two positions and serves the option and table calls around
 * them. Create reads the network and fills the port and passage stores from built-in texts; a
 * database must then be attached before CalculateLeg gives a leg. Opened tables share the engine's
 * stores, and a change reported by the passage or restriction store marks the closed-lane flags
 * stale, so the next leg works them out anew. CalculateLeg checks the positions and the draught,
 * joins each end to a network node, searches a path over the open lanes and packs its points into
 * 16-byte records.
 */
#include "platform/croutes/SeaLaneEngine.h"
#include "platform/croutes/JsonText.h"

#include "platform/croutes/detail/CRoutesData.h"
#include "platform/geodesy/Geodesy.h"

#include <json/json.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace orveld::croutes {

namespace {

constexpr std::size_t kRecordBytes = 16;

// Splits at each comma and knows no quoting, so a field cannot hold a comma. Empty fields are kept
// to hold the columns in place: "A,,7" gives "A", "" and "7".
std::vector<std::string> splitCsv(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    while (true) {
        const std::size_t comma = line.find(',', from);
        fields.emplace_back(line.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    return fields;
}

// Takes the text only when it is one finite number up to its last character: "12.5" reads, "12.5m"
// and "12.5 " do not, because the stream must have reached its end.
bool number(const std::string& text, double& out) {
    if (text.empty()) return false;
    std::istringstream in(text);
    // Keeps the dot as the decimal sign whatever locale the program runs under.
    in.imbue(std::locale::classic());
    in >> out;
    return !in.fail() && in.eof() && std::isfinite(out);
}

// x, y pairs of an outline or polygon variant, in degrees.
std::vector<LonLat> ringOf(const com::Variant& v) {
    std::vector<LonLat> ring;
    const com::ByteArray* bytes = v.array();
    // A record without a coordinate array gives an empty ring, for which EdgesMeeting returns no
    // lanes, so it closes nothing.
    if (bytes == nullptr || v.elementSize() != 4) return ring;
    // A pair takes 8 bytes, so pair 2 has its x at byte 16 and its y at byte 20. The division
    // drops an odd last value.
    const std::size_t pairs = v.elementCount() / 2;
    for (std::size_t i = 0; i < pairs; ++i)
        ring.push_back({nrm2deg(bytes->int32At(i * 8)), nrm2deg(bytes->int32At(i * 8 + 4))});
    return ring;
}

// Appends one record at the array's present end; the offset is taken first because the array grows
// with the writes. The fields must add up to kRecordBytes, since CalculateLeg steps back by that
// much to find the last record.
void putRecord(com::ByteArray& out, LonLat p, std::int32_t laneWidth, std::uint16_t flags) {
    const std::size_t at = out.size();
    out.setInt32(at, deg2nrm(p.lon));
    out.setInt32(at + 4, deg2nrm(p.lat));
    out.setInt32(at + 8, laneWidth);
    out.setUint16(at + 12, 0);
    out.setUint16(at + 14, flags);
}

}  // namespace

int LoadPorts(std::string_view csv, RecordStore& store) {
    int count = 0;
    std::size_t from = 0;
    while (from < csv.size()) {
        std::size_t end = csv.find('\n', from);
        if (end == std::string_view::npos) end = csv.size();
        std::string_view line = csv.substr(from, end - from);
        // For a last line without a line end this lands one past the text's size, which ends the
        // loop.
        from = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string> f = splitCsv(line);
        double lat = 0, lon = 0, depth = 0, size = 0, facilities = 0;
        // Depth, size and facilities must read as numbers too: a port of unknown depth has to say
        // 0, as an empty field drops the whole line.
        if (f.size() != 9 || f[0].empty() || !number(f[2], lat) || !number(f[3], lon) || std::fabs(lat) > 90 ||
            std::fabs(lon) > 180 || !number(f[4], depth) || !number(f[5], size) || !number(f[6], facilities))
            continue;
        RecordStore::Record r;
        r.key = store.nextKey++;
        // The order must match the kPort column numbers, which index these values directly.
        r.values = {com::Variant::fromString(f[0]),
                    com::Variant::fromString(f[1]),
                    com::Variant::fromDouble(lat),
                    com::Variant::fromDouble(lon),
                    com::Variant::fromDouble(depth),
                    com::Variant::fromInt32(static_cast<std::int32_t>(size)),
                    com::Variant::fromInt32(static_cast<std::int32_t>(facilities)),
                    com::Variant::fromString(f[7]),
                    com::Variant::fromString(f[8])};
        r.values.resize(store.columnCount);
        store.records.push_back(std::move(r));
        ++count;
    }
    // One step for the whole load is enough, because tables only compare the number with the one
    // their view was made at.
    ++store.generation;
    return count;
}

int LoadPassages(std::string_view json, RecordStore& store) {
    Json::Value root;
    // The object test has to come before the lookup by name, which JsonCpp permits only on objects
    // and null values.
    if (!ReadJsonText(json, root) || !root.isObject() || !root["passages"].isArray())
        return 0;
    int count = 0;
    for (const Json::Value& p : root["passages"]) {
        if (!p.isObject() || !p["name"].isString() || !p["polygon"].isArray()) continue;
        std::vector<std::int32_t> outline;
        for (const Json::Value& c : p["polygon"]) {
            // One bad point discards the whole outline: the cleared list then fails the size test
            // below, so a passage is never kept with a corner missing.
            if (!c.isArray() || c.size() < 2 || !c[0].isNumeric() || !c[1].isNumeric()) {
                outline.clear();
                break;
            }
            outline.push_back(deg2nrm(c[0].asDouble()));
            outline.push_back(deg2nrm(c[1].asDouble()));
        }
        // Six values are three points, the fewest that enclose an area.
        if (outline.size() < 6) continue;
        RecordStore::Record r;
        r.key = store.nextKey++;
        // A "blocked" entry that is missing or not a boolean counts as not blocked.
        r.values = {com::Variant::fromString(p["name"].asString()),
                    com::Variant::fromInt32(p["blocked"].isBool() && p["blocked"].asBool() ? 1 : 0),
                    com::Variant::fromInt32Array(outline)};
        r.values.resize(store.columnCount);
        store.records.push_back(std::move(r));
        ++count;
    }
    ++store.generation;
    return count;
}

SeaLaneEngine::SeaLaneEngine()
    : m_ports(std::make_shared<RecordStore>(9)),
      m_passages(std::make_shared<RecordStore>(3)),
      m_restrictions(std::make_shared<RecordStore>(3)) {
    // GetOption and SetOption accept just the codes entered here, so a new option needs its
    // default in this list.
    m_options[kOptionDraught] = com::Variant::fromDouble(0.0);
    m_options[kOptionInshore] = com::Variant::fromInt32(1);
    m_options[kOptionReserved3] = com::Variant::fromInt32(0);
    m_options[kOptionRivers] = com::Variant::fromInt32(0);
    m_options[kOptionDeepwater] = com::Variant::fromInt32(0);
    // The callbacks only set a mark; the costly pass over the lanes waits for closedLanes, so
    // several table edits in a row cost one pass. The ports need no callback, as they close no
    // lane.
    m_passages->changed = [this] { m_closedStale = true; };
    m_restrictions->changed = [this] { m_closedStale = true; };
}

// The caller's pointer is set last, so a network that fails to load leaves it as it was.
com::HRESULT SeaLaneEngine::Create(std::string_view networkJson, std::unique_ptr<SeaLaneEngine>* engine, std::string* error) {
    if (engine == nullptr) return com::E_POINTER;
    std::unique_ptr<SeaLaneEngine> e(new SeaLaneEngine());
    if (!e->m_network.Load(networkJson, error)) return com::E_FAIL;
    (void)LoadPorts(detail::BuiltInPorts(), *e->m_ports);
    (void)LoadPassages(detail::BuiltInPassages(), *e->m_passages);
    *engine = std::move(e);
    return com::S_OK;
}

com::HRESULT CreateRouteEngine(const std::filesystem::path& programFolder, std::unique_ptr<RouteEngine>* engine) {
    if (engine == nullptr) return com::E_POINTER;
    // Emptied before anything can fail, so the caller holds no earlier engine after an error.
    engine->reset();
    const std::filesystem::path file = programFolder / kSeaLaneNetworkFile;
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened is reported as an engine that is not installed; one that opens
    // but does not read gives E_FAIL from Create.
    if (!in) return REGDB_E_CLASSNOTREG;
    std::ostringstream text;
    text << in.rdbuf();
    std::unique_ptr<SeaLaneEngine> made;
    std::string error;
    const com::HRESULT hr = SeaLaneEngine::Create(text.str(), &made, &error);
    if (com::failed(hr)) {
        std::fprintf(stderr, "C-Routes: %s: %s\n", file.string().c_str(), error.c_str());
        return hr;
    }
    *engine = std::move(made);
    return com::S_OK;
}

// Returns the engine's own vector, which the next recalculation rewrites in place; take a copy to
// keep the flags across table changes.
const std::vector<std::uint8_t>& SeaLaneEngine::closedLanes() {
    if (m_closedStale) closeLanes();
    return m_closed;
}

void SeaLaneEngine::closeLanes() {
    // Starts from all lanes open, so a passage that was unblocked or a restriction that was
    // deleted gives its lanes back. Setting a flag twice does no harm where shapes overlap.
    m_closed.assign(m_network.Edges().size(), 0);
    const auto close = [this](const com::Variant& shape) {
        for (const int e : m_network.EdgesMeeting(ringOf(shape))) m_closed[static_cast<std::size_t>(e)] = 1;
    };
    for (const RecordStore::Record& r : m_passages->records)
        if (r.values[kPassageBlocked].toInt32().value_or(0) != 0) close(r.values[kPassageOutline]);
    for (const RecordStore::Record& r : m_restrictions->records) close(r.values[kRestrictionPolygon]);
    m_closedStale = false;
}

// Ports are tried in the store's order and the first within kPortReachNm answers, so with two in
// reach the order decides.
double SeaLaneEngine::portDepthAt(LonLat position) const {
    for (const RecordStore::Record& r : m_ports->records) {
        const LonLat port{r.values[kPortLongitude].toDouble().value_or(0), r.values[kPortLatitude].toDouble().value_or(0)};
        if (GeodesicNm(position, port) <= kPortReachNm) return r.values[kPortMaxDepth].toDouble().value_or(0);
    }
    return 0;
}

com::HRESULT SeaLaneEngine::CalculateLeg(double latitudeFrom, double longitudeFrom, double latitudeTo, double longitudeTo,
                                         com::Variant* result) {
    // Set in advance so that the early returns for bad arguments already have their reason; later
    // failures replace it, and it is cleared once a path is found.
    m_lastLegError = "The leg's end positions are not valid.";
    if (result == nullptr) return com::E_POINTER;
    *result = com::Variant();
    if (!m_attached) {
        m_lastLegError = "The route engine is bound to no chart database.";
        return com::E_UNEXPECTED;
    }
    // Tested apart from the ranges below, because a NaN passes every "greater than" comparison
    // unnoticed.
    for (const double v : {latitudeFrom, longitudeFrom, latitudeTo, longitudeTo})
        if (!std::isfinite(v)) return com::E_INVALIDARG;
    if (std::fabs(latitudeFrom) > 90 || std::fabs(latitudeTo) > 90 || std::fabs(longitudeFrom) > 180 ||
        std::fabs(longitudeTo) > 180)
        return com::E_INVALIDARG;
    const LonLat from{longitudeFrom, latitudeFrom};
    const LonLat to{longitudeTo, latitudeTo};
    const auto failWith = [this](std::string why) {
        m_lastLegError = std::move(why);
        return com::E_FAIL;
    };
    const double draught = m_options[kOptionDraught].toDouble().value_or(0);
    if (draught > 0) {
        const double depth = portDepthAt(to);
        // A depth of 0 means unknown and lets the leg through. With a draught of 12.5 m, a port of
        // 11 m fails the leg and one of 12.5 m does not.
        if (depth > 0 && draught > depth) {
            char text[240];
            std::snprintf(text, sizeof text,
                          "The vessel's draught (%.1f m) is more than the port at the end of the leg takes (%.1f m).\nTry again "
                          "with option 'Ignore Vessel Draught' active.",
                          draught, depth);
            return failWith(text);
        }
    }
    const std::vector<std::uint8_t>& closed = closedLanes();
    // The closed lanes are handed in here as well, so a stop is not joined to a node that has no
    // open lane left.
    int a = m_network.NearestNode(from, closed);
    int b = m_network.NearestNode(to, closed);
    if (a < 0 || b < 0) return failWith("Every sea lane is closed by the blocked passages and restrictions.");
    // A stop whose nearest lane is a fragment that does not reach the other stop's part of the network is
    // joined to the main network (found 2026-12: Felixstowe's nearest lane is a two-point fragment, and no
    // route from there ever reached Rotterdam).
    if (m_network.Component(a) != m_network.Component(b)) {
        const int main = m_network.MainComponent();
        // Only a stop outside the main network is moved; one already on it keeps its nearest node.
        if (m_network.Component(a) != main) a = m_network.NearestNode(from, closed, main);
        if (m_network.Component(b) != main) b = m_network.NearestNode(to, closed, main);
        if (a < 0 || b < 0) return failWith("The main sea-lane network is closed by the blocked passages and restrictions.");
    }
    // Components are formed without regard to closures, so two nodes of one component can still
    // have no open path between them.
    const std::vector<int> path = m_network.ShortestPath(a, b, closed);
    if (path.empty())
        return failWith("The blocked passages and restrictions close every sea lane between the stops: allow a passage or "
                        "remove a restriction.");
    m_lastLegError.clear();
    com::ByteArray records;
    std::int32_t lastX = 0, lastY = 0;
    bool any = false;
    const auto add = [&](LonLat p, std::int32_t lane, std::uint16_t flags) {
        // Points are compared in the chart engine's whole units, as the client will see them, so
        // positions that differ by less than a unit merge.
        const std::int32_t x = deg2nrm(p.lon), y = deg2nrm(p.lat);
        if (any && x == lastX && y == lastY) {
            // One point kept for both: an end that lies on a lane is on the network (the client measures
            // how far each end lies from the network by these flags).
            const std::size_t last = records.size() - kRecordBytes;
            records.setUint16(last + 14, static_cast<std::uint16_t>(records.uint16At(last + 14) | flags));
            return;
        }
        putRecord(records, p, lane, flags);
        lastX = x;
        lastY = y;
        any = true;
    };
    add(from, kLaneWidthOnJoinMetres, 0);
    // The width belongs to the stretch that begins at the point, so the last node already carries
    // the join's width. Three nodes give the widths 185, 926, 926, 185, 185 and, when no points
    // merge, the flags 0, 1, 1, 1, 0.
    for (std::size_t i = 0; i < path.size(); ++i)
        add(m_network.Node(path[i]), i + 1 == path.size() ? kLaneWidthOnJoinMetres : kLaneWidthOnNetworkMetres, 1);
    add(to, kLaneWidthOnJoinMetres, 0);
    // A single record is left when both stops and the path's only node fall on the same units.
    if (records.size() < 2 * kRecordBytes) return failWith("The leg's ends lie at one position.");
    *result = com::Variant::fromArray(com::VT_UI1, std::move(records));
    return com::S_OK;
}

com::HRESULT SeaLaneEngine::GetOption(std::int32_t code, com::Variant* value) {
    if (value == nullptr) return com::E_POINTER;
    const auto it = m_options.find(code);
    if (it == m_options.end()) return com::E_INVALIDARG;
    *value = it->second;
    return com::S_OK;
}

com::HRESULT SeaLaneEngine::SetOption(std::int32_t code, const com::Variant& value) {
    const auto it = m_options.find(code);
    if (it == m_options.end()) return com::E_INVALIDARG;
    // Values are stored anew in the option's own type, so GetOption gives the draught back as
    // VT_R8 and the others as VT_I4 whatever type came in.
    if (code == kOptionDraught) {
        const auto d = value.toDouble();
        if (!d || !std::isfinite(*d) || *d < 0) return com::E_INVALIDARG;
        it->second = com::Variant::fromDouble(*d);
    } else {
        const auto n = value.toInt32();
        if (!n) return com::E_INVALIDARG;
        it->second = com::Variant::fromInt32(*n);
    }
    return com::S_OK;
}

// The table shares the store with the engine, so its edits reach closeLanes without being copied
// back.
com::HRESULT SeaLaneEngine::OpenPassageTable(std::shared_ptr<RouteEngineTable>* table) {
    if (table == nullptr) return com::E_POINTER;
    *table = std::make_shared<RecordTable>(m_passages);
    return com::S_OK;
}

com::HRESULT SeaLaneEngine::OpenPortTable(std::shared_ptr<RouteEngineTable>* table) {
    if (table == nullptr) return com::E_POINTER;
    *table = std::make_shared<RecordTable>(m_ports);
    return com::S_OK;
}

com::HRESULT SeaLaneEngine::OpenRestrictionTable(std::shared_ptr<RouteEngineTable>* table) {
    if (table == nullptr) return com::E_POINTER;
    *table = std::make_shared<RecordTable>(m_restrictions);
    return com::S_OK;
}

// The database is not kept; attaching one just lifts the check at the start of CalculateLeg.
com::HRESULT SeaLaneEngine::AttachDatabase(chartengine::ChartDatabase* database) {
    if (database == nullptr) return com::E_POINTER;
    m_attached = true;
    return com::S_OK;
}

}  // namespace orveld::croutes
