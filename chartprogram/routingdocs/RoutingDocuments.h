// The roots of the weather-routing exchange files: `Request` (written to the ".req" file, read back from
// the service's ".prc") and `Response` (read from the ".rsp").
//
// Main thread only. The caller owns a root and with it the whole tree.
//
//     auto request = TheSWRoutingAcceptor.Factory()->CreateRequest();
//     request->SetHeader("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n");
//     request->SetRequestID(ticket);
//     request->requestType = 3;   // OptimizeRoute
//     request->SetRoute(std::move(route));
//     xmlBStringBuffer out;
//     request->Write(&out);
#pragma once

#include "chartprogram/routingdocs/EvaluatedRouteElements.h"
#include "chartprogram/routingdocs/LoadingConditionElements.h"
#include "chartprogram/routingdocs/RouteElements.h"
#include "chartprogram/routingdocs/SWRoutingElement.h"
#include "chartprogram/routingdocs/TicketElements.h"

#include <memory>
#include <string>

namespace orveld::SWRouting {

class Request final : public SWRoutingElement<Request, 7831> {
public:
    static const engine::Schema& Schema();

    void SetRoute(xmlBOwned<Route> c) { route = c.Take(); }
    void SetBasicLoadingCondition(xmlBOwned<BasicLoadingCondition> c) { basicLoadingCondition = c.Take(); }
    void SetExtendedLoadingCondition(xmlBOwned<ExtendedLoadingCondition> c) { extendedLoadingCondition = c.Take(); }
    void SetBroachCrit(xmlBOwned<DynStabCriteria> c) { broachCrit = c.Take(); }
    void SetSyncRollCrit(xmlBOwned<DynStabCriteria> c) { syncRollCrit = c.Take(); }
    void SetOptSettings(xmlBOwned<OptimizerSettings> c) { optSettings = c.Take(); }
    void AddVesselPosition(xmlBOwned<VesselPosition> p) { xmlb::listAdd(*this, evalPoints, p.Take()); }
    int VesselPositionCount() const { return static_cast<int>(xmlb::listCount(evalPoints)); }
    void SetRequestID(xmlBOwnedText t) { requestID = t.Take(); }
    void SetHeader(xmlBOwnedText t) { header = t.Take(); }
    void SetXmlnsXsi(xmlBOwnedText t) { xmlnsXsi = t.Take(); }

    // The header verbatim, "<Request", the xmlns:xsi attribute when held, ">", the content, "</Request>".
    void Write(xmlBBuffer* out, const char* = nullptr, const char* = nullptr) const override;
    xmlBBase* Clone(xmlBBase* target) const override;
    int Read(xmlBContext* in, const char* = nullptr, int = 0) override;

    std::unique_ptr<Route> route;
    std::unique_ptr<BasicLoadingCondition> basicLoadingCondition;
    std::unique_ptr<ExtendedLoadingCondition> extendedLoadingCondition;
    std::unique_ptr<DynStabCriteria> broachCrit;
    std::unique_ptr<DynStabCriteria> syncRollCrit;
    std::unique_ptr<OptimizerSettings> optSettings;
    xmlBList<VesselPosition> evalPoints;
    std::unique_ptr<std::string> requestID;   // the ticket, which also names the exchange files
    int requestType = 0;                      // RequestTypeEnum: 1 EvaluateRoute ... 4 OptimizeRouteWithDynamics
    std::unique_ptr<std::string> header;      // written verbatim before the root tag
    std::unique_ptr<std::string> xmlnsXsi;    // kept and written raw
};

class Response final : public SWRoutingElement<Response, 7832> {
public:
    static const engine::Schema& Schema();

    void SetEvaluatedRoute(xmlBOwned<EvaluatedRoute> c) { evaluatedRoute = c.Take(); }
    void SetErrorMessage(xmlBOwnedText t) { errorMessage = t.Take(); }
    void SetRequestID(xmlBOwnedText t) { requestID = t.Take(); }
    void SetResponseID(xmlBOwnedText t) { responseID = t.Take(); }
    void SetTicketID(xmlBOwnedText t) { ticketID = t.Take(); }

    std::unique_ptr<EvaluatedRoute> evaluatedRoute;
    std::unique_ptr<std::string> errorMessage;
    std::unique_ptr<std::string> requestID;
    int requestType = 0;   // RequestTypeEnum
    std::unique_ptr<std::string> responseID;
    int status = 0;        // CalculationStatusEnum; only 3 (CompletedWithSuccess) carries a usable result
    std::unique_ptr<std::string> ticketID;
};

}  // namespace orveld::SWRouting
