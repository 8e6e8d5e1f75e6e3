/*
 * Joins the weather routing dialog to the rest of the main window. The wiring object owns the
 * dialog and hands itself over as its host: requests from the window are forwarded to the dialog,
 * while the dialog's needs are met from the message panel, route buffers, route bar and user data.
 * Route results are read through the shared routing manager, which may be absent. Chart drawing
 * works from a copy of the dialog's state in the overlay context, which syncOverlayState writes
 * before redraws are requested here.
 */
#include "chartprogram/mainwindow/RoutingWiring.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/OverlayButtons.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/RouteBarWiring.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/mainwindow/WeatherWiring.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routing/TSWRoutingDlg.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/UserDataBackup.h"
#include "chartprogram/userobjects/UserDataTexts.h"
#include "platform/os/Paths.h"

#include <QFileDialog>
#include <QToolButton>

#include <algorithm>
#include <cstring>

namespace orveld {

namespace {
RoutingWiring* g_wiring = nullptr;
}  // namespace

RoutingWiring* routingWiring() { return g_wiring; }

RoutingWiring::RoutingWiring(TForm1& form) : m_form(form)
{
    // The window makes the one routing manager and reads its settings.
    m_window = std::make_unique<TSWRoutingDlg>(this, &form);
    // Published only once the dialog is built, so whoever gets this object through routingWiring()
    // finds m_window set.
    g_wiring = this;
}

RoutingWiring::~RoutingWiring()
{
    // The test keeps the pointer of another wiring constructed after this one.
    if (g_wiring == this) g_wiring = nullptr;
    // Hidden first so its settings are saved while the main window still answers.
    m_window->hide();
    // reset() empties m_window before it deletes the dialog, so a host call made during that
    // deletion meets a null pointer; syncOverlayState allows for this.
    m_window.reset();
}

SWRoutingSettings RoutingWiring::settings() const { return m_window->PageSettings(); }

std::filesystem::path RoutingWiring::VoduduFolder() const { return m_window->VoduduFolder(); }

void RoutingWiring::PollRoutingFolder()
{
    // The poll is made even with routing disabled; the enabled state goes to the receiver as an
    // argument.
    m_receiver.PollRoutingFolder(m_window->IsRoutingEnabled(), VoduduFolder(), m_window->AnswerWaitMinutes());
    // The request page's waiting requests and their age follow the poll.
    if (m_window->isVisible() && m_window->IsRequestPageActive()) m_window->RefreshPendingRequests();
}

bool RoutingWiring::Ready() const { return routingManager() != nullptr && m_window->IsRoutingEnabled(); }

bool RoutingWiring::HasResult(int slot) const
{
    const SWRoutingManager* m = routingManager();
    return m != nullptr && m->HasRouteData(slot);
}

bool RoutingWiring::Shows() const { return m_window->isVisible(); }

bool RoutingWiring::RequestPageActive() const { return m_window->IsRequestPageActive(); }

void RoutingWiring::ShowWindow(bool visible, bool tablePage)
{
    if (!visible)
        m_window->hide();
    else if (tablePage)
        m_window->ShowTablePage();
    else
        m_window->ShowRequestPage();
}

void RoutingWiring::SwapRouteResults() { m_window->SwapRouteResults(); }

void RoutingWiring::HideWindow() { m_window->hide(); }

// Says nothing about whether a slot holds a route; HasResult answers that.
bool RoutingWiring::ResultShown() const { return m_window->IsRoutingEnabled() && m_window->isVisible(); }

// Returns a copy of the slot's points. A missing manager, a missing slot and a slot without points
// all give an empty list.
std::vector<WeatherLegPoint> RoutingWiring::Slot(int slot) const
{
    std::vector<WeatherLegPoint> legs;
    const SWRoutingManager* m = routingManager();
    const std::vector<TWRoutePoint>* points = m != nullptr ? m->GetRouteSlot(slot) : nullptr;
    if (points == nullptr) return legs;
    legs.reserve(points->size());
    for (const TWRoutePoint& p : *points) legs.push_back({p.pos, p.mark});
    return legs;
}

// Const for this object, yet it writes the shared overlay context. Without a dialog the window
// counts as hidden and the shown slot falls back to 1.
void RoutingWiring::syncOverlayState() const
{
    OverlayEditState& e = overlayContext().in.edit;
    e.routingManagerExists = routingManager() != nullptr;
    e.routingWindowVisible = m_window != nullptr && m_window->isVisible();
    e.routingShownSlot = m_window != nullptr ? m_window->ShownRouteNumber() : 1;
}

bool RoutingWiring::IsMessagePanelVisible() const { return m_form.messagePanel().IsMessagePanelVisible(); }

// The texts arrive with button2 before button1, and both are strings, so swapping them would
// compile unnoticed.
void RoutingWiring::ShowMessagePanel(const std::string& line1, const std::string& line2, int kind, int seconds,
                                     const std::string& button2, const std::string& button1)
{
    m_form.messagePanel().ShowMessagePanel(line1, line2, kind, seconds, false, 0, button2, button1);
}

// Filled by position: index, speed, turn. Reordering the fields of RouteEditorDefaults would mix
// the values up.
RouteEditorDefaults RoutingWiring::RouteDefaults() const
{
    const SettingsImage& s = settingsImage();
    return {s.get(SettingsFields::wp_index_std), s.get(SettingsFields::wp_spd_std), s.get(SettingsFields::wp_turn_std)};
}

bool RoutingWiring::ImportRouteFile(const std::filesystem::path& lstFile)
{
    // The file reaches BackupUserData through this shared path, so it must be set before the call;
    // it keeps this value afterwards.
    userDataState().paths.targetPath = lstFile.string();
    return BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true);
}

