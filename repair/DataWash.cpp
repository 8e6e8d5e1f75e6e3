/*
 * Rebuilds the user object database by copying what is worth keeping into new files and then
 * swapping those in. RunWash() drives it: it checks the arguments and that the chart program is
 * not running, starts the engine, empties Data_Temp, lets WashDatabase() fill it from Data_A, and
 * has MoveDataFiles() bring the result back. WashDatabase() asks decide() about each object and
 * passes the kept ones to copyObject(), which renumbers points and texts together. The old files
 * stay in use until the new ones are complete and closed, and a failed move is undone from
 * recorded renames.
 */
#include "repair/DataWash.h"

#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/userobjects/UserDatabaseSets.h"
#include "platform/isam/Isam.h"
#include "platform/os/MessageBox.h"
#include "repair/ChartProgramGuard.h"
#include "repair/Datarepairutils.h"
#include "repair/RepairFileSets.h"
#include "repair/RepairLog.h"
#include "repair/RepairTool.h"
#include "repair/detail/Format.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <unistd.h>

namespace orveld::repair {

namespace fs = std::filesystem;
using detail::Format;
namespace st = isam::status;

namespace {

constexpr std::uint16_t kLastWaypointNumber = 500;      // route points above are critical points
constexpr float kLongRouteNm = 6500.0f;                 // longer routes store whole NM (type 30)
constexpr std::uint16_t kWholeNmRouteType = 30;
// A SQLite database and the side files SQLite finds by its name plus a suffix. They have to move
// together: a "-wal" file can hold committed data that is not yet in the main file.
constexpr const char* kSetFileSuffixes[] = {"", "-wal", "-shm", "-journal"};

// Null means plain renames. A hook that returns false makes renameFile() fail before the disk is
// touched.
MoveHook g_moveHook = nullptr;

// A static inside a function is built at its first use, so the target can be set or called during
// start-up whatever the order in which globals are initialized.
std::function<void()>& stepTarget() {
    static std::function<void()> target;
    return target;
}

fs::path withSuffix(const fs::path& base, const char* suffix) {
    fs::path p = base;
    // Appends to the name itself, without a separator: "point" with ".dat" gives "point.dat", and
    // then "-wal" gives "point.dat-wal".
    p += suffix;
    return p;
}

bool present(const fs::path& p) {
    std::error_code ec;
    // Looks at the name and not at what a link points to, so a dangling link counts as present and
    // is moved like a file.
    return fs::exists(fs::symlink_status(p, ec));
}

struct Move {
    fs::path from, to;
};

bool renameFile(const fs::path& from, const fs::path& to) {
    if (g_moveHook && !g_moveHook(from, to)) return false;
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

// Renames a set file with its side files; what moved is recorded so that it can be undone.
bool moveSetFile(const fs::path& from, const fs::path& to, std::vector<Move>& moved) {
    for (const char* suffix : kSetFileSuffixes) {
        const fs::path f = withSuffix(from, suffix), t = withSuffix(to, suffix);
        if (!present(f)) continue;
        // What moved before the failure stays in the list, and the caller has to run undo() on it.
        if (!renameFile(f, t)) return false;
        moved.push_back({f, t});
    }
    return true;
}

void undo(std::vector<Move>& moved) {
    for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
        std::error_code ec;
        // Goes past the test hook and ignores errors: one file that cannot go back does not stop
        // the others from being put back.
        fs::rename(it->to, it->from, ec);
    }
    moved.clear();
}

// The current record of the source info file, whole.
bool readCurrentInfo(std::vector<std::uint8_t>& out) {
    // Works on the record that the last read of this file stopped at, so a successful read has to
    // come directly before. A record shorter than the fixed part is refused, since owner and
    // sequence are read from and written to that part.
    const std::int32_t length = isam::IsamVarLength(kInfoFile);
    if (length < kInfoFixedPart) return false;
    out.resize(std::size_t(length));
    std::size_t copied = 0;
    if (isam::IsamRereadVar(kInfoFile, out, &copied) != st::kOk || copied < std::size_t(kInfoFixedPart)) return false;
    // The buffer is cut to the bytes really delivered, because its size is later the length of the
    // record that gets written.
    out.resize(copied);
    return true;
}

bool readInfo(std::uint32_t owner, std::uint16_t sequence, std::vector<std::uint8_t>& out) {
    std::array<std::uint8_t, kInfoFixedPart> fixed{};
    // The keyed read of the fixed part only finds the record and makes it current; the second read
    // then fetches it in full length.
    if (isam::IsamReadByKey(kInfoIndex, InfoKey(owner, sequence), fixed) != st::kOk) return false;
    return readCurrentInfo(out);
}

void setOwnerAndSequence(std::vector<std::uint8_t>& info, std::uint32_t owner, std::uint16_t sequence) {
    // The owner takes bytes 2 to 5 and the sequence bytes 6 and 7. They are copied bytewise
    // because a byte buffer gives no promise of alignment for wider types.
    std::memcpy(info.data() + 2, &owner, 4);
    std::memcpy(info.data() + 6, &sequence, 2);
}

// Whether an object stays, and whose points it takes (0: its own); for a dropped one, why.
struct Decision {
    bool keep = true;
    std::uint32_t replicaId = 0;
    float lengthNm = 0;
    std::string why;
};

const char* kindName(std::uint16_t kind) {
    switch (kind) {
    case kObjectTrack: return "track";
    case kObjectRoute: return "route";
    case kObjectLineOrArea: return "line";
    case kObjectSymbol: return "symbol";
    case kObjectCircle: return "circle";
    case kObjectRectangle: return "rectangle";
    case kObjectIndexLine: return "index line";
    default: return "object";
    }
}

// Kinds that no branch names, symbols among them, are kept without a check. The measured length
// goes along in the result, because copyObject() stores it in the new record.
Decision decide(const UserObjectRecord& object, std::int64_t runningTrack) {
    Decision d;
    const std::uint16_t kind = object.kind();
    const std::uint32_t id = object.id();
    if (kind == kObjectTrack || kind == kObjectRoute || kind == kObjectLineOrArea) {
        const bool route = kind == kObjectRoute;
        bool sequenceError = false;
        int count = MeasureRouteLength(id, d.lengthNm, sequenceError, route);
        // The points of a route with a larger id may also stand under its last four digits: for
        // route 20123 the points of owner 123 are measured as well. They are taken only if they
        // are both more in number and longer, so a tie stays with the route's own points.
        if (route && id > 9999) {
            float replicaLength = 0;
            const int replicaCount = MeasureRouteLength(id % 10000, replicaLength, sequenceError, true);
            if (replicaCount > count && replicaLength > d.lengthNm) {
                count = replicaCount;
                d.lengthNm = replicaLength;
                d.replicaId = id % 10000;
            }
        }
        // The track being recorded has only begun (found 2026-12: a healthy demonstration folder lost its
        // running track 1005, which the consistency check rightly passed).
        const bool beingRecorded = kind == kObjectTrack && std::int64_t(id) == runningTrack;
        // Both limits must be met: 5 points within 0.004 NM are dropped as "5 points, 0.00 NM
        // long", and so is a single point. The track being recorded passes with any count.
        d.keep = (count >= 2 && d.lengthNm >= 0.01f) || beingRecorded;
        if (!d.keep) d.why = Format("%d point%s, %.2f NM long", count, count == 1 ? "" : "s", double(d.lengthNm));
    } else if (kind == kObjectCircle || kind == kObjectRectangle) {
        d.keep = !TooSmallToSee(object.firstLatitude(), object.firstLongitude(), object.lastLatitude(),
                                object.lastLongitude());
        if (!d.keep) d.why = "too small to be visible";
    } else if (kind == kObjectIndexLine) {
        // Position 0 means that the key was not found. The route is looked up in the source files,
        // so an index line stays even if this wash drops its route.
        d.keep = isam::IsamKeyPosition(kObjectKindIdIndex, ObjectKey(kObjectRoute, object.owningRouteId())) != 0;
        if (!d.keep) d.why = Format("its route %u is missing", unsigned(object.owningRouteId()));
    }
    return d;
}

// Why a source set did not open, in words of its own: the folder missing or not writable, the file missing,
// damaged or in use, with the engine's code after it.
std::string openFailureText(const isam::SetDefinition& set, const char* what, isam::Status status) {
    // The checks below run from the general to the special, so the first one that fits gives the
    // reason: folder, file, permissions, lock, damage, and last the engine's own text.
    const std::string code = Format("(%s %d)", what, int(status));
    const fs::path file = isam::DataFilePath(set);
    const fs::path folder = file.parent_path();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return "The folder '" + folder.string() + "' does not exist " + code + ".";
    if (!fs::exists(file, ec)) return "'" + file.string() + "' does not exist " + code + ".";
    // The second test runs only if the first one passed, so errno belongs to the access that
    // failed. The folder needs write permission too, as SQLite creates its side files there.
    if (::access(folder.c_str(), W_OK) != 0 || ::access(file.c_str(), R_OK | W_OK) != 0)
        return "'" + file.string() + "' cannot be written: " + std::strerror(errno) + " " + code + ".";
    const isam::IsamError& e = isam::IsamLastError();
    if (status == st::kFileLocked) return "'" + file.string() + "' is in use by another program " + code + ".";
    if (status == st::kCannotOpen && (e.lowLevel == SQLITE_CORRUPT || e.lowLevel == SQLITE_NOTADB))
        return "'" + file.string() + "' is damaged; Skylde salvages its readable records " + code + ".";
    return "'" + file.string() + "' cannot be opened: " + e.text + " " + code + ".";
}

// Copies a kept object with its points and info texts into the new sets; false with `error` set when a
// write failed (the new files are then incomplete and must not replace the old ones).
bool copyObject(UserObjectRecord object, const Decision& d, std::string& error) {
    // The object comes by value: the changes made below reach only the new file, while the caller
    // goes on stepping through the index with its own copy of the record.
    const std::uint16_t kind = object.kind();
    const std::uint32_t id = object.id();
    // With a replica the points are read under the replica's id but written under the object's
    // own. Route 20123 with replica 123 reads owner 123 and stores owner 20123.
    const std::uint32_t ownerKey = d.replicaId != 0 ? d.replicaId : id;
    std::uint32_t n = 0;
    UserPointRecord point;
    std::vector<std::uint8_t> info;
    // Starts at the first point at or after number 0 and stops at the first one of another owner,
    // so gaps in the numbering do no harm.
    for (isam::Status s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(ownerKey, 0), point.bytes);
         s == st::kOk && point.owner() == ownerKey; s = isam::IsamNextRecord(kPointIndex, point.bytes)) {
        ++n;
        const std::uint16_t ownNumber = point.sequence();
        // A route's critical points keep their numbers; every other point is numbered from 1 on.
        const bool critical = kind == kObjectRoute && ownNumber > kLastWaypointNumber;
        // A route with points 1, 3, 4 and 501 gets 1, 2, 3 and 501. n counts critical points as
        // well, so the stored point count is 4.
        const std::uint16_t newNumber = critical ? ownNumber : std::uint16_t(std::min<std::uint32_t>(n, 0xFFFF));
        UserPointRecord copy = point;
        if (d.replicaId != 0) copy.setOwner(id);
        copy.setSequence(newNumber);
        if (const isam::Status added = isam::IsamAddRecord(kNewPointsFile, copy.bytes); added != st::kOk) {
            error = Format("Write new POINT record error %d", int(added));
            return false;
        }
        // The text is looked up under the point's old number, the one it has in the source, and
        // gets the new number before it is written. For a replica the object's own id is tried
        // second, so a text stored there is not lost.
        bool found = readInfo(ownerKey, ownNumber, info);
        if (!found && d.replicaId != 0) found = readInfo(id, ownNumber, info);
        if (found) {
            setOwnerAndSequence(info, d.replicaId != 0 ? id : ownerKey, newNumber);
            if (const isam::Status added = isam::IsamAddVarRecord(kNewInfoFile, info); added != st::kOk) {
                error = Format("Write new INFO record error %d", int(added));
                return false;
            }
        }
    }
    if (kind == kObjectTrack || kind == kObjectRoute || kind == kObjectLineOrArea) {
        // The count and the length are written from what was found, not from the old record. The
        // cap keeps the 16-bit field from wrapping: 70000 would otherwise be stored as 4464.
        object.setPointCount(std::uint16_t(std::min<std::uint32_t>(n, 0xFFFF)));
        const StoredLength stored = StoredLengthOf(kind, object.type(), d.lengthNm);
        object.setLength(stored.length);
        object.setType(stored.type);
    }
    if (const isam::Status added = isam::IsamAddRecord(kNewObjectsFile, object.bytes); added != st::kOk) {
        error = Format("Write new ID record error %d", int(added));
        return false;
    }
    // Sequence 0 is the text of the object itself. It is read under the object's own id even when
    // the points come from a replica, so neither owner nor number has to change.
    if (readInfo(id, 0, info)) {
        if (const isam::Status added = isam::IsamAddVarRecord(kNewInfoFile, info); added != st::kOk) {
            error = Format("Write new INFO record error %d", int(added));
            return false;
        }
    }
    return true;
}

// Copies the points and texts whose owner has no object into the keeping sets (one kept already stays as it
// is); false with `error` when one could not be written.
bool keepOrphans(WashCounts& counts, std::string& error) {
    // An owner is missing if the source files have no object with its id. Points of an object that
    // this wash drops are therefore no orphans and are not kept aside.
    auto orphan = [](std::uint32_t owner) { return isam::IsamKeyPosition(kObjectIdIndex, ObjectIdKey(owner)) == 0; };
    UserPointRecord point;
    for (isam::Status s = isam::FirstRecord(kPointIndex, point.bytes); s == st::kOk;
         s = isam::IsamNextRecord(kPointIndex, point.bytes)) {
        if (!orphan(point.owner())) continue;
        const isam::Status added = isam::IsamAddRecord(kKeptPointsFile, point.bytes);
        if (added != st::kOk && added != st::kDuplicateKey) {
            error = Format("Write kept POINT record error %d", int(added));
            return false;
        }
        // Counts points that an earlier wash already put into the keeping set too, so the number
        // tells how many orphans were found, not how many were added.
        ++counts.keptPoints;
    }
    UserInfoRecord fixed;
    std::vector<std::uint8_t> info;
    for (isam::Status s = isam::FirstRecord(kInfoIndex, fixed.bytes); s == st::kOk;
         s = isam::IsamNextRecord(kInfoIndex, fixed.bytes)) {
        if (!orphan(fixed.owner()) || !readCurrentInfo(info)) continue;
        const isam::Status added = isam::IsamAddVarRecord(kKeptInfoFile, info);
        if (added != st::kOk && added != st::kDuplicateKey) {
            error = Format("Write kept INFO record error %d", int(added));
            return false;
        }
        ++counts.keptTexts;
    }
    return true;
}

}  // namespace

