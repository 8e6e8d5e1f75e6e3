/*
 * Walks the stored points of one user object and, depending on the code, draws it, tests it
 * against the mouse, lists its positions or loads it into the edited route buffer. DrawUserObject
 * makes the object the current record, reads its points in chunks through PointChunks, converts
 * them to screen points and passes each chunk to the pick and drawing steps. Records are copied
 * until the database change count moves, and screen points are kept until the view generation
 * moves. Results go to the shared walk state, the pick state and the current record, so walks must
 * not be nested.
 */
#include "chartprogram/userobjects/UserObjectDrawing.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavGeometry.h"
#include "chartprogram/common/ObjectWindowsHost.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/common/UserObjectSegments.h"
#include "chartprogram/common/WaypointTurn.h"
#include "chartprogram/common/LegSections.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/ObjectSelection.h"
#include "chartprogram/userobjects/PastTrackOptions.h"
#include "chartprogram/userobjects/PositionList.h"
#include "chartprogram/userobjects/RouteLoader.h"
#include "chartprogram/userobjects/TrackRecordingState.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "chartprogram/userobjects/detail/ObjectDrawingDetail.h"
#include "chartprogram/overlays/detail/WideSegments.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"

#include <QtGui/QBrush>
#include <QtGui/QFont>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orveld {
namespace {

namespace st = isam::status;

// Point numbers are worked out as chunk index times this value plus the place in the chunk, so it
// must equal what one batch read delivers. With 38-byte records an item is 42 bytes, and the
// 21000-byte batch buffer holds exactly 500 of them. A change to the buffer or record size has to
// keep this in step.
constexpr int kChunkRecords = 500;
constexpr int kBatchItem = 4 + static_cast<int>(UserPointRecord::kSize);
constexpr int kPickDistance = 11;        // a point or segment closer than this (pixels) is picked
constexpr int kObjectPickDistance = 10;  // a symbol-like object within this (inclusive) is picked

detail::WalkState g_walk;
detail::DrawingStats g_stats;

QColor colourOf(std::uint32_t rgb) { return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }

// The arguments come latitude first, but GeoPoint takes the longitude first, so the order is
// swapped here.
GeoPoint engineOf(std::int32_t latitude, std::int32_t longitude) {
    return {deg2nrm(recordUnitsToDegrees(longitude)), deg2nrm(recordUnitsToDegrees(latitude))};
}

// False when there is no main view or the view cannot convert the position. Without a view `out`
// is left untouched, so callers must test the result before using the point.
bool project(GeoPoint p, QPoint& out) {
    const MapView* view = MainChartView();
    return view != nullptr && MainViewScreenPoint(*view, p, &out);
}

bool inChartBox(int x, int y) {
    const ObjectDrawingState& s = objectDrawingState();
    return x >= 0 && y >= 0 && x < s.chartWidth && y < s.chartHeight;
}

std::uint32_t runningTrackId() {
    return static_cast<std::uint32_t>(settingsImage().get(TrackRecordingFields::running_track_id));
}

bool presMode() { return settingsImage().get(SettingsFields::pres_mode) == 1; }

// A result that is not finite counts as 0, so one bad pair of positions cannot spoil the length
// summed over the whole object.
double rhumbNm(GeoPoint a, GeoPoint b) {
    double d = 0, brg = 0;
    RhumbLineDistanceBearingFast(d, brg, a, b);
    return std::isfinite(d) ? d : 0.0;
}

double greatCircleNm(GeoPoint a, GeoPoint b) {
    double d = 0;
    InvPosComputation(a, b, &d, nullptr);
    return std::isfinite(d) ? d : 0.0;
}

// Takes `step` off until the value is below `limit`: 112 with step and limit 100 gives 12, and 100
// gives 0. The step must be positive, or the loop would not end.
int reducedBelow(int value, int step, int limit) {
    while (value >= limit && value > 0) value -= step;
    return value;
}

// Rewrites an objects record (it is made the current record first).
bool rewriteObject(const UserObjectRecord& record) {
    // The stored record is read into a separate variable, so the changes in `record` are not
    // overwritten by the lookup. Kind and id must still be those of the stored record, because
    // they are the key it is found by.
    UserObjectRecord stored;
    if (isam::IsamReadByKey(kObjectKindIdIndex, ObjectKey(record.kind(), record.id()), stored.bytes) != st::kOk)
        return false;
    return isam::IsamRewriteRecord(kObjectsFile, record.bytes) == st::kOk;
}

// Copies of the records the chart layer read, kept while the database has not changed (its change count):
// the walk reads the same tens of thousands of records ten times a second. A copy holds exactly what the
// reads gave - each object's point chunks as the batch read cut them - so the walk replays them unchanged.
struct PointCopy {
    // The change count at which the chunks were read. The copy is used only while the database
    // still reports the same number.
    std::uint64_t changes = 0;
    std::vector<std::vector<UserPointRecord>> chunks;
};
struct RecordCopies {
    std::unordered_map<std::uint32_t, PointCopy> points;
    // Running total of the records in all point copies, compared with kMaxCopiedPoints before
    // another copy is added.
    std::size_t pointRecords = 0;
    // Per kind, the change count and the records. The shared pointer lets a caller go on using its
    // list after the slot has been replaced by a newer read.
    std::unordered_map<std::uint16_t, std::pair<std::uint64_t, std::shared_ptr<const std::vector<UserObjectRecord>>>> objects;
};
RecordCopies g_copies;
constexpr std::size_t kMaxCopiedPoints = 1'000'000;

// The point records of one owner in key order, chunk by chunk (the batch read of the point file, or the copy
// of an earlier whole read while nothing changed).
class PointChunks {
public:
    // Only the first 4 key bytes, the owner, are significant, so the batch covers all sequence
    // numbers of that owner. Whether a copy serves this reader is decided once, here. m_copy then
    // points into g_copies, so the copies must not be dropped or replaced while the reader is in
    // use.
    explicit PointChunks(std::uint32_t owner) : m_owner(owner), m_changes(isam::IsamChangeCount()) {
        m_request.significantLength = 4;
        const auto key = PointKey(owner, 0);
        std::copy(key.begin(), key.end(), m_request.target.begin());
        const auto it = g_copies.points.find(owner);
        if (it != g_copies.points.end() && it->second.changes == m_changes) m_copy = &it->second.chunks;
    }
    // Closes a batch read that the walk left early, for example after a pick.
    ~PointChunks() { end(); }
    PointChunks(const PointChunks&) = delete;
    PointChunks& operator=(const PointChunks&) = delete;

