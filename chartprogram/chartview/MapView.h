// MapView: one chart view — the main chart window (view id 27), the overview (28) or the third window (29).
// A view owns what it needs to draw charts for one ChartWindow: its own projections and viewports, three
// pictures (Scene), two worker records (CThreadData), the danger and route-check result lists, eight locks,
// two engine view-property tables and the information-overlay layer manager. The main window constructs it
// with its notification callback, calls Init with the window and the id, and hands it to
// MapManager::AddView, which attaches the manager's presentation library, databases, presentations, palette
// and display category and puts the initial state (the view is then "ready").
//
// Conventions: a view operation returns 1 (S_FALSE) and does nothing while the view is not initialised or
// not ready; setters that need an attached view return a bool. Integer results are COM-style (0 success,
// negative failure). Positions are engine units (GeoPoint: x longitude, y latitude); window points have their
// origin at the top-left corner of the client area; device points are relative to the window centre, y up.
// Every change is made inside an update bracket (BeginUpdate/EndUpdate); the end of the outermost bracket
// marks the shown picture stale and wakes the drawing thread.
//
// Notification callback (code, value, view, 0, text): 1/1 a new picture; 3/detail 0..2 a log line (the same
// text also goes to the debugger output); 4 danger-search results ready; 5 route-check results ready.
//
// Locks (recursive, created by Init, freed by UnInit) and the order in which they may be nested:
//   radarLock -> the radar overlay manager's image lock -> pictureLock -> dangerObjectsLock.
// overlayLock (data-limit pass), catalogueLock (scale-boundary pass), dangerListLock (dangerResults),
// routeQueueLock (routeLegs) and routeResultLock (routeResults1/2) are never held while another view lock is
// taken. Copying danger objects between two views takes the source's dangerObjectsLock and then this view's,
// never both at once. canvasLock, filterLock and ownShipLock are leaves. The object filter runs inside the
// engine's walks, under a database's own lock, and takes only filterLock; painters call the database while they
// hold pictureLock and dangerObjectsLock.
//
// Thread safety: the main thread constructs, initialises and steers the view; the drawing thread and the
// workers read the state fields without a lock (the pictures' Matches test catches a change) and use the
// lists under the locks above. Flags shared with them are atomics.
//
// Drawing: the background drawing thread (MapBGDrawThread, BK_Execute) renders the chart for the current state
// into the back picture (BackgroundDraw) and presents it as the front picture; Paint copies the front picture
// with the danger and highlight overlays into the caller's painter. Pictures are QImages; the view draws in
// the centred frame (origin at the window centre, y up) through one painter transform, the engine's Player in
// pixels. State the drawing thread reads and the main thread changes (databases, presentations, palette,
// colour map, property table) is changed under pictureLock, and a pass takes its copies under it.
//
// Anti-grounding: the danger search (DangerSearchThread, on the overview in the program) and the route check
// (RouteCheckThread, on the main view) run on workers of their own. They never open update brackets: a
// worker that wants the view redrawn sets workerRedrawRequested and notifies, and the main thread serves the
// request (ServeWorkerRedraw). The danger search reads one own-ship snapshot per pass (SetOwnShip writes it
// under ownShipLock) and swaps its finished lists into dangerResults under dangerListLock, so a main thread
// taking the lists never waits for an engine query.
//
// Example:
//   MapView view(&notify);
//   if (view.Init(&window, 27) && manager.AddView(&view, &initialValues)) {
//       view.SetScale(50000.0, 0);
//       int x = 0, y = 0;
//       view.GeoToScreen(pos.y, pos.x, &x, &y);
//   }
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <functional>

#include <QtCore/QPoint>
#include <QtGui/QImage>

#include "chartprogram/chartview/ChartWindow.h"
#include "chartprogram/chartview/MapRecords.h"
#include "chartprogram/chartview/MapViewCells.h"
#include "chartprogram/chartview/MapViewLights.h"
#include "chartprogram/chartview/MapViewQueries.h"
#include "chartprogram/chartview/MapViewRecords.h"
#include "chartprogram/chartview/ScreenTransform.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/common/ClassOverrideTable.h"
#include "chartprogram/common/DangerRecords.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/com/Guid.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"
#include "platform/geodesy/GeoPoint.h"

class QPainter;

