// The request and response documents as the routing window and the routing service exchange them, the
// factory, accessors, cloning, and reading every proper prefix of a response.
#include "chartprogram/routingdocs/tests/SWRoutingTestSupport.h"
#include "chartprogram/routingdocs/tests/SampleResponse.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

namespace orveld::SWRouting {
namespace {

using namespace testsupport;
using A = SWRoutingAcceptor_;

// The one speedOpt number goes into both LegIsSpeedOptimizable and LegIsTrackOptimizable, so the
// two elements of a waypoint built here agree: 2 is written as "true", 1 as "false" and 0 as an
// empty element. LegSpeedSetting is not a parameter; a caller that wants the element sets it on
// the returned waypoint.
std::unique_ptr<Waypoint> waypoint(double lat, double lon, double course, double distance, int speedOpt, int legType,
                                   const char* name, double stoppage, const char* time, int type)
{
    auto wp = TheSWRoutingAcceptor.Factory()->CreateWaypoint();
    wp->Lat = lat;
    wp->Lon = lon;
    wp->LegCourse = course;
    wp->LegDistance = distance;
    wp->LegIsSpeedOptimizable = speedOpt;
    wp->LegIsTrackOptimizable = speedOpt;
    wp->LegType = legType;
    wp->SetName(name);
    wp->StoppageDuration = stoppage;
    // A Time child is made even when the caller has no time. With null, Nil is set and Value stays
    // unset, which is written as <Time xsi:nil="true"></Time>; this is not the same as a waypoint
    // without a Time child.
    auto t = TheSWRoutingAcceptor.Factory()->CreateNillable_Value();
    if (time) t->SetValue(time);
    else t->Nil = 1;
    // Ownership of the Time child moves to the waypoint here, so t must be filled in before this
    // line and not used after it.
    wp->SetTime(std::move(t));
    wp->WaypointType = type;
    return wp;
}

// A request as the routing window builds it: three waypoints (one on the equator, a due-north leg, a
// last leg of distance 0), the basic loading condition with a trim of 0, optimiser settings with costs.
std::unique_ptr<Request> builtRequest()
{
    SWRoutingFactory& f = *TheSWRoutingAcceptor.Factory();
    auto request = f.CreateRequest();
    // The header is stored with its line end and written as it stands, so the expected text has
    // the same "\n" between the prolog and <Request>.
    request->SetHeader("<?xml version=\"1.0\" encoding=\"utf-16\"?>\n");
    request->SetXmlnsXsi("http://www.w3.org/2001/XMLSchema-instance");
    request->SetRequestID("0f8fad5b-d9cb-469f-a165-70867728950e");
    // Enumerations are held as numbers and turned into text on writing: 3 becomes OptimizeRoute.
    request->requestType = 3;
    auto route = f.CreateRoute();
    route->SetETD("2024-05-01T06:00:00");
    route->SetRouteId("GOT-RTM");
    route->RouteSpeedSetting = 14.5;
    auto first = waypoint(57.6875, 11.8125, 225.5, 12.25, 2, 1, "Start", 0.0, "2024-05-01T06:00:00", 1);
    // Only this waypoint gets a leg speed, so LegSpeedSetting shows up in the first Waypoint of
    // the expected text and is left out of the other two, where it is still 0.
    first->LegSpeedSetting = 14.5;
    route->AddWaypoint(std::move(first));
    // This waypoint gathers the values that are easily mistaken for "not set": latitude 0.0 and
    // course 0.0 must still be written as 0.0. Its name needs escaping, and the null time takes
    // the nil form.
    route->AddWaypoint(waypoint(0.0, 3.25, 0.0, 8.5, 1, 2, "Equator & <north>", 1.5, nullptr, 2));
    // speedOpt 0 gives the two empty optimizable elements, and the leg distance of 0.0 must be
    // written although it is zero. Leg type 3 is written as Transit and waypoint type 4 as Stop.
    route->AddWaypoint(waypoint(51.875, 4.0, 90.0, 0.0, 0, 3, "End", 0.0, "2024-05-03T12:00:00", 4));
    request->SetRoute(std::move(route));
    auto basic = f.CreateBasicLoadingCondition();
    basic->Displacement = 52000.5;
    basic->Lcg = -1.25;
    basic->MeanDraught = 11.5;
    basic->TPI = 62.75;
    // Trim is a required element, so its 0.0 has to appear in the text; if zero were taken for
    // absent, the element would be lost.
    basic->Trim = 0.0;
    request->SetBasicLoadingCondition(std::move(basic));
    auto settings = f.CreateOptimizerSettings();
    // The numbers picked here come out as texts: Accuracy 2 is Normal, GeographicSpread 1 is Wide
    // and Priority 4 is LowestTotalCost.
    settings->Accuracy = 2;
    settings->GeographicSpread = 1;
    settings->MaxSpeed = 18.5;
    settings->MinSpeed = 10.0;
    settings->Priority = 4;
    settings->SetTargetArrivalTime("2024-05-03T12:00:00");
    // EarlyArrivalCost and GasCost are left alone on purpose of the comparison: the expected text
    // shows both as 0.0, so unset costs are written and not skipped.
    auto costs = f.CreateOptimizerExplicitCosts();
    costs->DayCost = 25000.0;
    costs->HSDOCost = 650.5;
    costs->HSFOCost = 480.25;
    costs->LSDOCost = 700.0;
    costs->LSFOCost = 520.75;
    costs->LateArrivalCost = 15000.0;
    settings->SetCosts(std::move(costs));
    request->SetOptSettings(std::move(settings));
    return request;
}

// The literals join into one text without breaks, apart from the line end after the prolog.
// Elements follow the order of the schema, not the order of the assignments in builtRequest: Lon
// is set second but stands after LegType. Changing a value in builtRequest or waypoint means
// changing it here too.
const char kBuiltRequest[] =
    "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
    "<Request xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<requestID>0f8fad5b-d9cb-469f-a165-70867728950e</requestID><requestType>OptimizeRoute</requestType>"
    "<route><ETD>2024-05-01T06:00:00</ETD><RouteId>GOT-RTM</RouteId><RouteSpeedSetting>14.5</RouteSpeedSetting>"
    "<Waypoints>"
    "<Waypoint><Lat>57.6875</Lat><LegCourse>225.5</LegCourse><LegDistance>12.25</LegDistance>"
    "<LegIsSpeedOptimizable>true</LegIsSpeedOptimizable><LegIsTrackOptimizable>true</LegIsTrackOptimizable>"
    "<LegSpeedSetting>14.5</LegSpeedSetting><LegType>RL</LegType><Lon>11.8125</Lon><Name>Start</Name>"
    "<StoppageDuration>0.0</StoppageDuration><Time>2024-05-01T06:00:00</Time><WaypointType>User</WaypointType>"
    "</Waypoint>"
    "<Waypoint><Lat>0.0</Lat><LegCourse>0.0</LegCourse><LegDistance>8.5</LegDistance>"
    "<LegIsSpeedOptimizable>false</LegIsSpeedOptimizable><LegIsTrackOptimizable>false</LegIsTrackOptimizable>"
    "<LegType>GC</LegType><Lon>3.25</Lon><Name>Equator &amp; &lt;north&gt;</Name><StoppageDuration>1.5"
    "</StoppageDuration><Time xsi:nil=\"true\"></Time><WaypointType>Opt</WaypointType></Waypoint>"
    "<Waypoint><Lat>51.875</Lat><LegCourse>90.0</LegCourse><LegDistance>0.0</LegDistance>"
    "<LegIsSpeedOptimizable></LegIsSpeedOptimizable><LegIsTrackOptimizable></LegIsTrackOptimizable>"
    "<LegType>Transit</LegType><Lon>4.0</Lon><Name>End</Name><StoppageDuration>0.0</StoppageDuration>"
    "<Time>2024-05-03T12:00:00</Time><WaypointType>Stop</WaypointType></Waypoint>"
    "</Waypoints></route>"
    "<basicLoadingCondition><Displacement>52000.5</Displacement><Lcg>-1.25</Lcg><MeanDraught>11.5</MeanDraught>"
    "<TPI>62.75</TPI><Trim>0.0</Trim></basicLoadingCondition>"
    "<optSettings><Accuracy>Normal</Accuracy><Costs><DayCost>25000.0</DayCost><EarlyArrivalCost>0.0"
    "</EarlyArrivalCost><GasCost>0.0</GasCost><HSDOCost>650.5</HSDOCost><HSFOCost>480.25</HSFOCost><LSDOCost>700.0"
    "</LSDOCost><LSFOCost>520.75</LSFOCost><LateArrivalCost>15000.0</LateArrivalCost></Costs><GeographicSpread>Wide"
    "</GeographicSpread><MaxSpeed>18.5</MaxSpeed><MinSpeed>10.0</MinSpeed><Priority>LowestTotalCost</Priority>"
    "<TargetArrivalTime>2024-05-03T12:00:00</TargetArrivalTime></optSettings></Request>";

// The text is checked three ways: against the fixed bytes, after reading it and writing it again,
// and after cloning the original. The first check is needed because a reader and a writer that
// share a mistake would still agree with each other.
TEST(SWRoutingRequest, WrittenToExactBytesAndReadBackToTheSame)
{
    const std::unique_ptr<Request> request = builtRequest();
    const std::string text = write(*request);
    EXPECT_EQ(text, kBuiltRequest);
    const Parsed p = parse(document(&A::AcceptRequest), text);
    // This has to be an ASSERT: p.root is dereferenced from the next line on, and a failed parse
    // leaves it empty.
    ASSERT_TRUE(p.root) << p.error;
    EXPECT_EQ(write(*p.root), text) << "prolog included";
    auto* back = static_cast<Request*>(p.root.get());
    ASSERT_EQ(back->route->WaypointCount(), 3);
    const Waypoint& equator = *(*back->route->Waypoints)[1];
    EXPECT_EQ(equator.Lat, 0.0);
    EXPECT_EQ(equator.Time->Nil, 1);
    // A nil time comes back with the flag set and no Value at all, rather than with an empty text.
    EXPECT_FALSE(equator.Time->Value);
    EXPECT_EQ(*equator.Name, "Equator & <north>");
    EXPECT_EQ(back->basicLoadingCondition->Trim, 0.0);
    EXPECT_EQ(back->optSettings->Costs->LateArrivalCost, 15000.0);

    // Clone with a null target makes a new object and returns a raw pointer, so the caller must
    // take ownership; the unique_ptr does that.
    std::unique_ptr<xmlBBase> copy(request->Clone(nullptr));
    EXPECT_EQ(write(*copy), text);
}

TEST(SWRoutingRequest, CaseTable)
{
    // This is the shortest route in the form the writer gives it, with both required children
    // present. Because it is already in written form, a case can use it unchanged in its input and
    // in its expected output.
    const std::string route = "<route><ETD></ETD><RouteSpeedSetting>0.0</RouteSpeedSetting></route>";
    const std::string body = "<requestID>t</requestID><requestType>EvaluateRoute</requestType>" + route;
    // An empty error means that the input must be read and then written as "written". Otherwise
    // the parse must fail with a message beginning with "error", and "written" is not looked at.
    struct Case {
        const char* name;
        std::string input;
        std::string error;
        std::string written;
    };
    // Reading and writing need not give the same text. Comments, unknown attributes and an empty
    // evalPoints vanish, <syncRollCrit/> comes back as a start and an end tag, and 4 becomes 4.0.
    // The failing cases pin the fixed order: once optSettings has been read, basicLoadingCondition
    // no longer matches, so the reader goes on to ask for </Request>.
    const Case cases[] = {
        {"no header, no xmlns:xsi", "<Request>" + body + "</Request>", "", "<Request>" + body + "</Request>"},
        {"a header without a line end", "<?xml version='1.0'?><Request>" + body + "</Request>", "",
         "<?xml version='1.0'?><Request>" + body + "</Request>"},
        {"an empty xmlns:xsi", "<Request xmlns:xsi=''>" + body + "</Request>", "",
         "<Request xmlns:xsi=''>" + body + "</Request>"},
        {"xmlns:xsi with an entity is kept raw", "<Request xmlns:xsi='a&amp;b'>" + body + "</Request>", "",
         "<Request xmlns:xsi='a&amp;b'>" + body + "</Request>"},
        {"xmlns:xsi twice", "<Request xmlns:xsi='a' xmlns:xsi='b'>", "Duplicate attribute: xmlns:xsi", ""},
        {"xmlns:xsi with a blank before =", "<Request xmlns:xsi ='a'>" + body + "</Request>", "",
         "<Request>" + body + "</Request>"},
        {"a schema location is read over", "<Request xsi:noNamespaceSchemaLocation='r.xsd' xmlns:xsi='x'>" + body +
                                               "</Request>",
         "", "<Request xmlns:xsi='x'>" + body + "</Request>"},
        {"evalPoints self-closing and empty", "<Request>" + body + "<evalPoints/></Request>", "",
         "<Request>" + body + "</Request>"},
        {"evalPoints with nothing inside", "<Request>" + body + "<evalPoints></evalPoints></Request>", "",
         "<Request>" + body + "</Request>"},
        {"evalPoints and criteria", "<Request>" + body +
                                        "<evalPoints><VesselPosition><X>1</X><Y>2</Y><Z>3</Z></VesselPosition></evalPoints>"
                                        "<broachCrit><WaveHeight>4</WaveHeight></broachCrit><syncRollCrit/></Request>",
         "",
         "<Request>" + body + "<evalPoints><VesselPosition><X>1.0</X><Y>2.0</Y><Z>3.0</Z></VesselPosition></evalPoints>"
                              "<broachCrit><WaveHeight>4.0</WaveHeight></broachCrit><syncRollCrit></syncRollCrit></Request>"},
        {"a requestID keeps its blanks and decodes its entities",
         "<Request><requestID a='1'>  t &amp; u </requestID><requestType>EvaluateRoute</requestType>" + route +
             "</Request>",
         "", "<Request><requestID>  t &amp; u </requestID><requestType>EvaluateRoute</requestType>" + route + "</Request>"},
        {"a self-closing requestID", "<Request><requestID/><requestType/>" + route + "</Request>", "",
         "<Request><requestID></requestID><requestType></requestType>" + route + "</Request>"},
        {"comments between the children", "<Request><!--a--><requestID>t</requestID><!-- b --><requestType>EvaluateRoute"
                                          "</requestType>\n<!--c-->" + route + "<!--d--></Request>",
         "", "<Request>" + body + "</Request>"},
        {"optSettings before basicLoadingCondition", "<Request>" + body + "<optSettings/><basicLoadingCondition>",
         "String expected: </Request>\n", ""},
        {"a second basicLoadingCondition", "<Request>" + body +
                                               "<basicLoadingCondition><Displacement>1</Displacement><Lcg>1</Lcg>"
                                               "<MeanDraught>1</MeanDraught><TPI>1</TPI><Trim>1</Trim>"
                                               "</basicLoadingCondition><basicLoadingCondition>",
         "String expected: </Request>\n", ""},
        {"a self-closing root", "<Request/>", "Char expected: >\n", ""},
        {"a route running on", "<Request><requestID/><requestType/><routes>", "White space expected after TAG", ""},
        {"no route", "<Request><requestID/><requestType/></Request>", "String expected: <route\n", ""},
    };
    // Each accepted input is checked on the parsed object and on its clone, so a member that Clone
    // misses shows up as a difference in text. A parse that should succeed but fails ends the
    // whole test, because the root is used next; a wrong error text only marks its case and the
    // loop goes on.
    for (const Case& c : cases) {
        const Parsed p = parse(document(&A::AcceptRequest), dq(c.input));
        if (c.error.empty()) {
            ASSERT_TRUE(p.root) << c.name << ": " << p.error;
            EXPECT_EQ(write(*p.root), dq(c.written)) << c.name;
            std::unique_ptr<xmlBBase> copy(p.root->Clone(nullptr));
            EXPECT_EQ(write(*copy), dq(c.written)) << c.name;
        } else {
            EXPECT_FALSE(p.root) << c.name;
            EXPECT_TRUE(startsWith(p.error, c.error)) << c.name << ": " << p.error;
        }
    }
}

TEST(SWRoutingRequest, WrittenWithoutParts)
{
    // This request is built directly and not through the factory or a parse. It has no header and
    // no xmlns:xsi, and the output therefore begins with a bare <Request>.
    Request request;
    request.requestType = 3;
    // A Route that exists but holds nothing still writes its required children: an empty ETD and a
    // RouteSpeedSetting of 0.0. Optional parts such as RouteId and Waypoints are left out.
    request.SetRoute(std::make_unique<Route>());
    EXPECT_EQ(write(request), "<Request><requestID></requestID><requestType>OptimizeRoute</requestType><route><ETD></ETD>"
                              "<RouteSpeedSetting>0.0</RouteSpeedSetting></route></Request>");
    // Now the required child is missing altogether. The writer still puts out the element, but
    // with nothing inside, unlike the empty Route above with its two children.
    request.SetRoute(nullptr);
    // Adding null is ignored and does not create the list either. That matters for writing, since
    // a list that has been made gets its wrapper element even when it has no items.
    request.AddVesselPosition(nullptr);
    EXPECT_EQ(request.VesselPositionCount(), 0);
    EXPECT_FALSE(request.evalPoints);
    // The attribute value is kept raw, so "&" is not turned into an entity; only the double quotes
    // are replaced, as they would end the attribute.
    request.SetXmlnsXsi("say \"x\" & y");
    EXPECT_EQ(write(request), "<Request xmlns:xsi=\"say &quot;x&quot; & y\"><requestID></requestID><requestType>"
                              "OptimizeRoute</requestType><route></route></Request>")
        << "no route: an empty route element; a double quote cannot end the value";
    // A route whose list was made empty writes the empty wrapper.
    Route route;
    // emplace makes the list without adding an item. The writer goes by whether the list was made
    // and not by its count, so Waypoints appears as an empty wrapper.
    route.Waypoints.emplace();
    EXPECT_EQ(write(route), "<route><ETD></ETD><RouteSpeedSetting>0.0</RouteSpeedSetting><Waypoints></Waypoints></route>");
}

// These are the first three children of a response, in the order the reader demands. A case that
// uses this text continues with status and then ticketID.
const std::string kResponseHead = "<responseID>r</responseID><requestID>q</requestID><requestType>OptimizeRoute"
                                  "</requestType>";

TEST(SWRoutingResponse, CaseTable)
{
    struct Case {
        const char* name;
        std::string input;
        std::string error;
        std::string written;
    };
    // The two bad status texts fail in different places. "Done" matches no value, so the reader
    // next misses </status>; "CompletedWithX" starts like a known value and is refused inside the
    // enumeration reader, hence the other message. Self-closing status and ticketID count as
    // present but empty, whereas leaving ticketID out is an error.
    const Case cases[] = {
        {"completed with an error", "<Response>" + kResponseHead + "<status>CompletedWithError</status><ticketID>t"
                                                                   "</ticketID><errorMessage>No route &lt;found&gt;"
                                                                   "</errorMessage></Response>",
         "", "<Response>" + kResponseHead + "<status>CompletedWithError</status><ticketID>t</ticketID><errorMessage>"
                                            "No route &lt;found&gt;</errorMessage></Response>"},
        {"no ticketID", "<Response>" + kResponseHead + "<status>Idle</status></Response>", "String expected: <ticketID\n",
         ""},
        {"a status that is none", "<Response>" + kResponseHead + "<status>Done</status>", "String expected: </status>\n",
         ""},
        {"a status breaking off", "<Response>" + kResponseHead + "<status>CompletedWithX</status>",
         "Other character expected (113)", ""},
        {"errorMessage after evaluatedRoute", "<Response>" + kResponseHead + "<status/><ticketID/><evaluatedRoute/>"
                                                                             "<errorMessage>x</errorMessage></Response>",
         "String expected: </Response>\n", ""},
        {"attributes on the root are read over", "<Response xmlns:xsi='x' b='2'>" + kResponseHead + "<status/><ticketID/>"
                                                                                                   "</Response>",
         "", "<Response>" + kResponseHead + "<status></status><ticketID></ticketID></Response>"},
        {"children in another order", "<Response><requestID>q</requestID><responseID>r</responseID>",
         "String expected: <responseID\n", ""},
        {"a self-closing root", "<Response/>", "Char expected: >\n", ""},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(document(&A::AcceptResponse), dq(c.input));
        if (c.error.empty()) {
            ASSERT_TRUE(p.root) << c.name << ": " << p.error;
            EXPECT_EQ(write(*p.root), dq(c.written)) << c.name;
            std::unique_ptr<xmlBBase> copy(p.root->Clone(nullptr));
            EXPECT_EQ(write(*copy), dq(c.written)) << c.name;
        } else {
            EXPECT_FALSE(p.root) << c.name;
            EXPECT_TRUE(startsWith(p.error, c.error)) << c.name << ": " << p.error;
        }
    }
    // The table compares texts only. Here the members themselves are checked, so that the numbers
    // behind the texts are fixed as well: CompletedWithError is 4 and OptimizeRoute is 3.
    const Parsed p = parse(document(&A::AcceptResponse), "<Response>" + kResponseHead +
                                                             "<status>CompletedWithError</status><ticketID>t</ticketID>"
                                                             "<errorMessage>e</errorMessage></Response>");
    auto* r = static_cast<Response*>(p.root.get());
    EXPECT_EQ(r->status, 4);
    EXPECT_EQ(r->requestType, 3);
    EXPECT_EQ(*r->errorMessage, "e");
    EXPECT_FALSE(r->evaluatedRoute);
}

TEST(SWRoutingResponse, FiveHundredFiftyOneWaypoints)
{
    const std::string text = write(*sample::response(551));
    const Parsed p = parse(document(&A::AcceptResponse), text);
    // The error text is cut to 300 characters to keep a failure readable; substr from 0 also works
    // when the text is shorter.
    ASSERT_TRUE(p.root) << p.error.substr(0, 300);
    auto* response = static_cast<Response*>(p.root.get());
    ASSERT_TRUE(response->evaluatedRoute);
    const EvaluatedRoute& route = *response->evaluatedRoute;
    ASSERT_EQ(route.PerformanceWaypointCount(), 551);
    // Valid indices run from 0 to 550, so 551 is the first one past the end. Both that and a
    // negative index give null instead of reading outside the list.
    EXPECT_EQ(route.GetPerformanceWaypoint(551), nullptr);
    EXPECT_EQ(route.GetPerformanceWaypoint(-1), nullptr);
    // The first, the last and two waypoints between them are compared with the formulas of the
    // sample. For i = 137: Lat is 57.5 - 8.5625 = 48.9375, LegType is 1 + 2 = 3, there is no
    // stoppage as 137 % 10 is 7, and WindSpeed is 100 + 0.25 * 9 = 102.25. The steps 0.0625 and
    // 0.25 are exact in binary, which is why plain equality works on these doubles.
    for (int i : {0, 1, 137, 550}) {
        const PerformanceWaypoint& wp = *route.GetPerformanceWaypoint(i);
        EXPECT_EQ(wp.Lat, 57.5 - i * 0.0625) << i;
        EXPECT_EQ(wp.LegType, 1 + i % 3) << i;
        EXPECT_EQ(wp.LegIsSpeedOptimizable, i % 2) << i;
        EXPECT_EQ(wp.HasStoppageDuration, i % 10 == 0 ? 1 : 0) << i;
        ASSERT_TRUE(wp.LegWeather && wp.LegPerformance && wp.LegDynamics) << i;
        EXPECT_EQ(wp.LegWeather->WindSpeed, 100.0 + 0.25 * (i % 16)) << i;
        EXPECT_EQ(wp.LegWeather->HasWindWaveHeight, 0) << "written in the empty form, read back absent";
        EXPECT_EQ(wp.LegWeather->HasPrecipitation, 1) << "0 given by the service";
        EXPECT_EQ(wp.LegPerformance->EnergyConsumption, 120.5 + i) << i;
        EXPECT_EQ(wp.LegDynamics->AccelerationCount(), 1);
        EXPECT_EQ(wp.LegDynamics->AdviceSpeedCount(), 2);
        EXPECT_EQ((*wp.LegDynamics->GirderVerticalBendingMoments->Moments)[1]->Coordinate, 80.0);
        EXPECT_EQ(*(*wp.LegDynamics->LngTankSloshings)[0]->TankId, "Tank 1 & 2");
    }
    // One total with its flag set and one with it clear: presence is carried by the Has member,
    // not by the number, and both states must survive the round trip.
    EXPECT_EQ(route.HasTotalEquivalentEnergyConsumption, 1);
    EXPECT_EQ(route.HasTotalFuelConsumptionDO, 0);
    EXPECT_EQ(write(*response), text);

    std::unique_ptr<xmlBBase> copy(response->Clone(nullptr));
    const_cast<Parsed&>(p).root.reset();
    EXPECT_EQ(write(*copy), text) << "the clone outlives its source";
}

TEST(SWRoutingResponse, EveryProperPrefixIsRefused)
{
    // Three waypoints, the first with every element kind of a leg.
    const std::string text = write(*sample::response(3, 1));
    // The complete text has to be accepted first. Without this check, a text that is refused for
    // some other reason would make every prefix below pass.
    ASSERT_TRUE(parse(document(&A::AcceptResponse), text).root);
    // n runs from 0, the empty input, to one character short of the whole, so the cut falls once
    // at each position, also inside tags and numbers. Each round parses from the start, so the
    // cost grows with the square of the length; keep the sample small.
    for (std::size_t n = 0; n < text.size(); ++n) {
        const Parsed p = parse(document(&A::AcceptResponse), std::string_view(text).substr(0, n));
        ASSERT_FALSE(p.root) << n;
        ASSERT_FALSE(p.error.empty()) << n;
    }
}

TEST(SWRoutingFactory, CreatorsGiveFreshInstancesWithTheirTypeIds)
{
    SWRoutingFactory& f = *TheSWRoutingAcceptor.Factory();
    // The order of these calls is part of the check: the creator at index i must give typeId 7801
    // + i. CreateRoute is 7801, CreateNillable_Value at index 2 is 7803 and Createsw_double at
    // index 40 is 7841. A creator put in the wrong place shifts the expected id of those after it.
    const std::vector<std::unique_ptr<xmlBBase>> made = [&] {
        std::vector<std::unique_ptr<xmlBBase>> v;
        v.push_back(f.CreateRoute());
        v.push_back(f.CreateWaypoint());
        v.push_back(f.CreateNillable_Value());
        v.push_back(f.CreateBasicLoadingCondition());
        v.push_back(f.CreateTicket());
        v.push_back(f.CreateTicketStatus());
        v.push_back(f.CreateOptimizerSettings());
        v.push_back(f.CreateOptimizerExplicitCosts());
        v.push_back(f.CreateExtendedLoadingCondition());
        v.push_back(f.CreateLngTankFill());
        v.push_back(f.CreateSectionWeight());
        v.push_back(f.CreateVesselPosition());
        v.push_back(f.CreateDynStabCriteria());
        v.push_back(f.CreateEvaluatedRoute());
        v.push_back(f.CreatePerformanceWaypoint());
        v.push_back(f.CreateDynamics());
        v.push_back(f.CreateAcceleration());
        v.push_back(f.CreateDoubleMetric());
        v.push_back(f.CreateArrayOfDoubleType());
        v.push_back(f.CreateDynamicStability());
        v.push_back(f.CreateBoolMetric());
        v.push_back(f.CreateArrayOfBooleanType());
        v.push_back(f.CreateEffectiveHeelAngle());
        v.push_back(f.CreateGirderBendingMoment());
        v.push_back(f.CreateBendingMoment());
        v.push_back(f.CreateLngTankSloshing());
        v.push_back(f.CreateRelativeMotion());
        v.push_back(f.CreateBodyMotion());
        v.push_back(f.CreatePerformance());
        v.push_back(f.CreateWeather());
        v.push_back(f.CreateRequest());
        v.push_back(f.CreateResponse());
        v.push_back(f.CreateLegTypeEnum());
        v.push_back(f.CreateWaypointTypeEnum());
        v.push_back(f.CreateCalculationStatusEnum());
        v.push_back(f.CreateOptimizerAccuracyEnum());
        v.push_back(f.CreateOptimizerGeographicSpreadEnum());
        v.push_back(f.CreateOptimizerPriorityEnum());
        v.push_back(f.CreateRequestTypeEnum());
        v.push_back(f.Createboolean_element());
        v.push_back(f.Createsw_double());
        return v;
    }();
    ASSERT_EQ(made.size(), 41u);
    for (std::size_t i = 0; i < made.size(); ++i) {
        ASSERT_TRUE(made[i]);
        EXPECT_EQ(made[i]->typeId, 7801 + static_cast<int>(i));
        // A fresh instance writes and clones as its class.
        std::unique_ptr<xmlBBase> copy(made[i]->Clone(nullptr));
        ASSERT_TRUE(copy) << i;
        EXPECT_EQ(copy->typeId, made[i]->typeId);
        EXPECT_EQ(write(*copy), write(*made[i])) << i;
    }
    // Both temporaries live until the end of the full expression, so the two objects exist at the
    // same time and the second cannot reuse the address of the first.
    EXPECT_NE(f.CreateRoute().get(), f.CreateRoute().get());
}

TEST(SWRoutingElements, NumbersThatAreNoNumbersAreNeverWritten)
{
    // What happens to NaN and infinity depends on the kind of element: a required number becomes
    // 0.0, an optional one is left out, and one with a presence flag follows its flag.
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    Performance performance;
    performance.Speed = nan;
    performance.DORate = inf;
    EXPECT_EQ(write(performance), "<LegPerformance><DORate>0.0</DORate><EnergyConsumption>0.0</EnergyConsumption>"
                                  "<FORate>0.0</FORate><GasRate>0.0</GasRate><NBogRate>0.0</NBogRate><PropellerRPM>0.0"
                                  "</PropellerRPM><Speed>0.0</Speed></LegPerformance>")
        << "required: 0.0";
    OptimizerSettings settings;
    settings.MaxSpeed = inf;
    settings.MinSpeed = nan;
    EXPECT_EQ(write(settings), "<optSettings></optSettings>") << "optional: left out";
    EvaluatedRoute route;
    route.TotalDistance = nan;
    // The flag decides that the element is written, so TotalDistance stays in the text and only
    // its unusable number is replaced by 0.0.
    route.HasTotalDistance = 1;
    EXPECT_EQ(write(route), "<evaluatedRoute><TotalDistance>0.0</TotalDistance></evaluatedRoute>");
    // Read from text, a number too large for a double is infinite; written, it reads back.
    const Parsed p = parse(entry(&A::ReadPerformance), "><DORate>1e999</DORate><EnergyConsumption/><FORate/><GasRate/>"
                                                        "<NBogRate/><PropellerRPM/><Speed/></LegPerformance>");
    ASSERT_TRUE(p.root) << p.error;
    // 1e999 is beyond the largest double, about 1.8e308. Reading accepts it as infinity and does
    // not fail, but writing puts 0.0, so such a value does not survive a round trip.
    EXPECT_TRUE(std::isinf(static_cast<Performance*>(p.root.get())->DORate));
    EXPECT_TRUE(startsWith(write(*p.root), "<LegPerformance><DORate>0.0</DORate>"));
}

// A factory that cannot allocate waypoints.
class NoWaypoints : public SWRoutingFactory {
public:
    std::unique_ptr<Waypoint> CreateWaypoint() override { return nullptr; }
};
// The base class takes ownership of the factory, so replacing a single creator is enough to make
// this acceptor fail for waypoints while its reading code stays the same.
class ShortOfMemory : public SWRoutingAcceptor_ {
public:
    ShortOfMemory() : SWRoutingAcceptor_(std::make_unique<NoWaypoints>()) {}
};

TEST(SWRoutingAcceptor, AReadEntryWithoutAnInstanceRecordsWhy)
{
    // The input lacks most of a waypoint's elements, yet the error expected is the one about
    // allocation: the missing instance is noticed before the children are read. The entry returns
    // null and leaves the reason in the context.
    ShortOfMemory reader;
    xmlBStringContext in;
    in.AppendText("><Lat>1</Lat></Waypoint>");
    EXPECT_FALSE(reader.ReadWaypoint(&in));
    EXPECT_TRUE(startsWith(in.ErrorText(), "Cannot allocate an instance of Waypoint")) << in.ErrorText();
}

TEST(SWRoutingElements, ValueElements)
{
    // Here a null error marks a case that must succeed, and only then is "written" compared.
    struct Case {
        Entry accept;
        const char* input;   // behind the open text
        const char* error;
        const char* written;
    };
    // Enumeration texts may have blanks around them but are case-sensitive, so "rl" is refused;
    // "RLx" fails at the end tag. Empty content differs by type: <double></double> reads as 0.0,
    // <boolean></boolean> is an error, while the self-closing boolean reads as FALSE.
    const Case cases[] = {
        {entry(&A::ReadLegTypeEnum), "> GC\n</LegTypeEnum>", nullptr, "<LegTypeEnum>GC</LegTypeEnum>"},
        {entry(&A::ReadLegTypeEnum), ">rl</LegTypeEnum>", "String expected: </LegTypeEnum>\n", nullptr},
        {entry(&A::ReadLegTypeEnum), ">RLx</LegTypeEnum>", "String expected: </LegTypeEnum>\n", nullptr},
        {entry(&A::ReadRequestTypeEnum), "/>", nullptr, "<RequestTypeEnum></RequestTypeEnum>"},
        {entry(&A::Readboolean_element), ">yes</boolean>", nullptr, "<boolean>TRUE</boolean>"},
        {entry(&A::Readboolean_element), ">On</boolean>", nullptr, "<boolean>TRUE</boolean>"},
        {entry(&A::Readboolean_element), "> 1 </boolean>", nullptr, "<boolean>TRUE</boolean>"},
        {entry(&A::Readboolean_element), ">no</boolean>", nullptr, "<boolean>FALSE</boolean>"},
        {entry(&A::Readboolean_element), "></boolean>", "Other character expected (170)", nullptr},
        {entry(&A::Readboolean_element), "/>", nullptr, "<boolean>FALSE</boolean>"},
        {entry(&A::Readsw_double), ">1.5e2</double>", nullptr, "<double>150.0</double>"},
        {entry(&A::Readsw_double), ">-2.5</double>", nullptr, "<double>-2.5</double>"},
        {entry(&A::Readsw_double), "></double>", nullptr, "<double>0.0</double>"},
        {entry(&A::Readsw_double), ">x</double>", "String expected: </double>\n", nullptr},
        {entry(&A::ReadOptimizerPriorityEnum), " a='1'>LowestTotalCost</OptimizerPriorityEnum>", nullptr,
         "<OptimizerPriorityEnum>LowestTotalCost</OptimizerPriorityEnum>"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.accept, c.input);
        if (c.error) {
            EXPECT_FALSE(p.root) << c.input;
            EXPECT_TRUE(startsWith(p.error, c.error)) << c.input << ": " << p.error;
        } else {
            ASSERT_TRUE(p.root) << c.input << ": " << p.error;
            // Wrong tags are passed in deliberately: these classes write their own names, so "<x"
            // must not appear in the output.
            EXPECT_EQ(write(*p.root, "<x", "</x>"), c.written) << "the tag arguments are not used";
        }
    }
}

TEST(SWRoutingElements, CloneIsDeepAndIndependent)
{
    auto route = std::make_unique<Route>();
    route->SetETD("e");
    route->AddWaypoint(std::make_unique<Waypoint>());
    (*route->Waypoints)[0]->SetTime(std::make_unique<Nillable_Value>());
    (*route->Waypoints)[0]->Time->SetValue("t");
    const std::string text = write(*route);
    // The pointer comparisons that follow show that list items and their children are new objects,
    // not shared ones. Destroying the source and then writing the copy shows that the copy owns
    // everything it needs.
    std::unique_ptr<xmlBBase> copy(route->Clone(nullptr));
    auto* r = static_cast<Route*>(copy.get());
    EXPECT_NE((*r->Waypoints)[0].get(), (*route->Waypoints)[0].get());
    EXPECT_NE((*r->Waypoints)[0]->Time.get(), (*route->Waypoints)[0]->Time.get());
    EXPECT_EQ((*r->Waypoints)[0]->parent, r) << "list items are adopted by the copy";
    route.reset();
    EXPECT_EQ(write(*copy), text);
    Ticket ticket;
    // A target of another class is refused with null; the caller must check the result before
    // using it.
    EXPECT_EQ(copy->Clone(&ticket), nullptr) << "a target of another class";
    Route target;
    target.SetRouteId("kept");
    // With a matching target, Clone fills it and returns that same pointer, so nothing new is
    // handed over and the result must not be deleted. It merges and does not replace: the source
    // has no RouteId, so the one already in the target remains.
    EXPECT_EQ(copy->Clone(&target), &target);
    EXPECT_EQ(*target.RouteId, "kept") << "what the source lacks keeps the target's value";
}

}  // namespace
}  // namespace orveld::SWRouting
