#include "chartprogram/targets/RadarManager3.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>
#include <QtGui/QPainter>

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/targets/RadarDrawThread.h"
#include "chartprogram/targets/RadarThread.h"
#include "chartprogram/targets/detail/ViewHooks.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"
#include "platform/radar/RadarLibrary.h"

namespace orveld::targets {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// A copy of a picture's pixels into a 32-bit picture of the stored size, as far as both reach.
void copyPixels(const QImage& from, QImage& to)
{
    if (from.isNull() || to.isNull()) return;
    const QImage* source = &from;
    QImage converted;
    if (from.format() != QImage::Format_RGB32 && from.format() != QImage::Format_ARGB32 &&
        from.format() != QImage::Format_ARGB32_Premultiplied) {
        converted = from.convertToFormat(QImage::Format_RGB32);
        source = &converted;
    }
    const int w = std::min(source->width(), to.width());
    const int h = std::min(source->height(), to.height());
    for (int y = 0; y < h; ++y)
        std::memcpy(to.scanLine(y), source->constScanLine(y), static_cast<std::size_t>(w) * 4);
}

}  // namespace

RadarManager3* RadarManager3Instance() { return dynamic_cast<RadarManager3*>(orveld::RadarManager3()); }

std::int32_t RadarEchoCallback(std::int32_t, std::int16_t, const std::uint8_t* samples, std::uint16_t sampleCount,
                               std::uint16_t rangeSamples, std::uint16_t rangeCode, std::uint16_t angle, std::uint16_t angleOffset,
                               std::int32_t)
{
    if (RadarManager3* manager = RadarManager3Instance())
        manager->StoreEchoSweep(angle, angleOffset, rangeCode, rangeSamples, sampleCount, samples);
    return 0;
}

std::int32_t RadarCommandCallback(std::int32_t, std::int32_t value) { return value - 1; }

void RadarCycleCallback() {}

RadarManager3::RadarManager3(radar::RadarLibrary* library)
    : m_library(library ? library : radar::InstalledRadarLibrary()),
      m_echoes(std::make_unique<EchoStore>()),
      m_renderCopy(std::make_unique<EchoStore>()),
      m_mainThreadContext(std::make_unique<QObject>())
{
    for (auto& t : m_blend) t = std::make_unique<BlendTable>();
    m_sin.resize(kSweepSteps);
    m_cos.resize(kSweepSteps);
    for (int j = 0; j < kSweepSteps; ++j) {
        const double a = j * kTwoPi / kSweepSteps;
        m_sin[static_cast<std::size_t>(j)] = std::sin(a);
        m_cos[static_cast<std::size_t>(j)] = std::cos(a);
    }
    BuildEchoColourTables(0x0000EB00);
    LoadRadarAdjustments();
}

RadarManager3::~RadarManager3()
{
    abortRender = true;
    // The library's callbacks reach the manager through the slot: nothing may find it half destroyed.
    if (orveld::RadarManager3() == this) SetRadarManager3(nullptr);
    EndThreads();
}

void RadarManager3::EndThreads()
{
    abortRender = true;
    // The connection thread first: it ends the radar module, after which no echo callback runs.
    if (m_radarThread) {
        m_radarThread->RequestEnd();
        m_radarThread->Join();
    }
    if (m_drawThread) {
        m_drawThread->RequestEnd();
        m_drawThread->Join();
    }
    m_drawThreadSeen = nullptr;
    m_drawThread.reset();
    m_radarThread.reset();
}

void RadarManager3::NotifyStatus(std::int32_t code, std::int32_t v1, std::int32_t v2, std::int32_t v3)
{
    if (RadarStatusFunction callback = m_statusCallback.load()) (void)callback(code, v1, v2, v3, "");
}

// --- adjustments, corrections and source ---------------------------------------------------------------------

void RadarManager3::LoadRadarAdjustments()
{
    RadarAdjustments a;
    try {
        const os::IniFile ini(os::mapPath("radar_adj.ini"));
        constexpr const char* kSection = "Radar Adjustments";
        a.gp_threshold_nm = ini.readFloat(kSection, "gp_threshold_nm", a.gp_threshold_nm);
        a.max_gp_echoes_count = ini.readInteger(kSection, "max_gp_echoes_count", a.max_gp_echoes_count);
        a.map_first_drawtime_limit = ini.readInteger(kSection, "map_first_drawtime_limit", a.map_first_drawtime_limit);
        a.const_width_threshold = ini.readInteger(kSection, "const_width_threshold", a.const_width_threshold);
    } catch (...) {
        // A file that cannot be read keeps what was read so far.
    }
    // A threshold that is not a number would make every comparison false: it takes the default; a negative
    // one means every sample is far. A negative count never allows geodesic placement; a width position
    // beyond -1 .. 100 percent is held there.
    if (!std::isfinite(a.gp_threshold_nm)) a.gp_threshold_nm = RadarAdjustments{}.gp_threshold_nm;
    a.gp_threshold_nm = std::max(0.0, a.gp_threshold_nm);
    a.max_gp_echoes_count = std::max(0, a.max_gp_echoes_count);
    a.const_width_threshold = std::clamp(a.const_width_threshold, -1, 100);
    m_adjustments = a;
}

