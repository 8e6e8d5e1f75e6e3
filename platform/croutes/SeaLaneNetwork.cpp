/*
 * Builds a graph of sea lanes from GeoJSON lines and answers nearest-node, shortest-path and
 * polygon queries on it. Load merges equal points into nodes, turns each pair of neighbouring
 * points into an edge, then links nearby fragments to the largest component. Nodes, edges and
 * components are plain indices into parallel vectors, and callers pass closures as one flag per
 * edge number, so those numbers must stay fixed after Load. The queries change nothing in the
 * network.
 */
#include "platform/croutes/SeaLaneNetwork.h"
#include "platform/croutes/JsonText.h"

#include <GeographicLib/Geodesic.hpp>
#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <queue>
#include <unordered_map>

namespace orveld::croutes {

namespace {

constexpr double kMetresPerNm = 1852.0;
constexpr double kKeyResolution = 1e6;   // positions closer than a millionth of a degree are one node

// The output may already be overwritten when this returns false, so use it only after a true
// result. JSON positions have the longitude first.
bool validPosition(const Json::Value& v, LonLat& out) {
    if (!v.isArray() || v.size() < 2 || !v[0].isNumeric() || !v[1].isNumeric()) return false;
    out.lon = v[0].asDouble();
    out.lat = v[1].asDouble();
    return std::isfinite(out.lon) && std::isfinite(out.lat) && std::fabs(out.lon) <= 180.0 && std::fabs(out.lat) <= 90.0;
}

std::uint64_t keyOf(LonLat p) {
    // The two sides of the 180th meridian are one meridian.
    const double lon = p.lon == -180.0 ? 180.0 : p.lon;
    // Shifting by 180 and 90 makes both numbers non-negative. The latitude part is at most
    // 180000000, below the factor 200000000, so two different pairs cannot share a key: longitude
    // 1.5, latitude 2 gives 181500000 and 92000000, hence 36300000092000000.
    const auto x = static_cast<std::int64_t>(std::llround((lon + 180.0) * kKeyResolution));
    const auto y = static_cast<std::int64_t>(std::llround((p.lat + 90.0) * kKeyResolution));
    return static_cast<std::uint64_t>(x) * 200000000ull + static_cast<std::uint64_t>(y);
}

// Squared distance on a plane tangent at the position, in degrees of latitude: enough to find the
// nearest node.
double roughDistance2(LonLat a, LonLat b) {
    double dlon = std::fabs(a.lon - b.lon);
    // Takes the short way round: 179 and -179 differ by 358, which becomes 2.
    if (dlon > 180.0) dlon = 360.0 - dlon;
    // Degrees of longitude shrink towards the poles; at latitude 60 one counts as half a degree of
    // latitude.
    const double dx = dlon * std::cos(a.lat * 3.141592653589793 / 180.0);
    const double dy = a.lat - b.lat;
    return dx * dx + dy * dy;
}

// Positive when b lies to the left of the direction from o to a, negative to the right, 0 when the
// three are in line.
double cross(LonLat o, LonLat a, LonLat b) { return (a.lon - o.lon) * (b.lat - o.lat) - (a.lat - o.lat) * (b.lon - o.lon); }

// Compares with the segment's bounding box only, so it is right just for a point already known to
// be in line with a and b.
bool onSegment(LonLat p, LonLat a, LonLat b) {
    return std::min(a.lon, b.lon) <= p.lon && p.lon <= std::max(a.lon, b.lon) && std::min(a.lat, b.lat) <= p.lat &&
           p.lat <= std::max(a.lat, b.lat);
}

// The first test finds a true crossing, where each segment has its ends on both sides of the
// other. The second finds touching ends and overlapping segments in line, which give a cross
// product of 0.
bool segmentsMeet(LonLat p1, LonLat p2, LonLat q1, LonLat q2) {
    const double d1 = cross(q1, q2, p1), d2 = cross(q1, q2, p2);
    const double d3 = cross(p1, p2, q1), d4 = cross(p1, p2, q2);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return (d1 == 0 && onSegment(p1, q1, q2)) || (d2 == 0 && onSegment(p2, q1, q2)) ||
           (d3 == 0 && onSegment(q1, p1, p2)) || (d4 == 0 && onSegment(q2, p1, p2));
}

// Counts how often a ray going east from the point crosses the ring; an odd count means inside.
// The ring may repeat its first point at the end or not, since a side of no length never changes
// the count.
bool inside(LonLat p, const std::vector<LonLat>& ring) {
    bool in = false;
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
        const LonLat a = ring[i], b = ring[j];
        // The strict test on one side of each latitude counts a corner once, not twice, and also
        // skips level sides, so the division never meets a zero.
        if ((a.lat > p.lat) != (b.lat > p.lat) && p.lon < (b.lon - a.lon) * (p.lat - a.lat) / (b.lat - a.lat) + a.lon)
            in = !in;
    }
    return in;
}

}  // namespace

