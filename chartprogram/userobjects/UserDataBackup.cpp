/*
 * Packs chosen user objects from the database into a zip with one set file, and reads such a zip
 * or an .lst file back in. BackupUserData serves both directions: it resets the counts, then runs
 * backup, ImportLstFile or importZip, whose parsed entries go one by one through Importer. The
 * path, periods and limited area come from the shared userDataState, so callers fill that in
 * first. A transfer error waits as one code until ShowTransferError shows and clears it. The
 * snapshot functions save a route as an .lst file and undo an operation by importing it as a new
 * route before deleting the old one.
 */
#include "chartprogram/userobjects/UserDataBackup.h"

#include "chartprogram/common/NavFormat.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataHost.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/userobjects/BackupSet.h"
#include "chartprogram/userobjects/ImportedObjects.h"
#include "chartprogram/userobjects/LstFiles.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/RouteModel.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/os/Clock.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/zip/ZipReader.h"
#include "platform/zip/ZipWriter.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

// Transfer error codes (shown once by the main window's 10-second tick):
//   1 the zip cannot be unpacked                        "Error un-zip !"
//   2 an object record of kind 0 or above 10, or a set cut short   the data-error text
//   3 a point info length above 4800                    "Error info-len !"
//   4 an index-line record not of kind 10               the data-error text ("quarnv.dat Indexlines")
//   5 an object info length above 4800                  "Error info-len !"
//   6 a wrong check value of a route from the other station (refused)   "CRC checksum error !"
//   7 / 8 a checked route arrived under the monitored / the alternative route's id   the route warning

namespace orveld {
namespace {

namespace fs = std::filesystem;
namespace st = isam::status;

// Names the temporary file and also the entry inside the zip. importZip looks for exactly this
// name, so after a change existing archives would end with error code 1.
constexpr const char* kSetName = "quarnv.dat";

struct State {
    // 0 means nothing is waiting. There is room for one code, so a later error replaces one that
    // has not been shown yet.
    int errorCode = 0;
    // Counts of the current or last run. The import and backup loops add to them, so each run has
    // to start by resetting them.
    BackupCounts counts;
    // Name of the last route from a local set whose check value did not match; BackupUserData
    // clears it at the start of a run.
    std::string localMismatch;
};

State& state() {
    static State s;
    return s;
}

fs::path temp(const char* name) { return os::mapPath(std::string("Temp\\") + name); }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Routes: the number of consecutive point records 1, 2, ... (waypoints only).
int CountRoutePoints(std::uint32_t id) {
    // The first gap ends the count: points 1, 2 and 4 give 2. A point with sequence 0 is not
    // looked at.
    int n = 0;
    while (n < kMaxRouteWaypoints && isam::IsamKeyPosition(kPointIndex, PointKey(id, std::uint16_t(n + 1))) != 0) ++n;
    return n;
}

std::vector<UserObjectRecord> routeAttachments(std::uint32_t id) {
    std::vector<UserObjectRecord> lines;
    UserObjectRecord r;
    // The key holds kind and id but not the owning route, so the index lines of all routes are
    // walked and filtered by owner.
    for (auto s = isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectIndexLine, 0), r.bytes);
         s == st::kOk && r.kind() == kObjectIndexLine; s = isam::IsamNextRecord(kObjectKindIdIndex, r.bytes))
        if (r.owningRouteId() == id) lines.push_back(r);
    return lines;
}

// The info text of (owner, sequence) as stored, with its closing zero; empty when there is none.
std::string storedInfo(std::uint32_t owner, std::uint16_t sequence) {
    std::string text;
    if (!objectDatabase().ReadInfo(owner, sequence, text)) return {};
    text.push_back('\0');
    // The limit includes the closing zero. A longer text is cut to the limit and its last
    // character gives way to the zero.
    if (text.size() > kWrittenInfoLimit) {
        text.resize(kWrittenInfoLimit);
        text.back() = '\0';
    }
    return text;
}

// Takes off the closing zero that storedInfo adds, and whatever follows it. Text without a zero
// comes back whole.
std::string infoText(const std::string& stored) {
    const std::size_t zero = stored.find('\0');
    return zero == std::string::npos ? stored : stored.substr(0, zero);
}

void box(const std::string& text, const std::string& caption, os::MessageIcon icon) {
    os::showMessageBox(text, caption, icon);
}

// Gives the three dates as one text, for example "01/02-2024->05/02-2024+10/02-2024": from, to,
// and the date after which everything counts again.
std::string periodText(std::uint32_t from, std::uint32_t to, std::uint32_t after) {
    auto date = [](std::uint32_t t, const char* format) {
        const os::SystemTime s = os::fromDateValue(ShipDateValueOf(t));
        char text[40];
        std::snprintf(text, sizeof text, format, s.day, s.month, s.year);
        return std::string(text);
    };
    return date(from, "%02d/%02d-%d->") + date(to, "%02d/%02d-%d") + date(after, "+%02d/%02d-%d");
}

// Bit 0 is red and bit 5 is black, in the order of the names; a mask of 5 (bits 0 and 2) gives
// ",red,green".
std::string coloursText(std::uint32_t mask) {
    static constexpr const char* kNames[] = {",red", ",blue", ",green", ",yellow", ",violet", ",black"};
    std::string out;
    for (int c = 0; c < 6; ++c)
        if (mask & (1u << c)) out += kNames[c];
    return out;
}

