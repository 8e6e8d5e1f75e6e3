// NavToolValues: the values the navigation tools share with the sentence output and the chart drawing.
//   ConningStatusBits   the word the output composer sends to the conning display; the docking panel's
//                       once-a-second step writes bits 2 to 9 (direction of the longitudinal and transverse
//                       speeds, waypoint passed, the heading sensor switch-over), the main window bits 10, 11
//   SmoothedRateOfTurn  degrees per minute, smoothed by the docking panel's step (the curved heading vector)
//   CommandedCourse     the set course the autopilot panel commands (degrees 0..359; -1 none)
//   SetRateOfTurn       the autopilot panel's rate of turn (degrees per minute; -1 none)
//   autopilotPanelShown the autopilot panel is shown (the output then steers by CommandedCourse)
//   DeadReckoningState  0 off, 2 dead reckoning started from an estimated position (shown with pnDR)
// The autopilot's own reported set course is the sensor parser's (ProprietaryState::autopilotSetCourse).
//
// Thread safety: main thread only; the output snapshot copies them on the main thread.
//
// Example:
//   orveld::navToolValues().CommandedCourse = 5.0f;
#pragma once

#include <cstdint>

namespace orveld {

struct NavToolValues {
    std::int32_t ConningStatusBits = 0;
    double SmoothedRateOfTurn = 0;
    float CommandedCourse = -1.0f;
    float SetRateOfTurn = -1.0f;
    bool autopilotPanelShown = false;
    // The main window's dead reckoning: 0 off, 2 started from an estimated position.
    int DeadReckoningState = 0;
};

[[nodiscard]] NavToolValues& navToolValues();
void resetNavToolValuesForTesting();

}  // namespace orveld
