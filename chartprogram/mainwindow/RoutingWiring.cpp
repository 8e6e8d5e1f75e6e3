#include "chartprogram/mainwindow/RoutingWiring.h"

#include "chartprogram/common/RouteBuffers.h"
#include "chartprogram/common/UserDataState.h"
#include "chartprogram/common/UserObjects.h"
#include "chartprogram/mainwindow/MessagePanel.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "chartprogram/mainwindow/RouteBar.h"
#include "chartprogram/mainwindow/StandIns.h"
#include "chartprogram/mainwindow/TForm1.h"
#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/startup/SettingsImage.h"
#include "chartprogram/userobjects/UserDataBackup.h"
#include "platform/os/Paths.h"

#include <algorithm>
#include <cstring>

namespace orveld {

namespace {
RoutingWiring* g_wiring = nullptr;
}  // namespace

RoutingWiring* routingWiring() { return g_wiring; }

RoutingWiring::RoutingWiring(TForm1& form) : m_form(form)
{
    // What the routing window's construction does: the one manager, then its settings.
    m_settings = LoadSettings(CreateRoutingManager());
    g_wiring = this;
}

RoutingWiring::~RoutingWiring()
{
    if (g_wiring == this) g_wiring = nullptr;
    DestroyRoutingManager();
}

std::filesystem::path RoutingWiring::VoduduFolder() const
{
    if (m_settings.VoduduDir.empty()) return {};
    std::filesystem::path folder = os::mapPath(m_settings.VoduduDir);
    return folder.is_absolute() ? folder : os::programFolder() / folder;
}

void RoutingWiring::PollRoutingFolder() { m_receiver.PollRoutingFolder(m_settings.Enabled, VoduduFolder()); }

bool RoutingWiring::IsMessagePanelVisible() const { return m_form.messagePanel().IsMessagePanelVisible(); }

void RoutingWiring::ShowMessagePanel(const std::string& line1, const std::string& line2, int kind, int seconds,
                                     const std::string& button2, const std::string& button1)
{
    m_form.messagePanel().ShowMessagePanel(line1, line2, kind, seconds, false, 0, button2, button1);
}

RouteEditorDefaults RoutingWiring::RouteDefaults() const
{
    const SettingsImage& s = settingsImage();
    return {s.get(SettingsFields::wp_index_std), s.get(SettingsFields::wp_spd_std), s.get(SettingsFields::wp_turn_std)};
}

bool RoutingWiring::ImportRouteFile(const std::filesystem::path& lstFile)
{
    userDataState().paths.targetPath = lstFile.string();
    return BackupUserData(false, false, false, false, false, false, false, true, false, false, false, true);
}

std::uint32_t RoutingWiring::RouteBufferId(int buffer) const { return buffer == 1 ? Route1().id : Route2().id; }

void RoutingWiring::LoadImportedRoute(int buffer, std::uint32_t id, const std::string& name)
{
    R_typ& r = buffer == 1 ? Route1() : Route2();
    SetEditedRoute(&r);
    RouteBarButtons& b = routeBar().buttons();
    b.btnR1.down = buffer == 1;
    b.btnR2.down = buffer == 2;
    r.count = 0;
    b.RouteBtn.down = true;
    r.id = id;
    SetRouteInStoredOrder(true);
    // The name field keeps its terminating zero.
    std::memset(r.name, 0, sizeof r.name);
    std::memcpy(r.name, name.data(), std::min(name.size(), sizeof r.name - 1));
    r.state = 1;
    r.reload = 1;
    requestFlags().RouteReloadRequest = true;
    (void)userObjects().FillWaypointGrid(true);
    requestFlags().OverlayRedrawRequest = true;
}

void RoutingWiring::ShowRouteResult(int slot) { ShowRouteResultStandIn(slot); }

}  // namespace orveld