std::string latLon(std::int32_t v, bool longitude) {
    char text[kLatLonTextSize];
    return FormatLatLon(v, text, longitude);
}

// What one run handles. Instances are filled by position from a row of bools, so a field moved or
// inserted here changes the meaning of those initialisers without a compile error.
struct Choice {
    bool moveToDeleted, displaySelection, markedRoutes, limitedArea, tracks, routes, symbols, lines, singleObject;
};

// ---- backup ---------------------------------------------------------------------------------------

bool insideArea(const UserObjectRecord& r, const LimitedArea& a) {
    // The first position alone decides, with the borders included. A track that starts inside is
    // taken whole, and one that starts outside is left out even if it later enters the area.
    if (r.firstLatitude() < a.south || r.firstLatitude() > a.north) return false;
    return !(r.firstLongitude() < a.west || r.firstLongitude() > a.east);
}

// A closed period joined with an open one, limits included. With from 100, to 200 and after 500,
// the times 150 and 500 pass and 300 does not.
bool periodShows(std::uint32_t t, std::uint32_t from, std::uint32_t to, std::uint32_t after) {
    return (t >= from && t <= to) || t >= after;
}

// Decides whether the backup takes an object. Without the display selection the creation time
// counts from fromTime on; with it the object must pass the display filter. The limited area is
// tested by the caller.
bool selected(const UserObjectRecord& r, const Choice& c, std::int64_t fromTime) {
    const UserDataState& ud = userDataState();
    const DisplayFilterValues& f = ud.filter;
    const std::uint32_t t = r.creationTime();
    switch (r.kind()) {
    case kObjectTrack:
        if (!c.tracks) return false;
        // Both sides are compared as 64-bit signed values, so a start time below zero lets every
        // track through instead of wrapping to a huge unsigned number.
        if (!c.displaySelection) return std::int64_t(t) >= fromTime;
        return periodShows(t, f.trackFrom, f.trackTo, f.trackAfter) || objectDatabase().IsShownTrack(r.id());
    case kObjectRoute:
        if (!c.routes) return false;
        // Marked routes are those of type 27 and are taken whatever their age; without that choice
        // the age decides. Under the display selection just the route in the edited buffer is
        // taken, and the id test there keeps an empty buffer from matching.
        if (!c.displaySelection) return c.markedRoutes ? r.type() == 27 : std::int64_t(t) >= fromTime;
        return r.id() == EditedRoute()->id && r.id() != 0;
    case kObjectSymbol:
    case kObjectLineOrArea:
    case kObjectCircle:
    case kObjectRectangle:
    case kObjectMeasuredLine:
    case kObjectLine:
    case kObjectIndexLine: {
        const bool symbol = r.kind() == kObjectSymbol;
        if (symbol ? !c.symbols : !c.lines) return false;
        if (!c.displaySelection) return std::int64_t(t) >= fromTime;
        if (f.showAll) return true;
        // The last digit of the type is the colour, counted from 1: type 23 gives colour 3, which
        // is bit 2 of the mask, green in coloursText. The digits 0 and 7 to 9 have no bit, so such
        // objects pass only with showAll.
        const int colour = r.type() % 10;
        const bool colourShown = colour >= 1 && colour <= 6 && (f.colourMask & (1u << (colour - 1))) != 0;
        return colourShown && periodShows(t, f.objectFrom, f.objectTo, f.objectAfter);
    }
    default: return false;
    }
}

// Builds the set entry of one object: record, points, info texts and index lines. The record comes
// by value because its count and time may be corrected for the set while the database keeps its
// own values.
BackupEntry entryOf(UserObjectRecord r) {
    BackupEntry e;
    const std::uint32_t id = r.id();
    if (r.kind() == kObjectRoute) {
        // The stored count is replaced by the number of consecutive points found, so the record
        // agrees with the points that follow it.
        r.setPointCount(static_cast<std::uint16_t>(CountRoutePoints(id)));
        // Raises the time in the copy to just above kCheckedRouteTime; later times stay as they
        // are.
        if (r.creationTime() <= kCheckedRouteTime) r.setCreationTime(kCheckedRouteTime + 1);
    }
    e.object = r;
    const std::uint16_t kind = r.kind();
    if (kind >= 1 && kind <= 4 && r.pointCount() > 0) {
        const bool route = kind == kObjectRoute;
        UserPointRecord p;
        UserPointRecord last;
        bool any = false;
        // Route points start at sequence 1, those of other kinds at 0. The walk also ends at the
        // first point of another owner, which would otherwise be mixed into this entry.
        for (auto s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(id, route ? 1 : 0), p.bytes);
             s == st::kOk && p.owner() == id && e.points.size() < r.pointCount();
             s = isam::IsamNextRecord(kPointIndex, p.bytes)) {
            e.points.push_back(p);
            last = p;
            any = true;
        }
        // Fewer records than the count: the last one again (its info text empty).
        while (any && e.points.size() < r.pointCount()) e.points.push_back(last);
        // With no point record at all there is nothing to repeat, so the count is set to 0 to
        // match the empty list.
        if (!any) e.object.setPointCount(0);
        if (route) {
            // pointInfos stays parallel to points, one text for each. A repeated sequence comes
            // from the filling above and gets an empty text, so the info is written once.
            std::vector<std::uint16_t> seen;
            for (std::size_t i = 0; i < e.points.size(); ++i) {
                const std::uint16_t seq = e.points[i].sequence();
                const bool repeat = std::find(seen.begin(), seen.end(), seq) != seen.end();
                seen.push_back(seq);
                e.pointInfos.push_back(repeat ? std::string() : storedInfo(id, seq));
            }
        }
    }
    // Sequence 0 holds the info of the object itself. objectInfo stays unset when there is no
    // text, and the import then skips that step.
    if (kind != kObjectRoute) {
        std::string info = storedInfo(id, 0);
        if (!info.empty()) e.objectInfo = std::move(info);
    }
    if (kind == kObjectRoute) e.indexLines = routeAttachments(id);
    return e;
}

