// The route editor's logic (TWpDlg, "WpDlg") with its waypoint grid: the grid of EditedRoute (one row per
// waypoint: position, leg length and course, planned speed, lane, turn radius, rate of turn, ETA, delay,
// remarks), the route's default speed, lane and turn radius, the zone of the ETA column, the "Edit
// wayp.", "Lane" and "Info" boxes and the numeric keypad. It is the state machine that the window feeds
// with key, mouse and wheel events (virtual key codes, grid cells as (column, row), row 0 the header):
// every applied edit changes the route buffer at once, rewrites the waypoint's point record and refills.
//
// Cells: 14 columns (0 "wp", 1 "GC" leg icon, 2 "Lat.", 3 "Lon.", 4 leg length, 5 course, 6 speed,
// 7 lane, 8 turn radius, 9 rate of turn, 10 ETA, 11 delay, 12 remarks, 13 icon code); texts are 8-bit
// (the degree sign 0xB0). Row r shows slot r - 1 of the route.
//
// Sound behaviour beyond the plain rules: a typed latitude above 90 degrees, a longitude above 180,
// minutes above 59 or a hemisphere letter other than N/S (E/W) is refused and the cell marked
// (invalidCol, invalidRow) until the next typing; numbers are read locale-free with "." or ","; a remark
// typed on the route's first point keeps the route's tag lines ({FR} ... {IM}) and one on another point
// its picture link; a rate of turn of 0 leaves the radius; Insert and Delete change the buffer only when
// the main window renumbered the stored points.
//
// Thread safety: main thread only. One program-wide instance (wpDlgModel()).
//
// Example:
//   WpDlgModel& ed = wpDlgModel();
//   ed.FormShow();
//   ed.GridSelectCell(6, 3);               // the speed of waypoint 3
//   ed.GridSetEditText(6, 3, "12.5");
//   ed.GridKeyPress('\r');                 // applied, stored, refilled
#pragma once

#include "chartprogram/userobjects/EditorText.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orveld {

struct R_typ;

inline constexpr int kWpGridColumns = 14;

// How a grid cell is drawn.
struct WpGridCellStyle {
    bool ownBackground = false;   // background in `background` (else the grid's own)
    std::uint32_t background = 0;
    bool greyText = false;        // the value is the route default
    bool ownText = false;         // text in `text` (else the grid's own)
    std::uint32_t text = 0;
    bool marked = false;          // a refused typed value
    bool dashes = false;          // column 1: "---" instead of the icon
    int icon = -1;                // column 1: image 0..15 of the leg icons
    bool exactFrame = false;      // the framed (selected) cell: frame on its rectangle, else one pixel out
};

class WpDlgModel {
public:
    enum DefaultEdit { kNoEdit = 0, kSpeed, kLane, kTurn, kZone };
    // What the window does with a character key after the model saw it.
    enum class KeyAction { Pass, Swallow, PassThenEnter };

    WpDlgModel();

    // ---- window state (members of TWpDlg) ---------------------------------------------------------
    bool editPending = false;
    bool textChanged = false;
    bool shown = false;
    bool defaultsChanged = false;
    int editCol = 0;
    int editRow = 0;
    int downCol = 0;
    int downRow = 0;
    int selCol = 10;
    int selRow = 1;
    float totalDist = 0;
    float totalTime = 0;
    bool turnWarningShown = false;
    std::string editText;
    int routeSource = 0;          // 0 stored route; 1 or 2 a temporary route of the chart's direct-route function
    bool shiftDown = false;
    std::uint32_t lastKeyUp = 0;  // tick count (ms)
    bool routeTouched = false;

    // ---- controls -------------------------------------------------------------------------------------
    std::vector<std::array<std::string, kWpGridColumns>> cells;   // row 0 the header
    std::array<int, kWpGridColumns> colWidths{26, 26, 111, 108, 63, 54, 60, 66, 65, 64, 73, 53, 62, 62};
    int topRow = 1;
    bool ckEditWp = false;
    bool ckEditWpEnabled = true;
    bool ckShowLanes = true;
    bool ckShowInfo = true;
    UpDownValue udSpd{1, 500, 235, 1, false};
    UpDownValue udIdx{1, 100, 15, 1, false};
    UpDownValue udTurn{1, 100, 85, 1, false};
    UpDownValue udEta{-12, 12, 0, 1, false};
    std::string edSpd = "23.5";
    std::string edIdx = "0.15";
    std::string edTurn = "0.85";
    std::string edEta = " +0";
    DefaultEdit focusedEdit = kNoEdit;
    bool gridFocused = false;
    bool keypadVisible = false;
    std::string caption = "WpDlg";
    bool visible = false;
    int left = 0;
    int top = 0;
    int width = 1202;
    int height = 239;
    int keypadLeft = 0;
    int keypadHeight = 0;
    int invalidCol = -1;          // a refused typed value
    int invalidRow = -1;

