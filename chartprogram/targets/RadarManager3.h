// RadarManager3: the radar overlay. It lays the echo picture of a networked radar over the main chart view:
// it keeps the echo store (one slot per two sweep angles), the heading and range corrections and the source
// of the radar, the adjustments of the drawing (radar_adj.ini), the echo colour tables (ramp of one colour or
// the colour file default.rcl), the pictures through which the radar image is composed into the chart
// picture, and two threads: the connection thread (RadarThread), which brings up the radar library and
// watches the transmit state, and the drawing thread (RadarDrawThread), which renders after every antenna
// turn and every chart redraw.
//
// There is one instance in the program, created by the main window and held in the instance slot of
// chartprogram/common (orveld::RadarManager3(), hence this class's own namespace); the library's echo
// callback (RadarEchoCallback), the chart views' radar hooks and the correction dialog reach it only through
// that slot and do nothing while it is empty. Only radar 0 is served: calls for another radar are ignored.
//
// Threads and locks:
//   main thread: construction, destruction, Start, Stop, SetCorrection, SelectSource, the colour switches;
//   the radar library's thread: StoreEchoSweep (echo lock only, while storing);
//   the connection thread: ShowRadar, HideRadar (the view's switch and redraw are posted to the main thread;
//     ShowRadar and Stop decide under the shown lock, so a poll under way when the overlay stops cannot
//     switch the picture on again);
//   a chart view's drawing thread: PaintOverlay, CaptureBackground (image lock);
//   the drawing thread: RenderImage (under the view's radar lock; echo lock for the snapshot, then image lock).
// Lock order: the view's radarLock -> imageLock -> the view's pictureLock; the echo lock is held alone.
// Flags shared between threads are atomics.
//
// Lifetime: the destructor (and EndThreads, which the main window calls before the chart views are shut
// down) ends and joins both threads before anything they use is freed.
//
// Example:
//   auto radar = std::make_unique<orveld::targets::RadarManager3>(&simulator);
//   orveld::SetRadarManager3(radar.get());
//   radar->SetStatusCallback(&orveld::RadarOverlayStatus);
//   radar->SetCorrection(0, settings.radar_range, settings.radar_head * 0.1);
//   radar->Start(MainChartView(), "");
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QtCore/QObject>
#include <QtGui/QImage>

#include "chartprogram/common/ChartInterfaces.h"
#include "platform/geodesy/GeoPoint.h"

namespace orveld {
class MapView;
namespace radar {
class RadarLibrary;
}
}  // namespace orveld

namespace orveld::targets {

class RadarThread;
class RadarDrawThread;
namespace detail {
struct ViewSnapshot;
}

inline constexpr int kEchoSlots = 4096;
inline constexpr int kSlotSamples = 1024;
inline constexpr int kSweepSteps = 8192;

// One slot of the echo store.
struct EchoSlot {
    std::uint16_t sampleCount = 0;
    std::uint16_t rangeSamples = 0;   // samples that make up the range; 0 not given
    std::uint16_t angle = 0;          // 0..8191
    std::uint16_t angleOffset = 0;    // 0..8191; angle + offset is the direction from north
    std::uint16_t rangeCode = 0;
    std::array<std::uint8_t, kSlotSamples> samples{};
};
using EchoStore = std::array<EchoSlot, kEchoSlots>;

// Values of radar_adj.ini, section "Radar Adjustments".
struct RadarAdjustments {
    double gp_threshold_nm = 10.0;
    std::int32_t max_gp_echoes_count = 40000;
    std::int32_t map_first_drawtime_limit = 1000;
    std::int32_t const_width_threshold = -1;
};

// The owner's status callback: (code, three values, text) -> 0. Codes in RadarThread.h.
using RadarStatusFunction = std::int32_t (*)(std::int32_t code, std::int32_t v1, std::int32_t v2, std::int32_t v3,
                                             const char* text);

// Blend tables: [channel][b * 256 + v], channels red, green, blue.
using BlendTable = std::array<std::uint8_t, 256 * 256>;

class RadarManager3 final : public RadarOverlayManager {
public:
    // library: the radar driver; null takes the installed one (radar::InstalledRadarLibrary()).
    explicit RadarManager3(radar::RadarLibrary* library = nullptr);
    ~RadarManager3() override;
    RadarManager3(const RadarManager3&) = delete;
    RadarManager3& operator=(const RadarManager3&) = delete;

