/*
 * Implements the repair steps for the user database: rebuilding or compacting a set, moving index
 * files aside and back, salvaging damaged data files, returning kept records to Data_A, and
 * checking objects against their points and texts. A path's set is found from its file name, and
 * the resulting definition goes to the process-wide ISAM engine, so StartIsamEngine comes before
 * the engine work and StopIsamEngine after it. SetIndexFilesAside fills a list that
 * KeepOrRestoreIndexFile and RestoreIndexFiles empty again. CheckUserDataConsistency opens the
 * three Data_A sets and measures each track, route and line through MeasureRouteLength. Failures
 * come back as false with a text in `error`.
 */
#include "repair/Datarepairutils.h"

#include "chartprogram/common/UserObjectRecords.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/TrackRecordingState.h"
#include "chartprogram/userobjects/UserDatabaseSets.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"
#include "repair/RepairFileSets.h"
#include "repair/RepairLog.h"
#include "repair/detail/Format.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace orveld::repair {

namespace fs = std::filesystem;
using detail::Format;
namespace st = isam::status;

namespace {

// The lower-case copy of an ASCII text.
std::string lowered(std::string_view text) {
    std::string out(text);
    // Only the bytes A to Z change and the length stays the same, so an offset found in the copy
    // is valid in the original text; withoutDat erases by such an offset.
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Route points numbered above this are the route's critical points.
constexpr std::uint16_t kLastWaypointNumber = 500;

// None means that the path names no set known here; callers turn it into the "not yet implemented"
// message.
enum class SetKind { Point, Ais, Objects, Info, Seadpt, None };

// The set of a .dat path: the first of the names the path contains, compared without case ("aisinfo.dat"
// before "info.dat", which it contains).
SetKind setOfPath(const fs::path& dataFile) {
    const std::string path = lowered(dataFile.string());
    static constexpr std::pair<const char*, SetKind> kNames[] = {
        {"point.dat", SetKind::Point}, {"aisinfo.dat", SetKind::Ais},   {"id.dat", SetKind::Objects},
        {"info.dat", SetKind::Info},   {"seadpt.dat", SetKind::Seadpt},
    };
    // The table's order decides, not the position in the path: ".../AISINFO.DAT" is lowered and
    // meets "aisinfo.dat" before the shorter "info.dat" is tried.
    for (const auto& [name, kind] : kNames)
        if (path.find(name) != std::string::npos) return kind;
    return SetKind::None;
}

// The path with every ".dat" taken out, whatever its letter case.
fs::path withoutDat(const fs::path& dataFile) {
    std::string path = dataFile.string();
    // The text is lowered afresh on each pass because the erase has shifted the offsets. Each pass
    // shortens the path by four characters, so the loop ends. Example: "Data_A/Point.DAT" becomes
    // "Data_A/Point", with the case of the rest kept.
    for (std::size_t at = lowered(path).find(".dat"); at != std::string::npos; at = lowered(path).find(".dat"))
        path.erase(at, 4);
    return path;
}

// The definition of a .dat path's set (by the first set name it contains); false when none.
bool definitionOf(const fs::path& dataFile, isam::SetDefinition& definition) {
    const fs::path name = withoutDat(dataFile);
    // The set is chosen from the full path with its extension, since the names searched for
    // include ".dat"; the definition then gets the path without it.
    switch (setOfPath(dataFile)) {
    case SetKind::Point: definition = PointSetAt(name); return true;
    case SetKind::Ais: definition = AisSetAt(name); return true;
    case SetKind::Objects: definition = ObjectSetAt(name); return true;
    case SetKind::Info: definition = InfoSetAt(name); return true;
    case SetKind::Seadpt: definition = SeadptSetAt(name); return true;
    case SetKind::None: return false;
    }
    return false;
}

// Shared body of RebuildIsamFile and CompactIsamFile; `compact` picks the engine call and the name
// used in messages. The result must be judged by the return value and not by `error`: purged
// duplicates return true together with a text.
bool rebuildOrCompact(const fs::path& dataFile, const isam::RebuildCallback& callback, int step, std::string& error,
                      bool compact) {
    error.clear();
    const char* call = compact ? "CompactIFile" : "RebuildIFile";
    if (dataFile.empty()) {
        error = "No path specified.";
        return false;
    }
    if (!callback) {
        error = "No callback method specified.";
        return false;
    }
    // Checked before the callback is registered, so an unknown file name leaves the engine
    // untouched.
    isam::SetDefinition definition;
    if (!definitionOf(dataFile, definition)) {
        error = Format("Repair support for '%s' not yet implemented.", dataFile.filename().string().c_str());
        return false;
    }
    isam::SetCallbackOnRebuild(callback, step);
    const isam::Status status = compact ? isam::CompactIFile(definition) : isam::RebuildIFile(definition);
    // The callback reports on this call only.
    isam::SetCallbackOnRebuild(nullptr, 0);
    switch (status) {
    case st::kOk: return true;
    // A success that still has something to tell: the set is usable, and the text lets the caller
    // report that records were removed.
    case st::kDuplicatesPurged: error = "Duplicate records successfully purged."; return true;
    case st::kCannotOpen: {
        // The engine's last error holds the number of the file that failed. If it is the set's
        // data file number the message names the .dat, otherwise the .idx.
        const bool dataFailed = isam::IsamLastError().fileNumber == definition.dataFileNumber;
        error = Format("%s could not open '%s.%s' (%d).", call, definition.name.filename().string().c_str(),
                       dataFailed ? "dat" : "idx", int(status));
        return false;
    }
    default: error = Format("%s ERROR (%d).", call, int(status)); return false;
    }
}

// Walks an index from its first record and counts the records whose owner (bytes 2-5) has no object.
int countOrphans(int index) {
    // Returns -1 when the file cannot be read, which callers must keep apart from 0 for no
    // orphans. The object set has to be open as well, because owners are looked up in its id
    // index.
    UserInfoRecord buffer;   // room for a point record and an info record's fixed part
    isam::Status status = isam::FirstRecord(index, buffer.bytes);
    if (status == st::kNotFound) return 0;   // an empty file has no orphans
    if (status != st::kOk) {
        // The engine does not step over a record it cannot read: one more try from the current record,
        // then nothing of the file can be read.
        if (status == st::kNoCurrentRecord) return -1;
        status = isam::IsamNextRecord(index, buffer.bytes);
        if (status != st::kOk) return -1;
    }
    int orphans = 0;
    std::uint32_t previousOwner = 0;
    bool orphan = false;
    do {
        const std::uint32_t owner = buffer.owner();
        // Records of one owner follow each other in the index, so the object is looked up once per
        // run of equal owners. Owners 7, 7, 7, 9 cost two lookups; if 7 has no object, three
        // orphans are counted.
        if (owner != previousOwner) {
            previousOwner = owner;
            orphan = isam::IsamKeyPosition(kObjectIdIndex, ObjectIdKey(owner)) == 0;
        }
        if (orphan) ++orphans;
    } while (isam::IsamNextRecord(index, buffer.bytes) == st::kOk);
    return orphans;
}

// Kind first, then id: kind 2 with id 15 gives "id#2-15". The id is printed as a signed number, so
// 0xFFFFFFFF shows as -1.
std::string objectText(const UserObjectRecord& o) {
    return Format("id#%d-%d", int(o.kind()), std::int32_t(o.id()));
}

}  // namespace

// Resolves a relative path one component at a time, matching each against the disk without regard
// to case, and accepts both separators. "Data_A\point.idx" finds "data_a/POINT.IDX" on a file
// system that tells cases apart. The result need not exist, so callers test for it themselves.
fs::path UserDataPath(const fs::path& folder, std::string_view relative) {
    fs::path result = folder;
    bool found = true;
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = relative.size();
        const std::string_view part = relative.substr(start, end - start);
        if (!part.empty()) {
            // Once a component is missing, the ones below it cannot be looked up, so they are
            // appended as written. With "data_a" present but no point file, the result is
            // "data_a/point.idx".
            fs::path entry = found ? os::findEntryNoCase(result, part) : fs::path();
            if (entry.empty()) {
                found = false;
                result /= std::string(part);
            } else {
                result = std::move(entry);
            }
        }
        // Steps over the separator. After the last component `start` is one past the end, which
        // ends the loop; doubled separators give empty parts, which are skipped.
        start = end + 1;
    }
    return result;
}

