/*
 * Keeps the operator's objects, their points, their texts and the AIS data in four ISAM sets, and
 * puts the program's rules on top of the engine: id ranges, protected tracks, damaged files and
 * full disks. A point or text finds its object through the owner id at the front of its key, so
 * deleting or listing an object walks a key range until the owner changes. Calls share the records
 * from records(), the engine's current record and its last error, so the order of engine calls
 * matters. OpenUserDatabase must have run before records are read or written.
 */
#include "chartprogram/userobjects/ObjectDatabase.h"

#include "chartprogram/common/LanguageMessageHost.h"
#include "chartprogram/common/LanguageTexts.h"
#include "chartprogram/common/NavFormat.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/userobjects/ObjectPickState.h"
#include "chartprogram/userobjects/TrackRecordingState.h"
#include "platform/os/Clock.h"
#include "platform/os/IniFile.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include <unistd.h>

namespace orveld {
namespace {

using isam::Status;
namespace st = isam::status;

// Subtracted from a date value before scaling to seconds: 25570.5 is one and a half days past the
// epoch, so CurrentTimeSeconds gives 1.5 * 86400 = 129600.
constexpr double kUnixEpochDateValue = 25569.0;   // 1970-01-01 in days since 1899-12-30

void fatal(const char* caption, Status status) { ShowLanguageMessage(caption, status, kMessageFatal); }

// A database file that cannot be created or opened: the message names the folder and, where the folder
// itself is the cause (missing, not writable), the system's reason; the engine's number alone told a user
// nothing about a read-only program folder.
void fatal(const char* caption, Status status, const isam::SetDefinition& set) {
    // A set name without a folder part lies in the current folder, hence ".".
    const std::filesystem::path folder = set.name.has_parent_path() ? set.name.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::string reason;
    // The checks run from the most telling cause to the least. access() sets errno, so strerror
    // must read it before another call can change it; the engine's bare number is used when no
    // other cause fits.
    if (std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec)) reason = std::strerror(ENOTDIR);
    else if (::access(folder.c_str(), W_OK) != 0) reason = std::strerror(errno);
    else if (isam::IsamLastError().diskFull) reason = "the disk holding the folder is full";
    else reason = "the database engine reported error " + std::to_string(status);
    ShowLanguageMessage(caption, status, kMessageFatal,
                        "The database files in " + folder.string() + " cannot be created or opened: " + reason + ".");
}

// Id base of a kind code; false for codes that name no kind.
bool idBase(int kindCode, std::uint32_t routeBase, std::uint32_t& base) {
    // The bases are starting points, not limits: nothing here stops ids of one kind from running
    // into the range of the next. Routes take the caller's base, which differs between a single
    // station and replicated ones.
    switch (kindCode) {
    case kObjectTrack: base = 1000; return true;
    case kObjectRoute: base = routeBase; return true;
    case kObjectLineOrArea: base = 10000; return true;
    case kTargetTrackCode: base = kTargetTrackIdBase; return true;
    case kObjectSymbol: base = 20000; return true;
    case kObjectCircle: base = 30000; return true;
    case kObjectRectangle: base = 40000; return true;
    case kObjectMeasuredLine: base = 50000; return true;
    case kObjectLine: base = 100000; return true;
    case kObjectIndexLine: base = 200000; return true;
    default: return false;
    }
}

// Looks the id up without its kind, so an id held by an object of another kind counts as used too.
bool idInUse(std::uint32_t id) { return isam::IsamKeyPosition(kObjectIdIndex, ObjectIdKey(id)) != 0; }

// The value runs from behind the tag to the next CR or LF, or to the end of the text. A missing
// tag and a tag without a value both give an empty string.
std::string tagValue(const std::string& text, const char* tag) {
    const std::size_t at = text.find(tag);
    if (at == std::string::npos) return {};
    const std::size_t start = at + std::strlen(tag);
    const std::size_t end = text.find_first_of("\r\n", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A position of the line listing: FormatLatLon without its two inner blanks.
std::string listingPosition(std::int32_t value, bool longitude) {
    // The second erase counts in the already shortened text: its index 11 was index 12 before the
    // first blank went. The size checks matter because erase throws when the position lies behind
    // the end.
    char buffer[kLatLonTextSize];
    std::string s = FormatLatLon(value, buffer, longitude);
    if (s.size() > 4) s.erase(4, 1);
    if (s.size() > 11) s.erase(11, 1);
    return s;
}

// std::tm counts years from 1900 and months from 0, so March 2025 becomes 125 and 2. strftime
// takes the weekday name from tm_wday alone, so that field has to be filled as well.
std::string longDateAndTime(const os::SystemTime& t) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_wday = t.dayOfWeek;
    char text[80];
    std::strftime(text, sizeof text, "%A, %d %B %Y  %H:%M", &tm);
    return text;
}

// What the operator loses from view when a file of the object database is set aside.
const char* contentsOf(int dataFileNumber) {
    switch (dataFileNumber) {
    case kObjectsFile: return "the routes, tracks, lines and symbols";
    case kPointsFile: return "the points of the routes, tracks and lines";
    case kInfoFile: return "the texts of the objects and their points";
    case kAisFile: return "the recorded AIS data";
    default: return "the objects";
    }
}

}  // namespace

std::string DamagedDatabaseFileText(const std::filesystem::path& damaged, const std::filesystem::path& keptAs,
                                    int dataFileNumber) {
    const std::string name = damaged.filename().string();
    return "The object database file '" + damaged.string() + "' is damaged and cannot be opened.\n" +
           "It has been kept unchanged as '" + keptAs.string() + "'. An empty '" + name + "' takes its place, so " +
           contentsOf(dataFileNumber) + " stored in the damaged file are not shown.\n" +
           "Go on working: what is stored from now on is kept. To get back what the damaged file still holds, close "
           "the chart program and run the repair utility Skylde from the program folder: it finds the kept file itself "
           "and adds what can still be read from it to '" + name + "'. Leave the kept file where it is.";
}

// The text in `what` becomes the subject of "could not be saved", so callers pass a noun phrase
// such as "the new point".
std::string FullDiskText(const std::filesystem::path& folder, const char* what) {
    return "The disk holding the object database (" + folder.string() + ") is full: " + what +
           " could not be saved.\nWhat was stored before is kept. Free space on that disk: saving works again as soon "
           "as there is room, without a restart.";
}

// Standard error gets the text first, so the event is still reported when the log folder or file
// cannot be written.
void LogUserDatabaseEvent(const std::string& text) {
    std::fprintf(stderr, "Object database: %s\n", text.c_str());
    std::error_code ec;
    const std::filesystem::path folder = os::programFolder() / "Log";
    std::filesystem::create_directories(folder, ec);
    std::FILE* log = std::fopen((folder / kUserDatabaseLogName).c_str(), "ab");
    if (log == nullptr) return;
    const os::SystemTime t = os::clock().nowLocal();
    std::string line = text;
    // Message texts span several lines; turning the line feeds into blanks keeps one event on one
    // line of the log.
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::fprintf(log, "%04d-%02d-%02d %02d:%02d:%02d %s\r\n", t.year, t.month, t.day, t.hour, t.minute, t.second, line.c_str());
    std::fclose(log);
}

namespace {

ObjectDatabase& instance() {
    // Built at the first call, and its constructor goes through resetForTesting, which closes the
    // ISAM engine. The engine should therefore not be opened past this object before its first
    // use.
    static ObjectDatabase db;
    return db;
}

}  // namespace

std::int64_t CurrentTimeSeconds() {
    const double days = os::toDateValue(os::clock().nowUtc());
    // A day fraction held in a double seldom hits a whole second exactly, so the product is
    // rounded, not cut; cutting could give the second before.
    return std::llround((days - kUnixEpochDateValue) * 86400.0);
}

// Gives each station number a block of 10000 route ids. Station 7 becomes 50007 and starts at
// 500070000; station 60000 keeps its number and starts at 600000000. The product is formed in 64
// bits and capped, since from 429497 upwards it no longer fits in 32 bits.
std::uint32_t StationRouteIdBaseFor(std::uint32_t stationNumber) {
    const std::uint64_t n = stationNumber < 50000 ? std::uint64_t(stationNumber) + 50000 : stationNumber;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(n * 10000, 0xFFFFFFFFu));
}