namespace orveld {

class GeoDrawSink;
class MapBGDrawThread;
class MapManager;
class MapView;

using MapViewNotify = std::int32_t (*)(std::int32_t code, std::int32_t value, MapView* view, std::int32_t extra,
                                       const char* text);

// Interface identifiers the view answers.
inline const com::Guid IID_IUnknown = *com::Guid::parse("{00000000-0000-0000-C000-000000000046}");
inline const com::Guid IID_IGeoDatabaseQueryFilter = *com::Guid::parse("{253F1311-4BA6-11D1-D0D3-D1C82DCCDDCF}");

// Notification codes.
inline constexpr std::int32_t kNotifyNewPicture = 1;
inline constexpr std::int32_t kNotifyLog = 3;
inline constexpr std::int32_t kNotifyDangerResults = 4;
inline constexpr std::int32_t kNotifyRouteResults = 5;
// A chart database was installed or removed (raised by the MapManager, on the thread that changed the list).
inline constexpr std::int32_t kNotifyDatabasesChanged = 6;

// View option codes of SetOption.
namespace viewoption {
inline constexpr std::int32_t kDangerSearch = 7;
inline constexpr std::int32_t kLookAhead = 8;
inline constexpr std::int32_t kSearchInterval = 9;
inline constexpr std::int32_t kBackgroundDraw = 11;
inline constexpr std::int32_t kSectorHalfAngle = 21;
inline constexpr std::int32_t kShipHeight = 46;
inline constexpr std::int32_t kSectorHalfAngle2 = 47;
inline constexpr std::int32_t kDangerShow = 48;
}  // namespace viewoption

// The view's limits.
inline constexpr std::uint32_t kViewMaxScale = 500000000;
inline constexpr std::uint32_t kViewMinScale = 25;
// Data selection never goes below the 1:20 000 000 level.
inline constexpr std::uint32_t kDataScaleCap = 20000000;
// Visible area kept within +-81 degrees of latitude.
inline constexpr double kKeepInsideLatitude = 81.0;
inline constexpr double kEquatorLengthM = 40075016.68557849;

// The module's shared default initial values (the construction values).
[[nodiscard]] const TMapViewInitialValues& DefaultInitialValues();

// The record of the tide-object pick: two values the caller sets to 0 and the search leaves alone, the
// identifier of the tide object found, 1 for a tidal stream (classes 53360, 53361, 53363) or 0 for a tide port
// (53362).
struct TideObjectPick {
    std::int32_t reserved1 = 0;
    std::int32_t reserved2 = 0;
    ChartObjectId objectId{};
    std::uint8_t isStream = 0;
};

// One consistent set of the own-ship values the danger search works with.
struct OwnShipSnapshot {
    GeoPoint position;
    double courseDegrees = 0;
    double speedKnots = 0;
    double turnAngleDegrees = 0;
    std::uint8_t flag = 0;
    bool valid = false;
};

// The main chart view (id 27): set by the main window when it creates its views, null before and after.
[[nodiscard]] MapView* MainChartView();
void SetMainChartView(MapView* view);
// The centre of the main chart view; nullopt without one.
[[nodiscard]] std::optional<GeoPoint> MainChartCentre();

class MapView : public chartengine::TGeoProjectionInit, public chartengine::IGeoDatabaseQueryFilter {
public:
    explicit MapView(MapViewNotify notify = nullptr);
    ~MapView() override;
    MapView(const MapView&) = delete;
    MapView& operator=(const MapView&) = delete;

    // --- lifecycle ---------------------------------------------------------------------------------------------
    // 1 when initialised (also when it already was); 0 after a failure (the view is then un-initialised).
    // geometry: optional screen fields (diagonal, aspect, resolution) for the pixel density.
    int Init(ChartWindow* window, std::int32_t id, const TMapViewInitialValues* geometry = nullptr);
    // Releases everything Init and later operations acquired; safe on a partly initialised view, repeatable.
    void UnInit();
    // IID_IUnknown and IID_IGeoDatabaseQueryFilter: the view's filter with a reference added; else
    // E_NOINTERFACE with *out null. E_POINTER for a null out.
    com::HRESULT QueryInterface(const com::Guid& iid, void** out);
    std::uint32_t AddRef();
    // Never destroys the view (its owner deletes it).
    std::uint32_t Release();
    // The object filter of the view's queries (FilterObject).
    com::HRESULT Filter(void* context, const chartengine::GeoObject& object, chartengine::FilterDecision& decision) override;
    // A log line: notification code 3 with the detail value, and the debugger output.
    void Log(std::int32_t detail, std::string_view text);
    [[nodiscard]] bool Usable() const { return manager != nullptr && initialised != 0 && ready != 0; }

    // --- update brackets ---------------------------------------------------------------------------------------
    int BeginUpdate();
    // 1 when no bracket was open, else 0. Without noRedraw (and unless the manager's suspend reason forbids)
    // marks the front picture dirty; the end of the outermost bracket wakes the drawing thread.
    int EndUpdate(bool noRedraw = false);
    // An empty bracket on an initialised and ready view.
    void Redraw();
    // Starts (false: already running or impossible) and stops the background drawing thread. Stopping waits
    // 5000 ms for the thread and then for as long as it takes: a view is never freed under its thread.
    friend bool StartBackgroundDraw(MapView& view);
    bool StopBackgroundDraw();
    // The drawing thread's body and its hand-over of a finished picture (drawing thread only).
    void BK_Execute();
    void PresentNewPicture(bool swap);

    // --- background rendering (drawing thread) -----------------------------------------------------------------
    // Renders one picture: backdrop, chart data (queries, Play), information-overlay layers, catalogue overlay,
    // data limit, scale boundaries, north arrow. dc is the picture's painter set up in the centred frame; rect
    // the logical drawing rectangle.
    void BackgroundDraw(QPainter* dc, const WinRect& rect, TMapDrawContext& ctx, Scene& scene);
    void DrawBackdrop(QPainter* target, const com::ComPtr<chartengine::Presentation>& base);
    void DrawDataLimit(chartengine::Presentation* symbolisation, TMapDrawContext& ctx);
    void DrawScaleBoundaries(chartengine::Presentation* symbolisation, TMapDrawContext& ctx);
    void DrawNorthArrow(TMapDrawContext& ctx);
    // The part of the picture (device pixels) the north arrow takes, whatever the view's rotation.
    [[nodiscard]] static QRect NorthArrowArea();

