// CRoutesManager: the chart program's single client of the C-Routes route engine (platform/croutes).
// It binds the engine to one chart database, keeps the search options and stores them in "CRoutes.ini"
// in the program folder, reads countries, ports, port details and passages, keeps the restriction lines
// the user draws on the chart and the outline of one passage, computes the preview legs of a list of
// stops, and the waypoints of the route to be created. The C-Routes dialog (TCRoutesDlg) drives it; the
// chart manager creates it (through SetCRoutesManagerFactory), binds it to a database and releases it;
// the chart layer draws its restrictions, passage outline and legs while the dialog is shown.
//
// Results are COM results: 0 success; OLE_E_BLANK when not initialised or without an engine; E_POINTER,
// E_INVALIDARG, E_FAIL, E_UNEXPECTED; or the engine's own result. No operation shows a message.
//
// "CRoutes.ini": [Config] use_database (read only), UseInshore, UseRivers, UseDeepwater, UseDeviation,
// IgnoreDraft ("1"/"0"; a missing key or one that is no integer leaves the option as it is); [Passages]
// a passage's index = "1" allowed, "0" not (missing: the engine's own setting stands).
//
// Thread safety: main thread only; the chart layer reads the lists on the main thread.
//
// Example:
//   CRoutesManager routes;
//   routes.Initialize(database);
//   std::vector<TCRoutesWaypoint> points;
//   if (routes.GenerateRoute(stops, points, ownShip) == 0) ...
#pragma once

#include "chartprogram/common/ChartInterfaces.h"
#include "platform/com/HResult.h"
#include "platform/croutes/RouteEngine.h"
#include "platform/geodesy/GeoPoint.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace orveld {

struct TCRoutesWaypoint {
    GeoPoint Position;
    std::int32_t LaneWidth = 0;   // metres, as the engine gives it; 0 in a straight leg
};

struct TCRoutesLeg {
    bool Generated = false;       // the engine computed it; else the straight leg put in its place
    std::vector<TCRoutesWaypoint> Points;
};

// A restriction line and the thin rectangle around it (0.001 NM to each side).
struct TCRoutesRestriction {
    GeoPoint From, FromRight, FromLeft, To, ToLeft, ToRight;
};

struct TCRoutesPort {
    std::string Name;
    GeoPoint Position;
};

struct TCRoutesPassage {
    std::string Name;
    bool Allowed = true;
    std::int32_t Index = 0;       // the place in the engine's passage table sorted by name; its key in the ini
};

struct TCRoutesPortDetails {
    std::string Name, Country;
    GeoPoint Position;
    double MaxDepth = 0;          // metres
    std::int32_t Size = 0;
    std::string Web, Email;
    bool FixedCranes = false, MobileCranes = false, FloatingCranes = false, PilotageCompulsory = false,
         AssistTugs = false, OilTerminal = false;
};

// One stop of the route to be created (the dialog's list).
struct TCRoutesStop {
    std::int32_t Kind = 0;        // 0 present vessel position, 1 a typed or clicked position, 2 a port
    GeoPoint Position;
    std::string ShortName;        // for the default route name
    std::string ListText;         // shown in the stop list; a port's full name
    double Depth = -1.0;          // the port's maximum depth (metres); -1 unknown or no port
};

// The text of a port size code ("" for an unknown code).
[[nodiscard]] std::string PortSizeText(std::int32_t size);

class CRoutesManager final : public RouteEngineClient {
public:
    // Makes the engine (in place of creating the outside component); the default makes our sea-lane
    // engine from the program folder.
    using EngineFactory = std::function<com::HRESULT(std::unique_ptr<croutes::RouteEngine>*)>;

    explicit CRoutesManager(EngineFactory factory = {});
    ~CRoutesManager() override;

    // ---- RouteEngineClient ------------------------------------------------------------------------------
    [[nodiscard]] std::string ReadDatabaseSetting() const override;
    com::HRESULT Initialize(chartengine::ChartDatabase* database) override;
    void Shutdown() override;

