// ExitSequence: TForm1::ExitExecute, the end of the chart program. The Exit buttons pass a sender and get
// two questions (the Exit button's hint, then "Do you really want to switch off Orveld computer ?");
// the program itself (closing the window, a fatal message) passes none and asks nothing.
//
//   - A station link that reports itself active (1 or 2) refuses the exit silently; a run already
//     exiting ignores the call.
//   - With a sender, outside service mode, both questions come first: any answer but Yes leaves the
//     program running untouched (sockets, heartbeat, timers as they were).
//   - Then: the own track's last position (before the settings, whose record carries the running track's
//     point counter; the Part stores it after the heartbeat), settings saved, the monitor's alarm state off
//     and its day preset, the keyboard's exit texts, the camera stopped, a monitored route's output ended
//     (500 ms for the autopilot), the weather download stopped, heartbeat 0, the sockets closed, the timers
//     stopped, the NAVTEX messages saved.
//   - The computer is switched off only after Exit with both answers Yes (and only where the platform's
//     power gate allows it); a window close, a fatal message or service mode ends the program.
//
// Everything is reached through ExitHooks; an empty hook is skipped.
//
// Thread safety: main thread only.
//
// Example:
//   ExitSequence exit(hooks);
//   exit.Execute(true);    // the Exit button
//   exit.Execute(false);   // closing the window
#pragma once

#include "chartprogram/common/HookSet.h"
#include <filesystem>
#include <functional>
#include <string>

namespace orveld {

struct ExitHooks : HookSet<ExitHooks> {
    std::function<int()> StationLinkActive;          // _TGetActive, only while the library is loaded
    std::function<void()> MovePointerForMessage;
    std::function<std::string()> ExitButtonHint;
    std::function<bool(const std::string& text, bool stopIcon)> AskYes;   // Yes/No box, caption "Orveld"
    std::function<void(bool)> SaveSettings;          // restore-the-system-colours flag
    std::function<void()> MonitorExit;               // alarm state off, 100 ms, day preset (command 2)
    std::function<void()> KeyboardBacklight;         // backlight 10, "A01,010" (with SystemReady)
    std::function<void()> CameraOff;                 // _RAVNPutCmd(2)
    std::function<void()> EndRouteOutput;            // route id and track-control countdown cleared, woken
    std::function<void(int)> Wait;                   // milliseconds
    std::function<void()> WeatherDownloadShutdown;
    std::function<void()> KeyboardExitText;          // "A02,6,1" (with SystemReady)
    std::function<void()> HeartbeatStop;             // _S4UB(0), publication forgotten
    std::function<void()> SaveTrackPosition;
    std::function<void()> CloseSockets;              // FtpServer1, ServerSocket3, WSocketServer1, WSocket5, WSocket6
    std::function<void()> StopTimers;                // iTimers1 1..5, iThreadTimers1 2
    std::function<void()> SaveNavtexMessages;        // when show_navtex
    std::function<void()> CloseStartPrograms;        // "Orveldstart", "Orveldstart7"
    std::function<void()> ShutdownSystem;
    std::function<bool()> PowerOff;                  // the platform's power gate
    std::function<void()> Quit;                      // ends the application
};

class ExitSequence {
public:
    explicit ExitSequence(ExitHooks hooks = {});
    ExitHooks& hooks() { return m_hooks; }

    // fromButton: the Exit buttons (a sender); false for the program's own calls.
    void Execute(bool fromButton);

    // The computer was asked to switch off in the last Execute.
    [[nodiscard]] bool switchedOff() const { return m_switchedOff; }

private:
    ExitHooks m_hooks;
    bool m_switchedOff = false;
};

inline constexpr const char* kSwitchOffQuestion = "Do you really want to switch off Orveld computer ?";

// Service mode, the maintenance setting of an installation: "service_mode=1" in the [Setup] section of the
// main settings file. Off when the key or the file is missing, so that a bridge console's Exit switches the
// computer off; in service mode Exit asks once and ends the program (a desktop, the demonstration).
[[nodiscard]] bool ReadServiceModeSetting(const std::filesystem::path& mirrowIni);

}  // namespace orveld