// Lengths are stored in tenths of a mile, cut off and not rounded: 12.34 NM gives 123. A route of
// 7000 NM would need 70000 and is stored as 7000 with type 30, while one of 6500 NM still fits as
// 65000. A route that already has type 30 keeps whole miles at any length. Other kinds have no
// such way out and stop at 65535. A negative or non-finite length becomes 0, as converting it to
// an integer would be undefined.
StoredLength StoredLengthOf(std::uint16_t kind, std::uint16_t type, float lengthNm) {
    const double nm = std::isfinite(lengthNm) && lengthNm > 0 ? double(lengthNm) : 0.0;
    auto held = [](double v) { return std::uint16_t(std::min(std::trunc(v), 65535.0)); };
    if (kind == kObjectRoute && (type == kWholeNmRouteType || nm > double(kLongRouteNm)))
        return {held(nm), kWholeNmRouteType};
    return {held(nm * 10.0), type};
}

void SetMoveHookForTesting(MoveHook hook) { g_moveHook = hook; }

void SetStepProgressTarget(std::function<void()> step) { stepTarget() = std::move(step); }

void StepProgress() {
    // Without a target the function object is empty, and calling it would throw.
    if (stepTarget()) stepTarget()();
}

bool WashDatabase(const fs::path& folder, std::vector<std::string>* lines, std::string& error, WashCounts* countsOut) {
    error.clear();
    if (folder.empty()) {
        error = "No path specified.";
        return false;
    }
    // The order counts: entries 0 to 2 are the source sets to open and 3 to 5 the new ones to
    // create. The two message tables and the loops go by the same index.
    const isam::SetDefinition sets[] = {
        ObjectSetAt(UserDataPath(folder, "Data_A\\id")),
        PointSetAt(UserDataPath(folder, "Data_A\\point")),
        InfoSetAt(UserDataPath(folder, "Data_A\\info")),
        NewSetLike(ObjectSetAt({}), UserDataPath(folder, "Data_Temp\\id")),
        NewSetLike(PointSetAt({}), UserDataPath(folder, "Data_Temp\\point")),
        NewSetLike(InfoSetAt({}), UserDataPath(folder, "Data_Temp\\info")),
    };
    static constexpr const char* kOpenErrors[] = {"Open ID datafile error", "Open POINT datafile error",
                                                  "Open INFO datafile error", "Create ID datafile error %d",
                                                  "Create POINT datafile error %d", "Create INFO datafile error %d"};
    for (int i = 0; i < 6; ++i) {
        const isam::Status status = i < 3 ? isam::IsamOpenSet(sets[i]) : isam::IsamCreateSet(sets[i]);
        if (status != st::kOk) {
            // Found 2026-12: a missing, read-only or damaged Data_A all read "Open ID datafile error 12".
            error = i < 3 ? openFailureText(sets[i], kOpenErrors[i], status) : Format(kOpenErrors[i], int(status));
            return false;
        }
    }
    // Points and texts whose object is missing are kept aside, never washed away: their object may come back
    // from a damaged file kept aside (a later repair puts them back then), and nothing else holds them.
    const bool keeping = CountPointOrphans() != 0 || CountInfoOrphans() != 0;
    const isam::SetDefinition keptSets[] = {KeptPointSet(folder), KeptInfoSet(folder)};
    int keptOpen = 0;
    if (keeping) {
        std::error_code ec;
        fs::create_directories(keptSets[0].name.parent_path(), ec);
        for (const isam::SetDefinition& set : keptSets) {
            isam::Status status = isam::IsamOpenSet(set);
            // A keeping file that exists but does not open gets its index rebuilt and is tried
            // once more. It is never created anew in that case, because it may hold the only copy
            // of what was kept before.
            if (status != st::kOk && present(isam::DataFilePath(set))) {
                const isam::Status rebuilt = isam::RebuildIFile(set);
                if (rebuilt == st::kOk || rebuilt == st::kDuplicatesPurged) status = isam::IsamOpenSet(set);
            } else if (status != st::kOk) {
                status = isam::IsamCreateSet(set);
            }
            if (status != st::kOk) {
                error = "'" + isam::DataFilePath(set).string() + "' cannot take the points and texts of missing objects " +
                        Format("(error %d).", int(status));
                return false;
            }
            // Counts the sets really opened, so that the closing loop at the end touches no
            // others.
            ++keptOpen;
        }
    }
    const std::int64_t runningTrack = RunningTrackId(folder);
    LogHelperLineTo(folder, lines, true, "Rebuilding database - wait!");

    WashCounts counts;
    UserObjectRecord object;
    // A first read that delivers no record counts as an error, so new files without objects do not
    // replace the old ones.
    const isam::Status first = isam::FirstRecord(kObjectKindIdIndex, object.bytes);
    if (first != st::kOk) {
        error = Format("FirstRecord error %d", int(first));
        LogHelperLineTo(folder, lines, false, error);
    } else {
        // The new files commit once, at the end: a wash that stops half-way leaves nothing half-written.
        (void)isam::IsamBeginTransaction();
        do {
            const Decision d = decide(object, runningTrack);
            if (!d.keep) {
                // Each dropped object by name, so that a lost object can be looked for in the kept files.
                LogHelperLineTo(folder, lines, false,
                                Format("Dropped %s id#%d-%d: %s", kindName(object.kind()), int(object.kind()),
                                       std::int32_t(object.id()), d.why.c_str()));
                ++counts.dropped;
                // In a do-while loop this jumps to the condition, which reads the next record; a
                // dropped object therefore cannot hold up the loop.
                continue;
            }
            // A failed copy leaves the loop with error set, which leads to the abort below instead
            // of the commit.
            if (!copyObject(object, d, error)) break;
            switch (object.kind()) {
            case kObjectTrack: ++counts.tracks; break;
            case kObjectRoute: ++counts.routes; break;
            case kObjectLineOrArea: ++counts.lines; break;
            case kObjectSymbol: ++counts.symbols; break;
            case kObjectCircle: ++counts.circles; break;
            case kObjectRectangle: ++counts.rectangles; break;
            // Index lines and unknown kinds are copied as well but have no counter, so the totals
            // in the log can be lower than the number of objects kept.
            default: break;
            }
            StepProgress();
        } while (isam::IsamNextRecord(kObjectKindIdIndex, object.bytes) == st::kOk);
        // Runs before the commit, so an orphan that cannot be saved stops the wash while the old
        // files still stand.
        if (error.empty() && keeping) keepOrphans(counts, error);
        if (error.empty()) {
            if (const isam::Status committed = isam::IsamCommitTransaction(); committed != st::kOk)
                error = Format("Write new datafiles error %d", int(committed));
        } else {
            (void)isam::IsamAbortTransaction();
        }
        if (error.empty()) {
            if (counts.keptPoints > 0 || counts.keptTexts > 0)
                LogHelperLineTo(folder, lines, false,
                                Format("%d points and %d texts whose object is missing are kept in '%s'", counts.keptPoints,
                                       counts.keptTexts, keptSets[0].name.parent_path().string().c_str()));
            LogHelperLineTo(folder, lines, false, "-----");
            LogHelperLineTo(folder, lines, false, "Database now contains:");
            LogHelperLineTo(folder, lines, false, Format("%d valid tracks", counts.tracks));
            LogHelperLineTo(folder, lines, false, Format("%d valid routes", counts.routes));
            LogHelperLineTo(folder, lines, false, Format("%d valid lines", counts.lines));
            LogHelperLineTo(folder, lines, false, Format("%d valid symbols", counts.symbols));
            LogHelperLineTo(folder, lines, false, Format("%d valid circles", counts.circles));
            LogHelperLineTo(folder, lines, false, Format("%d valid rectangles", counts.rectangles));
            LogHelperLineTo(folder, lines, false, "-----");
            if (counts.dropped > 0)
                LogHelperLineTo(folder, lines, false, Format("%d objects dropped (named above)", counts.dropped));
        }
    }

    static constexpr const char* kCloseErrors[] = {"Close ID datafile error %d",     "Close POINT datafile error %d",
                                                   "Close INFO datafile error %d",   "Close new ID datafile error %d",
                                                   "Close new POINT datafile error %d", "Close new INFO datafile error %d"};
    // Each set is closed even if an earlier one failed. A failed close sets error and turns the
    // wash into a failure, so files that may be incomplete are not moved in.
    for (int i = 0; i < 6; ++i) {
        const isam::Status status = isam::IsamCloseSet(sets[i]);
        if (status != st::kOk) {
            error = Format(kCloseErrors[i], int(status));
            LogHelperLineTo(folder, lines, true, error);
        }
    }
    for (int i = 0; i < keptOpen; ++i) {
        if (const isam::Status status = isam::IsamCloseSet(keptSets[i]); status != st::kOk) {
            error = Format("Close kept datafile error %d", int(status));
            LogHelperLineTo(folder, lines, true, error);
        }
    }
    // The counts are handed out even if the wash failed in the copying or closing; the early
    // returns above leave the caller's variable alone.
    if (countsOut) *countsOut = counts;
    return error.empty();
}

