// RadarLibrary: the calls and callbacks of the radar maker's network libraries that the radar overlay
// uses, in place of RADAR.DLL (radar module), FNET.DLL (network layer) and ITRON.DLL (their run time).
// The makers' libraries do not exist on this platform; SimulatedRadar implements the interface, and any
// other radar driver would implement it the same way. Every call returns the library's result code, 0 for
// success; callers keep its low 16 bits.
//
// The echo callback is called on a thread of the library's own with one sweep: the sample bytes (one per
// range cell, 0 no echo .. 255 strongest), their count, the number of samples that make up the range, the
// range code (see RangeForCode), the sweep angle and the angle offset (0..8191 steps of 360/8192 degrees,
// clockwise; angle + offset is the direction from north). The library gives no guarantee about the count
// or the angles: receivers check them.
//
// The process-wide slot (InstallRadarLibrary / InstalledRadarLibrary) stands for linking the libraries by
// name: the program installs its driver once at start-up; nothing is installed by default.
//
// Thread safety: an implementation takes calls from the connection thread and from the main thread.
//
// Example:
//   orveld::radar::NameBuffer name{};
//   std::int32_t count = 0;
//   if (lib.RmGetSensorHostCount(&count) == 0 && count > 0) (void)lib.RmGetSensorHostName(0, name);
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orveld::radar {

// Echo callback: (not used, not used, samples, sample count, range samples, range code, angle, angle
// offset, not used) -> a value the library ignores.
using EchoCallback = std::int32_t (*)(std::int32_t, std::int16_t, const std::uint8_t* samples, std::uint16_t sampleCount,
                                      std::uint16_t rangeSamples, std::uint16_t rangeCode, std::uint16_t angle,
                                      std::uint16_t angleOffset, std::int32_t);
using CommandCallback = std::int32_t (*)(std::int32_t, std::int32_t);
using CycleCallback = void (*)();

// Node and host names: up to 8 characters and a terminating zero.
using NameBuffer = std::array<char, 9>;
// The network layer's parameter block.
using ParameterBlock = std::array<std::uint8_t, 128>;

// Transmit state of RmcGetTxStby: 2 transmitting, anything else standby.
inline constexpr std::int16_t kTransmitting = 2;
inline constexpr std::int16_t kStandby = 1;
// Result of the connection stage whose source is not among the sensor hosts (the overlay's own code).
inline constexpr std::int32_t kResultNoSensorHost = -30;
// Angles and the largest sweep the receivers keep.
inline constexpr int kAngleSteps = 8192;
inline constexpr int kMaxSamples = 1024;

class RadarLibrary {
public:
    virtual ~RadarLibrary() = default;

    // ITRON.DLL
    virtual std::int32_t InitialITRON() = 0;
    // FNET.DLL: address and mask octets first octet first; node name and parameter block of the network layer.
    virtual std::int32_t NcSetNetworkIpAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) = 0;
    virtual std::int32_t NcSetNetworkSubnetMask(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) = 0;
    virtual std::int32_t NcInitialNavnetCommon(const NameBuffer& nodeName, const ParameterBlock& parameters) = 0;
    virtual std::int32_t NcEndNavnetCommon(std::int32_t reserved) = 0;
    // RADAR.DLL
    virtual std::int32_t RmSetCommandCallbackFunc(CommandCallback callback) = 0;
    virtual std::int32_t RmSetCycleCallbackFunc(CycleCallback callback) = 0;
    virtual std::int32_t RmSetEchoCallbackFunc(EchoCallback callback) = 0;
    virtual std::int32_t RmSetServerClientMode(std::int32_t mode) = 0;
    virtual std::int32_t RmInitialModule(NameBuffer& buffer, std::int32_t reserved) = 0;
    virtual std::int32_t RmSetEchoSweepTotal(std::int32_t total) = 0;
    virtual std::int32_t RmSetEchoInterpolationFunc(std::int32_t on) = 0;
    // mode 1 with an empty name clears the source; mode 0 selects the named sensor host.
    virtual std::int32_t RmSetRadarSource(std::int32_t mode, const NameBuffer& name, std::int32_t reserved) = 0;
    virtual std::int32_t RmGetSensorHostCount(std::int32_t* count) = 0;
    virtual std::int32_t RmGetSensorHostName(std::int32_t index, NameBuffer& name) = 0;
    virtual std::int32_t RmGetConnectionEx(std::int32_t* connectionCount, std::int32_t reserved) = 0;
    virtual std::int32_t RmcGetTxStby(std::int32_t radar, std::int16_t* state, std::int32_t* out1, std::int32_t* out2,
                                      std::int32_t* out3) = 0;
    // Ends the radar module; no echo callback runs once it has returned.
    virtual std::int32_t RmEndModule(std::int32_t reserved) = 0;
};

// The installed driver (null when none).
[[nodiscard]] RadarLibrary* InstalledRadarLibrary();
void InstallRadarLibrary(RadarLibrary* library);

// Range in nautical miles of a range code for a sweep of sampleCount samples; nullopt for a code outside
// the table (the receiver keeps its previous range). Codes 1 and 2 stand for 96 and 120 NM when the sweep
// has exactly 512 samples.
[[nodiscard]] std::optional<double> RangeForCode(int rangeCode, int sampleCount);
// The smallest code of the table whose range is at least rangeNm for sweeps of sampleCount samples (the
// largest code when none is).
[[nodiscard]] int RangeCodeFor(double rangeNm, int sampleCount);

// A name in a zeroed buffer (cut after 8 characters) and back.
[[nodiscard]] NameBuffer ToNameBuffer(std::string_view name);
[[nodiscard]] std::string FromNameBuffer(const NameBuffer& name);

}  // namespace orveld::radar