std::uint32_t StationNumberFromAddress(const std::string& address) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    char tail = 0;
    if (std::sscanf(address.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 || c > 255 ||
        d > 255)
        return 0;
    return d;
}

ObjectDatabase::ObjectDatabase() { resetForTesting(); }

void ObjectDatabase::resetForTesting() {
    // The engine is closed before the set definitions are cleared, so no set stays open under
    // names this object no longer knows.
    isam::CloseISAM();
    m_sets = {};
    m_haveSets = false;
    m_fullDiskTold = false;
    m_records = std::make_unique<CurrentRecords>();
    m_shownTracks.fill(0);
    KeptTrackNoticePending = false;
    DeletedTrackCount = 0;
    StationRouteIdBase = kMinimumStationRouteIdBase;
    RouteReplicationActive = false;
    resetSelectionDialog = nullptr;
    now = [] { return CurrentTimeSeconds(); };
    // Both hooks are read at each use, so a changed setting acts on the next id, and a test can
    // put its own clock or unit in their place.
    unit3 = [] { return mainSettings().unit_3; };
}

ObjectDatabase::~ObjectDatabase() = default;

// Tells that the set names are known and the engine runs, not that each of the four sets opened.
bool ObjectDatabase::IsOpen() const { return m_haveSets && isam::IsamInitialised(); }