namespace {

// One pair moved in, its old pair still kept aside: undone, or made final by removing the old pair.
struct PairMove {
    // Stay empty if there was no pair to move, and commit() then removes nothing.
    fs::path asideDat, asideIdx;
    std::vector<Move> oldDat, oldIdx, newDat, newIdx;
    // The new files must leave first, since the old ones go back to the very names they occupy.
    void undoAll() {
        undo(newIdx);
        undo(newDat);
        undo(oldIdx);
        undo(oldDat);
    }
    void commit() const {
        if (!asideDat.empty()) isam::RemoveSetFile(asideDat);
        if (!asideIdx.empty()) isam::RemoveSetFile(asideIdx);
    }
};

// Reports through error alone, so error must be empty on entry or good paths would be refused.
bool checkPaths(const fs::path& source, const fs::path& destination, std::string& error) {
    if (source.empty()) error = "No source path specified.";
    else if (destination.empty()) error = "No destination path specified.";
    return error.empty();
}

// Moves a pair in and keeps the old pair aside; a failed step puts everything back.
bool movePairKeepingOld(const fs::path& source, const fs::path& destination, PairMove& m, std::string& error) {
    if (!checkPaths(source, destination, error)) return false;
    const fs::path sourceDat = withSuffix(source, ".dat"), sourceIdx = withSuffix(source, ".idx");
    const fs::path dat = withSuffix(destination, ".dat"), idx = withSuffix(destination, ".idx");
    // No new .dat file means nothing to do: the call succeeds and the pair in the destination
    // stays as it is.
    if (!present(sourceDat)) return true;
    m.asideDat = withSuffix(dat, ".old");
    m.asideIdx = withSuffix(idx, ".old");
    // Leftovers of a move that was cut off are older than what stands in the destination now.
    isam::RemoveSetFile(m.asideDat);
    // They also have to go before the renames, or an old side file could end up beside the pair
    // that is now set aside.
    isam::RemoveSetFile(m.asideIdx);
    // Clearing the two names after the undo leaves a PairMove whose commit() would remove nothing.
    auto failed = [&](const char* text) {
        m.undoAll();
        m.asideDat.clear();
        m.asideIdx.clear();
        error = text;
        return false;
    };
    // The old pair is renamed away first, because a rename onto a name in use replaces that file,
    // and nothing could then be put back.
    if (!moveSetFile(dat, m.asideDat, m.oldDat)) return failed("Could not delete old .dat file.");
    if (!moveSetFile(idx, m.asideIdx, m.oldIdx)) return failed("Could not delete old .idx file.");
    if (!moveSetFile(sourceDat, dat, m.newDat)) return failed("Could not move .dat file.");
    // The index file is optional, but the old one has been set aside in either case, so an index
    // of the old data never stands beside the new .dat file.
    if (present(sourceIdx) && !moveSetFile(sourceIdx, idx, m.newIdx)) return failed("Could not move .idx file.");
    return true;
}

}  // namespace

