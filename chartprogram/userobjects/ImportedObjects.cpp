/*
 * Decides whether an arriving object may take the place of one stored with the same kind and first
 * position, then adds it to the object file. The import path looks up the position, compares
 * creation times, may ask the operator, deletes the stored object and adds the incoming one. The
 * path for replicated routes asks nothing and replaces by route id. Both note the stored id in one
 * shared state, which also keeps the operator's last answer, so ResetCopyAnswer must come before
 * each run or an earlier "to all" still applies.
 */
#include "chartprogram/userobjects/ImportedObjects.h"

#include "chartprogram/common/UserDataState.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/os/Clock.h"

#include <cstdio>
#include <cstring>

namespace orveld {
namespace {

namespace st = isam::status;

struct State {
    CopyQuestionHandler handler;
    CopyAnswer answer = CopyAnswer::None;
    std::uint32_t lastSaved = 0;
};

State& state() {
    static State s;
    return s;
}

const char* kindWord(std::uint16_t kind) {
    switch (kind) {
    case kObjectTrack: return "track ";
    case kObjectRoute: return "route ";
    case kObjectLineOrArea: return "line ";
    case kObjectSymbol: return "symbol ";
    case kObjectCircle:
    case kObjectRectangle: return "area ";
    default: return "object ";
    }
}

// The stored object of the record's kind at exactly its first position.
bool findAtPosition(const UserObjectRecord& r, UserObjectRecord& found) {
    // The key is packed by hand as 2 bytes of kind, 4 of latitude and 4 of longitude, 10 in all.
    // Only identical coordinate units match; an object one unit away is not found.
    std::array<std::uint8_t, 10> key{};
    const std::uint16_t kind = r.kind();
    const std::int32_t lat = r.firstLatitude(), lon = r.firstLongitude();
    std::memcpy(key.data(), &kind, 2);
    std::memcpy(key.data() + 2, &lat, 4);
    std::memcpy(key.data() + 6, &lon, 4);
    (void)isam::IsamMakeKey(kObjectPositionIndex, key);
    return isam::IsamReadByKey(kObjectPositionIndex, key, found.bytes) == st::kOk;
}

}  // namespace

void SetCopyQuestionHandler(CopyQuestionHandler handler) { state().handler = std::move(handler); }
CopyAnswer CurrentCopyAnswer() { return state().answer; }
void ResetCopyAnswer() { state().answer = CopyAnswer::None; }
std::uint32_t LastSavedObjectId() { return state().lastSaved; }

std::string CopyQuestionCaption(std::uint16_t kind, std::uint32_t storedId) {
    return std::string("Replace ") + kindWord(kind) + std::to_string(storedId);
}

std::string CopyQuestionTime(std::uint32_t unixSeconds) {
    const os::SystemTime t = os::fromDateValue(ShipDateValueOf(unixSeconds));
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d-%02d %02d:%02d", t.day, t.month, t.year % 100, t.hour, t.minute);
    return text;
}

// Any status other than OK leads to another try, not just a taken position. With retries 2 there
// are at most three adds, and after a failure the record keeps the last latitude tried, 2 units
// north of its start.
int AddObjectStepNorth(UserObjectRecord& record, int retries) {
    int status = isam::IsamAddRecord(kObjectsFile, record.bytes);
    for (int i = 0; status != st::kOk && i < retries; ++i) {
        record.setFirstLatitude(record.firstLatitude() + 1);
        status = isam::IsamAddRecord(kObjectsFile, record.bytes);
    }
    return status;
}

bool SaveImportedObject(int idClass, bool keepExisting) {
    ObjectDatabase& db = objectDatabase();
    UserObjectRecord& r = db.records().object;
    UserObjectRecord stored;
    if (findAtPosition(r, stored)) {
        if (stored.creationTime() == r.creationTime() || keepExisting) return false;
        if (r.creationTime() < stored.creationTime()) {
            State& s = state();
            // Only the two "to all" answers carry over to the next conflict; after a plain Yes or
            // No the operator is asked again.
            if (s.answer != CopyAnswer::YesToAll && s.answer != CopyAnswer::NoToAll) {
                CopyQuestion q;
                q.caption = CopyQuestionCaption(stored.kind(), stored.id());
                q.name = stored.name();
                q.dated = CopyQuestionTime(stored.creationTime());
                q.older = CopyQuestionTime(r.creationTime());
                s.answer = s.handler ? s.handler(q) : CopyAnswer::No;
            }
            if (s.answer == CopyAnswer::No || s.answer == CopyAnswer::NoToAll || s.answer == CopyAnswer::None)
                return false;
        }
        // r refers to the database's own current record, so the incoming object is copied before
        // the delete and put back after it, whatever the delete does to that record.
        const UserObjectRecord incoming = r;
        db.DeleteUserObject(stored.kind(), stored.id());
        r = incoming;
        // A kept recent track is not deleted: the incoming object cannot take its place.
        UserObjectRecord still;
        if (findAtPosition(r, still)) return false;
    }
    if (idClass > 0) {
        const std::uint32_t id = db.AllocateObjectId(idClass);
        if (id == 0) return false;
        r.setId(id);
    }
    if (db.RouteReplicationActive && (idClass == 0 || idClass == 2)) {
        r.setType(27);
        userDataState().routes.replicationCountdown = 30;
    }
    if (isam::IsamAddRecord(kObjectsFile, r.bytes) != st::kOk) return false;
    // Set only after a successful add, so a refused or failed import leaves the id of the previous
    // one here.
    state().lastSaved = r.id();
    return true;
}

bool ReplaceReplicatedRoute(UserObjectRecord& route) {
    ObjectDatabase& db = objectDatabase();
    const std::uint32_t id = route.id();
    UserObjectRecord old;
    if (db.ReadObject(kObjectRoute, id, old)) db.DeleteUserObject(kObjectRoute, id);
    // The index lines of the old route (DeleteUserObject removes them with a stored route; a route
    // record that was missing may still have left some).
    UserObjectRecord line;
    // The scan starts at the lowest index-line key and ends at the first record of another kind.
    // The delete is given no key: it relies on the record the scan has just read.
    for (auto s = isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectIndexLine, 0), line.bytes);
         s == st::kOk && line.kind() == kObjectIndexLine; s = isam::IsamNextRecord(kObjectKindIdIndex, line.bytes))
        if (line.owningRouteId() == id) (void)isam::IsamDeleteRecord(kObjectsFile);
    const bool fromPartner = userDataState().replay.sentByPartnerStation;
    route.setType(fromPartner ? 27 : 28);
    if (fromPartner) userDataState().routes.replicationCountdown = 6;
    if (db.AddObjectRecordStepping(route) != st::kOk) return false;
    state().lastSaved = route.id();
    return true;
}

void resetImportedObjectsForTesting() { state() = State{}; }

}  // namespace orveld
