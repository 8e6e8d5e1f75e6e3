// The weather-routing part of the main window: until the routing window exists it stands in for the
// window's construction and destruction (the routing manager made and freed, "SWRouting.ini" read), owns the
// receive poll that the 10 s tick runs, answers the poll's questions through the message panel, and loads
// an imported route into a route buffer on "Yes". The routing window itself comes with issue 64; what only
// it can do goes through the named stand-ins of StandIns.h.
//
// Thread safety: main thread only. Ownership: TForm1 owns the one object; routingWiring() finds it.
//
//     if (RoutingWiring* w = routingWiring()) w->PollRoutingFolder();
#pragma once

#include "chartprogram/common/RoutingHost.h"
#include "chartprogram/routing/RoutingReceiver.h"
#include "chartprogram/routing/SWRoutingSettings.h"

#include <filesystem>

namespace orveld {

class TForm1;

class RoutingWiring final : public RoutingHost {
public:
    explicit RoutingWiring(TForm1& form);
    ~RoutingWiring() override;
    RoutingWiring(const RoutingWiring&) = delete;
    RoutingWiring& operator=(const RoutingWiring&) = delete;

    void PollRoutingFolder();
    void ActivateImportedRoute() { m_receiver.ActivateImportedRoute(); }
    [[nodiscard]] RoutingReceiver& receiver() { return m_receiver; }
    [[nodiscard]] const SWRoutingSettings& settings() const { return m_settings; }
    // The configured exchange folder; a relative one lies below the program folder.
    [[nodiscard]] std::filesystem::path VoduduFolder() const;

    // RoutingHost.
    [[nodiscard]] bool MainWindowExists() const override { return true; }
    [[nodiscard]] bool IsMessagePanelVisible() const override;
    void ShowMessagePanel(const std::string& line1, const std::string& line2, int kind, int seconds,
                          const std::string& button2, const std::string& button1) override;
    [[nodiscard]] RouteEditorDefaults RouteDefaults() const override;
    bool ImportRouteFile(const std::filesystem::path& lstFile) override;
    [[nodiscard]] std::uint32_t RouteBufferId(int buffer) const override;
    void LoadImportedRoute(int buffer, std::uint32_t id, const std::string& name) override;
    void ShowRouteResult(int slot) override;

private:
    TForm1& m_form;
    SWRoutingSettings m_settings;
    RoutingReceiver m_receiver{*this};
};

// The main window's routing part; null while there is none.
[[nodiscard]] RoutingWiring* routingWiring();

}  // namespace orveld