    // ---- the grid -------------------------------------------------------------------------------------
    // Refills the grid (display) or recomputes the ETAs and totals; false when there is nothing to show
    // or typed text is still unapplied.
    bool FillGrid(bool display);
    // Applies editText to cell (editCol, editRow), stores the waypoint and refills.
    void ApplyCellEdit();
    // The leg from slot `index` to the next, and its row.
    void UpdateLeg(int index);
    void UpdateCaption();
    [[nodiscard]] int RowCount() const { return int(cells.size()); }
    void SetRowCount(int rows);
    [[nodiscard]] const std::string& Cell(int col, int row) const;
    void SetCell(int col, int row, std::string text);

    // ---- grid events -------------------------------------------------------------------------------------
    // The in-place editor opens on a cell: its text (a pending edit is applied first).
    std::string GridGetEditText(int col, int row);
    // The in-place editor's mask (Qt input-mask syntax; empty: none).
    [[nodiscard]] std::string GridGetEditMask(int col, int row) const;
    void GridSetEditText(int col, int row, const std::string& text);
    KeyAction GridKeyPress(char key);
    // True when the key was swallowed.
    bool GridKeyDown(int vk);
    void GridKeyUp(int vk);
    // Buttons: 0 left, 1 right, 2 middle.
    void GridMouseDown(int button, int col, int row);
    void GridMouseUp(int button, int col, int row);
    void GridMouseMove();
    // Always handled.
    void GridMouseWheel(int delta);
    // True when the cell may become the selected one (and it then is).
    bool GridSelectCell(int col, int row);
    void GridEnter();
    // The window's dialog-key handler for Tab (always handled).
    void DialogKeyTab();
    [[nodiscard]] WpGridCellStyle GridDrawCell(int col, int row) const;

    // ---- the window ---------------------------------------------------------------------------------------
    void FormShow();
    void FormHide();
    // True when the key was taken.
    bool FormKeyDown(int vk);
    // Always handled.
    void FormMouseWheel(int delta);
    void FormResize(int clientWidth, int clientHeight, int screenWidth);
    void UpDownClick(DefaultEdit edit, bool up);
    // The change handlers of the four up-downs (udSpdChangingEx ...): `direction` 0 none, 1 up, -1 down.
    void DefaultChanging(DefaultEdit edit, int position, int direction);
    // A key release in one of the four edits, with its text.
    void DefaultEditKeyUp(DefaultEdit edit, const std::string& text);
    // The edit pause's rewrite of the four edits from their up-downs.
    void RewriteEdits();
    void ckEditWpClick(bool checked);
    void ckEditWpMouseUp();
    void ckShowLanesClick(bool checked);
    void ckShowInfoClick(bool checked);
    void btnKbdClick();
    void btnXClick();

    // The grid's row as the ETA list selects it (scrolled so that it is the last visible row).
    void SelectRowFromEtaList(int row);
    // Data rows that fit at the current height.
    [[nodiscard]] int VisibleRows() const;

    // The window follows these.
    std::function<void()> changed;
    std::function<void()> hide;
    std::function<void()> focusGrid;

private:
    void notify();
    void applyPending();
    void centreOnRow(int row);
    void moveSelection(int col, int row);
    void writeDefaultText(DefaultEdit edit, int position);
    void turnWarningBox();
    void storeRemark(int pointNumber, const std::string& text);
    [[nodiscard]] bool trackControlAvailable() const;
    [[nodiscard]] int minimumTurnRadius() const;
    [[nodiscard]] int highlightedRow() const;
    void showHeaders();
    void writePositionCells(const R_typ& r, int slot);
};

// The grid's texts of a position (1/600000 degree): " DD\xB0 MM.mmm' N" and "DDD\xB0 MM.mmm' E".
[[nodiscard]] std::string GridLatitudeText(std::int32_t units);
[[nodiscard]] std::string GridLongitudeText(std::int32_t units);
// Reads a typed grid position (degrees); nullopt when it is refused.
[[nodiscard]] bool ReadGridCoordinate(const std::string& text, bool longitude, double& degrees);
// The icon code of a slot (column 13) and the image drawn for it in column 1.
[[nodiscard]] int WpIconCode(const R_typ& route, int slot);
[[nodiscard]] int WpIconImage(int code);

[[nodiscard]] WpDlgModel& wpDlgModel();
void resetWpDlgModelForTesting();

}  // namespace orveld