    // --- foreground painting (main thread) ---------------------------------------------------------------------
    // 1 without painter or window, else 0: paints the front picture with the overlays (nothing while the
    // window's size differs from the picture: the drawing thread makes a new one).
    int Paint(QPainter* dc);
    // The front picture with the overlays into dc (null: asks the window to repaint).
    void PaintView(QPainter* dc);
    // Fills the rectangle (null: the screen size) with the background colour of the palette type.
    void FillBackground(QPainter* dc, const WinRect* rect);
    // The centred frame on a painter: origin at (originX, originY) device pixels, y up.
    static void SetupCentredDC(QPainter* dc, std::int32_t originX, std::int32_t originY);
    // The overlays of the composition picture (the danger search's objects, the highlighted object).
    void PaintDangerObjects(QPainter* dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                            TMapDrawContext& ctx);
    void PaintHighlight(QPainter* dc, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
                        TMapDrawContext& ctx);
    // The palette colour of a colour token through colourMap (black when unknown).
    [[nodiscard]] QColor TokenColour(std::int32_t token) const;
    [[nodiscard]] QColor BackgroundColour() const;

    // --- draw query set ---------------------------------------------------------------------------------------
    // 0 when the set holds at least one entry, E_NOINTERFACE when it stays empty. deviceRect in centred device
    // coordinates; the draw context gives the projection (area, display scale) and viewport.
    int createQueries(TMapViewQueries& set, const WinRect& deviceRect, const TMapDrawContext& ctx, std::int32_t kind,
                      bool* mixedScale = nullptr);
    com::HRESULT ConfigureQuery(const GeoQueryPtr& query, const TMapViewDatabase& entry, const chartengine::GeoRect& area,
                                std::int32_t minScale, std::int32_t queryScale, std::int32_t fixedScale, std::int32_t level,
                                std::int32_t flags, bool lights, bool danger);
    // Empties the set (closing the queries unless keep); 0.
    int ClearQuerySet(TMapViewQueries& set, bool keep);
    // Closes the queries and clears their slots; 0.
    int ReleaseQueries(std::vector<GeoQueryPtr>& queries);

    // --- light sectors (main thread) ---------------------------------------------------------------------------
    // Rebuilds the entries (room for 750) and the structure names around the visible area enlarged by factor.
    bool GetLights(TChartLightEntry* entries, std::int32_t* entryCount, std::vector<std::string>* names, GeoPoint* namePositions,
                   std::int32_t* nameCount, float factor);

    // The shown picture was drawn for the view's present state: the client's size, centre, scale, rotation,
    // resolution, palette and databases, and no change marked since (what a caller waits for after a change).
    [[nodiscard]] bool ShowsCurrentState() const;

    // --- scale indication and chart cell queries -----------------------------------------------------------------
    // 0 with the database and identifier of the cell drawn under the position in the picture shown (converted
    // with that picture's own state); E_NOINTERFACE when there is none; E_INVALIDARG for missing outputs.
    com::HRESULT GetTopCellAt(double longitude, double latitude, chartengine::ChartDatabasePtr* database, com::Guid* dataSet) const;
    // 1 over-scale, -1 a drawn cell coarser than the display, 0 otherwise; 1 without a front picture.
    [[nodiscard]] int GetScaleIndication() const;
    [[nodiscard]] int CompareWithBestScale(const GeoPoint* position, int defaultResult) const;
    [[nodiscard]] bool IsOfficialChartAt(const GeoPoint* position) const;
    // The new display scale, or 0 (view not usable, no scale found, state refused).
    std::int32_t SetBestScale(const GeoPoint* position);
    std::int32_t ApplyBestScaleAt(bool skipWorld, const GeoPoint* position);
    // 1 when a covering cell was found; the entries are appended to out.
    int QueryCells(std::vector<TMapViewScaleLevel>* out, bool skipWorld, const GeoPoint* position);
    int QueryCellsCached(std::vector<TMapViewScaleLevel>* out, bool skipWorld, const GeoPoint* position);
    [[nodiscard]] std::uint32_t GetNamedCellScale(GeoPoint position, const std::vector<std::string>& texts) const;
    [[nodiscard]] bool IsInDataSetCoverage(GeoPoint position, const com::Guid& dataSet,
                                           const chartengine::ChartDatabasePtr& secondary) const;

    // --- legend ------------------------------------------------------------------------------------------------
    bool GetLegendData(std::vector<TMapLegendData>* out, const GeoPoint* position);
    bool FillLegendData(TMapLegendData& record, const chartengine::ChartDatabasePtr& database, const com::Guid& dataSet,
                        GeoPoint position);

