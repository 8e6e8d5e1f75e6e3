// SeaLaneEngine: our route engine in place of the outside C-Routes component. A leg is the shortest
// path over a public world network of sea lanes (SeaLaneNetwork, read from "marnet_densified.json" in
// the program folder): each end is joined to its nearest node, and Dijkstra's search runs on the lanes'
// geodesic lengths. The leg's records carry a lane width of 926 m (half a nautical mile) on the network
// and 185 m (a tenth) on the two joins.
//
// Tables: the ports and the named passages come with the program (data/ports.csv, data/passages.json,
// built in); the restrictions are the user's. A blocked passage closes every lane that meets its polygon;
// a restriction closes every lane that its rectangle crosses. A stop whose nearest lane is a fragment apart
// from the other stop's part of the network is joined to the main network instead (SeaLaneNetwork.h). The options are kept and given back as
// set; the draught fails a leg that ends at a port whose maximum depth is smaller.
//
// Thread safety: one thread (the chart program's main thread).
//
// Example:
//   std::unique_ptr<SeaLaneEngine> engine;
//   std::string error;
//   if (SeaLaneEngine::Create(networkText, &engine, &error) == 0) engine->AttachDatabase(db);
#pragma once

#include "platform/croutes/RecordTable.h"
#include "platform/croutes/RouteEngine.h"
#include "platform/croutes/SeaLaneNetwork.h"

#include <map>
#include <string>
#include <string_view>

namespace orveld::croutes {

inline constexpr const char* kSeaLaneNetworkFile = "marnet_densified.json";
inline constexpr std::int32_t kLaneWidthOnNetworkMetres = 926;
inline constexpr std::int32_t kLaneWidthOnJoinMetres = 185;
// A leg's end lies at a port when it is this close to the port's position.
inline constexpr double kPortReachNm = 2.0;

// Reads the port list (nine comma-separated columns a line, "#" lines are remarks) into a store of the
// port table's columns; lines that do not read are passed over. The number of ports read.
int LoadPorts(std::string_view csv, RecordStore& store);
// Reads the passage list ({"passages": [{"name", "blocked", "polygon": [[lon, lat], ...]}]}) into a store
// of the passage table's columns; entries that do not read are passed over. The number read.
int LoadPassages(std::string_view json, RecordStore& store);

class SeaLaneEngine final : public RouteEngine {
public:
    // E_FAIL (with the reason) when the network text cannot be read.
    static com::HRESULT Create(std::string_view networkJson, std::unique_ptr<SeaLaneEngine>* engine, std::string* error);

    com::HRESULT CalculateLeg(double latitudeFrom, double longitudeFrom, double latitudeTo, double longitudeTo,
                              com::Variant* result) override;
    [[nodiscard]] std::string LastLegError() const override { return m_lastLegError; }
    com::HRESULT GetOption(std::int32_t code, com::Variant* value) override;
    com::HRESULT SetOption(std::int32_t code, const com::Variant& value) override;
    com::HRESULT OpenPassageTable(std::shared_ptr<RouteEngineTable>* table) override;
    com::HRESULT OpenPortTable(std::shared_ptr<RouteEngineTable>* table) override;
    com::HRESULT OpenRestrictionTable(std::shared_ptr<RouteEngineTable>* table) override;
    com::HRESULT AttachDatabase(chartengine::ChartDatabase* database) override;

    [[nodiscard]] const SeaLaneNetwork& network() const { return m_network; }
    // The lanes closed now by blocked passages and restrictions (one flag per edge).
    [[nodiscard]] const std::vector<std::uint8_t>& closedLanes();

private:
    SeaLaneEngine();
    void closeLanes();
    // The maximum depth of the port at the position (metres), 0 when no port lies there or it gives none.
    [[nodiscard]] double portDepthAt(LonLat position) const;

    SeaLaneNetwork m_network;
    std::shared_ptr<RecordStore> m_ports;
    std::shared_ptr<RecordStore> m_passages;
    std::shared_ptr<RecordStore> m_restrictions;
    std::map<std::int32_t, com::Variant> m_options;
    bool m_attached = false;
    std::vector<std::uint8_t> m_closed;
    bool m_closedStale = true;
    std::string m_lastLegError;
};

}  // namespace orveld::croutes