// The result ends in a slash, so a file name can be appended directly; a slash already there is
// not doubled, and an empty folder gives "/".
std::string FolderText(const fs::path& folder) {
    std::string text = folder.string();
    if (text.empty() || text.back() != '/') text += '/';
    return text;
}

// The index files of the object database and the AIS store: where each lies and the name a message gives it.
constexpr std::pair<const char*, const char*> kIndexFiles[] = {
    {"Data_A\\point.idx", "point.idx"}, {"Data_A\\id.idx", "id.idx"},       {"Data_A\\info.idx", "info.idx"},
    {"Data_A\\seadpt.idx", "seadpt.idx"}, {"Replay\\aisinfo.idx", "aisinfo.idx"},
};

// Stops at the first index that cannot be deleted; those before it in the table are gone by then.
// An index that does not exist is not an error. Unlike SetIndexFilesAside, nothing is left to
// restore from.
bool RemoveIndexFiles(const fs::path& folder, std::string& error) {
    error.clear();
    for (const auto& [relative, name] : kIndexFiles) {
        const fs::path file = UserDataPath(folder, relative);
        std::error_code ec;
        // symlink_status looks at the entry itself, so a link whose target is missing still counts
        // as present and is handled, not passed over.
        if (!fs::exists(fs::symlink_status(file, ec))) continue;
        if (!isam::RemoveSetFile(file)) {
            error = std::string("Failed to delete ") + name;
            return false;
        }
    }
    return true;
}

namespace {

// The empty suffix stands for the file itself and comes first. In SQLite the -wal file can hold
// committed changes that are not yet in the main file, so moving a database without it could lose
// them.
constexpr const char* kSideSuffixes[] = {"", "-wal", "-shm", "-journal"};

// Appends to the file name with no separator: "point.idx" and "-wal" give "point.idx-wal", where
// the / operator would give a path inside a folder.
fs::path plus(const fs::path& base, const char* suffix) {
    fs::path p = base;
    p += suffix;
    return p;
}

// Moves a set file with its side files; false when one of them could not be moved, with the system's reason
// for the first that failed in `why`.
bool moveSetFile(const fs::path& from, const fs::path& to, std::string* why = nullptr) {
    // A failure does not end the loop: the remaining side files are still tried, and the first
    // reason is the one kept. After false the set may be split between both names, which is why
    // SetIndexFilesAside then moves the parts back.
    bool moved = true;
    for (const char* suffix : kSideSuffixes) {
        std::error_code ec;
        const fs::path source = plus(from, suffix);
        if (!fs::exists(fs::symlink_status(source, ec))) continue;
        fs::rename(source, plus(to, suffix), ec);
        if (ec && moved && why) *why = ec.message();
        if (ec) moved = false;
    }
    return moved;
}

// Restores one index. The removal comes first so that side files of the new index do not stay
// beside the old one, where SQLite would take them as belonging to it.
void putBack(const KeptIndexFile& k) {
    (void)isam::RemoveSetFile(k.index);   // whatever a failed rebuild left
    (void)moveSetFile(k.kept, k.index);
}

}  // namespace