// Writes a readable text of what was saved and by which selection. It uses the counts as they
// stand, so it has to run after the objects are counted and, for a move, deleted.
bool writeSummary(const fs::path& file, const Choice& c, const BackupCounts& n) {
    const UserDataState& ud = userDataState();
    std::string s = "Orveld backup " + LongDateText(ShipNow()) + ": \n--> " + file.string() + "\n";
    if (c.limitedArea) {
        s += latLon(ud.area.south, false) + " - " + latLon(ud.area.north, false) + "\n";
        s += latLon(ud.area.west, true) + " - " + latLon(ud.area.east, true) + "\n";
    }
    if (!c.displaySelection) s += "\nAll after " + LongDateText(ud.page.copyFrom) + "\n\n";
    if (c.routes) {
        if (c.displaySelection && n.routes == 1) s += std::string("1 route ") + EditedRoute()->name + "\n";
        else s += std::to_string(n.routes) + " routes\n";
    }
    const DisplayFilterValues& f = ud.filter;
    auto line = [&](bool chosen, int count, const char* word, bool track) {
        if (!chosen) return;
        s += std::to_string(count) + " " + word + ", ";
        if (c.displaySelection) {
            // Tracks are not filtered by colour, so their line lists all six colours (0x3F)
            // instead of the colour mask.
            if (track) s += periodText(f.trackFrom, f.trackTo, f.trackAfter) + coloursText(0x3F);
            else s += periodText(f.objectFrom, f.objectTo, f.objectAfter) + coloursText(f.colourMask);
        }
        s += "\n";
    };
    line(c.tracks, n.tracks, "tracks", true);
    line(c.symbols, n.symbols, "symbols", false);
    line(c.lines, n.lines, "lines", false);
    // Adds a real zero byte as the last character of the file; a string literal would add nothing
    // here.
    s += '\0';
    return WriteTextFile(file, s);
}

