// A routing reply turned into a route file of the proprietary sentences, for the route-file import.
#include "chartprogram/routing/SWRoutingManager.h"

#include "chartprogram/routing/detail/RoutingInternals.h"
#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/userobjects/UserDataTexts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace orveld {

namespace fs = std::filesystem;
using routingdetail::format;

namespace {

// Rounded to the nearest integer, halves to the even neighbour, clamped into [low, high]; 0 for a value
// that is not a number.
int roundedClamped(double value, int low, int high)
{
    // A NaN fails both comparisons and gives 0. It must be caught here, since it would also pass
    // the range tests below and reach the cast, which is undefined for it.
    if (!std::isfinite(value)) return value > 0 ? high : (value < 0 ? low : 0);
    // Halves go to even under the default rounding mode: 12.5 gives 12 and 13.5 gives 14. Clamping
    // before the cast keeps the cast within int.
    const double r = std::nearbyint(value);
    if (r < low) return low;
    if (r > high) return high;
    return static_cast<int>(r);
}

// The comma is part of the text, so an unknown priority leaves the whole field out of the sentence
// it is appended to.
const char* priorityText(int priority)
{
    switch (priority) {
    case 1: return ",ArrivalTime";
    case 2: return ",SailingTime";
    case 3: return ",LowestFuel";
    case 4: return ",TotalCost";
    default: return "";
    }
}

}  // namespace

bool SWRoutingManager::ConvertResponseFile(const fs::path& responsePath, int laneDefault, int speedDefault,
                                           int turnDefault)
{
    try {
        std::unique_ptr<SWRouting::Response> response;
        std::unique_ptr<SWRouting::Request> request;
        if (!readPair(responsePath, response, request, true)) return false;
        fs::path routePath = responsePath;
        // The route file lands beside the reply: reply.xml gives reply.lst.
        routePath.replace_extension(".lst");
        return WriteRouteFile(routePath, laneDefault, response.get(), request.get(), speedDefault, turnDefault);
    } catch (const std::exception&) {
        return false;
    }
}