double GeodesicNm(LonLat a, LonLat b) {
    double metres = 0;
    // GeographicLib takes latitude before longitude, the reverse of LonLat's order.
    GeographicLib::Geodesic::WGS84().Inverse(a.lat, a.lon, b.lat, b.lon, metres);
    return metres / kMetresPerNm;
}

// Appends without looking for an existing node; Load's key map does that. The adjacency list must
// grow along with the nodes, as both share one index.
int SeaLaneNetwork::nodeAt(LonLat p) {
    m_nodes.push_back(p);
    m_adjacent.emplace_back();
    return static_cast<int>(m_nodes.size() - 1);
}

void SeaLaneNetwork::addEdge(int a, int b, LonLat from, LonLat to) {
    // The edge's number is the list's size before the edge is appended, so both ends have to be
    // noted first.
    m_adjacent[static_cast<std::size_t>(a)].push_back(static_cast<int>(m_edges.size()));
    m_adjacent[static_cast<std::size_t>(b)].push_back(static_cast<int>(m_edges.size()));
    // The edge keeps its own end positions beside the node numbers, because a node at longitude
    // 180 may stand for a line end given as -180, and the polygon tests need the side the line was
    // drawn on.
    m_edges.push_back(Edge{a, b, GeodesicNm(from, to), from, to});
}

// Flood-fills from each node not yet numbered, with its own stack instead of recursion, so a long
// chain of lanes cannot exhaust the call stack.
void SeaLaneNetwork::findComponents() {
    m_component.assign(m_nodes.size(), -1);
    std::vector<int> sizes;
    std::vector<int> stack;
    for (std::size_t start = 0; start < m_nodes.size(); ++start) {
        if (m_component[start] >= 0) continue;
        const int id = static_cast<int>(sizes.size());
        int size = 0;
        m_component[start] = id;
        stack.assign(1, static_cast<int>(start));
        while (!stack.empty()) {
            const int u = stack.back();
            stack.pop_back();
            ++size;
            for (const int e : m_adjacent[static_cast<std::size_t>(u)]) {
                const Edge& edge = m_edges[static_cast<std::size_t>(e)];
                const int v = edge.a == u ? edge.b : edge.a;
                // Numbered when pushed, not when popped, so a node enters the stack once and is
                // counted once in the size.
                if (m_component[static_cast<std::size_t>(v)] < 0) {
                    m_component[static_cast<std::size_t>(v)] = id;
                    stack.push_back(v);
                }
            }
        }
        sizes.push_back(size);
    }
    m_componentCount = static_cast<int>(sizes.size());
    // Between components of equal size the first found is the main one.
    m_mainComponent = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
}