// Collects the whole set in memory, writes and zips it in Temp, copies the zip to its final place,
// and only then deletes anything. A failure on the way shows a box and returns false with every
// object still in the database.
bool backup(const Choice& c, const std::string& target) {
    ObjectDatabase& db = objectDatabase();
    UserDataState& ud = userDataState();
    State& s = state();
    BackupCounts& n = s.counts;
    double from = ud.page.copyFrom;
    const std::int64_t fromTime = DateToTimeT(from);
    std::string set;
    // Kind and id of exactly the objects put into the set. The deletion works from this list
    // rather than selecting again, so an object that was not written cannot be lost.
    std::vector<std::pair<std::uint16_t, std::uint32_t>> written;
    UserObjectRecord r;
    // The variable st hides the namespace alias of the same name, but st::kOk still works because
    // a name before :: is looked up among namespaces and types, not variables.
    for (auto st = isam::FirstRecord(kObjectKindIdIndex, r.bytes); st == st::kOk;
         st = isam::IsamNextRecord(kObjectKindIdIndex, r.bytes)) {
        // Comes before the kind test, so unused kinds outside the area are not counted as errors.
        if (c.limitedArea && !insideArea(r, ud.area)) continue;
        const std::uint16_t kind = r.kind();
        // Kinds the program does not use are left as they are and counted.
        if (kind == 0 || kind == 4 || kind > 10) {
            ++n.errors;
            continue;
        }
        if (!selected(r, c, fromTime)) continue;
        // A track needs two points to form a line. Shorter ones are neither written nor counted,
        // and a move leaves them in the database.
        if (kind == kObjectTrack && r.pointCount() < 2) continue;
        // Kept because entryOf may call routeAttachments, which walks the same index and moves the
        // position this loop goes on from.
        const UserObjectRecord walked = r;
        // The edited route gets its mark in the database before it is packed. The set carries type
        // 27 even if that rewrite fails, and the type is what Importer checks on a received route.
        if (kind == kObjectRoute && c.markedRoutes && c.displaySelection && r.type() != 27) {
            UserObjectRecord marked = r;
            marked.setType(27);
            if (isam::IsamReadByKey(kObjectKindIdIndex, ObjectKey(kind, r.id()), r.bytes) == st::kOk)
                (void)isam::IsamRewriteRecord(kObjectsFile, marked.bytes);
            r = marked;
        }
        BackupEntry e = entryOf(r);
        AppendBackupEntry(set, e);
        written.emplace_back(kind, r.id());
        switch (kind) {
        case kObjectTrack: ++n.tracks; break;
        case kObjectRoute: ++n.routes; break;
        case kObjectSymbol: ++n.symbols; break;
        default: ++n.lines; break;
        }
        // The walk goes on from the record it reached.
        r = walked;
        (void)isam::IsamReadByKey(kObjectKindIdIndex, ObjectKey(walked.kind(), walked.id()), r.bytes);
    }
    const fs::path setFile = temp(kSetName);
    const fs::path zipFile = temp("quarnv.zip");
    // A move goes to the deleted store whatever the target path says.
    const fs::path finalZip = c.moveToDeleted ? os::mapPath("data\\deleted.zip") : os::mapPath(target);
    bool ok = WriteBinaryFile(setFile, set);
    if (ok) {
        // The writer lives in its own block, so it is gone before the finished zip is read back
        // below.
        zip::ZipWriter zip;
        ok = zip.open(zipFile.string()) == zip::ZipResult::kOk && zip.addFile(kSetName, setFile.string()) == zip::ZipResult::kOk &&
             zip.commit() == zip::ZipResult::kOk;
    }
    // The zip is built in Temp and copied when complete, so a failed packing does not touch the
    // final file.
    std::string zipBytes;
    ok = ok && os::readWholeFile(zipFile, zipBytes) && WriteBinaryFile(finalZip, zipBytes);
    if (!ok) {
        box("Error zip !", finalZip.string(), os::MessageIcon::Error);
        return false;
    }
    // Only what the deleted store holds safely leaves the database.
    if (c.moveToDeleted) {
        // The track count passes through the database object while the deletes run and is read
        // back afterwards, so the summary shows the number that holds then.
        db.DeletedTrackCount = n.tracks;
        isam::IsamBeginTransaction();
        for (const auto& [kind, id] : written) db.DeleteUserObject(kind, id);
        isam::IsamCommitTransaction();
        n.tracks = db.DeletedTrackCount;
    }
    std::string summary = finalZip.string();
    // Swaps the last three characters for "txt": deleted.zip gets its summary in deleted.txt
    // beside it.
    if (summary.size() >= 3) summary.replace(summary.size() - 3, 3, "txt");
    (void)writeSummary(summary, c, n);
    // Moves, marked routes for the other station and received data run without this box.
    if (!c.moveToDeleted && !c.markedRoutes && !ud.replay.stationDataBeingReceived) {
        char text[160];
        std::snprintf(text, sizeof text, "routes:%d tracks:%d symbols:%d lines:%d error:%d", n.routes, n.tracks,
                      n.symbols, n.lines, n.errors);
        box(text, "Transferred", os::MessageIcon::Information);
    }
    return true;
}

// ---- import ---------------------------------------------------------------------------------------------

class Importer {
public:
    explicit Importer(const Choice& c) : m_choice(c) {}