// Renames each existing index to a name ending in ".$$$" and lists it in `kept`. On failure the
// index at fault is moved back here, but those already listed stay aside: the caller still has to
// hand `kept` to RestoreIndexFiles.
bool SetIndexFilesAside(const fs::path& folder, std::vector<KeptIndexFile>& kept, std::string& error) {
    error.clear();
    for (const auto& [relative, name] : kIndexFiles) {
        const fs::path file = UserDataPath(folder, relative);
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(file, ec))) continue;
        // Example: "point.idx" is kept as "point.idx.$$$". A leftover under that name from an
        // earlier run is removed first, so its side files cannot mix with the ones moved now.
        const KeptIndexFile k{file, plus(file, ".$$$")};
        (void)isam::RemoveSetFile(k.kept);
        // Only a file is an index: anything else in its place stops the run as an index that stays would.
        // The reason is named: a read-only Data_A and a file in use need different help.
        std::string why = "it is not a file";
        // The type test comes first, so `why` keeps its preset text when the entry is a folder,
        // for example; moveSetFile replaces that text with the system's reason when a rename
        // fails.
        if (!fs::is_regular_file(file, ec) || !moveSetFile(k.index, k.kept, &why)) {
            (void)moveSetFile(k.kept, k.index);
            error = std::string("Failed to delete ") + name + ": " + why;
            return false;
        }
        // Listed only after the complete move, so that restoring does not remove an index for
        // which there is no kept copy.
        kept.push_back(k);
    }
    return true;
}

// Settles the kept index that belongs to one data file: deleted after a successful rebuild, put
// back otherwise. A data file with no entry in the list changes nothing, so a second call for the
// same file is harmless.
void KeepOrRestoreIndexFile(std::vector<KeptIndexFile>& kept, const fs::path& dataFile, bool rebuilt) {
    fs::path index = dataFile;
    index.replace_extension(".idx");
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        // Folder and stem must both match: "Data_A/point.dat" finds "Data_A/point.idx". The
        // extension is left out of the comparison, so an index whose extension is written ".IDX"
        // is found too.
        if (it->index.parent_path() != index.parent_path() || it->index.stem() != index.stem()) continue;
        if (rebuilt) (void)isam::RemoveSetFile(it->kept);
        else putBack(*it);
        // The erase makes the iterator invalid, so the function returns at once and does not go on
        // with the loop.
        kept.erase(it);
        return;
    }
}

// Puts back what KeepOrRestoreIndexFile has not settled yet. The list is emptied afterwards, so a
// repeated call does not remove the restored files.
void RestoreIndexFiles(std::vector<KeptIndexFile>& kept) {
    for (const KeptIndexFile& k : kept) putBack(k);
    kept.clear();
}

// The return value follows from `error`: true exactly when no text was set, which is why the text
// is cleared first.
bool StartIsamEngine(std::string& error) {
    error.clear();
    const isam::Status status = isam::InitISAM(kRepairEngineBuffers, kRepairEngineFiles, kRepairEngineSectors);
    if (status != st::kOk) error = Format("InitISAM ERROR %d", int(status));
    return error.empty();
}

bool StopIsamEngine(std::string& error) {
    error.clear();
    const isam::Status status = isam::CloseISAM();
    if (status != st::kOk) error = Format("CloseISAM ERROR %d", int(status));
    return error.empty();
}

// Checks that a data file opens and carries a stored set definition, and counts its active
// records. `count` is 0 on failure, and also for a file of type 2, which is not counted and is no
// error.
bool GetDataFileInfo(const fs::path& dataFile, std::int64_t& count, std::string& error) {
    error.clear();
    count = 0;
    const int number = isam::IsamFreeFileNumber(1);
    if (isam::IsamOpenFile(number, dataFile) != st::kOk) {
        const isam::IsamError& e = isam::IsamLastError();
        error = Format("Could not open %s. Error %d", dataFile.string().c_str(), e.lowLevel != 0 ? e.lowLevel : int(e.isamCode));
        return false;
    }
    // Called with no buffer, the engine gives the size of the stored definition; the second call
    // below fills a buffer of that size.
    const std::int32_t size = isam::IsamStoredDefinition(number, 0, nullptr);
    if (size <= 0) {
        const int code = isam::IsamLastError().isamCode;
        error = code == st::kNoStoredDefinition ? std::string("File does not contain IFIL information.")
                                                : Format("Could not get IFIL information. Error = %d.", code);
    } else {
        std::vector<std::uint8_t> definition;
        // The size comes from the file being examined, so a request too large for memory is caught
        // and reported as an error of that file instead of ending the program.
        try {
            definition.resize(std::size_t(size));
        } catch (const std::bad_alloc&) {
            error = Format("Could not allocate %ld bytes for IFIL information.", long(size));
        }
        if (error.empty() && isam::IsamStoredDefinition(number, definition.size(), definition.data()) <= 0) {
            const int code = isam::IsamLastError().isamCode;
            error = code == st::kNoStoredDefinition ? std::string("IFIL information not stored for this file.")
                                                    : Format("Could not get IFIL information. Error = %d.", code);
        }
        if (error.empty()) {
            // The file type is a separate condition from the definition: a negative value is a
            // failed query, and only types other than 2 go on to the count.
            const int type = isam::IsamFileType(number);
            if (type < 0) {
                error = Format("Could not get file type information. Error = %d.\r\n", isam::IsamLastError().lowLevel);
            } else if (type != 2) {
                const std::int64_t active = isam::IsamActiveRecords(number);
                if (active < 0) error = Format("Could not count the records. Error = %d.", int(isam::IsamLastError().isamCode));
                else count = active;
            }
        }
    }
    (void)isam::IsamCloseFile(number);
    return error.empty();
}

// Tells damage from other reasons for not opening. It returns true only when SQLite reports a
// corrupt file or one that is no database; a missing or locked file gives false, so it is not
// taken for one that needs salvage.
bool DataFileDamaged(const fs::path& dataFile) {
    const int number = isam::IsamFreeFileNumber(1);
    // Without a free file number the file cannot be tried, so nothing is claimed about it.
    if (number < 0) return false;
    if (isam::IsamOpenFile(number, dataFile) == st::kOk) {
        (void)isam::IsamCloseFile(number);
        return false;
    }
    const isam::IsamError& e = isam::IsamLastError();
    return e.isamCode == st::kCannotOpen && (e.lowLevel == SQLITE_CORRUPT || e.lowLevel == SQLITE_NOTADB);
}

