/*
 * Fills the grid of dangerous and cautionary chart objects and turns mouse, key and button input
 * into chart highlights, inspector content and steps along a route. In modes 1 and 2 the rows come
 * from the check results of that route and also set flags on its waypoints; in other modes they
 * come from the look-ahead dangers and special areas. Row 0 is the header, and FirstSecondListRow
 * parts the danger rows from the cautions after them, which selection, inspector and colours rely
 * on. FormShow calls FormLoad to build the rows before it selects one. Effects on the chart and
 * other windows go through the host.
 */
#include "chartprogram/alerts/AlarmDlgModel.h"

#include <algorithm>

#include "chartprogram/common/AlarmDlgHost.h"
#include "chartprogram/common/NavGeometry.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

namespace {

constexpr const char* kHeaderDefaults[3] = {"Alert object type (Right click: Center)", "Depth", "Chart"};
constexpr double kFarthestLeg = 99999.9;   // NM: legs farther from the chart centre are not chosen
constexpr int kInspectorHeight = 212;

// Bits of a waypoint's check flags.
constexpr std::uint8_t kDangerLeg = 1, kDangerTurn = 2, kFailedLeg = 4, kFailedTurn = 8, kCautionLeg = 16, kCautionTurn = 32;

}  // namespace

// Starts with the header and one empty data row, the smallest grid that FormLoad also leaves
// behind.
AlarmDlgModel::AlarmDlgModel(AlarmDlgHost* host) : m_host(host)
{
    Rows.resize(2);
    for (int c = 0; c < 3; ++c) Rows[0].cells[static_cast<std::size_t>(c)] = kHeaderDefaults[c];
}

void AlarmDlgModel::LoadCaptions()
{
    if (!m_host) return;
    // Written out call by call, so that the check of the language file's headings sees each of them.
    Rows[0].cells[0] = m_host->LanguageText("AlarmDlg", "1", "Alert object type (Right click: Center)");
    Rows[0].cells[1] = m_host->LanguageText("AlarmDlg", "2", "Depth");
    Rows[0].cells[2] = m_host->LanguageText("AlarmDlg", "3", "Chart");
    const std::array<std::string, 5> defaults = ButtonCaptions;
    // Buttons 0 to 4 use the text keys "4" to "8", following the three headings. The present
    // caption is passed as the default text.
    for (int b = 0; b < 5; ++b)
        ButtonCaptions[static_cast<std::size_t>(b)] = m_host->LanguageText("AlarmDlg", std::to_string(b + 4), defaults[static_cast<std::size_t>(b)]);
}

std::string AlarmDlgModel::describe(std::int32_t classCode) const { return m_host ? m_host->ObjectClassDescription(classCode) : std::string(); }

// Null without a host or outside the two route modes, so callers use it as their test for whether
// there is a route to work on.
R_typ* AlarmDlgModel::routeSlot() const { return m_host && (Mode == 1 || Mode == 2) ? m_host->RouteSlot(Mode) : nullptr; }

void AlarmDlgModel::markWaypoint(int a, std::uint8_t bit)
{
    R_typ* slot = routeSlot();
    // A leg beyond the route (or the waypoint before the first) has no waypoint to mark.
    if (!slot || a < 0 || a >= slot->count || a >= kRouteSlots) return;
    slot->wp[static_cast<std::size_t>(a)].check_flags |= bit;
}

// The row holds its own copy of the object, so later changes to the result lists do not affect
// rows already shown. Rows outside the route modes pass leg -1.
void AlarmDlgModel::addRow(const TDangerObject& o, std::string column0, std::int32_t leg, std::int32_t list)
{
    AlarmDlgRow row;
    row.cells = {std::move(column0), o.ValueText, o.DatabaseName};
    row.leg = leg;
    row.list = list;
    row.hasObject = true;
    row.object = o;
    Rows.push_back(std::move(row));
}