    // Stores one entry; false ends the import (the code is set).
    bool entry(BackupEntry& e) {
        ObjectDatabase& db = objectDatabase();
        UserDataState& ud = userDataState();
        BackupCounts& n = state().counts;
        // Refers to the database's shared record, not a copy. SaveImportedObject takes no record
        // argument and works on this one, so it must be filled before the call, and the id is read
        // from it afterwards.
        UserObjectRecord& r = db.records().object;
        r = e.object;
        const std::uint16_t kind = r.kind();
        // Sets the code but does not refuse the entry; its other parts are still stored.
        if (e.refusedIndexLines > 0) SetTransferErrorCode(4);
        bool skip = false;
        // The limited area tests latitude and longitude as the backup does.
        if (m_choice.limitedArea && !insideArea(r, ud.area)) skip = true;
        if (r.type() == 0) skip = true;
        if (!kindChosen(kind)) skip = true;
        if (kind == 4) {
            ++n.errors;
            skip = true;
        }
        // true here means "go on with the next entry". A skipped object does not stop the set.
        if (skip) return true;

        bool stored = false;
        const bool receiving = ud.replay.stationDataBeingReceived;
        if (kind == kObjectRoute && e.checked) {
            // A received route that is marked or comes from the partner station replaces its
            // counterpart. Other checked routes are saved with 0 first and with 2 if that fails,
            // the record being filled again so that the second try starts from the entry as read.
            if (receiving && (r.type() == 27 || ud.replay.sentByPartnerStation)) {
                stored = ReplaceReplicatedRoute(r);
            } else {
                stored = SaveImportedObject(0, false);
                if (!stored) {
                    r = e.object;
                    stored = SaveImportedObject(2, false);
                }
            }
        } else if (kind == kObjectRoute) {
            const std::uint32_t id = r.id();
            // True for ids 0 to 999 and 99001 to 109999; 99000 and 110000 are outside. The range
            // counts only while route replication is active.
            const bool stationRange = id < 1000 || (id > 99000 && id < 110000);
            stored = SaveImportedObject(db.RouteReplicationActive && stationRange ? 2 : 9, false);
        } else {
            stored = SaveImportedObject(9, false);
        }
        // An object that could not be saved is passed over with its points and infos and is not
        // counted.
        if (!stored) return true;
        // Id and name are copied now because the calls below work with the database's shared
        // records. Points, infos and index lines must all use this id, which can differ from the
        // one in the set.
        const std::uint32_t newId = r.id();
        const std::string name = r.name();
        switch (kind) {
        case kObjectTrack: ++n.tracks; break;
        case kObjectRoute: ++n.routes; break;
        case kObjectSymbol: ++n.symbols; break;
        default: ++n.lines; break;
        }
        for (std::size_t i = 0; i < e.points.size(); ++i) {
            UserPointRecord& p = db.records().point;
            p = e.points[i];
            p.setOwner(newId);
            (void)db.SavePointRecord();
            if (i < e.pointInfos.size()) {
                const std::string text = infoText(e.pointInfos[i]);
                // Stored under the new id but the sequence from the set, so the text stays with
                // its waypoint. Empty texts are not written.
                if (!text.empty()) (void)db.WriteInfo(newId, e.points[i].sequence(), text);
            }
        }
        if (e.objectInfo) {
            std::string existing;
            const std::string text = infoText(*e.objectInfo);
            // Info already stored under this id is kept; the text from the set just fills a gap.
            if (!text.empty() && !db.ReadInfo(newId, 0, existing)) (void)db.WriteInfo(newId, 0, text);
        }
        for (UserObjectRecord line : e.indexLines) {
            line.setOwningRouteId(newId);
            // An id already in use would clash, so the line gets a new one. 0 means none could be
            // allocated, and that line is dropped while the rest go on.
            if (isam::IsamKeyPosition(kObjectIdIndex, ObjectIdKey(line.id())) != 0) {
                const std::uint32_t id = db.AllocateObjectId(kObjectIndexLine);
                if (id == 0) continue;
                line.setId(id);
            }
            (void)db.AddObjectRecordStepping(line);
        }
        if (kind == kObjectRoute && e.checked) {
            // The check comes after storing, since the answer to the other station names the id
            // the route received here. A match is confirmed over the station link if it is
            // connected.
            if (e.storedCheck == e.computedCheck) {
                UserDataHost& host = userDataHost();
                if (host.StationLinkConnected()) {
                    char text[48];
                    std::snprintf(text, sizeof text, "$PZQNZ,8,%u\r\n", newId);
                    (void)host.StationLinkSend(text);
                }
                // Warns that a route in use was changed. If both buffers hold this id, code 7 is
                // the one set.
                if (newId == Route1().id) SetTransferErrorCode(7);
                else if (newId == Route2().id) SetTransferErrorCode(8);
            } else if (receiving) {
                SetTransferErrorCode(6);
                // importSet commits even when an entry ends the import, so the refused route must
                // be deleted here and its count taken back.
                db.DeleteUserObject(kObjectRoute, newId);
                --n.routes;
                return false;
            } else {
                // A local file: the route stays, and the operator is told to check it.
                state().localMismatch = name;
                box("CRC checksum error !\nThe route '" + name + "' was imported: check its waypoints.", kSetName,
                    os::MessageIcon::Warning);
            }
        }
        return true;
    }

private:
    bool kindChosen(std::uint16_t kind) const {
        switch (kind) {
        case kObjectTrack: return m_choice.tracks;
        case kObjectRoute: return m_choice.routes;
        case kObjectSymbol: return m_choice.symbols;
        // The answer for kind 4 has no effect on the outcome: entry counts it as an error and
        // skips it in any case.
        case 4: return true;
        default: return m_choice.lines;
        }
    }
    Choice m_choice;
};

// One transaction spans the whole set. It is committed even when parsing stops early, so entries
// stored before that point stay. A code from the parser replaces one set by an entry.
int importSet(const Choice& c, std::string_view set, bool oldFormat) {
    Importer importer(c);
    isam::IsamBeginTransaction();
    const int code = ParseBackupSet(set, oldFormat, [&](BackupEntry& e) { return importer.entry(e); });
    isam::IsamCommitTransaction();
    if (code != 0) SetTransferErrorCode(code);
    return code;
}

// Returns false just when the source cannot be read or copied to Temp. An archive that cannot be
// unpacked or holds no set gives true, and the error shows through code 1 or a box.
bool importZip(const Choice& c, const std::string& source) {
    UserDataState& ud = userDataState();
    const fs::path copy = temp("quarnv.zip");
    std::error_code ec;
    fs::create_directories(copy.parent_path(), ec);
    std::string bytes;
    if (!os::readWholeFile(os::mapPath(source), bytes) || !WriteBinaryFile(copy, bytes)) return false;
    zip::ZipReader zip;
    bool unpacked = zip.open(copy.string()) == zip::ZipResult::kOk;
    if (unpacked) {
        // Back to false so that an archive that opens but has no entry of the right name also
        // counts as not unpacked.
        unpacked = false;
        // Only the set itself is taken out of the archive.
        for (std::size_t i = 0; i < zip.entries().size(); ++i) {
            if (zip.entries()[i].name != kSetName) continue;
            std::string written;
            unpacked = zip.extractToFolder(i, copy.parent_path().string(), &written) == zip::ZipResult::kOk;
            break;
        }
    }
    if (!unpacked) {
        SetTransferErrorCode(1);
        return true;
    }
    std::string set;
    if (!os::readWholeFile(temp(kSetName), set)) {
        box("No data available !", "Mirrow backup", os::MessageIcon::Error);
        return true;
    }
    (void)importSet(c, set, ud.page.oldFormat);
    const BackupCounts& n = state().counts;
    // The box is left out for received data, where no operator started the import, and for a
    // single object.
    if (!c.singleObject && !ud.replay.stationDataBeingReceived) {
        char text[160];
        std::snprintf(text, sizeof text, "routes:%d tracks:%d symbols:%d lines:%d error:%d", n.routes, n.tracks,
                      n.symbols, n.lines, n.errors);
        box(text, "Transferred", os::MessageIcon::Information);
    }
    return true;
}

}  // namespace

