// The repair tools' operations on the object database: removing the index files, starting and
// stopping the ISAM engine, inspecting one data file, rebuilding or compacting one file set with
// progress reports, measuring a track, route or line from its points, counting orphan records, and
// the consistency check that decides whether the rebuild program must wash the database.
//
// Paths: `folder` is the program folder; the object database lies below it in Data_A (id, point,
// info, seadpt) and Replay (aisinfo), found whatever the letter case of the names on disk.
// Errors: every operation clears its error text on entry and sets one message on failure (the caller
// logs it). The engine must be started (StartIsamEngine) before anything that opens files.
//
// Thread safety: main thread only (one process-wide ISAM engine).
//
// Example:
//   std::string error;
//   bool wash = false;
//   orveld::repair::StartIsamEngine(error);
//   orveld::repair::CheckUserDataConsistency(folder, &lines, false, wash, error);
//   orveld::repair::StopIsamEngine(error);
#pragma once

#include "platform/geodesy/GeoPoint.h"
#include "platform/isam/Isam.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::repair {

// The counts the consistency check reports.
struct ConsistencyCounts {
    int tracks = 0, routes = 0, lines = 0, symbols = 0, circles = 0, rectangles = 0;
    int emptyTracks = 0, fixableTracks = 0, emptyRoutes = 0, fixableRoutes = 0, emptyLines = 0, fixableLines = 0;
    // Objects that are empty, fixable or both: taken once off the valid counts.
    int badTracks = 0, badRoutes = 0, badLines = 0;
    int invisibleCircles = 0, invisibleRectangles = 0;
    int pointOrphans = 0, infoOrphans = 0, indexLineOrphans = 0;
};

// A path below the folder ("Data_A\\point.dat"): each part found whatever its letter case, the given
// letters where nothing exists.
[[nodiscard]] std::filesystem::path UserDataPath(const std::filesystem::path& folder, std::string_view relative);
// The folder as the log shows it: with its trailing separator.
[[nodiscard]] std::string FolderText(const std::filesystem::path& folder);

bool RemoveIndexFiles(const std::filesystem::path& folder, std::string& error);

// An index file set aside before the rebuilds: renamed with its side files (-wal, -shm, -journal) to
// "<name>.idx.$$$", so that a set whose rebuild fails gets it back.
struct KeptIndexFile {
    std::filesystem::path index;   // where it belongs ("...\Data_A\point.idx")
    std::filesystem::path kept;    // where it waits
};
// Sets the index files of RemoveIndexFiles aside, in the same order and with its failure texts followed by
// the reason (": " and the system's text, or "it is not a file"); an
// index already kept from an earlier, broken run is replaced. Those set aside so far are in `kept` also on
// failure (give them to RestoreIndexFiles).
bool SetIndexFilesAside(const std::filesystem::path& folder, std::vector<KeptIndexFile>& kept, std::string& error);
// After the rebuild of the set of dataFile: a rebuilt set drops its kept index, a failed one gets it back in
// place of whatever the failed rebuild left. The entry leaves the list either way.
void KeepOrRestoreIndexFile(std::vector<KeptIndexFile>& kept, const std::filesystem::path& dataFile, bool rebuilt);
// Puts every index still kept back where it was (sets that were not rebuilt), and empties the list.
void RestoreIndexFiles(std::vector<KeptIndexFile>& kept);
bool StartIsamEngine(std::string& error);
bool StopIsamEngine(std::string& error);
// Opens a .dat file alone and reads its stored definition; `count` is its active records (0 for a
// variable-length file).
bool GetDataFileInfo(const std::filesystem::path& dataFile, std::int64_t& count, std::string& error);
// Rebuild (or compact) the set of a .dat file, chosen by its name. True on success; a rebuild that
// set duplicates aside succeeds with the note "Duplicate records successfully purged." in `error`.
bool RebuildIsamFile(const std::filesystem::path& dataFile, const isam::RebuildCallback& callback, int step,
                     std::string& error);
bool CompactIsamFile(const std::filesystem::path& dataFile, const isam::RebuildCallback& callback, int step,
                     std::string& error);
// True when the engine refuses the data file as damaged (a page or its header unreadable, or not a set's
// file at all), as against missing, held by another program or of another record layout.
[[nodiscard]] bool DataFileDamaged(const std::filesystem::path& dataFile);
// Copies every record still readable from a damaged data file into a new one in its place, the set chosen
// by the file's name as for RebuildIsamFile; the damaged file is kept as "<name>.dat.damaged". `oldIndex`:
// the set's index file as it was before the repair (counts the records lost), or empty. The set then needs
// a rebuild.
bool SalvageIsamFile(const std::filesystem::path& dataFile, const std::filesystem::path& oldIndex,
                     isam::SalvageReport& report, std::string& error);
