// SimulatedRadar: a radar set behind the RadarLibrary calls, for installations without the maker's
// libraries, for tests and for the render tool. It sends echo sweeps through the registered echo callback
// like a networked radar: 24 turns a minute, angles 0..8191 relative to the ship's head with the heading as
// angle offset, the range code of the chosen range, 1024 samples per sweep (512 with the long-range codes),
// levels 0..255.
//
// The picture comes from a scene (SimScene) handed over by the program: land areas and coastlines (a strong
// first return at the shore, weaker land further inland, shadow behind it), point reflectors (buildings,
// landmarks, buoys, beacons), moving targets (dead-reckoned from the moment the scene was given), the beam
// width smearing echoes across neighbouring angles, the pulse length stretching them in range, sea clutter
// near the ship and receiver noise. Random parts come from a seeded generator, so that a given seed, scene
// and ship give the same sweeps. Land, coast and reflectors are precomputed in polar form around the ship
// and rebuilt at the start of a turn once the ship has moved a cell of that picture (or the scene or the
// range changed).
//
// The set has sensor hosts ("RADAR", "RADAR1" ... by default), a network connection and a transmit/standby
// state that tests and the program switch. Echoes are sent only while the radar module is initialised, the
// echo callback and a known source are set, the set is connected and transmitting. A test hook makes any
// call fail with a chosen result, and every call is logged.
//
// Threads: with Settings::ownThread the sweeps are sent from a thread of the simulator, started by
// RmInitialModule and joined by RmEndModule and the destructor (no callback runs after either returned).
// Without it, DeliverSweeps/DeliverTurn send them on the caller's thread. All members may be called from any
// thread.
//
// Example:
//   orveld::radar::SimulatedRadar radar;
//   radar.SetScene(std::make_shared<orveld::radar::SimScene>(scene));
//   radar.SetOwnShip({position, 45.0, 45.0, 12.0});
//   orveld::radar::InstallRadarLibrary(&radar);      // the overlay's connection thread does the rest
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/geodesy/GeoPoint.h"
#include "platform/radar/RadarLibrary.h"

namespace orveld::radar {

// A point that returns an echo: strength 0..255 at the strongest (a building, a landmark, a buoy).
struct SimReflector {
    GeoPoint position;
    std::uint8_t strength = 200;
};

// A moving target: position when the scene was made, true course (degrees), speed (knots), length (metres).
struct SimTarget {
    GeoPoint position;
    double courseDeg = 0;
    double speedKnots = 0;
    double lengthMetres = 50;
    std::uint8_t strength = 255;
};

struct SimScene {
    // Land areas: each a list of rings (outer rings and holes, filled even-odd).
    std::vector<std::vector<std::vector<GeoPoint>>> landAreas;
    // Coastlines and shoreline constructions: polylines that return strongly.
    std::vector<std::vector<GeoPoint>> coastlines;
    std::vector<SimReflector> reflectors;
    std::vector<SimTarget> targets;
};

struct SimOwnShip {
    GeoPoint position;
    double headingDeg = 0;
    double courseDeg = 0;
    double speedKnots = 0;
};

// The calls of RadarLibrary, for the failure hook and the call log.
enum class RadarCall : std::int32_t {
    InitialITRON,
    NcSetNetworkIpAddress,
    NcSetNetworkSubnetMask,
    NcInitialNavnetCommon,
    NcEndNavnetCommon,
    RmSetCommandCallbackFunc,
    RmSetCycleCallbackFunc,
    RmSetEchoCallbackFunc,
    RmSetServerClientMode,
    RmInitialModule,
    RmSetEchoSweepTotal,
    RmSetEchoInterpolationFunc,
    RmSetRadarSource,
    RmGetSensorHostCount,
    RmGetSensorHostName,
    RmGetConnectionEx,
    RmcGetTxStby,
    RmEndModule,
};
[[nodiscard]] const char* RadarCallName(RadarCall call);

// One entry of the call log: the call and, where it has one, its text or first number.
struct LoggedCall {
    RadarCall call;
    std::string text;
    std::int32_t value = 0;
};

class SimulatedRadar final : public RadarLibrary {
public:
    struct Settings {
        bool ownThread = true;
        double turnsPerMinute = 24.0;
        int sweepsPerTurn = 4096;          // angle step 8192 / sweepsPerTurn
        int sampleCount = 1024;            // 1..1024
        int rangeSamples = 992;            // samples that make up the range (the rest lie beyond it)
        int rangeCode = 7;                 // 3 NM
        double beamWidthDeg = 1.8;         // horizontal beam width
        double pulseLengthMetres = 60.0;   // echoes stretch this far in range
        double clutterLevel = 120.0;       // strongest sea clutter next to the ship
        double clutterRangeNm = 0.15;      // clutter falls to 1/e at this distance
        double noiseLevel = 40.0;          // receiver noise, most of it below the drawing threshold
        std::uint32_t seed = 1;
    };