// Salvages a damaged data file in its own place through the engine; `oldIndex` is handed on for
// the engine's use. The report is reset first, so a call that fails early does not leave the
// figures of a previous file.
bool SalvageIsamFile(const fs::path& dataFile, const fs::path& oldIndex, isam::SalvageReport& report, std::string& error) {
    error.clear();
    report = {};
    isam::SetDefinition definition;
    if (!definitionOf(dataFile, definition)) {
        error = Format("Repair support for '%s' not yet implemented.", dataFile.filename().string().c_str());
        return false;
    }
    const isam::Status status = isam::SalvageDataFile(definition, report, oldIndex);
    if (status != st::kOk) error = Format("SalvageDataFile ERROR (%d): %s", int(status), isam::IsamLastError().text.c_str());
    return error.empty();
}

std::string SalvageText(const std::string& file, const isam::SalvageReport& report) {
    // One record kept, two lost and one damaged page read "'point.dat' was damaged: 1 record
    // salvaged, 2 lost (1 damaged page); ...". A negative `lost` means that the number could not
    // be told.
    std::string text = "'" + file + "' was damaged: " +
                       (report.kept == 0 ? std::string("no record could be salvaged, ")
                                         : std::to_string(report.kept) + (report.kept == 1 ? " record salvaged, " : " records salvaged, "));
    text += report.lost < 0 ? std::string("an unknown number lost") : std::to_string(report.lost) + " lost";
    text += " (" + std::to_string(report.damagedPages) + (report.damagedPages == 1 ? " damaged page)" : " damaged pages)");
    return text + "; the damaged file is kept as '" + report.keptAs.string() + "'.";
}

namespace {

// An owner id under which the point or info set holds a record.
bool ownsRecords(int index, std::uint32_t id) {
    UserInfoRecord buffer;   // room for a point record and an info record's fixed part
    const std::array<std::uint8_t, 6> key = index == kPointIndex ? PointKey(id, 0) : InfoKey(id, 0);
    // The search stops at the first key at or after (id, 0), which may belong to a later owner, so
    // the owner is compared too. For id 7 without points, a hit on owner 9 gives false.
    return isam::IsamFirstAtOrAfter(index, key, buffer.bytes) == st::kOk && buffer.owner() == id;
}

// The first id above `id` that no object, point or text uses; 0 when there is none.
std::uint32_t freeObjectId(std::uint32_t id) {
    // Searches upwards, starting one above the given id. If 13 is an object and points wait under
    // 14, a search from 12 returns 15. The test before the increment keeps the id from wrapping
    // round to 0, which is the answer for "none".
    while (id < 0xFFFFFFFFu) {
        ++id;
        if (isam::IsamKeyPosition(kObjectIdIndex, ObjectIdKey(id)) == 0 && !ownsRecords(kPointIndex, id) &&
            !ownsRecords(kInfoIndex, id))
            return id;
    }
    return 0;
}

}  // namespace