// Tries the mildest remedy first: open the set as it is, then rebuild its index from the data file
// and open again, and as the last step create an empty set. True means the set is open.
bool ObjectDatabase::openSet(const isam::SetDefinition& set, const char* createCaption, const char* openCaption,
                             bool checkMode) {
    Status status = isam::IsamOpenSet(set);
    if (status == st::kOk) {
        std::int64_t mode = 0;
        if (checkMode && (isam::IsamFileInfo(set.dataFileNumber, 3, mode) != st::kOk || mode != isam::kModeFixed))
            ShowLanguageMessage("db GetCtInfo ERROR", 301, kMessageFatal);
        return true;
    }
    status = isam::RebuildIFile(set);
    // Purged duplicates still leave a usable index, so this status counts as success here and in
    // RebuildUserDatabase.
    if (status == st::kOk || status == st::kDuplicatesPurged) {
        status = isam::IsamOpenSet(set);
        if (status != st::kOk) fatal(openCaption, status, set);
        return status == st::kOk;
    }
    return createInPlaceOf(set, createCaption);
}

bool ObjectDatabase::createInPlaceOf(const isam::SetDefinition& set, const char* caption) {
    std::filesystem::path setAside;
    const Status status = isam::IsamCreateSet(set, &setAside);
    // The engine fills `setAside` when it had to move an existing data file out of the way. The
    // operator is told before the status is looked at, so the message also comes when creating the
    // new set failed.
    if (!setAside.empty()) {
        // The operator's objects were in that file: never replace it without saying so.
        const std::string text = DamagedDatabaseFileText(isam::DataFilePath(set), setAside, set.dataFileNumber);
        LogUserDatabaseEvent(text);
        LanguageMessageHost& host = languageMessageHost();
        host.destroySplash();
        host.movePointerForMessage();
        os::MessageBoxRequest request;
        request.text = text;
        request.caption = "Object database damaged";
        request.icon = os::MessageIcon::Warning;
        request.buttons = os::MessageButtons::Ok;
        (void)os::showMessageBox(request);
    }
    if (status != st::kOk) fatal(caption, status, set);
    return status == st::kOk;
}

