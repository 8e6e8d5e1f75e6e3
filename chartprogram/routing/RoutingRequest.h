// The request of the "Send Request" button: a routing request document built from the request page and
// the current route, written as "<ticket>.req" (UTF-16LE behind FF FE) into the exchange (VodUdu)
// folder. In demo mode a recognised demonstration route gets its prepared answer copied there instead.
//
// Thread safety: main thread only.
//
//     std::string path;
//     if (CreateRequestFile(page, EditedRoute(), context, path)) ...
#pragma once

#include "chartprogram/common/RouteTypes.h"
#include "chartprogram/routing/RoutingExport.h"
#include "chartprogram/routing/SWRoutingSettings.h"

#include <array>
#include <filesystem>
#include <functional>
#include <string>

namespace orveld {

// The request page as shown.
struct RoutingRequestPage {
    SWRoutingSettings values;
    std::string edtReqRouteName;
    double departureDate = 0;   // date picker (whole days used)
    double departureTime = 0;   // time picker (its time of day used)
    double targetDate = 0;
    double targetTime = 0;
};

struct RoutingRequestContext {
    bool windowShown = false;
    bool requestPageActive = false;
    std::filesystem::path voduduFolder;
    bool demoMode = false;
    std::filesystem::path demoAnswersFolder;
    double now = 0;   // for the generated route name
};

// The prepared answers' base names: 1, 2 "Case2 South Africa-Australia" (evaluation, arrival time),
// 3, 4 "Case1 EU-US", 5 "Europa - USA 4" (arrival time).
inline constexpr std::array<const char*, 5> kDemoTickets = {
    "dec0a001-0000-4000-8000-000000000001", "dec0a002-0000-4000-8000-000000000002",
    "dec0a003-0000-4000-8000-000000000003", "dec0a004-0000-4000-8000-000000000004",
    "dec0a005-0000-4000-8000-000000000005"};

// A fresh ticket: a new GUID, 36 lower-case characters without braces.
[[nodiscard]] std::string NewRoutingTicket();
// The demo ticket for a route name and Optimize-for choice; empty when a fresh one is to be used.
[[nodiscard]] std::string DemoTicketFor(const std::string& routeName, int choice);
// "yyyy-mm-ddThh:nn:ss" of a date's whole days and a time's time of day; empty outside the calendar.
[[nodiscard]] std::string RequestDateTimeText(double date, double time);

// True when the request file (or in demo mode the prepared answer) is in the exchange folder. path is set
// once the request file is about to be written.
bool CreateRequestFile(const RoutingRequestPage& page, const R_typ& route, const RoutingRequestContext& context,
                       std::string& path);
// The button: builds and sends, tells the outcome on the message panel, then hides the window.
void btnReqSendClick(const RoutingRequestPage& page, const R_typ& route, const RoutingRequestContext& context,
                     const RoutingInfoMessage& message, const std::function<void()>& hideWindow);

}  // namespace orveld