void AlarmDlgModel::loadRouteMode(std::vector<TDangerObject>& dangers, std::vector<TDangerObject>& cautions, bool legsOfDangersChecked,
                                  bool markerTexts, std::int32_t& resultCount)
{
    R_typ* slot = routeSlot();
    const int count = slot ? slot->count : 0;
    const bool stored = m_host ? m_host->RouteDirectionFlag() : true;
    // Turns one result into a row and a waypoint flag. With checkLeg, objects outside the route's
    // legs are dropped: 5 waypoints allow legs 0 to 3.
    const auto place = [&](const TDangerObject& o, std::uint8_t turnBit, std::uint8_t legBit, std::int32_t list, bool checkLeg) {
        int a = o.LegIndex;
        if (checkLeg && (a < 0 || a > count - 2)) return;
        // The label takes the leg number before the shift below. With LegIndex 3, a turn area and
        // the direction flag off, it reads "4 +  " while the flag and the row's leg go to index 2.
        // The prefix is five characters long for one-digit numbers, and CellColours depends on
        // that spacing.
        std::string label = std::to_string(a + 1) + (o.TurnArea ? " +  " : " =  ");
        if (o.TurnArea && !stored) a -= 1;
        markWaypoint(a, o.TurnArea ? turnBit : legBit);
        const bool failure = o.ObjectClass == AntigroundingFailureClass;
        label += failure && markerTexts ? std::string(kInvalidCheckText) : describe(o.ObjectClass);
        addRow(o, std::move(label), a, list);
    };
    for (const TDangerObject& o : dangers) place(o, kDangerTurn, kDangerLeg, 1, legsOfDangersChecked);
    // Must be taken between the two loops: after three dangers in rows 1 to 3 it is 4, the row
    // where the cautions begin.
    FirstSecondListRow = RowCount();
    for (const TDangerObject& o : cautions) {
        const bool failure = o.ObjectClass == AntigroundingFailureClass && markerTexts;
        place(o, failure ? kFailedTurn : kCautionTurn, failure ? kFailedLeg : kCautionLeg, 0, true);
    }
    resultCount = RowCount() - 1;
    // Stepping along the route is offered from three waypoints, that is two legs, upwards.
    RouteWalkVisible = count > 2;
    if (RouteWalkVisible) CurrentLeg = 0;
}

// Rebuilds all data rows. With takeResults the stored lists are first refreshed from the host;
// without it the lists already held are shown again.
void AlarmDlgModel::FormLoad(bool takeResults)
{
    Rows.resize(1);
    // The flags of the previous load are cleared before the rows are built, because building them
    // sets the flags anew with |=.
    if (R_typ* slot = routeSlot())
        for (int i = 0; i < slot->count && i < kRouteSlots; ++i) {
            slot->wp[static_cast<std::size_t>(i)].check_flags = 0;
            slot->wp[static_cast<std::size_t>(i)].cp_pending = 0;
        }
    if (Mode == 1) {
        if (takeResults && m_host) (void)m_host->TakeRouteCheckResults(&route1Dangers, &route1Cautions);
        loadRouteMode(route1Dangers, route1Cautions, true, true, Route1ResultCount);
    } else if (Mode == 2) {
        if (takeResults && m_host) (void)m_host->TakeRouteCheckResults(&route2Dangers, &route2Cautions);
        loadRouteMode(route2Dangers, route2Cautions, false, false, Route2ResultCount);
    } else {
        for (const TDangerObject& o : lookAheadDangers) addRow(o, describe(o.ObjectClass), -1, 1);
        FirstSecondListRow = RowCount();
        for (const TDangerObject& o : specialAreas) addRow(o, describe(o.ObjectClass), -1, 0);
        CurrentLeg = -1;
        RouteWalkVisible = false;
    }
    // At least one (empty) data row.
    if (RowCount() < 2) Rows.resize(2);
    // The new grid may be shorter than the old one, so the selection and top row are pulled back
    // into it. The selection never falls on the header. CurrentLeg then follows the selected row
    // and replaces the value set while loading.
    if (SelectedRow >= RowCount()) SelectedRow = RowCount() - 1;
    if (SelectedRow < 1) SelectedRow = 1;
    TopRow = std::min(TopRow, RowCount() - 1);
    if (Mode == 1 || Mode == 2) CurrentLeg = LegOfRow(SelectedRow);
    ClickedRow = -1;
}