// Saves or imports, as write says, using the target path in userDataState, which must be set
// before the call. False means nothing chosen, a closed database, a declined overwrite or a failed
// file step. True does not prove that every object was stored; the counts and the transfer error
// code tell more.
bool BackupUserData(bool moveToDeleted, bool write, bool displaySelection, bool markedRoutes, bool confirmOverwrite,
                    bool limitedArea, bool tracks, bool routes, bool symbols, bool lines, bool depths, bool singleObject) {
    (void)depths;
    State& s = state();
    std::error_code ec;
    // Files left by an earlier run go first, so an import can never pick up an old set from Temp.
    fs::remove(temp(kSetName), ec);
    fs::remove(temp("quarnv.zip"), ec);
    UserDataState& ud = userDataState();
    const std::string path = ud.paths.targetPath;
    bool zipMode = contains(path, ".zip") || contains(path, ".ZIP");
    const bool lstMode = contains(path, ".lst") || contains(path, ".LST");
    // Returns before the reset below, so the counts of the previous run stay readable.
    if (!tracks && !routes && !symbols && !lines) return false;
    ResetCopyAnswer();
    s.counts = BackupCounts{};
    s.localMismatch.clear();
    // A move always writes a zip, whatever the path ends with and whatever the caller passed for
    // write.
    if (moveToDeleted) {
        zipMode = true;
        write = true;
    }
    ObjectDatabase& db = objectDatabase();
    if (!db.IsOpen()) return false;
    const Choice c{moveToDeleted, displaySelection, markedRoutes, limitedArea, tracks, routes, symbols, lines, singleObject};
    bool result = true;
    if (write) {
        if (!zipMode) return false;
        if (confirmOverwrite && !moveToDeleted && fs::exists(os::mapPath(path), ec)) {
            const os::MessageBoxRequest q{usertext::OverwriteQuestion(), path, os::MessageIcon::Warning,
                                          os::MessageButtons::YesNo, false};
            if (os::showMessageBox(q) != os::MessageResult::Yes) return false;
        }
        result = backup(c, path);
    } else if (lstMode) {
        LstImportOptions o;
        o.tracks = tracks;
        o.routes = routes;
        o.symbols = symbols;
        o.lines = lines;
        o.singleObject = singleObject;
        const LstImportResult r = ImportLstFile(os::mapPath(path), o);
        s.counts.routes = r.routes;
        s.counts.tracks = r.tracks;
        s.counts.symbols = r.symbols;
        s.counts.lines = r.lines;
        s.counts.errors = r.dropped;
        const bool routing = userDataHost().WeatherRoutingImporting();
        // A damaged file (cut short, lines that cannot be read) is said beside the outcome, with a warning:
        // waypoints are missing.
        std::string cut = LstDamageText(r, path);
        // The limits text goes on its own line below the damage text, or stands alone if there is
        // no damage.
        if (const std::string limits = LstLimitsText(r); !limits.empty()) cut += (cut.empty() ? "" : "\n") + limits;
        const std::string cutPart = cut.empty() ? std::string() : "\n\n" + cut;
        const os::MessageIcon icon = cut.empty() ? os::MessageIcon::Information : os::MessageIcon::Warning;
        // One box at most: no route found for a single object, a route imported, or the damage
        // alone. A snapshot path skips the "imported" box because the undo has already asked the
        // operator.
        if (singleObject && r.routes == 0 && !routing) {
            box(usertext::NoRouteFound() + " '" + path + "'" + cutPart, "Import", icon);
        } else if (!routing && r.routes > 0 && !contains(path, "RouteSnapshot")) {
            // A routing reply is imported on a timer: its outcome goes to the message panel, never a box.
            box(usertext::RouteImported() + " '" + r.firstRouteName + "'" + cutPart, "Import", icon);
        } else if (!routing && !cut.empty()) {
            box(cut, "Import", icon);
        }
        // For a weather routing reply success means at least one route came in, so the caller can
        // tell an empty reply from a good one.
        if (routing) result = r.routes > 0;
    } else if (zipMode) {
        result = importZip(c, path);
        if (userDataHost().WeatherRoutingImporting()) result = s.counts.routes > 0;
    }
    // Serves one run: whoever imports an old-format set has to set the flag again before the next
    // call.
    ud.page.oldFormat = false;
    return result;
}

// Imports a set already in memory, with all four groups chosen and no zip or area test. Returns
// the parser's code; 0 also comes back when the database is closed, so LastBackupCounts tells
// whether anything was stored.
int ImportBackupSetBytes(std::string_view set, bool oldFormat) {
    if (!objectDatabase().IsOpen()) return 0;
    ResetCopyAnswer();
    state().counts = BackupCounts{};
    const Choice c{false, false, false, false, true, true, true, true, false};
    return importSet(c, set, oldFormat);
}

