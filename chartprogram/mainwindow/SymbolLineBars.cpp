#include "chartprogram/mainwindow/SymbolLineBars.h"
#include "chartprogram/tools/LopPage.h"

#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {
namespace {

namespace F = SettingsFields;

// The position is the image number and the value is the symbol code, so image 3 gives code 18.
// Each code from 0 to 49 occurs once; reordering the table changes what already stored image
// numbers mean.
constexpr std::array<int, kSymbolImages> kCodeOfImage = {30, 1,  3,  18, 8,  19, 20, 9,  27, 28, 0,  2,  21,
                                                         4,  29, 22, 23, 24, 25, 26, 31, 32, 33, 34, 35, 11,
                                                         36, 37, 10, 14, 15, 16, 38, 39, 40, 13, 41, 42, 12,
                                                         17, 7,  5,  6,  43, 44, 45, 46, 47, 48, 49};
constexpr int kYellow = 4;

SymbolLineBars g_bars;
SymbolLineBarsHost g_standIn;
// Never null, so callers use it unchecked. It is not owned: a host must be taken out with a null
// call before it is destroyed.
SymbolLineBarsHost* g_host = &g_standIn;

SymbolLineBarsHost& host() { return *g_host; }

// Ship clock seconds as a day number with a fraction: clock 0 gives 25569.0 and 43200 gives
// 25569.5.
double nowDays() { return double(objectEditingHost().ShipClock()) / 86400.0 + 25569.0; }

}  // namespace

// Returns -1 for an image outside the table. Code 0 is a valid symbol, so callers must test for a
// negative result, not for zero.
int SymbolCodeOfImage(int image) {
    if (image < 0 || image >= kSymbolImages) return -1;
    return kCodeOfImage[std::size_t(image)];
}

SymbolLineBars& symbolLineBars() { return g_bars; }
// Resets the bars' state only; the host and the shared edit and input states stay as they are.
void resetSymbolLineBarsForTesting() { g_bars = SymbolLineBars{}; }
SymbolLineBarsHost& symbolLineBarsHost() { return *g_host; }
void setSymbolLineBarsHost(SymbolLineBarsHost* h) { g_host = h != nullptr ? h : &g_standIn; }

void SymbolLineBars::LoadSymbolButtons() {
    for (int tag = kFirstCustomSymbolTag; tag <= kLastCustomSymbolTag; ++tag) {
        const int image = host().StoredSymbolImage(tag);
        // Buttons never set show the panel's images in order.
        state.customImage[std::size_t(tag)] = image >= 0 && image < kSymbolImages ? image : tag - kFirstCustomSymbolTag;
    }
}

// ---- symbol bar -------------------------------------------------------------------------------------------

void SymbolLineBars::SyFixedClick(int button) {
    // The four fixed buttons bypass the image table: button 2 gives code 51, just past the table's
    // highest code of 49. They also force yellow, and leave LastSymbolButton on the custom button
    // used before.
    if (button < 1 || button > 4) return;
    ObjectEditState& st = objectEditState();
    st.SymbolCode = 49 + button;
    st.SymbolColour = kYellow;
    state.symbolButtonDown = button;
    state.symbolColourDown = kYellow;
    state.selectionPanelShown = false;
    state.SymbSelBtnDown = false;
}

void SymbolLineBars::SyExecute(int tag) {
    if (tag < kFirstCustomSymbolTag || tag > kLastCustomSymbolTag) return;
    ObjectEditState& st = objectEditState();
    // Has to be read before symbolButtonDown is overwritten below. The selection panel closes only
    // when coming from a fixed button; going from one custom button to another leaves it open.
    const bool fixedDown = state.symbolButtonDown >= 1 && state.symbolButtonDown <= 4;
    // Tells SymbToolBtnClick which button receives the next image picked in the panel.
    st.LastSymbolButton = tag;
    const int code = SymbolCodeOfImage(state.customImage[std::size_t(tag)]);
    if (code >= 0) st.SymbolCode = code;
    // Down buttons are numbered one above their tag.
    state.symbolButtonDown = tag + 1;
    if (fixedDown) {
        state.selectionPanelShown = false;
        state.SymbSelBtnDown = false;
    }
}

void SymbolLineBars::SyChange() {
    if (state.selectionPanelShown) {
        state.selectionPanelShown = false;
        state.SymbSelBtnDown = false;
        return;
    }
    state.selectionPanelShown = true;
    state.SymbSelBtnDown = true;
}

