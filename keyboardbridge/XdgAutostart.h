// XdgAutostart: the bridge's autostart entry as a desktop entry "lumvar.desktop" in the user's
// autostart folder ($XDG_CONFIG_HOME/autostart, else ~/.config/autostart), which desktop sessions
// start at log-in. Its Exec line is the program's path (quoted where the desktop-entry format needs
// it) followed by the arguments. Written atomically.
//
// Thread safety: the bridge's thread only.
//
// Example:
//   orveld::lumvar::XdgAutostart autostart;
//   autostart.add("/opt/orveld/Lumvar", "/s");     // Exec=/opt/orveld/Lumvar /s
#pragma once

#include "keyboardbridge/BridgeInterfaces.h"

#include <filesystem>

namespace orveld::lumvar {

inline constexpr const char* kAutostartFileName = "lumvar.desktop";

// The Exec value that starts programPath with the given (already quoted) arguments.
[[nodiscard]] std::string DesktopExecLine(const std::string& programPath, const std::string& arguments);

class XdgAutostart final : public AutostartEntry {
public:
    // folder: the autostart folder; empty: the user's.
    explicit XdgAutostart(std::filesystem::path folder = {});

    [[nodiscard]] bool registered() const override;
    bool add(const std::string& programPath, const std::string& arguments) override;
    bool remove() override;
    [[nodiscard]] std::filesystem::path file() const { return m_folder / kAutostartFileName; }
    [[nodiscard]] const std::string& lastError() const { return m_lastError; }

private:
    std::filesystem::path m_folder;
    std::string m_lastError;
};

}  // namespace orveld::lumvar
