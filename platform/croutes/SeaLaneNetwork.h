// SeaLaneNetwork: a world network of sea lanes read from GeoJSON (a FeatureCollection of LineString
// features in longitude, latitude degrees; lines meet at shared points), as a graph for shortest
// routes. Every point of a line is a node (points at the same position, and the two sides of the 180th
// meridian, are one node); consecutive points are joined by an edge whose length is the geodesic
// distance on WGS84 in nautical miles. An edge keeps its two points as the file gave them, so that its
// segment never spans the globe.
//
// The public network holds small fragments that touch no other lane (a port's approach drawn on its own,
// 2 to 16 points). At Load a fragment whose nearest point lies within kFragmentJoinNm of a node of the
// largest connected part (the main network) is joined to that node by an edge; the others stay apart, and
// Component() tells which part a node belongs to, so that a search can join a stop to the main network
// instead of to a fragment that leads nowhere.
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

// Fragments whose nearest point lies this close to the main network are joined to it. In
// marnet_densified.json 20 of its 124 fragments lie 0.00 to 0.99 NM from it (ends drawn a little short of
// the lane they meet); the next gaps are 1.05 NM and more, where a join could cross land. A stop near a
// fragment left apart is joined to the main network by the search instead.
inline constexpr double kFragmentJoinNm = 1.0;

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

    // The node nearest to a position among the nodes with an open edge (of one connected part, or of any
    // when `component` is -1); -1 when there is none. `closed` holds one flag per edge (empty: all open).
    [[nodiscard]] int NearestNode(LonLat position, const std::vector<std::uint8_t>& closed, int component = -1) const;
    // The connected part of a node (all edges open), and the largest part: the main network.
    [[nodiscard]] int Component(int node) const { return m_component[static_cast<std::size_t>(node)]; }
    [[nodiscard]] int MainComponent() const { return m_mainComponent; }
    // The count of connected parts; the fragments joined at Load.
    [[nodiscard]] int ComponentCount() const { return m_componentCount; }
    [[nodiscard]] int JoinedFragments() const { return m_joinedFragments; }
    // The nodes of the shortest open path, both ends included; empty when the ends are not joined.
    [[nodiscard]] std::vector<int> ShortestPath(int from, int to, const std::vector<std::uint8_t>& closed) const;
    // The edges whose segment meets the polygon (a ring of positions, closed or not): an end inside it or
    // a crossing of its outline.
    [[nodiscard]] std::vector<int> EdgesMeeting(const std::vector<LonLat>& polygon) const;

private:
    int nodeAt(LonLat p);
    void addEdge(int a, int b, LonLat from, LonLat to);
    void findComponents();
    void joinFragments();

    std::vector<LonLat> m_nodes;
    std::vector<Edge> m_edges;
    std::vector<std::vector<int>> m_adjacent;   // edge indices per node
    std::vector<int> m_component;               // connected part per node
    int m_componentCount = 0;
    int m_mainComponent = -1;
    int m_joinedFragments = 0;
};

// Geodesic distance on WGS84 in nautical miles.
[[nodiscard]] double GeodesicNm(LonLat a, LonLat b);

}  // namespace orveld::croutes