void SeaLaneNetwork::joinFragments() {
    findComponents();
    // Per fragment: its point nearest to the main network and that network's node.
    struct Join {
        double nm = std::numeric_limits<double>::infinity();
        int from = -1, to = -1;
    };
    std::vector<Join> joins(static_cast<std::size_t>(m_componentCount));
    std::vector<int> main;
    for (std::size_t n = 0; n < m_nodes.size(); ++n)
        if (m_component[n] == m_mainComponent) main.push_back(static_cast<int>(n));
    // One degree of latitude is 60 NM: a main node farther than that in latitude cannot be within reach.
    const double reachDegrees = kFragmentJoinNm / 60.0;
    for (std::size_t n = 0; n < m_nodes.size(); ++n) {
        const int c = m_component[n];
        if (c == m_mainComponent) continue;
        // The main component's own entry stays at from = -1 and is passed over when the joins are
        // made, as is a fragment with no main node in the latitude band.
        Join& best = joins[static_cast<std::size_t>(c)];
        for (const int m : main) {
            const LonLat& p = m_nodes[static_cast<std::size_t>(m)];
            // A cheap test that spares the geodesic calculation for most pairs; without it the
            // cost is fragment nodes times main nodes.
            if (std::fabs(p.lat - m_nodes[n].lat) > reachDegrees) continue;
            const double nm = GeodesicNm(m_nodes[n], p);
            if (nm < best.nm) best = {nm, static_cast<int>(n), m};
        }
    }
    m_joinedFragments = 0;
    for (const Join& j : joins) {
        if (j.from < 0 || j.nm > kFragmentJoinNm) continue;
        // The join is an ordinary edge: it is searched by length and can be closed by a polygon
        // like any other lane.
        addEdge(j.from, j.to, m_nodes[static_cast<std::size_t>(j.from)], m_nodes[static_cast<std::size_t>(j.to)]);
        ++m_joinedFragments;
    }
    // The new edges merged components, so the numbers from the first pass no longer hold.
    findComponents();
}

bool SeaLaneNetwork::Load(std::string_view geoJson, std::string* error) {
    // Cleared before reading, so a failed load leaves an empty network rather than the previous
    // one.
    m_nodes.clear();
    m_edges.clear();
    m_adjacent.clear();
    m_component.clear();
    m_componentCount = 0;
    m_mainComponent = -1;
    m_joinedFragments = 0;
    const auto fail = [error](const char* why) {
        if (error) *error = why;
        return false;
    };
    Json::Value root;
    if (!ReadJsonText(geoJson, root))
        return fail("the sea-lane network is no JSON text");
    if (!root.isObject() || !root["features"].isArray()) return fail("the sea-lane network holds no features");
    std::unordered_map<std::uint64_t, int> nodes;
    const auto node = [&](LonLat p) {
        const auto [it, added] = nodes.try_emplace(keyOf(p), 0);
        // The 0 put in by try_emplace is a placeholder until the new node's number is known.
        if (added) it->second = nodeAt(p);
        return it->second;
    };
    for (const Json::Value& feature : root["features"]) {
        if (!feature.isObject()) continue;
        const Json::Value& geometry = feature["geometry"];
        if (!geometry.isObject() || !geometry["type"].isString() || geometry["type"].asString() != "LineString") continue;
        const Json::Value& coordinates = geometry["coordinates"];
        if (!coordinates.isArray()) continue;
        LonLat previous{};
        bool havePrevious = false;
        for (const Json::Value& c : coordinates) {
            LonLat p;
            if (!validPosition(c, p)) {
                havePrevious = false;   // a bad point breaks the line
                continue;
            }
            if (havePrevious) {
                const int a = node(previous), b = node(p);
                // Points that round to the same key are one node, and an edge from a node to
                // itself would lead nowhere.
                if (a != b) addEdge(a, b, previous, p);
            }
            previous = p;
            havePrevious = true;
        }
    }
    if (m_edges.empty()) {
        // Nodes can exist without an edge when a line's points all fell on one key.
        m_nodes.clear();
        m_adjacent.clear();
        return fail("the sea-lane network holds no lane");
    }
    joinFragments();
    return true;
}

int SeaLaneNetwork::NearestNode(LonLat position, const std::vector<std::uint8_t>& closed, int component) const {
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t n = 0; n < m_nodes.size(); ++n) {
        if (component >= 0 && m_component[n] != component) continue;
        const auto& edges = m_adjacent[n];
        // A node counts only if at least one of its lanes is open; an empty flag list means that
        // nothing is closed.
        const bool open = std::any_of(edges.begin(), edges.end(), [&closed](int e) {
            return closed.empty() || closed[static_cast<std::size_t>(e)] == 0;
        });
        if (!open) continue;
        const double d = roughDistance2(position, m_nodes[n]);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(n);
        }
    }
    return best;
}

