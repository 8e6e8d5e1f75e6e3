// LST files: routes, tracks and the mariner's symbols and lines as text files of the maker's
// sentences ("$PZQNR" route and "$PZQNT" track headers, "$PZQNP" points, "$PZQNI" information text,
// "$PZQNS" symbols, lines and shapes, "$PZQNAD" the add-beside marker), CR LF line ends, 8-bit text.
// Positions are degrees and decimal minutes with three decimals ("%02d%06.3f,N", "%03d%06.3f,E").
//
// WriteRouteSentences writes a route buffer; ImportLstFile is the LST branch of the user-data import
// (BackupUserData); ReceiveObjectSentence takes one "$PZQNS"/"$PZQNP" sentence from a sensor port in
// the input parser's form (blanks for commas, "0" for empty fields, "_" for blanks inside a field).
//
// Every line is checked before anything is stored: a sentence whose fields do not all read, whose
// position is out of range or whose hemisphere letters are wrong is dropped; an object that cannot be
// stored makes the reader skip its points and texts. Positions are rounded to the nearest 1/600000
// degree, so a file written, read and written again is the same.
//
// Thread safety: main thread only (object database, route buffers).
//
// Example:
//   userDataState().paths.pathBuffer = "/data/route.lst";
//   WriteRouteSentences(3);                                   // the edited route
//   LstImportResult r = ImportLstFile("/data/route.lst", LstImportOptions{});
#pragma once

#include "chartprogram/common/RouteTypes.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// ---- sentence helpers ------------------------------------------------------------------------------------

// Turns the first `count` commas of the line into blanks; the index just behind the last one turned
// (the line's length when it held fewer, 0 for count 0).
std::size_t BlankFirstCommas(int count, std::string& line);

// A "$PZQNP" line: blanks its first six commas (in place) and reads the type, the position (1/600000
// degree, south and west negative) and value 7, which it returns (0 when missing). `complete` tells
// whether the type and both coordinates with valid hemisphere letters and ranges were read.
double ParsePointSentence(std::string& line, int* type, std::int32_t* latitude, std::int32_t* longitude,
                          bool* complete = nullptr);

// Object colour (1 red, 2 blue, 3 green, 4 yellow, 5 violet, 6 black) of a sentence colour index
// 0..13; index 10 is red read from a file and 10 received on a port. Any other index gives black (6).
[[nodiscard]] int ObjectColourOf(long index, bool receiver);
inline constexpr int kColourOutsideTable = 6;

// The object a "$PZQNS" code makes: its kind and the mapped code (symbols keep theirs, less 12 above
// 30, in the point-count field).
struct SymbolCodeMap {
    std::uint16_t kind = 5;
    int mapped = 0;
};
[[nodiscard]] SymbolCodeMap MapSymbolCode(int code);

// Appends the text of a "$PZQNI" line (behind its first comma; "{}" becomes CR LF) to the info record
// (owner, sequence): behind CR LF when the record exists, else as a new record; cut to 4799 bytes.
void AppendInfoText(std::uint32_t owner, std::uint16_t sequence, std::string_view line);

// ---- writing -----------------------------------------------------------------------------------------------

// The route file text (CR LF line ends) of a route buffer; the information records and the index
// lines come from the object database.
// With `exactPositions` (the undo snapshot, read back only by this program) the waypoint positions carry
// four decimals of the minutes, the database's own unit, so that a restored route is the same to the unit.
[[nodiscard]] std::string RouteSentencesText(const R_typ& route, bool exactPositions = false);
// which 1: Route1 to "<path buffer>\Data\PrimaryRoute.lst", 2: Route2 to "...\SecondaryRoute.lst", 3:
// EditedRoute to the path buffer itself. Written by temporary file and rename; nothing happens when it
// cannot be written. After 1 and 2 the file goes to the other station. True when written.
bool WriteRouteSentences(int which);

// ---- reading -----------------------------------------------------------------------------------------------

struct LstImportOptions {
    bool tracks = true;
    bool routes = true;
    bool symbols = true;
    bool lines = true;
    bool singleObject = false;   // only the first route or track (selection dialog, undo, weather routing)
};

struct LstImportResult {
    bool opened = false;
    int routes = 0;
    int tracks = 0;
    int symbols = 0;
    int lines = 0;
    int dropped = 0;             // sentences that were malformed or could not be stored
    std::uint32_t firstRouteId = 0;
    std::string firstRouteName;
    // The file ends inside a point line of a route or track (no line end, the line short of its fields):
    // that point is left out. The object it belongs to, and how many of its points were taken.
    bool endedInsidePoint = false;
    bool cutObjectIsTrack = false;
    std::string cutObjectName;
    int cutObjectPointsTaken = 0;
    // The cut left a route with fewer than two waypoints: it was removed again and is not counted.
    bool cutRouteDropped = false;
    // Signs of a damaged file: lines that are no sentence of this format (blank lines aside), and point
    // lines outside any object (a damaged line ended their route or track before them). Both are left out.
    int unreadableLines = 0;
    int strayPoints = 0;
    // What a stored object cannot hold, told beside the outcome: names longer than a name holds (cut), and
    // points past the last point number (a route's waypoints past 500, its critical points past 549, a
    // track's points past 65535), left out.
    struct NameCut {
        bool track = false;
        std::string given;    // as the file gives it
        std::string stored;   // its first characters, as the object keeps it
    };
    struct PointsLeftOut {
        bool track = false;
        std::string name;
        int waypoints = 0;        // waypoints (or track points) the file gives the object
        int waypointsTaken = 0;   // of them, stored
        int criticalLeftOut = 0;  // critical points past the last one a route keeps
    };
    std::vector<NameCut> namesCut;
    std::vector<PointsLeftOut> pointsLeftOut;
};

// What an import of a damaged file says, naming the file: where it ended inside a point, the object and
// the points taken; the lines that could not be read and the points they cut off. Empty for a sound file.
[[nodiscard]] std::string LstDamageText(const LstImportResult& result, std::string_view file);
// What an import had to leave out or shorten to fit the stored objects: the waypoints past what a route
// keeps, names cut to the characters a name keeps. Empty when everything fitted.
[[nodiscard]] std::string LstLimitsText(const LstImportResult& result);

LstImportResult ImportLstFile(const std::filesystem::path& file, const LstImportOptions& options);
// The same over a text; `fileName` names it (single-object names), `defaultTime` is every object's time
// unless its title carries one.
LstImportResult ImportLstText(std::string_view text, std::string_view fileName, std::uint32_t defaultTime,
                              const LstImportOptions& options);

// ---- receiving -----------------------------------------------------------------------------------------------

void ReceiveObjectSentence(std::string_view token);
void resetObjectSentenceReceiverForTesting();

}  // namespace orveld