    // --- radar, display time and information overlay -----------------------------------------------------------
    com::HRESULT PaintRadarOverlay(QPainter* dc, std::int32_t priority);
    void SetRadarOverlay(std::int32_t on);
    void RenderRadarOverlay();
    void SetDisplayTime(double from, double to);
    void DrawAioLayer(QPainter* dc, std::int32_t layer);
    // The weather layer of the pass under way (drawing thread): at most once per pass, into the event's
    // painter (picture pixels); nothing when the pass holds no weather layer or it was drawn already.
    void DrawWeatherLayer(QPainter* dc);
    int GetAioFeaturesAt(QPoint logicalPoint, AioFeatures* features, AioFeatureId* identifier);
    int SetAioDisplaySwitches(const std::array<std::uint8_t, 7>& switches);
    void SelectAioFeature(AioFeatureId identifier);
    void ClearAioSelection();
    void ClearVerifyData();
    void AttachAIOLayers();

    // --- initial values, options and engine view properties ----------------------------------------------------
    // The "Default" column of the settings (does not use the view).
    static void GetDefaultInitialValues(TMapViewSettings& settings);
    // PutViewSettings inside a bracket; the result of EndUpdate.
    int ApplyInitialValues(const TMapViewSettings& settings);
    // 1 for null; otherwise the whole starting state inside a bracket, 0.
    int PutState(const TMapViewInitialValues* values);
    // Centre, scales, rotation, screen geometry and limits; hands the state to the canvas projection.
    void PutProjectionState(const TMapViewInitialValues& values);
    // Writes the engine property table in its fixed order (no bracket of its own).
    void PutViewSettings(const TMapViewSettings& settings);
    // Pixel density from a monitor's diagonal (inches), aspect and horizontal resolution; false when the view is
    // not attached, the projections are missing or the geometry is not finite and positive.
    bool SetScreenGeometry(double diagonal, double aspectWidth, double aspectHeight, std::int32_t resolutionX,
                           std::int32_t resolutionY);
    // floor(resolutionX / (aspectWidth * g * 0.0254)) with g = sqrt(diagonal^2 / (aspectWidth^2 + aspectHeight^2));
    // 0 for a geometry that is not finite and positive.
    [[nodiscard]] static std::int32_t PixelsPerMetre(double diagonal, double aspectWidth, double aspectHeight,
                                                     std::int32_t resolutionX);
    // MapManager::SetScreenResolution with the two values when the view is attached.
    void RefreshManagerViews(std::int32_t pixelsPerMetreX, std::int32_t pixelsPerMetreY);
    // Codes 7, 8, 9, 11, 21, 46, 47, 48; E_INVALIDARG for other codes and angles outside 0..359.
    com::HRESULT SetOption(std::int32_t code, std::int32_t value);
    com::HRESULT SetViewProperty(std::int32_t code, const com::Variant& value);
    // SetViewProperty, the symbol-set switch for code 5, and a redraw; 1 (no redraw) for code 5 without a
    // presentation.
    com::HRESULT PutViewProperty(std::int32_t code, const com::Variant& value);
    com::HRESULT GetViewProperty(std::int32_t code, com::Variant* value) const;
    void SetDrawProperty(std::int32_t code, const com::Variant& value);

    // --- databases, presentations and engine objects -----------------------------------------------------------
    // Codes 3 presentation library, 4 symbolisation, 5 base symbolisation, 6 display category, 8 canvas
    // projection; E_INVALIDARG for other codes or an object of another kind.
    com::HRESULT PutEngineObject(std::int32_t code, const EngineObject& object);
    // Also 13 front-picture information, 15 chart catalogue (made once), 17 player, 18 canvas viewport,
    // 23/24 the drawing thread's projection and viewport. E_POINTER for null out; E_NOINTERFACE when missing.
    com::HRESULT GetEngineObject(std::int32_t code, EngineObject* out);
    com::HRESULT AttachDatabase(const TMapGeoDatabase& record);
    com::HRESULT DetachDatabase(const TMapGeoDatabase& record);
    com::HRESULT AddSymbolisation(const com::ComPtr<chartengine::Presentation>& presentation);
    com::HRESULT DetachPresentations();
    // Copies the palette; E_INVALIDARG for a null palette.
    com::HRESULT SetPalette(const ChartPalette& palette, std::int32_t type);
    void SetPresentationOptionText(const std::string& text) { presentationOptionText = text; }

    // --- navigation and transforms -----------------------------------------------------------------------------
    com::HRESULT ScreenToGeo(std::int32_t x, std::int32_t y, std::int32_t* latitude, std::int32_t* longitude) const;
    bool ScreenToGeoPoint(QPoint point, GeoPoint* out) const;
    com::HRESULT GeoToScreen(std::int32_t latitude, std::int32_t longitude, std::int32_t* x, std::int32_t* y) const;
    bool GeoToScreenPoint(GeoPoint point, QPoint* out) const;
    // A copy of the transform GeoToScreenPoint applies (one lock), for passes that convert thousands of points.
    [[nodiscard]] ScreenTransform GetScreenTransform() const;
    com::HRESULT GeoToScreenDegrees(double latitude, double longitude, std::int32_t* x, std::int32_t* y) const;
    bool ScreenRectToGeo(const WinRect& rect, chartengine::GeoRect* out) const;
    // 0 (also when nothing changed); E_INVALIDARG for a scale or rotation that is not finite.
    com::HRESULT SetViewState(double scale, std::int32_t lon, std::int32_t lat, double rotation, std::uint32_t dataScale);
    void GetViewState(double* scale, std::int32_t* lon, std::int32_t* lat, double* rotation, std::uint32_t* dataScale) const;
    bool SetCenter(const GeoPoint* point);
    bool CenterOnScreenPoint(QPoint point);
    bool SetScale(double scale, std::uint32_t dataScale);
    [[nodiscard]] double GetScale() const;
    bool SetRotation(double degrees);
    [[nodiscard]] bool IsGeoPointVisible(GeoPoint point) const;
    bool GetVisibleGeoRect(chartengine::GeoRect* out) const;
    // Degrees; OLE_E_BLANK without window or projection.
    com::HRESULT ZoomToGeoRect(double lat1, double lon1, double lat2, double lon2, bool fit);
    void ApplyViewLimits(bool push);
    // Client rectangle -> device rectangle (centre origin, y up) and half size.
    static void CentredClientRect(const WinRect& client, WinRect* device, QPoint* half);