// Can be called again with other names: a running engine is closed before it is set up anew.
// Folders are made before the sets are opened, because a missing folder would make creating the
// files fail. A set that fails does not keep the following ones from being tried.
void ObjectDatabase::OpenUserDatabase(const DatabaseFileNames& names) {
    m_sets = userDatabaseSets(names);
    m_haveSets = true;
    m_shownTracks.fill(0);
    for (const isam::SetDefinition* s : {&m_sets.objects, &m_sets.points, &m_sets.info, &m_sets.ais}) {
        std::error_code ec;
        if (s->name.has_parent_path()) std::filesystem::create_directories(s->name.parent_path(), ec);
    }
    if (isam::IsamInitialised()) isam::CloseISAM();
    const Status status = isam::InitISAM(18, 20, 8);
    if (status != st::kOk) fatal("db InitISAM ERROR", status);
    openSet(m_sets.objects, "db CreateId ERROR", "db OpenId ERROR", true);
    openSet(m_sets.points, "db CreatePoint ERROR", "db OpenPoint ERROR", false);
    openSet(m_sets.info, "db CreateInfo ERROR", "db OpenInfo ERROR", false);
    openSet(m_sets.ais, "db CreateAis", "db OpenAis", false);
    // Runs last, when the new sets are in place; the hook is empty unless someone has set it.
    if (resetSelectionDialog) resetSelectionDialog();
}

void ObjectDatabase::RebuildUserDatabase() {
    if (!IsOpen()) return;
    struct Step {
        const isam::SetDefinition& set;
        const char* close;
        const char* rebuild;
        const char* open;
    } steps[] = {
        {m_sets.objects, "db CloseId", "db RebuildId", "db OpenId"},
        {m_sets.points, "db ClosePoint", "db RebuildPoint", "db OpenPoint"},
        {m_sets.info, "db CloseInfo", "db RebuildInfo", "db OpenInfo"},
    };
    // Each set goes through close, rebuild and open on its own, so trouble with one leaves the
    // others to be handled. The AIS set takes no part and stays as it is.
    for (const Step& s : steps) {
        Status status = isam::IsamCloseSet(s.set);
        if (status != st::kOk) fatal(s.close, status);
        // The old index file stays until its new one is whole: the rebuild replaces it only then.
        status = isam::RebuildIFile(s.set);
        // Asked before the test for a damaged file: a rebuild that failed for want of room must
        // not lead to the data file being set aside. The old index is still there, so the set can
        // simply be opened again.
        if (status != st::kOk && status != st::kDuplicatesPurged && isam::IsamLastError().diskFull) {
            // No room for a new index is no sign of damage: the set goes on as it was.
            (void)ReportFullDisk("the rebuilt index of the object database");
            (void)isam::IsamOpenSet(s.set);
            continue;
        }
        // The file number tells the data file from its index files; a failure to open one of those
        // is no reason to replace the data.
        if (status == st::kCannotOpen && isam::IsamLastError().fileNumber == s.set.dataFileNumber) {
            // A damaged data file (found 2026-12: one bad page ended the program here): kept aside and told, an
            // empty set in its place, and the program goes on.
            createInPlaceOf(s.set, s.rebuild);
            continue;
        }
        if (status != st::kOk && status != st::kDuplicatesPurged) {
            fatal(s.rebuild, status);
            continue;
        }
        status = isam::IsamOpenSet(s.set);
        if (status != st::kOk) fatal(s.open, status);
    }
}

void ObjectDatabase::CloseUserDatabase() {
    isam::CloseISAM();
    m_haveSets = false;
}

std::uint32_t ObjectDatabase::runningTrackId() const {
    return static_cast<std::uint32_t>(settingsImage().get(TrackRecordingFields::running_track_id));
}

