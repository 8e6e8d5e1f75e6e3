// The rebuild program's work: washing the object database into new files in Data_Temp (every object
// that is not empty or invisible, with its points renumbered and its info texts) and putting the new
// files in place of the old ones in Data_A, and the whole run that SkyldeHelper makes of it.
//
// Moving the new files never loses a set: each old pair is renamed aside, the new pair moved in, and
// every old pair put back when a step fails; only when all pairs are in are the old ones removed. A set's SQLite side files
// (-wal, -shm, -journal) move with it.
//
// Thread safety: main thread only (one process-wide ISAM engine).
//
// Example:
//   std::vector<std::string> lines = orveld::repair::LoadLogLines(folder);
//   int exitCode = orveld::repair::RunWash({"DoRebuild"}, folder, lines, [] {});
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::repair {

inline constexpr std::string_view kRebuildArgument = "DoRebuild";
inline constexpr std::string_view kHelperCaption = "SkyldeHelper";
inline constexpr std::string_view kHelperAloneText =
    "This application is an assistant to the Skylde utility and will not work separately.";
// The exit code of a run started without the single argument "DoRebuild": nothing was done.
inline constexpr int kNotStartedExitCode = 2;
inline constexpr std::string_view kChartProgramRunningHelperText =
    "Orveld is running: the user data cannot be washed while it uses them.";

// Counts of what the wash kept.
struct WashCounts {
    int tracks = 0, routes = 0, lines = 0, symbols = 0, circles = 0, rectangles = 0;
    int dropped = 0;   // empty, invisible or orphaned objects left out
    int keptPoints = 0, keptTexts = 0;   // of missing objects: in the keeping sets (Data_Kept), not washed away
};

// Copies the valid objects of Data_A into new object, point and info sets in Data_Temp (which must
// exist without those sets). Points and texts whose object is missing are copied into the keeping sets
// (KeptPointSet, KeptInfoSet: Data_Kept), made when needed, in the same commit. Logs into `lines` in
// SkyldeHelper's form.
bool WashDatabase(const std::filesystem::path& folder, std::vector<std::string>* lines, std::string& error,
                  WashCounts* counts = nullptr);
// Moves the pairs point, id, info, seadpt and aisinfo from one folder to the other (each only when its
// .dat exists in the source folder): all of them or, when one fails, none.
bool MoveDataFiles(const std::filesystem::path& source, const std::filesystem::path& destination, std::string& error);
// Moves one pair (paths without extension): the .dat and, when it exists, the .idx.
bool MoveFilePair(const std::filesystem::path& source, const std::filesystem::path& destination, std::string& error);
// Deletes every file of a folder and then the folder.
bool RemoveDirectoryFiles(const std::filesystem::path& folder, std::string& error);

// The stored length field of a washed track, route or line from its length in NM: tenths of a NM; a
// route longer than 6500 NM, or one already marked type 30, in whole NM with type 30 (as the chart program
// stores long routes); tracks and lines beyond the field's range saturate at 65535.
struct StoredLength {
    std::uint16_t length = 0;
    std::uint16_t type = 0;
};
[[nodiscard]] StoredLength StoredLengthOf(std::uint16_t kind, std::uint16_t type, float lengthNm);

// The rebuild program's whole run: checks the arguments (exactly "DoRebuild", else `hideWindow` and the
// message box, no work), washes, moves the new files into Data_A. Returns the exit code: 0 when the
// data were washed and moved, 1 when the wash or the move failed or could not start, kNotStartedExitCode
// when the program was started wrongly and did nothing.
int RunWash(const std::vector<std::string>& arguments, const std::filesystem::path& folder,
            std::vector<std::string>& lines, const std::function<void()>& hideWindow);

// The program folder the rebuild program works on: the folder named after "DoRebuild" when it holds user
// data (taken out of
// arguments, so that the run sees "DoRebuild" alone), else `home` (ORVELD_HOME, which Skylde sets), else
// the folder it was started in when that holds user data, else its own folder. Started by hand in a
// program folder it used to wash its build folder and fail.
[[nodiscard]] std::filesystem::path HelperProgramFolder(std::vector<std::string>& arguments, const char* home,
                                                       const std::filesystem::path& startedIn,
                                                       const std::filesystem::path& ownFolder);

// Tests: called before each rename of a move; false makes that rename fail.
using MoveHook = bool (*)(const std::filesystem::path& from, const std::filesystem::path& to);
void SetMoveHookForTesting(MoveHook hook);

// The spinner of the rebuild program's window, stepped after each kept object; nothing without one.
void SetStepProgressTarget(std::function<void()> step);
void StepProgress();

}  // namespace orveld::repair
