// Window directory: how Orveld's programs find one another's windows, in place of FindWindow,
// WM_COPYDATA and WM_CLOSE. Each program registers its top-level window by class and title; the
// registration is a local socket named after class and title in a per-user folder
// ($XDG_RUNTIME_DIR/orveld-windows, else /tmp/orveld-windows-<uid>). find() looks for a live registration
// (a stale socket left by a crashed program is not found and is removed). sendCopyData() delivers
// (id, bytes) to the registered window; requestClose() asks the window to close.
//
// Both sides check the other user: the folder is used only when it is a real folder of this user closed
// to everyone else - a folder another user planted (or one with the wrong mode, or a link) is logged and
// passed over for $HOME/.orveld-windows, which every program of the user computes alike, so a running
// copy and an open Setup are still found. A sender talks only to a listener of its own user
// (SO_PEERCRED), and the receiver drops messages from other users.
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
// Tests point the folder and the folder used in its place at temporary folders; "" restores the
// default of each.
void setDirectoryForTesting(const std::string& folder, const std::string& fallbackFolder = "");
// The folder in use: the default one when it is ours, else the fallback ("" when neither is usable).
[[nodiscard]] std::string directory();
// The socket file that stands for a window of that class and title (names match without regard to
// letter case, as FindWindow did).
[[nodiscard]] std::string socketPath(std::string_view windowClass, std::string_view title);

// The message of one connection, as the receiver reads it from the bytes received so far:
//   "OWD1", u8 kind (1 copy-data, 2 close request), u32 id, u32 byte count, the bytes (little-endian).
enum class MessageKind : std::uint8_t { CopyData = 1, Close = 2 };
struct Message {
    MessageKind kind = MessageKind::CopyData;
    std::uint32_t id = 0;
    std::string bytes;
};
enum class ReadStatus { Incomplete, Complete, Malformed };
inline constexpr std::uint32_t kMaxMessageBytes = 16u * 1024u * 1024u;
// Complete fills out (bytes after the message are not read); Malformed for a wrong magic, an unknown
// kind or more than kMaxMessageBytes announced.
[[nodiscard]] ReadStatus readMessage(std::string_view received, Message& out);
}  // namespace WindowDirectory

}  // namespace orveld::os
