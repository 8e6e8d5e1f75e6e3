/*
 * Turns the request page and the current route into a request document and saves it in the
 * exchange folder under a ticket. CreateRequestFile builds it in stages: loading condition,
 * optimizer settings for choices 1 to 4, then the route with its waypoints. Each part comes from
 * the factory, is filled in and is then moved into the request, so it must be complete before
 * that. The exchange folder is not touched until all parts are built; demo mode branches off just
 * before the write and may copy a prepared answer pair instead. btnReqSendClick wraps this for the
 * button and reports the result.
 */
#include "chartprogram/routing/RoutingRequest.h"

#include "chartprogram/routing/RoutingFormat.h"
#include "chartprogram/routing/detail/RoutingInternals.h"
#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/xmlbinding/xmlBBuffer.h"
#include "platform/com/Guid.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace orveld {

namespace fs = std::filesystem;

namespace {

// The encoding named here must agree with the UTF-16 text that SaveUnicodeTextFile writes.
constexpr const char* kXmlHeader = "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n";
constexpr const char* kSchemaInstance = "http://www.w3.org/2001/XMLSchema-instance";

// Copies a prepared answer file over one of the same name.
bool copyReplacing(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    return !ec;
}

}  // namespace

std::string NewRoutingTicket()
{
    std::string text = com::Guid::create().toString();
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '{' || c == '}'; }), text.end());
    // The cast matters because tolower is undefined for negative char values.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name only has to contain the demonstration text, in any case of letters. An empty result is
// no error: the caller then keeps its fresh ticket.
std::string DemoTicketFor(const std::string& routeName, int choice)
{
    if (routingdetail::containsIgnoringCase(routeName, "Case2 South Africa-Australia")) {
        if (choice == 0) return kDemoTickets[0];
        if (choice == 1) return kDemoTickets[1];
        return {};
    }
    if (routingdetail::containsIgnoringCase(routeName, "Case1 EU-US")) {
        if (choice == 0) return kDemoTickets[2];
        if (choice == 1) return kDemoTickets[3];
        return {};
    }
    if (routingdetail::containsIgnoringCase(routeName, "Europa - USA 4") && choice == 1) return kDemoTickets[4];
    return {};
}

std::string RequestDateTimeText(double date, double time)
{
    if (!std::isfinite(date) || !std::isfinite(time)) return {};
    // Joins the whole days of one picker with the time of day of the other: date 45000.75 and time
    // 2.25 give 45000.25, which is 06:00. The absolute value keeps the time of day positive for a
    // negative time, so -1.25 also gives 0.25.
    const double value = std::trunc(date) + std::fabs(time - std::trunc(time));
    std::string text;
    if (!FormatRequestDateTime(value, text)) return {};
    // The document carries these times without a trailing Z.
    if (!text.empty() && text.back() == 'Z') text.pop_back();
    return text;
}

