// Narrow interfaces through which the chart manager and the chart views reach the subsystems that are
// built after them: the radar overlay manager, the colour calibrator and the object-class descriptions of
// the presentation settings, the chart catalogue, the manual-update window, the weather overlay, the information overlay (AIO) and the
// C-Routes route engine. Each is held in a process-wide slot that is empty until its subsystem installs an
// implementation (quarn3 leaves them empty for now); the chart code tests the slot before every call, as
// the views test their global pointers. Tests install fakes and clear them with
// resetChartInterfacesForTesting().
//
// Ownership: the slots hold plain pointers to objects owned by their subsystem, except the route engine,
// which MapManager creates through the installed factory and deletes (see CRoutesManagerInstance()).
//
// Thread safety: slots are set and cleared on the main thread while no chart code calls them; the radar
// manager's flags are atomics and its image lock guards its pictures against the drawing threads.
//
// Example:
//   struct FakeRadar : orveld::RadarOverlayManager { ... };
//   FakeRadar radar;  orveld::SetRadarManager3(&radar);
//   view.EndUpdate(false);   // sets radar.reRenderRequested for the main view
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chartprogram/common/ClassOverrideTable.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"
#include "platform/weather/WeatherInterfaces.h"

class QImage;
class QPainter;
class QRect;

namespace orveld::chartengine {
class ChartDatabase;
class GeoInfo;
class GeoProjection;
class GeoViewport;
class Presentation;
}  // namespace orveld::chartengine

namespace orveld {

// --- Radar overlay (RadarManager3) -------------------------------------------------------------------------
class RadarOverlayManager {
public:
    virtual ~RadarOverlayManager() = default;
    // Set by the main view at the end of its outermost update bracket and by CaptureBackground; cleared by
    // RenderImage.
    std::atomic<bool> reRenderRequested{false};
    // Set by the main view at the end of its outermost update bracket; the next radar turn clears it
    // instead of redrawing the chart view.
    std::atomic<bool> skipNextRedraw{false};
    // Guards the manager's background and image; a view takes it around painting while its radar overlay is on.
    std::recursive_mutex imageLock;