    // --- display category, class overrides and colours ---------------------------------------------------------
    bool UseS52Presentation(bool s52);
    bool SetDisplayCategory(std::int32_t category);
    void SetClassOverrides(const ClassOverrideTable* table);
    // Merges the view's overrides into target for every class of source: 1 inserts the class with the
    // source's value, -1 removes it, 0 leaves it. 1 when a map is missing.
    int ApplyClassOverrides(std::map<std::uint32_t, std::int32_t>* target, const std::map<std::uint32_t, std::int32_t>* source) const;
    bool SetColourScheme(std::int32_t scheme);
    // 63 tokens x (red, green, blue).
    bool GetColourTable(std::int32_t paletteType, std::array<std::uint8_t, 189>* table);
    // COLORREF of a token 0..62 (negative type: the view's); 0 when not available.
    chartengine::ColorRef GetS52Colour(std::int32_t index, std::int32_t paletteType);
    void SetDisplayFlags(const std::array<std::uint8_t, 9>* flags);

    // Compilation scale of the chart at the position (null: the centre); the display scale when none.
    [[nodiscard]] double GetChartScaleAt(const GeoPoint* position) const;
    // Compilation scale of the best cell at the position; 0 when none. skipWorld leaves out "World" and
    // "Professional+".
    [[nodiscard]] std::uint32_t FindBestScaleAt(const GeoPoint* position, bool skipWorld) const;
    // Moves the view to a cell of a view database (data-set identifier) at its compilation scale: 0 moved; 1
    // without an initialised manager, a database of that name or an area object with geometry; E_INVALIDARG
    // for an unknown data set.
    com::HRESULT CenterOnCell(const std::string& database, const com::Guid& dataSet);
    // The view's two query filters (lights, depth objects).
    void CreateViewFilters();

    // --- object search, pick, highlight and object filter (main thread; the filter on every thread) -----------
    // The objects drawn within radius pixels of the position: plain pick into results (null: no plain pick),
    // the tide-object pick into tide, the piracy reports into piracy. E_FAIL without window; with a tide record
    // 0 only when a tide object was found.
    com::HRESULT SearchObjects(GeoPoint position, std::int32_t radius, std::vector<ChartObjectRef>* results, TideObjectPick* tide,
                               std::vector<ChartObjectId>* piracy);
    // The plain pick as VT_ARRAY|VT_UI1 of 20-byte ChartObjectRef entries; false when nothing was found (out
    // then empty), for a null out or a radius of 0 or less.
    bool PickObjectsAsVariant(GeoPoint position, std::int32_t radius, com::Variant* out);
    // 1 when a tide object was found (the piracy reports are collected too when a list is given), else 0.
    int PickTideAndPiracy(const GeoPoint* position, std::int32_t radius, TideObjectPick* tide, std::vector<ChartObjectId>* piracy);
    // Null text: clears the highlight (redrawing when redraw is set), 1. Empty text: clears it without redraw, 1.
    // Not a GUID text: 0. Otherwise HighlightObjectById, and the manual-update window is told the database.
    int HighlightObject(const char* objectGuid, std::int32_t redraw);
    int HighlightObject(const std::string& objectGuid, std::int32_t redraw) { return HighlightObject(objectGuid.c_str(), redraw); }
    // Stores the identifier and brings the object into the uncovered part of the view; 1, or 0 without window.
    int HighlightObjectById(const ChartObjectId& id, std::int32_t redraw);
    // HighlightObjectById for an entry of a danger list: of a group of soundings only those shallower than
    // the depth are marked, the ones that made it a danger (a plain highlight marks every sounding).
    int HighlightDangerById(const ChartObjectId& id, std::int32_t redraw, double shallowerThan);
    [[nodiscard]] ChartObjectId HighlightedObject() const;
    // 1 when the object is already visible and drawn; 0 when the view was moved (or move is 0).
    std::uint8_t BringObjectIntoView(const chartengine::GeoObject* object, const chartengine::ChartDatabasePtr& database, std::int32_t move);
    // A representative position and the geometry kind (1 point, 2 line, 3 area or point set) of an object;
    // 1 on success, 0 on failure.
    int GetObjectMetrics(const char* objectGuid, GeoPoint* position, std::uint32_t* kind) const;
    // 0 with the object (and its database) from the first database that has it; E_FAIL when none has it;
    // E_INVALIDARG for a null out; DISP_E_EXCEPTION when the engine throws.
    com::HRESULT FindObjectById(const ChartObjectId& id, chartengine::GeoObject* out, chartengine::ChartDatabasePtr* database = nullptr) const;
    // The decision for an object the engine is about to draw or return: 0 draw, 1 skip, 2 stop.
    com::HRESULT FilterObject(void* context, const chartengine::GeoObject* object, chartengine::FilterDecision* decision);
    bool PassesPiracyFilter(const chartengine::GeoObject& object);
    // Margins (left, top, right, bottom) of the client area that other windows cover; all 0 when fully visible.
    void GetUncoveredMargins(std::int32_t* left, std::int32_t* top, std::int32_t* right, std::int32_t* bottom) const;
    // The centre that shows the point in the middle of the uncovered area (the point itself without margins).
    bool CentreInUncoveredArea(GeoPoint point, GeoPoint* centre) const;

