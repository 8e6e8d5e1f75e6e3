/*
 * Turns own ship's course, speed and heading into docking speeds, direction bits and turn rates,
 * one step per call of Update. Update keeps the previous headings and three fixed-length histories
 * between calls, and its factors assume calls one second apart. It first fills stale speeds into
 * OwnShipState, then takes the bits from the speeds stored there, then works out the two rates of
 * turn. The wind functions at the end keep no state.
 */
#include "chartprogram/tools/DockingComputation.h"

#include "chartprogram/sensors/OwnShipState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace orveld {

namespace {

constexpr double kDegToRad = M_PI / 180.0;

// Rotating left brings the oldest value to the back, where the new one overwrites it, so the order
// stays oldest first.
template <std::size_t N>
void push(std::array<double, N>& history, double value) {
    std::rotate(history.begin(), history.begin() + 1, history.end());
    history.back() = value;
}

}  // namespace

// fmod leaves a value between -360 and 360, so one correction is enough: 1 - 359 = -358 becomes
// +2. A non-finite difference counts as no change, which keeps NaN out of the histories.
double HeadingChange(double a, double b) {
    double d = a - b;
    if (!std::isfinite(d)) return 0;
    d = std::fmod(d, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d < -180.0) d += 360.0;
    return d;
}

void ComputeTransverseSpeeds(double cog, double sog, double previousHeading, double heading, double shipLength,
                             double& bow, double& stern, double& longitudinal) {
    // Both parts are worked out in NM per second, the turn as length in NM times radians turned in
    // the one-second step; the factor 3600 brings them back to knots.
    const double v = sog / 3600.0;
    const double d = (cog - previousHeading) * kDegToRad;
    double along = 0, across = 0;
    if (v != 0) {
        along = v * std::cos(d);
        across = v * std::sin(d);
    }
    const double turn = (shipLength / 1852.0) * HeadingChange(heading, previousHeading) * kDegToRad;
    longitudinal = along * 3600.0;
    bow = (across + turn) * 3600.0;
    stern = (across - turn) * 3600.0;
}

double SmoothedRate(const std::array<double, 21>& changes) {
    const double average = std::accumulate(changes.begin(), changes.end(), 0.0) / 21.0;
    if (std::fabs(average) < 0.15) return 0;
    double weighted = 0;
    // Weights run from 0 for the oldest change to 20 for the newest and add up to 210. A steady
    // 0.5 degrees a step gives 60 x 105 / 210 = 30 degrees per minute.
    for (std::size_t i = 0; i < changes.size(); ++i) weighted += static_cast<double>(i) * changes[i];
    const double rate = 60.0 * weighted / 210.0;
    return std::fabs(rate) <= 0.45 ? 0.0 : rate;
}

DockingStepResult DockingComputation::Update(OwnShipState& own, const DockingStepInputs& in) {
    const double h = own.headingFresh > 0 ? own.heading : own.courseInUse;
    if (!seeded) {
        seeded = true;
        previousHeading = lastHeading = lastMean = h;
        headings.fill(h);
    }
    // 1. Speeds of the stale sources from course and speed over ground and the turn.
    if (own.groundSpeedLongFresh < 1 || own.groundSpeedTransFresh < 1 || own.sternGroundSpeedTransFresh < 1) {
        double bow = 0, stern = 0, longitudinal = 0;
        ComputeTransverseSpeeds(own.courseInUse, own.speedInUse, previousHeading, h, in.shipLengthMetres, bow, stern, longitudinal);
        if (own.groundSpeedLongFresh < 1) own.groundSpeedLong = longitudinal;
        if (own.groundSpeedTransFresh < 1) own.groundSpeedTrans = bow;
        if (own.sternGroundSpeedTransFresh < 1) own.sternGroundSpeedTrans = stern;
    }
    // Must follow the speed step, which needs the heading of the step before.
    previousHeading = h;
    // 3. Direction bits.
    DockingStepResult r;
    r.longitudinal = own.groundSpeedLong;
    r.bow = own.groundSpeedTrans;
    r.stern = own.sternGroundSpeedTrans;
    // Below 0.1 knots neither bit of a pair is set, so a ship lying almost still shows no
    // direction.
    const auto flags = [&r](double speed, std::int32_t positive, std::int32_t negative) {
        if (std::fabs(speed) >= 0.1) r.conningBits |= speed > 0 ? positive : negative;
    };
    flags(r.longitudinal, kConningAhead, kConningAstern);
    flags(r.bow, kConningBowStarboard, kConningBowPort);
    flags(r.stern, kConningSternStarboard, kConningSternPort);
    if (in.waypointPassed) r.conningBits |= kConningWaypointPassed;
    if (in.headingAge1 == -1 && in.headingAge2 >= 0) r.conningBits |= kConningHeadingSwitched;
    // 4. Rate of turn, while no rate-of-turn sentence is fresh.
    if (own.rateOfTurnFresh <= 0) {
        push(headingChanges, HeadingChange(h, lastHeading));
        lastHeading = h;
        own.rateOfTurn = 6.0 * std::accumulate(headingChanges.begin(), headingChanges.end(), 0.0);
    }
    r.rateOfTurn = own.rateOfTurn;
    // 5. Heading mean of the heading and the five before it, each brought within 180 degrees of it.
    double sum = h;
    // Slot 0 is left out because the push below drops it; h and the other five make six. With h =
    // 1 and five headings of 359 the sum is 1 + 5 x (-1) = -4, a mean of about -0.67, where plain
    // averaging would give about 299. The mean may leave 0..360, which HeadingChange absorbs.
    for (std::size_t i = 1; i < headings.size(); ++i) sum += h + HeadingChange(headings[i], h);
    const double mean = sum / 6.0;
    push(headings, h);
    // 6. Smoothed rate of turn.
    push(meanChanges, HeadingChange(mean, lastMean));
    lastMean = mean;
    smoothed = SmoothedRate(meanChanges);
    r.smoothedRateOfTurn = smoothed;
    return r;
}

int WindClass(double trueWindMs) {
    if (trueWindMs < 5.0) return 0;
    if (trueWindMs < 9.5) return 1;
    if (trueWindMs < 14.5) return 2;
    return 3;
}

int Beaufort(double windMs) {
    static constexpr double kLimits[12] = {0.2, 1.5, 3.3, 5.4, 7.9, 10.7, 13.8, 17.1, 20.7, 24.4, 28.4, 32.6};
    int n = 0;
    // A speed equal to a limit stays in the lower force: 1.5 m/s gives 1, 8.0 gives 5.
    for (const double limit : kLimits)
        if (windMs > limit) ++n;
    return n;
}

double WindInUnit(double windMs, int unit) {
    // Written as a negated test so that NaN shows 0 as well.
    if (!(windMs >= 0)) return 0;
    if (unit == 1) return windMs * 1.943846;
    if (unit == 2) return Beaufort(windMs);
    return windMs;
}

std::string WindText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, value < 10.0 ? "%.1f" : "%.0f", value);
    return text;
}

double WindArrowAngle(bool relative, double relativeAngle, double headingInUse, double trueDirection) {
    // One correction suffices while the inputs lie within 0..360: heading 10 and direction 350
    // give -340, then 20. A relative angle of 0 gives 360, not 0.
    double a = relative ? 360.0 - relativeAngle : headingInUse - trueDirection;
    if (a < 0) a += 360.0;
    return a;
}

}  // namespace orveld
