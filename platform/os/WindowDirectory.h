// Window directory: how Orveld's programs find one another's windows, in place of FindWindow,
// WM_COPYDATA and WM_CLOSE. Each program registers its top-level window by class and title; the
// registration is a local socket named after class and title in a per-user folder
// ($XDG_RUNTIME_DIR/orveld-windows, else /tmp/orveld-windows-<uid>), with a name file beside it that holds
// the class and title as registered. find() looks for a live registration (a stale socket left by a
// crashed program is not found and is removed); findMatching() looks for one whose class and title
// contain two texts, as a walk over the top-level windows did. sendCopyData() delivers (id, bytes) to the
// registered window; requestClose() asks the window to close, requestActivate() to show itself maximised
// in front.
//
// Senders: a message either comes anonymously ("OWD1", the older form, still read) or names the window
// it comes from ("OWD2": the sender's registered class and title). The receiver proves a named sender:
// the sender's registration must be live and its listener's process (SO_PEERCRED) must be the process
// of the sending connection; only then is the sender reported as proven (CopyDataSender). A named send
// waits for the receiver's one-byte reply, which the receiver's handler gives after it ran (the
// synchronous send of WM_COPYDATA); it waits kReplyTimeoutSeconds at most, so a hung peer cannot hang
// the sender.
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
#include <optional>
#include <string>
#include <string_view>

namespace orveld::os {

// A registered window's class and title.
struct WindowName {
    std::string windowClass;
    std::string title;
    friend bool operator==(const WindowName&, const WindowName&) = default;
};

// Who sent a copy-data message: proven only for a named sender whose registration is live in the
// sending process. An anonymous sender has proven false and empty names; a named sender that could not
// be proven keeps the names it claimed, with proven false.
struct CopyDataSender {
    bool proven = false;
    WindowName window;
};

inline constexpr int kReplyTimeoutSeconds = 5;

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

    // The registered name (empty while not registered).
    [[nodiscard]] WindowName name() const;

    // Called on the thread that owns the registration (through its Qt event loop). A copy-data message
    // goes to onCopyDataFrom when it is set (its result is the reply byte a named sender waits for),
    // else to onCopyData (the reply is then 0).
    std::function<void(std::uint32_t id, const std::string& bytes)> onCopyData;
    std::function<std::uint8_t(std::uint32_t id, const std::string& bytes, const CopyDataSender& from)> onCopyDataFrom;
    std::function<void()> onCloseRequest;
    std::function<void()> onActivateRequest;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

namespace WindowDirectory {
// True when a live window of that class and title is registered.
[[nodiscard]] bool find(std::string_view windowClass, std::string_view title);
// The live window whose registered class contains classPart and whose title contains titlePart (both
// compared with letter case); when several match, the last in the folder's order (by socket name).
[[nodiscard]] std::optional<WindowName> findMatching(std::string_view classPart, std::string_view titlePart);
// Sends one anonymous copy-data message; false when there is no such window or the send failed.
bool sendCopyData(std::string_view windowClass, std::string_view title, std::uint32_t id, std::string_view bytes);
// Sends one copy-data message as the registered window `from` and waits for the receiver's reply byte
// (stored in *reply when given). False when there is no such window, the send failed or no reply came.
bool sendCopyData(const WindowName& from, std::string_view windowClass, std::string_view title, std::uint32_t id,
                  std::string_view bytes, std::uint8_t* reply = nullptr);
// Asks the window to close; false when there is no such window.
bool requestClose(std::string_view windowClass, std::string_view title);
// Asks the window to show itself maximised and come to the front; false when there is no such window.
bool requestActivate(std::string_view windowClass, std::string_view title);
// Tests point the folder and the folder used in its place at temporary folders; "" restores the
// default of each.
void setDirectoryForTesting(const std::string& folder, const std::string& fallbackFolder = "");
// The folder in use: the default one when it is ours, else the fallback ("" when neither is usable).
[[nodiscard]] std::string directory();
// The socket file that stands for a window of that class and title (names match without regard to
// letter case, as FindWindow did).
[[nodiscard]] std::string socketPath(std::string_view windowClass, std::string_view title);

// The message of one connection, as the receiver reads it from the bytes received so far (little-endian):
//   "OWD1", u8 kind (1 copy-data, 2 close request, 3 activate), u32 id, u32 byte count, the bytes;
//   "OWD2", u8 kind, u32 id, u32 byte count, u16 class length, u16 title length, the sender's class and
//           title, the bytes. The receiver answers an "OWD2" message with one reply byte.
enum class MessageKind : std::uint8_t { CopyData = 1, Close = 2, Activate = 3 };
struct Message {
    MessageKind kind = MessageKind::CopyData;
    std::uint32_t id = 0;
    std::string bytes;
    bool named = false;   // "OWD2": the sender named its window
    WindowName sender;
};
enum class ReadStatus { Incomplete, Complete, Malformed };
inline constexpr std::uint32_t kMaxMessageBytes = 16u * 1024u * 1024u;
inline constexpr std::uint16_t kMaxNameBytes = 1024;
// Complete fills out (bytes after the message are not read); Malformed for a wrong magic, an unknown
// kind, more than kMaxMessageBytes announced or a sender name longer than kMaxNameBytes.
[[nodiscard]] ReadStatus readMessage(std::string_view received, Message& out);
}  // namespace WindowDirectory

}  // namespace orveld::os