    // --- danger and highlight overlays (main thread) -------------------------------------------------------------
    // Narrows the painter's clip to the coverage of the object's data set.
    void ClipToDataSetCoverage(QPainter* dc, const WinRect& rect, const chartengine::GeoObject& object,
                               const chartengine::ChartDatabasePtr& database, TMapDrawContext& ctx);

    // --- danger objects and result lists -----------------------------------------------------------------------
    // Hands dangerResults to the caller (each list given, under dangerListLock; the view keeps empty lists).
    void TakeDangerLists(std::vector<TDangerObject>* dangers, std::vector<TDangerObject>* cautions);
    // Replaces dangerObjects by a copy of the source's: 0; 1 when either view is missing or not usable.
    com::HRESULT CopyDangerObjectsFrom(MapView* source);
    // True with the object's ChartObjectRef as VT_ARRAY|VT_UI1 (20 bytes) in out.
    bool GetDangerObjectInfo(const TDangerObject* object, com::Variant* out) const;
    // The same for an anti-grounding alert: its object identifier and database name.
    bool GetAlertObjectInfo(const ChartObjectId& objectId, const std::string& databaseName, com::Variant* out) const;

    // --- own-ship anti-grounding danger search -----------------------------------------------------------------
    // Position (engine units), course (degrees), speed (knots), flag and turn angle (degrees): 0; 1 when the view
    // is not usable, has no canvas projection or stops drawing. A course, speed or turn angle that is not finite
    // and a position off the world keep their last values (E_INVALIDARG, the rest is stored).
    int SetOwnShip(std::int32_t x, std::int32_t y, double course, double speed, std::uint8_t flag, double turnAngleDegrees);
    void ClearOwnShip();
    [[nodiscard]] OwnShipSnapshot OwnShip() const;
    // Options 21 (0), 9 (interval) and 7 (1): the first result that is not 0, else 0.
    com::HRESULT StartDangerSearch(std::int32_t intervalMs);
    // Option 9 with -1: no further passes.
    com::HRESULT StopDangerSearch();
    // Retention (limited to 0..60), minimum speed and skip flag; options 8, 46 and 47 (the half-angle truncated).
    com::HRESULT SetDangerSearchParams(std::int32_t shipHeightMetres, std::int32_t lookAheadSeconds, double halfAngleDegrees,
                                       std::int32_t retention, double minSpeedKnots, std::uint8_t skipNonEnc);
    // Copies of the sector points (count 0 and null when none or the view is not usable).
    [[nodiscard]] std::unique_ptr<GeoPoint[]> GetSearchAreaPoints(std::int32_t* count) const;
    // A copy of the sector of the last search (empty when none).
    [[nodiscard]] TGeoPolygone GetSearchArea() const;
    // Replaces the sector by the polygon's points (nothing for null or empty).
    void SetSearchArea(const TGeoPolygone* polygon);
    // dangerShowAlways := always; option 48 with show.
    com::HRESULT ShowDangerObjects(std::uint8_t show, std::uint8_t always);
    // Main thread: the redraw a worker asked for (an update bracket); true when one was pending.
    bool ServeWorkerRedraw();
    // The danger-search worker's body (parameter: the view).
    static void DangerSearchThread(void* parameter);

    // --- route check ---------------------------------------------------------------------------------------------
    void ClearRouteCheckLegs();
    // 0 with a copy of the leg queued; 1 for a null leg or a view that is not usable.
    int AddRouteCheckLeg(const TRouteCheckLeg* leg);
    // 1 when the worker was started by this call (or the view is not usable), else 0.
    int StartRouteCheck();
    // 0 with routeResults1/2 handed over; 1 for a null list or a view that is not usable.
    int TakeRouteCheckResults(std::vector<TDangerObject>* dangers, std::vector<TDangerObject>* cautions);
    // The route-check worker's body (parameter: the view).
    static void RouteCheckThread(void* parameter);

    // The front picture's information object, taken under pictureLock (the drawing thread exchanges pictures).
    [[nodiscard]] com::ComPtr<chartengine::GeoInfo> FrontInfo() const;
    // The name of the view's presentation ("S52", "C-Map"), kept under pictureLock: the notice overlay asks on the
    // drawing thread.
    [[nodiscard]] std::string PresentationName() const;
    void SetPresentationName(const std::string& name);
    // pictureLock held for the caller's block when the view has it.
    [[nodiscard]] std::unique_lock<std::recursive_mutex> LockPicture() const;

