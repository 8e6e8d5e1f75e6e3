// MapView: construction, Init, UnInit, identity, logging and update brackets.
#include "chartprogram/chartview/MapView.h"

#include <cmath>
#include <ctime>

#include "chartprogram/chartview/ChartLog.h"
#include "chartprogram/chartview/GeoDrawSink.h"
#include "chartprogram/chartview/MapBGDrawThread.h"
#include "chartprogram/chartview/MapManager.h"
#include "platform/chartengine/EngineFactory.h"

namespace orveld {

using chartengine::EngineFactory;

namespace {
// Returns the one pointer by reference, so that MainChartView reads and SetMainChartView assigns
// the same variable. The slot does not own the view and no lock guards it.
MapView*& mainChartViewSlot()
{
    static MapView* view = nullptr;
    return view;
}

// Density of a screen 323.8 mm wide: MulDiv(width, 10000, 3238).
std::int32_t defaultPixelsPerMetre(std::int32_t screenWidth)
{
    // A width of 1920 gives 19200000 / 3238 = 5929.59, rounded to 5930 pixels per metre. Working
    // in double keeps width * 10000 clear of 32-bit overflow.
    return static_cast<std::int32_t>(std::llround(static_cast<double>(screenWidth) * 10000.0 / 3238.0));
}
}  // namespace

MapView* MainChartView() { return mainChartViewSlot(); }

std::optional<GeoPoint> MainChartCentre()
{
    const MapView* view = MainChartView();
    if (view == nullptr) return std::nullopt;
    double scale = 0, rotation = 0;
    std::int32_t lon = 0, lat = 0;
    std::uint32_t dataScale = 0;
    view->GetViewState(&scale, &lon, &lat, &rotation, &dataScale);
    return GeoPoint{lon, lat};
}

QSize MapView::ScreenSize() const
{
    // Each cached value is read once, so the size tested is the size returned. The caches hold 0
    // until Init fills them, which leads to the fixed size below.
    const std::int32_t w = screenWidthCache, h = screenHeightCache;
    if (w > 0 && h > 0) return {w, h};
    return {1920, 1080};
}

std::unique_lock<std::recursive_mutex> MapView::LockPicture() const
{
    // Before Init has made the mutex and after UnInit has freed it, the caller gets a lock that
    // owns nothing and carries on unguarded. A lock that does own the mutex must be gone before
    // UnInit frees it.
    if (!pictureLock) return {};
    return std::unique_lock<std::recursive_mutex>(*pictureLock);
}

std::string MapView::PresentationName() const
{
    const auto lock = LockPicture();
    return presentationName;
}

void MapView::SetPresentationName(const std::string& name)
{
    const auto lock = LockPicture();
    presentationName = name;
}

com::ComPtr<chartengine::GeoInfo> MapView::FrontInfo() const
{
    // The result is copied before the lock is released, so the caller has its own pointer when the
    // drawing thread exchanges the pictures.
    const auto lock = LockPicture();
    return front.info;
}
void SetMainChartView(MapView* view) { mainChartViewSlot() = view; }

const TMapViewInitialValues& DefaultInitialValues()
{
    static const TMapViewInitialValues values;
    return values;
}

MapView::MapView(MapViewNotify notifyCallback) : notify(notifyCallback)
{
    aioLayerManager = CreateAioLayerManager();
    ClearClassOverrides(classOverrides);
    // OLE dates count days, with the time of day as the fraction, so floor leaves the bare day:
    // 45000.6 becomes 45000, and the filter then runs from 44916 to 45000.
    const double today = std::floor(com::unixSecondsToOleDate(static_cast<std::int64_t>(std::time(nullptr))));
    filterDateFrom = today - 84.0;
    filterDateTo = today;
    backgroundColours = {chartengine::makeColorRef(171, 192, 177), chartengine::makeColorRef(136, 152, 139),
                         chartengine::makeColorRef(149, 166, 153), chartengine::makeColorRef(56, 61, 55),
                         chartengine::makeColorRef(0, 0, 0)};
}

MapView::~MapView()
{
    // UnInit logs through the notification callback, so the callback still receives this view
    // during destruction. The main-view slot is cleared only afterwards, and only if it points
    // here, so destroying another view leaves it alone.
    UnInit();
    if (MainChartView() == this) SetMainChartView(nullptr);
}

void MapView::Log(std::int32_t detail, std::string_view text)
{
    // A string_view need not end in a null character, so a copy supplies the C string. The copy
    // dies on return: a callback that wants to keep the text must copy it.
    const std::string line(text);
    if (notify) notify(kNotifyLog, detail, this, 0, line.c_str());
    OutputDebugLine(line);
}

int MapView::Init(ChartWindow* chartWindow, std::int32_t id, const TMapViewInitialValues* geometry)
{
    Log(0, "<MapView::Init> Starting");
    // Identity and window are stored before the test below, so a repeated Init changes both, while
    // the existing projections and locks stay and geometry is ignored.
    viewId = id;
    window = chartWindow;
    if (initialised == 1) {
        Log(0, "<MapView::Init> Already Initialized, completed");
        return 1;
    }
    struct Creation {
        const char* failure;
        std::function<bool()> make;
    };
    // Each entry assigns its member and reports whether the pointer is set. The loop stops at the
    // first failure, logs that entry's text and lets UnInit release what the earlier entries made.
    const Creation creations[] = {
        {"<MapView::Init> Exception (GeoCanvas.GeoProjection), starting UnInit",
         [this] { return static_cast<bool>(canvasProjection = EngineFactory::CreateProjection()); }},
        {"<MapView::Init> Exception (GeoProjection), starting UnInit",
         [this] { return static_cast<bool>(projection = EngineFactory::CreateProjection()); }},
        {"<MapView::Init> Exception (GeoProjection2), starting UnInit",
         [this] { return static_cast<bool>(projection2 = EngineFactory::CreateProjection()); }},
        {"<MapView::Init> Exception (Canvas.MapViewport), starting UnInit",
         [this] { return static_cast<bool>(canvasViewport = EngineFactory::CreateViewport()); }},
        {"<MapView::Init> Exception (MapViewport), starting UnInit",
         [this] { return static_cast<bool>(viewport = EngineFactory::CreateViewport()); }},
    };
    for (const Creation& c : creations) {
        if (!c.make()) {
            Log(0, c.failure);
            UnInit();
            return 0;
        }
    }
    try {
        const TMapViewInitialValues& defaults = DefaultInitialValues();
        PutProjectionState(defaults);
        PutViewSettings(defaults.settings);
        // The engine refuses a projection without pixel density: only an accepted state is read back.
        if (canvasProjection->IsValid()) static_cast<chartengine::TGeoProjectionInit&>(*this) = canvasProjection->GetInit();
        const QSize screen = window ? window->ScreenSize() : QSize(defaults.resolutionX, defaults.resolutionY);
        screenWidthCache = screen.width();
        screenHeightCache = screen.height();
        const std::int32_t screenWidth = window ? screen.width() : defaults.resolutionX;
        std::int32_t ppm = defaultPixelsPerMetre(screenWidth > 0 ? screenWidth : defaults.resolutionX);
        if (geometry) {
            // A measured geometry replaces the estimate only when it gives a positive density; an
            // unusable one yields 0 and the estimate stands. A 24-inch 16:9 screen 1920 pixels
            // wide measures about 0.5313 m across, hence 3613.
            const std::int32_t p = PixelsPerMetre(geometry->screenDiagonal, geometry->aspectWidth, geometry->aspectHeight,
                                                  geometry->resolutionX);
            if (p > 0) ppm = p;
        }
        ppmX = ppm;
        ppmY = ppm;
        // The canvas follows the view's state from the start, so that conversions work before the first picture.
        ApplyViewLimits(true);
        CreateViewFilters();
        // The calls above ran without these locks, so LockPicture handed them an empty one.
        // Creating the locks inside the try block lets a failed allocation end in UnInit too.
        pictureLock = std::make_unique<std::recursive_mutex>();
        overlayLock = std::make_unique<std::recursive_mutex>();
        catalogueLock = std::make_unique<std::recursive_mutex>();
        radarLock = std::make_unique<std::recursive_mutex>();
        routeQueueLock = std::make_unique<std::recursive_mutex>();
        dangerListLock = std::make_unique<std::recursive_mutex>();
        routeResultLock = std::make_unique<std::recursive_mutex>();
        dangerObjectsLock = std::make_unique<std::recursive_mutex>();
        AttachAIOLayers();
    } catch (...) {
        Log(0, "<MapView::Init> Exception (other), starting UnInit");
        UnInit();
        return 0;
    }
    aioShown = false;
    // Set last, so Usable and Redraw refuse the view until everything above exists. They also need
    // ready, which Init does not set.
    initialised = 1;
    Log(0, "<MapView::Init> Completed successfully");
    return 1;
}

void MapView::UnInit()
{
    Log(0, "<MapView::UnInit> Starting");
    compose = QImage();
    {
        // The drawing thread has not been stopped yet at this point, so the palette is released
        // under pictureLock.
        const auto lock = LockPicture();
        palette.reset();
    }
    (void)StopBackgroundDraw();
    // The workers are stopped before the databases, lists and locks they use are taken away below.
    dangerSearch.Stop();
    routeCheck.Stop();
    databases.clear();
    symbolisations.clear();
    // UnInit also runs after a failed Init and again from the destructor, so the mutex may be
    // missing. The guard's scope ends here because a mutex must not be destroyed while held.
    if (dangerObjectsLock) {
        std::lock_guard lock(*dangerObjectsLock);
        dangerObjects.clear();
    } else {
        dangerObjects.clear();
    }
    routeLegs.clear();
    {
        // filterLock is a plain member that lives as long as the view, so it needs no null test.
        std::lock_guard lock(filterLock);
        drawCatalogue.reset();
    }
    properties.Clear();
    drawProperties.Clear();
    chartCatalogue.reset();
    lightsFilter.reset();
    filter3D.reset();
    scaleLevels.clear();
    canvasViewport.reset();
    canvasProjection.reset();
    foreground.player.reset();
    symbolisation.reset();
    baseSymbolisation.reset();
    projection.reset();
    projection2.reset();
    viewport.reset();
    presentation.reset();
    // The locks go after their last use above. Resetting an empty pointer does nothing, which is
    // what lets UnInit be repeated.
    dangerObjectsLock.reset();
    pictureLock.reset();
    overlayLock.reset();
    catalogueLock.reset();
    radarLock.reset();
    dangerListLock.reset();
    routeQueueLock.reset();
    routeResultLock.reset();
    initialised = 0;
    Log(0, "<MapView::UnInit> Completed");
}

com::HRESULT MapView::QueryInterface(const com::Guid& iid, void** out)
{
    if (!out) return com::E_POINTER;
    // Both identifiers yield the same pointer. The cast matters because the filter is the second
    // base class, whose address can differ from that of the view, and a void pointer could not
    // correct it later.
    if (iid == IID_IUnknown || iid == IID_IGeoDatabaseQueryFilter) {
        *out = static_cast<chartengine::IGeoDatabaseQueryFilter*>(this);
        AddRef();
        return com::S_OK;
    }
    *out = nullptr;
    return com::E_NOINTERFACE;
}

std::uint32_t MapView::AddRef() { return ++refCount; }

// The count starts at 0, so the owner's hold on the view is not counted, and reaching 0 again
// deletes nothing.
std::uint32_t MapView::Release() { return --refCount; }

int MapView::BeginUpdate()
{
    ++updateCount;
    return 0;
}

// Closes one bracket level and decides whether the change leads to a redraw. With two nested
// brackets the count goes 1, 2, 1, 0: both ends mark the front picture dirty, but only the last
// wakes the drawing thread.
int MapView::EndUpdate(bool noRedraw)
{
    if (updateCount == 0) return 1;
    --updateCount;
    // The level is already closed here, so the count stays balanced on every early return. An
    // outermost end with noRedraw wakes nobody, even if an inner end marked the picture dirty.
    if (noRedraw) return 0;
    if (manager && manager->suspendReason == 3) return 0;
    // Reason 3 holds back every redraw, reason 2 only while a valid own ship is visible in this
    // view. Once it is not, the redraw goes ahead, and view 27 also changes the reason to 1 for
    // the views sharing the manager.
    if (manager && manager->suspendReason == 2) {
        if (ownShipValid && IsGeoPointVisible(ownShipPosition)) return 0;
        if (viewId == 27) manager->suspendReason = 1;
    }
    // Counted for inner brackets as well, so a drawing pass that compares the count before and
    // after can tell that its state is out of date.
    ++redrawRequests;
    {
        // The drawing thread swaps and tests the front picture under pictureLock; nothing else is held here.
        const auto lock = LockPicture();
        front.state |= Scene::kDirty;
    }
    if (updateCount != 0) return 0;
    filterCount = 0;
    // Both radar flags are set before the wake below, so the woken drawing thread finds them in
    // place.
    if (viewId == 27)
        if (RadarOverlayManager* radar = RadarManager3()) {
            radar->reRenderRequested = true;
            radar->skipNextRedraw = true;
        }
    if (wakeEvent) wakeEvent->set();
    return 0;
}

void MapView::Redraw()
{
    // EndUpdate does not test these fields itself, so the check belongs here. Called inside an
    // open bracket, Redraw only marks the picture, and the wake is left to the outermost end.
    if (!initialised || !ready) return;
    BeginUpdate();
    EndUpdate(false);
}

}  // namespace orveld
