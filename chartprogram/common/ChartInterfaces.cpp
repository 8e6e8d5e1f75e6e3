/*
 * Links the chart code to its subsystems through one Slots record that the getters, setters and
 * forwarding functions share. The forwarding and creating functions test their slot first and fall
 * back to an empty result or to doing nothing. The catalogue and AIO factories run on each request
 * and hand the object to the caller, while the route engine is made once and kept here until it is
 * deleted.
 */
#include "chartprogram/common/ChartInterfaces.h"

#include <atomic>
#include <utility>

namespace orveld {

namespace {
struct Slots {
    // Read by the views' drawing threads (a picture handed to the radar) while the main thread installs it.
    std::atomic<RadarOverlayManager*> radar{nullptr};
    ColourCalibrator* calibrator = nullptr;
    ClassDescriptions* descriptions = nullptr;
    ChartCatalogueFactory catalogue;
    ManualUpdateWindow* manualUpdate = nullptr;
    // Read by the main view's drawing thread while the main thread installs the manager at start-up.
    std::atomic<WeatherOverlayManager*> weather{nullptr};
    AioLayerManagerFactory aio;
    RouteEngineFactory routeFactory;
    std::unique_ptr<RouteEngineClient> route;
};
Slots& slots()
{
    // A function-local static is built on first use, so a setter run from another file's static
    // initialiser still finds it ready.
    static Slots s;
    return s;
}
}  // namespace

RadarOverlayManager* RadarManager3() { return slots().radar; }
void SetRadarManager3(RadarOverlayManager* manager) { slots().radar = manager; }

ColourCalibrator* ChartColourCalibrator() { return slots().calibrator; }
void SetChartColourCalibrator(ColourCalibrator* calibrator) { slots().calibrator = calibrator; }

int GetCalibratedTable(int paletteKind, std::vector<tagCALCOLOR>& out, int int1Flag)
{
    if (ColourCalibrator* c = slots().calibrator) return c->GetCalibratedTable(paletteKind, out, int1Flag);
    // Emptying the table keeps colours from an earlier call from passing as a result.
    out.clear();
    return -1;
}

void WriteCalibratedPalettes(const std::string& paletteFile, const std::string& colourFolder,
                             const std::vector<const chartengine::Presentation*>& presentations, int flag)
{
    if (ColourCalibrator* c = slots().calibrator) c->WriteCalibratedPalettes(paletteFile, colourFolder, presentations, flag);
}

ClassDescriptions* ChartClassDescriptions() { return slots().descriptions; }
void SetChartClassDescriptions(ClassDescriptions* descriptions) { slots().descriptions = descriptions; }
std::string ObjectClassDescription(int classCode)
{
    const ClassDescriptions* d = slots().descriptions;
    return d ? d->ObjectClassDescription(classCode) : std::string();
}

void SetChartCatalogueFactory(ChartCatalogueFactory factory) { slots().catalogue = std::move(factory); }
std::shared_ptr<ChartCatalogueObject> CreateChartCatalogue()
{
    // Calling an empty std::function throws std::bad_function_call, hence the test before the
    // call.
    return slots().catalogue ? slots().catalogue() : nullptr;
}

ManualUpdateWindow* ManualUpdateManager() { return slots().manualUpdate; }
void SetManualUpdateManager(ManualUpdateWindow* window) { slots().manualUpdate = window; }

WeatherOverlayManager* WeatherOverlayInstance() { return slots().weather.load(); }
void SetWeatherOverlayInstance(WeatherOverlayManager* manager) { slots().weather.store(manager); }

void SetAioLayerManagerFactory(AioLayerManagerFactory factory) { slots().aio = std::move(factory); }
std::shared_ptr<AioLayerManager> CreateAioLayerManager() { return slots().aio ? slots().aio() : nullptr; }

void SetCRoutesManagerFactory(RouteEngineFactory factory) { slots().routeFactory = std::move(factory); }
RouteEngineClient* CRoutesManagerInstance() { return slots().route.get(); }
void CreateCRoutesManagerIfAbsent()
{
    // An existing engine stays, even if the factory has been replaced since. A factory that
    // returns null leaves the slot empty, so a later call tries again.
    if (!slots().route && slots().routeFactory) slots().route = slots().routeFactory();
}
// Destroys the engine, so pointers obtained earlier from CRoutesManagerInstance() must not be used
// afterwards.
void DeleteCRoutesManager() { slots().route.reset(); }
std::string CRoutesReadDatabaseSetting()
{
    const RouteEngineClient* r = slots().route.get();
    return r ? r->ReadDatabaseSetting() : std::string();
}

void resetChartInterfacesForTesting()
{
    Slots& s = slots();
    // The route engine is the one object owned here and is destroyed; the plain pointers are
    // merely dropped.
    s.route.reset();
    s.radar = nullptr;
    s.calibrator = nullptr;
    s.descriptions = nullptr;
    s.catalogue = nullptr;
    s.manualUpdate = nullptr;
    s.weather.store(nullptr);
    s.aio = nullptr;
    s.routeFactory = nullptr;
}

}  // namespace orveld