    // --- state ---------------------------------------------------------------------------------------------------
    std::atomic<bool> aioLoaded{false};
    std::atomic<bool> aioShown{false};
    AioVerifyData verifyData;
    std::shared_ptr<AioLayerManager> aioLayerManager;
    std::shared_ptr<AioLayerRenderer> aioAreaRenderer;
    std::shared_ptr<AioLayerRenderer> aioTextRenderer;
    std::atomic<bool> aioAreaDrawn{false};
    std::atomic<bool> aioTextDrawn{false};
    // The weather layer of the pass under way (drawing thread only): the layer with its block, the view's
    // palette and weather properties, the engine context the pass draws with, and whether it was drawn.
    struct WeatherPass {
        std::shared_ptr<weather::WeatherDrawLayer> layer;
        weather::DrawPropertyBlock block;
        weather::WeatherDrawSettings settings;
        const chartengine::DrawContext* engine = nullptr;
        bool drawn = false;
    };
    WeatherPass weatherPass;
    // The palette type of the pass under way (drawing thread only), handed to the overlays it draws.
    std::int32_t passPaletteType = 0;
    MapViewNotify notify = nullptr;
    double filterDateFrom = 0;   // construction date - 84 days
    double filterDateTo = 0;     // construction date
    std::atomic<bool> filterOn{false};
    std::array<bool, 8> categorySwitches{true, true, true, true, true, true, true, true};
    std::atomic<std::int32_t> filterCount{0};
    std::int32_t viewId = 0;
    MapManager* manager = nullptr;
    ChartWindow* window = nullptr;
    std::int32_t initialised = 0;
    std::int32_t ready = 0;   // attached to the manager (its view initialisation has run)
    std::int32_t updateCount = 0;
    std::vector<TMapViewSymb> symbolisations;
    std::vector<TMapViewDatabase> databases;
    std::shared_ptr<chartengine::PresentationLibrary> presentation;   // code 3
    com::ComPtr<chartengine::Presentation> symbolisation;             // code 4
    com::ComPtr<chartengine::Presentation> baseSymbolisation;         // code 5
    std::shared_ptr<chartengine::GeoProjection> canvasProjection;
    std::shared_ptr<chartengine::GeoProjection> projection;
    std::shared_ptr<chartengine::GeoProjection> projection2;
    std::shared_ptr<chartengine::GeoViewport> canvasViewport;
    std::shared_ptr<chartengine::GeoViewport> viewport;
    TMapDrawContext foreground;
    com::ComPtr<chartengine::Player> bkPlayer;
    std::shared_ptr<chartengine::GeoProjection> bkProjection;
    std::shared_ptr<chartengine::GeoViewport> bkViewport;
    TMapDrawContext* bkContext = nullptr;
    com::ComPtr<chartengine::DisplayCategory> drawCatalogue;          // code 6
    std::shared_ptr<ChartCatalogueObject> chartCatalogue;             // code 15, made on request
    std::int32_t displayCategory = 2;
    double ownShipBearing = 0;
    std::uint32_t dataScale = 0;
    double rotation = 0;
    double scaleValue = 0;
    ChartPalette palette;
    std::int32_t paletteType = 0;
    std::int32_t paletteCode = 0;   // engine view property 85
    std::vector<std::uint16_t> colourMap;
    std::string presentationOptionText;
    std::array<chartengine::ColorRef, 5> backgroundColours{};
    std::shared_ptr<threads::Event> wakeEvent;
    std::shared_ptr<threads::Event> stateEvent;
    std::unique_ptr<MapBGDrawThread> bkThread;
    std::atomic<bool> bkRun{false};
    std::atomic<bool> bkRestart{false};
    Scene front;
    Scene back;
    Scene backdrop;
    std::atomic<bool> bkDrawing{false};
    std::atomic<bool> bkStopping{false};
    std::unique_ptr<std::recursive_mutex> pictureLock;
    std::unique_ptr<std::recursive_mutex> overlayLock;
    std::unique_ptr<std::recursive_mutex> catalogueLock;
    std::atomic<std::int32_t> clearBeforePaint{0};
    // The composition picture of PaintView (screen size), made on the first paint.
    QImage compose;
    // The draw-event sink while connected (drawing thread).
    std::unique_ptr<GeoDrawSink> drawSink;
    std::atomic<std::int32_t> radarOverlay{0};
    std::unique_ptr<std::recursive_mutex> radarLock;
    // The highlighted object (all zero: none); main thread.
    ChartObjectId highlightedObject{};
    // Set by HighlightDangerById: only soundings shallower than it are marked; main thread.
    std::optional<double> highlightShallowerThan;
    // Own ship (SetOwnShip, main thread; written under ownShipLock, which the worker takes for its snapshot).
    GeoPoint ownShipPosition;
    std::atomic<bool> ownShipValid{false};
    double ownShipCourse = 0;   // degrees, the sector's centre line
    double ownShipSpeed = 0;    // knots
    std::uint8_t ownShipFlag = 0;
    double turnAngle = 0;       // degrees added to the port (negative) or starboard (positive) edge
    bool ownShipPositionSet = false;   // a position has been stored
    mutable std::mutex ownShipLock;
    CThreadData dangerSearch;
    std::vector<TDatabaseDangerObjects> dangerObjects;          // guarded by dangerObjectsLock
    TGeoPolygone searchArea;                                    // guarded by dangerObjectsLock
    std::array<std::vector<TDangerObject>, 2> dangerResults;    // guarded by dangerListLock
    std::int32_t dangerShow = 0;
    std::atomic<std::uint8_t> dangerShowAlways{0};
    std::atomic<double> sectorHalfAngle{90.0};
    std::atomic<std::int32_t> shipHeight{10};
    std::atomic<std::int32_t> retentionSeconds{0};
    std::atomic<double> minSearchSpeed{1.0};
    std::atomic<std::uint8_t> skipNonEncDatabases{0};
    std::atomic<std::uint8_t> routeCheckRemoveDuplicates{0};
    // A worker asked for a redraw (served on the main thread by ServeWorkerRedraw).
    std::atomic<bool> workerRedrawRequested{false};
    std::unique_ptr<std::recursive_mutex> dangerListLock;
    std::unique_ptr<std::recursive_mutex> dangerObjectsLock;
    std::unique_ptr<std::recursive_mutex> routeQueueLock;
    std::unique_ptr<std::recursive_mutex> routeResultLock;
    std::vector<TRouteCheckLeg> routeLegs;
    CThreadData routeCheck;
    std::vector<TDangerObject> routeResults1;
    std::vector<TDangerObject> routeResults2;
    std::atomic<bool> routeCheckStarted{false};
    ViewPropertyTable properties;
    ViewPropertyTable drawProperties;
    std::array<double, 2> displayTime{0, 0};
    ClassOverrideTable classOverrides;
    std::unique_ptr<MapViewLightsFilter> lightsFilter;
    std::unique_ptr<MapView3DFilter> filter3D;
    // The cell-query cache (refilled by every drawing pass).
    std::vector<TMapViewScaleLevel> scaleLevels;
    std::uint8_t scaleLevelsSkipNonEnc = 0;
    std::uint8_t scaleLevelsAtPosition = 0;
    GeoPoint scaleLevelsPosition;
    // Test hook: called at the start of each drawing pass on the drawing thread (a throw tests the restart).
    std::function<void()> passHookForTesting;
    // Test hook: called on the drawing thread when a pass has drawn its picture, before it is presented.
    std::function<void()> drawnHookForTesting;
    // Drawing passes the thread has finished (presented or not).
    std::atomic<std::uint64_t> drawingPasses{0};
    // Redraws asked for (EndUpdate); a pass that saw this count change drew a state older than the request.
    std::atomic<std::uint32_t> redrawRequests{0};
    std::atomic<std::uint32_t> refCount{0};
    std::string presentationName;
    std::int32_t maxLatitude = 0;
    std::uint32_t maxScale = kViewMaxScale;
    std::uint32_t minScale = kViewMinScale;
    std::int32_t keepInsideWorld = 1;
    std::atomic<std::int32_t> showNorthArrow{1};
    std::atomic<std::int32_t> plainBackground{0};
    std::atomic<std::int32_t> showDataLimit{1};
    std::atomic<std::int32_t> showScaleBoundaries{1};
    std::atomic<std::int32_t> extraQueryFlag{0};
    std::atomic<std::int32_t> textDisplayMode{0};
    std::atomic<bool> overrideFilterOn{false};
    std::atomic<bool> piracyShown{false};
    // The view's value of engine property 15 (its "code-15 flag").
    bool code15Flag = false;