// Refers to the live counts: the next run changes them, so copy what must be kept.
const BackupCounts& LastBackupCounts() { return state().counts; }

// Packs routes only and hands the zip to the FTP client. With displaySelection it sends the edited
// route, marking it with type 27 on the way; otherwise it sends all routes already of that type.
// An address under 10 characters ends it before a file is made.
void SendTransferData(bool displaySelection) {
    UserDataHost& host = userDataHost();
    if (host.PartnerStationAddress().size() < 10) return;
    UserDataState& ud = userDataState();
    ud.paths.targetPath = os::mapPath("Temp\\TransferData.zip").string();
    ud.paths.pathBuffer = ud.paths.targetPath;
    if (!BackupUserData(false, true, displaySelection, true, false, false, false, true, false, false, false, false))
        return;
    (void)host.PrepareTransferFtpClient();
}

// Accepts data solely from the configured partner address. The two replay flags steer the import:
// they keep it free of result boxes, replace routes instead of adding them, and refuse a wrong
// check value.
bool ImportReceivedTransfer(const std::string& zipPath, const std::string& senderAddress) {
    UserDataHost& host = userDataHost();
    const std::string partner = host.PartnerStationAddress();
    if (partner.empty() || senderAddress != partner) return false;
    UserDataState& ud = userDataState();
    ud.replay.stationDataBeingReceived = true;
    ud.replay.sentByPartnerStation = true;
    ud.paths.targetPath = zipPath;
    const bool r = BackupUserData(false, false, false, false, false, false, true, true, true, true, false, false);
    // Reset straight after the call, or a later local import would be treated as received data.
    ud.replay.stationDataBeingReceived = false;
    ud.replay.sentByPartnerStation = false;
    return r;
}

void SaveRouteSnapshot(int routeChoice, std::string_view operation) {
    R_typ& route = routeChoice == 1 ? Route1() : (routeChoice == 2 ? Route2() : *EditedRoute());
    // An empty buffer or a route of one point makes no snapshot, and an earlier one stays in
    // place.
    if (route.id == 0 || route.count <= 1) return;
    try {
        const fs::path idFile = os::mapPath("Data\\RouteSnapshot.id");
        const fs::path lst = os::mapPath("Data\\RouteSnapshot.lst");
        // The .id file is the commit mark: it goes first and comes back last, so a crash or a failed write
        // in between leaves no pair (nothing to undo) instead of an old id beside a new route file.
        std::error_code ec;
        fs::remove(idFile, ec);
        userDataState().replay.snapshotExists = false;
        // If the old .id file cannot be removed, the route file is not touched, so the existing
        // pair still belongs together.
        if (ec && fs::exists(idFile)) return;
        if (!WriteBinaryFile(lst, RouteSentencesText(route, true))) return;
        os::IniFile ini(idFile);
        ini.writeString("RouteSnapshot", "route_num", std::to_string(route.id));
        // strnlen stops at the end of the array, so a name that fills it without a closing zero is
        // still read within bounds.
        const std::string name(route.name, strnlen(route.name, sizeof route.name));
        // A name containing "id: " is saved as empty, which makes UndoRouteOperation ask with the
        // route's id instead.
        ini.writeString("RouteSnapshot", "route_name", name.find("id: ") != std::string::npos ? std::string() : name);
        ini.writeString("RouteSnapshot", "route_operation", operation);
        ini.writeBool("RouteSnapshot", "route_restored", false);
        if (!ini.save()) return;
        userDataState().replay.snapshotExists = true;
    } catch (...) {
        // No snapshot: the undo finds nothing to restore.
    }
}

// present needs both files. A damaged .id file still gives present, but with id 0, and the undo
// then stops.
RouteSnapshotInfo ReadRouteSnapshot() {
    RouteSnapshotInfo info;
    const fs::path idFile = os::mapPath("Data\\RouteSnapshot.id");
    const fs::path lstFile = os::mapPath("Data\\RouteSnapshot.lst");
    std::error_code ec;
    if (!fs::exists(idFile, ec) || !fs::exists(lstFile, ec)) return info;
    info.present = true;
    try {
        os::IniFile ini(idFile);
        const std::string number = ini.readString("RouteSnapshot", "route_num", "0");
        std::uint32_t id = 0;
        const auto r = std::from_chars(number.data(), number.data() + number.size(), id);
        // The whole text must be a number: "123" gives 123, while "123x" or an empty text gives 0.
        info.id = (r.ec == std::errc() && r.ptr == number.data() + number.size()) ? id : 0;
        info.name = ini.readString("RouteSnapshot", "route_name", "");
        info.operation = ini.readString("RouteSnapshot", "route_operation", "");
        info.restored = ini.readBool("RouteSnapshot", "route_restored", false);
    } catch (...) {
        info.id = 0;
    }
    return info;
}

namespace {

// Waypoints the snapshot file holds (the "$PZQNP,9," sentences the import stores as points 1, 2, ...).
int SnapshotWaypointCount(const std::string& text) {
    int n = 0;
    // A sentence counts at the start of the text or right after a line feed, so the same
    // characters inside another line are not taken for a waypoint.
    for (std::size_t at = text.find("$PZQNP,9,"); at != std::string::npos; at = text.find("$PZQNP,9,", at + 1))
        if (at == 0 || text[at - 1] == '\n') ++n;
    // Capped like CountRoutePoints, because RestoreRouteSnapshot compares the two numbers for
    // equality.
    return std::min(n, kMaxRouteWaypoints);
}

}  // namespace