    void SetStatusCallback(RadarStatusFunction callback) { m_statusCallback = callback; }
    // Sends a status to the owner (nothing without a callback).
    void NotifyStatus(std::int32_t code, std::int32_t v1 = 0, std::int32_t v2 = 0, std::int32_t v3 = 0);

    // --- adjustments, corrections and source -------------------------------------------------------------------
    // Reads radar_adj.ini of the program folder; a missing file or key keeps the default; values out of range
    // are held to sane ones (a threshold that is not a number takes its default).
    void LoadRadarAdjustments();
    [[nodiscard]] const RadarAdjustments& Adjustments() const { return m_adjustments; }
    // Radar 0 only: heading correction (degrees) to radians and sweep steps, range correction (metres) to NM.
    void SetCorrection(int radar, double rangeMetres, double headingDeg);
    // Radar 0 and channel 1..8 only: "RADAR" for 1, "RADAR1" .. "RADAR7" for 2 .. 8; reconnects when the radar
    // is shown and the name changed, else the connection thread takes it at the next Start.
    void SelectSource(int radar, int channel);
    [[nodiscard]] std::string SourceName(int radar = 0) const;
    [[nodiscard]] double HeadingCorrectionRad() const { return m_headingCorrectionRad; }
    [[nodiscard]] std::int16_t HeadingCorrectionSteps() const { return m_headingCorrectionSteps; }
    [[nodiscard]] double RangeCorrectionNm() const { return m_rangeCorrectionNm; }

    // --- start, stop, shown --------------------------------------------------------------------------------------
    // Attaches the view and starts the threads (made once); nothing without a view.
    void Start(MapView* view, const std::string& preferredAddress);
    void Stop();
    // Switches the picture on; refused (false) once stopped: a poll that found the manager running may ask
    // after the operator switched the overlay off.
    bool ShowRadar();
    void HideRadar();
    // Ends and joins both threads (idempotent); Start makes new ones afterwards.
    void EndThreads();
    [[nodiscard]] MapView* AttachedView() const { return m_view.load(); }
    // Forgets the view (stopped, threads ended, the view about to go): a later Stop touches nothing.
    void DetachView() { m_view = nullptr; }
    [[nodiscard]] RadarThread* ConnectionThread() const { return m_radarThread.get(); }
    [[nodiscard]] RadarDrawThread* DrawThread() const { return m_drawThread.get(); }
    [[nodiscard]] radar::RadarLibrary* Library() const { return m_library; }

    // The radar antenna's position (main window's 100 ms tick); both zero means unset.
    void SetRadarPosition(GeoPoint position)
    {
        m_radarPosition.store((static_cast<std::uint64_t>(static_cast<std::uint32_t>(position.x)) << 32) |
                              static_cast<std::uint32_t>(position.y));
    }
    [[nodiscard]] GeoPoint RadarPosition() const
    {
        const std::uint64_t v = m_radarPosition.load();
        return GeoPoint{static_cast<std::int32_t>(static_cast<std::uint32_t>(v >> 32)), static_cast<std::int32_t>(static_cast<std::uint32_t>(v))};
    }

    // --- echo store ----------------------------------------------------------------------------------------------
    // The library's echo callback. Sweeps without samples, while stopped, with an angle or offset outside
    // 0..8191 are dropped; more than 1024 samples are clipped to 1024.
    void StoreEchoSweep(std::uint16_t angle, std::uint16_t angleOffset, std::uint16_t rangeCode, std::uint16_t rangeSamples,
                        std::uint16_t sampleCount, const std::uint8_t* samples);
    // A copy of one slot (under the echo lock).
    [[nodiscard]] EchoSlot Slot(int index) const;
    [[nodiscard]] std::uint32_t LastSweepAngle() const;
    [[nodiscard]] bool FirstWrapSeen() const;
    // Date value (days) of the last turn, 0 before the first.
    [[nodiscard]] double LastTurnTime() const { return m_lastTurnTime.load(); }

