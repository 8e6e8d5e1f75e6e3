// The element classes of the weather-routing documents read and written through the real classes: one
// table of cases (input behind the element's open text, expected first error or written text).
#include "chartprogram/routingdocs/tests/SWRoutingTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orveld::SWRouting {
namespace {

using namespace testsupport;
using A = SWRoutingAcceptor_;

// A waypoint's children in table order (read form, then written form).
const std::string kWaypointIn =
    "<Lat>57.5</Lat><LegCourse>10</LegCourse><LegDistance>5</LegDistance><LegIsSpeedOptimizable>true"
    "</LegIsSpeedOptimizable><LegIsTrackOptimizable>false</LegIsTrackOptimizable><LegType>RL</LegType><Lon>11.5</Lon>"
    "<Name>A</Name><StoppageDuration>0</StoppageDuration><Time>2024-05-01T06:00:00</Time><WaypointType>User"
    "</WaypointType>";
const std::string kWaypointOut =
    "<Waypoint><Lat>57.5</Lat><LegCourse>10.0</LegCourse><LegDistance>5.0</LegDistance><LegIsSpeedOptimizable>true"
    "</LegIsSpeedOptimizable><LegIsTrackOptimizable>false</LegIsTrackOptimizable><LegType>RL</LegType><Lon>11.5</Lon>"
    "<Name>A</Name><StoppageDuration>0.0</StoppageDuration><Time>2024-05-01T06:00:00</Time><WaypointType>User"
    "</WaypointType></Waypoint>";
// A performance waypoint's required rows.
const std::string kPwIn =
    "<Lat>1</Lat><LegCourse>2</LegCourse><LegDistance>3</LegDistance><LegDurationHours>4</LegDurationHours>"
    "<LegIsSpeedOptimizable>1</LegIsSpeedOptimizable><LegIsTrackOptimizable>0</LegIsTrackOptimizable>"
    "<LegSpeedSetting>5</LegSpeedSetting><LegType>GC</LegType><Lon>6</Lon><Time>2024-05-01T06:00:00</Time>"
    "<WaypointType>Opt</WaypointType>";
// Several cases cut this text at the first "<LegCourse>", "4.0", "<Time>" or "<LegIsSpeed", so
// those marks must stay unique enough for the first hit to be the right one. The first "4.0" is
// the value of LegDurationHours, because the numbers before it are 1.0, 2.0 and 3.0. The six
// numeric rows hold different values, so two swapped fields would show in the comparison. The
// flags 1 and 0 come back as TRUE and FALSE.
const std::string kPwOut =
    "<PerformanceWaypoint><Lat>1.0</Lat><LegCourse>2.0</LegCourse><LegDistance>3.0</LegDistance>"
    "<LegDurationHours>4.0</LegDurationHours><LegIsSpeedOptimizable>TRUE</LegIsSpeedOptimizable>"
    "<LegIsTrackOptimizable>FALSE</LegIsTrackOptimizable><LegSpeedSetting>5.0</LegSpeedSetting><LegType>GC</LegType>"
    "<Lon>6.0</Lon><Time>2024-05-01T06:00:00</Time><WaypointType>Opt</WaypointType></PerformanceWaypoint>";
// The seven required rows of a leg's performance, children only. The case that uses it adds a
// second DORate behind the full set, which shows that a repeat is still reported as a duplicate
// once no row is missing.
const std::string kPerformanceIn =
    "<DORate>1</DORate><EnergyConsumption>2</EnergyConsumption><FORate>3</FORate><GasRate>4</GasRate>"
    "<NBogRate>5</NBogRate><PropellerRPM>6</PropellerRPM><Speed>7</Speed>";
// The order here is the order in which the weather children are expected to be written, and an
// entry's position, counted from 1, is also its test value: WindDir is 10 and WindSpeed is 11.
// Both helpers below number from this array, and the last weather case spells out 10.0 and 11.0,
// so moving or inserting a name means changing that case too.
const char* const kWeatherNames[] = {"AirPressure", "OceanCurrentDir", "OceanCurrentSpeed", "Precipitation",
                                     "SeaSurfaceTemperature", "SwellDir", "SwellHeight", "SwellMeanPeriod",
                                     "TotalSignWaveHeight", "WindDir", "WindSpeed", "WindWaveDir", "WindWaveHeight",
                                     "WindWaveMeanPeriod"};

// The fourteen weather children, each holding its position number, except those named in `except`.
std::string weatherChildren(const std::vector<std::string>& except = {}, bool reverse = false)
{
    // The elements are collected as separate strings first, so that they can be reversed as whole
    // elements before they are joined.
    std::vector<std::string> parts;
    int n = 0;
    for (const char* name : kWeatherNames) {
        // Counting comes before the skip test, so a left-out name still uses up its number.
        // Without SwellMeanPeriod (8), TotalSignWaveHeight is still 9, and the remaining values
        // keep matching the full written text.
        ++n;
        bool skip = false;
        // The comparison is by content and on the whole name, so leaving out WindSpeed touches no
        // other Wind entry. A name that is not in the array leaves nothing out and gives no
        // warning.
        for (const auto& e : except) skip = skip || e == name;
        if (!skip) parts.push_back(std::string("<") + name + ">" + std::to_string(n) + "</" + name + ">");
    }
    // Only the order changes and each element keeps its own value: the text then starts with
    // WindWaveMeanPeriod holding 14 and ends with AirPressure holding 1. That is why the reversed
    // input can be checked against the same written text as input in table order.
    if (reverse) std::reverse(parts.begin(), parts.end());
    std::string s;
    for (const auto& p : parts) s += p;
    return s;
}

// The expected text for a full set of weather children, whatever order they were read in. It has
// to number the names just as weatherChildren does, since a case compares text read from one with
// the text built by the other.
std::string weatherWritten()
{
    std::string s = "<LegWeather>";
    int n = 0;
    // The ".0" is added by hand because whole numbers are expected back with one decimal: 14 is
    // read and 14.0 is written.
    for (const char* name : kWeatherNames) s += std::string("<") + name + ">" + std::to_string(++n) + ".0</" + name + ">";
    return s + "</LegWeather>";
}

// One row of the table, filled by position in braces, so the order of the fields matters. Rows for
// elements with a single name stop after the written text and leave the last two pointers null. A
// row with an error text never reaches the writing step, so its written text is left empty.
struct Case {
    const char* name;
    // The read method to start with and, for an element used under several names, the closing tag
    // it has to find.
    Entry accept;
    // The text starts right after the element's name, so its first character is ">", "/" or the
    // blank before an attribute. Reading stops at the first error, so many failing rows end right
    // where the error is due and do not close their elements.
    std::string input;
    // Matched as a beginning and not as the whole message, so a row gives only as much as it wants
    // to pin. Since empty stands for success, a row cannot ask for a failure without saying how
    // its message starts.
    std::string error;      // first error's message; empty for success
    // When this is empty only the comparison is left out; the written text is still read back and
    // written a second time.
    std::string written;    // expected written text (apostrophes as double quotes); empty to skip
    // Needed where the element has no fixed name, as with a metric written as Longitudinal in one
    // case and as Heave in another. The name has to agree with the closing tag given to the
    // reader, because the written text is read again through the same entry. With null, the rows
    // expect the element's default tags, such as DynStabCriteria.
    const char* writeOpen = nullptr;   // tags to write a multi-name element under
    const char* writeEnd = nullptr;
};

// Builds the whole table anew on each call and returns it by value. The entries below are named
// once because many rows share them; elements with only a few rows make their entry in the row
// itself.
std::vector<Case> cases()
{
    // A route's children have a fixed order, so a missing ETD is reported as soon as another tag
    // stands in its place. An empty ETD gives empty text and an empty RouteSpeedSetting gives 0.0,
    // but the route itself may not be in the empty form. Waypoints without items leaves no list,
    // whether written as a pair of tags or in the empty form, and the wrapper is then not written.
    const Entry route = entry(&A::ReadRoute);
    // Waypoint children may come in any order and are written in table order. A missing row is
    // reported only when the group ends, and the first one in table order is named: with Lat and
    // Name both missing the message says Lat. An unknown child also ends the group, so Depth after
    // a full set gives an error about the expected closing tag. An empty Name is kept and written
    // as an empty pair of tags.
    const Entry waypoint = entry(&A::ReadWaypoint);
    // The reader's own name is not the element's name here, so the closing tag is passed in: text
    // closed by Nillable_Value fails because the Time tag is expected. The nil flag and the text
    // are independent, so a value can be nil and still carry text. The flag accepts TRUE and yes
    // and is written as true, and it may appear only once. Entities in the text survive reading
    // and writing.
    const Entry time = entry(&A::ReadNillable_Value, "</Time>");
    // Id and Status are both optional but ordered. When Status comes first, Id counts as absent,
    // so an Id after it is met where only the closing tag fits. An empty Id is dropped on writing,
    // whereas blanks around a filled one are kept. The Status wrapper needs its children, so its
    // empty form fails, while the inner Status text may be empty.
    const Entry ticket = entry(&A::ReadTicket);
    // All settings are optional and their order is fixed: once MinSpeed has been read the place
    // for MaxSpeed has passed, and a later MaxSpeed gives an error about the closing tag. The
    // boil-off flag is written only when true, so FALSE in the input leaves no trace in the
    // output. Blanks around its value are accepted.
    const Entry settings = entry(&A::ReadOptimizerSettings);
    // Costs is the opposite of the settings around it: the order is fixed and no child may be left
    // out, so HSDOCost in the place of GasCost fails by naming GasCost. A child in the empty form
    // is enough to satisfy its row and reads as 0.
    const Entry costs = entry(&A::ReadOptimizerExplicitCosts);
    // The children come in any order, and of Lcg and TPI missing together Lcg is reported, being
    // first in table order. Trim is required, so 0 is written as 0.0. NoOfContainersInStack is
    // optional, and its empty form counts as absent and is not written.
    const Entry basic = entry(&A::ReadBasicLoadingCondition);
    // The list wrappers behave like a route's Waypoints: without items they leave no list and are
    // not written. In the section weight case R is looked for where RelWeight stands. The longer
    // name begins with the same letter, so the name itself matches and the error is about the
    // missing white space after it, not about an expected string.
    const Entry extended = entry(&A::ReadExtendedLoadingCondition);
    // An evaluated route may be in the empty form, unlike a route. Its totals tell absent from
    // zero: TotalDistance in the empty form is not written, but TotalFuelConsumptionFO holding 0
    // comes back as 0.0. The totals have a fixed order, so TotalDistance after AverageSpeed is not
    // accepted.
    const Entry evaluated = entry(&A::ReadEvaluatedRoute);
    // These rows guard the telling apart of names that begin alike, such as LegDuration and
    // LegDurationHours, or StoppageDuration and StoppageDurationHours. LatX fails for lack of
    // white space after Lat, while NameX is reported as a duplicate Name. Unknown Depth after all
    // required rows asks for the closing tag, but after Lat alone it reports LegCourse, the next
    // required row. An empty LegDynamics is kept and written as an empty pair of tags.
    const Entry pw = entry(&A::ReadPerformanceWaypoint);
    // Items of a list keep the order of the document: 3, 1, 2 is written as 3.0, 1.0, 2.0 and is
    // not sorted. AdviceSpeeds in the empty form leaves no list, and a foreign element inside a
    // list ends it, so the wrapper's closing tag is expected next.
    const Entry dynamics = entry(&A::ReadDynamics);
    // Comments between children, attributes on a child and blanks around a number are all read
    // over. A number ends at the first character that does not belong to it, so 7,25 is read as 7
    // and the comma stands where the closing tag should be. All seven rows are required and are
    // written even when they are 0. Speedometer begins with Speed and fails on white space, while
    // Course matches no row and ends the group.
    const Entry performance = entry(&A::ReadPerformance);
    // WindSpeedMax begins with the full name WindSpeed, so it fails on white space. WindWaves
    // matches no full name, so it ends the group: after a complete set the closing tag is
    // expected, and before one the first missing row, AirPressure, is named.
    const Entry weather = entry(&A::ReadWeather);
    // Children of Costs with the values 1 to 8 in order, so that two costs swapped on reading or
    // writing would show. It is kept apart from the tags because the case with every setting
    // places it inside a Costs element.
    const std::string costsIn = "<DayCost>1</DayCost><EarlyArrivalCost>2</EarlyArrivalCost><GasCost>3</GasCost>"
                                "<HSDOCost>4</HSDOCost><HSFOCost>5</HSFOCost><LSDOCost>6</LSDOCost><LSFOCost>7</LSFOCost>"
                                "<LateArrivalCost>8</LateArrivalCost>";
    // Trim is left out on purpose: the cases add their own, 0 or 1, and put NoOfContainersInStack
    // before or after this text.
    const std::string basicIn = "<Displacement>1</Displacement><Lcg>2</Lcg><MeanDraught>3</MeanDraught><TPI>4</TPI>";

    // The rows check a read object only through the text it writes, so a value that is read but
    // not written has to be pinned by that text, as with the boil-off flag. Rows for metrics pass
    // a closing tag to the reader and the matching pair of tags to the writer. They also show that
    // empty arrays inside Advice are kept, while an Advice without arrays is dropped.
    return {
        // Routes and waypoints.
        {"a route without waypoints or id", route, "><ETD>2024-05-01T06:00:00</ETD><RouteSpeedSetting>12.5"
                                                   "</RouteSpeedSetting></route>",
         "", "<route><ETD>2024-05-01T06:00:00</ETD><RouteSpeedSetting>12.5</RouteSpeedSetting></route>"},
        {"an empty Waypoints wrapper makes no list", route, "><ETD/><RouteSpeedSetting>0</RouteSpeedSetting><Waypoints>"
                                                           "</Waypoints></route>",
         "", "<route><ETD></ETD><RouteSpeedSetting>0.0</RouteSpeedSetting></route>"},
        {"Waypoints in the empty form make no list", route, "><ETD/><RouteId>r1</RouteId><RouteSpeedSetting/>"
                                                            "<Waypoints/></route>",
         "", "<route><ETD></ETD><RouteId>r1</RouteId><RouteSpeedSetting>0.0</RouteSpeedSetting></route>"},
        {"a route in the empty form", route, "/>", "Char expected: >\n", ""},
        {"a route without ETD", route, "><RouteSpeedSetting>1</RouteSpeedSetting></route>", "String expected: <ETD\n", ""},
        {"a route with one waypoint", route,
         "><ETD>e</ETD><RouteSpeedSetting>1</RouteSpeedSetting><Waypoints><Waypoint>" + kWaypointIn +
             "</Waypoint></Waypoints></route>",
         "", "<route><ETD>e</ETD><RouteSpeedSetting>1.0</RouteSpeedSetting><Waypoints>" + kWaypointOut +
                 "</Waypoints></route>"},
        {"a waypoint's children in another order", waypoint,
         "><WaypointType>Stop</WaypointType><Time xsi:nil='yes'/><StoppageDuration>1</StoppageDuration><Name/><Lon>0"
         "</Lon><LegType>Transit</LegType><LegSpeedSetting>9</LegSpeedSetting><LegIsTrackOptimizable>true"
         "</LegIsTrackOptimizable><LegIsSpeedOptimizable>false</LegIsSpeedOptimizable><LegDistance>0</LegDistance>"
         "<LegCourse>0</LegCourse><Lat>0</Lat></Waypoint>",
         "",
         "<Waypoint><Lat>0.0</Lat><LegCourse>0.0</LegCourse><LegDistance>0.0</LegDistance><LegIsSpeedOptimizable>false"
         "</LegIsSpeedOptimizable><LegIsTrackOptimizable>true</LegIsTrackOptimizable><LegSpeedSetting>9.0"
         "</LegSpeedSetting><LegType>Transit</LegType><Lon>0.0</Lon><Name></Name><StoppageDuration>1.0"
         "</StoppageDuration><Time xsi:nil='true'></Time><WaypointType>Stop</WaypointType></Waypoint>"},
        {"a waypoint's child twice", waypoint, "><Lat>1</Lat><Lat>2</Lat>", "Duplicate element in permutation: <Lat", ""},
        {"a waypoint without Lat and Name", waypoint, "><LegCourse>1</LegCourse></Waypoint>",
         "Missing mandatory element in permutation: <Lat [0]", ""},
        {"a waypoint in the empty form", waypoint, "/>", "Char expected: >\n", ""},
        {"a waypoint with an unknown child", waypoint, ">" + kWaypointIn + "<Depth>3</Depth></Waypoint>",
         "String expected: </Waypoint>\n", ""},
        {"unknown attributes are read over", waypoint, " a='1' b = \"2\">" + kWaypointIn + "</Waypoint>", "", kWaypointOut},
        {"a time with text and nil", time, " xsi:nil=\"TRUE\" other='x'>a &lt;b&gt; &amp; c</Time>", "",
         "<Time xsi:nil='true'>a &lt;b&gt; &amp; c</Time>", "<Time", "</Time>"},
        {"a time in the empty form", time, "/>", "", "<Time></Time>", "<Time", "</Time>"},
        {"a time with xsi:nil twice", time, " xsi:nil='1' xsi:nil='0'>", "Duplicate attribute: xsi:nil", ""},
        {"a time's nil without quotes", time, " xsi:nil=1>", "Quote expected", ""},
        {"a time closed by another name", time, ">t</Nillable_Value>", "String expected: </Time>\n", ""},

        // Tickets and optimiser settings.
        {"a ticket in the empty form", ticket, "/>", "", "<Ticket></Ticket>"},
        {"a ticket", ticket,
         "><Id> t-1 </Id><Status><EstimatedSecsRemaining>-5</EstimatedSecsRemaining><Status>Running</Status></Status>"
         "</Ticket>",
         "", "<Ticket><Id> t-1 </Id><Status><EstimatedSecsRemaining>-5</EstimatedSecsRemaining><Status>Running</Status>"
             "</Status></Ticket>"},
        {"a ticket's status before its id", ticket, "><Status><EstimatedSecsRemaining>1</EstimatedSecsRemaining><Status/>"
                                                    "</Status><Id>x</Id></Ticket>",
         "String expected: </Ticket>\n", ""},
        {"an empty id is no id", ticket, "><Id></Id></Ticket>", "", "<Ticket></Ticket>"},
        {"a status of 0", ticket, "><Status><EstimatedSecsRemaining>0</EstimatedSecsRemaining><Status></Status></Status>"
                                  "</Ticket>",
         "", "<Ticket><Status><EstimatedSecsRemaining>0</EstimatedSecsRemaining><Status></Status></Status></Ticket>"},
        {"a ticket status in the empty form", ticket, "><Status/></Ticket>", "Char expected: >\n", ""},
        {"boil-off false is not written", settings, "><IsNaturalBoilOffFree>FALSE</IsNaturalBoilOffFree></optSettings>",
         "", "<optSettings></optSettings>"},
        {"boil-off yes", settings, "><IsNaturalBoilOffFree> yes </IsNaturalBoilOffFree></optSettings>", "",
         "<optSettings><IsNaturalBoilOffFree>TRUE</IsNaturalBoilOffFree></optSettings>"},
        {"settings in the empty form", settings, "/>", "", "<optSettings></optSettings>"},
        {"every setting", settings,
         "><Accuracy>High</Accuracy><Costs>" + costsIn + "</Costs><DynamicsWaveHeightTriggerLevel>4.5"
         "</DynamicsWaveHeightTriggerLevel><GeographicSpread>Narrow</GeographicSpread><IsNaturalBoilOffFree>1"
         "</IsNaturalBoilOffFree><MaxSeaTempConstraint>30</MaxSeaTempConstraint><MaxSpeed>18</MaxSpeed>"
         "<MaxWaveHeightConstraint>6</MaxWaveHeightConstraint><MinSeaTempConstraint>-2</MinSeaTempConstraint>"
         "<MinSpeed>8</MinSpeed><Priority>FixedTargetArrivalTime</Priority><TargetArrivalTime>2024-05-03T12:00:00"
         "</TargetArrivalTime></optSettings>",
         "",
         "<optSettings><Accuracy>High</Accuracy><Costs><DayCost>1.0</DayCost><EarlyArrivalCost>2.0</EarlyArrivalCost>"
         "<GasCost>3.0</GasCost><HSDOCost>4.0</HSDOCost><HSFOCost>5.0</HSFOCost><LSDOCost>6.0</LSDOCost><LSFOCost>7.0"
         "</LSFOCost><LateArrivalCost>8.0</LateArrivalCost></Costs><DynamicsWaveHeightTriggerLevel>4.5"
         "</DynamicsWaveHeightTriggerLevel><GeographicSpread>Narrow</GeographicSpread><IsNaturalBoilOffFree>TRUE"
         "</IsNaturalBoilOffFree><MaxSeaTempConstraint>30.0</MaxSeaTempConstraint><MaxSpeed>18.0</MaxSpeed>"
         "<MaxWaveHeightConstraint>6.0</MaxWaveHeightConstraint><MinSeaTempConstraint>-2.0</MinSeaTempConstraint>"
         "<MinSpeed>8.0</MinSpeed><Priority>FixedTargetArrivalTime</Priority><TargetArrivalTime>2024-05-03T12:00:00"
         "</TargetArrivalTime></optSettings>"},
        {"MinSpeed before MaxSpeed", settings, "><MinSpeed>8</MinSpeed><MaxSpeed>18</MaxSpeed></optSettings>",
         "String expected: </optSettings>\n", ""},
        {"costs in the empty form", settings, "><Costs/></optSettings>", "Char expected: >\n", ""},
        {"costs without GasCost", costs, "><DayCost>1</DayCost><EarlyArrivalCost>2</EarlyArrivalCost><HSDOCost>4</HSDOCost>",
         "String expected: <GasCost\n", ""},
        {"a DayCost in the empty form; all 0", costs,
         "><DayCost/><EarlyArrivalCost/><GasCost/><HSDOCost/><HSFOCost/><LSDOCost/><LSFOCost/><LateArrivalCost/></Costs>",
         "",
         "<Costs><DayCost>0.0</DayCost><EarlyArrivalCost>0.0</EarlyArrivalCost><GasCost>0.0</GasCost><HSDOCost>0.0"
         "</HSDOCost><HSFOCost>0.0</HSFOCost><LSDOCost>0.0</LSDOCost><LSFOCost>0.0</LSFOCost><LateArrivalCost>0.0"
         "</LateArrivalCost></Costs>"},

        // Loading conditions.
        {"basic loading condition in another order", basic,
         "><Trim>1.5</Trim><TPI>60</TPI><MeanDraught>9</MeanDraught><Lcg>-2</Lcg><Displacement>40000</Displacement>"
         "</basicLoadingCondition>",
         "",
         "<basicLoadingCondition><Displacement>40000.0</Displacement><Lcg>-2.0</Lcg><MeanDraught>9.0</MeanDraught>"
         "<TPI>60.0</TPI><Trim>1.5</Trim></basicLoadingCondition>"},
        {"a trim of 0 is written and reads back", basic, ">" + basicIn + "<Trim>0</Trim></basicLoadingCondition>", "",
         "<basicLoadingCondition><Displacement>1.0</Displacement><Lcg>2.0</Lcg><MeanDraught>3.0</MeanDraught>"
         "<TPI>4.0</TPI><Trim>0.0</Trim></basicLoadingCondition>"},
        {"Lcg twice", basic, "><Lcg>1</Lcg><Lcg>1</Lcg>", "Duplicate element in permutation: <Lcg", ""},
        {"Lcg and TPI missing", basic, "><Displacement>1</Displacement><MeanDraught>3</MeanDraught><Trim>1</Trim>"
                                       "</basicLoadingCondition>",
         "Missing mandatory element in permutation: <Lcg [0]", ""},
        {"containers in the empty form", basic, ">" + basicIn + "<Trim>1</Trim><NoOfContainersInStack/>"
                                                "</basicLoadingCondition>",
         "",
         "<basicLoadingCondition><Displacement>1.0</Displacement><Lcg>2.0</Lcg><MeanDraught>3.0</MeanDraught>"
         "<TPI>4.0</TPI><Trim>1.0</Trim></basicLoadingCondition>"},
        {"four containers", basic, "><NoOfContainersInStack>4</NoOfContainersInStack>" + basicIn + "<Trim>1</Trim>"
                                   "</basicLoadingCondition>",
         "",
         "<basicLoadingCondition><Displacement>1.0</Displacement><Lcg>2.0</Lcg><MeanDraught>3.0</MeanDraught>"
         "<NoOfContainersInStack>4.0</NoOfContainersInStack><TPI>4.0</TPI><Trim>1.0</Trim></basicLoadingCondition>"},
        {"basic loading condition in the empty form", basic, "/>", "Char expected: >\n", ""},
        {"two tank fills, no section weights", extended,
         "><GM>1.5</GM><LngTankFillLevels><LngTankFill><LngFillLevel>0.5</LngFillLevel><TankId>T1</TankId></LngTankFill>"
         "<LngTankFill><LngFillLevel>0.25</LngFillLevel></LngTankFill></LngTankFillLevels><WeightDistribution/>"
         "</extendedLoadingCondition>",
         "",
         "<extendedLoadingCondition><GM>1.5</GM><LngTankFillLevels><LngTankFill><LngFillLevel>0.5</LngFillLevel><TankId>"
         "T1</TankId></LngTankFill><LngTankFill><LngFillLevel>0.25</LngFillLevel></LngTankFill></LngTankFillLevels>"
         "</extendedLoadingCondition>"},
        {"empty wrappers make no lists", extended, "><List>2</List><LngTankFillLevels></LngTankFillLevels>"
                                                   "<WeightDistribution/></extendedLoadingCondition>",
         "", "<extendedLoadingCondition><List>2.0</List></extendedLoadingCondition>"},
        {"another element among the tank fills", extended, "><LngTankFillLevels><SectionWeight>",
         "String expected: </LngTankFillLevels>\n", ""},
        {"a section weight without R", extended,
         "><WeightDistribution><SectionWeight><RelWeight>1</RelWeight>", "White space expected after TAG", ""},
        {"a vessel position without Y", entry(&A::ReadVesselPosition), "><X>1</X><Z>3</Z></VesselPosition>",
         "String expected: <Y\n", ""},
        {"a criterion closed by its own name", entry(&A::ReadDynStabCriteria, "</broachCrit>"),
         "><WaveHeight>3</WaveHeight></DynStabCriteria>", "String expected: </broachCrit>\n", ""},
        {"a criterion written without names", entry(&A::ReadDynStabCriteria),
         "><WaveHeight>3</WaveHeight><WaveLength>120</WaveLength></DynStabCriteria>", "",
         "<DynStabCriteria><WaveHeight>3.0</WaveHeight><WaveLength>120.0</WaveLength></DynStabCriteria>"},

        // The evaluated route.
        {"an evaluated route in the empty form", evaluated, "/>", "", "<evaluatedRoute></evaluatedRoute>"},
        {"waypoints absent either way", evaluated, "><RouteId>r</RouteId><Waypoints/></evaluatedRoute>", "",
         "<evaluatedRoute><RouteId>r</RouteId></evaluatedRoute>"},
        {"totals: empty form absent, 0 present", evaluated,
         "><Waypoints></Waypoints><TotalDistance/><TotalFuelConsumptionFO>0</TotalFuelConsumptionFO><AverageSpeed>"
         "12.5</AverageSpeed></evaluatedRoute>",
         "",
         "<evaluatedRoute><TotalFuelConsumptionFO>0.0</TotalFuelConsumptionFO><AverageSpeed>12.5</AverageSpeed>"
         "</evaluatedRoute>"},
        {"AverageSpeed before TotalDistance", evaluated, "><AverageSpeed>1</AverageSpeed><TotalDistance>2</TotalDistance>",
         "String expected: </evaluatedRoute>\n", ""},
        {"a performance waypoint in table order", pw, ">" + kPwIn + "</PerformanceWaypoint>", "", kPwOut},
        {"a performance waypoint in reverse order", pw,
         "><WaypointType>Opt</WaypointType><Time>2024-05-01T06:00:00</Time><Lon>6</Lon><LegType>GC</LegType>"
         "<LegSpeedSetting>5</LegSpeedSetting><LegIsTrackOptimizable>off</LegIsTrackOptimizable><LegIsSpeedOptimizable>"
         "on</LegIsSpeedOptimizable><LegDurationHours>4</LegDurationHours><LegDistance>3</LegDistance><LegCourse>2"
         "</LegCourse><Lat>1</Lat></PerformanceWaypoint>",
         "", kPwOut},
        {"Lat twice", pw, "><Lat>1</Lat><Lat>1</Lat>", "Duplicate element in permutation: <Lat", ""},
        {"no Lat and no Time", pw, "><LegCourse>2</LegCourse></PerformanceWaypoint>",
         "Missing mandatory element in permutation: <Lat [0]", ""},
        {"only WaypointType missing", pw,
         ">" + kPwIn.substr(0, kPwIn.find("<WaypointType>")) + "</PerformanceWaypoint>",
         "Missing mandatory element in permutation: <WaypointType [0]", ""},
        {"Lat in the empty form; LegDurationHours is not LegDuration", pw,
         "><Lat/>" + kPwIn.substr(kPwIn.find("<LegCourse>"), kPwIn.find("<LegDurationHours>") - kPwIn.find("<LegCourse>")) +
             "<LegDurationHours>3.5</LegDurationHours>" + kPwIn.substr(kPwIn.find("<LegIsSpeed")) + "</PerformanceWaypoint>",
         "", "<PerformanceWaypoint><Lat>0.0</Lat>" + kPwOut.substr(kPwOut.find("<LegCourse>"), kPwOut.find("4.0") -
                                                                                                 kPwOut.find("<LegCourse>")) +
                 "3.5" + kPwOut.substr(kPwOut.find("4.0") + 3)},
        {"Lat running on into a longer name", pw, "><LatX>1</LatX>", "White space expected after TAG", ""},
        {"Name running on into a longer name", pw, "><NameX>1</NameX>", "Duplicate element in permutation: <Name", ""},
        {"an unknown element after every required row", pw, ">" + kPwIn + "<Depth>1</Depth>",
         "String expected: </PerformanceWaypoint>\n", ""},
        {"an unknown element before a required row is missing", pw, "><Lat>1</Lat><Depth>1</Depth>",
         "Missing mandatory element in permutation: <LegCourse [0]", ""},
        {"a leg type that is none", pw, "><LegType>XX</LegType>", "String expected: </LegType>\n", ""},
        {"stoppage 2 and a stoppage in the empty form", pw,
         ">" + kPwIn + "<StoppageDuration>2</StoppageDuration><StoppageDurationHours/></PerformanceWaypoint>", "",
         kPwOut.substr(0, kPwOut.find("<Time>")) + "<StoppageDuration>2.0</StoppageDuration>" +
             kPwOut.substr(kPwOut.find("<Time>"))},
        {"a performance waypoint in the empty form", pw, "/>", "Char expected: >\n", ""},
        {"dynamics in the empty form", pw, ">" + kPwIn + "<LegDynamics/></PerformanceWaypoint>", "",
         kPwOut.substr(0, kPwOut.find("<LegIsSpeed")) + "<LegDynamics></LegDynamics>" +
             kPwOut.substr(kPwOut.find("<LegIsSpeed"))},
        {"a second LegWeather", pw, "><LegWeather>" + weatherChildren() + "</LegWeather><LegWeather>",
         "Duplicate element in permutation: <LegWeather", ""},
        {"advice courses keep their order; speeds in the empty form", dynamics,
         "><AdviceCourses><double>3</double><double>1</double><double>2</double></AdviceCourses><AdviceSpeeds/>"
         "</LegDynamics>",
         "", "<LegDynamics><AdviceCourses><double>3.0</double><double>1.0</double><double>2.0</double></AdviceCourses>"
             "</LegDynamics>"},
        {"another element among the accelerations", dynamics, "><Accelerations><Acceleration2/>",
         "String expected: </Accelerations>\n", ""},

        // Motion and strength metrics.
        {"a metric with only its value", entry(&A::ReadDoubleMetric, "</Longitudinal>"), "><Value>1.5</Value></Longitudinal>",
         "", "<Longitudinal><Value>1.5</Value></Longitudinal>", "<Longitudinal", "</Longitudinal>"},
        {"truth metrics", entry(&A::ReadBoolMetric, "</SyncRolling>"), "><Value>on</Value></SyncRolling>", "",
         "<SyncRolling><Value>TRUE</Value></SyncRolling>", "<SyncRolling", "</SyncRolling>"},
        {"a false truth metric", entry(&A::ReadBoolMetric, "</SyncRolling>"), "><Value>no</Value></SyncRolling>", "",
         "<SyncRolling><Value>FALSE</Value></SyncRolling>", "<SyncRolling", "</SyncRolling>"},
        {"empty advice makes no list; empty arrays are kept", entry(&A::ReadDoubleMetric, "</Heave>"),
         "><Advice><ArrayOfDouble/><ArrayOfDouble></ArrayOfDouble><ArrayOfDouble><double>1</double></ArrayOfDouble>"
         "</Advice><Value>2</Value></Heave>",
         "",
         "<Heave><Advice><ArrayOfDouble></ArrayOfDouble><ArrayOfDouble></ArrayOfDouble><ArrayOfDouble><double>1.0"
         "</double></ArrayOfDouble></Advice><Value>2.0</Value></Heave>",
         "<Heave", "</Heave>"},
        {"advice in the empty form", entry(&A::ReadBoolMetric, "</SurfAndBroach>"),
         "><Advice/><Value>1</Value></SurfAndBroach>", "", "<SurfAndBroach><Value>TRUE</Value></SurfAndBroach>",
         "<SurfAndBroach", "</SurfAndBroach>"},
        {"body motion in the empty form", entry(&A::ReadBodyMotion), "/>", "", "<RigidBodyMotions></RigidBodyMotions>"},
        {"an acceleration in the empty form", entry(&A::ReadAcceleration), "/>", "Char expected: >\n", ""},
        {"Transverse before Position", entry(&A::ReadAcceleration), "><Transverse><Value>1</Value></Transverse>",
         "String expected: <Position\n", ""},
        {"an unknown element in relative motions", entry(&A::ReadRelativeMotion), "><Slam/>",
         "String expected: </RelativeMotions>\n", ""},
        {"an amplitude in the empty form", entry(&A::ReadEffectiveHeelAngle), "><Amplitude/>", "Char expected: >\n", ""},
        {"bending moments", entry(&A::ReadGirderBendingMoment),
         "><MaxMoment><Coordinate>5</Coordinate></MaxMoment><Moments><BendingMoment><Coordinate>1</Coordinate>"
         "</BendingMoment><BendingMoment><Amplitude><Value>3</Value></Amplitude><Coordinate>2</Coordinate>"
         "</BendingMoment></Moments></GirderVerticalBendingMoments>",
         "",
         "<GirderVerticalBendingMoments><MaxMoment><Coordinate>5.0</Coordinate></MaxMoment><Moments><BendingMoment>"
         "<Coordinate>1.0</Coordinate></BendingMoment><BendingMoment><Amplitude><Value>3.0</Value></Amplitude>"
         "<Coordinate>2.0</Coordinate></BendingMoment></Moments></GirderVerticalBendingMoments>"},
        {"moments without items", entry(&A::ReadGirderBendingMoment), "><Moments></Moments></GirderVerticalBendingMoments>",
         "", "<GirderVerticalBendingMoments></GirderVerticalBendingMoments>"},
        {"a tank id holding &amp;", entry(&A::ReadLngTankSloshing), "><TankId>A&amp;B</TankId></LngTankSloshing>", "",
         "<LngTankSloshing><TankId>A&amp;B</TankId></LngTankSloshing>"},
        {"an empty tank id", entry(&A::ReadLngTankSloshing), "><TankId></TankId></LngTankSloshing>", "",
         "<LngTankSloshing></LngTankSloshing>"},

        // A leg's performance.
        {"performance in any order with attributes and blanks", performance,
         "><Speed>7</Speed><PropellerRPM>6</PropellerRPM><!-- c --><NBogRate>5</NBogRate><GasRate>4</GasRate>"
         "<FORate>3</FORate><EnergyConsumption>2</EnergyConsumption><DORate unit='t'> 7.25 </DORate></LegPerformance>",
         "",
         "<LegPerformance><DORate>7.25</DORate><EnergyConsumption>2.0</EnergyConsumption><FORate>3.0</FORate>"
         "<GasRate>4.0</GasRate><NBogRate>5.0</NBogRate><PropellerRPM>6.0</PropellerRPM><Speed>7.0</Speed>"
         "</LegPerformance>"},
        {"DORate twice", performance, ">" + kPerformanceIn + "<DORate>1</DORate>",
         "Duplicate element in permutation: <DORate", ""},
        {"GasRate and Speed missing", performance, "><DORate>1</DORate></LegPerformance>",
         "Missing mandatory element in permutation: <EnergyConsumption [0]", ""},
        {"only GasRate and Speed missing", performance,
         "><DORate>1</DORate><EnergyConsumption>2</EnergyConsumption><FORate>3</FORate><NBogRate>5</NBogRate>"
         "<PropellerRPM>6</PropellerRPM></LegPerformance>",
         "Missing mandatory element in permutation: <GasRate [0]", ""},
        {"empty DORate either way; every value written", performance,
         "><DORate/><EnergyConsumption></EnergyConsumption><FORate>0</FORate><GasRate>0</GasRate><NBogRate>0</NBogRate>"
         "<PropellerRPM>0</PropellerRPM><Speed>12.5</Speed></LegPerformance>",
         "",
         "<LegPerformance><DORate>0.0</DORate><EnergyConsumption>0.0</EnergyConsumption><FORate>0.0</FORate><GasRate>0.0"
         "</GasRate><NBogRate>0.0</NBogRate><PropellerRPM>0.0</PropellerRPM><Speed>12.5</Speed></LegPerformance>"},
        {"a decimal comma", performance, "><DORate>7,25</DORate>", "String expected: </DORate>\n", ""},
        {"Speedometer", performance, "><Speedometer>1</Speedometer>", "White space expected after TAG", ""},
        {"Course ends the group", performance, "><Course>1</Course>",
         "Missing mandatory element in permutation: <DORate [0]", ""},
        {"an attribute name without =", performance, "><DORate unit>1</DORate>", "Unexpected end of file", ""},
        {"performance in the empty form", performance, "/>", "Char expected: >\n", ""},

        // A leg's weather.
        {"weather in reverse order", weather, ">" + weatherChildren({}, true) + "</LegWeather>", "", weatherWritten()},
        {"SwellMeanPeriod and WindDir missing", weather, ">" + weatherChildren({"SwellMeanPeriod", "WindDir"}) + "</LegWeather>",
         "Missing mandatory element in permutation: <SwellMeanPeriod [0]", ""},
        {"WindWaves is no child", weather, ">" + weatherChildren() + "<WindWaves>1</WindWaves></LegWeather>",
         "String expected: </LegWeather>\n", ""},
        {"WindWaves before a missing child", weather, "><WindWaves>1</WindWaves></LegWeather>",
         "Missing mandatory element in permutation: <AirPressure [0]", ""},
        {"WindSpeedMax", weather, "><WindSpeedMax>1</WindSpeedMax>", "White space expected after TAG", ""},
        {"WindSpeed twice", weather, "><WindSpeed>1</WindSpeed><WindSpeed>1</WindSpeed>",
         "Duplicate element in permutation: <WindSpeed", ""},
        {"WindSpeed not a number", weather, "><WindSpeed>calm</WindSpeed>", "String expected: </WindSpeed>\n", ""},
        {"weather in the empty form", weather, "/>", "Char expected: >\n", ""},
        {"a WindSpeed of 0 keeps its flag; one in the empty form stays absent", weather,
         ">" + weatherChildren({"WindSpeed", "WindDir"}) + "<WindSpeed>0</WindSpeed><WindDir/></LegWeather>", "",
         [] {
             // Starts from the full expected text and changes the two elements this case reads
             // differently. The input puts them last and in swapped order, but they are still
             // expected in their usual places.
             std::string w = weatherWritten();
             // An absent WindDir is written in the empty form and not dropped. The row is
             // required, so leaving it out would make the second reading fail. The length comes
             // from the full element with its value: 9 characters for the open tag, 4 for 10.0 and
             // 10 for the closing tag, 23 in all. A different number of digits in the value would
             // make the cut wrong.
             w.replace(w.find("<WindDir>"), std::string("<WindDir>10.0</WindDir>").size(), "<WindDir/>");
             // A present 0 has to come back as 0.0 and not in the empty form, which is the
             // difference to WindDir this case is about. The position is searched anew, so the
             // shorter WindDir text before it does no harm. If the text were not found, replace
             // would throw instead of leaving the string as it was.
             w.replace(w.find("<WindSpeed>11.0"), std::string("<WindSpeed>11.0</WindSpeed>").size(), "<WindSpeed>0.0</WindSpeed>");
             return w;
         }()},
    };
}

// Runs the whole table as one test, so the case name in each message is the only way to tell which
// row failed. A row either must read, write and survive a second round, or must fail with the
// given message.
TEST(SWRoutingElements, CaseTable)
{
    for (const Case& c : cases()) {
        // Quotes are converted here and again for the expected text, which lets the table use
        // apostrophes in attributes without escapes.
        const Parsed p = parse(c.accept, dq(c.input));
        if (c.error.empty()) {
            // This has to be an ASSERT because the next line dereferences the root. It leaves the
            // test function, so the rows after a failed read are not run, whereas a failed EXPECT
            // lets the loop go on.
            ASSERT_TRUE(p.root) << c.name << ": " << p.error;
            const std::string once = write(*p.root, c.writeOpen, c.writeEnd);
            if (!c.written.empty()) {
                EXPECT_EQ(once, dq(c.written)) << c.name;
            }
            // Written text reads back (behind its open text) and writes again to the same text.
            const std::size_t nameEnd = once.find_first_of(" />", 1);
            // The search starts at 1 to pass the "<" and stops at the first blank, slash or ">",
            // which is where the name ends. From "<route><ETD>" it keeps "><ETD>", and from a Time
            // with a nil attribute it keeps the text from the blank on. That is the same form as a
            // case's input, so the same entry can read it. The quotes are already double and need
            // no conversion.
            const Parsed again = parse(c.accept, once.substr(nameEnd));
            ASSERT_TRUE(again.root) << c.name << ": " << again.error << "\n" << once;
            // The comparison is with the first written text and not with the input, because order,
            // number format and dropped empty elements may differ from the input. After one round
            // the text has to be stable.
            EXPECT_EQ(write(*again.root, c.writeOpen, c.writeEnd), once) << c.name;
        } else {
            // A failed read must give no root at all, even when several children had been read
            // before the error, as with the second LegWeather after a complete first one.
            EXPECT_FALSE(p.root) << c.name;
            // Only the start of the message has to agree, so text that follows, for example after
            // "<Lcg [0]", is not pinned. The message actually received is printed to make a
            // mismatch readable.
            EXPECT_TRUE(startsWith(p.error, c.error)) << c.name << ": got \"" << p.error << "\"";
        }
    }
}

}  // namespace
}  // namespace orveld::SWRouting