// Gives the first free id above the kind's base: with tracks 1001 and 1002 stored, the next is
// 1003. Returns 0 for an unknown kind code or when the 32-bit range is used up. The id is not
// reserved, so the caller must store its object before asking for another.
std::uint32_t ObjectDatabase::AllocateObjectId(int kindCode) {
    const std::uint32_t routeBase = (RouteReplicationActive || (unit3 && unit3())) ? StationRouteIdBase : 0;
    std::uint32_t base = 0;
    if (!idBase(kindCode, routeBase, base)) return 0;
    std::uint32_t id = base;
    // While a damaged object file waits for its salvage, the points and texts without an object are its
    // objects': an id that has any is passed over rather than cleared, so that the salvage finds them.
    const bool keepLeftovers = ObjectFileKeptAside();
    auto taken = [&](std::uint32_t candidate) { return idInUse(candidate) || (keepLeftovers && holdsRecordsOf(candidate)); };
    if (kindCode == kObjectLine) {
        static std::mt19937 random{std::random_device{}()};
        do {
            // Steps of 1 to 100 make the first try fall between 100001 and 100100. The check
            // before the addition keeps the id from wrapping round to small numbers.
            const std::uint32_t step = 1 + random() % 100;
            if (id > 0xFFFFFFFFu - step) return 0;
            id += step;
        } while (taken(id));
    } else {
        do {
            if (id == 0xFFFFFFFFu) return 0;
            ++id;
        } while (taken(id));
    }
    // Without this the new object would take over points and texts an earlier one left under the
    // same id. Passing the route kind makes the call clear index lines that name the id as their
    // route, too.
    if (!keepLeftovers) DeleteUserObject(kObjectRoute, id);   // leftovers under an unused id
    return id;
}

bool ObjectDatabase::ObjectFileKeptAside() const {
    return m_haveSets && !isam::KeptDamagedFiles(isam::DataFilePath(m_sets.objects)).empty();
}

// The search returns the first record at or behind the key, which may belong to the next higher
// id, so the owner has to be compared as well.
bool ObjectDatabase::holdsRecordsOf(std::uint32_t id) {
    UserPointRecord point;
    UserInfoRecord info;
    return (isam::IsamFirstAtOrAfter(kPointIndex, PointKey(id, 0), point.bytes) == st::kOk && point.owner() == id) ||
           (isam::IsamFirstAtOrAfter(kInfoIndex, InfoKey(id, 0), info.bytes) == st::kOk && info.owner() == id);
}

int ObjectDatabase::AllocateExtraPointNumber(std::uint32_t objectId) {
    // Extra points use the numbers 501 to 549, behind a route's waypoints. The lowest free one is
    // taken, so a gap left by a deletion is filled again; with all 49 in use the result is -1.
    int n = 501;
    while (n <= 549 && isam::IsamKeyPosition(kPointIndex, PointKey(objectId, std::uint16_t(n))) != 0) ++n;
    return n <= 549 ? n : -1;
}

// Stores records().point under its own owner and sequence. The result tells whether the point was
// new (true) or replaced a stored one (false), not whether the write went through.
bool ObjectDatabase::SavePointRecord() {
    UserPointRecord& point = records().point;
    UserPointRecord existing;
    // Reads into a separate record so that the caller's new values survive; the read also makes
    // the stored point the current record, which the rewrite then replaces.
    if (isam::IsamReadByKey(kPointIndex, PointKey(point.owner(), point.sequence()), existing.bytes) == st::kOk) {
        if (isam::IsamRewriteRecord(kPointsFile, point.bytes) == st::kOk) NoteWriteSaved();
        else (void)ReportFullDisk("the changed point");
        return false;
    }
    const Status status = isam::IsamAddRecord(kPointsFile, point.bytes);
    if (status == st::kOk) {
        NoteWriteSaved();
    } else if (!ReportFullDisk("the new point")) {
        ShowLanguageMessage("SavePoint ERROR, Database will be rebuilt!", status, kMessageWarning);
        RebuildUserDatabase();
    }
    return true;
}

