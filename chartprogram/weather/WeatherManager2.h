// WeatherManager2: the single weather overlay manager of quarn3. It owns the weather components (the
// drawing object with its properties and data faces, the conditions interpreter; a route analyser per
// route evaluation), loads weather and cyclone files into them, keeps the presentation records of the 17
// parameter types, the display time inside the data's time window, the alarm conditions and the drawing
// property block, and answers the chart view (what to draw), the main window (is the overlay on, what is
// under the cursor) and the weather window (parameters, units, values, time series, route alarms).
//
// Results are COM codes: E_ABORT while not initialised or without data, E_INVALIDARG for a missing
// argument, E_UNEXPECTED for a caught exception. Weather.ini in the program folder holds section
// "Weather Params" (read by Init, written by the destructor) and "Alarm Conditions" (TWAlarmCondition).
//
// Threads: the main thread calls everything; the main view's drawing thread calls IsOverlayVisible,
// IsDrawingSuspended, GetTopicId, GetDrawInterface, BuildDrawProperties and GetDrawProperties; a weather
// file loads on the manager's loading thread (StartWeatherLoad, TGribLoadThread). The component decodes a
// file into a new snapshot that replaces the old one at once; the load then publishes the manager's state
// (parameters, time window, display time, alarm parameters, expression, block) at once under m_mutex, which
// every reader takes for its copies. Redraws asked for on the loading thread are posted to the main thread.
// A second load while one runs is refused (kLoadBusy).
//
// Ownership: created by the main window after the chart views, installed with SetWeatherOverlayInstance,
// deleted by the main window before the chart views go. The view is not owned.
//
// Example:
//   auto weather = std::make_unique<WeatherManager2>();
//   if (com::failed(weather->Init(mainView))) ShowMessage("Weather overlay components failed to initialize.");
//   weather->StartWeatherLoad("/data/gfs.grb", [] { /* message 1051 */ });
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "chartprogram/common/ChartInterfaces.h"
#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/weather/AlarmCondition.h"
#include "chartprogram/weather/WeatherObjects.h"
#include "chartprogram/weather/WeatherRecords.h"
#include "platform/geodesy/GeoPoint.h"
#include "platform/weather/WeatherInterfaces.h"

class QObject;

namespace orveld {

class MapView;
class TGribLoadThread;

// HRESULT_FROM_WIN32(ERROR_BUSY): a weather file is already loading.
inline constexpr com::HRESULT kLoadBusy = static_cast<com::HRESULT>(0x800700AAu);
// The display time before any data (the smallest positive normal double) and the empty window's ends.
inline constexpr double kNoDisplayTime = 2.2250738585072014e-308;
inline constexpr double kEmptyWindowStart = 1.7976931348623157e308;

// The texts of a load's result codes; "" for a code without text.
[[nodiscard]] std::string WeatherLoadErrorText(com::HRESULT code);
// The name of a parameter type ("Pressure" ... "Cyclone"); "" outside 1..17.
[[nodiscard]] std::string WeatherParamName(std::int32_t type);
// The read-out attributes of a type, in read-out order (none for 2, 9, 15, 16).
[[nodiscard]] std::vector<std::int32_t> ReadoutAttributes(std::int32_t type);

class WeatherManager2 : public WeatherOverlayManager {
public:
    WeatherManager2();
    ~WeatherManager2() override;
    WeatherManager2(const WeatherManager2&) = delete;
    WeatherManager2& operator=(const WeatherManager2&) = delete;

    // --- lifecycle and state (14.101) --------------------------------------------------------------------------
    com::HRESULT Init(MapView* view);
    [[nodiscard]] bool IsInitialized() const;
    [[nodiscard]] bool Initialised() const override { return IsInitialized(); }
    [[nodiscard]] bool IsDataLoaded() const;
    [[nodiscard]] bool IsOverlayVisible() const override;
    [[nodiscard]] bool IsDrawingSuspended() const override { return loading.load(); }
    bool TakeNoCyclonesNotice();
    void ShowOverlay();
    void HideOverlay();
    com::HRESULT GetTopicId(com::Guid* out) const override;
    bool GetMapCentre(GeoPoint* out) const;
    bool GetOwnShipPosition(GeoPoint* out) const;
    [[nodiscard]] std::shared_ptr<weather::WeatherDrawLayer> GetDrawInterface() const override;
    [[nodiscard]] std::shared_ptr<weather::IWeatherData> GetDataInterface() const;
    [[nodiscard]] std::string LoadedWeatherFile() const override;
    [[nodiscard]] std::string LoadedCycloneFile() const;
    [[nodiscard]] std::int32_t ParamCount() const;

    // --- loading (14.102) --------------------------------------------------------------------------------------
    // Loads on the calling thread (the loading thread calls it); the result is that of the last parameter read.
    com::HRESULT LoadWeatherFile(const std::string& path);
    com::HRESULT LoadCycloneFile(const std::string& path);
    // Starts the loading thread for a weather file; onLoaded runs on the main thread after every load
    // attempt (also a failed one). kLoadBusy while a load runs; E_ABORT before Init.
    com::HRESULT StartWeatherLoad(const std::string& path, std::function<void()> onLoaded);
    // Waits for the loading thread to finish (tests, shutdown).
    void WaitForLoad();
    void ClearLoadErrors();
    [[nodiscard]] std::string GetWeatherLoadError() const;
    [[nodiscard]] std::string GetCycloneLoadError() const;

    // --- drawing properties (14.103) ----------------------------------------------------------------------------
    com::HRESULT BuildDrawProperties() override;
    com::HRESULT CountDrawProperties(std::int32_t* count) const;
    [[nodiscard]] WeatherDrawProperties GetDrawProperties() const override;
    void ClearDrawProperties();