// Reads the records out of a damaged file that was kept earlier and adds them to the present set
// in Data_A. Records already in the set are not overwritten: on a key conflict an object can get a
// new id, other records are counted as not placed. Only after the commit is the kept file renamed.
bool SalvageKeptFile(const fs::path& dataFile, const fs::path& kept, KeptFileSalvage& result, std::string& error) {
    error.clear();
    result = {};
    isam::SetDefinition definition;
    if (!definitionOf(dataFile, definition)) {
        error = Format("Repair support for '%s' not yet implemented.", dataFile.filename().string().c_str());
        return false;
    }
    isam::SalvagedData data;
    if (const isam::Status status = isam::ReadDamagedDataFile(definition, kept, data); status != st::kOk) {
        error = Format("ReadDamagedDataFile ERROR (%d): %s", int(status), isam::IsamLastError().text.c_str());
        return false;
    }
    const bool objects = setOfPath(dataFile) == SetKind::Objects;
    // An object that gets a new id must not take one under which points or texts wait for their object.
    std::vector<isam::SetDefinition> sets{definition};
    if (objects) {
        sets.push_back(PointSetAt(withoutDat(dataFile).parent_path() / "point"));
        sets.push_back(InfoSetAt(withoutDat(dataFile).parent_path() / "info"));
    }
    std::size_t opened = 0;
    // Closes exactly the sets counted in `opened`, so it can be used after a partial opening as
    // well as at the end.
    auto closeSets = [&] {
        for (std::size_t i = 0; i < opened; ++i) (void)isam::IsamCloseSet(sets[i]);
    };
    for (const isam::SetDefinition& set : sets) {
        const isam::Status status = isam::IsamOpenSet(set);
        if (status != st::kOk && &set == &sets.front()) {
            error = Format("could not open '%s' (%d)", isam::DataFilePath(set).filename().string().c_str(), int(status));
            closeSets();
            return false;
        }
        if (status != st::kOk) break;   // a missing point or info set holds nothing an id could take
        ++opened;
    }
    auto add = [&](std::span<const std::uint8_t> record) {
        return definition.variableLength ? isam::IsamAddVarRecord(definition.dataFileNumber, record)
                                         : isam::IsamAddRecord(definition.dataFileNumber, record);
    };
    // One commit: the kept file's records go in whole or not at all. Objects whose id is taken get a new one
    // only after all others are in, so that none takes the id of another kept object.
    (void)isam::IsamBeginTransaction();
    std::vector<UserObjectRecord> renumber;
    for (const std::vector<std::uint8_t>& record : data.records) {
        ++result.salvaged;
        // A duplicate key is an expected result here, as the set may have been filled again since
        // the file was kept. Any other failure ends the loop and leads to the abort below.
        const isam::Status status = add(record);
        if (status == st::kOk) {
            ++result.placed;
            continue;
        }
        if (status != st::kDuplicateKey) {
            error = Format("Write record error %d", int(status));
            break;
        }
        UserObjectRecord object;
        // The size test makes the copy into the fixed object buffer fit. Only objects can be
        // renumbered; a point or text carries its owner's id in its key, and a new one would
        // detach it from its object.
        if (objects && record.size() == object.bytes.size()) {
            std::copy(record.begin(), record.end(), object.bytes.begin());
            // A new id helps only when the id itself is taken. If the conflict lies in another
            // key, the record falls through and is counted as not placed.
            if (isam::IsamKeyPosition(kObjectIdIndex, ObjectIdKey(object.id())) != 0) {
                renumber.push_back(object);
                continue;
            }
        }
        ++result.notPlaced;
    }
    for (UserObjectRecord& object : renumber) {
        if (!error.empty()) break;
        // Each object is added before the next search starts, so the search sees the ids just
        // given out in this transaction and two objects do not get the same one.
        const std::uint32_t id = freeObjectId(object.id());
        object.setId(id);
        // With no free id left, the object is handled like a duplicate: it counts as not placed
        // and the other records still go in.
        const isam::Status status = id != 0 ? add(object.bytes) : st::kDuplicateKey;
        if (status == st::kOk) {
            ++result.placed;
            ++result.renumbered;
        } else if (status == st::kDuplicateKey) {
            ++result.notPlaced;
        } else {
            error = Format("Write record error %d", int(status));
        }
    }
    if (error.empty()) {
        if (const isam::Status committed = isam::IsamCommitTransaction(); committed != st::kOk)
            error = Format("Write error %d", int(committed));
    } else {
        (void)isam::IsamAbortTransaction();
    }
    // The sets are closed on success and on failure alike, and before the kept file is renamed.
    closeSets();
    if (!error.empty()) return false;
    result.lost = data.lost;
    result.damagedPages = data.damagedPages;

    // Renamed, never removed: it may hold records that did not go in.
    fs::path keptAs = plus(kept, ".salvaged");
    std::error_code ec;
    // Looks for a name not yet in use: ".salvaged", then ".salvaged-1", ".salvaged-2" and so on. A
    // rename onto an existing file could replace the result of an earlier salvage.
    for (int n = 1; fs::exists(fs::symlink_status(keptAs, ec)); ++n) keptAs = plus(kept, (".salvaged-" + std::to_string(n)).c_str());
    if (!moveSetFile(kept, keptAs)) {
        error = "the records are in, but the kept file could not be renamed";
        return false;
    }
    // The index gets the same ending as the data file. That ending is what `keptAs` has beyond the
    // length of `kept`, for example ".salvaged-1". The result is ignored because the records do
    // not depend on this index.
    if (const fs::path index = isam::KeptIndexFilePath(kept); !index.empty() && fs::exists(index, ec))
        (void)moveSetFile(index, plus(isam::KeptIndexFilePath(kept), keptAs.string().substr(kept.string().size()).c_str()));
    result.keptAs = keptAs;
    return true;
}

std::string KeptFileSalvageText(const fs::path& kept, const std::string& file, const KeptFileSalvage& r) {
    // The added, lost and page figures are always named; the clauses on new ids and on records not
    // added appear only when their counts are above zero.
    std::string text = "The kept damaged file '" + kept.filename().string() + "' was salvaged into '" + file + "': " +
                       std::to_string(r.placed) + (r.placed == 1 ? " record" : " records") + " added, ";
    text += r.lost < 0 ? std::string("an unknown number lost") : std::to_string(r.lost) + " lost";
    text += " (" + std::to_string(r.damagedPages) + (r.damagedPages == 1 ? " damaged page)" : " damaged pages)");
    if (r.renumbered > 0)
        text += Format("; %d %s stored under a new id (%s id is used now)", int(r.renumbered),
                       r.renumbered == 1 ? "object is" : "objects are", r.renumbered == 1 ? "its" : "their");
    if (r.notPlaced > 0)
        text += Format("; %d %s not added: '%s' holds %s key already", int(r.notPlaced),
                       r.notPlaced == 1 ? "record was" : "records were", file.c_str(), r.notPlaced == 1 ? "its" : "their");
    return text + "; the kept file is now '" + r.keptAs.string() + "'.";
}