    // Copies a newly presented chart picture (the chart after all layers) and wakes the radar draw thread.
    virtual void CaptureBackground(const QImage& picture) {}
    // At the chart draw event of the radar layer: captures the chart drawn so far (the painter's picture).
    virtual void PaintOverlay(QPainter* painter) {}
    // Renders the echoes in the projection of the given chart picture and composes them into it (called
    // under the view's radarLock); true when the render ran to the end.
    virtual bool RenderImage(QImage& picture) { return false; }
    // Rebuilds the echo colours from the attached view's colour table (tokens 33 and 34).
    virtual void ApplyEchoColour() {}
};
[[nodiscard]] RadarOverlayManager* RadarManager3();
void SetRadarManager3(RadarOverlayManager* manager);

// --- Colour calibrator and object-class descriptions (presentation settings) -------------------------------
// One calibrated colour: its colour-token index (-1 for entries without a token) and the colour (COLORREF).
struct tagCALCOLOR {
    std::int32_t index = -1;
    std::uint32_t colour = 0;
    friend bool operator==(const tagCALCOLOR&, const tagCALCOLOR&) = default;
};

class ColourCalibrator {
public:
    virtual ~ColourCalibrator() = default;
    // Palette kind 0 day, 1 dusk, 2 night (3 is taken as 1, 4 as 2); out is emptied first. Negative on failure.
    virtual int GetCalibratedTable(int paletteKind, std::vector<tagCALCOLOR>& out, int int1Flag) = 0;
    // Writes the calibrated palette file (one section per presentation) that ReadPaletteFile reads; flag 0 for
    // the standard palette file, 1 for the product palette file. May throw; callers ignore its exceptions.
    virtual void WriteCalibratedPalettes(const std::string& paletteFile, const std::string& colourFolder,
                                         const std::vector<const chartengine::Presentation*>& presentations, int flag) = 0;
};
[[nodiscard]] ColourCalibrator* ChartColourCalibrator();
void SetChartColourCalibrator(ColourCalibrator* calibrator);
// Through the installed calibrator: without one the table is emptied and the result is -1.
int GetCalibratedTable(int paletteKind, std::vector<tagCALCOLOR>& out, int int1Flag);
// Through the installed calibrator: nothing without one.
void WriteCalibratedPalettes(const std::string& paletteFile, const std::string& colourFolder,
                             const std::vector<const chartengine::Presentation*>& presentations, int flag);

class ClassDescriptions {
public:
    virtual ~ClassDescriptions() = default;
    // The English description of an S-57 object class; "Antigrounding failure" for 27270.
    [[nodiscard]] virtual std::string ObjectClassDescription(int classCode) const = 0;
};
[[nodiscard]] ClassDescriptions* ChartClassDescriptions();
void SetChartClassDescriptions(ClassDescriptions* descriptions);
// Through the installed descriptions; "" without them.
[[nodiscard]] std::string ObjectClassDescription(int classCode);

// --- Chart catalogue (CXChartCatalogue) --------------------------------------------------------------------
class ChartCatalogueObject {
public:
    virtual ~ChartCatalogueObject() = default;
    // Draws the outlines of the catalogue's charts that fall in the rectangle (picture pixels) with the
    // projection and viewport of the picture; three colours (COLORREF). E_FAIL without a projection.
    virtual com::HRESULT Draw(QPainter* painter, const chartengine::GeoProjection* projection,
                              const chartengine::GeoViewport* viewport, int left, int top, int right, int bottom,
                              std::uint32_t colour1, std::uint32_t colour2, std::uint32_t colour3) = 0;
    // An area of the picture (device pixels) that later drawings write no name over: the north arrow the view
    // draws after the outlines. An empty one frees the whole picture.
    virtual void KeepNamesOff(const QRect& area) {}
};
using ChartCatalogueFactory = std::function<std::shared_ptr<ChartCatalogueObject>()>;
void SetChartCatalogueFactory(ChartCatalogueFactory factory);
// A new catalogue object; null while no catalogue subsystem is installed.
[[nodiscard]] std::shared_ptr<ChartCatalogueObject> CreateChartCatalogue();

// --- Manual-update window (ManualUpdateManager) ----------------------------------------------------------------
class ManualUpdateWindow {
public:
    virtual ~ManualUpdateWindow() = default;
    // Stores the identifier as the current data set and selects the database's entry in the window's list.
    virtual void SelectDataSet(const std::string& databaseName, const std::array<std::uint8_t, 16>& identifier) = 0;
};
// Null while the manual-update window does not exist.
[[nodiscard]] ManualUpdateWindow* ManualUpdateManager();
void SetManualUpdateManager(ManualUpdateWindow* window);

// --- Weather overlay (WeatherManager2) ---------------------------------------------------------------------
// The drawing-property block of one weather drawing (display time, classes by type, alarm expression).
using WeatherDrawProperties = weather::DrawPropertyBlock;
class WeatherOverlayManager {
public:
    virtual ~WeatherOverlayManager() = default;
    [[nodiscard]] virtual bool Initialised() const = 0;
    [[nodiscard]] virtual bool IsOverlayVisible() const = 0;
    [[nodiscard]] virtual bool IsDrawingSuspended() const = 0;
    // E_FAIL for a null out pointer or without drawing component; else the weather topic.
    virtual com::HRESULT GetTopicId(com::Guid* out) const = 0;
    // The weather drawing layer (shared), null when not initialised.
    [[nodiscard]] virtual std::shared_ptr<weather::WeatherDrawLayer> GetDrawInterface() const = 0;
    virtual com::HRESULT BuildDrawProperties() = 0;
    // A copy of the block the last BuildDrawProperties made (any thread).
    [[nodiscard]] virtual WeatherDrawProperties GetDrawProperties() const = 0;
    // Path of the loaded weather file ("" when none); the weather download refuses to delete it.
    [[nodiscard]] virtual std::string LoadedWeatherFile() const = 0;
};
[[nodiscard]] WeatherOverlayManager* WeatherOverlayInstance();
void SetWeatherOverlayInstance(WeatherOverlayManager* manager);

// --- Information overlay (AIO layer manager of a view) -----------------------------------------------------
// A notice's identifier (two 32-bit values; (-1, 0) none) and a list of rendered notices.
struct AioFeatureId {
    std::int32_t id1 = -1;
    std::int32_t id2 = 0;
    friend bool operator==(const AioFeatureId&, const AioFeatureId&) = default;
};
using AioFeatures = std::vector<AioFeatureId>;
// The per-cell verification data of the chart import, owned by the import (opaque here).
struct S57_VerifyData;
using AioVerifyData = std::map<std::string, std::shared_ptr<const S57_VerifyData>>;

// The view's drawing record as the overlay reads it in a pass (never changed by it): the picture's painter,
// the canvas rectangle in logical coordinates (centred, y up), the pass's projection and viewport and
// what the pass drew (databases, cells, coverage).
struct AioDrawContext {
    QPainter* dc = nullptr;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    const chartengine::GeoProjection* projection = nullptr;
    const chartengine::GeoViewport* viewport = nullptr;
    chartengine::GeoInfo* info = nullptr;
    // The chart palette type the pass draws with (the view's, taken at the pass's start): the overlay's colours
    // follow the picture's, whatever the main thread switches meanwhile.
    std::int32_t paletteType = 0;
};

class AioLayerRenderer {
public:
    virtual ~AioLayerRenderer() = default;
    // Draws the layer into the picture of dc (the draw event's painter) with the view's drawing record.
    virtual com::HRESULT Render(const AioDrawContext* canvas, QPainter* dc) = 0;
    // Seven display switches used by the next rendering.
    virtual int SetDisplaySwitches(const std::array<std::uint8_t, 7>& switches) = 0;
    virtual int SelectFeature(std::int32_t id1, std::int32_t id2) = 0;
    virtual int ClearSelection() = 0;
    // Every feature the last rendering drew, in its order; negative when the list cannot be had.
    virtual com::HRESULT GetRenderedFeatures(AioFeatures& out) { out.clear(); return com::E_FAIL; }
    // The rendered features whose drawn path contains the logical point (x, y: centred frame, y up).
    virtual com::HRESULT HitTest(std::int32_t x, std::int32_t y, AioFeatures& out) { out.clear(); return com::E_FAIL; }
    // Empties out, then lists the AIO store's cells into it (name, update text, edition, update); 0 with
    // nothing listed when there is no store; negative when the overlay's manager or workspace fails.
    virtual com::HRESULT GetDatasetCatalogEntries(AioVerifyData& out) { out.clear(); return com::E_FAIL; }
};
class AioLayerManager {
public:
    virtual ~AioLayerManager() = default;
    // Makes the area and text renderers: 0 when the AIO workspace opened; 0x80000011 when it did not, with
    // both renderers still handed out; another negative code when they could not be made.
    virtual com::HRESULT CreateRenderers(std::shared_ptr<AioLayerRenderer>& area, std::shared_ptr<AioLayerRenderer>& text) = 0;
};
using AioLayerManagerFactory = std::function<std::shared_ptr<AioLayerManager>()>;
void SetAioLayerManagerFactory(AioLayerManagerFactory factory);
// The layer manager a new view holds; null while the information overlay is absent.
[[nodiscard]] std::shared_ptr<AioLayerManager> CreateAioLayerManager();

// --- C-Routes route engine (CRoutesManager) ----------------------------------------------------------------
class RouteEngineClient {
public:
    virtual ~RouteEngineClient() = default;
    // Key "use_database" of section "Config" of "CRoutes.ini"; "" when missing.
    [[nodiscard]] virtual std::string ReadDatabaseSetting() const = 0;
    // Creates and configures the route engine over the database (0, or a COM failure); may throw
    // (callers catch).
    virtual com::HRESULT Initialize(chartengine::ChartDatabase* database) = 0;
    // Releases the engine; harmless when already shut down.
    virtual void Shutdown() = 0;
};
using RouteEngineFactory = std::function<std::unique_ptr<RouteEngineClient>()>;
void SetCRoutesManagerFactory(RouteEngineFactory factory);
// The single instance; null when none exists.
[[nodiscard]] RouteEngineClient* CRoutesManagerInstance();
// Creates the instance through the factory when none exists (nothing without a factory).
void CreateCRoutesManagerIfAbsent();
// Deletes the instance, whoever created it, and clears the slot.
void DeleteCRoutesManager();
// CRoutesManager::ReadDatabaseSetting through the instance; "" without one.
[[nodiscard]] std::string CRoutesReadDatabaseSetting();

// Empties every slot and factory.
void resetChartInterfacesForTesting();

}  // namespace orveld
