// KeyboardMailbox: the keyboard mailbox that the keyboard bridge, the chart program and the
// configuration program share. It lives in one shared segment per user: a 0600 file in the user's
// runtime folder ($XDG_RUNTIME_DIR/orveld-keyboard/mailbox, else /tmp/orveld-keyboard-<uid>/mailbox,
// a 0700 folder of this user), mapped into every process that opens it. The segment starts with a
// magic and a layout version; a segment of another layout (or a file that is not ours) is not used.
// A process-shared robust mutex guards it: a process that dies while holding it leaves the segment
// usable (the next locker repairs the queue indices).
//
// What it holds:
//   bridge status        counts only while the process that put it lives (it holds a lock on the file
//                        for its lifetime); after a crash it reads 0
//   port request         reported once; it outlives its sender
//   error                the bridge's last port error (0 or -99)
//   text queue           texts for the keyboard, at most kMaxMailboxText bytes each, kTextQueueSize deep
//   key-command queue    32-bit key commands, kCommandQueueSize deep
//   window handle        the chart program's, counts only while that process lives; its heartbeat
// Both queues are bounded: a put into a full queue is refused and counted.
//
// The libraries libravk.so and libOvkey9x.so export this through their C entry points
// (see Ravk.h); the processes never talk otherwise.
//
// Thread safety: every member may be called from any thread; the process-wide instance
// (processMailbox()) is created on first use.
// Ownership: the object owns its mapping and file descriptors; the destructor releases the locks
// that stand for this process's status or window handle.
//
// Example:
//   orveld::keyboard::KeyboardMailbox box;            // the user's segment
//   box.putCommand((12 << 16) | 3);
//   std::int32_t cmd = box.takeCommand();             // 786435, then 0
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace orveld::keyboard {

inline constexpr int kMaxMailboxText = 110;       // longer texts are refused
inline constexpr int kMailboxTextBuffer = kMaxMailboxText + 1;
inline constexpr int kTextQueueSize = 64;
inline constexpr int kCommandQueueSize = 256;
inline constexpr std::uint32_t kMailboxLayoutVersion = 1;

// The segment file of this user: $XDG_RUNTIME_DIR/orveld-keyboard/mailbox, or
// /tmp/orveld-keyboard-<uid>/mailbox without a runtime folder.
[[nodiscard]] std::string defaultMailboxPath();

class KeyboardMailbox {
public:
    // Opens the segment at path (empty: defaultMailboxPath()), creating file and folder when absent.
    // usable() tells whether that worked; every operation of an unusable mailbox fails or reads 0.
    explicit KeyboardMailbox(std::string path = {});
    ~KeyboardMailbox();
    KeyboardMailbox(const KeyboardMailbox&) = delete;
    KeyboardMailbox& operator=(const KeyboardMailbox&) = delete;

    [[nodiscard]] bool usable() const;
    [[nodiscard]] const std::string& path() const;
    [[nodiscard]] std::string lastError() const;

    // Bridge status (0 none, 1 running, 2 keyboard answered). Reads 0 unless the process that put it
    // still lives. A non-zero put makes this process the holder; it is refused (false) while another
    // live process holds it. Putting 0 gives the status up.
    [[nodiscard]] std::int32_t status() const;
    bool putStatus(std::int32_t status);

    // Port request: the latest put wins; take() reports it once and clears it (0: none).
    bool putPortRequest(std::int32_t port);
    [[nodiscard]] std::int32_t takePortRequest();

    bool putError(std::int32_t error);
    [[nodiscard]] std::int32_t error() const;

    // Texts for the keyboard. Refused: null, longer than kMaxMailboxText, or holding a frame byte
    // (STX, ETX, FS), which would break the keyboard's framing; a full queue refuses and counts.
    bool putText(const char* text);
    // Takes the oldest text into buffer (kMailboxTextBuffer bytes, zero-terminated); returns its
    // length, 0 when none is waiting.
    [[nodiscard]] int takeText(char* buffer);

    // Key commands (cmd << 16 | value). 0 is not queued: a reader could not tell it from "none".
    bool putCommand(std::int32_t command);
    [[nodiscard]] std::int32_t takeCommand();

    // The chart program's window handle, as putStatus for its holder; 0 gives it up.
    bool putWindowHandle(std::intptr_t handle);
    [[nodiscard]] std::intptr_t windowHandle() const;
    // Heartbeat of the chart program (1..32000, 0 at exit); 0 while no live window handle is put.
    bool putHeartbeat(std::int32_t beat);
    [[nodiscard]] std::int32_t heartbeat() const;

    // Refused puts since the segment was created.
    [[nodiscard]] std::uint32_t textOverflows() const;
    [[nodiscard]] std::uint32_t commandOverflows() const;

    // Test hook: takes the mutex and never gives it back (a forked child then dies holding it).
    void lockAndAbandonForTesting();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The process-wide mailbox behind the library entry points. It follows XDG_RUNTIME_DIR, so a test
// that points the runtime folder elsewhere gets a fresh mailbox there (and gives up what this
// process held in the previous one); a caller keeps the returned pointer only for one call.
[[nodiscard]] std::shared_ptr<KeyboardMailbox> processMailbox();

}  // namespace orveld::keyboard
