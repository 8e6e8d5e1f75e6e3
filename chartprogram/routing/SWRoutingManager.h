// The weather-routing result manager: two route slots (1 the monitored route, 2 the alternative route),
// each holding a routing service's response, the processed request beside it, the weather parameters the
// response carries and the route points coloured by the wind and wave limits. One slot is current; the
// routing window's graph and tables show it, the chart draws the points of both.
//
// The operations answer true or false (or -1, 0, an empty text) and keep the reason of the latest failure
// in GetLastError. Limits are stored 0.01 below the value set, and every test asks "greater than the stored
// limit", so a value equal to the set limit is beyond it.
//
// Also here: the exchange-file reader, the XML date-time reader, the duration text and the route-file
// position text, and the program's one manager (routingManager(), made and freed by the routing window).
//
// Thread safety: main thread only, no lock.
//
//     orveld::SWRoutingManager* m = orveld::routingManager();
//     if (m && !m->LoadResponseFile(home / "Routing" / (ticket + ".rsp"), 1)) show(m->GetLastError());
#pragma once

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/weather/WeatherRecords.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orveld {

namespace SWRouting {
class Request;
class Response;
class EvaluatedRoute;
class PerformanceWaypoint;
}  // namespace SWRouting

class RoutingGrid;

// Exchange files larger than this are not read (a reply of the largest route is far below it).
inline constexpr std::uintmax_t kMaxExchangeFile = 64u * 1024u * 1024u;

// A whole exchange file as 8-bit text: UTF-16 behind either byte-order mark converted, anything else byte
// for byte; a lone byte behind a mark gives an empty text. False for a missing, empty, oversized or
// unreadable file.
bool ReadExchangeFile(const std::filesystem::path& path, std::string& text);
// "yyyy-mm-ddThh:mm:ss..." as days since 30 December 1899, read as written (no zone). A text shorter than
// 19 characters gives 0; a field that is no number takes its default (1899-12-30 12:00:00). None for a
// date or time that does not exist (month 13, hour 25).
[[nodiscard]] std::optional<double> ParseXmlDateTime(std::string_view text);
// "%d days, %.1f hours" without the parts that are 0; "Unknown" when to lies before from.
[[nodiscard]] std::string FormatRouteDuration(double from, double to);
// A route-file position: "%02d%06.3f,%1s,%03d%06.3f,%1s" of latitude and longitude (degrees, minutes,
// hemisphere); minutes that round to 60.000 carry into the degrees.
[[nodiscard]] std::string FormatRoutePosition(double longitude, double latitude);
// True for a ticket: 36 characters, hex digits in groups 8-4-4-4-12 joined by "-".
[[nodiscard]] bool IsTicketText(std::string_view text);

class SWRoutingManager {
public:
    SWRoutingManager();
    ~SWRoutingManager();
    SWRoutingManager(const SWRoutingManager&) = delete;
    SWRoutingManager& operator=(const SWRoutingManager&) = delete;

    // Slots and exchange files.
    bool LoadResponseFile(const std::filesystem::path& path, int slot);
    bool HasRouteData(int slot) const;
    bool SetCurrentRouteSlot(int slot);
    bool SwapRouteSlots();
    int GetCurrentRouteNumber() const { return m_currentNumber; }
    std::string GetRouteName() const;
    std::string GetLastError() const { return m_lastError; }
    // Whether the last response read failed because the response or its request could not be read at all
    // (missing, unloadable or not accepted), rather than because of what a readable answer says.
    bool LastAnswerUnreadable() const { return m_answerUnreadable; }
    const std::vector<TWParam>* GetWeatherParameters() const;
    const std::vector<TWRoutePoint>* GetRouteSlot(int slot) const;
    // The documents of the current view (null while it refers to nothing).
    const SWRouting::Response* CurrentResponse() const { return m_view.response; }
    const SWRouting::Request* CurrentRequest() const { return m_view.request; }

    // Response to route file. The defaults are the route editor's lane, speed (0.1 kn) and turn radius.
    bool ConvertResponseFile(const std::filesystem::path& responsePath, int laneDefault, int speedDefault,
                             int turnDefault);
    bool WriteRouteFile(const std::filesystem::path& routePath, int laneDefault, const SWRouting::Response* response,
                        const SWRouting::Request* request, int speedDefault, int turnDefault);

    // Weather, units and limits.
    double GetWindLimit() const;
    double GetWaveLimit() const;
    bool SetWindLimit(double knots);
    bool SetWaveLimit(double metres);
    void SetRelativeDirectionMode(int mode);
    int GetRelativeDirectionMode() const { return m_relativeMode; }
    bool BuildWeatherParameters(int slot);
    static void GetDefaultUnit(int parameterType, std::int32_t* unit);
    static std::string GetUnitName(std::int32_t unit, bool shortForm);
    double GetWaypointTime(int index) const;
    bool GetStartTime(double* variantTime) const;
    bool GetPositionAtTime(int slot, GeoPoint* position, double time) const;

    // Leg colouring.
    bool ColourRoute(int slot);
    double GetLimitCrossingTime(int leg, bool* entering, bool convert, int slot) const;

    // Graph series: one attribute and one series per quantity, plus the alarm-zone steps.
    bool BuildWeatherSeries(std::vector<TWAttribute>& attributes, std::vector<std::vector<TimeSeriesPoint>>& series,
                            bool relative) const;

    // Comparison summary: four parallel lists, one entry per row.
    bool GetRouteSummary(std::vector<std::string>& labels, std::vector<std::string>& firstCells,
                         std::vector<int>& marks, std::vector<std::string>& secondCells) const;

    // Per-waypoint table of the current slot.
    void FillRouteTable(RoutingGrid* grid) const;

    // The stored limits (0.01 below the values set).
    double StoredWindLimit() const { return m_windLimit; }
    double StoredWaveLimit() const { return m_waveLimit; }

private:
    struct RouteSlot {
        std::unique_ptr<SWRouting::Response> response;
        std::unique_ptr<SWRouting::Request> request;
        std::vector<TWParam> parameters;
        std::vector<TWRoutePoint> points;
    };
    struct View {
        SWRouting::Response* response = nullptr;
        SWRouting::Request* request = nullptr;
        std::vector<TWParam>* parameters = nullptr;
        std::vector<TWRoutePoint>* points = nullptr;
    };

    RouteSlot& slotOf(int number) { return number == 1 ? m_slot1 : m_slot2; }
    const SWRouting::EvaluatedRoute* routeOf(int slot) const;   // 1, 2, or 0 for the current view
    std::vector<TWRoutePoint>* pointsOf(int slot);
    bool loadSlot(const std::filesystem::path& path, int number);
    // Reads and parses a response and the processed request beside it; false with the last error set
    // (or kept, where the request file is missing).
    bool readPair(const std::filesystem::path& path, std::unique_ptr<SWRouting::Response>& response,
                  std::unique_ptr<SWRouting::Request>& request, bool statusFirst);

    double m_windLimit = 39.99;
    double m_waveLimit = 7.99;
    int m_relativeMode = 0;
    RouteSlot m_slot1;
    RouteSlot m_slot2;
    View m_view;
    int m_currentNumber = 1;
    std::string m_lastError;
    bool m_answerUnreadable = false;
};

// The program's one manager: null while the routing window has made none.
[[nodiscard]] SWRoutingManager* routingManager();
// Made by the routing window's construction (once; a second call keeps the first), freed by its
// destruction and by tests.
SWRoutingManager* CreateRoutingManager();
void DestroyRoutingManager();

}  // namespace orveld
