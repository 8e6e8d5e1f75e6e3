// Shared helpers of the radar overlay tests: a chart view on a fake window with a picture of a known
// projection (no chart manager, no drawing thread), status and notification captures, sweeps written into
// a manager the way the radar library delivers them, and the reset of the program-wide radar state.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/targets/RadarManager3.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/radar/SimulatedRadar.h"
#include "testing/WaitUntil.h"

namespace orveld::targets::test {

class FakeWindow : public ChartWindow {
public:
    explicit FakeWindow(QSize client) : size(client) {}
    QSize ClientSize() const override { return size; }
    QSize ScreenSize() const override { return {1920, 1080}; }
    bool IsVisibleAt(QPoint) const override { return true; }
    QSize size;
};

// A main chart view whose shown picture is a white chart of the given size, centred on (lon, lat) at the scale,
// own ship at the centre.
struct PictureView {
    explicit PictureView(QSize size = {400, 300}, double lonDeg = 1.0, double latDeg = 50.0, std::uint32_t scale = 20000);
    ~PictureView();
    void setRotation(double degrees) { view.front.rotation = degrees; }
    [[nodiscard]] GeoPoint centre() const { return GeoPoint{deg2nrm(lon), deg2nrm(lat)}; }
    // Pixels per nautical mile of the picture at its centre.
    [[nodiscard]] double pixelsPerNm() const;
    FakeWindow window;
    MapView view;
    double lon;
    double lat;
};

// The status callback's codes and values, in arrival order (any thread).
struct StatusCapture {
    struct Entry {
        std::int32_t code;
        std::int32_t v1;
        std::int32_t v2;
    };
    static std::int32_t callback(std::int32_t code, std::int32_t v1, std::int32_t v2, std::int32_t, const char*);
    static std::vector<Entry> entries();
    static std::vector<std::int32_t> codes();
    static void clear();
    // Waits (processing the main thread's events) until the predicate holds on the codes; false after timeoutMs.
    static bool waitFor(const std::function<bool(const std::vector<std::int32_t>&)>& done, int timeoutMs = testing::kWaitMs);
    static bool waitForCount(std::size_t n, int timeoutMs = testing::kWaitMs);

private:
    static std::mutex s_mutex;
    static std::condition_variable s_changed;
    static std::vector<Entry> s_entries;
};

// Processes the main thread's events until the predicate holds; false after timeoutMs.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = testing::kWaitMs);

// A radar library that passes every call on to another one and can hold the calling thread inside one
// call, as a slow network library would: the test decides what the other threads do meanwhile.
class GatedRadar final : public radar::RadarLibrary {
public:
    explicit GatedRadar(radar::RadarLibrary& inner) : m_inner(inner) {}
    // The next call of this kind waits, before it reaches the inner library, until Release.
    void HoldNext(radar::RadarCall call);
    // Waits until a thread is held; false when none arrives within the test wait.
    [[nodiscard]] bool WaitHeld();
    // Lets the held thread go on.
    void Release();
    // Holds nothing any more, now or later (also lets a held thread go).
    void Open();

    std::int32_t InitialITRON() override;
    std::int32_t NcSetNetworkIpAddress(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) override;
    std::int32_t NcSetNetworkSubnetMask(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d) override;
    std::int32_t NcInitialNavnetCommon(const radar::NameBuffer& nodeName, const radar::ParameterBlock& parameters) override;
    std::int32_t NcEndNavnetCommon(std::int32_t reserved) override;
    std::int32_t RmSetCommandCallbackFunc(radar::CommandCallback callback) override;
    std::int32_t RmSetCycleCallbackFunc(radar::CycleCallback callback) override;
    std::int32_t RmSetEchoCallbackFunc(radar::EchoCallback callback) override;
    std::int32_t RmSetServerClientMode(std::int32_t mode) override;
    std::int32_t RmInitialModule(radar::NameBuffer& buffer, std::int32_t reserved) override;
    std::int32_t RmSetEchoSweepTotal(std::int32_t total) override;
    std::int32_t RmSetEchoInterpolationFunc(std::int32_t on) override;
    std::int32_t RmSetRadarSource(std::int32_t mode, const radar::NameBuffer& name, std::int32_t reserved) override;
    std::int32_t RmGetSensorHostCount(std::int32_t* count) override;
    std::int32_t RmGetSensorHostName(std::int32_t index, radar::NameBuffer& name) override;
    std::int32_t RmGetConnectionEx(std::int32_t* connectionCount, std::int32_t reserved) override;
    std::int32_t RmcGetTxStby(std::int32_t radar, std::int16_t* state, std::int32_t* out1, std::int32_t* out2,
                              std::int32_t* out3) override;
    std::int32_t RmEndModule(std::int32_t reserved) override;

private:
    void gate(radar::RadarCall call);

    radar::RadarLibrary& m_inner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<radar::RadarCall> m_armed;   // guarded by m_mutex
    bool m_held = false;                       // guarded by m_mutex
    bool m_release = false;                    // guarded by m_mutex
    bool m_open = false;                       // guarded by m_mutex
};

// One sweep of n samples, all of the given level (or from a function of the sample index).
std::vector<std::uint8_t> flatSweep(int n, std::uint8_t level);

// Writes a whole turn into the manager as the library would (every other angle, all 4096 slots), then the
// start of the next turn, so that a turn is noted. sweep(angle) gives the samples of each sweep.
void storeTurn(RadarManager3& m, std::uint16_t rangeCode, std::uint16_t rangeSamples,
               const std::function<std::vector<std::uint8_t>(int angle)>& sweep, std::uint16_t offset = 0);

// The chart under and above the radar layer captured as the view's drawing does: the picture before the
// radar layer (PaintOverlay) and the finished one (CaptureBackground).
void capture(RadarManager3& m, const QImage& underRadar, const QImage& finished);

// A chart database holding the test cell GB5X01NW (a harbour: land, coastline, quays, buildings, buoys and
// beacons), imported once per test program; and the cell's middle.
chartengine::ChartDatabasePtr harbourDatabase();
[[nodiscard]] GeoPoint harbourCentre();

// Everything program-wide the radar code keeps, back to its start.
void resetRadarState();

}  // namespace orveld::targets::test