bool MoveFilePair(const fs::path& source, const fs::path& destination, std::string& error) {
    error.clear();
    PairMove m;
    if (!movePairKeepingOld(source, destination, m, error)) return false;
    m.commit();
    return true;
}

bool MoveDataFiles(const fs::path& source, const fs::path& destination, std::string& error) {
    error.clear();
    // Checked on the folders themselves, before a set name is joined to them.
    if (!checkPaths(source, destination, error)) return false;
    // All pairs or none: a failure puts back the pairs already moved, so the sets stay one database.
    std::vector<PairMove> moved;
    // The wash creates only point, id and info. For the other two names Data_Temp then holds no
    // .dat file, so those pairs in Data_A are left alone.
    for (const char* name : {"point", "id", "info", "seadpt", "aisinfo"}) {
        std::string pairError;
        PairMove m;
        if (!movePairKeepingOld(UserDataPath(source, name), UserDataPath(destination, name), m, pairError)) {
            // The pair that failed has already put itself back; here the earlier ones follow, the
            // last moved first.
            for (auto it = moved.rbegin(); it != moved.rend(); ++it) it->undoAll();
            error = Format("%s (%s)", pairError.c_str(), name);
            return false;
        }
        moved.push_back(std::move(m));
    }
    // The old pairs are removed only when every new one is in place, because from the first commit
    // on there is no way back.
    for (const PairMove& m : moved) m.commit();
    return true;
}

