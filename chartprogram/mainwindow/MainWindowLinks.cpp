/*
 * Turns calls from the sensor input, the alert manager and the status window into writes to
 * program-wide records, calls into the alert manager or calls on the main window. Alert calls look
 * the manager up each time and do nothing while there is none. Display and position calls mostly
 * set request flags or state fields that other code picks up later, so they return without
 * drawing. Target calls work on the shared target table by slot number. The port class at the top
 * goes through the shared port table, and install and uninstall place this object in the sensor
 * link slots and take it out again.
 */
#include "chartprogram/mainwindow/MainWindowLinks.h"

#include "chartprogram/mainwindow/NetworkEndpoints.h"
#include "chartprogram/alerts/AlarmManager.h"
#include "chartprogram/alerts/AlertSentenceReader.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/mainwindow/AlertPanel.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/mainwindow/DataPanels.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/presentation/ObjectClassDescriptions.h"
#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/sensors/OwnShipState.h"
#include "chartprogram/sensors/PortTable.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/sensors/SensorTimeouts.h"
#include "chartprogram/startup/Splash.h"
#include "platform/os/MessageBox.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include <mutex>
#include <string>

namespace orveld {

bool TablePorts::HasHandle(int index) const { return portTable().HasHandle(index); }

bool TablePorts::IsOpen(int index) const { return portTable().IsOpen(index); }

bool TablePorts::Write(int index, std::string_view bytes) { return portTable().WriteToPort(index, bytes); }

namespace {
// Runs f on the port while holding that port's lock. The result is false when the index has no
// lock, when no port object is there, or when f itself reports false, so a caller cannot tell
// these cases apart.
template <class F>
bool withPort(int index, F&& f) {
    std::mutex* lock = portTable().PortLock(index);
    if (lock == nullptr) return false;
    std::lock_guard guard(*lock);
    // The port pointer is fetched only after the lock is held, and the guard lives until f has
    // returned. Fetched earlier, it could be out of date by the time the lock is gained.
    serial::SerialPort* port = portTable().Port(index);
    return port != nullptr && f(*port);
}
}  // namespace

bool TablePorts::SetDtr(int index, bool on) {
    return withPort(index, [on](serial::SerialPort& p) { return p.setDtr(on); });
}

bool TablePorts::SetBreak(int index, bool on) {
    return withPort(index, [on](serial::SerialPort& p) { return p.setBreak(on); });
}

bool MainWindowLinks::ReplayMode() const { return userDataState().replay.replayMode; }

void MainWindowLinks::install() {
    SensorLinks& links = sensorLinks();
    links.alerts = this;
    links.mainWindow = this;
    links.statusWindow = this;
}

// Each slot is compared on its own, so a slot that another object has taken over since install
// keeps that object, while those still pointing here are emptied and hold no dangling pointer.
void MainWindowLinks::uninstall() {
    SensorLinks& links = sensorLinks();
    if (links.alerts == this) links.alerts = nullptr;
    if (links.mainWindow == this) links.mainWindow = nullptr;
    if (links.statusWindow == this) links.statusWindow = nullptr;
}

void MainWindowLinks::RaiseAlert(int sourceId, int alertId, std::string_view text) {
    if (AlarmManager* m = GetAlarmManager()) m->RaiseAlert(sourceId, alertId, std::string(text));
}

void MainWindowLinks::ClearAlert(int sourceId, int alertId) {
    if (AlarmManager* m = GetAlarmManager()) m->ClearAlert(sourceId, alertId);
}

// The manager takes a yes or no here: 0 becomes false and every other value true, so states 1 and
// 2 arrive as the same thing.
void MainWindowLinks::SetSensorState(int slot, int state) {
    if (AlarmManager* m = GetAlarmManager()) m->SetSensorState(slot, state != 0);
}

void MainWindowLinks::SilenceAll() {
    if (AlarmManager* m = GetAlarmManager()) m->SilenceAll();
}

// The call carries no port, so the alarm port index is read from the manager's settings at the
// time of the call, and a changed setting applies from the next acknowledgement.
void MainWindowLinks::HandleAck(int alertNumber) {
    if (AlarmManager* m = GetAlarmManager()) m->HandleAck(m->Settings().alarmPortIndex, alertNumber);
}

void MainWindowLinks::HandleHeartbeat(double interval, char status, int sequentialId) {
    if (AlarmManager* m = GetAlarmManager())
        m->HandleHeartbeat(m->Settings().alarmPortIndex, static_cast<float>(interval), status, sequentialId);
}

void MainWindowLinks::HandleAlertCommand(int port, std::string_view sentence) {
    if (AlarmManager* m = GetAlarmManager()) ReadAlertSentence(*m, port, sentence);
}

bool MainWindowLinks::StartupComplete() const { return m_form.startupComplete(); }

bool MainWindowLinks::PositionSeen() const { return requestFlags().PositionReceived; }

// Sets two flags with different uses: PositionReceived is what PositionSeen reports, while
// NewPositionData announces this one fix. Both are set again with every fix.
void MainWindowLinks::NewOwnShipFix() {
    RequestFlags& f = requestFlags();
    f.NewPositionData = true;
    f.PositionReceived = true;
    // A sensor delivers again: the dead-reckoning panel goes.
    DataPanels& p = dataPanels();
    p.setVisible(p.pnDR, false);
}

void MainWindowLinks::RequestDisplayUpdate() { requestFlags().DisplayUpdateData = true; }

int MainWindowLinks::PositionSourceChoice() const { return mainWindowState().PosSourceMode; }

void MainWindowLinks::SetPositionSourceChoice(int choice) { mainWindowState().PosSourceMode = choice; }

void MainWindowLinks::ShowSplashText(std::string_view text) { SplashShowInfo(text); }

void MainWindowLinks::ShowPortOpenError(std::string_view text, std::string_view caption) {
    os::showMessageBox(text, caption, os::MessageIcon::Warning);
}

// The orveld:: prefix is needed because the member of the same name hides the free function;
// without it the method would call itself without end. The numbers become flags, so (1, 1, 0) is
// passed on as true, true, 0.
void MainWindowLinks::AcknowledgeAlerts(int general, int byNumber, int number) {
    (void)orveld::AcknowledgeAlerts(general != 0, byNumber != 0, number);
}

// A check box that does not exist counts as not checked.
bool MainWindowLinks::StandbyMode() const { return m_form.ckNoAlarm && m_form.ckNoAlarm->isChecked(); }

// The watch-alarm step of the output cycle compares the sent and the present state; it runs while the
// activity flag is set, so a change of the back-up navigator alarm need not wait for the operator.
void MainWindowLinks::SetBackupNavigatorOutputChanged() { operatorActivity().flag.store(true); }

// Sensors are numbered from 1 and the slots from 0, so sensor 2 uses slot 1. The test comes first
// because sensor 0 would give -1, which the cast turns into a huge index. Only quality and status
// are reset; the other fields of the slot stay as they are.
void MainWindowLinks::ResetPositionSensorFix(int sensor) {
    if (sensor != 1 && sensor != 2) return;
    PositionSourceSlot& s = ownShipState().positionSlot[static_cast<std::size_t>(sensor - 1)];
    s.fixQuality = 0;
    s.navStatus = ' ';
}

char MainWindowLinks::AutopilotMode() const { return mainWindowState().supervision.AutopilotMode; }

bool MainWindowLinks::AisDataSeen() const { return sensorTimeouts().aisDataSeen(); }

// An invalid slot gives 0, which a valid slot can also hold, so 0 does not prove that the slot
// exists.
int MainWindowLinks::TargetStatus(int slot) const {
    return TargetTable::IsTargetIndex(slot) ? targetTable()[slot].alert_state : 0;
}

void MainWindowLinks::SetTargetStatus(int slot, int status) {
    if (TargetTable::IsTargetIndex(slot)) targetTable()[slot].alert_state = static_cast<std::int8_t>(status);
}

// Releases the slot and, if it was the selected target, only asks for the target dialog to be
// closed by setting a request flag; the dialog is not touched here.
void MainWindowLinks::FreeTargetSlot(int slot) {
    if (!TargetTable::IsTargetIndex(slot)) return;
    TargetTable& t = targetTable();
    t.Release(slot);
    if (t.SelectedTarget == slot) mainWindowState().supervision.TargetDialogCloseRequest = true;
}

// Hands each used slot with alert state 4, 5 or 7 to the alert panel's hook; a slot with state 6
// is passed over. Without a hook nothing is done. The loop goes by slot number and holds no
// reference to an entry across the hook call.
void MainWindowLinks::ClearLostAisTargets() {
    const auto& clear = alertPanelHooks().ClearLostTarget;
    if (!clear) return;
    TargetTable& t = targetTable();
    for (int slot = 0; slot < kTargetSlotCount; ++slot) {
        const int status = t[slot].alert_state;
        if (t.InUse(slot) && (status == 4 || status == 5 || status == 7)) clear(slot);
    }
}

// Marks the used targets of one group with state 'L'. The slots stay in use and their alert_state
// is not changed.
void MainWindowLinks::MarkTargetsLost(LostTargetGroup group) {
    TargetTable& t = targetTable();
    for (int slot = 0; slot < kTargetSlotCount; ++slot) {
        if (!t.InUse(slot)) continue;
        Arpa_typ& a = t[slot];
        bool member = false;
        switch (group) {
            // Both radars share one kind and are told apart by id: 2999 still belongs to the
            // first, 3000 is the first id of the second.
            case LostTargetGroup::Radar1: member = a.kind == kTargetRadar && a.id <= 2999; break;
            case LostTargetGroup::Radar2: member = a.kind == kTargetRadar && a.id >= 3000; break;
            // This is a range test, so it relies on the AIS kinds having consecutive values from
            // kTargetAisVessel to kTargetAisStation. A new AIS kind must be numbered between them
            // to be marked here.
            case LostTargetGroup::Ais: member = a.kind >= kTargetAisVessel && a.kind <= kTargetAisStation; break;
        }
        if (member) a.state = 'L';
    }
}

int MainWindowLinks::PointInfoWaypoint() const { return mainWindowState().supervision.AlertedCritPoint; }

void MainWindowLinks::SetPointInfoWaypoint(int waypoint) { mainWindowState().supervision.AlertedCritPoint = waypoint; }

// Waypoint numbers outside 0 to kRouteSlots - 1 are ignored, which keeps the index inside the
// route's array.
void MainWindowLinks::MarkWaypointHandled(int waypoint) {
    if (waypoint >= 0 && waypoint < kRouteSlots) Route1().wp[static_cast<std::size_t>(waypoint)].cp_alerted = 1;
}

void MainWindowLinks::RequestOverlayRedraw(int) { requestFlags().OverlayRedrawRequest = true; }

void MainWindowLinks::ReleaseNmeaDataButton() {
    if (m_form.btnNmeaData) m_form.btnNmeaData->setChecked(false);
}

// The event lives on the stack and is handled directly, not posted to Qt's queue, so the key has
// been dealt with when this returns. Whether it was accepted is not reported back.
void MainWindowLinks::ForwardKey(int key, int modifiers) {
    QKeyEvent event(QEvent::KeyPress, key, static_cast<Qt::KeyboardModifiers>(modifiers));
    (void)m_form.FormKeyDown(&event);
}

int MainWindowLinks::MainWindowHeight() const { return m_form.height(); }

void MainWindowLinks::WakeAlarmComOutThread() { m_form.wakeAlarmOutput(); }

void MainWindowLinks::WakeNP5000ComOutThread() { m_form.wakeAutopilotOutput(); }

void MainWindowLinks::SetMonitorAlarmState(bool alarmSounding, bool warningSounding) {
    m_form.setMonitorAlarmState(alarmSounding, warningSounding);
}

void MainWindowLinks::RetriggerMonitorWarning() { m_form.retriggerMonitorWarning(); }

// The length is passed along, so a reply may contain zero bytes. The view points into the caller's
// buffer and makes no copy.
void MainWindowLinks::ParseMonitorReply(int port, const char* bytes, std::size_t length, int mode) {
    if (bytes == nullptr) return;
    m_form.parseMonitorReply(port, std::string_view(bytes, length), mode != 0);
}

void MainWindowLinks::RestartSensorTimeout(int slot, int seconds) { orveld::RestartSensorTimeout(slot, seconds); }

// Gives -1 for a slot outside the table instead of reading past its end.
int MainWindowLinks::SensorTimeout(int slot) const {
    if (slot < 0 || slot >= kSensorTimeoutSlots) return -1;
    return sensorTimeouts().value(slot);
}

std::string MainWindowLinks::ObjectClassDescription(int classCode) const { return ObjectClassDescriptionText(classCode); }

bool MainWindowLinks::ConningClientConnected() const {
    const NetworkEndpoints* n = m_form.networkEndpoints();
    return n != nullptr && n->HeadingClientsPresent();
}

// Without network endpoints the result is true, whereas ConningClientConnected gives false then.
// True therefore does not prove that a client received the text.
bool MainWindowLinks::SendToHeadingClients(std::string_view text) {
    NetworkEndpoints* n = m_form.networkEndpoints();
    return n == nullptr || n->SendToHeadingClients(text);
}

void MainWindowLinks::CloseTcpServer() {
    if (NetworkEndpoints* n = m_form.networkEndpoints()) n->CloseHeadingServer();
}

}  // namespace orveld
