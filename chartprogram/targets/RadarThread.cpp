/*
 * Brings up the radar library in numbered stages on a thread of its own, then watches the
 * connection and has the manager show or hide the picture. SetSource stores a name and raises
 * restartRequest; execute answers with runStages and polls between such requests. The atomic stage
 * and result outlast a run, so the next one resumes where the last failed and the shutdown knows
 * what to end. The free functions pick the local address and node name, which prepare settles once
 * before the first run. RequestEnd must come before Join, or Join would wait on a thread that
 * keeps looping.
 */
#include "chartprogram/targets/RadarThread.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include "chartprogram/targets/RadarManager3.h"

namespace orveld::targets {
namespace {

constexpr int kStageConnected = 13;
// Sensor hosts read at most: a count beyond this is not a radar network.
constexpr std::int32_t kMaxSensorHosts = 256;

std::mutex& adapterMutex()
{
    static std::mutex m;
    return m;
}
AdapterSource& adapterSource()
{
    static AdapterSource source;
    return source;
}
std::mutex& pauseMutex()
{
    static std::mutex m;
    return m;
}
std::function<void(int)>& pauseHook()
{
    static std::function<void(int)> hook;
    return hook;
}

bool usable(const pradu::IPAddressAndSubnet& e)
{
    constexpr std::array<std::uint8_t, 4> zero{};
    return e.address != zero && e.mask != zero;
}

// Results are judged by their low 16 bits as a signed value: 65534 (0xFFFE) becomes -2, while
// 0x10000 becomes 0 and counts as success.
std::int16_t low16(std::int32_t r) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(r) & 0xFFFF)); }

}  // namespace

std::string FormatIpAddress(const std::array<std::uint8_t, 4>& o)
{
    char buf[20];
    std::snprintf(buf, sizeof buf, "%d.%d.%d.%d", o[0], o[1], o[2], o[3]);
    return buf;
}

std::array<std::uint8_t, 4> ParseIpAddress(const std::string& text)
{
    in_addr a{};
    if (text.empty() || inet_pton(AF_INET, text.c_str(), &a) != 1) return {};
    std::array<std::uint8_t, 4> out{};
    std::memcpy(out.data(), &a.s_addr, 4);   // network order: first octet first
    return out;
}

bool ReadAdapterAddresses(AdapterList& out)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask) continue;
        pradu::IPAddressAndSubnet e;
        std::memcpy(e.address.data(), &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr, 4);
        std::memcpy(e.mask.data(), &reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr, 4);
        // As the adapters' stored addresses were: no loopback and no unset address.
        if (e.address[0] == 127 || e.address == std::array<std::uint8_t, 4>{}) continue;
        out.push_back(e);
    }
    freeifaddrs(list);
    return true;
}

void AppendNewAddresses(const AdapterList& source, AdapterList& target)
{
    for (const auto& e : source)
        if (std::find(target.begin(), target.end(), e) == target.end()) target.push_back(e);
}

void SetAdapterSource(AdapterSource source)
{
    std::lock_guard lock(adapterMutex());
    adapterSource() = std::move(source);
}

bool BuildAdapterList(AdapterList& out)
{
    out.clear();
    AdapterSource source;
    {
        std::lock_guard lock(adapterMutex());
        // Copied under the lock and called outside it, so a source that itself calls
        // SetAdapterSource does not deadlock.
        source = adapterSource();
    }
    AdapterList scratch;
    try {
        if (!(source ? source(scratch) : ReadAdapterAddresses(scratch))) return false;
    } catch (...) {
        return false;
    }
    AdapterList unique;
    AppendNewAddresses(scratch, unique);
    out.insert(out.end(), unique.begin(), unique.end());
    return !out.empty();
}

pradu::IPAddressAndSubnet ChooseRadarNetwork(const AdapterList& list, const std::array<std::uint8_t, 4>& preferred)
{
    // a. The radar network's own subnet.
    const pradu::IPAddressAndSubnet* chosen = nullptr;
    for (const auto& e : list)
        if (usable(e) && e.address[0] == 172 && e.address[1] == 31 && e.address[2] == 3) chosen = &e;
    if (chosen) return *chosen;
    // b. The entry nearest to the preferred address.
    if (preferred != std::array<std::uint8_t, 4>{}) {
        int best = 0;
        for (const auto& e : list) {
            if (!usable(e)) continue;
            int shared = 0;
            while (shared < 4 && e.address[static_cast<std::size_t>(shared)] == preferred[static_cast<std::size_t>(shared)]) ++shared;
            // The strict comparison from a start of 0 demands at least one shared octet and keeps
            // the earlier of equals. For a preferred 10, 1, 2, 3 an entry starting 10, 7 scores 1,
            // and a later one starting 10, 1, 9 replaces it with 2.
            if (shared > best) {
                best = shared;
                chosen = &e;
            }
        }
        if (chosen) return *chosen;
    }
    // c. The first entry, d. the preferred address itself.
    if (!list.empty()) return list.front();
    return {preferred, {255, 255, 255, 0}};
}