bool RemoveDirectoryFiles(const fs::path& folder, std::string& error) {
    error.clear();
    if (folder.empty()) {
        error = "No path specified.";
        return false;
    }
    const std::string folderText = FolderText(folder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        error = Format("Directory '%s' not found.", folderText.c_str());
        return false;
    }
    std::vector<fs::path> entries;
    // The names are collected before anything is deleted, so the deleting cannot disturb the
    // directory listing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    for (const fs::path& entry : entries)
        if (::unlink(entry.c_str()) != 0)
            error = Format("Could not delete '%s%s'.", folderText.c_str(), entry.filename().string().c_str());
    // Subfolders are not entered: unlink refuses a directory, the folder is then not empty, rmdir
    // fails, and the call returns false.
    if (::rmdir(folder.c_str()) != 0) error = Format("Error when removing '%s'.", folderText.c_str());
    return error.empty();
}

fs::path HelperProgramFolder(std::vector<std::string>& arguments, const char* home, const fs::path& startedIn,
                             const fs::path& ownFolder) {
    // The folder argument is taken out once used, because RunWash() accepts the rebuild argument
    // only when it stands alone. A folder without user data stays in the list, and RunWash() then
    // refuses to start instead of washing some other folder.
    if (arguments.size() == 2 && arguments.front() == kRebuildArgument && UserDataPresent(arguments.back())) {
        const fs::path given = fs::absolute(arguments.back()).lexically_normal();
        arguments.pop_back();
        return given;
    }
    // A home that is set wins without a look for user data in it, unlike the start folder below.
    if (home && *home) return fs::absolute(home).lexically_normal();
    if (!startedIn.empty() && UserDataPresent(startedIn)) return startedIn;
    return ownFolder;
}