// Any number other than 1 means the second buffer, here and in RouteLoaded.
std::uint32_t RoutingWiring::RouteBufferId(int buffer) const { return buffer == 1 ? Route1().id : Route2().id; }

void RoutingWiring::LoadImportedRoute(int buffer, std::uint32_t id, const std::string& name)
{
    R_typ& r = buffer == 1 ? Route1() : Route2();
    // Selected first, so that the steps below that name no buffer have this one as the edited
    // route.
    SetEditedRoute(&r);
    RouteBarButtons& b = routeBar().buttons();
    b.btnR1.down = buffer == 1;
    b.btnR2.down = buffer == 2;
    // No waypoints are written here: the zero count drops the old ones before the new id is set,
    // and the reload flags below ask for the new.
    r.count = 0;
    b.RouteBtn.down = true;
    r.id = id;
    SetRouteInStoredOrder(true);
    // The name field keeps its terminating zero.
    std::memset(r.name, 0, sizeof r.name);
    // Copies at most one byte less than the field holds. With a 20-byte field, a 25-byte name
    // would keep its first 19 bytes and byte 20 would stay zero.
    std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
    r.state = 1;
    r.reload = 1;
    requestFlags().RouteReloadRequest = true;
    (void)userObjects().FillWaypointGrid(true);
    requestFlags().OverlayRedrawRequest = true;
}

void RoutingWiring::ShowRouteResult(int slot)
{
    m_window->ShowRouteResult(slot);
    // Must follow the dialog's change, or the overlay would keep the previous slot number.
    syncOverlayState();
}

void RoutingWiring::ShowInfoPanel(const std::string& line1, const std::string& line2, int seconds)
{
    m_form.messagePanel().ShowMessagePanel(line1, line2, 0, seconds, false, 0, "", "OK");
}

void RoutingWiring::LayoutPanels() { m_form.LayoutPanels(); }

void RoutingWiring::RequestChartRedraw()
{
    // Brought up to date before the request, so the redraw doesn't draw from an old window state.
    syncOverlayState();
    requestFlags().OverlayRedrawRequest = true;
}

void RoutingWiring::RefreshDisplay(bool full)
{
    syncOverlayState();
    m_form.RefreshDisplay(full);
}

// An id of zero marks an empty buffer.
bool RoutingWiring::RouteLoaded(int buffer) const { return RouteBufferId(buffer) != 0; }

void RoutingWiring::SetRoutingMark(int slot, bool shown, const GeoPoint& position)
{
    // Slots count from 1 and the array from 0, so slot 2 uses element 1; other numbers are
    // ignored.
    if (slot != 1 && slot != 2) return;
    auto& mark = overlayContext().in.edit.routingMarks[static_cast<std::size_t>(slot - 1)];
    mark.shown = shown;
    // Hiding a mark leaves its last position in place, so the position only counts while shown is
    // set.
    if (shown) mark.pos = position;
}

bool RoutingWiring::WeatherWindowVisible() const
{
    const WeatherWiring* w = m_form.weatherWiring();
    return w != nullptr && w->WindowVisible();
}

void RoutingWiring::CloseWeatherWindow()
{
    if (QToolButton* b = m_form.toolButton("WeatherBtn")) {
        // Unchecking would otherwise emit the button's signals and could run their handlers
        // besides the explicit call below.
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    // Outside the button test, so the weather window is closed even when the tool button isn't
    // found.
    m_form.overlayButtons().WeatherExecute(false);
}

void RoutingWiring::SetRoutingButtonDown(bool down)
{
    routeBar().buttons().btnSWRouting.down = down;
    if (RouteBarWiring* bar = m_form.routeBarWiring()) bar->refresh();
    syncOverlayState();
}

const R_typ* RoutingWiring::CurrentRoute() const { return EditedRoute(); }

double RoutingWiring::Now() const { return ShipNow(); }

bool RoutingWiring::VideoSwitched() const { return m_form.MonitorVideoSwitched; }

void RoutingWiring::RestoreMonitorVideoInput() { m_form.RestoreMonitorVideoInput(); }

std::optional<std::filesystem::path> RoutingWiring::ChooseSaveFile(const RoutingSaveDialog& dialog)
{
    // "JPEG Image (*.jpg)|*.jpg" as a Qt filter: the part before the bar.
    const std::string filter = dialog.filter.substr(0, dialog.filter.find('|'));
    // Blocks until the user answers. Folder and file name go in as one path, so the dialog opens
    // in that folder with the name filled in. A filter without a bar is passed whole, since find
    // then returns npos.
    const QString file = QFileDialog::getSaveFileName(
        m_window.get(), QString::fromStdString(dialog.title),
        QString::fromStdString((dialog.initialFolder / dialog.fileName).string()), QString::fromStdString(filter));
    // Qt returns an empty string on cancel, which callers see as no value.
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

}  // namespace orveld
