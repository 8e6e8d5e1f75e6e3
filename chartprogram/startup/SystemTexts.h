// System texts and registry access: the registry read that finds installation data of the chart engine
// and its tools, the texts of socket (WinSock numbering) and system error codes for the operator, and
// the status callback of the radar overlay manager, which turns the radar library's events into the
// state of the main window's radar message panel.
//
// Thread safety: ReadRegistryString and FormatSystemError from any thread; WinSockErrorText on the main
// thread (it is meant to fill the shared text buffer of the formatters); RadarOverlayStatus from any
// thread (the radar library's), the main window reads the board on the main thread.
//
// Example:
//   WinSockErrorText(10061);                        // ScratchText: "#10061 Connection refused."
//   RadarOverlayStatus(5, 2, 7, 0, nullptr);         // state 98, "Radar overlay error: stage 2 error 7"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

// The string value under HKEY_LOCAL_MACHINE\keyPath; "" when the key or the value is absent. A value
// of another type raises os::RegistryTypeError, which reaches the caller.
[[nodiscard]] std::string ReadRegistryString(std::string_view keyPath, std::string_view valueName);

// The text of a socket error code, numbered as WinSock numbers them: "#<code> " and the text of the
// table, or "Error #: <code>" for a code outside the table. The result replaces out.
void WinSockErrorText(int code, std::string& out);
// The same text written into the program-wide ScratchText (main thread only); callers take it from there.
void WinSockErrorText(int code);

// The system's message text of an error number (errno numbering) with every line feed removed;
// "Unknown" when the system has no text for it.
[[nodiscard]] std::string FormatSystemError(int code);

// State of the radar message panel, set by RadarOverlayStatus and worked off by the main window's
// display timer: 99 connection lost, 98 error (errorText), 97 could not connect, 96 connecting,
// 95 stand-by, 0 hide the panel; below 0 nothing to do.
struct RadarOverlayMessage {
    std::int32_t state = -1;
    bool switchOffRequested = false;   // event 1: release both radar overlay buttons and run the radar action
    std::string errorText;
};

// Whether the radar overlay manager exists; set by whoever creates and destroys it. Events arriving
// while it does not exist are ignored.
void SetRadarOverlayManagerExists(bool exists);
// The current state (a copy taken under the board's lock).
[[nodiscard]] RadarOverlayMessage RadarOverlayMessageState();
// The main window's display timer stores the state it worked off and clears the switch-off request.
void SetRadarOverlayMessageState(std::int32_t state);
void ClearRadarOverlaySwitchOff();
// Back to the start values (tests, and when the manager is freed).
void ResetRadarOverlayMessages();

// The status callback the main window places in the radar overlay manager: (event code, stage, error,
// a further number, a text) → 0. Events 0, 1, 5, 6, 7, 8 set the state; others change nothing.
using RadarStatusCallback = std::int32_t (*)(std::int32_t event, std::int32_t stage, std::int32_t error,
                                             std::int32_t further, const char* text);
std::int32_t RadarOverlayStatus(std::int32_t event, std::int32_t stage, std::int32_t error,
                                std::int32_t further, const char* text);

}  // namespace orveld
