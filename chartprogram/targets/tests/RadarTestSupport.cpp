/*
 * Gives the radar tests their surroundings: a chart view with a hand-filled picture, a record of
 * status callbacks, a radar library that can stop a caller, and a harbour chart in a temporary
 * folder. The status record and the chart are shared by the whole test program, whereas views and
 * gated radars belong to the test that makes them. To stop a call, a test arms it with HoldNext,
 * waits in WaitHeld for a thread to arrive, does its work and then calls Release.
 */
#include "testing/WaitUntil.h"
#include "RadarTestSupport.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtGui/QPainter>

#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/targets/RadarThread.h"
#include "platform/radar/RadarLibrary.h"
#include "testing/TestData.h"

#include <cstdlib>
#include <unistd.h>

namespace orveld::targets::test {

// Fills the front picture by hand instead of having it drawn, so its size, scale and centre are
// known exactly. lon and lat stay in degrees; the view gets them through deg2nrm.
PictureView::PictureView(QSize size, double lonDeg, double latDeg, std::uint32_t scale) : window(size), lon(lonDeg), lat(latDeg)
{
    (void)view.Init(&window, 27);
    view.front.image = QImage(size, QImage::Format_RGB32);
    view.front.image.fill(0xFFFFFFFFu);
    view.front.width = size.width();
    view.front.height = size.height();
    view.front.centreLon = deg2nrm(lon);
    view.front.centreLat = deg2nrm(lat);
    view.front.scale = scale;
    view.front.pixelsPerMetre = 3780;
    view.front.rotation = 0;
    view.centreLon = view.front.centreLon;
    view.centreLat = view.front.centreLat;
    view.ownShipPosition = centre();
    view.ownShipValid = true;
}

// The body runs before the members are destroyed, so the window given to Init still exists during
// UnInit.
PictureView::~PictureView() { view.UnInit(); }

double PictureView::pixelsPerNm() const
{
    // Mercator: one metre at the centre latitude is ppm / scale pixels.
    return 1852.0 * view.front.pixelsPerMetre / view.front.scale;
}

std::mutex StatusCapture::s_mutex;
std::condition_variable StatusCapture::s_changed;
std::vector<StatusCapture::Entry> StatusCapture::s_entries;

std::int32_t StatusCapture::callback(std::int32_t code, std::int32_t v1, std::int32_t v2, std::int32_t, const char*)
{
    {
        std::lock_guard lock(s_mutex);
        s_entries.push_back({code, v1, v2});
    }
    s_changed.notify_all();
    return 0;
}

// Returns a copy made under the lock, so the caller can walk through it while other threads go on
// adding entries.
std::vector<StatusCapture::Entry> StatusCapture::entries()
{
    std::lock_guard lock(s_mutex);
    return s_entries;
}

std::vector<std::int32_t> StatusCapture::codes()
{
    std::vector<std::int32_t> out;
    // entries() takes the lock itself; s_mutex is not recursive, so locking it here too would
    // deadlock.
    for (const auto& e : entries()) out.push_back(e.code);
    return out;
}

void StatusCapture::clear()
{
    std::lock_guard lock(s_mutex);
    s_entries.clear();
}

// Each check gets a fresh copy of the codes and runs done without the lock, so the predicate may
// itself use StatusCapture.
bool StatusCapture::waitFor(const std::function<bool(const std::vector<std::int32_t>&)>& done, int timeoutMs)
{
    return waitUntil([&] { return done(codes()); }, timeoutMs);
}

bool StatusCapture::waitForCount(std::size_t n, int timeoutMs)
{
    return waitFor([n](const auto& c) { return c.size() >= n; }, timeoutMs);
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) { return testing::waitUntil(done, timeoutMs); }

// Holds one call only. Arming again before that call arrives replaces the earlier choice, and
// after Open arming has no effect.
void GatedRadar::HoldNext(radar::RadarCall call)
{
    std::lock_guard lock(m_mutex);
    if (!m_open) m_armed = call;
}

bool GatedRadar::WaitHeld()
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(testing::kWaitMs), [this] { return m_held; });
}

// Call this after WaitHeld has returned true: gate clears m_release when a hold begins, so a
// release given earlier is lost and the thread stays held.
void GatedRadar::Release()
{
    {
        std::lock_guard lock(m_mutex);
        m_release = true;
    }
    m_changed.notify_all();
}