// Dijkstra's search; it relies on lengths never being negative. An empty result means no open
// path, while equal ends give a path of that one node.
std::vector<int> SeaLaneNetwork::ShortestPath(int from, int to, const std::vector<std::uint8_t>& closed) const {
    const auto n = static_cast<int>(m_nodes.size());
    if (from < 0 || to < 0 || from >= n || to >= n) return {};
    std::vector<double> distance(m_nodes.size(), std::numeric_limits<double>::infinity());
    std::vector<int> via(m_nodes.size(), -1);
    using Entry = std::pair<double, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    distance[static_cast<std::size_t>(from)] = 0;
    queue.emplace(0.0, from);
    while (!queue.empty()) {
        const auto [d, u] = queue.top();
        queue.pop();
        // A node is queued again whenever a shorter way to it turns up, and the older, longer
        // entries are dropped here. Queued at 9 and later at 7, it is expanded at 7 and the 9 is
        // skipped.
        if (d > distance[static_cast<std::size_t>(u)]) continue;
        // Once the target comes off the queue its distance is final, as whatever is still queued
        // is at least as far.
        if (u == to) break;
        for (const int e : m_adjacent[static_cast<std::size_t>(u)]) {
            if (!closed.empty() && closed[static_cast<std::size_t>(e)] != 0) continue;
            const Edge& edge = m_edges[static_cast<std::size_t>(e)];
            const int v = edge.a == u ? edge.b : edge.a;
            const double nd = d + edge.lengthNm;
            if (nd < distance[static_cast<std::size_t>(v)]) {
                distance[static_cast<std::size_t>(v)] = nd;
                via[static_cast<std::size_t>(v)] = u;
                queue.emplace(nd, v);
            }
        }
    }
    if (from != to && via[static_cast<std::size_t>(to)] < 0) return {};
    std::vector<int> path;
    // Walks back from the target by predecessors and stops at the start, hence the reversal
    // afterwards.
    for (int v = to; v != -1; v = v == from ? -1 : via[static_cast<std::size_t>(v)]) path.push_back(v);
    std::reverse(path.begin(), path.end());
    return path;
}

// Returns edge numbers in rising order, each once. Two points are treated as a line, three or more
// as an area.
std::vector<int> SeaLaneNetwork::EdgesMeeting(const std::vector<LonLat>& polygon) const {
    std::vector<int> out;
    if (polygon.size() < 2) return out;
    // The limits start reversed, so the first point sets all four.
    double west = 180, east = -180, south = 90, north = -90;
    for (const LonLat& p : polygon) {
        west = std::min(west, p.lon);
        east = std::max(east, p.lon);
        south = std::min(south, p.lat);
        north = std::max(north, p.lat);
    }
    for (std::size_t e = 0; e < m_edges.size(); ++e) {
        const Edge& edge = m_edges[e];
        if (std::max(edge.from.lon, edge.to.lon) < west || std::min(edge.from.lon, edge.to.lon) > east ||
            std::max(edge.from.lat, edge.to.lat) < south || std::min(edge.from.lat, edge.to.lat) > north)
            continue;
        // Testing the ends finds a lane that lies wholly within the polygon and so crosses none of
        // its sides.
        bool meets = polygon.size() >= 3 && (inside(edge.from, polygon) || inside(edge.to, polygon));
        for (std::size_t i = 0; !meets && i + 1 < polygon.size(); ++i)
            meets = segmentsMeet(edge.from, edge.to, polygon[i], polygon[i + 1]);
        // Closes a ring whose last point does not repeat the first; if it does, this side is a
        // single point and adds nothing new.
        if (!meets && polygon.size() >= 3) meets = segmentsMeet(edge.from, edge.to, polygon.back(), polygon.front());
        if (meets) out.push_back(static_cast<int>(e));
    }
    return out;
}

}  // namespace orveld::croutes
