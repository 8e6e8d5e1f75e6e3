// Shared steps of the manager's files: waypoint times and positions of an evaluated route.
#pragma once

#include "chartprogram/routing/SWRoutingManager.h"
#include "chartprogram/routingdocs/EvaluatedRouteElements.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <string_view>

namespace orveld::routingdetail {

// A waypoint time that names no existing date or time: the operation that meets it ends as it would on a
// conversion failure.
struct BadRouteTime : std::runtime_error {
    BadRouteTime() : std::runtime_error("invalid route time") {}
};

// ParseXmlDateTime of the waypoint's Time (0 without one); throws BadRouteTime for an impossible date.
inline double timeOf(const SWRouting::PerformanceWaypoint& wp)
{
    if (!wp.Time) return 0.0;
    const std::optional<double> t = ParseXmlDateTime(*wp.Time);
    if (!t) throw BadRouteTime();
    return *t;
}

inline GeoPoint positionOf(const SWRouting::PerformanceWaypoint& wp)
{
    return GeoPoint{deg2nrm(wp.Lon), deg2nrm(wp.Lat)};
}

// The rhumb-line course in degrees 0..360 from a to b.
inline double rhumbCourseDegrees(const SWRouting::PerformanceWaypoint& a, const SWRouting::PerformanceWaypoint& b)
{
    double distance = 0, course = 0;
    RL_InvPosComputation(positionOf(a), positionOf(b), &distance, &course);
    double deg = rad2deg(course);
    if (deg < 0) deg += 360.0;
    return deg;
}

inline bool sameLetter(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// Removes every occurrence of word, ignoring case.
inline void eraseAllIgnoringCase(std::string& text, std::string_view word)
{
    for (std::size_t i = 0; i + word.size() <= text.size();) {
        if (std::equal(word.begin(), word.end(), text.begin() + static_cast<std::ptrdiff_t>(i), sameLetter))
            text.erase(i, word.size());
        else
            ++i;
    }
}

inline bool containsIgnoringCase(const std::string& text, std::string_view word)
{
    return std::search(text.begin(), text.end(), word.begin(), word.end(), sameLetter) != text.end();
}

// printf into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orveld::routingdetail
