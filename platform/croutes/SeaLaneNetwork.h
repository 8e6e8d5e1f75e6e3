// SeaLaneNetwork: a world network of sea lanes read from GeoJSON (a FeatureCollection of LineString
// features in longitude, latitude degrees; lines meet at shared points), as a graph for shortest
// routes. Every point of a line is a node (points at the same position, and the two sides of the 180th
// meridian, are one node); consecutive points are joined by an edge whose length is the geodesic
// distance on WGS84 in nautical miles. An edge keeps its two points as the file gave them, so that its
// segment never spans the globe.
//
// Edges can be closed for one search (blocked passages, the user's restrictions): a search neither
// uses a closed edge nor joins a position to a node whose every edge is closed.
//
// Thread safety: const after Load; a search reads only.
//
// Example:
//   SeaLaneNetwork net;
//   std::string error;
//   if (!net.Load(jsonText, &error)) ...
//   const std::vector<int> path = net.ShortestPath(net.NearestNode({4.05, 51.98}, {}), ..., {});
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orveld::croutes {

struct LonLat {
    double lon = 0;   // degrees, east positive
    double lat = 0;   // degrees, north positive
};

class SeaLaneNetwork {
public:
    struct Edge {
        int a = 0;            // node indices
        int b = 0;
        double lengthNm = 0;
        LonLat from, to;      // the segment as the file gave it
    };

    // Reads the network. Features that are not LineStrings of at least two valid positions are passed
    // over; false (with the reason) when the text is no GeoJSON feature collection or holds no edge.
    bool Load(std::string_view geoJson, std::string* error);

    [[nodiscard]] std::size_t NodeCount() const { return m_nodes.size(); }
    [[nodiscard]] const std::vector<Edge>& Edges() const { return m_edges; }
    [[nodiscard]] const LonLat& Node(int index) const { return m_nodes[static_cast<std::size_t>(index)]; }

    // The node nearest to a position among the nodes with an open edge; -1 when there is none.
    // `closed` holds one flag per edge (empty: all open).
    [[nodiscard]] int NearestNode(LonLat position, const std::vector<std::uint8_t>& closed) const;
    // The nodes of the shortest open path, both ends included; empty when the ends are not joined.
    [[nodiscard]] std::vector<int> ShortestPath(int from, int to, const std::vector<std::uint8_t>& closed) const;
    // The edges whose segment meets the polygon (a ring of positions, closed or not): an end inside it or
    // a crossing of its outline.
    [[nodiscard]] std::vector<int> EdgesMeeting(const std::vector<LonLat>& polygon) const;

private:
    int nodeAt(LonLat p);

    std::vector<LonLat> m_nodes;
    std::vector<Edge> m_edges;
    std::vector<std::vector<int>> m_adjacent;   // edge indices per node
};

// Geodesic distance on WGS84 in nautical miles.
[[nodiscard]] double GeodesicNm(LonLat a, LonLat b);

}  // namespace orveld::croutes