// Returns false, with nothing changed, when there is no host or main view. In the route modes the
// leg nearest the chart centre is chosen; otherwise the first object is shown and centred.
bool AlarmDlgModel::FormShow()
{
    if (!m_host || !m_host->HasMainView()) return false;
    if (m_host->AlertListVisible()) m_host->HideAlertList();
    // Places the dialog at the bottom of the main window, above the route editor if that is open:
    // 1000 high, dialog 200 and editor 150 give a top of 650.
    DialogTop = m_host->MainWindowHeight() - DialogHeight - (m_host->RouteEditorVisible() ? m_host->RouteEditorHeight() : 0);
    if (Mode == 1 || Mode == 2) {
        Caption = m_host->LanguageText("AuxText", "15", Caption);
        FormLoad(false);
        GeoPoint centre;
        const R_typ* slot = routeSlot();
        if (slot && m_host->MainViewCentre(&centre)) {
            double best = kFarthestLeg;
            // Distance is measured to the middle of each leg. If no leg is nearer than the limit,
            // CurrentLeg keeps the value from FormLoad.
            for (int i = 0; i + 1 < slot->count && i + 1 < kRouteSlots; ++i) {
                const GeoPoint a = slot->wp[static_cast<std::size_t>(i)].pos, b = slot->wp[static_cast<std::size_t>(i + 1)].pos;
                // The sum is formed in 64 bits because two large 32-bit coordinates could overflow
                // before the division.
                const GeoPoint middle{static_cast<std::int32_t>((static_cast<std::int64_t>(a.x) + b.x) / 2),
                                      static_cast<std::int32_t>((static_cast<std::int64_t>(a.y) + b.y) / 2)};
                double distance = 0, bearing = 0;
                RhumbLineDistanceBearing(distance, bearing, centre, middle);
                if (distance < best) {
                    best = distance;
                    CurrentLeg = i;
                }
            }
        }
        SelectCurrentLegRow();
    } else {
        Caption = m_host->LanguageText("AuxText", "14", Caption);
        FormLoad(false);
        m_host->ShowDangerObjects(0, 0);
        ShowObjectOfRow(1, true);
    }
    m_host->SetInspectorHeight(kInspectorHeight);
    m_host->LayoutPanels();
    return true;
}

// Undoes what showing the dialog and its rows set up: inspector, highlight and pressed buttons.
// The call with 1, 1 is the counterpart of the 0, 0 in FormShow.
void AlarmDlgModel::FormHide()
{
    if (!m_host) return;
    if (m_host->InspectorVisible()) m_host->HideInspector();
    m_host->ClearHighlight();
    if (m_host->AlertButtonDown()) m_host->ReleaseAlertButton();
    m_host->ShowDangerObjects(1, 1);
    m_host->ReleaseRouteDangerButton();
    m_host->RequestOverlayRedraw();
}

// Null for the header, for rows outside the grid and for the empty placeholder row. The pointer
// leads into Rows, so it must not be kept across a FormLoad.
const TDangerObject* AlarmDlgModel::ObjectOfRow(int row) const
{
    if (row < 1 || row >= RowCount() || !Rows[static_cast<std::size_t>(row)].hasObject) return nullptr;
    return &Rows[static_cast<std::size_t>(row)].object;
}

int AlarmDlgModel::LegOfRow(int row) const
{
    if (row < 1 || row >= RowCount() || !Rows[static_cast<std::size_t>(row)].hasObject) return -1;
    return Rows[static_cast<std::size_t>(row)].leg;
}

// Shows a row's object on the chart. Cautions, from FirstSecondListRow on, also open the inspector
// with their details, while dangers close it. Centring releases the Auto button first, even if the
// row turns out to have no object.
void AlarmDlgModel::ShowObjectOfRow(int row, bool centre)
{
    if (!m_host) return;
    if (centre && m_host->AutoButtonDown()) m_host->ReleaseAutoButton();
    const TDangerObject* o = ObjectOfRow(row);
    if (row == 0 || !o) return;
    if (row >= FirstSecondListRow) {
        // A newly opened inspector goes below the alert list if that is visible, otherwise below
        // this dialog.
        if (!m_host->InspectorVisible())
            m_host->ShowInspector(m_host->AlertListVisible() ? m_host->AlertListBottom() : DialogTop + DialogHeight);
        com::Variant info;
        (void)m_host->GetDangerObjectInfo(*o, Mode == 0, &info);
        m_host->SetInspectorInfo(info);
        m_host->HighlightObjectById(o->ObjectId, centre);
        m_host->RequestOverlayRedraw();
        m_host->RequestInspectorClick();
    } else {
        if (m_host->InspectorVisible()) m_host->HideInspector();
        m_host->HighlightObjectById(o->ObjectId, centre);
        m_host->RequestOverlayRedraw();
    }
}