void RadarManager3::SetCorrection(int radar, double rangeMetres, double headingDeg)
{
    if (radar != 0) return;
    if (!std::isfinite(headingDeg)) headingDeg = 0;
    if (!std::isfinite(rangeMetres)) rangeMetres = 0;
    m_headingCorrectionRad = deg2rad(headingDeg);
    // In sweep steps, as a 16-bit value: a correction of whole turns (any stored number) is taken modulo a turn.
    double steps = std::floor(m_headingCorrectionRad * kSweepSteps / kTwoPi);
    steps = std::fmod(steps, static_cast<double>(kSweepSteps));
    m_headingCorrectionSteps = static_cast<std::int16_t>(steps);
    m_rangeCorrectionNm = rangeMetres / 1852.0;
    rebuildDistances = true;
}

void RadarManager3::SelectSource(int radar, int channel)
{
    if (radar != 0 || channel < 1 || channel > 8) return;
    const std::string name = channel == 1 ? std::string("RADAR") : "RADAR" + std::to_string(channel - 1);
    const std::string old = m_sourceNames[0];
    m_sourceNames[0] = name;
    if (m_radarThread && radarShown && name != old) m_radarThread->SetSource(name);
}

std::string RadarManager3::SourceName(int radar) const
{
    if (radar < 0 || radar >= static_cast<int>(m_sourceNames.size())) return {};
    return m_sourceNames[static_cast<std::size_t>(radar)];
}

// --- start, stop, shown --------------------------------------------------------------------------------------

void RadarManager3::Start(MapView* view, const std::string& preferredAddress)
{
    if (!view) return;
    m_view = view;
    stopped = false;
    if (!m_radarThread) m_radarThread = std::make_unique<RadarThread>(this, m_library, preferredAddress);
    // The drawing thread before the connection: the first turn may arrive as soon as the radar is connected.
    if (!m_drawThread) {
        m_drawThread = std::make_unique<RadarDrawThread>(*this, view);
        m_drawThread->Resume();
        m_drawThreadSeen = m_drawThread.get();
    }
    if (radarShown) {
        switchView(true);
    } else {
        m_radarThread->SetSource(m_sourceNames[0]);
    }
}

void RadarManager3::Stop()
{
    {
        std::lock_guard lock(m_shownLock);
        stopped = true;
    }
    abortRender = true;
    HideRadar();
}