// A pick in the selection panel takes effect at once as the current symbol. It is also put on the
// last pressed custom button and stored, so that LoadSymbolButtons finds it again. When no custom
// button was pressed before, only the current code changes.
void SymbolLineBars::SymbToolBtnClick(int image) {
    const int code = SymbolCodeOfImage(image);
    if (code < 0) return;
    ObjectEditState& st = objectEditState();
    const int tag = st.LastSymbolButton;
    if (tag >= kFirstCustomSymbolTag && tag <= kLastCustomSymbolTag) {
        state.customImage[std::size_t(tag)] = image;
        host().StoreSymbolImage(tag, image);
    }
    st.SymbolCode = code;
}

void SymbolLineBars::SyColourExecute(int colour) {
    if (colour < 1 || colour > 6) return;
    objectEditState().SymbolColour = colour;
    state.symbolColourDown = colour;
}

void SymbolLineBars::sy_delExecute() {
    ChartInputState& in = chartInputState();
    // Deleting, moving and placing exclude each other, so each of the three tool handlers sets its
    // own mode and clears the other two.
    in.EditBusy = true;
    in.SymbolPlacing = false;
    in.SymbolMoving = false;
    in.DeleteMode = 5;
    host().RequestOverlayRedraw();
}

void SymbolLineBars::sy_editExecute() {
    ChartInputState& in = chartInputState();
    in.EditBusy = true;
    in.SymbolMoving = true;
    in.SymbolPlacing = false;
    in.DeleteMode = 0;
    userObjects().SetKeptTrackNoticePending(false);
}

void SymbolLineBars::sy_drawExecute() {
    ChartInputState& in = chartInputState();
    in.EditBusy = true;
    in.SymbolPlacing = true;
    in.SymbolMoving = false;
    in.DeleteMode = 0;
    applyTimeFilterRule();
}

// A newly stored object stays visible: a "shown after" moment in the future gives way to now, unless
// now lies inside the from-to window.
void SymbolLineBars::applyTimeFilterRule() { ShowNewSymbolsInFilter(nowDays()); }

void SymbolLineBars::SyOkExecute(bool) {
    ChartInputState& in = chartInputState();
    state.btnSyOkDown = false;
    // With a tool armed, OK only disarms it and drops the symbol being moved; the bar stays open.
    // A further press, with EditBusy now false, closes the bar and its panel.
    if (in.EditBusy) {
        in.EditBusy = false;
        in.SymbolPlacing = false;
        in.SymbolMoving = false;
        in.DeleteMode = 0;
        userObjects().SetKeptTrackNoticePending(false);
        objectEditState().MovingSymbolId = 0;
        host().RequestOverlayRedraw();
        return;
    }
    state.symbolBarShown = false;
    state.selectionPanelShown = false;
    state.SymbSelBtnDown = false;
    host().LayoutPanels();
    host().RequestOverlayRedraw();
    host().HideRoutePanel();
    host().ArrangeDataPanels();
}

// ---- line bar ---------------------------------------------------------------------------------------------

void SymbolLineBars::LiKindExecute(int kind) {
    if (kind < 0 || kind > 3) return;
    chartInputState().LineKind = kind;
}

void SymbolLineBars::LiSpecialKindClick(int kind) {
    // Kinds 4 to 6 always start in yellow, whereas kinds 0 to 3 keep the colour chosen before.
    if (kind < 4 || kind > 6) return;
    chartInputState().LineKind = kind;
    objectEditState().LineColour = kYellow;
    state.lineColourDown = kYellow;
}

void SymbolLineBars::LiColourExecute(int colour) {
    if (colour < 1 || colour > 6) return;
    objectEditState().LineColour = colour;
    state.lineColourDown = colour;
}

void SymbolLineBars::LiDdelExecute() {
    ChartInputState& in = chartInputState();
    in.EditBusy = true;
    in.DeleteMode = 3;
    // With no line operation set, LiOkExecute neither recolours nor completes a line after
    // deleting.
    in.LineOperation = 0;
}

void SymbolLineBars::LiEditExecute() {
    ChartInputState& in = chartInputState();
    in.EditBusy = true;
    in.DeleteMode = 0;
    userObjects().SetKeptTrackNoticePending(false);
    in.LineOperation = 3;
    in.SelectKind = 3;
}