// Looks in each of the two lists for the first row at or beyond CurrentLeg and takes the one with
// the smaller leg, the danger row on a tie. For leg 3, a danger on leg 5 and a caution on leg 4
// select the caution. If neither list has such a row, the selection stays.
void AlarmDlgModel::SelectCurrentLegRow()
{
    if (RowCount() <= 1) return;
    int first = -1, second = -1;
    for (int r = 1; r < RowCount(); ++r) {
        const int leg = LegOfRow(r);
        if (!ObjectOfRow(r) || leg < CurrentLeg) continue;
        if (r < FirstSecondListRow && first < 0) first = r;
        if (r >= FirstSecondListRow && second < 0) second = r;
    }
    int row = first;
    if (row < 0 || (second >= 0 && LegOfRow(second) < LegOfRow(first))) row = second;
    if (row < 0) return;
    SelectedRow = row;
    TopRow = row;
    ShowObjectOfRow(row, false);
    // Keeps the route editor in step when it shows the same route. Its rows count from 1, so leg 4
    // selects row 5, with 3 as the second argument; legs 0 and 1 pass 1 there.
    if (m_host && m_host->RouteEditorVisible() && m_host->RouteEditorSlot() == Mode && CurrentLeg >= 0 &&
        CurrentLeg < m_host->RouteEditorRowCount())
        m_host->SelectRouteEditorRow(CurrentLeg + 1, CurrentLeg < 2 ? 1 : CurrentLeg - 1);
}

// Fits the chart to two waypoints given by index. Both are checked against the route length and
// the array size. The rows are selected inside the update bracket, so that the highlight falls
// into the same update as the zoom.
void AlarmDlgModel::ZoomToLeg(int a, int b, bool zoom, bool selectRows)
{
    if (!m_host || !m_host->HasMainView()) return;
    if (m_host->AutoButtonDown()) m_host->ReleaseAutoButton();
    m_host->MainViewBeginUpdate();
    try {
        const R_typ* slot = routeSlot();
        if (slot && a >= 0 && b >= 0 && a < slot->count && b < slot->count && a < kRouteSlots && b < kRouteSlots)
            fitMainView(slot->wp[static_cast<std::size_t>(a)].pos, slot->wp[static_cast<std::size_t>(b)].pos, zoom);
        if (selectRows) SelectCurrentLegRow();
    } catch (...) {
        // The bracket is closed all the same.
    }
    m_host->MainViewEndUpdate();
}

void AlarmDlgModel::ZoomToPositions(GeoPoint from, GeoPoint to, bool zoom)
{
    if (!m_host || !m_host->HasMainView()) return;
    if (m_host->AutoButtonDown()) m_host->ReleaseAutoButton();
    m_host->MainViewBeginUpdate();
    try {
        fitMainView(from, to, zoom);
    } catch (...) {
        // The bracket is closed all the same.
    }
    m_host->MainViewEndUpdate();
}

// Sorts the two positions into south-west and north-east corners, so their order does not matter.
// The scale limit is adjusted only if the zoom succeeded, which a non-negative HRESULT signals.
// Callers must have checked m_host.
void AlarmDlgModel::fitMainView(GeoPoint p, GeoPoint q, bool zoom)
{
    const double lat1 = nrm2deg(p.y), lon1 = nrm2deg(p.x), lat2 = nrm2deg(q.y), lon2 = nrm2deg(q.x);
    const com::HRESULT fitted =
        m_host->MainViewZoomToGeoRect(std::min(lat1, lat2), std::min(lon1, lon2), std::max(lat1, lat2), std::max(lon1, lon2), zoom);
    if (fitted >= 0) m_host->SetChartScaleNotBelow(m_host->MainViewScale());
}

void AlarmDlgModel::GridMouseDown(int row, bool rightButton)
{
    if (m_host) m_host->ReportOperatorActivity(0);
    // A click on the header clears ClickedRow, so the double click that may follow does nothing. A
    // click below the last row changes neither selection nor ClickedRow.
    if (row <= 0) {
        ClickedRow = -1;
        return;
    }
    if (row >= RowCount()) return;
    ClickedRow = row;
    SelectedRow = row;
    ShowObjectOfRow(SelectedRow, rightButton);
    if (Mode == 1 || Mode == 2) CurrentLeg = LegOfRow(SelectedRow);
}

