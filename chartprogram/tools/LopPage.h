// LopPage: the "  LOP" page of the marine calculator without its window: the page's controls as state
// (LopPageControls) and its handlers over the program's lines of position (lopSlots()), the estimated
// position with its dead reckoning, and the dead-reckoning log.
//
//   SetButtonClick      a Set button pressed or released (the group of six, "ReAnchor", "Mark EP" and
//                       "Select EP for DR" has at most one button down); arms the slot or abandons the line
//   SetLopTimeFromAge   completes the line being drawn (second chart click, observed bearing)
//   AddObservedBearing  an observed bearing of a bearing device as a line (slots 1..3, the oldest moving up)
//   SetLopAgeFromTime   a typed time " hh:nn" as the line's age
//   ReAnchorLopAtCursor picks a bearing line under the cursor, and drops it at the cursor with the next call
//   AutoDrClick         the estimated position of the shown lines, its EP symbol, dead reckoning and log
//   OneSecond           the main window's second: age texts, "Auto DR" and "DR off" enabling
// The page's window (TMarCalc) shows LopPageControls after each call (onChanged).
//
// Positions and screen points come from the program-wide records: own ship and the chart box from
// overlayContext().in, the cursor from chartInputState(), the view's scale from chartDisplayValues(), the
// time from ShipZoneTime() and ShipTime().
//
// Thread safety: main thread only.
//
// Example:
//   LopPage page(host);
//   page.SetButtonClick(1, true, true);     // Set button 1: the next chart click starts line 1
#pragma once

#include "chartprogram/tools/DrLog.h"
#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace orveld {

class Canvas;
class MarCalcHost;

struct LopRow {
    bool setDown = false;     // btnLopN
    bool show = false;        // ckLopN
    std::string value;        // pnValN
    std::string time;         // edTimeN " hh:nn"
    std::string age;          // pnAgeN
    std::string text;         // edTextN
};

struct LopPageControls {
    std::array<LopRow, 6> rows;
    bool autoLopDown = false;       // btnAutoLop and btnAutoLop2
    bool ckAutoDr = false;
    bool ckAutoDrEnabled = false;
    bool ckExtendLop = false;
    bool reAnchorDown = false;      // btnReAnchor and btnReAnchor2
    bool markEpDown = false;
    bool setDrDown = false;
    bool autoDrEnabled = false;     // btnAutoDR and btnAutoDR2
    bool drOffEnabled = false;      // btnDrOff and btnDrOff2
};

// The default texts of the six lines.
[[nodiscard]] const char* LopDefaultText(int index);
// "%d:%02d" of an age in seconds.
[[nodiscard]] std::string LopAgeText(std::int32_t seconds);

class LopPage {
public:
    explicit LopPage(MarCalcHost& host);

    LopPageControls c;
    // The picked bearing line of a re-anchoring (0..2, -1 none) and its points when it was picked.
    int PickedLop = -1;
    GeoPoint PickedAnchor;
    GeoPoint PickedSecond;
    std::function<void()> onChanged;

    // Set button slot (1..6) pressed or released; byOperator: the operator's press (not the window's).
    void SetButtonClick(int slot, bool down, bool byOperator);
    void SetLopTimeFromAge(double ageDays);
    void AddObservedBearing(int number, double observationDayFraction, float bearingDeg);
    void SetLopAgeFromTime(int index, const std::string& text);
    [[nodiscard]] bool IsCursorOnLop(int x1, int y1, int x2, int y2) const;
    void ReAnchorLopAtCursor();
    void DrawDraggedLop(Canvas& canvas, int dx, int dy);
    // A line could be picked at the cursor now ("ReAnchor" down, nothing picked): the chart's grab cursor.
    [[nodiscard]] int LopUnderCursor() const;
    void ClearClick(bool byOperator);
    void AutoLopClick(bool down);
    void ReAnchorClick(bool down);
    void ShowClick(int slot, bool checked);
    void MarkEpClick(bool down);
    void SetDrClick(bool down);
    void AutoDrClick(bool noSender);
    void DrOffClick();
    void OneSecond();
    // The line being drawn follows the bearing tool: its value panel (" %.1f NM" or " %05.1f °") from the
    // tool's end (engine units).
    void ShowDrawingValue(GeoPoint toolEnd);
    // Appends one dead-reckoning log entry (event 1 to 4) at the position; false when nothing was written.
    bool WriteDrLog(int event, std::int32_t longitude, std::int32_t latitude);
    // The "Mark EP" click's stored EP: releases "Mark EP", ends the mark mode and logs event 1.
    void MarkEpPlaced(GeoPoint position);
    // A picked EP symbol starts dead reckoning: "Select EP for DR" and the query buttons released, DR started
    // from the symbol's stored position, event 2 logged.
    void EpSelectedForDr(GeoPoint storedPosition);
    // Resets the controls of empty slots, ends entries and releases the page's mode buttons (the window's
    // hide); FormShow's part: the reset without clearing, "Auto DR" unchecked and disabled, "ReAnchor" up.
    void PageHidden();
    void PageShown();

private:
    void bearingHandler(bool byOperator);
    void distanceHandler();
    void abandonDrawing(int firstOwn, int lastOwn);
    void releaseGroupExcept(int slot);
    void changed();
    MarCalcHost& m_host;
};

// Makes the symbol filter show a new symbol: when its "after" time lies after `now` and `now` lies outside
// its from-to interval, the "after" time becomes `now` (date values).
void ShowNewSymbolsInFilter(double now);

}  // namespace orveld