// Moves kept points and texts back into Data_A when their object exists again. Records whose
// object is still missing stay in the keeping sets for a later run. `points` and `texts` count
// what was moved.
bool PutBackKeptRecords(const fs::path& folder, int& points, int& texts, std::string& error) {
    error.clear();
    points = texts = 0;
    const isam::SetDefinition kept[] = {KeptPointSet(folder), KeptInfoSet(folder)};
    std::error_code ec;
    // With neither keeping set on disk there is nothing to do, and Data_A's sets are not opened at
    // all.
    if (!fs::exists(isam::DataFilePath(kept[0]), ec) && !fs::exists(isam::DataFilePath(kept[1]), ec)) return true;
    const isam::SetDefinition sets[] = {ObjectSetAt(UserDataPath(folder, "Data_A\\id")),
                                        PointSetAt(UserDataPath(folder, "Data_A\\point")),
                                        InfoSetAt(UserDataPath(folder, "Data_A\\info")), kept[0], kept[1]};
    // Entries 0 to 2 are Data_A's object, point and info sets, 3 and 4 the keeping sets; the
    // loop's test for i >= 3 and the flags read after it depend on this order.
    bool open[5] = {};
    auto closeAll = [&] {
        for (int i = 0; i < 5; ++i)
            if (open[i]) (void)isam::IsamCloseSet(sets[i]);
    };
    for (int i = 0; i < 5; ++i) {
        // A keeping set that is missing holds nothing; one that is there must open, as Data_A's sets must.
        if (i >= 3 && !fs::exists(isam::DataFilePath(sets[i]), ec)) continue;
        isam::Status status = isam::IsamOpenSet(sets[i]);
        // A set that does not open gets one index rebuild and a second try. Purged duplicates
        // count as a successful rebuild.
        if (status != st::kOk) {
            const isam::Status rebuilt = isam::RebuildIFile(sets[i]);
            if (rebuilt == st::kOk || rebuilt == st::kDuplicatesPurged) status = isam::IsamOpenSet(sets[i]);
        }
        if (status != st::kOk) {
            error = Format("could not open '%s' (%d)", isam::DataFilePath(sets[i]).string().c_str(), int(status));
            closeAll();
            return false;
        }
        open[i] = true;
    }
    const bool havePoints = open[3], haveTexts = open[4];
    auto objectThere = [](std::uint32_t owner) { return isam::IsamKeyPosition(kObjectIdIndex, ObjectIdKey(owner)) != 0; };
    (void)isam::IsamBeginTransaction();
    UserPointRecord point;
    for (isam::Status s = havePoints ? isam::FirstRecord(kKeptPointIndex, point.bytes) : st::kNotFound;
         s == st::kOk && error.empty(); s = isam::IsamNextRecord(kKeptPointIndex, point.bytes)) {
        if (!objectThere(point.owner())) continue;
        const isam::Status added = isam::IsamAddRecord(kPointsFile, point.bytes);
        // Data_A already holds a point with this key. It is left as it is, and the kept one stays
        // in the keeping set.
        if (added == st::kDuplicateKey) continue;
        // The record is deleted from the keeping set only after it was added to Data_A. The loop
        // relies on IsamNextRecord going on from the place of the deleted record.
        if (added != st::kOk || isam::IsamDeleteRecord(kKeptPointsFile) != st::kOk) error = Format("Write POINT record error %d", int(added));
        else ++points;
    }
    UserInfoRecord fixed;
    std::vector<std::uint8_t> info;
    for (isam::Status s = haveTexts ? isam::FirstRecord(kKeptInfoIndex, fixed.bytes) : st::kNotFound;
         s == st::kOk && error.empty(); s = isam::IsamNextRecord(kKeptInfoIndex, fixed.bytes)) {
        if (!objectThere(fixed.owner())) continue;
        // Texts vary in length: the walk reads just the fixed part, which is enough for the owner,
        // and the whole record is then read again into a buffer of its real length. A record
        // shorter than the fixed part, or one that cannot be read again, stays in the keeping set.
        const std::int32_t length = isam::IsamVarLength(kKeptInfoFile);
        std::size_t copied = 0;
        info.assign(std::size_t(std::max(length, 0)), 0);
        if (length < kInfoFixedPart || isam::IsamRereadVar(kKeptInfoFile, info, &copied) != st::kOk) continue;
        info.resize(copied);
        const isam::Status added = isam::IsamAddVarRecord(kInfoFile, info);
        if (added == st::kDuplicateKey) continue;
        if (added != st::kOk || isam::IsamDeleteVarRecord(kKeptInfoFile) != st::kOk) error = Format("Write INFO record error %d", int(added));
        else ++texts;
    }
    // Adding and deleting are committed together. After an abort the records are still in the
    // keeping sets and none has been moved.
    if (error.empty()) {
        if (const isam::Status committed = isam::IsamCommitTransaction(); committed != st::kOk)
            error = Format("Write error %d", int(committed));
    } else {
        (void)isam::IsamAbortTransaction();
    }
    // The counts are cleared because a failed commit or an abort means that nothing was moved,
    // whatever the loops had counted.
    if (!error.empty()) points = texts = 0;
    closeAll();
    return error.empty();
}

bool RebuildIsamFile(const fs::path& dataFile, const isam::RebuildCallback& callback, int step, std::string& error) {
    return rebuildOrCompact(dataFile, callback, step, error, false);
}

bool CompactIsamFile(const fs::path& dataFile, const isam::RebuildCallback& callback, int step, std::string& error) {
    return rebuildOrCompact(dataFile, callback, step, error, true);
}

// Records store angles in units of 1/600000 degree, which is a ten-thousandth of a minute:
// 33000000 is 55 degrees. Longitude goes first, as x, although the parameters start with latitude.
GeoPoint RecordPosition(std::int32_t latitude, std::int32_t longitude) {
    return GeoPoint{deg2nrm(double(longitude) * (1.0 / 600000.0)), deg2nrm(double(latitude) * (1.0 / 600000.0))};
}

// Distance in NM and course in degrees, from 0 up to 360. Identical points give 0 for both without
// entering the computation, as a leg of no length has no course.
void RhumbLineLeg(GeoPoint from, GeoPoint to, double& distanceNm, double& courseDegrees) {
    distanceNm = 0;
    courseDegrees = 0;
    if (from.x == to.x && from.y == to.y) return;
    double courseRad = 0;
    RL_InvPosComputation(from, to, &distanceNm, &courseRad);
    courseDegrees = rad2deg(courseRad);
    // The computed course can be negative; adding a full turn makes -90 into 270.
    if (courseDegrees < 0) courseDegrees += 360;
}