    // --- parameters (14.101) -------------------------------------------------------------------------------------
    com::HRESULT GetParamType(std::int32_t index, std::int32_t* type) const;
    com::HRESULT SetParamShown(std::int32_t type, bool shown);
    [[nodiscard]] bool IsParamShown(std::int32_t type) const;
    void SetWindInKnots(bool on);
    [[nodiscard]] bool GetWindInKnots() const;
    com::HRESULT GetParamUnits(std::int32_t type, std::int32_t* unitCode) const;
    com::HRESULT SetParamUnits(std::int32_t type, std::int32_t unitCode);
    com::HRESULT GetParamClassMask(std::int32_t type, std::int32_t* mask) const;
    com::HRESULT SetParamClassMask(std::int32_t type, std::int32_t mask);
    com::HRESULT GetParamPointSymbol(std::int32_t type, std::int32_t* style) const;
    com::HRESULT SetParamPointSymbol(std::int32_t type, std::int32_t style);
    com::HRESULT GetParamInfo(TWParam* param) const;
    com::HRESULT SetParamInfo(const TWParam* param);
    com::HRESULT GetParams(std::vector<TWParam>* params) const;
    com::HRESULT SetParams(const std::vector<TWParam>* params, bool redraw);

    // --- read-outs (14.104) --------------------------------------------------------------------------------------
    com::HRESULT GetCycloneInfoAt(GeoPoint position, std::vector<TWValue>* values) const;
    com::HRESULT GetParamValuesAt(GeoPoint position, std::vector<TWGraphParam>* rows) const;
    com::HRESULT ConvertToDisplayUnits(std::int32_t type, double* value) const;
    com::HRESULT FormatReadout(std::int32_t attribute, com::VARTYPE vt, const com::Variant& value, TWValue* entry) const;

    // --- route weather (14.105) ----------------------------------------------------------------------------------
    com::HRESULT EvaluateAlarmsAlongRoute(std::vector<TWRoutePoint>* points) const;
    com::HRESULT AnalyzeRouteWeather(const std::vector<TWRoutePoint>* points, std::vector<TWAttribute>* attributes,
                                     std::vector<std::vector<TimeSeriesPoint>>* series, bool relative) const;

    // --- time and settings (14.106) ------------------------------------------------------------------------------
    com::HRESULT GetDisplayDateTime(double* out) const;
    [[nodiscard]] double GetDisplayVariantTime() const;
    com::HRESULT GetDataStartDateTime(double* out) const;
    com::HRESULT GetDataEndDateTime(double* out) const;
    com::HRESULT SetDisplayDateTime(const double* dateTime, bool redraw);
    com::HRESULT SetDisplayTime(double offsetDays, bool redraw);
    com::HRESULT LoadWeatherParams();
    com::HRESULT SaveWeatherParams() const;
    [[nodiscard]] double DataStartTime() const;
    [[nodiscard]] double DataEndTime() const;

    // --- alarms (14.107, 14.108) ---------------------------------------------------------------------------------
    // The alarm model for the alarm editor (main thread, while no load runs).
    [[nodiscard]] TWAlarmCondition& GetAlarmConditions() { return alarms; }
    [[nodiscard]] std::string GetAlarmExpression() const;
    void UpdateAlarmExpression(bool redraw);

    // A copy of a presentation record (tests and the windows).
    [[nodiscard]] TWObject ObjectOf(std::int32_t type) const;

private:
    struct WindowTimes;
    com::HRESULT loadFile(const std::string& path, bool cyclone);
    WindowTimes readWindow(const std::vector<std::int32_t>& types, com::HRESULT* last) const;
    void applyWindowLocked(const WindowTimes& w);
    com::HRESULT buildDrawPropertiesLocked();
    std::int32_t countDrawPropertiesLocked() const;
    [[nodiscard]] bool readyLocked() const { return initialized && dataLoaded; }
    void redrawView();
    void postToMainThread(std::function<void()> work);
    com::HRESULT setUnitsLocked(std::int32_t type, std::int32_t unitCode);
    com::HRESULT setPointSymbolLocked(std::int32_t type, std::int32_t style);
    com::HRESULT getParamInfoLocked(TWParam* param) const;

    // The components (set by Init, read-only afterwards).
    std::shared_ptr<weather::WeatherDrawLayer> drawObject;
    std::shared_ptr<weather::IWeatherProperties> properties;
    std::shared_ptr<weather::IWeatherData> data;
    std::shared_ptr<weather::IWeatherConditionsInterpreter> interpreter;

    mutable std::mutex m_mutex;
    mutable std::mutex m_interpreterMutex;   // the interpreter keeps an evaluation's values
    // Guarded by m_mutex:
    cWeatherObjects objects;
    bool initialized = false;
    bool dataLoaded = false;
    bool overlayVisible = false;
    bool noCyclonesNotice = false;
    bool windInKnots = false;
    std::int32_t paramCount = 0;
    std::vector<std::int32_t> paramTypes;   // the types the last load read, by index
    std::string alarmExpression;
    std::string weatherLoadError;
    std::string cycloneLoadError;
    TWAlarmCondition alarms;
    std::string loadedWeatherFile;
    std::string loadedCycloneFile;
    double displayTime = kNoDisplayTime;
    double dataStartTime = kEmptyWindowStart;
    double dataEndTime = kNoDisplayTime;
    double timeOffset = 0;
    WeatherDrawProperties drawProperties;
    MapView* view = nullptr;

    std::atomic<bool> loading{false};
    std::unique_ptr<TGribLoadThread> m_loader;   // main thread
    std::unique_ptr<QObject> m_mainThreadContext;
};

}  // namespace orveld
