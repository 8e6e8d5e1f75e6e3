// BearingList: the bearings and ranges the navigator takes (the bearing tool, the radar's range marker, a
// bearing device), kept as lines on the chart; the logic of the "Bearing list" window without its window.
//   records            oldest first; a record's id ties a grid row to it
//   the file           Log\bearings.csv (every record, at each settings save) or an export of the selected
//                      records: a header line, then one line per record, fields separated by ";"
//   WriteReport        the text report of the selected records (log\bearings.txt)
//   ReAnchor...        a line dragged by its far end onto the object it was taken to
//   SaveEP             the estimated position of one to three selected lines
//   DrawBearings       the lines on the chart layer; DrawDraggedBearing the line being dragged
//
// The file is read line by line, whole lines of any length; a line that does not give all fourteen values is
// skipped, an invalid date or time ends the reading (the records before it stay); an import whose first line
// is not the header leaves the list as it was. Notes are written in double quotes, their line breaks as
// blanks; a note read back ends at its first double quote.
//
// Thread safety: main thread only; bearingList() is the program's one list (resetBearingListForTesting()).
//
// Example:
//   BearingList& list = bearingList();
//   list.Append(MakeBearingRecord(1, 0, sources));
//   (void)SaveBearingFile(os::mapPath("Log\\bearings.csv"), WriteBearingFile(list.records, false));
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

class Canvas;

struct TBearings {
    std::int32_t id = 0;
    GeoPoint fromPos;          // the observer's end
    GeoPoint toPos;            // the observed object's end
    double time = 0;           // date value (local)
    std::uint8_t lop = 0;      // fixed to a known object
    std::uint8_t selected = 0;
    std::int32_t type = 1;     // 1 from own ship, 2 bearing tool line, 3 bearing device, 4 range
    double bearing = 0;        // degrees from fromPos to toPos
    double distance = 0;       // NM
    std::string note;
};

inline constexpr std::string_view kBearingFileHeader = "From lat.;From lon.;To lat.;To lon.;Date;Time;LOP;Type;Brg;Dist mtr.;Note";
inline constexpr const char* kBearingFileFormatError = "Error in bearing list file format, unable to load the file";

// One record line as the file holds it (with its LF).
[[nodiscard]] std::string FormatBearingRecord(const TBearings& r);
// The file's text (LF line ends; SaveBearingFile writes CR LF): the header and every record, or only the
// selected ones.
[[nodiscard]] std::string WriteBearingFile(const std::vector<TBearings>& records, bool selectedOnly);
// Writes the text with CR LF line ends by temporary file and rename; false (the old file kept) on failure.
bool SaveBearingFile(const std::filesystem::path& file, const std::string& text);

enum class BearingReadResult { Ok, BadHeader, StoppedAtBadDate };
// Reads a file's bytes into out (appended; ids left 0). checkHeader: an import's first line must be the
// header exactly.
BearingReadResult ReadBearingFile(std::string_view bytes, bool checkHeader, std::vector<TBearings>& out);

// "Range %.02f NM" of a distance.
[[nodiscard]] std::string RangeNote(double distanceNm);

// What a new record is made of (the caller fills it from own ship, the chart tools, the radar and the
// bearing device).
struct BearingSources {
    GeoPoint ownShip;
    GeoPoint cursor;            // the clicked position
    GeoPoint toolOrigin;        // the bearing tool's line: origin and cursor end
    GeoPoint toolEnd;
    GeoPoint radarOrigin;       // the radar's range: origin, bearing (degrees), range (1/100 NM)
    double radarBearing = 0;
    int radarRange = 0;
    int observedNumber = 0;     // the bearing device's last observation
    double observedBearing = 0;
    double headingDeg = 0;      // own ship's heading in use, speed over ground
    double sogKnots = 0;
    double now = 0;             // date value (local time)
    double farDistanceNm = 1;   // half the screen height at the view's scale
};

// A record of type 1 to 4 (observationDayFraction: the bearing device's time of day, type 3 only).
[[nodiscard]] TBearings MakeBearingRecord(int type, double observationDayFraction, const BearingSources& s);

struct BearingButtons {
    bool all = false, none = false, del = false, exportButton = false, saveEp = false, reAnchor = false, print = false;
    bool exportIsImport = false;   // the export button shows the import caption (an empty list)
};

class BearingList {
public:
    std::vector<TBearings> records;
    int current = -1;        // index of the current record
    int picked = -1;         // index of the record picked for re-anchoring
    std::int32_t nextId = 0;

    // Gives the record the next id and appends it; the current record becomes the last one.
    void Append(TBearings record);
    // Empties the list (next id 0, no current record).
    void Clear();
    // Replaces the list by records read (ids given anew); the current record becomes the last one.
    void Load(std::vector<TBearings> read);
    [[nodiscard]] int IndexOfId(std::int32_t id) const;
    // The records' indexes in grid order (newest first).
    [[nodiscard]] std::vector<int> GridOrder() const;
    [[nodiscard]] int SelectedCount() const;
    [[nodiscard]] BearingButtons Buttons() const;
    void SelectAll(bool on);
    void ToggleSelected(int index);
    // Removes every selected record; the current record becomes the last one.
    void DeleteSelected();
    // The note cell edited (key released): true when the record changed its kind (the grid is refilled and
    // the chart redrawn). spaceKey: the key was the space bar.
    bool EditNote(int index, const std::string& cellText, bool spaceKey);
    // Re-anchoring: the first call picks the record whose far end lies within 10 pixels of the cursor; the
    // next drops it at the cursor position. True when a record was dropped.
    bool ReAnchorBearingAtCursor(QPoint cursor, GeoPoint cursorPosition);
    // The length a picked record takes at the cursor position (NM).
    [[nodiscard]] double DraggedLength(const TBearings& r, GeoPoint cursorPosition) const;
    // The estimated position (a chart-bitmap point) of the selected records: one gives its fromPos, two
    // their crossing, three the mean of the pairs' crossings. False when there is none.
    bool SaveEpPoint(QPoint* ep) const;
    // The lines on the chart layer and the dragged line on the overlay (pan offsets dx, dy).
    void DrawBearings(Canvas& canvas, float rotation) const;
    void DrawDraggedBearing(Canvas& canvas, int dx, int dy, float rotation, QPoint cursor, GeoPoint cursorPosition) const;
    // Writes the report of the selected records (now: the date value of its heading); false when nothing was
    // written (no record, or the file cannot be written).
    bool WriteReport(const std::filesystem::path& file, double now) const;
};

// The cross tick of a range: a segment of half-length 15 x SymbolScale pixels across the line at (x, y),
// count ticks 8 pixels apart back along the line.
void DrawRangeTick(Canvas& canvas, int count, float rotation, double bearingRad, int x, int y);

// The list's own file, Log\bearings.csv: every record written (the settings save), and read at start-up
// (a missing file gives an empty list, silently).
bool SaveBearingListAutomatic();
void LoadBearingListAutomatic();

[[nodiscard]] BearingList& bearingList();
void resetBearingListForTesting();

}  // namespace orveld