// Call it straight after the failed engine call, since it judges by the engine's last error, which
// a later call may change. True means the disk was full and the failure has been dealt with, so
// the caller skips its own error handling; false leaves the failure to the caller.
bool ObjectDatabase::ReportFullDisk(const char* what) {
    if (!isam::IsamLastError().diskFull) return false;
    const std::filesystem::path folder = m_sets.points.name.has_parent_path() ? m_sets.points.name.parent_path()
                                                                               : std::filesystem::path(".");
    const std::string text = FullDiskText(folder, what);
    // Written to the standard error always (the log file itself may find no room).
    LogUserDatabaseEvent(text);
    if (m_fullDiskTold) return true;   // told once until a write goes through again: a recording track writes often
    m_fullDiskTold = true;
    LanguageMessageHost& host = languageMessageHost();
    host.movePointerForMessage();
    os::MessageBoxRequest request;
    request.text = text;
    request.caption = kFullDiskCaption;
    request.icon = os::MessageIcon::Warning;
    request.buttons = os::MessageButtons::Ok;
    (void)os::showMessageBox(request);
    return true;
}

// Belongs behind a successful write. It ends the silence that followed the first full-disk
// message, so the next shortage brings up the message box again.
void ObjectDatabase::NoteWriteSaved() {
    if (!m_fullDiskTold) return;
    m_fullDiskTold = false;
    LogUserDatabaseEvent("Saving works again: the disk has room.");
}

void ObjectDatabase::showKeptTrackNotice() {
    languageMessageHost().movePointerForMessage();
    // The language switch's text when it has run; before that the language file's.
    std::string text = LanguageText("AuxText", "22");
    // The default "!" keeps the box from being blank when the language file has no such entry.
    if (text.empty()) text = os::IniFile(languageMessageFile()).readString("AuxText", "22", "!");
    os::showMessageBox(text, "Info !", os::MessageIcon::Warning);
}

// Removes an object with its points and texts, and for a route also the index lines that name it.
// It may leave the object in place without a result to say so: the running track and recent tracks
// are kept. Points and texts go even when no object record exists, which AllocateObjectId relies
// on.
void ObjectDatabase::DeleteUserObject(int kind, std::uint32_t id) {
    // The kind is a 16-bit field of the key; a larger value would be cut and could match another
    // kind.
    if (kind < 0 || kind > 0xFFFF) return;
    const std::uint16_t k = static_cast<std::uint16_t>(kind);
    // The track being recorded is never deleted while its objects record exists.
    const std::uint32_t running = runningTrackId();
    if (running != 0 && id == running &&
        isam::IsamKeyPosition(kObjectKindIdIndex, ObjectKey(kObjectTrack, running)) != 0)
        return;

    UserObjectRecord found;
    // Besides fetching the fields, this read makes the object the current record, which is the one
    // deleted below.
    const bool exists = isam::IsamReadByKey(kObjectKindIdIndex, ObjectKey(k, id), found.bytes) == st::kOk;
    // A track is kept while it is younger than kKeptTrackAgeSeconds, has a length above 1 and is
    // not of type 3. The 64-bit difference lets a creation time ahead of the clock count as young:
    // 990 - 1000 gives -10, not a huge unsigned number.
    if (exists && k == kObjectTrack && found.type() != 3 &&
        std::int64_t(now()) - std::int64_t(found.creationTime()) < kKeptTrackAgeSeconds && found.length() > 1) {
        if (KeptTrackNoticePending && found.pointCount() > 1) {
            // Cleared before the box appears, so a run over many tracks shows the notice once.
            KeptTrackNoticePending = false;
            showKeptTrackNotice();
        }
        // The kept track is taken out of the count of deleted ones; the test stops the count at
        // zero.
        if (DeletedTrackCount > 0) --DeletedTrackCount;
        return;
    }

    // One commit for the whole object.
    isam::IsamBeginTransaction();
    if (exists) (void)isam::IsamDeleteRecord(kObjectsFile);
    UserPointRecord point;
    // Starts at sequence 0, the lowest key the id can have, and ends at the first record of
    // another owner.
    for (Status s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(id, 0), point.bytes);
         s == st::kOk && point.owner() == id; s = isam::IsamNextRecord(kPointIndex, point.bytes))
        (void)isam::IsamDeleteRecord(kPointsFile);
    // The fixed part is enough to know the owner, so the long texts are not read. Bytes 2 to 5
    // hold the id, lowest byte first: E9 03 00 00 is 233 + 3 * 256 = 1001. The cast before the
    // shift by 24 keeps a high byte of 128 or more from landing in the sign bit of an int.
    std::array<std::uint8_t, kInfoFixedPart> info{};
    for (Status s = isam::IsamFirstAtOrAfter(kInfoIndex, InfoKey(id, 0), info);
         s == st::kOk && std::uint32_t(info[2] | info[3] << 8 | info[4] << 16 | std::uint32_t(info[5]) << 24) == id;
         s = isam::IsamNextRecord(kInfoIndex, info))
        (void)isam::IsamDeleteVarRecord(kInfoFile);
    // Index lines are separate objects with ids of their own, so they are found by going through
    // all records of that kind and comparing the owning route.
    if (k == kObjectRoute) {
        UserObjectRecord line;
        for (Status s = isam::IsamFirstAtOrAfter(kObjectKindIdIndex, ObjectKey(kObjectIndexLine, 0), line.bytes);
             s == st::kOk && line.kind() == kObjectIndexLine; s = isam::IsamNextRecord(kObjectKindIdIndex, line.bytes))
            if (line.owningRouteId() == id) (void)isam::IsamDeleteRecord(kObjectsFile);
    }
    isam::IsamCommitTransaction();
}