int RunWash(const std::vector<std::string>& arguments, const fs::path& folder, std::vector<std::string>& lines,
            const std::function<void()>& hideWindow) {
    // Refuses before anything is logged or opened; anything but the single rebuild argument ends
    // here with a message box.
    if (arguments.size() != 1 || arguments.front() != kRebuildArgument) {
        if (hideWindow) hideWindow();
        os::showMessageBox(kHelperAloneText, kHelperCaption, os::MessageIcon::None, os::MessageButtons::Ok);
        // Not 0, which tells that washed files are in place (found 2026-12: a run by hand read as a wash).
        return kNotStartedExitCode;
    }
    auto log = [&](const std::string& text) { LogHelperLineTo(folder, &lines, true, text); };
    // Asked before the engine starts, so no database file is opened while the chart program runs.
    if (ChartProgramRunning()) {
        log(std::string(kChartProgramRunningHelperText));
        return 1;
    }
    // Becomes true only after the move, and it alone decides the exit code: 0 says that the washed
    // files are in place, 1 that they are not.
    bool done = false;
    std::string error;
    const bool started = StartIsamEngine(error);
    if (!started) {
        log("Failed to initialze database engine (" + error + ").");
        log("User data repair aborted.");
    } else {
        log("Washing data...");
        const fs::path temp = UserDataPath(folder, "Data_Temp");
        std::error_code ec;
        // Files left from an interrupted run must go first, as the move later takes whatever pairs
        // it finds in this folder. If they cannot be removed, creating the folder fails and the
        // wash does not begin.
        if (fs::exists(temp, ec)) {
            if (RemoveDirectoryFiles(temp, error)) log("Old temporary data directory removed.");
            else log("Failed to delete old temporary data directory (" + error + ").");
        }
        // Like the system's folder creation, a folder still there counts as a failure.
        if (!fs::create_directory(temp, ec) || ec) {
            log("Failed to create temporary data directory (" + error + ").");
        } else if (!WashDatabase(folder, &lines, error)) {
            log("Error while washing data (" + error + ").");
        } else {
            log("Data successfully washed.");
            // WashDatabase() has closed its sets before it returned true, so no open database is
            // renamed here.
            if (!MoveDataFiles(temp, UserDataPath(folder, "Data_A"), error)) {
                log("Failed to move new data files from temporary data directory (" + error + ").");
            } else {
                done = true;
                // A leftover folder is only logged: the washed files are already in place, and the
                // next run clears it.
                if (!RemoveDirectoryFiles(temp, error)) log("Failed to delete temporary data directory (" + error + ").");
            }
        }
    }
    // The engine is stopped after success and failure alike, but only if it was started. A failed
    // shutdown is logged and leaves the exit code as it is.
    if (started && !StopIsamEngine(error)) log("Failed to shut down the database engine (" + error + ").");
    return done ? 0 : 1;
}

}  // namespace orveld::repair
