// An in-memory object database behind the user-object interface, for the tests of the editing steps:
// object records keyed by kind and id (and, as the real database, unique by kind and first position),
// point records by owner and sequence, info texts by owner and number. Picks answer from a script the
// test sets (what the pass of a code finds).
#pragma once

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserObjects.h"

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace orveld::test {

// Answers the editing code from three ordered maps, with switches that make calls fail on demand.
// Adds return 0 when stored, 2 for a duplicate key and 9 for a refusal. A pick runs in steps:
// ResetPickResults clears the last answer, DrawUserObjectList copies the scripted one into m_last,
// and PickedObject, PickedLeg and PickedLineId read it from there.
class FakeUserObjectStore : public UserObjects {
public:
    // Installs itself as the global store for its lifetime. Use one instance at a time: the end of
    // either of two would leave none installed.
    FakeUserObjectStore() { setUserObjects(this); }
    ~FakeUserObjectStore() override { setUserObjects(nullptr); }
    // The global store refers to this one object, and a copy's destructor would clear it while the
    // original is still in use.
    FakeUserObjectStore(const FakeUserObjectStore&) = delete;
    FakeUserObjectStore& operator=(const FakeUserObjectStore&) = delete;

    // What a pick of a code finds: the picked record, the leg and whether a leg (not a point) was hit.
    struct PickAnswer {
        UserObjectRecord record;
        int leg = -1;
        bool onLeg = false;
        double bearing = 0;
        std::uint32_t routeId = 0;   // a route pick (202) sets EditedRoute's id, as the real pass does
        std::uint32_t lineId = 0;
    };
    std::map<int, PickAnswer> picks;   // by code; a code not listed finds nothing
    std::vector<int> pickCodes;        // every pick code run, in order
    std::vector<std::pair<int, std::uint32_t>> deleted;   // DeleteUserObject calls

    std::map<std::pair<int, std::uint32_t>, UserObjectRecord> objects;
    // Keyed by owner, then sequence, so that the points of one owner stand together in ascending
    // order; NextPointRecord relies on this.
    std::map<std::pair<std::uint32_t, int>, UserPointRecord> points;
    std::map<std::pair<std::uint32_t, int>, std::string> infos;
    std::uint32_t nextId = 100;
    // Read by AddObjectRecord; AddPointRecord follows pointAddsLeft instead.
    bool refuseAll = false;            // every add answers an error
    // With 2, two calls of AddPointRecord pass and the third answers 9; a duplicate also uses one
    // up.
    int pointAddsLeft = -1;            // point adds accepted before every further one fails (-1 no limit)
    bool refuseRewrite = false;        // every object rewrite fails
    std::uint32_t runningTrack = 0;    // the track being recorded
    std::uint16_t runningLastSequence = 0;
    float runningLengthNm = 0;
    bool alwaysDuplicate = false;      // every add answers a duplicate key

    bool ReadObjectRecord(std::uint16_t kind, std::uint32_t id, UserObjectRecord& out) override {
        const auto it = objects.find({kind, id});
        if (it == objects.end()) return false;
        out = it->second;
        return true;
    }
    // The same id may occur under several kinds; the lowest kind wins, as the map is sorted by
    // kind first.
    bool ReadObjectRecordById(std::uint32_t id, UserObjectRecord& out) override {
        for (const auto& [key, r] : objects)
            if (key.second == id) {
                out = r;
                return true;
            }
        return false;
    }
    // Steps the longitude by one unit until the first position is free within the kind: with 500
    // and 501 taken at the same latitude, a record at 500 is stored at 502. The caller's record
    // carries the stepped value afterwards. A kind and id already present answers 2 before any
    // step.
    int AddObjectRecord(UserObjectRecord& record, bool stepOnDuplicate) override {
        if (refuseAll) return 9;
        for (;;) {
            bool taken = alwaysDuplicate;
            for (const auto& [key, r] : objects)
                if (r.kind() == record.kind() && r.firstLatitude() == record.firstLatitude() &&
                    r.firstLongitude() == record.firstLongitude())
                    taken = true;
            if (objects.count({record.kind(), record.id()}) != 0) return 2;
            if (!taken) break;
            // Stepping can never clear alwaysDuplicate, so without that test the loop would not
            // end.
            if (!stepOnDuplicate || alwaysDuplicate) return 2;
            record.setFirstLongitude(record.firstLongitude() + 1);
        }
        objects[{record.kind(), record.id()}] = record;
        return 0;
    }
    bool RewriteObjectRecord(const UserObjectRecord& record) override {
        if (refuseRewrite) return false;
        const auto it = objects.find({record.kind(), record.id()});
        if (it == objects.end()) return false;
        it->second = record;
        return true;
    }
    bool DeleteObjectRecord(std::uint16_t kind, std::uint32_t id) override { return objects.erase({kind, id}) > 0; }

    bool ReadPointRecord(std::uint32_t owner, std::uint16_t sequence, UserPointRecord& out) override {
        const auto it = points.find({owner, sequence});
        if (it == points.end()) return false;
        out = it->second;
        return true;
    }
    int AddPointRecord(const UserPointRecord& point) override {
        if (pointAddsLeft == 0) return 9;
        if (pointAddsLeft > 0) --pointAddsLeft;
        if (points.count({point.owner(), point.sequence()}) != 0) return 2;
        points[{point.owner(), point.sequence()}] = point;
        return 0;
    }
    // Takes point as the place to search from and overwrites it with the next one. The starting
    // sequence need not exist: with 1 and 4 stored, both 1 and 2 lead to 4. At the owner's last
    // point it returns false and leaves point unchanged.
    bool NextPointRecord(UserPointRecord& point) override {
        const auto it = points.upper_bound({point.owner(), int(point.sequence())});
        if (it == points.end() || it->first.first != point.owner()) return false;
        point = it->second;
        return true;
    }
    bool RewritePointRecord(const UserPointRecord& point) override {
        const auto it = points.find({point.owner(), point.sequence()});
        if (it == points.end()) return false;
        it->second = point;
        return true;
    }
    bool DeletePointRecord(std::uint32_t owner, std::uint16_t sequence) override { return points.erase({owner, sequence}) > 0; }
    // Refuses an occupied target, so a shift of several adjoining points by +1 has to start at the
    // highest sequence. Renumbering a point to its own number also fails.
    bool RenumberPointRecord(std::uint32_t owner, std::uint16_t from, std::uint16_t to) override {
        const auto it = points.find({owner, from});
        if (it == points.end() || points.count({owner, to}) != 0) return false;
        // Copied before the erase, which makes the iterator invalid; the sequence inside the
        // record must change along with the key.
        UserPointRecord p = it->second;
        points.erase(it);
        p.setSequence(to);
        points[{owner, to}] = p;
        return true;
    }
    bool ReadInfoText(std::uint32_t owner, std::uint16_t sequence, std::string& text) override {
        const auto it = infos.find({owner, sequence});
        if (it == infos.end()) return false;
        text = it->second;
        return true;
    }
    bool WriteInfoText(std::uint32_t owner, std::uint16_t sequence, std::string_view text) override {
        infos[{owner, sequence}] = std::string(text);
        return true;
    }
    bool DeleteInfoRecord(std::uint32_t owner, std::uint16_t sequence) override { return infos.erase({owner, sequence}) > 0; }

    std::uint32_t AllocateObjectId(int) override { return nextId++; }
    // Inserts or overwrites; false means that an existing point was replaced, not that saving
    // failed. pointAddsLeft does not apply.
    bool SavePointRecord(const UserPointRecord& point) override {
        const bool added = points.count({point.owner(), point.sequence()}) == 0;
        points[{point.owner(), point.sequence()}] = point;
        return added;
    }
    // Logs the call even if no such object exists. Points go by owner id alone, whatever the kind;
    // info texts stay.
    void DeleteUserObject(int kind, std::uint32_t id) override {
        deleted.emplace_back(kind, id);
        objects.erase({kind, id});
        for (auto it = points.begin(); it != points.end();) it = it->first.first == id ? points.erase(it) : std::next(it);
    }

    void ResetPickResults(int, int) override {
        chartInputState().PickFound = false;
        m_last = PickAnswer{};
    }
    // An unlisted code returns before m_last is touched, so an earlier answer stays until
    // ResetPickResults clears it.
    void DrawUserObjectList(QPainter*, int code) override {
        pickCodes.push_back(code);
        const auto it = picks.find(code);
        if (it == picks.end()) return;
        m_last = it->second;
        chartInputState().PickFound = true;
        if (it->second.routeId != 0) EditedRoute()->id = it->second.routeId;
        // A delete pick deletes what it hits.
        if (code > 300 && code < 400) DeleteUserObject(it->second.record.kind(), it->second.record.id());
    }
    // A record with id 0 counts as no object, even if PickFound is set; out is overwritten either
    // way. After a delete pick this still gives the deleted record, as m_last is a copy.
    bool PickedObject(UserObjectRecord& out) override {
        out = m_last.record;
        return out.id() != 0;
    }
    void PickedLeg(int& legIndex, bool& onLeg, double& bearingDeg) override {
        legIndex = m_last.leg;
        onLeg = m_last.onLeg;
        bearingDeg = m_last.bearing;
    }
    [[nodiscard]] std::uint32_t PickedLineId() const override { return m_last.lineId; }
    std::vector<UserObjectRecord> ObjectsOfKind(std::uint16_t kind) override {
        std::vector<UserObjectRecord> out;
        for (const auto& [key, r] : objects)
            if (key.first == kind) out.push_back(r);
        return out;
    }
    std::uint32_t RunningTrackId() const override { return runningTrack; }
    void ContinueRunningTrack(std::uint32_t id, std::uint16_t lastSequence, float lengthNm) override {
        runningTrack = id;
        runningLastSequence = lastSequence;
        runningLengthNm = lengthNm;
    }
    // Only notes the id; the points stay as they are, so a test can check that simplifying was
    // asked for, not its result.
    void SimplifyObjectPoints(const UserObjectRecord& track) override { simplified = track.id(); }
    std::uint32_t simplified = 0;

    // Test helpers.
    [[nodiscard]] std::vector<int> sequencesOf(std::uint32_t owner) const {
        std::vector<int> out;
        for (const auto& [key, p] : points)
            if (key.first == owner) out.push_back(key.second);
        return out;
    }
    // Writes straight to the map, past the add limit, and replaces a point with the same key. The
    // key keeps the full int while the record takes 16 bits, so stay within 0 to 65535.
    void addPoint(std::uint32_t owner, int sequence, std::int32_t lat = 0, std::int32_t lon = 0) {
        UserPointRecord p;
        p.setOwner(owner);
        p.setSequence(std::uint16_t(sequence));
        p.setLatitude(lat);
        p.setLongitude(lon);
        points[{owner, sequence}] = p;
    }
    [[nodiscard]] int countOfKind(int kind) const {
        int n = 0;
        for (const auto& [key, r] : objects) n += key.first == kind ? 1 : 0;
        return n;
    }

private:
    PickAnswer m_last;
};

}  // namespace orveld::test
