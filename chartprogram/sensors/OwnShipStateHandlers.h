// The handlers of the own-ship sensor sentences (IEC 61162-1 GGA, GNS, GLL, RMC, VTG, HDT, THS, VHW,
// OSD, VBW, ROT, DPT, DBT, MTW, MWV, ZDA, DTM) that write OwnShipState, the fix acceptance with its
// PC-clock rule, and the sensor-table look-ups shared by all input handlers.
//
// Thread safety: main thread only.
//
// Example:
//   orveld::ParsedSentence s{.port = 0, .code = orveld::SentenceCode::HDT, .token = "$HEHDT 123.4 T"};
//   int mask = orveld::HandleOwnShipSentence(s);     // kParseNewHeading when heading 1 is on COM1 (id 20)
#pragma once

#include "chartprogram/sensors/InputParser.h"

namespace orveld {

// Sensor table look-ups (slots 1..30 of the settings; port numbers are port index + 1).
[[nodiscard]] bool SensorOnPort(int sensorSlot, int port);
[[nodiscard]] bool SensorMatches(int sensorSlot, int port, int sentenceId);
// Track control is available exactly when tc_ap_type is not 3.
[[nodiscard]] bool TrackControlAvailable();

// Dispatches one own-ship sentence by its code; returns the result mask bits it caused.
int HandleOwnShipSentence(const ParsedSentence& s);

// -2 the fix is invalid, 0 stored for no sensor or not the position in use, 1 the own-ship fix.
int AcceptPosition(int port, int positionSentenceId, int quality);
// The last parsed fix to signed degrees; false when refused (minutes out of range, beyond 180/85
// degrees, or exactly 0/0).
[[nodiscard]] bool ConvertFixToDegrees(double& longitude, double& latitude);
[[nodiscard]] bool ConvertFixToDegrees(long latDeg, double latMin, char latHemisphere, long lonDeg,
                                       double lonMin, char lonHemisphere, double& longitude, double& latitude);
// True when the value is above 360, below 0 or not a number.
[[nodiscard]] bool IsOutsideDegreeRange(double value);
// Derives the true wind from a relative one (relative = true) or the relative wind from a true one.
void ComputeWind(bool relative);

// Degrees to chart-engine units (2^30 per 90 degrees); 180 degrees wraps to the lowest value;
// anything beyond +-360 degrees or not a number gives 0.
[[nodiscard]] int DegreesToNrm(double degrees);

}  // namespace orveld