// Walks an object's points in key order, adds up the leg lengths and returns the number of points,
// 0 when it has none. `sequenceError` reports a gap in the numbering and does not stop the sum.
// The point set must be open.
int MeasureRouteLength(std::uint32_t objectId, float& lengthNm, bool& sequenceError, bool routeCriticalPoints) {
    int count = 0;
    int base = -1;   // the first point's number: 0 or 1
    lengthNm = 0;
    sequenceError = false;
    GeoPoint previous{};
    UserPointRecord point;
    // Starts at the lowest possible key of the object and ends when the owner changes, since the
    // next object's points follow directly in the index.
    for (isam::Status s = isam::IsamFirstAtOrAfter(kPointIndex, PointKey(objectId, 0), point.bytes);
         s == st::kOk && point.owner() == objectId; s = isam::IsamNextRecord(kPointIndex, point.bytes)) {
        const GeoPoint current = RecordPosition(point.latitude(), point.longitude());
        if (count > 0) {
            double distance = 0, course = 0;
            // The low byte of the leg kind stored with the point at the leg's end picks the
            // formula: zero means a rhumb line, anything else InvPosComputation.
            if ((point.legKind() & 0xFF) != 0) InvPosComputation(previous, current, &distance, &course, 0);
            else RhumbLineLeg(previous, current, distance, course);
            // A leg without a finite length is left out. One NaN would make the whole sum NaN, and
            // every later comparison with it, such as the test for an empty object, would be
            // false.
            if (std::isfinite(distance)) lengthNm += float(distance);
        }
        previous = current;
        ++count;
        // Numbered consecutively from the first point's number, which is 0 or 1 (so 0, 1, 3 is a gap
        // although each of its numbers is the count or the count before it).
        const int sequence = point.sequence();
        // Critical points of a route count as points and add to the length, but their numbers
        // start in a range of their own and are exempt from the sequence test.
        const bool critical = routeCriticalPoints && sequence > kLastWaypointNumber;
        if (critical) continue;
        if (base < 0) base = sequence == 0 ? 0 : 1;
        // For 1, 2, 3 the base is 1 and the third point must be 3 - 1 + 1 = 3. A first number of 5
        // also sets the base to 1, and the comparison with 1 then reports the error.
        if (sequence != count - 1 + base) sequenceError = true;
    }
    return count;
}

// Both counts need the object set and their own set open, and both return -1 when the file cannot
// be read.
int CountPointOrphans() { return countOrphans(kPointIndex); }
int CountInfoOrphans() { return countOrphans(kInfoIndex); }

bool TooSmallToSee(std::int32_t startLatitude, std::int32_t startLongitude, std::int32_t endLatitude,
                   std::int32_t endLongitude) {
    // Widened to 64 bits before subtracting, because the difference of two 32-bit values can
    // exceed 32 bits. Both spans must be below their limits: 39 by 19 is too small to see, 40 by 0
    // is not.
    const std::int64_t dLon = std::llabs(std::int64_t(startLongitude) - endLongitude);
    const std::int64_t dLat = std::llabs(std::int64_t(startLatitude) - endLatitude);
    return dLon < 40 && dLat < 20;
}

// Returns -1 when the settings record cannot be read as valid. The caller compares it with an
// unsigned 32-bit id widened to 64 bits, so -1 matches no track.
std::int64_t RunningTrackId(const fs::path& folder) {
    SettingsImage record;
    if (readSetupSettingsRecord(record, folder / "dta4.res", true) != SettingsRecordStatus::Valid) return -1;
    return record.get(TrackRecordingFields::running_track_id);
}

