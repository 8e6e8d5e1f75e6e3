// AlarmDlgModel: the anti-grounding alerts dialog without widgets. It keeps the six result lists (look-ahead
// dangers and special areas, the dangers and cautions of route slots 1 and 2), the mode (0 look-ahead, 1 route
// slot 1, 2 route slot 2), the grid's rows with the leg and list of each, the selection, the current leg of the
// route walk, and it runs the dialog's handlers against an AlarmDlgHost. TAlarmDlg shows it.
//
// Rows are numbered as the grid numbers them: row 0 is the header, data rows start at 1. A row below
// FirstSecondListRow shows the first list (dangers), a row at or after it the second list (special areas or
// cautions). Route modes mark the waypoints of the route slot (check_flags: 1 danger on the leg, 2 danger in
// the turn area, 4 / 8 failed check, 16 / 32 caution; cp_pending is cleared with it).
//
// Thread safety: main thread only.
//
// Example:
//   AlarmDlgModel model(&host);
//   model.lookAheadDangers = dangers;  model.Mode = 0;
//   model.FormShow();                 // caption, rows, highlight of row 1
//   model.GridMouseDown(2, true);     // right click: centre the chart on the row's object
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "chartprogram/alerts/AlarmListModel.h"
#include "chartprogram/common/DangerRecords.h"
#include "chartprogram/common/RouteTypes.h"

namespace orveld {

class AlarmDlgHost;

// The text of a route check's failure marker.
inline constexpr const char* kInvalidCheckText = "! Invalid check! ( leg too long ) !";
inline constexpr int kAlarmDlgHeight = 218;

// The colours of the dialog's cells (0xRRGGBB): the selected row, the dangers (the unacknowledged-alarm pair),
// the cautions and the failure markers.
struct AlarmDlgColours {
    ColourPair Highlight = {0xFFFFFF, 0x3070C0};
    ColourPair Danger = {0xFFFFFF, 0xD01818};
    ColourPair Caution = {0x000000, 0xE8D870};
    ColourPair ButtonFace = {0x000000, 0xE0E0E0};
};

// One row of the grid with the object it shows (a copy: the lists may be refilled while the rows stay).
struct AlarmDlgRow {
    std::array<std::string, 3> cells;
    std::int32_t leg = -1;     // route modes: the leg the row belongs to
    std::int32_t list = -1;    // 1 danger, 0 caution (look-ahead: 1 dangers, 0 special areas); -1 no object
    bool hasObject = false;
    TDangerObject object;
};

class AlarmDlgModel {
public:
    explicit AlarmDlgModel(AlarmDlgHost* host);

    // Fills the rows from the lists of the mode; with takeResults the main view's route-check results first.
    void FormLoad(bool takeResults);
    // False (nothing done) without a main chart view.
    bool FormShow();
    void FormHide();
    void ShowObjectOfRow(int row, bool centre);
    void SelectCurrentLegRow();
    // Zooms the main view to the leg between waypoints a and b of the mode's route slot.
    void ZoomToLeg(int a, int b, bool zoom, bool selectRows);
    // Zooms the main view to the box of two leg ends (a route handed over by the planning station).
    void ZoomToPositions(GeoPoint from, GeoPoint to, bool zoom);

    // The grid's events (rows as above; rightButton for the right mouse button).
    void GridMouseDown(int row, bool rightButton);
    void GridDblClick();
    void GridKeyUp(bool enter);
    void GridMouseWheelDown();
    void GridMouseWheelUp();
    // The route-walk buttons.
    void ButtonFirstLegMouseDown(bool rightButton);
    void ButtonPrevLegMouseDown(bool rightButton);
    void ButtonCurrentLegMouseDown(bool rightButton);
    void ButtonNextLegMouseDown(bool rightButton);
    void ButtonLastLegMouseDown(bool rightButton);

    // The column headers and button captions from the language file (section [AlarmDlg]).
    void LoadCaptions();
    [[nodiscard]] ColourPair CellColours(int row, int column) const;
    [[nodiscard]] int RowCount() const { return static_cast<int>(Rows.size()); }
    [[nodiscard]] const TDangerObject* ObjectOfRow(int row) const;
    // The leg of a row (-1 for the header or a row without object).
    [[nodiscard]] int LegOfRow(int row) const;

    // The six lists.
    std::vector<TDangerObject> lookAheadDangers;
    std::vector<TDangerObject> specialAreas;
    std::vector<TDangerObject> route1Dangers;
    std::vector<TDangerObject> route1Cautions;
    std::vector<TDangerObject> route2Dangers;
    std::vector<TDangerObject> route2Cautions;

    std::int32_t Mode = 0;
    std::int32_t FirstSecondListRow = 1;
    std::int32_t Route1ResultCount = 0;
    std::int32_t Route2ResultCount = 0;
    std::int32_t ClickedRow = -1;
    std::int32_t CurrentLeg = -1;

    // The grid: Rows[0] is the header.
    std::vector<AlarmDlgRow> Rows;
    std::int32_t SelectedRow = 1;
    std::int32_t TopRow = 1;
    bool RouteWalkVisible = false;
    std::string Caption = "Antigrounding alerts";
    std::array<std::string, 5> ButtonCaptions = {"First", "Prev", "Zoom to route leg", "Next", "Last"};
    // The dialog's placement: its top edge (main window coordinates) after FormShow, and its bottom edge as the
    // window reports it (the inspector is placed on it).
    std::int32_t DialogTop = 0;
    std::int32_t DialogHeight = kAlarmDlgHeight;
    AlarmDlgColours Colours;

private:
    void fitMainView(GeoPoint p, GeoPoint q, bool zoom);
    void addRow(const TDangerObject& o, std::string column0, std::int32_t leg, std::int32_t list);
    void loadRouteMode(std::vector<TDangerObject>& dangers, std::vector<TDangerObject>& cautions, bool legsOfDangersChecked,
                       bool markerTexts, std::int32_t& resultCount);
    // Marks waypoint a of the route slot, when the slot holds it.
    void markWaypoint(int a, std::uint8_t bit);
    [[nodiscard]] std::string describe(std::int32_t classCode) const;
    [[nodiscard]] R_typ* routeSlot() const;
    void routeWalk(bool rightButton, int leg, bool selectRows);

    AlarmDlgHost* m_host;
};

}  // namespace orveld