    // ---- options -----------------------------------------------------------------------------------------
    com::HRESULT ApplyOptions();
    com::HRESULT SetDraught(double metres);
    bool SetInshore(bool on);
    bool SetRivers(bool on);
    bool SetDeepwater(bool on);
    bool SetUseDeviation(bool on);
    bool SetIgnoreDraft(bool on);
    void ReadConfig();
    void WriteConfig() const;
    void WritePassageSetting(std::int32_t index, bool allowed) const;

    // ---- catalogue ---------------------------------------------------------------------------------------
    com::HRESULT GetCountries(std::vector<std::string>* countries);
    com::HRESULT GetPorts(const std::string& country, const std::string& nameFilter, std::vector<TCRoutesPort>* ports);
    com::HRESULT GetPortDetails(const std::string& name, TCRoutesPortDetails* details);
    com::HRESULT GetPassages(std::vector<TCRoutesPassage>* passages);
    com::HRESULT SetPassageAllowed(std::int32_t index, bool allowed);
    com::HRESULT GetPassageShape(std::int32_t index, std::vector<GeoPoint>* shape);
    com::HRESULT ShowPassageShape(std::int32_t index);

    // ---- restrictions ------------------------------------------------------------------------------------
    com::HRESULT AddRestriction(GeoPoint from, GeoPoint to);
    // Deletes one entry of Restrictions (by its place in the list).
    bool DeleteRestriction(const TCRoutesRestriction* which);
    com::HRESULT ClearRestrictions();

    // ---- legs --------------------------------------------------------------------------------------------
    com::HRESULT GetLeg(GeoPoint from, GeoPoint to, std::vector<TCRoutesWaypoint>* points);
    com::HRESULT ComputeLegs(const std::vector<TCRoutesStop>& stops, GeoPoint ownShip);
    com::HRESULT GenerateRoute(const std::vector<TCRoutesStop>& stops, std::vector<TCRoutesWaypoint>* points,
                               const GeoPoint* ownShip);
    // Why the last failed GetLeg or GenerateRoute failed, in the engine's words (GenerateRoute names the
    // leg's stops first); empty after a success or when the engine gave no reason.
    std::string LastLegError;
    // How far the two ends of the last leg GetLeg computed lie from the sea-lane network (NM): from the end
    // to the nearest point the engine marks as on the network; -1 when it marks none (the leg says nothing
    // of the network).
    double LastLegStartJoinNm = -1, LastLegEndJoinNm = -1;
    // After GenerateRoute: how far each stop lies from the sea-lane network (NM), by its place in the stop
    // list, and own ship when the route starts there (a single stop); -1 where no leg told it.
    std::vector<double> StopJoinNm;
    double OwnShipJoinNm = -1;

    // ---- state ---------------------------------------------------------------------------------------------
    bool Initialised = false;
    bool UseInshore = true;
    bool UseRivers = false;
    bool UseDeepwater = false;
    bool UseDeviation = false;
    bool IgnoreDraft = false;
    double Draught = 0;
    std::list<TCRoutesRestriction> Restrictions;
    bool PassageShapeShown = false;
    std::vector<GeoPoint> PassageShape;
    std::vector<TCRoutesLeg> Legs;
    [[nodiscard]] croutes::RouteEngine* Engine() const { return m_engine.get(); }

    // The chart-engine version number the port list and the leg results depend on (the chart display's
    // probe by default).
    std::function<int()> chartEngineVersion;

private:
    bool setEngineFlag(bool& field, bool on, std::int32_t code);
    [[nodiscard]] bool ready() const { return Initialised && m_engine != nullptr; }

    EngineFactory m_factory;
    std::unique_ptr<croutes::RouteEngine> m_engine;
};

// The ini file of the options.
[[nodiscard]] std::filesystem::path CRoutesIniPath();

}  // namespace orveld