std::string MakeNodeName(const std::array<std::uint8_t, 4>& address)
{
    char buf[16];
    // An octet has at most three digits, so the name is always eight characters long: 7 gives
    // PRADU007.
    std::snprintf(buf, sizeof buf, "PRADU%03d", address[3]);
    return buf;
}

// --- RadarThread -----------------------------------------------------------------------------------------------

RadarThread::RadarThread(RadarManager3* manager, radar::RadarLibrary* library, std::string preferredAddress)
    : m_manager(manager), m_library(library), m_preferredAddress(std::move(preferredAddress))
{
}

RadarThread::~RadarThread()
{
    RequestEnd();
    Join();
}

void RadarThread::SetPauseForTesting(std::function<void(int ms)> pause)
{
    std::lock_guard lock(pauseMutex());
    pauseHook() = std::move(pause);
}

void RadarThread::SetSource(const std::string& name)
{
    {
        std::lock_guard lock(m_mutex);
        m_source = name;
    }
    std::int16_t s = stage.load();
    // The exchange leaves the stage alone if the thread has changed it since the load. A run skips
    // the stages below the stored one, so 11 repeats the host check and the source call but not
    // the library's start.
    if (s > 12) (void)stage.compare_exchange_strong(s, 11);
    // Raised after the name is stored, so the run that answers it reads the new name.
    restartRequest = true;
    standbyReported = false;
    m_wake.set();
    std::lock_guard start(m_startMutex);
    // m_startMutex keeps this from racing with Join over m_thread. A thread that has ended but is
    // not yet joined is still joinable, so no second one starts.
    if (!m_thread.joinable() && !endFlag) m_thread = std::thread([this] { execute(); });
}

void RadarThread::RequestEnd()
{
    // The flag goes up before the events, so the thread sees it once woken; m_end also cuts short
    // the pause of stage 10.
    endFlag = true;
    m_end.set();
    m_wake.set();
}

void RadarThread::Join()
{
    std::lock_guard start(m_startMutex);
    if (m_thread.joinable()) m_thread.join();
}

void RadarThread::Wake() { m_wake.set(); }

std::string RadarThread::SourceName() const
{
    std::lock_guard lock(m_mutex);
    return m_source;
}

pradu::IPAddressAndSubnet RadarThread::ChosenNetwork() const
{
    std::lock_guard lock(m_mutex);
    return m_network;
}

std::string RadarThread::NodeName() const
{
    std::lock_guard lock(m_mutex);
    return m_nodeName;
}

bool RadarThread::HasSensorHost(const std::string& name)
{
    if (!m_library) return false;
    try {
        std::int32_t count = 0;
        const std::int16_t r = low16(m_library->RmGetSensorHostCount(&count));
        // A result of -2 is accepted too, as long as the count is positive.
        if ((r != 0 && r != -2) || count <= 0) return false;
        count = std::min(count, kMaxSensorHosts);
        for (std::int32_t i = 0; i < count; ++i) {
            radar::NameBuffer host{};
            if (m_library->RmGetSensorHostName(i, host) != 0) continue;
            host[8] = '\0';
            const std::string text = radar::FromNameBuffer(host);
            if (!text.empty() && text == name) return true;
        }
    } catch (...) {
        return false;
    }
    return false;
}

void RadarThread::pause(int ms)
{
    std::function<void(int)> hook;
    {
        std::lock_guard lock(pauseMutex());
        hook = pauseHook();
    }
    if (hook) {
        hook(ms);
        return;
    }
    // The end of the program need not wait for the pause.
    (void)m_end.wait(ms);
}

void RadarThread::prepare()
{
    const std::array<std::uint8_t, 4> preferred = ParseIpAddress(m_preferredAddress);
    AdapterList list;
    (void)BuildAdapterList(list);
    const pradu::IPAddressAndSubnet chosen = ChooseRadarNetwork(list, preferred);
    std::lock_guard lock(m_mutex);
    m_network = chosen;
    m_nodeName = MakeNodeName(chosen.address);
}