bool SWRoutingManager::WriteRouteFile(const fs::path& routePath, int laneDefault, const SWRouting::Response* response,
                                      const SWRouting::Request* request, int speedDefault, int turnDefault)
{
    // A null argument stands for the document in view, separately for reply and request. The
    // request may still be null afterwards, so its later uses test for it.
    if (!response) response = m_view.response;
    if (!request) request = m_view.request;
    if (!response) {
        m_lastError = "No response is currently loaded.";
        return false;
    }
    const SWRouting::EvaluatedRoute* route = response->evaluatedRoute.get();
    const int n = route ? route->PerformanceWaypointCount() : 0;
    if (n == 0) {
        m_lastError = "The response does not contain any waypoints.";
        return false;
    }
    // The "{SW}" line names the reply file the route is found by later: only a ticket may stand there.
    if (!response->requestID || !IsTicketText(*response->requestID)) {
        m_lastError = "The response carries no valid request id.";
        return false;
    }
    try {
        std::string lines = "$PZQNAD\n";
        double length = 0;
        // Sums the legs between neighbouring points; a single waypoint leaves the length at 0.
        for (int i = 1; i < n; ++i) {
            const auto* a = route->GetPerformanceWaypoint(i - 1);
            const auto* b = route->GetPerformanceWaypoint(i);
            double d = 0;
            RL_InvPosComputation(routingdetail::positionOf(*a), routingdetail::positionOf(*b), &d, nullptr);
            length += d;
        }
        std::string name = route->RouteId ? *route->RouteId : std::string();
        if (name.empty()) name = format("Seaware response %s", ShortDateText(ShipNow()).c_str());
        // A control character would split the sentence (a CR LF in the name adds lines to the file).
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
        // The markers are removed just when the name is too long, and before the cut, so more of
        // the real name survives. A 22-character name with " (optimized)" has 34; without the
        // marker 23 remain and nothing is cut.
        if (name.size() > 30) {
            routingdetail::eraseAllIgnoringCase(name, "(evaluated)");
            routingdetail::eraseAllIgnoringCase(name, "(optimized)");
        }
        if (name.size() > 30) name.resize(30);
        lines += format("$PZQNR,%.01f,%d,%s\n", length, n, name.c_str());

        const auto* w0 = route->GetPerformanceWaypoint(0);
        // Speeds are written in tenths: 14.25 becomes 142.5 and rounds to 142. The request's own
        // setting goes before the first waypoint's.
        int speed = 0;
        if (request && request->route)
            speed = roundedClamped(request->route->RouteSpeedSetting * 10.0, 0, 65535);
        else if (w0)
            speed = roundedClamped(w0->LegSpeedSetting * 10.0, 0, 65535);
        else
            speed = speedDefault;
        // A speed of zero is replaced by 10 tenths, that is 1.0.
        if (speed == 0) speed = 10;
        // The first position is written twice: here with the route's defaults, and again as the
        // first of the 9 sentences below.
        lines += format("$PZQNP,8,%s,%d,%d,%d,0,L,N,0\n", FormatRoutePosition(w0->Lon, w0->Lat).c_str(), laneDefault,
                        turnDefault, speed);

        // Lives outside the loop so that a point whose leg type is not 1, 2 or 3 repeats the
        // letter of the point before it. It starts as a blank to keep the field one character
        // wide.
        std::string letter = " ";
        // The speed last seen, in whole units rather than tenths, against which the speed settings
        // are compared.
        double comparison = speed / 10.0;
        for (int i = 0; i < n; ++i) {
            const auto* w = route->GetPerformanceWaypoint(i);
            int pointSpeed = speed;
            // Without a positive computed speed the point gets the route speed, while comparison
            // keeps its earlier value.
            if (w->LegPerformance && w->LegPerformance->Speed > 0) {
                pointSpeed = roundedClamped(w->LegPerformance->Speed * 10.0, 0, 65535);
                comparison = w->LegPerformance->Speed;
            }
            // A delay of 1.5 hours is written as 90. StoppageDuration goes first if both are
            // present, and the clamp keeps the value within a signed 16-bit field.
            int delay = 0;
            if (w->HasStoppageDuration)
                delay = roundedClamped(w->StoppageDuration * 60.0, -32768, 32767);
            else if (w->HasStoppageDurationHours)
                delay = roundedClamped(w->StoppageDurationHours * 60.0, -32768, 32767);
            if (w->LegType == 1 || w->LegType == 3) letter = "L";
            else if (w->LegType == 2) letter = "G";
            // A leg of exactly 300, or with a NaN distance, becomes L. The change is kept in
            // letter, so a following point without a known type inherits L as well.
            if (letter == "G" && !(w->LegDistance > 300.0)) letter = "L";
            lines += format("$PZQNP,9,%s,%d,%d,%d,%d,%1s,N,0\n", FormatRoutePosition(w->Lon, w->Lat).c_str(),
                            laneDefault, 0, pointSpeed, delay, letter.c_str());
            // The route's information lines follow its first point. The continue below means that
            // point gets no setting lines.
            if (i == 0) {
                lines += "$PZQNI,{FR}\n$PZQNI,{TO}\n$PZQNI,{OW}\n";
                if (response->requestType == 1 || response->requestType == 2) {
                    lines += "$PZQNI,{TG}SeaWare,Evaluated\n";
                } else {
                    const int priority = request && request->optSettings ? request->optSettings->Priority : 0;
                    lines += format("$PZQNI,{TG}SeaWare,Optimized%s\n", priorityText(priority));
                }
                lines += format("$PZQNI,{SW}%s\n", response->requestID->c_str());
                continue;
            }
            // Zero means not set. A setting equal to the speed last seen would say nothing new and
            // is left out.
            if (w->LegSpeedSetting != 0 && w->LegSpeedSetting != comparison)
                lines += format("$PZQNI,Speed setting: %.2f kn\n", w->LegSpeedSetting);
            if (w->LegPowerSetting != 0) lines += format("$PZQNI,Power setting: %.2f\n", w->LegPowerSetting);
            if (w->LegRpmSetting != 0) lines += format("$PZQNI,RPM setting: %.2f\n", w->LegRpmSetting);
        }
        // The text is complete before the file is touched, so an exception above leaves an
        // existing route file as it was.
        return WriteTextFile(routePath, lines);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace orveld