// Finds the record by its fixed part, asks for its stored length and then reads it again in full,
// capped at kInfoTextLimit. It fills the shared records().info on the way; `text` is left alone
// when the record cannot be read.
bool ObjectDatabase::ReadInfo(std::uint32_t owner, std::uint16_t sequence, std::string& text) {
    std::array<std::uint8_t, kInfoFixedPart> fixed{};
    if (isam::IsamReadByKey(kInfoIndex, InfoKey(owner, sequence), fixed) != st::kOk) return false;
    UserInfoRecord& info = records().info;
    const std::size_t length = std::min<std::size_t>(std::size_t(std::max(0, isam::IsamVarLength(kInfoFile))),
                                                     std::size_t(kInfoTextLimit));
    std::size_t copied = 0;
    if (isam::IsamRereadVar(kInfoFile, std::span<std::uint8_t>(info.bytes.data(), length), &copied) != st::kOk)
        return false;
    info.length = copied;
    text = info.infoText();
    return true;
}

bool ObjectDatabase::WriteInfo(std::uint32_t owner, std::uint16_t sequence, std::string_view text) {
    UserInfoRecord& info = records().info;
    // The shared record is cleared before the text is copied in, so `text` must not be a view into
    // records().info.
    info.clear();
    info.setOwner(owner);
    info.setSequence(sequence);
    info.setInfoText(text);
    std::array<std::uint8_t, kInfoFixedPart> fixed{};
    // Decides between replacing and adding, and makes the found record the current one for the
    // rewrite.
    if (isam::IsamReadByKey(kInfoIndex, InfoKey(owner, sequence), fixed) == st::kOk)
        return isam::IsamRewriteVarRecord(kInfoFile, info.stored()) == st::kOk;
    return isam::IsamAddVarRecord(kInfoFile, info.stored()) == st::kOk;
}