// Compares the stored objects with their points and texts and reports whether a wash is needed; it
// changes no record. `detailed` adds a line for each problem object, the summary is logged either
// way. `washNeeded` stays false when the check cannot run, so the return value has to be tested
// first.
bool CheckUserDataConsistency(const fs::path& folder, std::vector<std::string>* lines, bool detailed,
                              bool& washNeeded, std::string& error, ConsistencyCounts* countsOut) {
    error.clear();
    washNeeded = false;
    if (folder.empty()) {
        error = "No path specified.";
        return false;
    }
    auto log = [&](bool stamp, const std::string& text) { LogLineTo(folder, lines, stamp, text); };
    const isam::SetDefinition objects = ObjectSetAt(UserDataPath(folder, "Data_A\\id"));
    const isam::SetDefinition points = PointSetAt(UserDataPath(folder, "Data_A\\point"));
    const isam::SetDefinition info = InfoSetAt(UserDataPath(folder, "Data_A\\info"));
    static constexpr const char* kOpenErrors[] = {"Open ID datafile error %d", "Open POINT datafile error %d",
                                                  "Open INFO datafile error %d"};
    const isam::SetDefinition* sets[] = {&objects, &points, &info};
    for (int i = 0; i < 3; ++i) {
        const isam::Status status = isam::IsamOpenSet(*sets[i]);
        if (status != st::kOk) {
            error = Format(kOpenErrors[i], int(status));
            return false;
        }
    }

    log(true, "Checking parent/children - wait !");
    if (detailed) log(false, "-----");

    // The chart program's running past track has only begun in a fresh database (its first point, or none
    // yet): it is not an empty track to wash away.
    const std::int64_t runningTrack = RunningTrackId(folder);

    ConsistencyCounts c;
    UserObjectRecord object;
    const isam::Status first = isam::FirstRecord(kObjectKindIdIndex, object.bytes);
    // Any status but success is an error here, including that of a set without objects.
    // `washNeeded` then stays false, and the sets are still closed below.
    if (first != st::kOk) {
        error = Format("FirstRecord error %d", int(first));
        log(true, error);
    } else {
        do {
            bool empty = false, fixable = false;
            const std::uint16_t kind = object.kind();
            const std::uint32_t id = object.id();
            if (kind == kObjectTrack || kind == kObjectRoute || kind == kObjectLineOrArea) {
                const bool route = kind == kObjectRoute;
                float length = 0;
                bool sequenceError = false;
                int count = MeasureRouteLength(id, length, sequenceError, route);
                bool replica = false;
                // For a route id above 9999 the points under its last four digits are measured
                // too: route 20015 is compared with the points of 15. They stand in for the
                // route's own only when they are both more in number and longer in total.
                if (route && id > 9999) {
                    float replicaLength = 0;
                    bool replicaSequenceError = false;
                    const int replicaCount = MeasureRouteLength(id % 10000, replicaLength, replicaSequenceError, true);
                    if (replicaCount > count && replicaLength > length) {
                        count = replicaCount;
                        length = replicaLength;
                        sequenceError = replicaSequenceError;
                        replica = true;
                    }
                }
                const char* replicaText = replica ? "(+replication error)" : "";
                if (sequenceError) {
                    fixable = true;
                    if (detailed) log(false, Format("%s  point sequence error %s", objectText(object).c_str(), replicaText));
                }
                const bool beingRecorded = kind == kObjectTrack && std::int64_t(id) == runningTrack;
                // Fewer than two points, or less than 0.01 NM in all, makes the object empty. The
                // track now being recorded is exempt, as it may have just one point so far.
                if ((count < 2 || length < 0.01f) && !beingRecorded) {
                    empty = true;
                    if (detailed)
                        log(false, Format("%s  actual points:%d actual lengt:%.1f %s", objectText(object).c_str(), count,
                                          double(length), replicaText));
                } else if (object.pointCount() != 0 && object.pointCount() != count) {
                    // A count of 0 is not filled in yet: the chart program stores its own tracks with count and
                    // length 0 and fills both in when it draws them (found 2026-12: every healthy database with
                    // a recorded track was "serviceable" and washed).
                    fixable = true;
                    if (detailed)
                        log(false, Format("%s  db points:%d, actual points:%d %s", objectText(object).c_str(),
                                          int(object.pointCount()), count, replicaText));
                } else if (replica) {
                    fixable = true;
                    if (detailed) log(false, Format("%s  point replication error", objectText(object).c_str()));
                }
                // Picks the counters of the object's kind, so the rules below are written once for
                // tracks, routes and lines.
                int* total = kind == kObjectTrack ? &c.tracks : route ? &c.routes : &c.lines;
                int* emptyCount = kind == kObjectTrack ? &c.emptyTracks : route ? &c.emptyRoutes : &c.emptyLines;
                int* fixableCount = kind == kObjectTrack ? &c.fixableTracks : route ? &c.fixableRoutes : &c.fixableLines;
                int* badCount = kind == kObjectTrack ? &c.badTracks : route ? &c.badRoutes : &c.badLines;
                ++*total;
                if (empty) ++*emptyCount;
                if (fixable) ++*fixableCount;
                // An object can be both empty and serviceable, for example a single point with a
                // wrong number. The bad count takes it once, so that valid = total - bad is right:
                // 10 tracks with 2 empty and 2 serviceable, one of them both, leave 10 - 3 = 7.
                if (empty || fixable) ++*badCount;
            } else if (kind == kObjectCircle || kind == kObjectRectangle) {
                const bool invisible = TooSmallToSee(object.firstLatitude(), object.firstLongitude(),
                                                     object.lastLatitude(), object.lastLongitude());
                if (invisible && detailed) log(false, Format("%s  is too small to be visible", objectText(object).c_str()));
                if (kind == kObjectCircle) {
                    ++c.circles;
                    if (invisible) ++c.invisibleCircles;
                } else {
                    ++c.rectangles;
                    if (invisible) ++c.invisibleRectangles;
                }
            } else if (kind == kObjectSymbol) {
                ++c.symbols;
            } else if (kind == kObjectIndexLine) {
                // An index line belongs to a route, so its owner is looked up by kind and id
                // together; another object with the same id but a different kind does not count as
                // the owner.
                if (isam::IsamKeyPosition(kObjectKindIdIndex, ObjectKey(kObjectRoute, object.owningRouteId())) == 0)
                    ++c.indexLineOrphans;
            }
        } while (isam::IsamNextRecord(kObjectKindIdIndex, object.bytes) == st::kOk);

        if (detailed) log(false, "-----");
        log(true, "Checking for orphans - wait !");
        c.pointOrphans = CountPointOrphans();
        c.infoOrphans = CountInfoOrphans();

        log(false, "-----");
        log(false, "Database contains:");
        log(false, Format("%d valid tracks", c.tracks - c.badTracks));
        log(false, Format("%d valid routes", c.routes - c.badRoutes));
        log(false, Format("%d valid lines", c.lines - c.badLines));
        log(false, Format("%d valid symbols", c.symbols));
        log(false, Format("%d valid circles", c.circles - c.invisibleCircles));
        log(false, Format("%d valid rectangles", c.rectangles - c.invisibleRectangles));
        log(false, "");
        const std::pair<int, const char*> problems[] = {
            {c.emptyTracks, "%d empty tracks"},
            {c.fixableTracks, "%d serviceable tracks"},
            {c.emptyRoutes, "%d empty routes"},
            {c.fixableRoutes, "%d serviceable routes"},
            {c.emptyLines, "%d empty lines"},
            {c.fixableLines, "%d servceable lines"},
            {c.invisibleCircles, "%d invisible circles"},
            {c.invisibleRectangles, "%d invisible rectangles"},
            {c.pointOrphans, "%d point orphans found"},
            {c.infoOrphans, "%d info orphans found"},
            {c.indexLineOrphans, "%d indexline orphans found"},
        };
        // Only counts above zero get a line, so a -1 from an orphan count that could not be read
        // is not printed.
        for (const auto& [count, text] : problems)
            if (count > 0) log(false, Format(text, count));
        log(false, "-----");
        // A -1 orphan count is not zero, so a file that could not be read also asks for a wash.
        // Index line orphans are reported above but do not ask for one.
        washNeeded = c.emptyTracks || c.fixableTracks || c.emptyRoutes || c.fixableRoutes || c.emptyLines ||
                     c.fixableLines || c.invisibleCircles || c.invisibleRectangles || c.pointOrphans || c.infoOrphans;
    }

    static constexpr const char* kCloseErrors[] = {"Close ID datafile error %d", "Close POINT datafile error %d",
                                                   "Close INFO datafile error %d"};
    // All three sets are closed even when one of them fails. Each failure is logged, and the last
    // one remains in `error`.
    for (int i = 0; i < 3; ++i) {
        const isam::Status status = isam::IsamCloseSet(*sets[i]);
        if (status != st::kOk) {
            error = Format(kCloseErrors[i], int(status));
            log(true, error);
        }
    }
    // The counts are handed out even when the function returns false; after a failed first read
    // they are the initial values.
    if (countsOut) *countsOut = c;
    return error.empty();
}

}  // namespace orveld::repair
