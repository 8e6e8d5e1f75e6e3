// What the AIS ship database search asks of the replay: start replaying the recorded traffic at a
// moment (the main window's "Replay situation" button goes down and its handler runs, the replay
// window's date and time pickers take the moment and its "Show positions" runs), and the MMSI of the
// ship the replay centres the main chart view on when it first meets that ship (-1 none). The replay
// implements ReplayControl and installs it with setReplayControl(); until then replayControl() is null
// and the search tells the operator that replay is not available.
//
// Thread safety: main thread only. Ownership: the installer keeps the object alive while installed.
//
// Example:
//   orveld::ReplayFollowMmsi() = 257123456;
//   if (orveld::ReplayControl* r = orveld::replayControl()) r->StartReplayAt(dateTime);
#pragma once

#include <cstdint>

namespace orveld {

class ReplayControl {
public:
    virtual ~ReplayControl() = default;
    // dateTime: local date and time as days since 30 December 1899 (the pickers' value). False when the
    // replay could not start (no recording at that moment).
    virtual bool StartReplayAt(double dateTime) = 0;
};

[[nodiscard]] ReplayControl* replayControl();
void setReplayControl(ReplayControl* control);

// The MMSI to follow: set by every seek of the AIS database search, cleared (-1) by the replay once it
// centred the chart on that ship.
[[nodiscard]] std::int32_t& ReplayFollowMmsi();

}  // namespace orveld