void RadarManager3::postToMainThread(std::function<void()> work)
{
    if (QThread::currentThread() == m_mainThreadContext->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(m_mainThreadContext.get(), std::move(work), Qt::QueuedConnection);
}

void RadarManager3::redrawView(MapView* view)
{
    if (!view || !MainChartView()) return;
    view->BeginUpdate();
    view->EndUpdate(false);
}

void RadarManager3::switchView(bool on)
{
    // The view belongs to the main thread (its colour tables and update brackets): the connection thread
    // hands the switch over.
    postToMainThread([this, on] {
        MapView* view = m_view.load();
        if (!view) return;
        // A switch that arrives after the picture went the other way again is stale.
        if (on != radarShown.load()) return;
        detail::SetViewRadarOverlay(*view, on);
        redrawView(view);
    });
}

bool RadarManager3::ShowRadar()
{
    {
        std::lock_guard lock(m_shownLock);
        // The connection thread checks for a stop before it polls the radar, which may take long; a stop that
        // came meanwhile wins, or the overlay would come back on after the operator switched it off.
        if (stopped) return false;
        radarShown = true;
        if (m_radarThread) m_radarThread->shown = true;
    }
    switchView(true);
    return true;
}

void RadarManager3::HideRadar()
{
    radarShown = false;
    if (m_radarThread) m_radarThread->shown = false;
    switchView(false);
}

// --- echo store ----------------------------------------------------------------------------------------------

void RadarManager3::StoreEchoSweep(std::uint16_t angle, std::uint16_t angleOffset, std::uint16_t rangeCode, std::uint16_t rangeSamples,
                                   std::uint16_t sampleCount, const std::uint8_t* samples)
{
    if (!samples || sampleCount == 0 || stopped) return;
    // The library promises neither: an angle outside the turn has no slot, a sweep longer than a slot is cut.
    if (angle >= kSweepSteps || angleOffset >= kSweepSteps) return;
    const std::uint16_t count = std::min<std::uint16_t>(sampleCount, kSlotSamples);
    bool newTurn = false;
    {
        std::lock_guard lock(m_echoLock);
        EchoSlot& slot = (*m_echoes)[angle / 2];
        slot.sampleCount = count;
        slot.rangeSamples = rangeSamples;
        slot.angle = angle;
        slot.angleOffset = angleOffset;
        slot.rangeCode = rangeCode;
        std::memcpy(slot.samples.data(), samples, count);
        if (angle < m_lastSweepAngle) {
            if (m_firstWrapSeen) {
                m_lastSweepAngle = angle;
                newTurn = true;
            } else {
                m_firstWrapSeen = true;
            }
        } else {
            m_lastSweepAngle = angle;
        }
    }
    if (!newTurn) return;
    m_lastTurnTime = os::toDateValue(os::clock().nowUtc());
    if (skipNextTurn.exchange(false)) return;
    if (RadarDrawThread* t = m_drawThreadSeen.load()) t->Wake();
}

EchoSlot RadarManager3::Slot(int index) const
{
    std::lock_guard lock(m_echoLock);
    if (index < 0 || index >= kEchoSlots) return {};
    return (*m_echoes)[static_cast<std::size_t>(index)];
}

std::uint32_t RadarManager3::LastSweepAngle() const
{
    std::lock_guard lock(m_echoLock);
    return m_lastSweepAngle;
}

bool RadarManager3::FirstWrapSeen() const
{
    std::lock_guard lock(m_echoLock);
    return m_firstWrapSeen;
}

// --- pictures ------------------------------------------------------------------------------------------------

bool RadarManager3::resizePictures(QSize size)
{
    if (size.width() == m_width && size.height() == m_height && !m_radarPicture.isNull()) return true;
    m_underRadar = QImage();
    m_finishedChart = QImage();
    m_radarPicture = QImage();
    m_intensity.clear();
    m_width = 0;
    m_height = 0;
    if (size.width() <= 0 || size.height() <= 0) return false;
    m_underRadar = QImage(size, QImage::Format_RGB32);
    m_finishedChart = QImage(size, QImage::Format_RGB32);
    m_radarPicture = QImage(size, QImage::Format_RGB32);
    if (m_underRadar.isNull() || m_finishedChart.isNull() || m_radarPicture.isNull()) {
        m_underRadar = m_finishedChart = m_radarPicture = QImage();
        return false;
    }
    m_underRadar.fill(0xFF000000u);
    m_finishedChart.fill(0xFF000000u);
    m_radarPicture.fill(0xFF000000u);
    m_width = size.width();
    m_height = size.height();
    m_intensity.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
    return true;
}

void RadarManager3::PaintOverlay(QPainter* painter)
{
    MapView* view = m_view.load();
    if (!view || !painter) return;
    std::lock_guard lock(imageLock);
    capturesComplete = false;
    if (static_cast<std::uint32_t>(lastRenderMs.load()) > static_cast<std::uint32_t>(m_adjustments.map_first_drawtime_limit))
        slowFirstDraw = true;
    const QSize client = view->window ? view->window->ClientSize() : QSize();
    // A window without area has no pictures: nothing is captured.
    if (!resizePictures(client)) return;
    QPaintDevice* device = painter->device();
    if (!device || device->devType() != QInternal::Image) return;
    copyPixels(*static_cast<const QImage*>(device), m_underRadar);
    m_underCapturedForPass = true;
}

void RadarManager3::CaptureBackground(const QImage& picture)
{
    abortRender = true;
    {
        std::lock_guard lock(imageLock);
        MapView* view = m_view.load();
        // The pictures are made by the radar layer's capture; a drawing that never reached that layer makes
        // them here.
        if (m_radarPicture.isNull() && !(view && view->window && resizePictures(view->window->ClientSize()))) return;
        copyPixels(picture, m_finishedChart);
        // A drawing that never reached the radar layer drew nothing above it: the finished chart is also the
        // chart under the radar.
        if (!m_underCapturedForPass) copyPixels(picture, m_underRadar);
        else ++layerCaptures;
        m_underCapturedForPass = false;
        MarkChartAboveRadar(m_underRadar, m_finishedChart);
    }
    capturesComplete = true;
    ++chartCaptures;
    m_chartRedrawn = true;
    if (RadarDrawThread* t = m_drawThreadSeen.load()) t->Wake();
}

QSize RadarManager3::PictureSize() const
{
    std::lock_guard lock(const_cast<std::recursive_mutex&>(imageLock));
    return {m_width, m_height};
}

std::vector<std::uint8_t> RadarManager3::IntensityImage() const
{
    std::lock_guard lock(const_cast<std::recursive_mutex&>(imageLock));
    return m_intensity;
}

QImage RadarManager3::UnderRadarPicture() const
{
    std::lock_guard lock(const_cast<std::recursive_mutex&>(imageLock));
    return m_underRadar.copy();
}

QImage RadarManager3::FinishedChartPicture() const
{
    std::lock_guard lock(const_cast<std::recursive_mutex&>(imageLock));
    return m_finishedChart.copy();
}

std::vector<double> RadarManager3::DistanceTable() const
{
    std::lock_guard lock(const_cast<std::recursive_mutex&>(imageLock));
    return m_distances;
}

std::array<double, 3> RadarManager3::Scales() const
{
    std::lock_guard lock(const_cast<std::recursive_mutex&>(imageLock));
    return m_scales;
}

std::int32_t RadarManager3::BaseWidth() const
{
    std::lock_guard lock(const_cast<std::recursive_mutex&>(imageLock));
    return m_baseWidth;
}

}  // namespace orveld::targets
