// The position list's logic (TListDlg is its window): the rows of the line or route being drawn or
// edited, written by the listing pass of the drawing walk (code 0), and the store of a typed row, which
// saves the point at once (the first point of a new drawing creates the object), and the insert and
// delete of rows.
//
// Row texts as the cells' edit masks keep them (the degree sign is the byte 0xB0):
//   latitude  " 59\xB0 01.954' N"   degrees at text positions 2-3, minutes 6-7, thousandths 9-11, letter 14
//   longitude "010\xB0 29.192' E"   degrees 1-3, minutes 6-7, thousandths 9-11, letter 14
// Positions are 1/600000 degree. A latitude above 90 degrees is refused (nothing stored, the row stays
// marked as edited); a longitude above 180 degrees becomes 179 degrees 59.999 minutes.
//
// Thread safety: main thread only (object database, route buffers).
//
// Example:
//   orveld::PositionListModel& list = orveld::positionList();
//   list.ListObject(lineId);                     // the rows of the line
//   list.StoreListPosition(3, " 59\xB0 01.954' N", "010\xB0 29.192' E");
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// Reads a latitude or longitude text of the edit masks: true with the value (1/600000 degree) when
// the text holds a position that is not zero degrees, minutes and thousandths; `refused` tells a
// latitude above 90 degrees. Non-digits count as 0.
[[nodiscard]] bool ParseMaskedLatitude(std::string_view text, std::int32_t& value, bool* refused = nullptr);
[[nodiscard]] bool ParseMaskedLongitude(std::string_view text, std::int32_t& value);

enum class StoreResult {
    NotEdited,   // the row was not marked edited
    Nothing,     // a zero position: nothing stored, the mark cleared
    Refused,     // a latitude above 90 degrees: nothing stored, the row stays marked
    Stored,      // the point was stored
};

class PositionListModel {
public:
    struct Row {
        std::string latitude;
        std::string longitude;
    };

    // The window shows the list: 0 none, the rows of the line (line tool) or the route (route buffer).
    bool shown = false;
    // "Route" with header "WP", or "Line" with "Pt.".
    bool lineMode = false;
    std::vector<Row> rows;         // row r (from 1) is rows[r - 1]
    int rowCount = 2;              // header, points, one empty row for a new entry
    bool edited = false;           // a key was typed into a cell since the last store
    // Called after the listing pass rewrote the rows (the window refreshes its grid and its size).
    std::function<void()> onListed;

    // The listing pass for an object: clears the rows and runs the drawing walk's listing (code 0).
    void ListObject(std::uint32_t id);
    // What FormShow lists: the selected line while the line tool is active, else the route in the buffer
    // when it is being drawn or edited; 0 when nothing.
    [[nodiscard]] std::uint32_t ListedObject() const;
    void ListCurrent();
    // The listing pass's row for a point (called by the walk).
    void AddRow(std::int32_t latitude, std::int32_t longitude);
    void BeginListing();
    void EndListing();

    // Stores row `row` (1-based) from the two typed texts (only when the row is marked edited).
    StoreResult StoreListPosition(int row, std::string_view latitudeText, std::string_view longitudeText);
    // Insert (true) or delete a point at row `row`; nothing on the first row or above the points.
    bool InsertRow(int row);
    bool DeleteRow(int row);
};

[[nodiscard]] PositionListModel& positionList();
void resetPositionListForTesting();

}  // namespace orveld
