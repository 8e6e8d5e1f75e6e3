// The demonstration voyage of scripts/run: own ship at 10 kn round a loop through the public S-57 test
// cells near 61.09 E 32.49 S, with the sensor sentences one second apart - position (GGA), course and
// speed (VTG), heading (HDT), speed through the water (VHW), depth (DPT) and relative wind (MWV) - AIS
// vessels (VDM message types 1 and 5) and a class B vessel (type 18) round it, radar targets (TTM with the
// radar's labels in TLB, and a vessel crossing ahead in TTD whose reports carry the radar's CPA alarm in the
// first minutes), NAVTEX messages of the nearest coast station (NRX) and the loop itself as a route (WPL and
// RTE) for the route sensor. Everything is computed, nothing random, so
// the file data/default/demo/voyage.nmea is made again byte for byte (make_demo_voyage) and a test holds
// the checked-in copy to it.
//
// Thread safety: pure functions.
//
// Example:
//   const std::string text = orveld::demo::MakeDemoVoyage();   // lines closed with CR LF
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orveld::demo {

inline constexpr double kOwnSpeedKnots = 10.0;
// The loop's corners (degrees; west to east along the north side first).
struct Corner {
    double lon;
    double lat;
};
inline constexpr Corner kLoop[4] = {{61.075, -32.485}, {61.105, -32.485}, {61.105, -32.497}, {61.075, -32.497}};

// The crossing vessel's radar target number (TTD) and its status values there.
inline constexpr int kCrossingTargetNumber = 4;
inline constexpr int kTtdAcquiring = 1;
inline constexpr int kTtdTracking = 4;
inline constexpr int kTtdCpaAlarm = 6;

// A NAVTEX message of the voyage: the second it is received, its code (transmitter, subject, serial), the
// frequency index (1 490 kHz, 2 518 kHz) and its text (lines separated by "\n").
struct NavtexMessage {
    int second;
    const char* code;
    int frequency;
    const char* text;
};
[[nodiscard]] std::vector<NavtexMessage> DemoNavtexMessages();

// The status the radar reports for the crossing vessel `seconds` into the voyage.
[[nodiscard]] int CrossingTargetStatus(int seconds);

// Seconds of one lap at 10 kn: the voyage's length (the targets go round once in it too).
[[nodiscard]] int VoyageSeconds();

// The voyage, one sentence per line, CR LF after each.
[[nodiscard]] std::string MakeDemoVoyage();

// Own ship on the loop after `seconds` (longitude, latitude in degrees; course over ground in degrees).
void OwnShipAt(double seconds, double& lon, double& lat, double& cog);

// Bits of an AIS payload and its six-bit armouring (ITU-R M.1371, IEC 61162-1 VDM).
class AisBits {
public:
    void put(std::uint32_t value, int bits);
    void putSigned(std::int32_t value, int bits);
    void putText(const std::string& text, int chars);   // six-bit ASCII, '@' padded
    [[nodiscard]] int size() const { return static_cast<int>(m_bits.size()); }
    // The armoured payload and the number of fill bits.
    [[nodiscard]] std::string armoured(int* fillBits) const;

private:
    std::vector<bool> m_bits;
};

// The VDM sentences of a payload (split into fragments of at most 60 characters), each closed with its
// checksum and CR LF; the sequential id is used for multi-sentence messages.
[[nodiscard]] std::vector<std::string> VdmSentences(const AisBits& bits, char channel, int sequentialId);

}  // namespace orveld::demo
