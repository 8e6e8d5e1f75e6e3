// The selection bar's logic (TDbObj is its window, "Select by name/id"): the summaries of the stored
// routes that the drawing walk hands in, their five sort orders and five text searches, the rows of
// the list, the selection of a route, track or line, and the file names of the route export.
//
// Routes: while the collect and refill flags are set, every route the walk draws is summarised into
// one Rselect_typ (name, info tags, date, distances from the chart centre, length, waypoint count, id).
// A route without a name is named by the byte 0xE5 and its id in "%9d"; sort rows show "#" for it.
// Tracks and lines: the walk adds one row per object it draws ("%-30s%7.1f NM #%7d" named,
// "#%9d                    %7.1f NM" unnamed); those rows are sorted alphabetically.
//
// Searches compare letter by letter without regard to case (Windows-1252 letters), "æ" and "Æ", "ø"
// and "Ø", "å" and "Å" counting as equal; an empty search text matches every non-empty field and an
// empty field never matches. Texts are 8-bit (Windows-1252).
//
// Thread safety: main thread only.
//
// Example:
//   orveld::ObjectSelectionModel& bar = orveld::objectSelection();
//   bar.FormShow();  ... the walk collects ...  bar.FillObjectList();
//   for (const std::string& row : bar.rows) ...
#pragma once

#include "chartprogram/common/UserObjectRecords.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// One route summary.
struct Rselect_typ {
    std::string name;
    std::string from;
    std::string to;
    std::string owner;
    std::string tag;
    std::string sw;                 // "{SW}"
    double date = 0;                // whole days since 1899-12-30 (ship's local date of the creation time)
    double startDistance = 0;       // NM from the chart centre to the first waypoint
    double endDistance = 0;         // ... to the last waypoint
    double passingDistance = 99999; // least distance to any waypoint
    double length = 0;              // NM
    std::uint16_t waypointCount = 0;
    std::uint32_t id = 0;
    std::int32_t row = -1;
};

// The name of an unnamed route: 0xE5 and the id in "%9d".
[[nodiscard]] std::string UnnamedRouteName(std::uint32_t id);
// Case- and letter-folded containment of the selection bar's search.
[[nodiscard]] bool SearchMatches(std::string_view field, std::string_view text);
// The id text of a row: the 9 characters behind its first "#" (empty when it has none).
[[nodiscard]] std::string RowIdText(std::string_view row);

// The route export's file names: the proposal for the save dialog, and the final name after it.
// Types: 1 LST, 2 CSV, 0 another extension or none.
[[nodiscard]] int ExportTypeOfName(std::string_view name);
// The route's name with ":" as its third character replaced by "#" and the extension of the save type
// (1 ".lst", 2 ".csv", 3 ".txt"); empty for a route without a name.
[[nodiscard]] std::string ExportFileProposal(std::string_view routeName, int saveType);
struct ExportName {
    std::string question;           // the question to ask (empty: none)
    std::string changed;            // the name with the filter's extension
    bool changedWhateverAnswer = false;   // a name without a known type takes `changed` on any answer
};
[[nodiscard]] ExportName ExportNameFor(const std::string& chosenPath, int filterIndex);

class ObjectSelectionModel {
public:
    std::vector<Rselect_typ> records;
    std::vector<std::string> rows;          // the rows of the list as shown
    std::vector<std::string> objectRows;    // tracks and lines, before sorting
    int sortChoice = 0;                     // 0 name/id, 1 from, 2 to, 3 passing, 4 age
    bool searchMode = false;
    int searchField = 0;                    // 0 name, 1 from, 2 to, 3 owner, 4 tag
    std::string searchText;
    bool collect = false;
    bool refill = false;
    bool shown = false;
    // The window refreshes its list after FillObjectList and after the walk added a track or line row.
    std::function<void()> onRowsChanged;

    // ---- window events (the parts of the handlers that touch no widget) -----------------------------
    void FormShow();
    void FormHide();
    // The hint beside the sort choice: "" for 0, "modified" for 4, "map center" for 1 to 3.
    [[nodiscard]] std::string SortHint(std::string_view modifiedText = "modified",
                                       std::string_view mapCentreText = "map center") const;
    void SetSortChoice(int choice);
    void SetSearch(int field, std::string_view text);

    // ---- the walk's intake ---------------------------------------------------------------------------
    // Whether the walk collects route summaries now (both flags set and a chart view exists).
    [[nodiscard]] bool Collecting() const;
    // A route's first point: a new summary from its objects record and info tags; later points update it.
    void BeginRoute(const UserObjectRecord& route, GeoPoint centre, GeoPoint firstPoint);
    void RoutePoint(GeoPoint centre, GeoPoint point);
    // The newest summary takes a recounted length and point count.
    void UpdateNewest(double lengthNm, std::uint16_t count);
    // A track or line row.
    void AddObjectRow(const UserObjectRecord& object);

    // ---- the list --------------------------------------------------------------------------------------
    // Rebuilds the rows (only while the refill flag is set; clears it).
    void FillObjectList();
    // The chart centre moved: a shown list in sort mode with entries is collected and sorted again by the
    // next drawing walk (its distances are from the chart centre). ClearResort withdraws the request.
    void RequestResort();
    void ClearResort();
    // Sorts the track and line rows into `rows`.
    void FillObjectRows();
    // The record shown in a row (null when none).
    [[nodiscard]] const Rselect_typ* RecordOfRow(int row) const;

    // ---- choosing --------------------------------------------------------------------------------------
    // A row chosen: in route mode the route of the row becomes PreviewRouteId.
    void RowChosen(int row);
    // Select (reversed false) and Retour (true) of the chosen row; true when a route id was set.
    bool Select(int row, bool reversed, bool windowShown);
};

[[nodiscard]] ObjectSelectionModel& objectSelection();
void resetObjectSelectionForTesting();

}  // namespace orveld