void RadarThread::runStages()
{
    radar::RadarLibrary* lib = m_library;
    const pradu::IPAddressAndSubnet network = ChosenNetwork();
    const std::string node = NodeName();
    const std::string source = SourceName();
    const auto run = [&](int k, const std::function<std::int32_t()>& call) {
        // The stage is recorded before its call, so a failure keeps its own number: if stage 7
        // fails, stage stays 7, and the next run skips 1 to 6 and repeats 7. A non-zero result
        // makes the remaining stages fall through.
        if (result != 0 || stage > k) return;
        stage = static_cast<std::int16_t>(k);
        // Without a driver the first stage fails; nothing further is attempted.
        result = lib ? low16(call()) : std::int16_t{-1};
    };
    // The outcome of this stage is that of the address call alone; what InitialITRON returns is
    // dropped.
    run(1, [&] {
        (void)lib->InitialITRON();
        const auto& a = network.address;
        return lib->NcSetNetworkIpAddress(a[0], a[1], a[2], a[3]);
    });
    run(2, [&] {
        const auto& m = network.mask;
        return lib->NcSetNetworkSubnetMask(m[0], m[1], m[2], m[3]);
    });
    run(3, [&] {
        radar::ParameterBlock block{};
        const std::int32_t one = 1;
        std::memcpy(block.data(), &one, sizeof one);
        return lib->NcInitialNavnetCommon(radar::ToNameBuffer(node), block);
    });
    run(4, [&] { return lib->RmSetCommandCallbackFunc(&RadarCommandCallback); });
    run(5, [&] { return lib->RmSetCycleCallbackFunc(&RadarCycleCallback); });
    run(6, [&] { return lib->RmSetEchoCallbackFunc(&RadarEchoCallback); });
    run(7, [&] { return lib->RmSetServerClientMode(0); });
    run(8, [&] {
        radar::NameBuffer zeroed{};
        return lib->RmInitialModule(zeroed, 0);
    });
    run(9, [&] { return lib->RmSetEchoSweepTotal(1); });
    run(10, [&] {
        std::int32_t r = lib->RmSetEchoInterpolationFunc(1);
        if (r == 0) r = lib->RmSetRadarSource(1, radar::NameBuffer{}, 0);
        // The radar network needs this time to find its hosts, also when the call failed.
        pause(5000);
        return r;
    });
    // This code passes through low16 like the others, so kResultNoSensorHost must fit a signed
    // 16-bit value to be recognised below.
    run(11, [&] { return HasSensorHost(source) ? 0 : radar::kResultNoSensorHost; });
    run(12, [&] { return lib->RmSetRadarSource(0, radar::ToNameBuffer(source), 0); });
    if (result == 0) {
        if (stage <= kStageConnected) stage = kStageConnected;
    } else if (result == radar::kResultNoSensorHost) {
        m_manager->NotifyStatus(radarstatus::kNoSensorHost);
    } else {
        m_manager->NotifyStatus(radarstatus::kStageFailed, stage, result);
    }
}

void RadarThread::poll()
{
    radar::RadarLibrary* lib = m_library;
    std::int32_t count = 0;
    std::int16_t state = 0;
    std::int32_t r = lib ? lib->RmGetConnectionEx(&count, 0) : -1;
    // The transmit state is asked for only when the connection query succeeded; without a library
    // r is -1 and the poll takes the lost branch.
    if (r == 0) {
        std::int32_t a = 0, b = 0, c = 0;
        r = lib->RmcGetTxStby(0, &state, &a, &b, &c);
    }
    if (low16(r) != 0 || count < 1 || !HasSensorHost(SourceName())) {
        if (shown) {
            m_manager->HideRadar();
            m_manager->NotifyStatus(radarstatus::kLost);
        }
    } else if (state == radar::kTransmitting) {
        standbyReported = false;
        // If ShowRadar returns false nothing is reported, and the next poll tries again as long as
        // shown is still false.
        if (!shown && m_manager->ShowRadar()) m_manager->NotifyStatus(radarstatus::kTransmitting);
    } else {
        if (shown) m_manager->HideRadar();
        if (!standbyReported) {
            standbyReported = true;
            m_manager->NotifyStatus(radarstatus::kStandby);
        }
    }
}

void RadarThread::execute()
{
    prepare();
    while (!endFlag) {
        if (restartRequest) {
            // Without this reset a stored failure would make the new run skip all its stages.
            result = 0;
            m_manager->NotifyStatus(radarstatus::kConnecting);
            // Cleared before runStages: a request that comes in during the run stays raised and
            // brings another run, while clearing afterwards would lose it.
            restartRequest = false;
            runStages();
        }
        while (!endFlag && !restartRequest) {
            // The event is manual and stays set until reset here. Resetting before the flags are
            // tested means that a request arriving in between is still noticed.
            if (m_wake.wait(pollIntervalMs.load())) m_wake.reset();
            if (endFlag || restartRequest) break;
            // A failed run leaves stage below 13, so polling rests until SetSource asks for a new
            // run; the thread does not retry by itself.
            if (m_manager->stopped || stage < kStageConnected) continue;
            poll();
        }
    }
    if (m_library) {
        // Stage 9 is entered only after stage 8 has initialised the module, and stage 4 only after
        // stage 3 has brought up the network layer. A failure in stage 8 therefore ends just the
        // network layer; otherwise the module is ended first, in reverse order of the start.
        if (stage >= 9) (void)m_library->RmEndModule(0);
        if (stage >= 4) (void)m_library->NcEndNavnetCommon(0);
    }
}

}  // namespace orveld::targets
