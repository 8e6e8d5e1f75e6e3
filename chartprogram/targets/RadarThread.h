// RadarThread: the radar overlay's connection thread. It brings up the radar library in twelve stages
// (run time, network address and mask, network layer, callbacks, module, sweep settings, sensor host and
// source), then polls the connection and the transmit state every 5 s, switching the radar picture on and
// off through the manager and reporting each change through the manager's status callback:
//   0 the radar transmits and its picture was switched on;  1 connection, transmit query or host lost while
//   shown;  5 a stage failed (stage, result);  6 the source is not among the sensor hosts;  7 a connection
//   run starts;  8 standby (once until the radar transmits again or the source changes).
// A failed stage stays stored: the next connection run (Start or a source change) resumes there. The thread
// also chooses the computer's network address on which the radar network is reached (BuildAdapterList and
// ChooseRadarNetwork), from the system's IPv4 interfaces (getifaddrs) or an injected list.
//
// Threads: the body runs on its own thread, started by the first SetSource (the thread is made "suspended").
// SetSource, RequestEnd and Join come from the main thread; the source name is guarded by a lock, the flags
// are atomics. The owner (RadarManager3) joins the thread before it is destroyed.
//
// Example:
//   RadarThread t(&manager, &library, "");
//   t.SetSource("RADAR");        // first connection run; the thread starts
//   ...
//   t.RequestEnd(); t.Join();    // ends the module and the network layer as far as they were started
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/radar/RadarLibrary.h"
#include "platform/threads/Event.h"

namespace orveld::targets {

class RadarManager3;

namespace pradu {
// One network address: four address octets (first octet first) and four subnet mask octets.
struct IPAddressAndSubnet {
    std::array<std::uint8_t, 4> address{};
    std::array<std::uint8_t, 4> mask{};
    friend bool operator==(const IPAddressAndSubnet&, const IPAddressAndSubnet&) = default;
};
}  // namespace pradu

using AdapterList = std::vector<pradu::IPAddressAndSubnet>;
// A source of the computer's addresses: false when they cannot be read.
using AdapterSource = std::function<bool(AdapterList&)>;

// Status codes of the connection thread.
namespace radarstatus {
inline constexpr std::int32_t kTransmitting = 0;
inline constexpr std::int32_t kLost = 1;
inline constexpr std::int32_t kStageFailed = 5;
inline constexpr std::int32_t kNoSensorHost = 6;
inline constexpr std::int32_t kConnecting = 7;
inline constexpr std::int32_t kStandby = 8;
}  // namespace radarstatus

// "%d.%d.%d.%d".
[[nodiscard]] std::string FormatIpAddress(const std::array<std::uint8_t, 4>& octets);
// Dotted IPv4; an empty or invalid text gives 0.0.0.0.
[[nodiscard]] std::array<std::uint8_t, 4> ParseIpAddress(const std::string& text);
// The IPv4 interfaces of the computer (getifaddrs) with their masks; loopback and 0.0.0.0 are left out.
bool ReadAdapterAddresses(AdapterList& out);
// Appends the entries of source not yet in target (first occurrence kept, order kept).
void AppendNewAddresses(const AdapterList& source, AdapterList& target);
// Empties out and fills it from the adapter source (the injected one, else ReadAdapterAddresses) without
// repeats; true when the list is not empty.
bool BuildAdapterList(AdapterList& out);
// The process-wide adapter source; an empty function restores the system's interfaces.
void SetAdapterSource(AdapterSource source);
// The local address and mask of the radar network: the last usable entry in 172.31.3; else, with a preferred
// address, the usable entry sharing most leading octets with it (at least one; the first among equals); else
// the list's first entry; else the preferred address with the mask 255.255.255.0. Usable: address and mask
// both not 0.0.0.0.
[[nodiscard]] pradu::IPAddressAndSubnet ChooseRadarNetwork(const AdapterList& list, const std::array<std::uint8_t, 4>& preferred);
// "PRADU%03d" with the fourth octet.
[[nodiscard]] std::string MakeNodeName(const std::array<std::uint8_t, 4>& address);

class RadarThread {
public:
    RadarThread(RadarManager3* manager, radar::RadarLibrary* library, std::string preferredAddress);
    ~RadarThread();
    RadarThread(const RadarThread&) = delete;
    RadarThread& operator=(const RadarThread&) = delete;

    // Stores the name; when connected steps back to stage 11 (host check and source again); requests a
    // connection run, clears the standby notice and starts (or wakes) the thread.
    void SetSource(const std::string& name);
    void RequestEnd();
    // Waits for the thread to end (it ends only after RequestEnd).
    void Join();
    // Polls at once instead of at the end of the 5 s wait.
    void Wake();
    [[nodiscard]] bool HasSensorHost(const std::string& name);
    [[nodiscard]] std::string SourceName() const;
    [[nodiscard]] bool Started() const { return m_thread.joinable(); }

    std::atomic<bool> shown{false};
    std::atomic<bool> standbyReported{false};
    std::atomic<bool> endFlag{false};
    std::atomic<bool> restartRequest{false};
    // Last stage entered (0 nothing done, 13 connected) and the result of the last stage.
    std::atomic<std::int16_t> stage{0};
    std::atomic<std::int16_t> result{0};
    // The address, mask and node name chosen when the thread first ran.
    [[nodiscard]] pradu::IPAddressAndSubnet ChosenNetwork() const;
    [[nodiscard]] std::string NodeName() const;

    // Milliseconds between two polls (5000).
    std::atomic<int> pollIntervalMs{5000};
    // The pause of stage 10 (5000 ms): tests replace it; an empty function waits, ended early by RequestEnd.
    static void SetPauseForTesting(std::function<void(int ms)> pause);

private:
    void execute();
    void prepare();
    void runStages();
    void poll();
    void pause(int ms);

    RadarManager3* m_manager;
    radar::RadarLibrary* m_library;
    std::string m_preferredAddress;
    mutable std::mutex m_mutex;
    std::string m_source = "RADAR1";            // guarded by m_mutex
    pradu::IPAddressAndSubnet m_network;        // guarded by m_mutex
    std::string m_nodeName;                     // guarded by m_mutex
    threads::Event m_wake{threads::EventReset::Manual};
    threads::Event m_end{threads::EventReset::Manual};
    std::mutex m_startMutex;
    std::thread m_thread;
};

}  // namespace orveld::targets