    // Guards canvasProjection and canvasViewport, which the drawing thread brings in line with each picture it
    // presents while the main thread converts positions through them. A leaf lock: nothing is taken under it.
    mutable std::mutex canvasLock;
    // Guards drawCatalogue and classOverrides for the object filter, which runs inside the engine's walks on any
    // thread. A leaf lock: nothing is taken under it.
    mutable std::mutex filterLock;
    // The screen size the window reported on the main thread (the drawing thread never asks a widget).
    [[nodiscard]] QSize ScreenSize() const;
    // The size of the client area the picture shown was drawn for; empty before the first picture.
    [[nodiscard]] QSize PictureSize() const;
    std::atomic<std::int32_t> screenWidthCache{0};
    std::atomic<std::int32_t> screenHeightCache{0};

private:
    // The compilation scale of the chart at the position (the display scale when none); *found tells whether a
    // chart was found.
    double chartScaleAt(const GeoPoint* position, bool* found) const;
    // The cached backdrop will cover the whole client rectangle (the background fill before it can go).
    [[nodiscard]] bool backdropCovers(const WinRect& client) const;
    // The scene shows the view's current state for the client rectangle (taken under pictureLock).
    [[nodiscard]] bool sceneMatchesView(const Scene& scene, const WinRect& client) const;
    // Rebuilds colourMap from baseSymbolisation (identity of 1024 entries without a colour table).
    void rebuildColourMap();
    // Sets a projection to the view's current state; false when the engine refuses it.
    bool setToState(chartengine::GeoProjection& p) const;
    [[nodiscard]] bool clientRect(WinRect* out) const;
    void clearDangerObjectsAndRedraw();
    void applyLimitsTo(chartengine::TGeoProjectionInit& state);
};

bool StartBackgroundDraw(MapView& view);

}  // namespace orveld
