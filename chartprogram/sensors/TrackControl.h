// Track-control output to the autopilot port (the port of sensor slot 29): the command sentences
// composed on demand (Track and Heading commands, route activation, autopilot panel, supervision
// tick) and the sentences every output cycle sends while a route is monitored, for each autopilot
// kind (tc_ap_type 0 direct $PANZ commands, 1 $PESS sentences, 2 $PANZ commands queued for the
// autopilot thread, 3 RMB only).
//
// Thread safety: TrackControl runs on the main thread; ComposeTrackControlCycle runs on the sentence
// output thread. Both work from an OutputSnapshot and write through OutputPorts (port lock per write)
// or the alert manager's command queue.
//
// Ownership: TrackControl keeps plain pointers to the ports, queues and host the main window owns.
//
// Example:
//   orveld::TrackControl tc(&ports, &queues, &host);
//   tc.TrackCommand(store.TakeOutputSnapshot());      // Track button
#pragma once

#include "chartprogram/common/OutputInterfaces.h"
#include "chartprogram/common/RouteTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

// Identifies this system to a kind-2 autopilot, which must answer with it. The main window's
// EstablishmentCode() (parser side) returns the same value.
inline constexpr std::string_view kEstablishmentCode = "7E3A91C4";

// Kind read from the settings: values above 3 (and below 0) are read as 0.
[[nodiscard]] int NormaliseAutopilotKind(int tc_ap_type);

// "%08.3f,%c" latitude / "%09.3f,%c" longitude as degrees x 100 + minutes, minutes that would print
// as 60.000 rolled into the degrees.
[[nodiscard]] std::string AutopilotLatText(double lat);
[[nodiscard]] std::string AutopilotLonText(double lon);

// One command sentence of type 1..11 for kinds 0 and 2, with its checksum; empty for an unknown type
// or a missing record. laneNm is the off-track limit kept by type 5.
[[nodiscard]] std::string ComposeTrackControlSentence(int type, char letter, double value,
                                                      const OutputSnapshot& s, double laneNm);

// Rate of turn (degrees per minute) of the current leg's turn radius at speedInUse.
[[nodiscard]] double TrackRateOfTurn(const OutputSnapshot& s);

// Sentences of one output cycle for the autopilot (the composer calls it while a route is monitored,
// track control is available and the autopilot port is open). apb is the cycle's APB.
void ComposeTrackControlCycle(const OutputSnapshot& s, const std::string& apb, OutputPorts& ports,
                              AlertOutputQueues* queues);

// Turns a route received from other equipment into the route buffer: the waypoints stored by number
// (WPL) in the order of the received list (RTE; at most 10, ending at the first number outside
// 1..499), legs between them, route defaults, id 0xFFFF and the reload mark. The turn geometry runs
// through the installed WaypointTurnHost, which must designate `route`. Main thread.
void RefreshActiveRouteLegs(R_typ& route, const std::vector<int>& receivedNumbers, std::int16_t defaultSpeed,
                            std::int16_t defaultLane, std::int16_t defaultTurnRadius);

class TrackControl {
public:
    TrackControl(OutputPorts* ports, AlertOutputQueues* queues, TrackControlHost* host)
        : m_ports(ports), m_queues(queues), m_host(host) {}

    // Composes and sends one command. Nothing unless the autopilot port is open.
    void ComposeTrackControlSentences(int type, char letter, double value, const OutputSnapshot& s);

    // The Track button after its checks passed; the Heading command; route activation and waypoint
    // switch (type 5); the supervision tick's next-waypoint request (kind 2).
    void TrackCommand(const OutputSnapshot& s);
    void HeadingCommand(const OutputSnapshot& s);
    void RouteLegChanged(const OutputSnapshot& s) { ComposeTrackControlSentences(5, 0, 0.0, s); }
    void SendFourthWaypoint(const OutputSnapshot& s);

    [[nodiscard]] char lastKindOneLetter() const { return m_lastLetter; }

private:
    OutputPorts* m_ports;
    AlertOutputQueues* m_queues;
    TrackControlHost* m_host;
    double m_laneNm = 0.0;
    char m_lastLetter = 0;
};

}  // namespace orveld