bool CreateRequestFile(const RoutingRequestPage& page, const R_typ& route, const RoutingRequestContext& context,
                       std::string& path)
{
    try {
        if (context.voduduFolder.empty() || !context.windowShown || !context.requestPageActive) return false;
        SWRouting::SWRoutingFactory* factory = SWRouting::TheSWRoutingAcceptor.Factory();
        if (!factory) return false;
        const SWRoutingSettings& v = page.values;
        const int choice = v.cmbReqPriority;

        std::unique_ptr<SWRouting::Request> request = factory->CreateRequest();
        if (!request) return false;
        request->SetHeader(kXmlHeader);
        request->SetXmlnsXsi(kSchemaInstance);
        std::string ticket = NewRoutingTicket();
        if (ticket.empty()) return false;
        request->SetRequestID(ticket);
        // Choice 0 asks for an evaluation of the route as it stands, and other choices for an
        // optimization, as the generated route names below also tell.
        request->requestType = choice == 0 ? 1 : 3;

        auto loading = factory->CreateBasicLoadingCondition();
        if (!loading) return false;
        loading->MeanDraught = PageNumber(v.edtReqDraught);
        loading->Trim = PageNumber(v.edtReqTrim);
        loading->Displacement = PageNumber(v.edtReqDispl);
        loading->Lcg = PageNumber(v.edtReqLCG);
        loading->TPI = PageNumber(v.edtReqTPI);
        // An empty field is told apart from an entered 0: the flag stays 0 and no number is set.
        loading->HasNoOfContainersInStack = v.edtReqContainers.empty() ? 0 : 1;
        if (loading->HasNoOfContainersInStack) loading->NoOfContainersInStack = PageNumber(v.edtReqContainers);
        request->SetBasicLoadingCondition(std::move(loading));

        const std::string target = RequestDateTimeText(page.targetDate, page.targetTime);
        if (choice >= 1 && choice <= 4) {
            auto settings = factory->CreateOptimizerSettings();
            if (!settings) return false;
            settings->Priority = choice;
            // The control counts in half steps, so 7 means 3.5; the speeds below count in tenths,
            // so 125 means 12.5.
            if (v.chbReqMaxWaves) settings->MaxWaveHeightConstraint = v.udReqMaxWaves * 0.5;
            settings->MinSpeed = v.udReqSpeedMin * 0.1;
            settings->MaxSpeed = v.udReqSpeedMax * 0.1;
            // Combo items "Low", "Normal", "High" and "Narrow", "Normal", "Wide" against the enumerations
            // High 1 .. Low 3 and Wide 1 .. Narrow 3.
            settings->Accuracy = v.cmbReqAccuracy >= 0 && v.cmbReqAccuracy <= 2 ? 3 - v.cmbReqAccuracy : 0;
            settings->GeographicSpread = v.cmbReqGeoSpread >= 0 && v.cmbReqGeoSpread <= 2 ? 3 - v.cmbReqGeoSpread : 0;
            if (choice == 1 || choice == 4) settings->SetTargetArrivalTime(target);
            if (choice == 4) {
                auto costs = factory->CreateOptimizerExplicitCosts();
                if (!costs) return false;
                costs->DayCost = PageNumber(v.edtReqDayCosts);
                costs->EarlyArrivalCost = PageNumber(v.edtReqEarlyCosts);
                costs->LateArrivalCost = PageNumber(v.edtReqLateCosts);
                const double fuel = PageNumber(v.edtReqFuelCosts);
                // The page has a single fuel price, which is used for all five fuel kinds.
                costs->GasCost = costs->HSDOCost = costs->HSFOCost = costs->LSDOCost = costs->LSFOCost = fuel;
                settings->SetCosts(std::move(costs));
            }
            request->SetOptSettings(std::move(settings));
        }

        auto requestRoute = factory->CreateRoute();
        if (!requestRoute) return false;
        requestRoute->SetETD(RequestDateTimeText(page.departureDate, page.departureTime));
        std::string name = page.edtReqRouteName;
        if (name.empty()) {
            // A space goes in after the first dot, so a day text such as "5.3" would read "5. 3"
            // in the name.
            std::string day = RouteDayMonthText(context.now);
            const std::size_t dot = day.find('.');
            if (dot != std::string::npos) day.insert(dot + 1, " ");
            name = RoutingFormat(choice == 0 ? "Route for evaluation %s" : "Route for optimization %s", {day});
        }
        requestRoute->SetRouteId(name);
        // A route without an id or with fewer than two waypoints cannot be sent; nothing has been
        // written at this point.
        if (route.id == 0 || route.count < 2) return false;
        requestRoute->RouteSpeedSetting = route.def_speed * 0.1;
        // The count is capped so that the loop stays within the waypoint array.
        const int count = std::min(route.count, kMaxRouteWaypoints);
        for (int i = 0; i < count; ++i) {
            const WP_typ& wp = route.wp[static_cast<std::size_t>(i)];
            // Waypoints with leg kind 2 are left out, so the document can hold fewer than count.
            if (wp.leg_kind == 2) continue;
            auto w = factory->CreateWaypoint();
            auto time = factory->CreateNillable_Value();
            if (!w || !time) break;
            const bool last = i + 1 == route.count;
            w->Lat = nrm2deg(wp.pos.y);
            w->Lon = nrm2deg(wp.pos.x);
            w->LegDistance = wp.leg_dist;
            w->LegCourse = wp.leg_course;
            // A speed of 0 means none was set for the leg, which leaves it to the optimizer (2). A
            // speed of 145 is sent as 14.5 and fixed (1). The route's last waypoint is always
            // marked as fixed, even with speed 0.
            const bool ownSpeed = wp.speed != 0 || last;
            w->LegIsSpeedOptimizable = ownSpeed ? 1 : 2;   // TrueFalse: 1 false, 2 true
            if (ownSpeed) w->LegSpeedSetting = wp.speed * 0.1;
            // Track follows the same rule with the lane: 0 leaves it open to the optimizer, except
            // at the last waypoint.
            w->LegIsTrackOptimizable = wp.lane != 0 || last ? 1 : 2;
            w->LegType = wp.leg_kind == 1 ? 2 : 1;
            // A delay makes the waypoint a stop, and its duration is sent divided by 60: 90
            // becomes 1.5.
            if (wp.delay >= 1) {
                w->WaypointType = 4;   // Stop
                w->StoppageDuration = wp.delay / 60.0;
            } else {
                w->WaypointType = 1;   // User
            }
            // The waypoint's time is sent as an explicit nil, not left out.
            time->Nil = 1;
            w->SetTime(std::move(time));
            requestRoute->AddWaypoint(std::move(w));
        }
        request->SetRoute(std::move(requestRoute));

        if (context.demoMode) {
            // The name as typed on the page is matched, not the generated one, so an empty field
            // finds no demo ticket.
            const std::string demo = DemoTicketFor(page.edtReqRouteName, choice);
            if (!demo.empty()) ticket = demo;
            request->SetRequestID(ticket);
            const fs::path prc = context.demoAnswersFolder / (ticket + ".prc");
            const fs::path rsp = context.demoAnswersFolder / (ticket + ".rsp");
            std::error_code ec;
            // Without a prepared ".prc" the code goes on to write an ordinary request, under the
            // demo ticket if one matched. RoutingReceiver acts only once both files are in the
            // folder.
            if (fs::is_regular_file(prc, ec) && copyReplacing(prc, context.voduduFolder / prc.filename()) &&
                fs::is_regular_file(rsp, ec))
                return copyReplacing(rsp, context.voduduFolder / rsp.filename());
        }

        const fs::path file = context.voduduFolder / (ticket + ".req");
        // Set before the write, so a filled path does not prove that the file was saved; only the
        // return value does.
        path = file.string();
        // The document is composed in memory first, so an exception while writing it out leaves no
        // partial file.
        xmlBStringBuffer out;
        request->Write(&out);
        return SaveUnicodeTextFile(file, out.View());
    } catch (const std::exception&) {
        return false;
    }
}

void btnReqSendClick(const RoutingRequestPage& page, const R_typ& route, const RoutingRequestContext& context,
                     const RoutingInfoMessage& message, const std::function<void()>& hideWindow)
{
    std::string path;
    const bool sent = CreateRequestFile(page, route, context, path);
    if (message) {
        if (sent)
            message("Request has been created and sent to SeaWare.", "You will receive the response in a few minutes.",
                    60);
        else
            message("Request was not saved successfully", "", 60);
    }
    // The window is hidden after a failure too. Both callbacks are optional and skipped when
    // empty.
    if (hideWindow) hideWindow();
}

}  // namespace orveld