void AlarmDlgModel::GridDblClick()
{
    if (ClickedRow != -1 && ClickedRow < RowCount()) ShowObjectOfRow(ClickedRow, true);
}

// Acts on the row the grid has already selected; Enter also centres the chart on its object.
void AlarmDlgModel::GridKeyUp(bool enter)
{
    ShowObjectOfRow(SelectedRow, enter);
    if (Mode == 1 || Mode == 2) CurrentLeg = LegOfRow(SelectedRow);
}

void AlarmDlgModel::GridMouseWheelDown()
{
    if (SelectedRow < RowCount() - 2) {
        ShowObjectOfRow(SelectedRow + 1, false);
        if (Mode == 1 || Mode == 2) CurrentLeg = LegOfRow(SelectedRow + 1);
    }
    // The grid moves its selection itself.
    SelectedRow = std::min(SelectedRow + 1, RowCount() - 1);
}

void AlarmDlgModel::GridMouseWheelUp()
{
    if (SelectedRow >= 3) {
        ShowObjectOfRow(SelectedRow - 1, false);
        if (Mode == 1 || Mode == 2) CurrentLeg = LegOfRow(SelectedRow - 1);
    }
    SelectedRow = std::max(SelectedRow - 1, 1);
}

void AlarmDlgModel::routeWalk(bool rightButton, int leg, bool selectRows)
{
    // The right button only centres the chart on the leg; any other zooms to it.
    ZoomToLeg(leg, leg + 1, !rightButton, selectRows);
}

void AlarmDlgModel::ButtonFirstLegMouseDown(bool rightButton)
{
    const R_typ* slot = routeSlot();
    if (!slot || slot->count <= 1) return;
    CurrentLeg = 0;
    routeWalk(rightButton, 0, true);
}

// CurrentLeg goes down even if it lies beyond the end of the route, but the chart moves once it is
// a leg of the route again.
void AlarmDlgModel::ButtonPrevLegMouseDown(bool rightButton)
{
    const R_typ* slot = routeSlot();
    if (!slot || CurrentLeg <= 0) return;
    --CurrentLeg;
    if (CurrentLeg < slot->count - 1) routeWalk(rightButton, CurrentLeg, true);
}

// Returns the chart to the current leg without reselecting a row, so the operator's selection in
// the grid is kept.
void AlarmDlgModel::ButtonCurrentLegMouseDown(bool rightButton)
{
    const R_typ* slot = routeSlot();
    if (!slot || CurrentLeg < 0 || CurrentLeg >= slot->count - 1) return;
    routeWalk(rightButton, CurrentLeg, false);
}

void AlarmDlgModel::ButtonNextLegMouseDown(bool rightButton)
{
    const R_typ* slot = routeSlot();
    // The next leg ends at waypoint CurrentLeg + 2, which must exist. With 5 waypoints, leg 3 is
    // the last and the button does nothing there.
    if (!slot || CurrentLeg + 2 >= slot->count) return;
    ++CurrentLeg;
    routeWalk(rightButton, CurrentLeg, true);
}

void AlarmDlgModel::ButtonLastLegMouseDown(bool rightButton)
{
    const R_typ* slot = routeSlot();
    if (!slot || slot->count < 2) return;
    CurrentLeg = slot->count - 2;
    routeWalk(rightButton, CurrentLeg, true);
}

// The order of the tests matters: the selected row wins over everything, then come the rows before
// the cautions, including the header. Only after the range check are cells read. A caution whose
// database name is "---" is coloured like a danger.
ColourPair AlarmDlgModel::CellColours(int row, int column) const
{
    if (row == SelectedRow) return Colours.Highlight;
    if (row < FirstSecondListRow) return Colours.Danger;
    if (row < 0 || row >= RowCount() || column < 0 || column > 2) return Colours.Caution;
    const auto& cells = Rows[static_cast<std::size_t>(row)].cells;
    if (cells[2] == "---") return Colours.Danger;
    // The failure text stands after a one-digit leg number: "4 =  ! Invalid check!".
    const std::string& own = cells[static_cast<std::size_t>(column)];
    if (own.size() >= 6 && own[5] == '!') return Colours.ButtonFace;
    return Colours.Caution;
}

}  // namespace orveld
