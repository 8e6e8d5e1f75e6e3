/*
 * Connects the user-data and replay code to the main window, so those parts never touch the form
 * directly. install() registers the object as user-data host and as receiver of the sensor ports'
 * object sentences; calls then arrive through these two interfaces and go on to the form, the main
 * chart view, the network endpoints or the user-object service. The two countdown ticks work on
 * the shared UserDataState, where other code sets the counters. uninstall() takes back the
 * registrations, and the destructor runs it so that no global pointer outlives the object.
 */
#include "chartprogram/mainwindow/RoutingWiring.h"
#include "chartprogram/mainwindow/UserDataWiring.h"

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/ChartSystemWiring.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/NetworkEndpoints.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/common/ChartInputState.h"
#include "chartprogram/overlays/ObjectEditing.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/startup/ShipTime.h"
#include "chartprogram/userobjects/LstFiles.h"
#include "chartprogram/userobjects/ObjectDatabase.h"
#include "chartprogram/userobjects/Replay.h"
#include "chartprogram/userobjects/UserDataBackup.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStatusBar>

#include <cstdio>

namespace orveld {

UserDataWiring::UserDataWiring(TForm1& form) : m_form(form) {}

UserDataWiring::~UserDataWiring() { uninstall(); }

// The constructor registers nothing, so no call arrives until this has run. Both registrations are
// plain pointers to this object.
void UserDataWiring::install() {
    setUserDataHost(this);
    sensorLinks().objects = this;
}

void UserDataWiring::uninstall() {
    // Each registration is cleared only while it still points here, so a wiring installed later
    // keeps its own.
    if (&userDataHost() == this) setUserDataHost(nullptr);
    if (sensorLinks().objects == this) sensorLinks().objects = nullptr;
    // The replay loses its pointer to the sink before the sink is destroyed; the other order would
    // leave it dangling for a moment.
    if (m_sink) SetReplayTargetSink(nullptr);
    m_sink.reset();
}

void UserDataWiring::setTargetStore(AisTargetStore* store, TargetEnvironment* env) {
    // The old sink is detached first, so a call with either argument null simply ends the replay's
    // link to the store. The new sink keeps using the store and environment given here, so both
    // must outlive it or be replaced by another call.
    SetReplayTargetSink(nullptr);
    m_sink.reset();
    if (store == nullptr || env == nullptr) return;
    m_sink = std::make_unique<AisTargetStoreSink>(*store, *env);
    SetReplayTargetSink(m_sink.get());
}

void UserDataWiring::replicationTick() {
    UserDataState& ud = userDataState();
    // A counter of 0 means idle. Set to 3, it goes 2, 1, 0 and sends on the third tick, once. It
    // also runs down while replication is off, and then nothing is sent.
    if (ud.routes.replicationCountdown > 0 && --ud.routes.replicationCountdown == 0 && objectDatabase().RouteReplicationActive)
        userObjects().SendTransferData(false);
}

void UserDataWiring::routeOutputTick() {
    UserDataState& ud = userDataState();
    if (ud.replay.routeSavedCountdown > 0 && --ud.replay.routeSavedCountdown == 0) {
        // The folder has to be in the shared path buffer before the sentences are written. Route 2
        // is written only while it is the edited route; in every other case route 1 is.
        ud.paths.pathBuffer = os::programFolder().string();
        (void)userObjects().WriteRouteSentences(EditedRoute() == &Route2() ? 2 : 1);
        if (objectDatabase().RouteReplicationActive) userObjects().SendTransferData(true);
    }
}

void UserDataWiring::showReceivedDataError() { userObjects().ShowTransferError(); }

void UserDataWiring::RequestOverlayRedraw() { m_form.MapPanel->update(); }

int UserDataWiring::ScaleIndex() const {
    const MapView* view = MainChartView();
    return view != nullptr ? NearestScaleIndex(view->GetScale()) : 0;
}

int UserDataWiring::ReplayDisplayFlags() const { return m_form.replayDisplayFlags(); }

MainWindowPlacement UserDataWiring::Placement() const {
    MainWindowPlacement p;
    const QRect frame = m_form.geometry();
    p.left = frame.left();
    p.top = frame.top();
    p.width = frame.width();
    p.height = frame.height();
    // The panel's right edge is converted to screen coordinates, one pixel past its last column,
    // because the panel's own x values start at its left side.
    const QPoint chartRight = m_form.MapPanel->mapToGlobal(QPoint(m_form.MapPanel->width(), 0));
    p.chartRight = chartRight.x();
    return p;
}

void UserDataWiring::ReleaseRoutePrintButton() {
    if (m_form.btnRtPrint) m_form.btnRtPrint->setChecked(false);
}

void UserDataWiring::ShowReplayClock(int day, int month, int year, int hour, int minute) {
    char text[64];
    // Day 5, month 3, year 2024, 7:09 gives "05.03.2024  07:09"; %02d pads but never shortens, so
    // the year appears as passed. Five ints of at most 11 characters, five separators and the
    // terminator need 61 bytes, which fits the buffer.
    std::snprintf(text, sizeof text, "%02d.%02d.%02d  %02d:%02d", day, month, year, hour, minute);
    m_replayClock = text;
    m_form.statusBar()->showMessage(QString::fromLatin1(text));
}

void UserDataWiring::ReplayFastTick() { m_form.iTimers1Timer1(); }

void UserDataWiring::SetHeadingText(std::string_view text) { m_heading = text; }

void UserDataWiring::PressTargetButtons() { m_form.showTargets(); }

void UserDataWiring::ReleaseReplayButton() {
    // Replay mode, not the button, decides: a replay entered without the button (the AIS database
    // window) still ends here and resumes the alert processing.
    if (userDataState().replay.replayMode || mainWindowState().ReplayActive) m_form.btnReplayClick(false);
    else if (m_form.btnReplay) m_form.btnReplay->setChecked(false);
}

// Without a chart centre the caller gets a default GeoPoint and cannot tell it from a real
// position.
GeoPoint UserDataWiring::ChartCentre() const { return MainChartCentre().value_or(GeoPoint{}); }

bool UserDataWiring::ChartInfoAt(GeoPoint position) const {
    const MapView* view = MainChartView();
    if (view == nullptr) return false;
    chartengine::ChartDatabasePtr database;
    com::Guid cell;
    // Longitude (x) goes in before latitude (y), both in degrees. Only S_OK counts as covered, so
    // another success code also yields false; the database and cell found are dropped.
    return view->GetTopCellAt(nrm2deg(position.x), nrm2deg(position.y), &database, &cell) == com::S_OK;
}

std::int32_t UserDataWiring::FollowedTargetId() const { return m_form.followedTargetId; }

void UserDataWiring::StopFollowing(GeoPoint centre) {
    // -1 means that no target is followed. It is set even when there is no chart view to centre.
    m_form.followedTargetId = -1;
    if (MapView* view = MainChartView()) (void)view->SetCenter(&centre);
}

std::string UserDataWiring::PartnerStationAddress() const {
    if (NetworkEndpoints* n = m_form.networkEndpoints()) return n->PartnerStationAddress();
    // Before the network endpoints exist, the address comes from the stored settings instead.
    return StationAddressOrNone(settingsImage().get(SettingsFields::tcp_adr, 6));
}

bool UserDataWiring::PrepareTransferFtpClient() {
    NetworkEndpoints* n = m_form.networkEndpoints();
    return n != nullptr && n->PrepareTransferFtpClient();
}

bool UserDataWiring::StationLinkConnected() const {
    const NetworkEndpoints* n = m_form.networkEndpoints();
    return n != nullptr && n->StationLinkConnected();
}

bool UserDataWiring::StationLinkSend(std::string_view text) {
    NetworkEndpoints* n = m_form.networkEndpoints();
    return n != nullptr && n->StationLinkSend(text);
}

void UserDataWiring::ReceiveObjectSentence(std::string_view token) { userObjects().ReceiveObjectSentence(token); }

void UserDataWiring::RequestObjectRedraw() { RequestOverlayRedraw(); }

// Borrows the operator's drawing state for one point: four shared fields are saved, overwritten
// for the received object, and put back on every path, including a refused point.
bool UserDataWiring::InsertUserObject(const GeoPoint& point, int kind, bool start, int pointIndexState, int colour) {
    ChartInputState& in = chartInputState();
    ObjectEditState& st = objectEditState();
    const int points = in.EditPointCount, operation = in.LineOperation, lineColour = st.LineColour;
    const std::uint32_t edited = st.EditedObjectId;
    in.EditPointCount = pointIndexState;
    in.LineOperation = 0;
    st.LineColour = colour;
    st.EditedObjectId = start ? 0 : m_receivedObjectId;
    // A further point belongs to the object only as its next point.
    const bool next = start ? pointIndexState == 1 : m_receivedObjectId != 0 && pointIndexState == m_receivedPoints + 1;
    // The qualified name reaches the free function, which this member would otherwise hide. After
    // a start with index 1, index 2 is taken; index 4 after 2 is refused without calling it.
    const bool stored = next && orveld::InsertUserObject(point, kind, false);
    // The object's id must be read before EditedObjectId is restored below. A refused or failed
    // point sets id and count to 0, so all further points are refused until a new start.
    m_receivedObjectId = stored ? st.EditedObjectId : 0;
    m_receivedPoints = stored ? pointIndexState : 0;
    in.EditPointCount = points;
    in.LineOperation = operation;
    st.LineColour = lineColour;
    st.EditedObjectId = edited;
    return stored;
}

void UserDataWiring::RefreshDisplay() { m_form.RefreshDisplay(false); }

bool UserDataWiring::WeatherRoutingImporting() const
{
    RoutingWiring* w = routingWiring();
    return w != nullptr && w->receiver().IsImporting();
}

void UserDataWiring::SetWeatherRoutingImportedRoute(std::uint32_t id, std::string_view name)
{
    if (RoutingWiring* w = routingWiring()) w->receiver().SetImportedRoute(id, std::string(name));
}

}  // namespace orveld