    bool next(std::vector<UserPointRecord>& chunk) {
        chunk.clear();
        if (m_done) return false;
        if (m_copy != nullptr) {
            if (m_next >= m_copy->size()) {
                m_done = true;
                return false;
            }
            chunk = (*m_copy)[m_next++];
            // Marked done while the final chunk is being handed out, so last() is already true
            // when the caller works on that chunk. The batch path below does the same once nothing
            // remains.
            if (m_next >= m_copy->size()) m_done = true;
            return !chunk.empty();
        }
        auto& buffer = objectDatabase().records().batch;
        const int mode = m_started ? isam::kBatchNext : isam::kBatchStart;
        // Set before the read, so end() also closes a batch whose first read brought nothing.
        m_started = true;
        if (isam::IsamBatchRead(kPointIndex, m_request, buffer, mode) != st::kOk || m_request.inChunk <= 0) {
            m_done = true;
            // An owner without points ends here at its first read and is remembered as an empty
            // copy.
            keep();
            return false;
        }
        // Items lie 42 bytes apart, and 4 bytes precede the record in each, so record 2 starts at
        // byte 2 * 42 + 4 = 88. The second condition stops before an item that would reach past
        // the buffer.
        for (int i = 0; i < m_request.inChunk && (i + 1) * kBatchItem <= int(buffer.size()); ++i) {
            UserPointRecord p;
            std::memcpy(p.bytes.data(), buffer.data() + i * kBatchItem + 4, UserPointRecord::kSize);
            chunk.push_back(p);
        }
        m_read.push_back(chunk);
        if (m_request.remaining <= 0) {
            m_done = true;
            keep();
        }
        return !chunk.empty();
    }
    [[nodiscard]] bool last() const { return m_done; }
    // Can be called more than once. A reader served from a copy has started no batch, so it has
    // none to close. It also sets m_done, so last() says nothing about a complete read afterwards.
    void end() {
        if (m_started && !m_ended) {
            auto& buffer = objectDatabase().records().batch;
            (void)isam::IsamBatchRead(kPointIndex, m_request, buffer, isam::kBatchEnd);
            m_ended = true;
        }
        m_done = true;
    }

private:
    // A whole read with no write in between is kept for the next passes.
    void keep() {
        // Reached only when the read came to its end, so a walk that stopped early leaves no copy.
        // If the change count moved since construction, the chunks may mix old and new records and
        // are not kept.
        if (m_kept || isam::IsamChangeCount() != m_changes) return;
        m_kept = true;
        std::size_t records = 0;
        for (const auto& c : m_read) records += c.size();
        // When the new copy would exceed the limit, all point copies are dropped at once instead
        // of choosing some by age. The following walks fill the store again.
        if (g_copies.pointRecords + records > kMaxCopiedPoints) {
            g_copies.points.clear();
            g_copies.pointRecords = 0;
        }
        PointCopy& copy = g_copies.points[m_owner];
        // An outdated copy of the same owner is taken off the total before it is replaced. The
        // minimum keeps the unsigned total from wrapping below 0.
        for (const auto& c : copy.chunks) g_copies.pointRecords -= std::min(g_copies.pointRecords, c.size());
        copy.changes = m_changes;
        copy.chunks = std::move(m_read);
        g_copies.pointRecords += records;
    }