// Imports the snapshot as a new route, checks it and deletes the old one last, so a failure at any
// step leaves the old route stored. Returns the new id, or 0 with the reason in error.
std::uint32_t RestoreRouteSnapshot(std::uint32_t oldId, std::string& error) {
    const fs::path lstFile = os::mapPath("Data\\RouteSnapshot.lst");
    std::string text;
    if (!os::readWholeFile(lstFile, text)) {
        error = "The route snapshot could not be read.";
        return 0;
    }
    const int expected = SnapshotWaypointCount(text);
    if (text.find("$PZQNR,") == std::string::npos || expected < 2) {
        error = "The route snapshot holds no route.";
        return 0;
    }
    ObjectDatabase& db = objectDatabase();
    R_typ& edited = *EditedRoute();
    // Kept because the buffer is emptied before the import; a failed restore puts this id back.
    const std::uint32_t keptId = edited.id;
    // The import gives an empty edited buffer the stored id.
    ClearRouteBuffer(edited, false);
    UserDataState& ud = userDataState();
    ud.routes.routeChanged = true;
    ud.paths.targetPath = lstFile.string();
    (void)BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true);
    const std::uint32_t newId = edited.id;
    UserObjectRecord stored;
    // The new route must have its own id, be readable and hold every waypoint. If the file lists
    // 12 and 11 were stored, the restore is refused and the old route stays.
    const bool ok = newId != 0 && newId != oldId && db.ReadObject(kObjectRoute, newId, stored) &&
                    CountRoutePoints(newId) == expected;
    if (!ok) {
        // Anything half imported goes; the route that was stored stays as it was.
        if (newId != 0 && newId != oldId) db.DeleteUserObject(kObjectRoute, newId);
        edited.id = keptId;
        edited.reload = 0;
        error = "The route snapshot could not be restored; the stored route is kept.";
        return 0;
    }
    if (oldId != 0) db.DeleteUserObject(kObjectRoute, oldId);
    return newId;
}

bool MarkRouteSnapshotRestored() {
    try {
        os::IniFile ini(os::mapPath("Data\\RouteSnapshot.id"));
        ini.writeBool("RouteSnapshot", "route_restored", true);
        return ini.save();
    } catch (...) {
        return false;
    }
}

// Asks, restores the snapshot and marks it as restored. The mark is written last and its result is
// ignored, since the route is already back by then. The import leaves the new id in the edited
// buffer, which the final test relies on.
bool UndoRouteOperation() {
    const RouteSnapshotInfo info = ReadRouteSnapshot();
    if (!info.present) {
        box("No route snapshots have been made yet, there is nothing to undo.", "Orveld", os::MessageIcon::Information);
        return false;
    }
    if (info.id == 0) return false;
    std::string question = "Undo " + info.operation + " operation on the route ";
    question += info.name.empty() ? "with id '" + std::to_string(info.id) + "'" : "'" + info.name + "'";
    question += "?\nThe restored route will be selected.";
    const os::MessageBoxRequest q{question, "Undo route operation?", os::MessageIcon::Question, os::MessageButtons::YesNo,
                                  false};
    if (os::showMessageBox(q) != os::MessageResult::Yes) return false;
    std::string error;
    if (RestoreRouteSnapshot(info.id, error) == 0) {
        box(error, "Orveld", os::MessageIcon::Warning);
        return false;
    }
    (void)MarkRouteSnapshotRestored();
    userDataHost().RequestOverlayRedraw();
    return EditedRoute()->id != 0;
}

int TransferErrorCode() { return state().errorCode; }

void SetTransferErrorCode(int code) { state().errorCode = code; }

void ShowTransferError() {
    const int code = state().errorCode;
    if (code == 0) return;
    // Cleared before the box opens, so a tick that arrives while the box is still up does not show
    // the same error again.
    state().errorCode = 0;
    std::string caption = kSetName;
    std::string text;
    switch (code) {
    case 1: text = "Error un-zip !"; break;
    case 2: text = usertext::DataError(); break;
    case 3:
    case 5: text = "Error info-len !"; break;
    case 4:
        text = usertext::DataError();
        caption += " Indexlines";
        break;
    case 6: text = "CRC checksum error !"; break;
    case 7:
        text = usertext::RouteWarning();
        caption = "Warning Primary Route!";
        break;
    case 8:
        text = usertext::RouteWarning();
        caption = "Warning Secondary Route!";
        break;
    default: text = "Error " + std::to_string(code); break;
    }
    // Codes 1 to 6 mean that data was lost or refused and show as errors; 7 and 8 report a route
    // that did arrive, so they are warnings.
    box(text, caption, code > 6 ? os::MessageIcon::Warning : os::MessageIcon::Error);
}

const std::string& LastLocalCheckMismatch() { return state().localMismatch; }

// Drops the pending code, the counts and the mismatch name together, so one test does not see the
// results of another.
void resetUserDataBackupForTesting() { state() = State{}; }

}  // namespace orveld
