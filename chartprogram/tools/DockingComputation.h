// DockingComputation: the docking panel's once-a-second step, run whether the panel shows or not:
//   - the longitudinal and transverse (bow, stern) ground speeds from course and speed over ground and the
//     heading change, for the speed sources that are not fresh;
//   - the direction bits 2 to 7 of the conning status word, bit 8 (waypoint passed) and bit 9 (heading
//     sensor 1 lost, sensor 2 alive);
//   - the rate of turn from the last nine heading changes, when no rate-of-turn sentence is fresh;
//   - the heading mean of six headings and the smoothed rate of turn from the last 21 changes of that mean.
// Heading changes are taken the short way round (359 to 1 is +2). The wind read-outs of the panel are the
// small functions below.
//
// Thread safety: main thread only.
//
// Example:
//   DockingComputation dc;
//   dc.Update(ownShipState(), DockingStepInputs{boatLength, waypointPassed, age4, age5});
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orveld {

struct OwnShipState;

// Longitudinal (positive ahead) and transverse speeds at bow and stern (positive to starboard), knots.
void ComputeTransverseSpeeds(double cog, double sog, double previousHeading, double heading, double shipLength,
                             double& bow, double& stern, double& longitudinal);

// Conning status bits of the panel.
inline constexpr std::int32_t kConningAhead = 0x004;
inline constexpr std::int32_t kConningAstern = 0x008;
inline constexpr std::int32_t kConningBowStarboard = 0x010;
inline constexpr std::int32_t kConningBowPort = 0x020;
inline constexpr std::int32_t kConningSternStarboard = 0x040;
inline constexpr std::int32_t kConningSternPort = 0x080;
inline constexpr std::int32_t kConningWaypointPassed = 0x100;
inline constexpr std::int32_t kConningHeadingSwitched = 0x200;
inline constexpr std::int32_t kConningPanelBits = 0x3FC;

struct DockingStepInputs {
    double shipLengthMetres = 0;
    bool waypointPassed = false;
    int headingAge1 = 0;      // sensor data ages of heading sensors 1 and 2
    int headingAge2 = 0;
};

struct DockingStepResult {
    double longitudinal = 0;  // the three speeds in use after the step (knots)
    double bow = 0;
    double stern = 0;
    double rateOfTurn = 0;    // degrees per minute
    std::int32_t conningBits = 0;   // bits 2..9
    double smoothedRateOfTurn = 0;
};

class DockingComputation {
public:
    // One second: writes own ship's stale speeds and rate of turn, returns the values in use.
    DockingStepResult Update(OwnShipState& own, const DockingStepInputs& in);

    // Histories (oldest first), public for the tests.
    std::array<double, 9> headingChanges{};
    double lastHeading = 0;
    std::array<double, 6> headings{};
    std::array<double, 21> meanChanges{};
    double lastMean = 0;
    double previousHeading = 0;
    double smoothed = 0;
    // The first step takes the heading as the histories' start: otherwise the jump from 0 to the heading
    // would show as a turn of thousands of degrees a minute for the first nine seconds.
    bool seeded = false;
};

// The smoothed rate of turn (degrees per minute) of 21 changes of the heading mean (oldest first).
[[nodiscard]] double SmoothedRate(const std::array<double, 21>& changes);
// a - b brought into -180..180.
[[nodiscard]] double HeadingChange(double a, double b);
// Wind class of the arrow picture from the true wind speed (m/s): 0..3.
[[nodiscard]] int WindClass(double trueWindMs);
// The number of Beaufort limits (0.2, 1.5 ... 32.6 m/s) a speed exceeds.
[[nodiscard]] int Beaufort(double windMs);
// The wind as shown in a unit (0 m/s, 1 knots, 2 Beaufort); a negative speed shows 0.
[[nodiscard]] double WindInUnit(double windMs, int unit);
// One decimal below 10, none from 10 up.
[[nodiscard]] std::string WindText(double value);
// The wind arrow's angle (degrees 0..360).
[[nodiscard]] double WindArrowAngle(bool relative, double relativeAngle, double headingInUse, double trueDirection);

}  // namespace orveld