void SymbolLineBars::LiDrawExecute() {
    ChartInputState& in = chartInputState();
    in.EditBusy = true;
    in.DeleteMode = 0;
    userObjects().SetKeptTrackNoticePending(false);
    // Starts a new line from zero points; LiOkExecute later decides by this count whether the line
    // is kept, closed or removed.
    in.EditPointCount = 0;
    in.LineOperation = 2;
    objectEditState().PreviousClickX = -10000;
    applyTimeFilterRule();
}

void SymbolLineBars::btnLiListClick(bool down) {
    state.btnLiListDown = down;
    host().ShowListWindow(down);
}

// Works in two stages: first the edited or drawn object is completed in the database, then the
// tool is disarmed or, if none was armed, the bar is closed. The order matters because the second
// stage clears the object id, the point count and the operation that the first one reads.
void SymbolLineBars::LiOkExecute(bool) {
    ChartInputState& in = chartInputState();
    ObjectEditState& st = objectEditState();
    UserObjects& db = userObjects();
    if (in.LineOperation == 3 && in.LineKind < 2 && in.DeleteMode == 0 && st.EditedObjectId != 0) {
        UserObjectRecord r;
        // A record that is gone keeps nothing to recolour; the finish goes on.
        if (db.ReadObjectRecord(kObjectLineOrArea, st.EditedObjectId, r)) {
            // Types from 11 up carry an offset of 10 above the colour, which must survive
            // recolouring. With colour 5, type 2 becomes 5 and type 12 becomes 15.
            r.setType(std::uint16_t(st.LineColour + (r.type() >= 11 ? 10 : 0)));
            r.setLength(0);
            r.setCreationTime(std::uint32_t(objectEditingHost().ShipClock()));
            (void)db.RewriteObjectRecord(r);
        }
    }
    if (in.LineOperation == 2 && st.EditedObjectId != 0) {
        // A single point makes no line, so the object is removed. Kind 1 is closed by storing its
        // first point again at the end: three clicked points become four.
        if (in.EditPointCount == 1) {
            db.DeleteUserObject(kObjectLineOrArea, st.EditedObjectId);
        } else if (in.LineKind == 1 && in.EditPointCount >= 2) {
            UserPointRecord first;
            if (db.ReadPointRecord(st.EditedObjectId, 1, first)) {
                const GeoPoint at{deg2nrm(recordUnitsToDegrees(first.longitude())),
                                  deg2nrm(recordUnitsToDegrees(first.latitude()))};
                // Raised before the insert and taken back if it fails, so the count matches the
                // stored points either way.
                ++in.EditPointCount;
                if (!InsertUserObject(at, kObjectLineOrArea, false)) --in.EditPointCount;
            }
        }
    }
    state.btnLiOkDown = false;
    state.btnLiListDown = false;
    host().ShowListWindow(false);
    if (in.EditBusy) {
        in.EditBusy = false;
        in.DeleteMode = 0;
        db.SetKeptTrackNoticePending(false);
        in.SelectKind = 0;
        host().ObjectDialogLeavePicking();
        // While the SAR dialog is shown, the edited object's id outlives the end of the editing.
        if (!host().SarDialogShown()) st.EditedObjectId = 0;
        in.EditPointCount = 0;
        if (in.LineOperation == 2 || in.LineOperation == 3) {
            in.LineOperation = 0;
            host().RequestOverlayRedraw();
        }
    } else {
        state.lineBarShown = false;
        host().LayoutPanels();
        host().RequestOverlayRedraw();
    }
    host().HideCrossPanel();
    host().HideRoutePanel();
    host().ArrangeDataPanels();
}

// ---- main window buttons ----------------------------------------------------------------------------------

void SymbolLineBars::TrackExecute() {
    ChartInputState& in = chartInputState();
    host().SwitchQueryToolOff();
    // Only the track modes are cancelled here; the delete modes of the line bar (3) and the symbol
    // bar (5) stay armed.
    if (in.DeleteMode == 1 || in.TrackCutPick) {
        in.DeleteMode = 0;
        userObjects().SetKeptTrackNoticePending(false);
        in.TrackCutPick = false;
    }
    state.trackButtonsDown = true;
    host().ShowTrackDialog();
    host().RefreshDataTransferChoices();
}

