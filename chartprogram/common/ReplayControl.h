// What the AIS ship database search asks of the replay: start replaying the recorded traffic at a
// moment (the main window's "Replay situation" button goes down and its handler runs, the replay
// window's date and time pickers take the moment and its "Show positions" runs), and the MMSI of the
// ship the replay centres the main chart view on when it first meets that ship (the main window's
// followed target, -1 none). The main window implements ReplayControl over the replay and installs it
// with setReplayControl(); until then replayControl() is null and the search tells the operator that
// the recorded situation cannot be replayed.
//
// Thread safety: main thread only. Ownership: the installer keeps the object alive while installed.
//
// Example:
//   if (orveld::ReplayControl* r = orveld::replayControl()) {
//       r->SetFollowedMmsi(257123456);
//       r->StartReplayAt(dateTime);
//   }
#pragma once

#include <cstdint>

namespace orveld {

class ReplayControl {
public:
    virtual ~ReplayControl() = default;
    // dateTime: the ship's date and time as days since 30 December 1899 (the pickers' value). False when no
    // recording was found at that moment (replay mode stays on with the replay window open).
    virtual bool StartReplayAt(double dateTime) = 0;
    // The ship the replay follows: the chart is centred on it when the replay first meets it.
    virtual void SetFollowedMmsi(std::int32_t mmsi) = 0;
};

[[nodiscard]] ReplayControl* replayControl();
void setReplayControl(ReplayControl* control);

}  // namespace orveld