// The tags stand in the route's text number 1, one to a line: "{FR}Kiel", CR LF, "{TO}Oslo" gives
// from "Kiel" and to "Oslo". Tags that are absent come back empty; without the text itself the
// result is false.
bool ObjectDatabase::ReadObjectInfo(std::uint32_t routeId, ObjectInfoTags& tags) {
    std::string text;
    if (!ReadInfo(routeId, 1, text)) return false;
    tags.from = tagValue(text, "{FR}");
    tags.to = tagValue(text, "{TO}");
    tags.owner = tagValue(text, "{OW}");
    tags.tag = tagValue(text, "{TG}");
    tags.serviceRouteId = tagValue(text, "{SW}");
    return true;
}

bool ObjectDatabase::ReadObjectInfo(std::uint32_t routeId, std::string& from, std::string& to, std::string& owner,
                                    std::string& tag, std::string& serviceRouteId) {
    ObjectInfoTags tags;
    // On failure the caller's five strings keep what they held.
    if (!ReadObjectInfo(routeId, tags)) return false;
    from = tags.from;
    to = tags.to;
    owner = tags.owner;
    tag = tags.tag;
    serviceRouteId = tags.serviceRouteId;
    return true;
}

void ObjectDatabase::AddShownTrack(std::uint32_t id) {
    for (std::uint32_t& entry : m_shownTracks) {
        if (entry == 0) {
            entry = id;
            return;
        }
    }
    // With no slot free the newest track replaces the one in the last slot; the earlier entries
    // stay. An id that is already listed is not looked for and takes a second slot.
    m_shownTracks.back() = id;
}

bool ObjectDatabase::IsShownTrack(std::uint32_t id) const {
    if (id == 0) return false;
    if (id == runningTrackId()) return true;
    for (std::uint32_t entry : m_shownTracks) {
        // Slots are filled from the front, so the first zero ends the list. Code that takes an
        // entry out must close the gap, or the tracks behind it are no longer found.
        if (entry == 0) return false;
        if (entry == id) return true;
    }
    return false;
}

void ObjectDatabase::WriteLineListing() {
    const std::uint32_t line = objectPickState().SelectedLineId;
    if (line == 0) return;
    std::string out = longDateAndTime(os::clock().nowLocal());
    out += "\n\nWP    Lat.          Lon.\n";
    UserPointRecord point;
    // The listing begins with point number 1; a record under number 0 is passed over.
    for (Status s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(line, 1), point.bytes);
         s == st::kOk && point.owner() == line; s = isam::IsamNextRecord(kPointIndex, point.bytes)) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d: ", int(point.sequence()));
        out += number;
        out += listingPosition(point.latitude(), false);
        out += "  ";
        out += listingPosition(point.longitude(), true);
        out += "\n";
    }
    const auto file = os::mapPath("log\\line.txt");
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    (void)os::writeFileAtomically(file, out);
}

// Two objects of a kind cannot share their first position, so a clash moves the new one east by
// one unit until it fits. 100000 steps of 1/600000 degree are at most 10 minutes of longitude. The
// shift stays in `record`, so the caller sees the position as stored; other errors are returned at
// once.
isam::Status ObjectDatabase::AddObjectRecordStepping(UserObjectRecord& record) {
    Status status = isam::IsamAddRecord(kObjectsFile, record.bytes);
    // Only a first position taken by another object of the kind is cured by a step east.
    for (int tries = 0; status == st::kDuplicateKey && isam::IsamLastError().fileNumber == kObjectPositionIndex &&
                        tries < 100000;
         ++tries) {
        record.setFirstLongitude(record.firstLongitude() + 1);
        status = isam::IsamAddRecord(kObjectsFile, record.bytes);
    }
    return status;
}

bool ObjectDatabase::ReadObject(std::uint16_t kind, std::uint32_t id, UserObjectRecord& out) {
    // Read into a local record first, so that `out` is unchanged when the object does not exist.
    UserObjectRecord found;
    if (isam::IsamReadByKey(kObjectKindIdIndex, ObjectKey(kind, id), found.bytes) != st::kOk) return false;
    out = found;
    return true;
}

ObjectDatabase& objectDatabase() { return instance(); }

void resetObjectDatabaseForTesting() { instance().resetForTesting(); }

}  // namespace orveld