void SymbolLineBars::SymbolExecute() {
    ChartInputState& in = chartInputState();
    // Open bars are finished through their own OK handlers, so a half-drawn line is completed or
    // removed before the dialog appears.
    if (state.symbolBarShown) {
        state.btnSyOkDown = true;
        SyOkExecute(false);
    }
    if (state.lineBarShown) {
        state.btnLiOkDown = true;
        LiOkExecute(false);
    }
    host().HideObjectDialog();
    if (host().DataTransferIsDelete()) host().SetDataTransferItem(1);
    // Covers a pick that the line bar's OK did not already end, for example when that bar was not
    // shown.
    if (in.SelectKind != 0) {
        in.SelectKind = 0;
        host().ObjectDialogLeavePicking();
        in.EditBusy = false;
    }
    host().SwitchQueryToolOff();
    state.symbolButtonsDown = true;
    host().ShowSymbolDialog();
    host().RefreshDataTransferChoices();
}

void SymbolLineBars::OpenSymbolBar() {
    // Goes through the full OK handling instead of just hiding the bar, so a line in progress is
    // not left unfinished.
    if (state.lineBarShown) LiOkExecute(false);
    state.symbolBarShown = true;
    host().LayoutPanels();
}

void SymbolLineBars::OpenLineBar() {
    if (state.symbolBarShown) SyOkExecute(false);
    state.lineBarShown = true;
    host().LayoutPanels();
}

// ---- marks ------------------------------------------------------------------------------------------------

void SymbolLineBars::HandleMarkKey(int key) {
    ObjectEditingHost& eh = objectEditingHost();
    // Without a valid position no key does anything, and that includes cancelling an active MOB
    // mark.
    if (!eh.PositionValid()) return;
    ChartInputState& in = chartInputState();
    ObjectEditState& st = objectEditState();
    const GeoPoint own = eh.OwnShipPosition();
    // A repeated MOB key cancels the mark while the countdown still runs: the bearing is switched
    // off and the stored mark deleted. Once the window has run out, the same key sets a new mark
    // instead.
    if (key == kMarkKeyMob && in.MobActive && st.EventMarkWindow > 0) {
        state.eventMarkDown = false;
        if (host().BearingDown()) {
            host().SetBearingDown(false);
            host().BearingExecute();
        }
        in.MobActive = false;
        if (st.MobMarkId != 0) {
            userObjects().DeleteUserObject(kObjectSymbol, st.MobMarkId);
            st.MobMarkId = 0;
            host().RequestOverlayRedraw();
        }
        return;
    }
    std::uint32_t id = 0;
    if (key == kMarkKeyMob) {
        id = AddPointMark(own, kMobSymbol, kMobColour);
        st.MobMarkId = id;
        // The auto function is released before the bearing is switched on from own ship and the
        // view is centred there.
        if (host().AutoDown()) host().AutoExecuteRelease();
        host().SetBearingDown(true);
        host().BearingExecute();
        if (host().BearingPanelEnlarged()) host().BrgPanelXClick();
        in.MobActive = true;
        host().AnchorBearingAtOwnShip();
        host().CentreMainViewOnOwnShip();
    } else if (key == kMarkKeyEvent1) {
        id = AddPointMark(own, 51, kYellow);
    } else if (key == kMarkKeyEvent2) {
        id = AddPointMark(own, 50, kYellow);
    } else {
        // Any other key uses the symbol chosen on the bar, but in yellow and not in the chosen
        // symbol colour.
        id = AddPointMark(own, st.SymbolCode, kYellow);
    }
    // An id of 0 means no mark was added. For the MOB key the bearing and MobActive are already
    // set by then; only the dialog and redraw steps are skipped.
    if (id == 0) return;
    state.symbolButtonsDown = true;
    host().SetSymbolDialogShowAll();
    host().RefreshDataTransferChoices();
    host().RequestOverlayRedraw();
}

void SymbolLineBars::EventMarkExecute(bool down) {
    // Set before the key is handled, because a cancel clears it again. The window is written
    // afterwards, since HandleMarkKey tests the old countdown. A first press thus starts the full
    // window; a second one within it ends with the button up and the window at -1.
    state.eventMarkDown = down;
    HandleMarkKey(kMarkKeyMob);
    objectEditState().EventMarkWindow = state.eventMarkDown ? kEventMarkWindowSeconds : -1;
}

void SymbolLineBars::EventMarkBtnMouseDown(bool rightButton) {
    if (rightButton) HandleMarkKey(kMarkKeyEvent2);
}

void SymbolLineBars::EventMarkSecond() {
    // Takes one step per call and ignores 0 and -1, which both mean stopped. Going from 1 to 0
    // lifts the button but leaves the mark and MobActive in place, so the mark can no longer be
    // cancelled by the key.
    int& window = objectEditState().EventMarkWindow;
    if (window <= 0) return;
    if (--window == 0) state.eventMarkDown = false;
}

}  // namespace orveld