    SimulatedRadar();
    explicit SimulatedRadar(const Settings& settings);
    ~SimulatedRadar() override;
    SimulatedRadar(const SimulatedRadar&) = delete;
    SimulatedRadar& operator=(const SimulatedRadar&) = delete;

    // --- the set -----------------------------------------------------------------------------------------------
    // The whole scene; its land, coast and reflectors make a new polar picture at the next turn.
    void SetScene(std::shared_ptr<const SimScene> scene);
    // Only the moving targets (positions as of now): no new polar picture.
    void SetTargets(std::vector<SimTarget> targets);
    void SetOwnShip(const SimOwnShip& ship);
    [[nodiscard]] SimOwnShip OwnShip() const;
    // The range code sent from the next sweep on (codes outside the table are refused: false).
    bool SetRangeCode(int code);
    [[nodiscard]] int RangeCode() const;
    // Distance of the last sample of a sweep (NM): the reach of the picture.
    [[nodiscard]] double ExtentNm() const;
    // Samples per sweep (1..1024; 512 makes codes 1 and 2 the long ranges) and range samples.
    void SetSampleLayout(int sampleCount, int rangeSamples);
    void SetSensorHosts(std::vector<std::string> hosts);
    void SetConnected(bool connected);
    void SetTransmitting(bool transmitting);
    [[nodiscard]] bool Transmitting() const;
    // True while sweeps are being sent (module, callback, source, connection and transmission all there).
    [[nodiscard]] bool Sending() const;
    [[nodiscard]] std::string SelectedSource() const;
    [[nodiscard]] std::string NodeName() const;
    [[nodiscard]] std::array<std::uint8_t, 4> NetworkAddress() const;
    [[nodiscard]] std::array<std::uint8_t, 4> NetworkMask() const;
    [[nodiscard]] std::uint64_t SweepsSent() const { return m_sweepsSent.load(); }
    [[nodiscard]] std::uint64_t PolarRebuilds() const { return m_polarRebuilds.load(); }

    // --- test hooks ---------------------------------------------------------------------------------------------
    // The call returns the result (and does nothing else) until cleared.
    void FailCall(RadarCall call, std::int32_t result);
    void ClearFailures();
    [[nodiscard]] std::vector<LoggedCall> CallLog() const;
    void ClearCallLog();
    // Without an own thread: sends the next sweeps (or one whole turn) on the caller's thread, as the clock of
    // the set advances by their time. Returns the number sent (0 while not sending).
    int DeliverSweeps(int count);
    int DeliverTurn();
    // The next sweep as it would be sent (relative angle), without sending it or advancing the set.
    [[nodiscard]] std::vector<std::uint8_t> PeekSweep(int relativeAngle);

