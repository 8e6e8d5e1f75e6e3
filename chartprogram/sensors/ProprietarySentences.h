// Proprietary input sentences: the track-control autopilots ("$PESSD" kind 1; "$PANZS", "$PANZR",
// "$IICTS", "$PADRT" kinds 0 and 2), the maker's object and conning sentences ("$PZQNS", "$PZQNP",
// "$PZQNC"), two observed-bearing sentences ("$POLOP", "$POBLN") and two external plotting systems
// ("$PRTNS"; "$DNCN", "$DNPS", "$DNPE") whose points the chart overlay draws.
//
// Object-making sentences ("$PZQNS", "$PZQNP" and the "$PRTNS" line) create or delete the mariner's
// objects; they are taken only from the port of a sensor-table entry fed by the maker's gateway (an
// entry whose sentence id is one of the "2000" ids: 5, 14, 25, 43, 32) or from the route sensor's
// port (sensor slot 15). From any other port they are dropped and counted.
//
// Thread safety: main thread only.
//
// Example:
//   int mask = orveld::HandleProprietarySentence(parsed);     // called by the input parser
//   char mode = orveld::proprietaryState().autopilotMode;
#pragma once

#include "chartprogram/sensors/InputParser.h"
#include "platform/geodesy/GeoPoint.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orveld {

inline constexpr int kExternalPlotEntries = 124;

struct ProprietaryState {
    // Autopilot.
    char autopilotMode = '-';
    double autopilotCourseToSteer = 0.0;   // degrees
    double autopilotSetCourse = 0.0;       // the autopilot's set course (the autopilot panel's knob base)
    double autopilotRateSetting = 0.0;
    double autopilotRateSliderValue = 0.0;
    int trackIndicator = 0;                // 0 off, 1 track control, 2 not established
    std::string apModeText;                // text of the mode panel pnApMode

    // External plot: (range NM, bearing deg) from "$PRTNS" contours, (longitude, latitude deg)
    // from the "$DN" point lists; an entry is drawn only while plotValid is set.
    std::array<double, kExternalPlotEntries> plotA{};
    std::array<double, kExternalPlotEntries> plotB{};
    std::array<bool, kExternalPlotEntries> plotValid{};
    GeoPoint plotReference;
    double plotReferenceOrientation = 0.0;   // degrees

    int bearingQueryPort = -1;             // port that asked for bearings ("$POLOP" with "?")
    std::uint32_t objectSentencesRefused = 0;
    // Sentences dropped for a number that is not finite or out of its range (bearings, courses and
    // orientations 0..360 or -360..360 for relative ones, rudder +-180 degrees).
    std::uint32_t numbersRefused = 0;
};

[[nodiscard]] ProprietaryState& proprietaryState();
void resetProprietaryStateForTesting();

// Code of a proprietary address field at token length 6 (0 none). autopilotPort: track control is
// available and the sentence came from the track-control autopilot's port.
[[nodiscard]] int ProprietaryCodeOf(std::string_view address6, bool autopilotPort, int tcApType);

// True when the port may deliver sentences that create or delete the mariner's objects.
[[nodiscard]] bool IsObjectSentencePort(int port);

// Handles one proprietary sentence (codes 88..99); returns the result mask bits it caused.
int HandleProprietarySentence(const ParsedSentence& s);

}  // namespace orveld
