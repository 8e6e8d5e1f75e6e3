// Sweeps as a radar library may deliver them, through the echo store and the renderer of the radar overlay.
// The input is read as a few view settings (rotation, heading and range correction, chart scale) and then a
// sequence of sweeps, each a 10-byte header (angle, angle offset, range code, range samples and sample count,
// 16 bits each, little-endian) followed by its level bytes, taken from the input as far as it reaches and
// cycled beyond it: angles and offsets beyond a turn, counts beyond a slot, unknown range codes. After the
// sweeps a turn is completed and the picture rendered; nothing may be read or written outside the store, the
// tables or the pictures.
#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/targets/RadarManager3.h"
#include "platform/geodesy/Geodesy.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

class Window : public orveld::ChartWindow {
public:
    QSize ClientSize() const override { return {160, 120}; }
    QSize ScreenSize() const override { return {1920, 1080}; }
    bool IsVisibleAt(QPoint) const override { return true; }
};

struct World {
    Window window;
    orveld::MapView view;
    orveld::targets::RadarManager3 manager{nullptr};
    World()
    {
        (void)view.Init(&window, 27);
        view.front.image = QImage(160, 120, QImage::Format_RGB32);
        view.front.centreLon = orveld::deg2nrm(4.0);
        view.front.centreLat = orveld::deg2nrm(52.0);
        view.front.pixelsPerMetre = 3780;
        view.centreLon = view.front.centreLon;
        view.centreLat = view.front.centreLat;
        view.ownShipPosition = {view.centreLon, view.centreLat};
        view.ownShipValid = true;
        manager.Start(&view, "");   // no radar library: only the drawing thread runs, its view's switch is off
    }
};
World* g_world = nullptr;

std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::uint32_t kScales[] = {500, 5000, 20000, 100000, 1000000, 20000000};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // One world for the whole run; kept to the end of the process.
    g_world = new World;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 6) return 0;
    World& w = *g_world;
    orveld::targets::RadarManager3& m = w.manager;
    w.view.front.rotation = static_cast<std::int8_t>(data[0]) * 3.0;
    w.view.front.scale = kScales[data[3] % std::size(kScales)];
    m.SetCorrection(0, static_cast<std::int16_t>(u16(data + 4)), static_cast<std::int8_t>(data[1]) * 1.5);
    m.SetTransparency((data[2] & 0x0F) / 15.0f);

    // The level bytes of every sweep: the input cycled over a buffer as long as any count can ask for.
    static std::vector<std::uint8_t> levels(65536);
    for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = data[i % size];
    std::size_t at = 6;
    std::uint16_t lastCode = 7, lastSamples = 992;
    while (at + 10 <= size) {
        const std::uint16_t angle = u16(data + at);
        const std::uint16_t offset = u16(data + at + 2);
        lastCode = u16(data + at + 4);
        lastSamples = u16(data + at + 6);
        const std::uint16_t count = u16(data + at + 8);
        at += 10;
        const std::size_t available = size - at;
        const std::uint8_t* samples = levels.data() + (at % 4096);
        m.StoreEchoSweep(angle, offset, lastCode, lastSamples, count, samples);
        at += std::min<std::size_t>(count, available);
    }
    // Complete a turn so that the picture is due.
    const std::uint8_t one[4] = {200, 255, 0, 135};
    for (std::uint16_t angle : {8190, 10, 20}) m.StoreEchoSweep(angle, 0, lastCode, lastSamples, 4, one);
    QImage chart(160, 120, QImage::Format_RGB32);
    chart.fill(0xFFFFFFFFu);
    {
        QPainter p(&chart);
        m.PaintOverlay(&p);
    }
    m.CaptureBackground(chart);
    m.lastRenderMs = 0;
    m.slowFirstDraw = false;
    (void)m.RenderImage(w.view.front.image);
    return 0;
}