    std::uint32_t m_owner;
    std::uint64_t m_changes;
    const std::vector<std::vector<UserPointRecord>>* m_copy = nullptr;
    std::size_t m_next = 0;
    std::vector<std::vector<UserPointRecord>> m_read;
    bool m_kept = false;
    isam::BatchRequest m_request;
    bool m_started = false;
    bool m_done = false;
    bool m_ended = false;
};

// Positions and screen points of what the chart layer draws, kept while the main view's conversions stand
// (their generation): a point is converted again only where the record's position differs from the one
// kept. Per polyline owner by point number, and per kind by place in the kind's records.
struct KeptPoint {
    // Latitude and longitude as stored in the record. They are what a lookup compares, so a moved
    // point misses its old entry and is converted again.
    std::int32_t latitude = 0;
    std::int32_t longitude = 0;
    GeoPoint geo;
    QPoint screen;
    // Whether the projection succeeded. Failures are kept as well, so a point that cannot be shown
    // is not tried again in every pass.
    bool ok = false;
};
struct KeptPoints {
    // The view generation the points belong to; 0 stands for no usable view and is never matched
    // by a lookup.
    std::uint64_t generation = 0;
    std::vector<KeptPoint> points;
    // The kept point at `n` when it is of this position, else null.
    const KeptPoint* find(std::size_t n, std::int32_t latitude, std::int32_t longitude) const {
        if (n >= points.size()) return nullptr;
        const KeptPoint& k = points[n];
        return k.latitude == latitude && k.longitude == longitude ? &k : nullptr;
    }
    void keep(std::size_t n, const KeptPoint& k) {
        if (n >= points.size()) points.resize(n + 1);
        points[n] = k;
    }
};
struct KeptScreens {
    std::unordered_map<std::uint32_t, KeptPoints> owners;
    // The object kinds' first positions, then their second ones (the kind with its top bit set).
    std::array<KeptPoints, 64> kinds;
    std::unordered_map<std::uint16_t, KeptPoints> otherKinds;
    // The top bit selects the second position: kind 3 uses place 3, and 0x8003 uses place 3 + 32 =
    // 35. Kinds whose lower bits are 32 or more go to the map under their full value.
    KeptPoints& ofKind(std::uint16_t kind) {
        const unsigned k = kind & 0x7FFFu;
        if (k < 32) return kinds[k + ((kind & 0x8000u) != 0 ? 32 : 0)];
        return otherKinds[kind];
    }
};
KeptScreens g_kept;
// Once this many owners are held, a new owner gets no kept points and is converted afresh on each
// walk. Owners already held keep their entries.
constexpr std::size_t kMaxKeptOwners = 20000;

std::uint64_t mainViewGeneration() {
    const MapView* view = MainChartView();
    return view != nullptr ? MainViewScreenPointGeneration(*view) : 0;
}

// The kept points of a polyline owner (null outside a drawing pass, or when too many owners are kept).
KeptPoints* keptPointsOf(std::uint32_t owner) {
    const std::uint64_t generation = mainViewGeneration();
    if (generation == 0) return nullptr;
    auto it = g_kept.owners.find(owner);
    if (it == g_kept.owners.end()) {
        if (g_kept.owners.size() >= kMaxKeptOwners) return nullptr;
        it = g_kept.owners.emplace(owner, KeptPoints{}).first;
    }
    // Entries are renewed one by one, when their owner is next drawn, and not all together when
    // the view changes. Clearing the points keeps the owner's place in the map.
    if (it->second.generation != generation) {
        it->second.generation = generation;
        it->second.points.clear();
    }
    return &it->second;
}

// Every objects record of a kind in the order of the kind+id index (a snapshot: the walk may rewrite).
std::vector<UserObjectRecord> objectsOfKind(std::uint16_t kind) {
    std::vector<UserObjectRecord> out;
    isam::BatchRequest request;
    // Only the 2 kind bytes of the key are significant, so the batch runs over all ids of the
    // kind. An item is 4 + 64 = 68 bytes, so one read brings up to 308 records. The local buffer
    // leaves the database's shared batch buffer alone, which a point walk may be using.
    request.significantLength = 2;
    const auto key = ObjectKey(kind, 0);
    std::copy(key.begin(), key.end(), request.target.begin());
    constexpr int item = 4 + static_cast<int>(UserObjectRecord::kSize);
    std::vector<std::uint8_t> buffer(kBatchBufferSize);
    for (int mode = isam::kBatchStart;; mode = isam::kBatchNext) {
        if (isam::IsamBatchRead(kObjectKindIdIndex, request, buffer, mode) != st::kOk || request.inChunk <= 0) break;
        for (int i = 0; i < request.inChunk && (i + 1) * item <= int(buffer.size()); ++i) {
            UserObjectRecord r;
            std::memcpy(r.bytes.data(), buffer.data() + i * item + 4, UserObjectRecord::kSize);
            if (r.kind() == kind) out.push_back(r);
        }
        if (request.remaining <= 0) break;
    }
    (void)isam::IsamBatchRead(kObjectKindIdIndex, request, buffer, isam::kBatchEnd);
    return out;
}

// objectsOfKind through the copy kept while the database has not changed.
std::shared_ptr<const std::vector<UserObjectRecord>> keptObjectsOfKind(std::uint16_t kind) {
    // The count is taken before the read and compared again after it. If something was written in
    // between, the caller still gets the records just read, but the slot is emptied so that no
    // later call takes them as current.
    const std::uint64_t changes = isam::IsamChangeCount();
    auto& slot = g_copies.objects[kind];
    if (slot.second && slot.first == changes) return slot.second;
    auto read = std::make_shared<const std::vector<UserObjectRecord>>(objectsOfKind(kind));
    if (isam::IsamChangeCount() == changes) slot = {changes, read};
    else slot = {};
    return read;
}

// During a chart-layer pass the gathered list answers with a binary search; otherwise one index
// lookup is made. The list must stay sorted for the search to work.
bool hasInfoText(std::uint32_t owner) {
    if (g_walk.infoOwnersValid) return std::binary_search(g_walk.infoOwners.begin(), g_walk.infoOwners.end(), owner);
    return isam::IsamKeyPosition(kInfoIndex, InfoKey(owner, 0)) != 0;
}

// The owners of info records with sequence 0, for one chart-layer pass.
void gatherInfoOwners() {
    g_walk.infoOwners.clear();
    std::array<std::uint8_t, kInfoFixedPart> fixed{};
    for (auto s = isam::FirstRecord(kInfoIndex, fixed); s == st::kOk; s = isam::IsamNextRecord(kInfoIndex, fixed)) {
        std::uint32_t owner = 0;
        std::uint16_t sequence = 0;
        std::memcpy(&owner, fixed.data() + 2, 4);
        std::memcpy(&sequence, fixed.data() + 6, 2);
        // An owner with several info records enters the list once, through the record with
        // sequence 0, which is also the one the single lookup asks for.
        if (sequence == 0) g_walk.infoOwners.push_back(owner);
    }
    // The index compares owners as signed numbers, but the search compares them unsigned. Without
    // the sort, ids from 0x80000000 up would stand in the wrong place.
    std::sort(g_walk.infoOwners.begin(), g_walk.infoOwners.end());
    g_walk.infoOwnersValid = true;
}

// Cuts the text to 39 bytes and fills the rest with zeros, so the field is always terminated and
// nothing of a longer earlier text remains.
void setText40(char (&field)[40], const std::string& text) {
    const std::size_t n = std::min(text.size(), sizeof field - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, sizeof field - n);
}

// The pen of an object (step 5 of the drawing).
QPen objectPen(const UserObjectRecord& o, int kind, int code) {
    const ObjectDrawingState& s = objectDrawingState();
    const ObjectColours& c = s.colours;
    const bool pres = presMode();
    std::uint32_t colour = 0;
    int width = 2;
    const int type = o.type();
    switch (kind) {
    case kObjectTrack: {
        colour = c.track;
        // Track types above 99 take the colour of the type 100 lower, so 105 is coloured as 5.
        // Types 2 to 6 have colours of their own only in the pres_mode display.
        const int t = type > 99 ? type - 100 : type;
        if (pres && t >= 2 && t <= 6) colour = t == 6 ? c.byType[1] : (t == 3 ? c.trackType3 : c.byType[std::size_t(t)]);
        break;
    }
    case kObjectRoute:
        colour = c.route;
        // While the edited route's state is above 1, the stored routes drawn with code 2 step back
        // into a grey tone. The test does not look at the object's id, so it holds for each route
        // drawn that way.
        if (code == 2 && EditedRoute()->state > 1) colour = (pres || !s.dayPalette) ? c.buttonFace : c.grayText;
        break;
    case kObjectLineOrArea: {
        // Folds the higher type ranges onto the base types: 25 becomes 5, 31 becomes 11 and then
        // 1, and 20 becomes 10. The clamp below keeps an unexpected type inside the colour table.
        int t = type;
        if (t > 20) t -= 20;
        if (t > 10) t -= 10;
        colour = c.byType[std::size_t(std::clamp(t, 0, 31))];
        break;
    }
    default: colour = c.byType[std::size_t(std::clamp(type, 0, 31))]; break;
    }
    // The selected line overrides the colour of its type and is one pixel wider. Id 0 is ruled
    // out, so an empty selection matches nothing.
    if (o.id() != 0 && o.id() == objectPickState().SelectedLineId && kind == kObjectLineOrArea) {
        colour = c.lineDisplay[std::size_t(std::clamp(s.lineColourNumber, 0, 6))];
        width = 3;
    }
    // Must follow the choices above, so that it also replaces a yellow that came from the
    // selection colour.
    if (!pres && colour == c.yellow) colour = c.yellowReplacement;
    return QPen(colourOf(colour), width);
}

// ---- picks -----------------------------------------------------------------------------------------------

enum class PickOutcome { None, Continue, EndObject };

// What stays the same for one object during its walk: the request code, the kind derived from it,
// the id, and whether the object is the route held in the edited route buffer.
struct PickContext {
    int code = 0;
    int kind = 0;
    std::uint32_t id = 0;
    bool bufferRoute = false;
};

// One match ends the search. When QueryBtn lets the walk go on after a match, this test is what
// keeps later points from being picked as well.
bool picksDone() {
    const ObjectPickState& p = objectPickState();
    return chartInputState().PickFound || p.trackDeletion || p.lineDeletion;
}

// The effects of a match at point number `point` (screen point `s`); a segment match at its first point.
PickOutcome applyMatch(const PickContext& c, int point, QPoint s, bool segment, double segmentBearingDeg) {
    ObjectPickState& p = objectPickState();
    ChartInputState& input = chartInputState();
    const ObjectDrawingState& state = objectDrawingState();
    ObjectDatabase& db = objectDatabase();
    R_typ& route = *EditedRoute();
    // Refers to the database's current record, which DrawUserObject has set to the object being
    // walked. Reading another object into it before this call would store the wrong name or
    // selection.
    const UserObjectRecord& object = db.records().object;
    switch (c.code) {
    case 201:
        input.PickFound = true;
        if (!state.keepTrackSelection) db.AddShownTrack(c.id);
        break;
    case 202: {
        input.PickFound = true;
        route.id = c.id;
        p.legIndex = point;
        if (route.state < 2 && !state.btnRtIndex) {
            // With points already in the edited route, the picked route is to be appended and its
            // name is shown as the second name, or "id: 57" when route 57 has no name.
            route.append = route.count > 0 ? 1 : 0;
            if (route.append) {
                std::string name = object.name();
                if (name.empty()) {
                    char text[32];
                    std::snprintf(text, sizeof text, "id: %ld", long(c.id));
                    name = text;
                }
                setText40(route.name2, name);
            }
        }
        if (segment) {
            p.legPicked = true;
            // The reverse of the segment's bearing, brought into 0 up to but not including 360: a
            // segment running 90 gives -90 and then 270, while one running 200 gives 20.
            double b = segmentBearingDeg - 180.0;
            while (b < 0) b += 360.0;
            while (b >= 360.0) b -= 360.0;
            p.legBearing = b;
            if (!route.append) setText40(route.name2, std::string());
        }
        break;
    }
    case 203:
        input.PickFound = true;
        p.legIndex = point;
        p.SelectedLineId = c.id;
        if (segment) p.legPicked = true;
        break;
    case 301: p.trackDeletion = true; break;
    case 303: p.lineDeletion = true; break;
    default:
        if (c.code > 400 && c.code <= 410) {
            // Codes 401 to 410 keep the first match. None tells the walk to carry on without
            // taking this point as a hit.
            if (input.PickFound) return PickOutcome::None;
            db.records().selectedObject = object;
            p.SelectedPointIndex = point;
            if (c.code == 402) {
                // For code 402 the stored point alone is not enough: the edited route must also
                // have a waypoint at that screen position. Otherwise the object's walk ends
                // without PickFound or hitFlag being set.
                if (!HitTestRouteWaypoint(s.x(), s.y())) return PickOutcome::EndObject;
                if (segment) {
                    p.SelectedPointIndex = point;
                    if (point > 0 && point < kRouteSlots && route.wp[std::size_t(point)].ix_side == 0) --p.SelectedPointIndex;
                }
            }
            // Tells a pick on a point from a pick on the line between points, which leaves the
            // flag as it was.
            if (!segment) p.WaypointPicked = true;
            input.PickFound = true;
        } else {
            return PickOutcome::None;
        }
        break;
    }
    p.hitFlag = true;
    // With QueryBtn set the rest of the object is still walked, so it is drawn in full after the
    // match. Without it the walk stops at this point.
    return state.QueryBtn ? PickOutcome::Continue : PickOutcome::EndObject;
}

PickOutcome pointPick(const PickContext& c, int point, QPoint s) {
    // The distance is the larger of the two axis offsets, so the pick area is a square. With the
    // mouse at 100,100, a point at 110,95 has distance 10 and matches, while one at 111,100 has 11
    // and does not.
    ObjectPickState& p = objectPickState();
    const int d = std::max(std::abs(s.x() - p.mouseX), std::abs(s.y() - p.mouseY));
    // Static, because the best distance, object and point in the pick state also outlast one call,
    // and the screen point has to belong to them.
    static QPoint bestScreen;
    if (d < p.bestDistance) {
        p.bestDistance = d;
        p.bestObject = c.id;
        p.bestPoint = point;
        bestScreen = s;
    }
    if (p.bestDistance >= kPickDistance || p.bestObject != c.id) return PickOutcome::None;
    return applyMatch(c, p.bestPoint, bestScreen, false, 0);
}

bool segmentPickCode(const PickContext& c) {
    switch (c.code) {
    case 201: case 202: case 203: case 301: case 303: case 401: case 403: return true;
    // A segment of a stored route answers code 402 only when the route is the one in the edit
    // buffer or when the edited route is in append mode.
    case 402: return c.bufferRoute || EditedRoute()->append != 0;
    default: return false;
    }
}

// Segments between consecutive drawn points: the mouse within 11 pixels across, nearer to the start than
// the segment is long, and in its direction within 0.4 radian.
PickOutcome segmentPick(const PickContext& c, const std::vector<QPoint>& pts, const std::vector<int>& numbers,
                        const std::vector<GeoPoint>& geo) {
    const ObjectPickState& p = objectPickState();
    for (std::size_t j = 1; j < pts.size(); ++j) {
        const double ax = pts[j - 1].x(), ay = pts[j - 1].y();
        const double bx = pts[j].x() - ax, by = pts[j].y() - ay;
        const double mx = p.mouseX - ax, my = p.mouseY - ay;
        const double length = std::hypot(bx, by);
        // Two points on the same pixel have no direction, and the division below needs a length
        // above 0.
        if (length <= 0) continue;
        const double across = std::fabs(bx * my - by * mx) / length;
        const double fromStart = std::hypot(mx, my);
        // For a segment from 0,0 to 100,0 and the mouse at 50,8, the distance across is 8, the
        // distance from the start about 50.6 and the angle about 0.16, so it matches. At 10,8 the
        // distance across is still 8, but the angle is about 0.67 and the segment is passed over.
        if (across >= kPickDistance || fromStart >= length) continue;
        double diff = std::atan2(my, mx) - std::atan2(by, bx);
        while (diff > M_PI) diff -= 2 * M_PI;
        while (diff < -M_PI) diff += 2 * M_PI;
        if (std::fabs(diff) >= 0.4) continue;
        double distance = 0, bearing = 0;
        // The bearing comes from the stored positions and not from the pixels, so a rotated chart
        // does not change it. The match is credited to the segment's start point.
        RhumbLineDistanceBearing(distance, bearing, geo[j - 1], geo[j]);
        const PickOutcome o = applyMatch(c, numbers[j - 1], pts[j - 1], true, bearing);
        if (o != PickOutcome::None || picksDone()) return o;
    }
    return PickOutcome::None;
}

// ---- drawing of a chunk ---------------------------------------------------------------------------------------

struct ChunkPoints {
    // The vectors run in parallel and are filled together by add, so one index means the same
    // point in each. Points the walk leaves out are missing here, which is why the original point
    // number is stored and cannot be derived from the index.
    std::vector<QPoint> screen;
    std::vector<int> number;        // point number (chunk x 500 + index)
    std::vector<GeoPoint> pos;
    std::vector<std::uint32_t> time;
    std::vector<std::uint16_t> value22;
    std::vector<double> display;
    std::vector<std::int16_t> eventMark;
    // Set when a route leg in this chunk is longer than the threshold. The whole chunk is then
    // drawn leg by leg instead of as one polyline.
    bool longLegs = false;
    void clear() {
        screen.clear();
        number.clear();
        pos.clear();
        time.clear();
        value22.clear();
        display.clear();
        eventMark.clear();
        longLegs = false;
    }
    void reserve(std::size_t n) {
        screen.reserve(n);
        number.reserve(n);
        pos.reserve(n);
        time.reserve(n);
        value22.reserve(n);
        display.reserve(n);
        eventMark.reserve(n);
    }
    void add(QPoint s, int n, GeoPoint g, const UserPointRecord& p) {
        screen.push_back(s);
        number.push_back(n);
        pos.push_back(g);
        time.push_back(p.time());
        value22.push_back(p.get<std::uint16_t>(22));
        const std::uint16_t v26 = p.get<std::uint16_t>(26);
        display.push_back(p.get<std::int16_t>(28) > 0 ? v26 * 0.1 : v26 * 0.01);
        eventMark.push_back(p.eventMark());
    }
};

// The square has an odd side so that the point is its centre: radius 1 gives 3 by 3 pixels.
QRect around(QPoint p, int radius) { return QRect(p.x() - radius, p.y() - radius, 2 * radius + 1, 2 * radius + 1); }

QRect boundsOf(const QPoint* points, std::size_t count) {
    if (count == 0) return QRect();
    int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (std::size_t i = 1; i < count; ++i) {
        left = std::min(left, points[i].x());
        right = std::max(right, points[i].x());
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// A leg followed along its rhumb line in steps of `stepNm`; a step is drawn only when its screen length is
// below twice the previous step's, so steps that jump across the date line are left out.
void drawSteppedLeg(QPainter& canvas, GeoPoint a, GeoPoint b, double stepNm, double jumpLimit) {
    chartOverlayRoutines().OwnDrawing(canvas);
    QPoint previous;
    if (!project(a, previous)) return;
    // The first step has no predecessor, so the jump limit stands in for it: with a limit of 300,
    // a first step of 599 pixels is drawn and one of 600 is not. Lengths are the sum of the two
    // axis offsets.
    double previousLength = jumpLimit;
    GeoPoint current = a, next = b;
    double bearing = 0, remaining = 0;
    for (int guard = 0; guard < 100000; ++guard) {
        const bool full = StepAlongLeg(a, b, current, next, bearing, stepNm, remaining);
        QPoint s;
        if (!project(next, s)) break;
        const double length = std::abs(s.x() - previous.x()) + std::abs(s.y() - previous.y());
        if (length < 2 * previousLength) canvas.drawLine(previous, s);
        ++g_stats.longLegSteps;
        // Updated for a skipped step too, so the step after a jump is measured against the jump
        // and drawing resumes at once on the other side.
        previousLength = length;
        previous = s;
        if (!full) break;
    }
}

}  // namespace

namespace detail {

// The walk draws with its painter within `area` (the pen's reach is added here).
void ownDrawingWithin(QPainter& canvas, const QRect& area) {
    // Widens the area by the pen width rounded up plus 2 pixels: a pen of width 2 adds 4 on each
    // side. The pen must therefore be set on the painter before this call.
    const int reach = static_cast<int>(std::ceil(canvas.pen().widthF())) + 2;
    chartOverlayRoutines().OwnDrawingWithin(canvas, area.adjusted(-reach, -reach, reach, reach));
}

// The walk's ellipse or rectangle (QPainter::drawEllipse and drawRect's box) with its painter's pen and brush:
// by the routines where they take it, else by the painter.
void ownShape(QPainter& canvas, bool ellipse, const QRect& box) {
    // A true result means the routine has already drawn the shape. Otherwise the area is announced
    // first and the painter draws inside it.
    if (chartOverlayRoutines().OwnShape(canvas, ellipse, box)) return;
    detail::ownDrawingWithin(canvas, box);
    if (ellipse) canvas.drawEllipse(box);
    else canvas.drawRect(box);
}

// Scale index 18 with a chart 900 pixels wide gives legs of 400 NM and a jump limit of 300 pixels.
// Below index 13 a text scale of 1 gives 20 NM and 30 pixels, and the other indexes give 200 NM
// and 300 pixels.
DrawingThresholds ThresholdsFor(int scaleIndex, double scaleDenominator, int chartWidth, double textScale) {
    DrawingThresholds t;
    if (scaleIndex == 18) {
        t.longLegNm = 400;
        t.jumpLimit = chartWidth / 3.0;
    } else if (scaleIndex < 13) {
        t.longLegNm = 20;
        t.jumpLimit = textScale * 20 * 1.5;
    } else {
        t.longLegNm = 200;
        t.jumpLimit = textScale * 200 * 1.5;
    }
    // The pixel limit shrinks as the scale denominator grows: 10,000,000 gives 6000. A denominator
    // that is 0 or negative falls back to 2000, which also avoids the division.
    t.farLimit = scaleIndex == 18 ? 2000.0 : (scaleDenominator > 0 ? 60000000000.0 / scaleDenominator : 2000.0);
    return t;
}

DrawingStats& drawingStats() { return g_stats; }

void strokePolyline(QPainter& canvas, const QPoint* points, int count) {
    // Reused between calls to save allocations, so the function must not be entered again while it
    // is drawing.
    static std::vector<QLine> segments;
    segments.clear();
    for (int i = 1; i < count; ++i)
        if (points[i] != points[i - 1]) segments.emplace_back(points[i - 1], points[i]);
    // When all points fall on one pixel there is no segment left, and a single dot keeps the
    // object visible.
    if (segments.empty() && count > 0) {
        detail::ownDrawingWithin(canvas, around(points[0], 1));
        canvas.drawPoint(points[0]);
        return;
    }
    if (chartOverlayRoutines().OwnSegments(canvas, segments.data(), static_cast<int>(segments.size()))) return;
    detail::ownDrawingWithin(canvas, boundsOf(points, static_cast<std::size_t>(count)));
    StrokeSegments(canvas, segments.data(), static_cast<int>(segments.size()));
}
WalkState& walkState() { return g_walk; }
// These functions make the file's internal helpers available in the detail namespace. The full
// qualification is needed, because an unqualified call would find the function itself and recurse
// without end.
QColor colourOf(std::uint32_t rgb) { return ::orveld::colourOf(rgb); }
GeoPoint engineOf(std::int32_t latitude, std::int32_t longitude) { return ::orveld::engineOf(latitude, longitude); }
bool project(GeoPoint p, QPoint& out) { return ::orveld::project(p, out); }
bool inChartBox(int x, int y) { return ::orveld::inChartBox(x, y); }
std::uint32_t runningTrackId() { return ::orveld::runningTrackId(); }
std::vector<UserObjectRecord> objectsOfKind(std::uint16_t kind) { return ::orveld::objectsOfKind(kind); }
std::shared_ptr<const std::vector<UserObjectRecord>> keptObjectsOfKind(std::uint16_t kind) { return ::orveld::keptObjectsOfKind(kind); }
// Invalidates the pointers that a running walk holds into both stores, so it must not be called
// from within one.
void DropRecordCopies() {
    g_copies = RecordCopies{};
    g_kept = KeptScreens{};
}
bool projectKept(std::uint16_t kind, std::size_t index, std::int32_t latitude, std::int32_t longitude, GeoPoint& geo,
                 QPoint& out) {
    // Without a view generation the position is converted directly and nothing is stored.
    // Otherwise the entry at this index serves as long as its position matches, and it also
    // returns an earlier failure. `geo` is filled in either case, while `out` has meaning only
    // when the result is true.
    const std::uint64_t generation = mainViewGeneration();
    if (generation == 0) {
        geo = ::orveld::engineOf(latitude, longitude);
        return ::orveld::project(geo, out);
    }
    KeptPoints& kept = g_kept.ofKind(kind);
    if (kept.generation != generation) {
        kept.generation = generation;
        kept.points.clear();
    }
    if (const KeptPoint* k = kept.find(index, latitude, longitude)) {
        geo = k->geo;
        out = k->screen;
        return k->ok;
    }
    geo = ::orveld::engineOf(latitude, longitude);
    const bool ok = ::orveld::project(geo, out);
    kept.keep(index, KeptPoint{latitude, longitude, geo, out, ok});
    return ok;
}
bool rewriteObject(const UserObjectRecord& record) { return ::orveld::rewriteObject(record); }
bool hasInfoText(std::uint32_t owner) { return ::orveld::hasInfoText(owner); }
void gatherInfoOwners() { ::orveld::gatherInfoOwners(); }
std::vector<UserPointRecord> pointsOf(std::uint32_t owner) {
    std::vector<UserPointRecord> out;
    UserPointRecord p;
    // Reads record by record straight from the index, without the copies. The owner test ends the
    // loop, since the index runs on into the next owner's points.
    for (auto s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(owner, 0), p.bytes); s == st::kOk && p.owner() == owner;
         s = isam::IsamNextRecord(kPointIndex, p.bytes))
        out.push_back(p);
    return out;
}

}  // namespace detail

// Belongs to the latest DrawUserObject call and is 0 when that call returned before reading.
int LastPointRecordsRead() { return g_walk.pointsRead; }

// The last digits of the code give the object kind and the hundreds the purpose: below 200 the
// object is drawn, 201 to 499 test it against the mouse, and 0 lists its positions. The walk may
// also write back to the database, by filling in a missing first position or route length and by
// deleting a picked track or line.
void DrawUserObject(QPainter* canvas, int code, bool noDraw, std::uint32_t id) {
    // Only the per-call results are reset. lengthNm and pointCounter run on from call to call
    // until someone clears them, so the caller decides whether they cover one object or several.
    g_walk.pointsRead = 0;
    g_walk.readComplete = false;
    g_walk.lengthAccumulated = false;
    ObjectDatabase& db = objectDatabase();
    if (!db.IsOpen() || id == 0) return;
    const ObjectDrawingState& S = objectDrawingState();
    const DisplayFilterValues& F = userDataState().filter;
    ObjectPickState& P = objectPickState();
    R_typ& route = *EditedRoute();
    // Strips the hundreds: 202 gives 2 and 301 gives 1. Code 0 stays 0, and the kind is then taken
    // from the record itself.
    int k = code;
    while (k > 100) k -= 100;
    const bool bufferRoute = k == kObjectRoute && id == route.id;
    const bool loading = bufferRoute && route.reload != 0 && route.id != kTemporaryRouteId;
    const bool listing = code == 0;
    // Without a chart scale nothing can be placed on the screen, but loading the route buffer and
    // listing positions need no screen.
    if (S.scaleDenominator == 0 && !loading && !listing) return;
    // Starts above the pick limit for each object, so the closest point of the object before
    // cannot count for this one.
    P.bestDistance = 1024;

    // The edited route is drawn from its buffer, which may differ from the stored points. The
    // stored points are then still walked for the query display or the position list, but the
    // exclusion below keeps them from being drawn as a line.
    if (bufferRoute && code < 200 && !listing && route.state > 0) {
        DrawEditedRoute(canvas);
        if (!S.QueryBtn && !positionList().shown) return;
    }
    // Placed after the buffer route branch, so code 502 does not enter it but is treated as a
    // plain code 2 from here on.
    if (code == 502) code = 2;

    UserObjectRecord& cur = db.records().object;
    // The lookup is skipped when the current record is already the wanted one. Otherwise the
    // record is read into a separate variable, so a failed read leaves the current record
    // unchanged.
    if (cur.id() != id || (k != 0 && cur.kind() != k)) {
        UserObjectRecord found;
        bool ok = false;
        if (k != 0) ok = db.ReadObject(static_cast<std::uint16_t>(k), id, found);
        else ok = isam::IsamReadByKey(kObjectIdIndex, ObjectIdKey(id), found.bytes) == st::kOk;
        if (!ok) return;
        cur = found;
    }
    const int kind = listing ? cur.kind() : k;
    if (code == 3 && !S.SymbolBtn && cur.type() != 1 && cur.type() != 31) return;

    const detail::DrawingThresholds T = detail::ThresholdsFor(S.scaleIndex, S.scaleDenominator, S.chartWidth, S.textScale);
    const std::uint32_t running = runningTrackId();
    const bool isRunningTrack = kind == kObjectTrack && id == running && running != 0;
    const bool drawing = canvas != nullptr && !noDraw && !listing;
    // `excluded` covers both the buffer route and the route being previewed, which must not be
    // drawn in the normal pen. `preview` is the part of it that gets the highlighted drawing
    // further down.
    const bool excluded = bufferRoute || (id == P.PreviewRouteId && P.ObjectAction != 2);
    const bool preview = id == P.PreviewRouteId && P.ObjectAction != 2 && !bufferRoute;
    QPen pen = objectPen(cur, kind, code);
    if (canvas) {
        canvas->setPen(pen);
        canvas->setBrush(Qt::NoBrush);
    }

    std::optional<RouteLoader> loader;
    if (loading) loader.emplace(route, MakeRouteLoadContext(cur));
    ObjectSelectionModel& selection = objectSelection();
    const bool intake = kind == kObjectRoute && code % 100 == 2 && code < 200 && selection.Collecting();
    GeoPoint centre;
    if (intake) {
        double scale = 0, rotation = 0;
        std::uint32_t dataScale = 0;
        MainChartView()->GetViewState(&scale, &centre.x, &centre.y, &rotation, &dataScale);
    }
    // Lengths are summed only where they are needed: when the record lacks its count or length, or
    // for tracks while the past track window is shown. The running track is left out because it is
    // still growing.
    const bool accumulate = code < 200 && !listing && kind >= 1 && kind <= 3 && !isRunningTrack &&
                            (cur.pointCount() == 0 || cur.length() == 0 || (kind == kObjectTrack && pastTrackWindow().shown));
    g_walk.lengthAccumulated = accumulate;

    const PickContext pc{code, kind, id, bufferRoute};
    // Remembered so that the object is deleted at the end only when this very walk raised a
    // deletion flag, and not when an earlier object did.
    const bool deletionBefore = P.trackDeletion || P.lineDeletion;
    const bool picking = code > 200 && code < 500;
    const bool routeCode = kind == kObjectRoute;
    const bool lineMarks = kind == kObjectLineOrArea &&
                           (cur.type() == 1 || cur.type() == 11 || cur.type() == 21 ||
                            (id == P.SelectedLineId && S.lineColourNumber == 1));
    const SettingsImage& settings = settingsImage();
    const double lastDays = mainSettings().track_select_last_num_days;
    const bool timeMarks = kind == kObjectTrack && settings.get(PastTrackFields::TrackShowMarks) &&
                           (db.IsShownTrack(id) ||
                            (settings.get(PastTrackFields::TrackSpanMode) == 0 && lastDays >= 0 && lastDays <= 90));
    const bool highlightTrack = kind == kObjectTrack && db.records().selectedObject.kind() == kObjectTrack &&
                                db.records().selectedObject.id() == id;

    PointChunks chunks(id);
    KeptPoints* kept = listing ? nullptr : keptPointsOf(id);
    // Counts every record read, including those left out of the drawing, so the index of a kept
    // point stays the same from pass to pass.
    std::size_t pointsSeen = 0;
    std::vector<UserPointRecord> chunk;
    ChunkPoints pts;
    int chunkIndex = 0;
    bool first = true;
    bool havePrevious = false;
    GeoPoint previousPos;
    std::uint8_t previousLegKind = 0;
    // The last drawn point of the chunk before. Without it the leg between points 499 and 500
    // would be neither drawn nor picked.
    bool haveCarry = false;
    QPoint carryScreen;
    GeoPoint carryPos;
    int carryNumber = -1;
    bool haveDrawnGeo = false;
    GeoPoint lastDrawnGeo;
    bool endObject = false;
    bool areaClosed = false;
    // Collected over all chunks, because a closed area can be filled only when its whole outline
    // is known.
    std::vector<QPoint> area;
    bool firstDrawnSet = false;
    QPoint firstDrawn;
    QPoint lastScreen;
    bool haveLast = false;
    int drawnInObject = 0;
    QPoint previousDrawn;

    while (chunks.next(chunk)) {
        g_walk.pointsRead += static_cast<int>(chunk.size());
        // The loader gets the complete chunk before any filter below drops points that are off the
        // screen or too far away.
        if (loader) loader->LoadChunk(chunk);
        pts.clear();
        pts.reserve(chunk.size());
        for (std::size_t i = 0; i < chunk.size() && !endObject; ++i) {
            const UserPointRecord& p = chunk[i];
            const int number = chunkIndex * kChunkRecords + static_cast<int>(i);
            const std::size_t pointIndex = pointsSeen++;
            const KeptPoint* known = kept != nullptr ? kept->find(pointIndex, p.latitude(), p.longitude()) : nullptr;
            // A first latitude of 0 counts as missing. It is filled from the first point and
            // written back, which also gives the object its proper place in the position index.
            if (first && cur.firstLatitude() == 0 && p.latitude() != 0) {
                cur.setFirstLatitude(p.latitude());
                cur.setFirstLongitude(p.longitude());
                (void)rewriteObject(cur);
            }
            if (first && kind == kObjectLineOrArea && p.areaMark() == kClosedAreaMark) areaClosed = true;
            const GeoPoint g = known != nullptr ? known->geo : engineOf(p.latitude(), p.longitude());
            if (accumulate && havePrevious) {
                // The leg kind belongs to the point where the leg starts, so the previous point
                // decides: in a route, kind 1 is measured along the great circle and others along
                // the rhumb line.
                const double d = routeCode && previousLegKind == 1 ? greatCircleNm(previousPos, g) : rhumbNm(previousPos, g);
                // A gap of more than 10 NM in a track is not added to the sum. The length in the
                // current record becomes 0, which is the value that marks it as still to be
                // measured.
                if (kind == kObjectTrack && d > 10) cur.setLength(0);
                else g_walk.lengthNm += d;
            }
            if (intake) {
                if (first) selection.BeginRoute(cur, centre, g);
                else selection.RoutePoint(centre, g);
            }
            // Set before the filters below, so the length also covers points that are not drawn.
            previousPos = g;
            previousLegKind = static_cast<std::uint8_t>(p.legKind() & 0xFF);
            havePrevious = true;
            const bool firstPoint = first;
            first = false;
            if (listing) {
                if (kind != kObjectRoute || p.sequence() <= kMaxRouteWaypoints) positionList().AddRow(p.latitude(), p.longitude());
                continue;
            }
            QPoint s;
            if (known != nullptr) {
                s = known->screen;
                if (!known->ok) continue;
            } else {
                const bool ok = project(g, s);
                if (kept != nullptr) kept->keep(pointIndex, KeptPoint{p.latitude(), p.longitude(), g, s, ok});
                if (!ok) continue;
            }
            if (kind == kObjectTrack) {
                // The lengthNm test makes this filter apply only while no length has been summed.
                // Points far outside the screen are then dropped before they can reach the
                // polyline.
                if (cur.type() == 1 && g_walk.lengthNm == 0 &&
                    (s.x() > 6000 || s.x() < -4000 || s.y() > 5500 || s.y() < -4000))
                    continue;
                if (F.secondaryCutOff != 0 && p.time() > F.secondaryCutOff) continue;
            }
            if (code == 1 && firstPoint && canvas && inChartBox(s.x(), s.y())) {
                detail::ownShape(*canvas, true, QRect(s.x() - 3, s.y() - 3, 6, 6));
                DrawObjectLabel(canvas, s.x() + 5, -1, s.y() - 7);
                canvas->setPen(pen);
            }
            // A dropped point leaves no gap in the line: its neighbours in the list are joined
            // directly.
            if (kind >= 3 && (std::abs(s.x()) > T.farLimit || std::abs(s.y()) > T.farLimit)) continue;
            if ((code == 2 || code == 202) && !bufferRoute && p.sequence() > kMaxRouteWaypoints) continue;
            // Measured from the last point that was kept, across chunk borders too, since that is
            // the leg that will really be drawn.
            if (routeCode && haveDrawnGeo && rhumbNm(lastDrawnGeo, g) > T.longLegNm) pts.longLegs = true;
            lastDrawnGeo = g;
            haveDrawnGeo = true;
            pts.add(s, number, g, p);
            ++g_walk.pointCounter;
            ++drawnInObject;
            if (!firstDrawnSet) {
                firstDrawn = s;
                firstDrawnSet = true;
            }
            if (code == 2 && !bufferRoute && !noDraw && canvas) {
                if (inChartBox(s.x(), s.y())) {
                    detail::ownShape(*canvas, false, QRect(s.x() - 3, s.y() - 3, 6, 6));
                }
                // Arrows start with the leg from the second to the third drawn point and sit at
                // mid-leg. Screen y grows downwards, hence the minus sign: dx 10 and dy -10 give
                // 45 degrees, up and to the right. Legs that are exactly level or upright on the
                // screen get no arrow.
                if (drawnInObject >= 3) {
                    const int dx = s.x() - previousDrawn.x(), dy = s.y() - previousDrawn.y();
                    if (dx != 0 && dy != 0)
                        chartOverlayRoutines().DrawDirectionArrows(*canvas, 9, std::atan2(double(dx), double(-dy)) * 180.0 / M_PI,
                                                                   previousDrawn.x() + dx / 2, previousDrawn.y() + dy / 2);
                    canvas->setPen(pen);
                }
            }
            previousDrawn = s;
            if (picking && !picksDone()) {
                if (pointPick(pc, number, s) == PickOutcome::EndObject) endObject = true;
            }
        }
        // Segment picks of this chunk (and of the segment that joins it to the previous one).
        if (picking && !endObject && !picksDone() && segmentPickCode(pc)) {
            // Works on copies, since the carried point is put in front and must not appear in the
            // lists used for drawing.
            std::vector<QPoint> s = pts.screen;
            std::vector<int> n = pts.number;
            std::vector<GeoPoint> g = pts.pos;
            if (haveCarry) {
                s.insert(s.begin(), carryScreen);
                n.insert(n.begin(), carryNumber);
                g.insert(g.begin(), carryPos);
            }
            if (segmentPick(pc, s, n, g) == PickOutcome::EndObject) endObject = true;
        }
        // Also true when the walk is about to stop early, because no further chunk will then
        // follow this one.
        const bool lastChunk = chunks.last() || endObject || (code == 2 && !loading);
        if (drawing && !excluded && !pts.screen.empty()) {
            QPainter& c = *canvas;
            std::vector<QPoint> line = pts.screen;
            if (haveCarry) line.insert(line.begin(), carryScreen);
            // While a point of the selected line is being edited, its stored shape is left out.
            // The test after the loop does the same for closed areas.
            const bool hideSelected = id == P.SelectedLineId && kind == kObjectLineOrArea && S.editedPointIndex != -1;
            if (areaClosed) {
                area.insert(area.end(), pts.screen.begin(), pts.screen.end());
            } else if (!hideSelected) {
                // With liveTrackSegment set the track stops one point short here, and its final
                // point is handed over through liveSegmentX and liveSegmentY below.
                if (isRunningTrack && S.liveTrackSegment && lastChunk && line.size() > 1) line.pop_back();
                if (!pts.longLegs) {
                    if (highlightTrack) c.setPen(QPen(colourOf(S.colours.highlight), pen.width()));
                    detail::strokePolyline(c, line.data(), static_cast<int>(line.size()));
                    c.setPen(pen);
                } else {
                    std::vector<GeoPoint> geo = pts.pos;
                    // The carried position goes in front just as it did for `line`, so index j
                    // means the same point in both. Long legs are flagged for routes only, so the
                    // shortening for the running track cannot upset this.
                    if (haveCarry) geo.insert(geo.begin(), carryPos);
                    for (std::size_t j = 1; j < geo.size(); ++j) {
                        if (rhumbNm(geo[j - 1], geo[j]) > T.longLegNm) drawSteppedLeg(c, geo[j - 1], geo[j], T.longLegNm, T.jumpLimit);
                        else {
                            detail::ownDrawingWithin(c, QRect(line[j - 1], line[j]).normalized());
                            c.drawLine(line[j - 1], line[j]);
                        }
                    }
                }
            }
            // Uses the chunk's own points without the carried one, so the point at a chunk border
            // is marked once and not twice.
            for (std::size_t j = 0; j < pts.screen.size(); ++j) {
                const QPoint s = pts.screen[j];
                if (lineMarks) chartOverlayRoutines().DrawMarkSymbol(c, 52, 1, s.x(), s.y());
                if (timeMarks)
                    chartOverlayRoutines().DrawTrackTimeLabel(c, pts.value22[j] * 0.1, pts.eventMark[j] != 0 ? 3 : 1,
                                                              pts.time[j], s.x(), s.y());
                if (S.QueryBtn) {
                    detail::ownShape(c, false, QRect(s.x() - 3, s.y() - 3, 6, 6));
                }
            }
            c.setPen(pen);
        } else if (drawing && preview && !pts.screen.empty()) {
            // The route chosen in the selection bar stands out as the edited route does.
            QPainter& c = *canvas;
            std::vector<QPoint> line = pts.screen;
            if (haveCarry) line.insert(line.begin(), carryScreen);
            c.setPen(QPen(colourOf(S.colours.highlight), 3));
            detail::strokePolyline(c, line.data(), static_cast<int>(line.size()));
            for (const QPoint& s : pts.screen) detail::ownShape(c, true, QRect(s.x() - 8, s.y() - 8, 16, 16));
            c.setPen(pen);
        }
        // A chunk that kept no point leaves the carried point as it was, and the next drawn point
        // is joined to that older one.
        if (!pts.screen.empty()) {
            lastScreen = pts.screen.back();
            haveLast = true;
            haveCarry = true;
            carryScreen = pts.screen.back();
            carryPos = pts.pos.back();
            carryNumber = pts.number.back();
        }
        ++chunkIndex;
        if (endObject) break;
        if (code == 2 && !loading) break;   // a drawn route shows its first 500 point records
    }
    // Must come before end(), which marks the reader as done in any case. A route cut off after
    // its first chunk thus counts as complete only if it had no more points.
    g_walk.readComplete = chunks.last() && !endObject;
    chunks.end();
    // The load is completed only while the buffer still names the object that was read.
    if (loader && route.id == cur.id()) loader->Finish();

    if (drawing && areaClosed && area.size() > 1 && !(id == P.SelectedLineId && S.editedPointIndex != -1)) {
        QPainter& c = *canvas;
        // Type 112 is reduced to 12 and so hatched, while type 5 gets an outline. The hatched
        // outline is thin unless the area is the selected one.
        const int t = reducedBelow(cur.type(), 100, 100);
        if (t >= 10 && t <= 19) {
            QPen hatchPen = pen;
            if (id != P.SelectedLineId) hatchPen.setWidth(1);
            c.setPen(hatchPen);
            c.setBrush(QBrush(pen.color(), Qt::BDiagPattern));
            detail::ownDrawingWithin(c, boundsOf(area.data(), area.size()));
            c.drawPolygon(area.data(), static_cast<int>(area.size()));
            c.setBrush(Qt::NoBrush);
            c.setPen(pen);
        } else {
            // strokePolyline does not close a shape itself, so the first point is repeated at the
            // end.
            area.push_back(area.front());
            detail::strokePolyline(c, area.data(), static_cast<int>(area.size()));
        }
    }
    if (haveLast && isRunningTrack) {
        ObjectDrawingState& w = objectDrawingState();
        if (S.liveTrackSegment) {
            w.liveSegmentX = lastScreen.x();
            w.liveSegmentY = lastScreen.y();
            w.liveSegmentSet = true;
        }
        if (drawing && settings.get(SettingsFields::ship_pos2_show) && settings.get(PastTrackFields::SecondTrackVisible)) {
            detail::ownDrawingWithin(*canvas, QRect(lastScreen, QPoint(S.ownShipX, S.ownShipY)).normalized());
            canvas->drawLine(lastScreen, QPoint(S.ownShipX, S.ownShipY));
        }
    }
    if (drawing && code == 3 && cur.kind() == kObjectLineOrArea && firstDrawnSet && inChartBox(firstDrawn.x(), firstDrawn.y()))
        DrawObjectLabel(canvas, firstDrawn.x() + 10, -1, firstDrawn.y() - 7);

    // A deletion pick that matched this object deletes it.
    if (!deletionBefore && ((code == 301 && P.trackDeletion) || (code == 303 && P.lineDeletion))) {
        // 301 becomes kind 1 and 303 becomes kind 3. The deletion waits until the batch read has
        // been closed, so records are not removed under an open read.
        db.DeleteUserObject(code - 300, id);
        objectWindowsHost().RequestChartRefresh(1);
        userDataHost().RequestOverlayRedraw();
    }

    // A route whose count or length is missing gets both from its points.
    if (code < 200 && kind == kObjectRoute && (cur.pointCount() == 0 || cur.length() == 0) && g_walk.pointsRead > 1 &&
        g_walk.lengthNm > 0.1) {
        cur.setPointCount(static_cast<std::uint16_t>(std::min(g_walk.pointsRead, 0xFFFF)));
        // The field has 16 bits. Up to 6500 NM the length is stored in tenths, at most 65000:
        // 123.4 becomes 1234. Longer routes are stored in whole miles and marked with type 30, so
        // 7200.6 becomes 7200.
        if (g_walk.lengthNm <= 6500) {
            cur.setLength(static_cast<std::uint16_t>(g_walk.lengthNm * 10));
        } else {
            cur.setLength(static_cast<std::uint16_t>(std::min(g_walk.lengthNm, 65535.0)));
            cur.setType(30);
        }
        // Comes before the type can change to 27 below, because type 30 is what tells here whether
        // the length is in whole miles or in tenths.
        if (code == 2 && selection.Collecting())
            selection.UpdateNewest(cur.type() == 30 ? double(cur.length()) : cur.length() * 0.1, cur.pointCount());
        if (db.RouteReplicationActive) {
            cur.setType(27);
            userDataState().routes.replicationCountdown = 6;
        }
        (void)rewriteObject(cur);
    }
}

}  // namespace orveld
