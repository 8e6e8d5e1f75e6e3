/*
 * Looks up texts for the registry, socket errors and system errors, and holds the one radar
 * message record that passes from the radar library's callback to the main window.
 * RadarOverlayStatus turns an event into a state under the board's mutex; the window takes a copy
 * with RadarOverlayMessageState, then stores the state it handled and clears the switch-off
 * request in separate calls. Events are dropped until SetRadarOverlayManagerExists(true) has been
 * called.
 */
#include "chartprogram/startup/SystemTexts.h"

#include "chartprogram/common/NavFormat.h"
#include "platform/os/Registry.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace orveld {

std::string ReadRegistryString(std::string_view keyPath, std::string_view valueName) {
    // Read-only access is enough for every caller; an absent key or value reads as "".
    return os::Registry::machine().readString(keyPath, valueName);
}

namespace {

struct SocketErrorText {
    int code;
    const char* text;
};

// Texts as the operator has always seen them: "Permissin" and the trailing blanks are kept.
constexpr SocketErrorText kSocketErrorTexts[] = {
    {10004, "Interrupted function call."},
    {10013, "Permissin denied"},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Resource temporarily unavailable."},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable. "},
    {10052, "Network dropped connection on reset."},
    {10053, "Host software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send after socket shutdown."},
    {10060, "Connection timed out. "},
    {10061, "Connection refused."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10067, "Too many processes."},
    {10091, "Network subsystem is unavailable."},
    {10092, "WINSOCK.DLL version out of range."},
    {10093, "Successful WSAStartup not yet performed."},
    {10094, "Graceful shutdown in progress. "},
    {11001, "Host not found."},
    {11002, "Non-authoritative host not found."},
    {11003, "This is a non-recoverable error."},
    {11004, "Valid name, no data record of requested type."},
};

// The format must hold exactly one %ld, because code is passed on as a long. Both formats used
// here fit the 48 bytes with the longest 64-bit number: "Error #: " takes 9 characters and the
// number at most 20.
std::string formatCode(const char* format, long code) {
    char buf[48];
    std::snprintf(buf, sizeof buf, format, code);
    return buf;
}

// The radar message board: written by the radar library's callback, read by the main window.
struct RadarBoard {
    std::mutex mutex;
    bool managerExists = false;           // guarded by mutex
    RadarOverlayMessage message;          // guarded by mutex
};

// The board is built on the first call. The language makes that construction thread-safe, so the
// library's thread may arrive before the main thread.
RadarBoard& radarBoard() {
    static RadarBoard board;
    return board;
}

}  // namespace

// Searches the table from the top and overwrites out in either case, so no earlier text remains.
// Code 10013 gives "#10013 Permissin denied"; 10099 is not listed and gives "Error #: 10099".
void WinSockErrorText(int code, std::string& out) {
    for (const auto& entry : kSocketErrorTexts) {
        if (entry.code == code) {
            out = formatCode("#%ld ", code);
            out += entry.text;
            return;
        }
    }
    out = formatCode("Error #: %ld", code);
}

void WinSockErrorText(int code) {
    std::string text;
    WinSockErrorText(code, text);
    // Text longer than the buffer is cut and still terminated; the next call overwrites it.
    std::snprintf(ScratchText, kScratchTextSize, "%s", text.c_str());
}

std::string FormatSystemError(int code) {
    // strerrordesc_np gives no text (nullptr) for a number the system does not know, where strerror
    // would make one up ("Unknown error 123").
    const char* text = strerrordesc_np(code);
    if (!text) return "Unknown";
    std::string result;
    for (const char* p = text; *p; ++p)
        if (*p != '\n') result += *p;
    return result;
}

// Changes the flag alone: a message already on the board stays until ResetRadarOverlayMessages.
void SetRadarOverlayManagerExists(bool exists) {
    auto& board = radarBoard();
    std::lock_guard lock(board.mutex);
    board.managerExists = exists;
}

// A copy is needed because errorText is a string that the callback may reassign on another thread
// as soon as the lock is released.
RadarOverlayMessage RadarOverlayMessageState() {
    auto& board = radarBoard();
    std::lock_guard lock(board.mutex);
    return board.message;
}

void SetRadarOverlayMessageState(std::int32_t state) {
    auto& board = radarBoard();
    std::lock_guard lock(board.mutex);
    board.message.state = state;
}

// The request is kept apart from the state so that a later event does not lose it: event 1
// followed by event 7 leaves state 96 with the request still set.
void ClearRadarOverlaySwitchOff() {
    auto& board = radarBoard();
    std::lock_guard lock(board.mutex);
    board.message.switchOffRequested = false;
}

// The state returns to -1, nothing to do; managerExists keeps its value.
void ResetRadarOverlayMessages() {
    auto& board = radarBoard();
    std::lock_guard lock(board.mutex);
    board.message = RadarOverlayMessage{};
}

std::int32_t RadarOverlayStatus(std::int32_t event, std::int32_t stage, std::int32_t error, std::int32_t,
                                const char*) {
    auto& board = radarBoard();
    std::lock_guard lock(board.mutex);
    // Tested under the same lock as the writes below, so once SetRadarOverlayManagerExists(false)
    // has returned, no event can change the message.
    if (!board.managerExists) return 0;
    auto& m = board.message;
    // There is a single state, not a queue: an event overwrites a state the window has not yet
    // worked off.
    switch (event) {
    case 0: m.state = 0; break;
    case 1:
        m.state = 99;
        m.switchOffRequested = true;
        break;
    case 5: {
        // The longest text, with two 11-character numbers, needs 57 bytes including the
        // terminator.
        char buf[96];
        std::snprintf(buf, sizeof buf, "Radar overlay error: stage %ld error %ld", static_cast<long>(stage),
                      static_cast<long>(error));
        m.errorText = buf;
        m.state = 98;
        break;
    }
    case 6: m.state = 97; break;
    case 7: m.state = 96; break;
    case 8: m.state = 95; break;
    default: break;
    }
    return 0;
}

}  // namespace orveld
