// What the weather-routing receive poll asks of the main window: its message panel, the route editor's
// defaults, the route-file import into the object database, and the two route buffers. The main window
// implements it and hands it to the receiver; tests plug in a fake.
//
// Thread safety: main thread only.
//
//     class MainRoutingHost : public orveld::RoutingHost { ... };
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace orveld {

// The route editor's defaults of the main settings file ([Setup] wp_index_std, wp_spd_std, wp_turn_std).
struct RouteEditorDefaults {
    int lane = 0;
    int speed = 0;   // 0.1 kn
    int turn = 0;
};

class RoutingHost {
public:
    virtual ~RoutingHost() = default;

    [[nodiscard]] virtual bool MainWindowExists() const = 0;
    [[nodiscard]] virtual bool IsMessagePanelVisible() const = 0;
    // The panel's two lines, its kind (0 information, 2 the imported-route question), its time-out in
    // seconds and the captions of its buttons (button 1 answers "Yes" or "OK"; an empty caption hides one).
    virtual void ShowMessagePanel(const std::string& line1, const std::string& line2, int kind, int seconds,
                                  const std::string& button2, const std::string& button1) = 0;
    [[nodiscard]] virtual RouteEditorDefaults RouteDefaults() const = 0;
    // The user-data import of a route file in its route-import mode; true when a route was stored.
    virtual bool ImportRouteFile(const std::filesystem::path& lstFile) = 0;
    // The object id of route buffer 1 (monitored) or 2 (alternative); 0 when it holds no stored route.
    [[nodiscard]] virtual std::uint32_t RouteBufferId(int buffer) const = 0;
    // Makes buffer 1 or 2 the current route and lets it load the stored route of that id and name.
    virtual void LoadImportedRoute(int buffer, std::uint32_t id, const std::string& name) = 0;
    // The routing window shows the result of slot 1 or 2.
    virtual void ShowRouteResult(int slot) = 0;
};

}  // namespace orveld
