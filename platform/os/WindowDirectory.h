// Window directory: how Orveld's programs find one another's windows, in place of FindWindow,
// WM_COPYDATA and WM_CLOSE. Each program registers its top-level window by class and title; the
// registration is a local socket in a per-user runtime folder ($XDG_RUNTIME_DIR/orveld-windows, else
// /tmp/orveld-windows-<uid>) named after class and title. find() looks for a live registration
// (a stale socket left by a crashed program is not found and is removed). sendCopyData() delivers
// (id, bytes) to the registered window; the receiver checks that the sender runs as the same user
// (SO_PEERCRED) and drops anything else. requestClose() asks the window to close.
//
// Thread safety: a registration belongs to the thread that runs the Qt event loop of the program;
// find()/sendCopyData()/requestClose() may be called from any thread.
//
// Example:
//   if (orveld::os::WindowDirectory::find("TApplication", "Orveld")) return 0;   // already running
//   orveld::os::WindowRegistration reg("TApplication", "Orveld");
//   reg.onCopyData = [](std::uint32_t id, const std::string& bytes) { ... };
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace orveld::os {

class WindowRegistration {
public:
    // Registers the window at once; registered() tells whether that worked.
    WindowRegistration(std::string_view windowClass, std::string_view title);
    ~WindowRegistration();   // unregisters
    WindowRegistration(const WindowRegistration&) = delete;
    WindowRegistration& operator=(const WindowRegistration&) = delete;

    [[nodiscard]] bool registered() const;
    // Changes the title (the registration moves to the new name).
    bool setTitle(std::string_view title);

    // Called on the thread that owns the registration (through the Qt event loop).
    std::function<void(std::uint32_t id, const std::string& bytes)> onCopyData;
    std::function<void()> onCloseRequest;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

namespace WindowDirectory {
// True when a live window of that class and title is registered.
[[nodiscard]] bool find(std::string_view windowClass, std::string_view title);
// Sends one copy-data message; false when there is no such window or the send failed.
bool sendCopyData(std::string_view windowClass, std::string_view title, std::uint32_t id, std::string_view bytes);
// Asks the window to close; false when there is no such window.
bool requestClose(std::string_view windowClass, std::string_view title);
// The folder of the registrations (tests point it at a temporary folder; "" restores the default).
void setDirectoryForTesting(const std::string& folder);
// The socket file that stands for a window of that class and title (names match without regard to
// letter case, as FindWindow did).
[[nodiscard]] std::string socketPath(std::string_view windowClass, std::string_view title);
}  // namespace WindowDirectory

}  // namespace orveld::os