    // --- echo colours ----------------------------------------------------------------------------------------------
    void SetHighlight(bool on);
    void SetTransparency(float factor);
    void SetUseColourFile(bool on);
    void ApplyEchoColour() override;
    // colour: red in the low byte, then green, then blue.
    void BuildEchoColourTables(std::uint32_t colour);
    void LoadColourFile(const std::string& path, int palette);
    [[nodiscard]] std::uint32_t EchoColour() const { return m_echoColour; }
    [[nodiscard]] std::uint32_t CompositionColour() const { return m_compositionColour; }
    [[nodiscard]] float OpacityFactor() const { return m_opacity; }
    [[nodiscard]] bool Highlight() const { return m_highlight; }
    [[nodiscard]] bool UseColourFile() const { return m_useColourFile; }
    [[nodiscard]] std::uint8_t LowThreshold() const { return m_lowThreshold; }
    [[nodiscard]] std::uint8_t HighThreshold() const { return m_highThreshold; }
    // Table entry [b * 256 + v] of a channel (0 red, 1 green, 2 blue).
    [[nodiscard]] std::uint8_t Blend(int channel, int chartValue, int level) const;
    // The three tables themselves (for benchmarks; they change under imageLock).
    [[nodiscard]] std::array<const BlendTable*, 3> BlendTables() const { return {m_blend[0].get(), m_blend[1].get(), m_blend[2].get()}; }

    // --- chart view hooks ------------------------------------------------------------------------------------------
    void PaintOverlay(QPainter* painter) override;
    void CaptureBackground(const QImage& picture) override;
    bool RenderImage(QImage& picture) override;
    // Finished chart pictures captured, and of them those with the chart under the radar layer.
    std::atomic<std::uint64_t> chartCaptures{0};
    std::atomic<std::uint64_t> layerCaptures{0};
    // The drawing thread's notice: true once after each captured chart picture.
    bool TakeChartRedrawn() { return m_chartRedrawn.exchange(false); }

    // --- state -----------------------------------------------------------------------------------------------------
    // Abort-render and skip-next-turn are the interface's reRenderRequested and skipNextRedraw.
    std::atomic<bool>& abortRender = reRenderRequested;
    std::atomic<bool>& skipNextTurn = skipNextRedraw;
    std::atomic<bool> stopped{false};
    std::atomic<bool> radarShown{false};
    std::atomic<bool> capturesComplete{false};
    std::atomic<bool> rebuildDistances{false};
    std::atomic<bool> slowFirstDraw{false};
    std::atomic<std::int32_t> radarCount{1};
    // Milliseconds of the last completed render.
    std::atomic<std::uint32_t> lastRenderMs{0};
    // Geodesic segments of the current and the previous render (drawing thread).
    std::int32_t geodesicCount = 0;
    std::int32_t previousGeodesicCount = 1000000;
    // Range (NM), cell and half cell of the current sweep layout (image lock).
    double currentRange = 1.0;
    double sampleLength = 1.0;
    double halfCell = 0.5;
    std::uint16_t lastRangeCode = 255;
    std::uint16_t lastSampleCount = 0;
    // Picture size and the intensity image (image lock); index (x + cx) + (cy - y) * width for device point
    // (x, y), rows in the pictures' order (top down).
    [[nodiscard]] QSize PictureSize() const;
    [[nodiscard]] std::vector<std::uint8_t> IntensityImage() const;
    [[nodiscard]] QImage UnderRadarPicture() const;
    // The finished chart with the pixels drawn above the radar layer marked (MarkChartAboveRadar).
    [[nodiscard]] QImage FinishedChartPicture() const;
    // The distance table of the last render (NM per sample).
    [[nodiscard]] std::vector<double> DistanceTable() const;
    // The pixel scales of the last render: east-west, north and south (pixels per NM).
    [[nodiscard]] std::array<double, 3> Scales() const;
    [[nodiscard]] std::int32_t BaseWidth() const;

    // Sine and cosine tables of the sweep steps.
    [[nodiscard]] double SinTable(int i) const { return m_sin[static_cast<std::size_t>(i & (kSweepSteps - 1))]; }
    [[nodiscard]] double CosTable(int i) const { return m_cos[static_cast<std::size_t>(i & (kSweepSteps - 1))]; }

private:
    friend class RadarDrawThread;
    void redrawView(MapView* view);
    void switchView(bool on);
    void postToMainThread(std::function<void()> work);
    // Makes the pictures and the intensity image for a new size (image lock held); false for an empty size.
    bool resizePictures(QSize size);
    void buildRampTables();
    bool renderLocked(QImage& target, const detail::ViewSnapshot& snap);