// "'point.dat' was damaged: 2871 records salvaged, 129 lost (1 damaged page); the damaged file is kept as '...'."
[[nodiscard]] std::string SalvageText(const std::string& file, const isam::SalvageReport& report);

// What SalvageKeptFile did.
struct KeptFileSalvage {
    std::int64_t salvaged = 0;     // records read from the kept file
    std::int64_t placed = 0;       // of them, now in the live set (renumbered ones included)
    std::int64_t renumbered = 0;   // objects whose id the live set holds: stored under a new id
    std::int64_t notPlaced = 0;    // whose key the live set holds already: left in the kept file alone
    std::int64_t lost = -1;        // as isam::SalvageReport::lost
    int damagedPages = 0;
    std::filesystem::path keptAs;  // the kept file's name afterwards ("<name>.salvaged")
};
// Salvages a kept damaged file into the live set of `dataFile` (closed, rebuilt): every readable record
// goes in beside what the set holds now (the objects made since the file was set aside). An object whose
// id is taken gets the next id that has no object, point or text; another record whose key is taken stays
// in the kept file only. The kept file (and its kept index) is then renamed "<name>.salvaged" so that a
// later run does not add it again; it is never removed. False with `error` when the live set could not
// take the records (nothing is added then, and the kept file keeps its name).
bool SalvageKeptFile(const std::filesystem::path& dataFile, const std::filesystem::path& kept, KeptFileSalvage& result,
                     std::string& error);
// "'id.dat.damaged' was salvaged into 'id.dat': 7 records, 0 lost (1 damaged page); ... it is kept as '...'."
[[nodiscard]] std::string KeptFileSalvageText(const std::filesystem::path& kept, const std::string& file,
                                              const KeptFileSalvage& result);

// Puts the points and texts that a wash kept aside (Data_Kept) back into Data_A when their object is there
// again (a kept damaged file brought it back): each goes in unless Data_A holds its key already, and leaves
// the keeping set in the same commit. `points` and `texts` count those put back. True when there was nothing
// to do; false with `error` when a set would not open or a write failed (nothing moves then).
bool PutBackKeptRecords(const std::filesystem::path& folder, int& points, int& texts, std::string& error);

// Walks the points of an object (point index, open point set) and adds up its legs (NM): great circle
// when a point's leg kind is non-zero, else rhumb line. The points must be numbered consecutively from
// 0 or 1, else `sequenceError`; with `routeCriticalPoints` a route's critical points (numbered above 500,
// kept after the waypoints) are not judged. Returns the number of points.
int MeasureRouteLength(std::uint32_t objectId, float& lengthNm, bool& sequenceError, bool routeCriticalPoints = false);
// Rhumb-line distance (NM) and course (degrees 0..360); equal positions give 0 and 0.
void RhumbLineLeg(GeoPoint from, GeoPoint to, double& distanceNm, double& courseDegrees);
// Point and info records whose owner has no object record; -1 when no record can be read. An empty file
// has none.
int CountPointOrphans();
int CountInfoOrphans();

// The id of the track the chart program is recording (kept in the folder's dta4.res), -1 when unknown. The
// check and the wash keep it however few its points: it has only begun.
[[nodiscard]] std::int64_t RunningTrackId(const std::filesystem::path& folder);
// Opens the object, point and info sets, judges every object, counts orphans, logs the findings into
// `lines` (and data_repair.log) and closes the sets. `washNeeded` tells whether the rebuild program must
// run. `counts` (optional) receives the counts.
bool CheckUserDataConsistency(const std::filesystem::path& folder, std::vector<std::string>* lines, bool detailed,
                              bool& washNeeded, std::string& error, ConsistencyCounts* counts = nullptr);

// A point's position in the geodesy library's units (the record holds 1/600000 degree).
[[nodiscard]] GeoPoint RecordPosition(std::int32_t latitude, std::int32_t longitude);
// True for a circle or rectangle too small to see: its corners less than 40 units of longitude and 20
// of latitude apart.
[[nodiscard]] bool TooSmallToSee(std::int32_t startLatitude, std::int32_t startLongitude, std::int32_t endLatitude,
                                 std::int32_t endLongitude);

}  // namespace orveld::repair