// Disarming and releasing happen under one lock, so a thread entering gate either finds nothing
// armed or is already waiting and is let go.
void GatedRadar::Open()
{
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_armed.reset();
        m_release = true;
    }
    m_changed.notify_all();
}

// An empty m_armed equals no call, so unarmed calls pass straight through. A match disarms first,
// which lets later calls of the same kind pass. The flags describe a single held thread, so arm
// the next hold only after this one has ended.
void GatedRadar::gate(radar::RadarCall call)
{
    std::unique_lock lock(m_mutex);
    if (m_armed != call) return;
    m_armed.reset();
    m_held = true;
    m_release = false;
    m_changed.notify_all();
    // Waiting gives up m_mutex, which WaitHeld and Release need. The predicate keeps the thread
    // here when it wakes for any reason other than a release.
    m_changed.wait(lock, [this] { return m_release; });
    m_held = false;
    m_release = false;
}

// This and the overrides below pass the gate first and then call the inner library with the
// arguments unchanged. By then gate has dropped its lock, so a slow inner call does not block
// HoldNext or Release. Each must name its own RadarCall, or HoldNext would stop the wrong one.
std::int32_t GatedRadar::InitialITRON()
{
    gate(radar::RadarCall::InitialITRON);
    return m_inner.InitialITRON();
}
std::int32_t GatedRadar::NcSetNetworkIpAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    gate(radar::RadarCall::NcSetNetworkIpAddress);
    return m_inner.NcSetNetworkIpAddress(a, b, c, d);
}
std::int32_t GatedRadar::NcSetNetworkSubnetMask(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    gate(radar::RadarCall::NcSetNetworkSubnetMask);
    return m_inner.NcSetNetworkSubnetMask(a, b, c, d);
}
std::int32_t GatedRadar::NcInitialNavnetCommon(const radar::NameBuffer& nodeName, const radar::ParameterBlock& parameters)
{
    gate(radar::RadarCall::NcInitialNavnetCommon);
    return m_inner.NcInitialNavnetCommon(nodeName, parameters);
}
std::int32_t GatedRadar::NcEndNavnetCommon(std::int32_t reserved)
{
    gate(radar::RadarCall::NcEndNavnetCommon);
    return m_inner.NcEndNavnetCommon(reserved);
}
std::int32_t GatedRadar::RmSetCommandCallbackFunc(radar::CommandCallback callback)
{
    gate(radar::RadarCall::RmSetCommandCallbackFunc);
    return m_inner.RmSetCommandCallbackFunc(callback);
}
std::int32_t GatedRadar::RmSetCycleCallbackFunc(radar::CycleCallback callback)
{
    gate(radar::RadarCall::RmSetCycleCallbackFunc);
    return m_inner.RmSetCycleCallbackFunc(callback);
}
std::int32_t GatedRadar::RmSetEchoCallbackFunc(radar::EchoCallback callback)
{
    // Only the registration is gated; sweeps the inner library later delivers to the callback do
    // not pass through here.
    gate(radar::RadarCall::RmSetEchoCallbackFunc);
    return m_inner.RmSetEchoCallbackFunc(callback);
}
std::int32_t GatedRadar::RmSetServerClientMode(std::int32_t mode)
{
    gate(radar::RadarCall::RmSetServerClientMode);
    return m_inner.RmSetServerClientMode(mode);
}
std::int32_t GatedRadar::RmInitialModule(radar::NameBuffer& buffer, std::int32_t reserved)
{
    gate(radar::RadarCall::RmInitialModule);
    return m_inner.RmInitialModule(buffer, reserved);
}
std::int32_t GatedRadar::RmSetEchoSweepTotal(std::int32_t total)
{
    gate(radar::RadarCall::RmSetEchoSweepTotal);
    return m_inner.RmSetEchoSweepTotal(total);
}
std::int32_t GatedRadar::RmSetEchoInterpolationFunc(std::int32_t on)
{
    gate(radar::RadarCall::RmSetEchoInterpolationFunc);
    return m_inner.RmSetEchoInterpolationFunc(on);
}
std::int32_t GatedRadar::RmSetRadarSource(std::int32_t mode, const radar::NameBuffer& name, std::int32_t reserved)
{
    gate(radar::RadarCall::RmSetRadarSource);
    return m_inner.RmSetRadarSource(mode, name, reserved);
}
std::int32_t GatedRadar::RmGetSensorHostCount(std::int32_t* count)
{
    gate(radar::RadarCall::RmGetSensorHostCount);
    return m_inner.RmGetSensorHostCount(count);
}
std::int32_t GatedRadar::RmGetSensorHostName(std::int32_t index, radar::NameBuffer& name)
{
    gate(radar::RadarCall::RmGetSensorHostName);
    return m_inner.RmGetSensorHostName(index, name);
}
std::int32_t GatedRadar::RmGetConnectionEx(std::int32_t* connectionCount, std::int32_t reserved)
{
    gate(radar::RadarCall::RmGetConnectionEx);
    return m_inner.RmGetConnectionEx(connectionCount, reserved);
}
std::int32_t GatedRadar::RmcGetTxStby(std::int32_t radar, std::int16_t* state, std::int32_t* out1, std::int32_t* out2,
                                      std::int32_t* out3)
{
    gate(radar::RadarCall::RmcGetTxStby);
    return m_inner.RmcGetTxStby(radar, state, out1, out2, out3);
}
std::int32_t GatedRadar::RmEndModule(std::int32_t reserved)
{
    gate(radar::RadarCall::RmEndModule);
    return m_inner.RmEndModule(reserved);
}