    radar::RadarLibrary* m_library = nullptr;
    std::atomic<RadarStatusFunction> m_statusCallback{nullptr};
    std::atomic<MapView*> m_view{nullptr};
    // Stop and ShowRadar decide under it, so that a picture switched on is never left on after a Stop.
    std::mutex m_shownLock;
    std::vector<std::string> m_sourceNames{"RADAR"};   // main thread
    RadarAdjustments m_adjustments;
    double m_headingCorrectionRad = 0;
    std::int16_t m_headingCorrectionSteps = 0;
    double m_rangeCorrectionNm = 0;
    std::atomic<std::uint64_t> m_radarPosition{0};   // longitude in the high half, latitude in the low one

    // Echo store.
    mutable std::mutex m_echoLock;
    std::unique_ptr<EchoStore> m_echoes;      // guarded by m_echoLock
    std::uint32_t m_lastSweepAngle = 0;        // guarded by m_echoLock
    bool m_firstWrapSeen = false;              // guarded by m_echoLock
    std::atomic<double> m_lastTurnTime{0.0};

    // Echo colours: the echo colour and the opacity factor are set on the main thread before imageLock is
    // taken; the rest is guarded by imageLock.
    std::atomic<std::uint32_t> m_echoColour{0x0000EB00};   // (0, 235, 0)
    std::atomic<float> m_opacity{1.0f};
    std::atomic<bool> m_highlight{false};
    std::atomic<bool> m_useColourFile{false};
    std::atomic<std::uint32_t> m_compositionColour{0x0000EB00};
    std::atomic<std::uint8_t> m_lowThreshold{134};
    std::atomic<std::uint8_t> m_highThreshold{246};
    float m_opacityCopy = 1.0f;                // imageLock
    std::array<std::unique_ptr<BlendTable>, 3> m_blend;   // imageLock

    // Pictures and render state (imageLock).
    QImage m_underRadar;
    QImage m_finishedChart;
    QImage m_radarPicture;
    int m_width = 0;
    int m_height = 0;
    bool m_underCapturedForPass = false;
    std::vector<std::uint8_t> m_intensity;
    std::vector<double> m_distances;
    std::unique_ptr<EchoStore> m_renderCopy;
    std::uint16_t m_lastRangeSamples = 0xFFFF;
    std::array<double, 3> m_scales{0, 0, 0};
    std::int32_t m_baseWidth = 1;
    std::atomic<bool> m_chartRedrawn{false};

    std::vector<double> m_sin;
    std::vector<double> m_cos;

    std::unique_ptr<RadarThread> m_radarThread;
    std::unique_ptr<RadarDrawThread> m_drawThread;
    // The drawing thread as the other threads see it (they wake it): set before the radar can deliver.
    std::atomic<RadarDrawThread*> m_drawThreadSeen{nullptr};
    // Work the connection thread hands to the main thread dies with this object.
    std::unique_ptr<QObject> m_mainThreadContext;
};

// The echo callback registered with the radar library: passes the sweep to the program's radar overlay
// manager while it exists.
std::int32_t RadarEchoCallback(std::int32_t, std::int16_t, const std::uint8_t* samples, std::uint16_t sampleCount,
                               std::uint16_t rangeSamples, std::uint16_t rangeCode, std::uint16_t angle, std::uint16_t angleOffset,
                               std::int32_t);
std::int32_t RadarCommandCallback(std::int32_t, std::int32_t value);
void RadarCycleCallback();

// The program's manager, when the instance slot holds one (null otherwise).
[[nodiscard]] RadarManager3* RadarManager3Instance();

// Saturation filter of the intensity image (in place, increasing index): a pixel with more than 4 of the 9
// pixels of its 3 x 3 neighbourhood (itself included) at 255 becomes 255.
void SaturationFilter(std::uint8_t* image, int width, int height);

// The chart drawn above the radar layer: every pixel of the finished chart that differs in colour (low 24 bits)
// from the chart under the radar layer is marked by a clear fourth byte, the others get 0xFF there. Done once
// per captured chart, so that the composition of each render reads one picture.
void MarkChartAboveRadar(const QImage& underRadar, QImage& finishedChart);
// Composition of the radar picture (pictures 32-bit of one size, intensity one byte per pixel in their order):
// a marked pixel of the chart (drawn above the radar layer) as it is; every other through the blend tables at
// the pixel's level, or the pure composition colour (red in the low byte) for levels at or above the high
// threshold at full opacity. The fourth byte of every pixel becomes 0xFF.
void ComposeRadarPicture(const QImage& markedChart, const std::uint8_t* intensity, const std::array<const BlendTable*, 3>& tables,
                         float opacity, std::uint8_t highThreshold, std::uint32_t compositionColour, QImage& radarPicture);

}  // namespace orveld::targets
