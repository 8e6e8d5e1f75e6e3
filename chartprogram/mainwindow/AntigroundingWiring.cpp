/*
 * Links a search view, which looks for dangers ahead of own ship, with the main view, the alert
 * manager and the windows that list dangers. SessionStart stores the borrowed views and sets up
 * the search; NewOwnShipFix then feeds both views and follows the chart coverage at the ship.
 * Finished searches come back through TakeDangerLists and CopyDangerObjectsToMainView, route
 * checks through ShowRouteCheckResults. The remaining methods answer the dialog and the alert
 * list, partly by setting request flags that the main tick serves. StopSearch must run before the
 * views go, since they are held as plain pointers.
 */
#include "chartprogram/mainwindow/AntigroundingWiring.h"
#include "chartprogram/userobjects/WpDlgModel.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RouteEditingWiring.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/RouteBar.h"

#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/TAlarmDlg.h"
#include "chartprogram/catalogue/TCM93Inspector.h"
#include "chartprogram/mainwindow/QtLanguageTargets.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/LanguageFiles.h"
#include "chartprogram/startup/MainSettings.h"
#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/IniFile.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QWidget>

#include <QtWidgets/QDialog>
#include <QtWidgets/QToolButton>

#include <algorithm>

namespace orveld {

namespace {

constexpr std::int32_t kSearchIntervalMs = 2000;
// Goes into all the SetDangerSearchParams calls here, so re-applying the parameters for another
// reason leaves the speed limit as it was.
constexpr double kMinimumSearchSpeedKnots = 1.0;
// The look-ahead time of the views' initial values (the search worker's construction value), until the
// safety page chooses one.
constexpr std::int32_t kInitialLookAheadSeconds = 300;

}  // namespace

// Copies the three fields the alert manager needs, in list order and without dropping duplicates.
// The result shares nothing with the source, so TakeDangerLists can move the source lists into the
// dialog afterwards.
std::vector<AntigroundingObject> ToAntigroundingObjects(const std::vector<TDangerObject>& list)
{
    std::vector<AntigroundingObject> out;
    out.reserve(list.size());
    for (const TDangerObject& d : list) out.push_back({d.ObjectId, d.DatabaseName, d.ObjectClass});
    return out;
}

AntigroundingWiring::AntigroundingWiring(TForm1& form) : m_form(form) {}

// Does not stop the search or touch a view; the owner has to call StopSearch while the views still
// exist.
AntigroundingWiring::~AntigroundingWiring() = default;

// Null is accepted and detaches the dialog; the methods that use it then do nothing or answer
// false. The pointer is a QPointer, so it also turns null by itself when the dialog is destroyed.
void AntigroundingWiring::setDialog(TAlarmDlg* dialog)
{
    m_dialog = dialog;
    if (dialog) dialog->LoadCaptions();
}

TAlarmDlg* AntigroundingWiring::dialog() const { return m_dialog.data(); }

void AntigroundingWiring::SessionStart(MapView* mainView, MapView* searchView, AlarmManager* alarms)
{
    m_main = mainView;
    m_search = searchView;
    m_alarms = alarms;
    // Forgetting the last fix makes the first one of the session reach the views even if the ship
    // has not moved since the previous session.
    m_lastFix.reset();
    const SettingsImage& s = settingsImage();
    const std::int32_t height = s.get(SettingsFields::boat_height);
    // Used for the start only. Later calls pass the view's own sectorHalfAngle, so a value the
    // view has taken since is not reset.
    const double halfAngle = DefaultInitialValues().sectorHalfAngle;
    const bool agWorld = s.get(SettingsFields::ag_world);
    // The two views are set up independently: a missing or unusable one does not keep the other
    // from being configured.
    if (m_search && m_search->Usable()) {
        (void)m_search->StartDangerSearch(kSearchIntervalMs);
        // There is no fix yet, hence the null position. The answer is kept because
        // RefreshSearchCoverage compares against it; without a main view it is false and the skip
        // flag goes out as 0.
        m_officialAtShip = m_main && m_main->IsOfficialChartAt(nullptr);
        (void)m_search->SetDangerSearchParams(height, kInitialLookAheadSeconds, halfAngle, 0, kMinimumSearchSpeedKnots, *m_officialAtShip ? 1 : 0);
        (void)m_search->ShowDangerObjects(1, 0);
    }
    if (m_main && m_main->Usable()) {
        (void)m_main->SetDangerSearchParams(height, kInitialLookAheadSeconds, halfAngle, 0, kMinimumSearchSpeedKnots, agWorld ? 0 : 1);
        (void)m_main->ShowDangerObjects(1, 1);
    }
}

// Only position, course and speed decide whether a fix is new; a change of following or turn alone
// is not passed on until one of those three changes too. The coverage check comes last and only
// for a new fix, as it reads the position stored here.
void AntigroundingWiring::NewOwnShipFix(GeoPoint position, double course, double speed, bool following, double turn)
{
    const Fix fix{position, course, speed};
    if (m_lastFix && m_lastFix->position == fix.position && m_lastFix->course == fix.course && m_lastFix->speed == fix.speed) return;
    m_lastFix = fix;
    for (MapView* v : {m_main, m_search})
        if (v) (void)v->SetOwnShip(fix.position.x, fix.position.y, fix.course, fix.speed, following ? 1 : 0, turn);
    RefreshSearchCoverage();
}

// The flag is inverted on the way: world true gives skip flag 0, so the main view includes the
// non-ENC databases. The search view does not take this setting; its skip flag follows the
// coverage at the ship alone.
void AntigroundingWiring::SetWorldDangers(bool world)
{
    if (m_main && m_main->Usable())
        (void)m_main->SetDangerSearchParams(settingsImage().get(SettingsFields::boat_height), 0, m_main->sectorHalfAngle, 0,
                                            kMinimumSearchSpeedKnots, world ? 0 : 1);
    RefreshSearchCoverage();
}

void AntigroundingWiring::RefreshSearchCoverage()
{
    // The search view searches only official data where the own ship has it.
    if (!m_search || !m_main || !m_lastFix || !m_search->Usable()) return;
    // The main view is asked, but the answer configures the search view.
    const bool official = m_main->IsOfficialChartAt(&m_lastFix->position);
    // An unset m_officialAtShip equals neither true nor false, so the first call always applies
    // the parameters. After that only a change does: with true stored, further fixes inside
    // official coverage stop here, and the first one outside sends skip flag 0.
    if (official == m_officialAtShip) return;
    m_officialAtShip = official;
    (void)m_search->SetDangerSearchParams(settingsImage().get(SettingsFields::boat_height), 0, m_search->sectorHalfAngle, 0,
                                          kMinimumSearchSpeedKnots, official ? 1 : 0);
}

// The ready flag is cleared before the dialog is looked for, so the request counts as served even
// without one. Any slot other than 2 is treated as 1. Mode has to be set before FormLoad, which
// loads for that mode, and the route id is noted so that RouteResultsCurrent can later tell
// whether the slot still holds the checked route.
void AntigroundingWiring::ShowRouteCheckResults(int slot)
{
    chartViewSignals().routeCheckResultsReady = false;
    if (!m_dialog) return;
    m_dialog->Model().Mode = slot == 2 ? 2 : 1;
    if (const R_typ* route = RouteSlot(slot == 2 ? 2 : 1)) m_checkedRoute[slot == 2 ? 1 : 0] = route->id;
    m_dialog->FormLoad(true);
    if (!m_dialog->isVisible()) m_dialog->show();
}

// If the check ran on route 12 in slot 1 and the slot now holds route 15, the answer is false. Id
// 0 is ruled out first because m_checkedRoute starts at 0, and an empty slot would otherwise match
// a check that never ran.
bool AntigroundingWiring::RouteResultsCurrent(int slot) const
{
    const R_typ* route = slot == 2 ? &Route2() : &Route1();
    return route->id != 0 && route->id == m_checkedRoute[slot == 2 ? 1 : 0];
}

void AntigroundingWiring::ShowRouteDangers(int slot)
{
    if (!m_dialog) return;
    m_dialog->Model().Mode = slot == 2 ? 2 : 1;
    // Calling show() on a visible window has no effect in Qt, so an open dialog is refilled and
    // redrawn by hand after the change of mode.
    if (m_dialog->isVisible()) {
        (void)m_dialog->Model().FormShow();
        m_dialog->Refresh();
    } else {
        m_dialog->show();
    }
}

void AntigroundingWiring::TakeDangerLists()
{
    if (!m_search) return;
    try {
        (void)m_search->ServeWorkerRedraw();
        std::vector<TDangerObject> dangers, cautions;
        m_search->TakeDangerLists(&dangers, &cautions);
        if (m_alarms) {
            // The converted copies must be made before the lists are moved into the dialog below,
            // which leaves the originals without their entries.
            const std::vector<AntigroundingObject> d = ToAntigroundingObjects(dangers), c = ToAntigroundingObjects(cautions);
            m_alarms->UpdateAntigroundingAlerts(&d, &c, settingsImage().get(SettingsFields::ag_world));
        }
        // The mariner's objects are tested against the same look-ahead on the next tick.
        requestFlags().DangerCheckPending = true;
        // Reached only if the alert manager took the lists without an exception; otherwise the
        // dialog keeps the previous ones.
        if (m_dialog) {
            m_dialog->Model().lookAheadDangers = std::move(dangers);
            m_dialog->Model().specialAreas = std::move(cautions);
        }
    } catch (...) {
        // The next search result tries again.
    }
}

void AntigroundingWiring::CopyDangerObjectsToMainView()
{
    if (!m_search || !m_main) return;
    try {
        (void)m_main->CopyDangerObjectsFrom(m_search);
        const TGeoPolygone sector = m_search->GetSearchArea();
        m_main->SetSearchArea(&sector);
    } catch (...) {
        // The next search result tries again.
    }
}

// Returns the points as a copy, so the caller does not depend on the buffer the view handed out.
// No view, no buffer, a count of zero or less and an exception all give an empty vector.
std::vector<GeoPoint> AntigroundingWiring::SearchAreaPoints() const
{
    if (!m_search) return {};
    try {
        std::int32_t count = 0;
        const auto points = m_search->GetSearchAreaPoints(&count);
        if (!points || count <= 0) return {};
        return std::vector<GeoPoint>(points.get(), points.get() + count);
    } catch (...) {
        return {};
    }
}

// With both pointers null, later calls to the view methods fall through their checks, and a second
// StopSearch does nothing. The alert manager, the windows and the last fix stay; SessionStart
// attaches views again.
void AntigroundingWiring::StopSearch()
{
    if (m_search) (void)m_search->StopDangerSearch();
    m_main = nullptr;
    m_search = nullptr;
}

// --- AlarmDlgHost ------------------------------------------------------------------------------------------------

bool AntigroundingWiring::HasMainView() const { return m_main && m_main->Usable(); }

// The view reports success as 0, which becomes true here. Without a main view the answer is false
// and the lists are left as they were.
bool AntigroundingWiring::TakeRouteCheckResults(std::vector<TDangerObject>* dangers, std::vector<TDangerObject>* cautions)
{
    return m_main && m_main->TakeRouteCheckResults(dangers, cautions) == 0;
}

// There is no fallback from one view to the other: if the chosen one is missing, the answer is
// false and out is not written.
bool AntigroundingWiring::GetDangerObjectInfo(const TDangerObject& object, bool fromSearchView, com::Variant* out)
{
    MapView* v = fromSearchView ? m_search : m_main;
    return v && v->GetDangerObjectInfo(&object, out);
}

void AntigroundingWiring::HighlightObjectById(const ChartObjectId& id, bool centre)
{
    if (!m_main) return;
    // The rows are dangers: a group of soundings is marked where it is shallower than the depth that made it
    // one, the safety depth for the search ahead and the safety contour for a route check.
    const bool lookAhead = m_dialog && m_dialog->Model().Mode == 0;
    com::Variant depth;
    // Stays empty when the property cannot be read or is not a number; the object is then
    // highlighted whole, without a depth limit. A missing dialog counts as a route check.
    const auto limit = m_main->GetViewProperty(lookAhead ? 7 : 1, &depth) == com::S_OK ? depth.toDouble() : std::nullopt;
    if (limit) (void)m_main->HighlightDangerById(id, centre ? 1 : 0, *limit);
    else (void)m_main->HighlightObjectById(id, centre ? 1 : 0);
}

void AntigroundingWiring::ClearHighlight()
{
    if (m_main) (void)m_main->HighlightObject("", 0);
}

void AntigroundingWiring::ShowDangerObjects(std::uint8_t show, std::uint8_t always)
{
    if (m_main) (void)m_main->ShowDangerObjects(show, always);
}

// Longitude goes in first, then latitude. On false the target is not written.
bool AntigroundingWiring::MainViewCentre(GeoPoint* centre) const
{
    if (!m_main || !centre) return false;
    *centre = {m_main->centreLon, m_main->centreLat};
    return true;
}

void AntigroundingWiring::MainViewBeginUpdate()
{
    if (m_main) m_main->BeginUpdate();
}

void AntigroundingWiring::MainViewEndUpdate()
{
    if (m_main) (void)m_main->EndUpdate(false);
}

com::HRESULT AntigroundingWiring::MainViewZoomToGeoRect(double lat1, double lon1, double lat2, double lon2, bool fit)
{
    return m_main ? m_main->ZoomToGeoRect(lat1, lon1, lat2, lon2, fit) : com::E_FAIL;
}

double AntigroundingWiring::MainViewScale() const { return m_main ? m_main->GetScale() : 0.0; }

// Takes the first ladder step that is not below the wanted scale, which relies on an ascending
// ladder with at least one step. On a ladder of 1000, 2000 and 5000, for instance, 1500 would give
// 2000. The loop stops at the last step, so 9000 would give 5000, less than was asked for.
void AntigroundingWiring::SetChartScaleNotBelow(double scale)
{
    if (!m_main) return;
    std::size_t i = 0;
    while (i + 1 < ScaleLadder.size() && ScaleLadder[i] < scale) ++i;
    (void)m_main->SetScale(ScaleLadder[i], 0);
}

bool AntigroundingWiring::AlertButtonDown() const { return m_form.btnAlert && m_form.btnAlert->isChecked(); }

void AntigroundingWiring::SetAlertButtonDown(bool down)
{
    if (m_form.btnAlert) m_form.btnAlert->setChecked(down);
}

// setChecked does not emit clicked, so the list is hidden here explicitly and not left to a click
// handler.
void AntigroundingWiring::ReleaseAlertButton()
{
    SetAlertButtonDown(false);
    HideAlertList();
}

void AntigroundingWiring::RequestOverlayRedraw()
{
    // The next main tick recomposes the chart box.
    requestFlags().OverlayRedrawRequest = true;
}

void AntigroundingWiring::RequestInspectorClick()
{
    // The main tick's overlay step opens the inspector on the request.
    ++m_inspectorClicks;
    requestFlags().InspectorClickRequest = true;
    // The inspector request is served in the overlay step, so that step has to be requested along
    // with it.
    requestFlags().OverlayRedrawRequest = true;
}

int AntigroundingWiring::MainWindowHeight() const { return m_form.height(); }

// The orveld:: qualifier is needed: without it the name finds this member and the call recurses
// forever. The same holds for ObjectClassDescription.
void AntigroundingWiring::ReportOperatorActivity(int value) { orveld::ReportOperatorActivity(value); }

bool AntigroundingWiring::AlertListVisible() const { return m_alertList && m_alertList->isVisible(); }

void AntigroundingWiring::HideAlertList()
{
    if (m_alertList && m_alertList->isVisible()) m_alertList->hide();
}

// Screen row of the list's last pixel line, without the window frame, as QRect::bottom is top plus
// height minus 1. It is 0 when there is no list.
int AntigroundingWiring::AlertListBottom() const { return m_alertList ? m_alertList->geometry().bottom() : 0; }

// The pointer refers to the shared route buffer, not to a copy, so changes through it change the
// route. Slots other than 1 and 2 give null, which callers must check.
R_typ* AntigroundingWiring::RouteSlot(int slot)
{
    if (slot == 1) return &Route1();
    if (slot == 2) return &Route2();
    return nullptr;
}

// Answers 1 whenever slot 2 is not the one being edited, also when no route is.
int AntigroundingWiring::RouteEditorSlot() const { return EditedRoute() == &Route2() ? 2 : 1; }

bool AntigroundingWiring::AutoButtonDown() const { return mainWindowState().AutoBtnDown; }

// Looking at a danger away from own ship ends own-ship following, or the chart would jump back.
void AntigroundingWiring::ReleaseAutoButton() { m_form.SetAutoButtons(false); }

// The button's state lives in the route bar model, so that is changed first and the bar, if there
// is one, is refreshed from it.
void AntigroundingWiring::ReleaseRouteDangerButton() {
    routeBar().buttons().btnRtDng.down = false;
    if (RouteBarWiring* bar = m_form.routeBarWiring()) bar->refresh();
}

void AntigroundingWiring::LayoutPanels() { m_form.LayoutPanels(); }

bool AntigroundingWiring::RouteDirectionFlag() const { return RouteInStoredOrder(); }

bool AntigroundingWiring::RouteEditorVisible() const { return userObjects().RouteEditorVisible(); }

// Includes the window frame, since the result is the space the editor takes up. A hidden or not
// yet created editor takes none and gives 0.
int AntigroundingWiring::RouteEditorHeight() const {
    const RouteEditingWiring* editing = m_form.routeEditing();
    const QWidget* editor = editing != nullptr ? editing->window("TWpDlg") : nullptr;
    return editor != nullptr && editor->isVisible() ? editor->frameGeometry().height() : 0;
}

int AntigroundingWiring::RouteEditorRowCount() const { return wpDlgModel().RowCount(); }

// The editor scrolls so that the selected row shows (its own rule for a row chosen from outside).
void AntigroundingWiring::SelectRouteEditorRow(int row, int) { wpDlgModel().SelectRowFromEtaList(row); }

std::string AntigroundingWiring::LanguageText(const std::string& section, const std::string& key, const std::string& fallback) const
{
    const os::IniFile language(languageMessageFile());
    return language.readString(section, key, fallback);
}

std::string AntigroundingWiring::ObjectClassDescription(int classCode) const { return orveld::ObjectClassDescription(classCode); }

// --- AlertWindowHost ---------------------------------------------------------------------------------------------

bool AntigroundingWiring::AlarmDialogVisible() const { return m_dialog && m_dialog->isVisible(); }

void AntigroundingWiring::HideAlarmDialog()
{
    if (m_dialog) m_dialog->hide();
}

// Mode 0 selects the search ahead and must be set before the dialog fills itself. Unlike
// ShowRouteDangers, this also raises the dialog above other windows.
void AntigroundingWiring::ShowAlarmDialogLookAhead()
{
    if (!m_dialog) return;
    m_dialog->Model().Mode = 0;
    if (m_dialog->isVisible()) {
        (void)m_dialog->Model().FormShow();
        m_dialog->Refresh();
    } else {
        m_dialog->show();
    }
    m_dialog->raise();
}

namespace {

// The program's chart object inspector window (made once at start-up; absent in a bare main window).
TCM93Inspector* chartInspector()
{
    // Looked up on every call and not kept, so no stale pointer can remain. The cast gives null
    // for an absent window or one of another type, and callers have to check for it.
    return qobject_cast<TCM93Inspector*>(QtLanguageTargets::window("TCM93Inspector"));
}

}  // namespace

bool AntigroundingWiring::InspectorVisible() const
{
    const TCM93Inspector* inspector = chartInspector();
    return inspector && inspector->isVisible();
}

void AntigroundingWiring::ShowInspector(int bottomEdge)
{
    TCM93Inspector* inspector = chartInspector();
    if (!inspector) return;
    // Shown first so that the move below has the last word on the position. With a bottom edge at
    // 900 and a height of 300 the window's top goes to 600; the column stays.
    inspector->show();
    // Its own placement sits on the main window's bottom; the dialog and the list want it on their bottom edge
    // (the edge comes from their window geometry, so it is a screen row).
    inspector->move(inspector->x(), bottomEdge - inspector->height());
    inspector->raise();
}

void AntigroundingWiring::HideInspector()
{
    if (TCM93Inspector* inspector = chartInspector()) inspector->hide();
}

void AntigroundingWiring::SetInspectorHeight(int pixels)
{
    // Zero and negative heights are ignored and the window keeps its size; the width never changes
    // here.
    if (TCM93Inspector* inspector = chartInspector(); inspector && pixels > 0) inspector->resize(inspector->width(), pixels);
}

void AntigroundingWiring::SetInspectorInfo(const com::Variant& info)
{
    // Kept even when there is no inspector window, so inspectorInfo() reports the latest request
    // either way.
    m_inspectorInfo = info;
    // An empty answer still leaves the list cleared: the window shows what the view returned.
    if (TCM93Inspector* inspector = chartInspector()) (void)inspector->SetInfo(info);
}

// Without a main view the info stays empty, and the inspector is still shown and given that empty
// answer. The window keeps its own placement here, in contrast to ShowInspector, which aligns it
// with a given bottom edge.
void AntigroundingWiring::ShowInspectorForAlert(const TAlarm& alert)
{
    com::Variant info;
    if (m_main) (void)m_main->GetAlertObjectInfo(alert.ObjectId, alert.ExtraText, &info);
    // Shown even when the object was not found, with whatever the view returned.
    if (TCM93Inspector* inspector = chartInspector()) {
        inspector->show();
        inspector->raise();
    }
    SetInspectorInfo(info);
    // The next tick gives the inspector the keyboard.
    RequestInspectorClick();
}

}  // namespace orveld
