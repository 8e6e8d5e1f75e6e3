/*
 * Turns typed latitude and longitude texts into positions in 1/600000 degree and keeps the rows of
 * the object being drawn or edited. A listing clears the rows, lets the drawing walk add one row
 * per point, and then reports through onListed. StoreListPosition parses both texts, creates the
 * object when no point exists yet, saves the point and lists the object again from the database.
 * The work shares the database's current records, the edited route buffer, the pick state and
 * EditPointCount, so the order of the steps matters.
 */
#include "chartprogram/userobjects/PositionList.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/ObjectWindowsHost.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjectDrawing.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/UserObjectDrawing.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>

namespace orveld {
namespace {

namespace st = isam::status;

PositionListModel g_list;

constexpr std::int32_t kUnitsPerDegree = 600000;
constexpr std::int32_t kMaxLatitude = 90 * kUnitsPerDegree;
constexpr std::int32_t kMaxLongitude = 180 * kUnitsPerDegree;

// The decimal number at text positions [first, last] (1-based); a non-number gives 0.
int digitsAt(std::string_view text, int first, int last) {
    int value = 0;
    bool any = false;
    for (int i = first; i <= last; ++i) {
        if (i < 1 || i > int(text.size())) break;
        const char c = text[std::size_t(i - 1)];
        // Blanks left by the mask are skipped, so "1 2" reads as 12. A foreign character makes the
        // whole field 0, not just the digits after it.
        if (c == ' ') continue;
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
        any = true;
    }
    return any ? value : 0;
}

// A text that is too short gives 0, which is neither S nor W, so the position then counts as north
// or east.
char letterAt(std::string_view text, int position) {
    if (position < 1 || position > int(text.size())) return 0;
    return text[std::size_t(position - 1)];
}

// GeoPoint takes the longitude first (x) and the latitude second (y), the reverse of the
// parameters.
GeoPoint engineOf(std::int32_t latitude, std::int32_t longitude) {
    return {deg2nrm(recordUnitsToDegrees(longitude)), deg2nrm(recordUnitsToDegrees(latitude))};
}

}  // namespace

bool ParseMaskedLatitude(std::string_view text, std::int32_t& value, bool* refused) {
    if (refused) *refused = false;
    const int d = digitsAt(text, 2, 3), m = digitsAt(text, 6, 7), t = digitsAt(text, 9, 11);
    if (d == 0 && m == 0 && t == 0) return false;
    // One minute is 10000 units and one thousandth is 10: 59 degrees 01.954 minutes gives 35400000
    // + 10000 + 9540 = 35419540.
    std::int32_t v = d * kUnitsPerDegree + m * 10000 + t * 10;
    // The pole itself passes; 90 degrees 00.001 minutes is 54000010 units and is refused. On this
    // path, as for a zero position, value keeps what the caller put there.
    if (v > kMaxLatitude) {
        if (refused) *refused = true;
        return false;
    }
    const char c = letterAt(text, 14);
    if (c == 'S' || c == 's') v = -v;
    value = v;
    return true;
}

bool ParseMaskedLongitude(std::string_view text, std::int32_t& value) {
    int d = digitsAt(text, 1, 3), m = digitsAt(text, 6, 7), t = digitsAt(text, 9, 11);
    // Typed minutes survive when the degrees are too large: 200 degrees 30.000 becomes 179 degrees
    // 30.000, while 200 degrees 00.000 becomes 179 degrees 59.999.
    if (d > 180) {
        d = 179;
        if (m == 0 && t == 0) {
            m = 59;
            t = 999;
        }
    }
    if (d == 0 && m == 0 && t == 0) return false;
    std::int32_t v = d * kUnitsPerDegree + m * 10000 + t * 10;
    // 180 degrees and some minutes lies beyond the date line: held at its last thousandth.
    if (v > kMaxLongitude) v = 179 * kUnitsPerDegree + 59 * 10000 + 999 * 10;
    const char c = letterAt(text, 14);
    if (c == 'W' || c == 'w') v = -v;
    value = v;
    return true;
}

// The selected line goes first; the route in the buffer counts only when the line tool is not
// active or no line is selected.
std::uint32_t PositionListModel::ListedObject() const {
    const ObjectDrawingState& s = objectDrawingState();
    const std::uint32_t line = objectPickState().SelectedLineId;
    if (s.LineToolState > 1 && line != 0) return line;
    const R_typ& r = *EditedRoute();
    if (r.state > 1 && r.id != 0) return r.id;
    return 0;
}

// With nothing to list the empty begin and end pair still runs, so the rows of an earlier object
// go and the window is told.
void PositionListModel::ListCurrent() {
    lineMode = objectDrawingState().LineToolState >= 2;
    const std::uint32_t id = ListedObject();
    if (id != 0) ListObject(id);
    else {
        BeginListing();
        EndListing();
    }
}

void PositionListModel::BeginListing() { rows.clear(); }

void PositionListModel::AddRow(std::int32_t latitude, std::int32_t longitude) {
    char lat[kLatLonTextSize];
    char lon[kLatLonTextSize];
    rows.push_back({FormatLatLon(latitude, lat, false), FormatLatLon(longitude, lon, true)});
}

void PositionListModel::EndListing() {
    // Set before onListed so that the window can size itself from it: three points give 5.
    rowCount = int(rows.size()) + 2;
    if (onListed) onListed();
}

void PositionListModel::ListObject(std::uint32_t id) {
    BeginListing();
    DrawUserObject(nullptr, 0, true, id);
    EndListing();
}

StoreResult PositionListModel::StoreListPosition(int row, std::string_view latitudeText, std::string_view longitudeText) {
    if (!edited) return StoreResult::NotEdited;
    // The mark is cleared before parsing, so a second call for the same input ends at once; only a
    // refused latitude sets it again.
    edited = false;
    std::int32_t latitude = 0, longitude = 0;
    bool refused = false;
    if (!ParseMaskedLatitude(latitudeText, latitude, &refused)) {
        // A latitude beyond the pole would be stored as a position off the earth: the row stays marked.
        if (refused) edited = true;
        return refused ? StoreResult::Refused : StoreResult::Nothing;
    }
    if (!ParseMaskedLongitude(longitudeText, longitude)) return StoreResult::Nothing;
    // The row becomes the 16-bit sequence number in the point's key, hence the upper bound.
    if (row < 1 || row > 0xFFFF) return StoreResult::Nothing;

    ObjectDatabase& db = objectDatabase();
    if (!db.IsOpen()) return StoreResult::Nothing;
    CurrentRecords& rec = db.records();
    R_typ& route = *EditedRoute();
    ObjectPickState& pick = objectPickState();
    ChartInputState& input = chartInputState();
    const bool line = route.state < 2;
    // Taken from the current object record now, because the creation branch below clears that
    // record.
    objectWindowsHost().SetLineAnchor(engineOf(rec.object.firstLatitude(), rec.object.firstLongitude()));

    // No point has been stored yet, so the object record must exist before the point that names it
    // as owner.
    if (input.EditPointCount == 0) {
        UserObjectRecord& o = rec.object;
        o.clear();
        std::uint32_t id = 0;
        if (line) {
            id = db.AllocateObjectId(kObjectLineOrArea);
            o.setKind(kObjectLineOrArea);
            o.setType(static_cast<std::uint16_t>(std::max(0, objectDrawingState().lineBarType)));
            pick.SelectedLineId = id;
        } else {
            id = db.AllocateObjectId(kObjectRoute);
            o.setKind(kObjectRoute);
            if (db.RouteReplicationActive) {
                o.setType(27);
                userDataState().routes.replicationCountdown = 30;
            } else {
                o.setType(2);
            }
            route.id = id;
        }
        if (id == 0) return StoreResult::Nothing;
        o.setId(id);
        o.setFirstLatitude(latitude);
        o.setFirstLongitude(longitude);
        o.setCreationTime(static_cast<std::uint32_t>(db.now ? db.now() : CurrentTimeSeconds()));
        if (db.AddObjectRecordStepping(o) != st::kOk) return StoreResult::Nothing;
        // The copy must be in place before the properties window opens, since the query dialog
        // reads selectedObject.
        rec.selectedObject = o;
        objectWindowsHost().ShowObjectProperties();
    }

    const std::uint32_t owner = line ? pick.SelectedLineId : route.id;
    if (owner == 0) return StoreResult::Nothing;
    UserPointRecord& p = rec.point;
    // A row that shows a stored point keeps the point's other values (leg speed, lane, remarks).
    if (isam::IsamReadByKey(kPointIndex, PointKey(owner, static_cast<std::uint16_t>(row)), p.bytes) != st::kOk) {
        p.clear();
        p.setOwner(owner);
        p.setSequence(static_cast<std::uint16_t>(row));
        p.setTime(static_cast<std::uint32_t>(db.now ? db.now() : CurrentTimeSeconds()));
    }
    p.setLatitude(latitude);
    p.setLongitude(longitude);
    // Once the count is above zero, the next stored row adds to this object instead of creating
    // another.
    if (db.SavePointRecord()) ++input.EditPointCount;

    if (!line) {
        // The buffer is emptied and marked for reload before the walk runs, so that old slots do
        // not stand beside the newly stored point.
        route.count = 0;
        route.cp_count = 0;
        route.reload = 1;
        DrawUserObject(nullptr, 502, true, route.id);
    }
    userDataHost().RequestOverlayRedraw();
    ListObject(owner);
    return StoreResult::Stored;
}

bool PositionListModel::InsertRow(int row) {
    // An insert needs a row before and a row at the given place, so row 1 and the empty entry row
    // are refused.
    if (row <= 1 || row > int(rows.size())) return false;
    ObjectWindowsHost& host = objectWindowsHost();
    if (lineMode) {
        host.SetEditPosition(userDataHost().ChartCentre());
    } else {
        // The parsers return false for a zero coordinate and leave the value alone, so the initial
        // 0 is then the right reading.
        std::int32_t lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
        const Row& a = rows[std::size_t(row - 2)];
        const Row& b = rows[std::size_t(row - 1)];
        (void)ParseMaskedLatitude(a.latitude, lat1);
        (void)ParseMaskedLongitude(a.longitude, lon1);
        (void)ParseMaskedLatitude(b.latitude, lat2);
        (void)ParseMaskedLongitude(b.longitude, lon2);
        const GeoPoint p = engineOf(lat1, lon1), q = engineOf(lat2, lon2);
        // The middle of the two neighbours, taken in engine units. The sum is formed in 64 bits
        // because two large coordinates would overflow 32.
        host.SetEditPosition({static_cast<std::int32_t>((std::int64_t(p.x) + q.x) / 2),
                              static_cast<std::int32_t>((std::int64_t(p.y) + q.y) / 2)});
    }
    host.RenumberRoutePoints(row - 1, true);
    ListCurrent();
    return true;
}

bool PositionListModel::DeleteRow(int row) {
    if (row <= 1 || row > int(rows.size())) return false;
    // The list is rebuilt after the renumbering, so the row numbers match the stored sequence
    // again.
    objectWindowsHost().RenumberRoutePoints(row, false);
    ListCurrent();
    userDataHost().RequestOverlayRedraw();
    return true;
}

PositionListModel& positionList() { return g_list; }

void resetPositionListForTesting() { g_list = PositionListModel{}; }

}  // namespace orveld