    // --- RadarLibrary -------------------------------------------------------------------------------------------
    std::int32_t InitialITRON() override;
    std::int32_t NcSetNetworkIpAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) override;
    std::int32_t NcSetNetworkSubnetMask(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) override;
    std::int32_t NcInitialNavnetCommon(const NameBuffer& nodeName, const ParameterBlock& parameters) override;
    std::int32_t NcEndNavnetCommon(std::int32_t reserved) override;
    std::int32_t RmSetCommandCallbackFunc(CommandCallback callback) override;
    std::int32_t RmSetCycleCallbackFunc(CycleCallback callback) override;
    std::int32_t RmSetEchoCallbackFunc(EchoCallback callback) override;
    std::int32_t RmSetServerClientMode(std::int32_t mode) override;
    std::int32_t RmInitialModule(NameBuffer& buffer, std::int32_t reserved) override;
    std::int32_t RmSetEchoSweepTotal(std::int32_t total) override;
    std::int32_t RmSetEchoInterpolationFunc(std::int32_t on) override;
    std::int32_t RmSetRadarSource(std::int32_t mode, const NameBuffer& name, std::int32_t reserved) override;
    std::int32_t RmGetSensorHostCount(std::int32_t* count) override;
    std::int32_t RmGetSensorHostName(std::int32_t index, NameBuffer& name) override;
    std::int32_t RmGetConnectionEx(std::int32_t* connectionCount, std::int32_t reserved) override;
    std::int32_t RmcGetTxStby(std::int32_t radar, std::int16_t* state, std::int32_t* out1, std::int32_t* out2,
                              std::int32_t* out3) override;
    std::int32_t RmEndModule(std::int32_t reserved) override;

    // Result codes of the simulator's own refusals.
    static constexpr std::int32_t kNotInitialised = -3;
    static constexpr std::int32_t kBadArgument = -4;

    // The polar picture of land, coast and reflectors (an implementation detail).
    struct Picture;

private:
    // Logs the call; the failure hook's result, or 0 to go on.
    std::int32_t enter(RadarCall call, std::string text = {}, std::int32_t value = 0);
    void startThread();
    void stopThread();
    void threadBody();
    // Sends count sweeps; false when not sending.
    int sendSweeps(int count);
    // Builds one sweep of the current turn (m_mutex held).
    void buildSweep(int relativeAngle, std::vector<std::uint8_t>& out, bool advanceRandom);
    // At a turn's start: targets and, when due, the polar picture (m_mutex held).
    void startTurn();
    [[nodiscard]] bool sendingLocked() const;

    mutable std::mutex m_mutex;
    Settings m_settings;                          // guarded by m_mutex
    std::shared_ptr<const SimScene> m_scene;      // guarded by m_mutex
    std::uint64_t m_sceneVersion = 0;             // guarded by m_mutex
    std::vector<SimTarget> m_targets;             // guarded by m_mutex
    double m_targetsTime = 0;                     // set time (s) when the targets were given; guarded by m_mutex
    SimOwnShip m_ship;                            // guarded by m_mutex
    std::vector<std::string> m_hosts;             // guarded by m_mutex
    std::string m_source;                         // guarded by m_mutex
    std::string m_nodeName;                       // guarded by m_mutex
    std::array<std::uint8_t, 4> m_address{};      // guarded by m_mutex
    std::array<std::uint8_t, 4> m_mask{};         // guarded by m_mutex
    bool m_networkUp = false;                     // guarded by m_mutex
    bool m_moduleUp = false;                      // guarded by m_mutex
    bool m_connected = true;                      // guarded by m_mutex
    bool m_transmitting = true;                   // guarded by m_mutex
    EchoCallback m_echo = nullptr;                // guarded by m_mutex
    std::vector<std::pair<RadarCall, std::int32_t>> m_failures;   // guarded by m_mutex
    std::vector<LoggedCall> m_log;                // guarded by m_mutex

    // The turn being sent.
    double m_time = 0;                            // seconds of the set's clock; guarded by m_mutex
    int m_sweepIndex = 0;                         // next sweep of the turn; guarded by m_mutex
    int m_turnHeadingSteps = 0;                   // guarded by m_mutex
    std::unique_ptr<Picture> m_picture;           // guarded by m_mutex
    struct TargetEcho {
        double bearingSteps;   // true bearing in angle steps
        double rangeNm;
        double halfWidthSteps;
        std::uint8_t strength;
    };
    std::vector<TargetEcho> m_targetEchoes;       // guarded by m_mutex
    std::uint64_t m_random = 0;                   // guarded by m_mutex

    std::atomic<std::uint64_t> m_sweepsSent{0};
    std::atomic<std::uint64_t> m_polarRebuilds{0};

    // Sweep thread.
    std::mutex m_threadMutex;                     // serialises start and stop
    std::thread m_thread;
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_stop = false;                          // guarded by m_wakeMutex
    // Serialises the echo callbacks with the end of the module: RmEndModule waits for a callback in flight.
    std::mutex m_sendMutex;
};

}  // namespace orveld::radar
