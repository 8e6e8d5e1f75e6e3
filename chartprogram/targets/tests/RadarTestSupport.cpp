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

std::vector<StatusCapture::Entry> StatusCapture::entries()
{
    std::lock_guard lock(s_mutex);
    return s_entries;
}

std::vector<std::int32_t> StatusCapture::codes()
{
    std::vector<std::int32_t> out;
    for (const auto& e : entries()) out.push_back(e.code);
    return out;
}

void StatusCapture::clear()
{
    std::lock_guard lock(s_mutex);
    s_entries.clear();
}

bool StatusCapture::waitFor(const std::function<bool(const std::vector<std::int32_t>&)>& done, int timeoutMs)
{
    return waitUntil([&] { return done(codes()); }, timeoutMs);
}

bool StatusCapture::waitForCount(std::size_t n, int timeoutMs)
{
    return waitFor([n](const auto& c) { return c.size() >= n; }, timeoutMs);
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs) { return testing::waitUntil(done, timeoutMs); }

std::vector<std::uint8_t> flatSweep(int n, std::uint8_t level) { return std::vector<std::uint8_t>(static_cast<std::size_t>(n), level); }

void storeTurn(RadarManager3& m, std::uint16_t rangeCode, std::uint16_t rangeSamples,
               const std::function<std::vector<std::uint8_t>(int angle)>& sweep, std::uint16_t offset)
{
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
        folder = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path() / "orveld-radar";
        db = com::makeComObject<chartengine::ChartDatabase>();
        if (db->Open(folder / "harbour", "Harbour") == com::S_OK)
            (void)db->ImportCell(testing::testDataFolder() / "enc/s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000");
    }
    ~HarbourDatabase()
    {
        db->Close();
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};
}  // namespace

chartengine::ChartDatabasePtr harbourDatabase()
{
    static HarbourDatabase harbour;
    return harbour.db;
}

GeoPoint harbourCentre() { return GeoPoint{deg2nrm(60.9167), deg2nrm(-32.475)}; }

void resetRadarState()
{
    resetChartInterfacesForTesting();
    SetMainChartView(nullptr);
    radar::InstallRadarLibrary(nullptr);
    SetAdapterSource({});
    RadarThread::SetPauseForTesting({});
    StatusCapture::clear();
}

}  // namespace orveld::targets::test