// n must not be negative, because the cast would turn it into an enormous size.
std::vector<std::uint8_t> flatSweep(int n, std::uint8_t level) { return std::vector<std::uint8_t>(static_cast<std::size_t>(n), level); }

void storeTurn(RadarManager3& m, std::uint16_t rangeCode, std::uint16_t rangeSamples,
               const std::function<std::vector<std::uint8_t>(int angle)>& sweep, std::uint16_t offset)
{
    // Angles 0 to 8190 in steps of 2 make 4096 sweeps; with the two after the loop, sweep is
    // called 4098 times, twice for angles 0 and 2.
    for (int angle = 0; angle < 8192; angle += 2) {
        const auto s = sweep(angle);
        m.StoreEchoSweep(static_cast<std::uint16_t>(angle), offset, rangeCode, rangeSamples, static_cast<std::uint16_t>(s.size()),
                         s.data());
    }
    // The start of the next turn: the first wrap after start counts only from the sweep after it.
    for (int angle : {0, 2}) {
        const auto s = sweep(angle);
        m.StoreEchoSweep(static_cast<std::uint16_t>(angle), offset, rangeCode, rangeSamples, static_cast<std::uint16_t>(s.size()),
                         s.data());
    }
}

void capture(RadarManager3& m, const QImage& underRadar, const QImage& finished)
{
    // A deep copy keeps the caller's picture unpainted. The copy is then thrown away: what counts
    // is that the manager sees the painter. A null picture skips PaintOverlay, since nothing can
    // be painted on it.
    QImage drawing = underRadar.copy();
    if (!drawing.isNull()) {
        QPainter painter(&drawing);
        m.PaintOverlay(&painter);
    }
    m.CaptureBackground(finished);
}

namespace {
struct HarbourDatabase {
    std::filesystem::path folder;
    chartengine::ChartDatabasePtr db;
    HarbourDatabase()
    {
        char tmpl[] = "/tmp/orveld-radar-XXXXXX";
        // mkdtemp writes the final name into tmpl, which is why it is a writable array. If it
        // fails, a fixed folder name is used.
        folder = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path() / "orveld-radar";
        db = com::makeComObject<chartengine::ChartDatabase>();
        if (db->Open(folder / "harbour", "Harbour") == com::S_OK)
            (void)db->ImportCell(testing::testDataFolder() / "enc/s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000");
    }
    ~HarbourDatabase()
    {
        // The database is closed and let go before its folder is removed. The error_code form of
        // remove_all reports a failure without throwing out of the destructor.
        db->Close();
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};
}  // namespace

chartengine::ChartDatabasePtr harbourDatabase()
{
    // Built on the first call and destroyed at program end. Callers share this one database, so a
    // change made by one test is seen by the next.
    static HarbourDatabase harbour;
    return harbour.db;
}

// Longitude comes first: 60.9167 east, 32.475 south.
GeoPoint harbourCentre() { return GeoPoint{deg2nrm(60.9167), deg2nrm(-32.475)}; }

void resetRadarState()
{
    resetChartInterfacesForTesting();
    SetMainChartView(nullptr);
    radar::InstallRadarLibrary(nullptr);
    SetAdapterSource({});
    RadarThread::SetPauseForTesting({});
    // Cleared last, so that a status reported during the steps above does not reach the next test.
    StatusCapture::clear();
}

}  // namespace orveld::targets::test
