// The comparison of the two slots' results (or the one result alone) as the rows of the summary grid.
#include "chartprogram/routing/SWRoutingManager.h"

#include "chartprogram/routing/RoutingFormat.h"
#include "chartprogram/routing/detail/RoutingInternals.h"
#include "chartprogram/routingdocs/RoutingDocuments.h"

#include <cctype>
#include <cmath>

namespace orveld {

namespace {

// Adds up the routes in the two slots and lays them out as parallel lists of labels, first cells,
// marks and second cells. GetRouteSummary picks the route for the first column, has totalsOf
// compute the figures, settles which optimizer priority decides the arrival and duration marks,
// and then appends the rows through one helper. Mark 1 favours the first column, 2 the second, 0
// neither, and -1 goes with a section heading. Times are in days throughout, so a difference times
// 24 gives hours.
struct RouteTotals {
    double departure = 0, arrival = 0, distance = 0;
    double mdo = 0, hfo = 0, gas = 0, boilOff = 0, energy = 0;
    double averageSpeed = 0;
    // Tells an unknown speed from a speed of zero; the cell stays empty when this is false.
    bool speedKnown = false;
};

// Sums leg by leg, then lets the totals carried by the route itself replace the sums. The route
// must have at least one waypoint, as the first and last are dereferenced without a test. An
// unreadable time throws, which the caller turns into a false result.
RouteTotals totalsOf(const SWRouting::EvaluatedRoute& route)
{
    using routingdetail::positionOf;
    using routingdetail::timeOf;
    RouteTotals t;
    const int n = route.PerformanceWaypointCount();
    t.departure = timeOf(*route.GetPerformanceWaypoint(0));
    t.arrival = timeOf(*route.GetPerformanceWaypoint(n - 1));
    for (int i = 0; i + 1 < n; ++i) {
        const auto& a = *route.GetPerformanceWaypoint(i);
        const auto& b = *route.GetPerformanceWaypoint(i + 1);
        double d = 0;
        // The leg type at the start of the leg chooses the distance calculation: type 2 has its
        // own, the other types share one.
        if (a.LegType == 2)
            InvPosComputation(positionOf(a), positionOf(b), &d, nullptr, 0);
        else
            RL_InvPosComputation(positionOf(a), positionOf(b), &d, nullptr);
        t.distance += d;
        // A leg's performance is stored with its starting waypoint. A leg without one adds
        // distance but no consumption.
        if (const SWRouting::Performance* p = a.LegPerformance.get()) {
            const double days = timeOf(b) - timeOf(a);
            // Rates are per day: 24 for a leg of 0.25 day adds 6.
            if (p->DORate != 0) t.mdo += p->DORate * days;
            if (p->FORate != 0) t.hfo += p->FORate * days;
            if (p->GasRate != 0) t.gas += p->GasRate * days;
            if (p->NBogRate != 0) t.boilOff += p->NBogRate * days;
            // Energy is an amount for the leg, not a rate, so it is not multiplied by the days.
            if (p->EnergyConsumption != 0) t.energy += p->EnergyConsumption;
        }
    }
    // These replacements must come before the average speed, which divides this distance by the
    // hours. Boil-off has no replacement and stays the sum of the legs.
    if (route.HasTotalDistance) t.distance = route.TotalDistance;
    if (route.HasTotalFuelConsumptionDO) t.mdo = route.TotalFuelConsumptionDO;
    if (route.HasTotalFuelConsumptionFO) t.hfo = route.TotalFuelConsumptionFO;
    if (route.HasTotalFuelConsumptionGas) t.gas = route.TotalFuelConsumptionGas;
    if (route.HasTotalEquivalentEnergyConsumption) t.energy = route.TotalEquivalentEnergyConsumption;
    const double hours = (t.arrival - t.departure) * 24.0;
    // A route with one waypoint has no duration; its speed stays unknown unless the route carries
    // one below.
    if (hours > 0) {
        t.averageSpeed = t.distance / hours;
        t.speedKnown = true;
    }
    if (route.HasAverageSpeed) {
        t.averageSpeed = route.AverageSpeed;
        t.speedKnown = true;
    }
    return t;
}

const char* priorityName(int p)
{
    switch (p) {
    case 1: return "Target arrival time";
    case 2: return "Shortest sailing time";
    case 3: return "Lowest fuel consumption";
    case 4: return "Lowest total cost";
    default: return "";
    }
}

std::string fmt(const char* format, double value) { return RoutingFormat(format, {value}); }

// One column's documents and results. The pointers are borrowed from the slots, which must outlive
// the call; settings stays null for a route that was not optimized.
struct Side {
    const SWRouting::Response* response = nullptr;
    const SWRouting::Request* request = nullptr;
    const SWRouting::OptimizerSettings* settings = nullptr;
    int priority = 0;
    RouteTotals totals;
};

}  // namespace

// Builds the grid for whichever slots are filled. With no route data the lists are left untouched
// and the result is false. A later false can leave rows in the lists, so callers must go by the
// result and not by whether the lists are empty.
bool SWRoutingManager::GetRouteSummary(std::vector<std::string>& labels, std::vector<std::string>& firstCells,
                                       std::vector<int>& marks, std::vector<std::string>& secondCells) const
{
    if (!HasRouteData(1) && !HasRouteData(2)) return false;
    labels.clear();
    firstCells.clear();
    marks.clear();
    secondCells.clear();

    Side first, second;
    // When slot 1 is empty, slot 2 moves into the first column and there is no second one. The
    // heading below still calls it "Route 2".
    const bool slot1 = m_slot1.response != nullptr;
    first.response = slot1 ? m_slot1.response.get() : m_slot2.response.get();
    first.request = slot1 ? m_slot1.request.get() : m_slot2.request.get();
    const bool hasSecond = slot1 && m_slot2.response;
    if (hasSecond) {
        second.response = m_slot2.response.get();
        second.request = m_slot2.request.get();
    }
    // Guards totalsOf, and also the later lines that dereference evaluatedRoute without a test.
    auto routeOk = [](const Side& s) {
        return s.response && s.response->evaluatedRoute && s.response->evaluatedRoute->PerformanceWaypointCount() > 0;
    };
    if (!routeOk(first) || (hasSecond && !routeOk(second))) return false;

    // Rows go in through here so that the lists stay in step. With a single route secondCells
    // stays empty instead of holding blanks, and the texts passed for b are dropped; callers below
    // may therefore compute b from default totals.
    auto row = [&](std::string label, std::string a, int mark, std::string b) {
        labels.push_back(std::move(label));
        firstCells.push_back(std::move(a));
        marks.push_back(mark);
        if (hasSecond) secondCells.push_back(std::move(b));
    };
    auto knownType = [](int t) { return t >= 1 && t <= 4; };
    // A first route with request type 0 yields this one row and false, so the grid can show the
    // error although the summary failed.
    if (first.response->requestType == 0) {
        row("Error", "Unexpected request type", 0, knownType(second.response ? second.response->requestType : 0)
                                                        ? ""
                                                        : "Unexpected request type");
        return false;
    }

    try {
        for (Side* s : {&first, &second}) {
            if (!s->response) continue;
            s->totals = totalsOf(*s->response->evaluatedRoute);
            const int type = s->response->requestType;
            // Settings are taken for request types 3 and 4 alone. An evaluated route keeps
            // priority 0 even if its request carries settings.
            if ((type == 3 || type == 4) && s->request && s->request->optSettings) {
                s->settings = s->request->optSettings.get();
                const int p = s->settings->Priority;
                // Keeps the rule that a non-zero priority means settings is not null. The cell
                // functions below rely on it when they test the priority and then dereference
                // settings.
                s->priority = p >= 1 && p <= 4 ? p : 0;
            }
        }
        const int p1 = first.priority, p2 = second.priority;
        // Two optimized routes may have different aims, so the current route's priority decides
        // the marks. If one side alone has a priority, that one decides; with none, arrival and
        // duration stay unmarked.
        int deciding = 0;
        const SWRouting::OptimizerSettings* decidingSettings = nullptr;
        if (p1 && p2) {
            const bool useFirst = GetCurrentRouteNumber() == 1;
            deciding = useFirst ? p1 : p2;
            decidingSettings = useFirst ? first.settings : second.settings;
        } else if (p1) {
            deciding = p1;
            decidingSettings = first.settings;
        } else if (p2) {
            deciding = p2;
            decidingSettings = second.settings;
        }
        std::optional<double> target;
        if (deciding == 1 && decidingSettings && decidingSettings->TargetArrivalTime)
            target = ParseXmlDateTime(*decidingSettings->TargetArrivalTime);
        // A target time that is present but unreadable fails the summary through the catch at the
        // end. An absent one merely leaves the arrival unmarked.
        if (deciding == 1 && decidingSettings && decidingSettings->TargetArrivalTime && !target)
            throw routingdetail::BadRouteTime();

        const RouteTotals& t1 = first.totals;
        const RouteTotals& t2 = second.totals;

        // Heading and names.
        const std::string firstName = slot1 ? "Route 1" : "Route 2";
        row("", RoutingFormat(first.response->requestType == 1 ? "%s (Evaluated)" : "%s (Optimized)", {firstName}),
            0, hasSecond && second.response->requestType == 1 ? "Route 2 (Evaluated)" : "Route 2 (Optimized)");
        // The heading already says evaluated or optimized, so that suffix is taken off: "North
        // (optimized)" is shown as "North".
        auto routeName = [](const Side& s) -> std::string {
            if (!s.response) return {};
            const auto& id = s.response->evaluatedRoute->RouteId;
            std::string name = id ? *id : "Unnamed";
            const char* suffix = s.response->requestType == 1 ? " (evaluated)" : " (optimized)";
            routingdetail::eraseAllIgnoringCase(name, suffix);
            return name;
        };
        // The row appears if at least one route has a name; the other is then shown as "Unnamed".
        if (first.response->evaluatedRoute->RouteId || (hasSecond && second.response->evaluatedRoute->RouteId))
            row("Route name", routeName(first), 0, routeName(second));
        row("Departure", RouteDateTimeText(t1.departure), 0, RouteDateTimeText(t2.departure));
        int arrivalMark = 0;
        // The arrival nearer to the target wins, early or late alike. With target 100.0 and
        // arrivals 99.5 and 100.2 the gaps are 0.5 and 0.2, so the mark is 2. Equal gaps also give
        // 2.
        if (hasSecond && deciding == 1 && target)
            arrivalMark = std::fabs(t2.arrival - *target) <= std::fabs(t1.arrival - *target) ? 2 : 1;
        row("Arrival", RouteDateTimeText(t1.arrival), arrivalMark, RouteDateTimeText(t2.arrival));

        // Fills the cell of the route that used less and gives the saving as a share of the larger
        // amount. 50 against 40 puts "10.0 t" and 20 percent in the second cell with mark 2. Equal
        // amounts give a zero saving in the first cell with mark 1.
        auto savingRow = [&](const char* label, double x1, double x2) {
            if (x1 > x2)
                row(label, "", 2, RoutingFormat("%.1f t  (%.1f %)", {x1 - x2, (x1 - x2) / x1 * 100.0}));
            else
                row(label, RoutingFormat("%.1f t  (%.1f %)", {x2 - x1, x2 != 0 ? (x2 - x1) / x2 * 100.0 : 0.0}), 1,
                    "");
        };
        auto amount = [](double x) { return x != 0 ? fmt("%.1f t", x) : std::string(); };
        // Needs a positive duration, otherwise the cell stays empty: 60 t over 4 days reads 15.0
        // t/24h.
        auto rateText = [](double x, const RouteTotals& t) {
            const double days = t.arrival - t.departure;
            return x != 0 && days > 0 ? fmt("%.1f t/24h (avg)", x / days) : std::string();
        };
        // The member pointer lets one loop treat the four totals alike; a new one needs just
        // another entry in the table below.
        struct Family {
            const char* consumption;
            const char* rate;
            const char* saving;
            double RouteTotals::*total;
        };
        const Family families[] = {{"MDO cons.", "MDO rate", "MDO saved", &RouteTotals::mdo},
                                   {"HFO cons.", "HFO rate", "HFO saved", &RouteTotals::hfo},
                                   {"Gas cons.", "Gas rate", "Gas saved", &RouteTotals::gas},
                                   {"Boil-off", " ", " saved", &RouteTotals::boilOff}};
        for (const Family& f : families) {
            const double x1 = t1.*f.total;
            const double x2 = hasSecond ? t2.*f.total : 0.0;
            // A fuel neither route uses gets none of its rows.
            if (x1 == 0 && x2 == 0) continue;
            // The lower consumption is marked, equal amounts go to the second route, and there is
            // no mark when the second amount is zero.
            row(f.consumption, amount(x1), x2 != 0 ? (x1 >= x2 ? 2 : 1) : 0, amount(x2));
            // The rate can favour the other route than the total does. 60 t over 4 days against 56
            // t over 3.5 days marks the second for consumption, but 15 against 16 t per day marks
            // the first here.
            int rateMark = 0;
            if (x2 != 0) {
                const double d1 = t1.arrival - t1.departure, d2 = t2.arrival - t2.departure;
                // Without a duration a rate means nothing: neither route is marked for it.
                if (d1 > 0 && d2 > 0) rateMark = x2 / d2 > x1 / d1 ? 1 : 2;
            }
            row(f.rate, rateText(x1, t1), rateMark, rateText(x2, t2));
            if (x2 != 0) savingRow(f.saving, x1, x2);
        }
        {
            const double e1 = t1.energy, e2 = hasSecond ? t2.energy : 0.0;
            if (e1 != 0 || e2 != 0) {
                row("Energy", amount(e1), e2 != 0 ? (e1 >= e2 ? 2 : 1) : 0, amount(e2));
                if (e2 != 0) savingRow(" saved", e1, e2);
            }
        }
        row("Distance", fmt("%.2f NM", t1.distance), 0, fmt("%.2f NM", t2.distance));
        // Marked just when sailing time is the deciding priority; equal durations go to the second
        // route.
        int durationMark = 0;
        if (hasSecond && deciding == 2)
            durationMark = (t1.arrival - t1.departure) < (t2.arrival - t2.departure) ? 1 : 2;
        row("Duration", FormatRouteDuration(t1.departure, t1.arrival), durationMark,
            FormatRouteDuration(t2.departure, t2.arrival));
        auto speed = [](const RouteTotals& t) { return t.speedKnown ? fmt("%.1f kn", t.averageSpeed) : std::string(); };
        row("Avg. speed", speed(t1), 0, speed(t2));

        // Shows a row if at least one route carries the figure. The lower value is marked when
        // both are positive. Equal values get no mark, unlike the consumption rows above.
        auto averageRow = [&](const char* label, int SWRouting::EvaluatedRoute::*has,
                              double SWRouting::EvaluatedRoute::*value) {
            const auto* r1 = first.response->evaluatedRoute.get();
            const auto* r2 = hasSecond ? second.response->evaluatedRoute.get() : nullptr;
            if (!(r1->*has) && !(r2 && r2->*has)) return;
            const double v1 = r1->*has ? r1->*value : 0.0;
            const double v2 = r2 && r2->*has ? r2->*value : 0.0;
            int mark = 0;
            if (v1 > 0 && v2 > 0) mark = v1 > v2 ? 2 : (v1 == v2 ? 0 : 1);
            row(label, r1->*has ? fmt("%.2f", v1) : "", mark, r2 && r2->*has ? fmt("%.2f", v2) : "");
        };
        averageRow("Avg. shaft", &SWRouting::EvaluatedRoute::HasAverageShaftPower,
                   &SWRouting::EvaluatedRoute::AverageShaftPower);
        averageRow("Avg.resist", &SWRouting::EvaluatedRoute::HasAverageResistance,
                   &SWRouting::EvaluatedRoute::AverageResistance);

        // Loading conditions, then the optimizer settings.
        const SWRouting::BasicLoadingCondition* l1 =
            first.request ? first.request->basicLoadingCondition.get() : nullptr;
        const SWRouting::BasicLoadingCondition* l2 =
            hasSecond && second.request ? second.request->basicLoadingCondition.get() : nullptr;
        // Without loading conditions for each route shown, the summary ends here, before the
        // optimizer settings too. That still counts as success.
        if (!l1 || (hasSecond && !l2)) return true;
        // Defined after the test above, so l1 can be dereferenced; l2 is null when there is one
        // route.
        auto loading = [&](const char* label, const char* format, double SWRouting::BasicLoadingCondition::*v) {
            row(label, fmt(format, l1->*v), 0, l2 ? fmt(format, l2->*v) : "");
        };
        row("", "Loading conditions", -1, l2 ? "Loading conditions" : "");
        loading("Draught", "%.2f m", &SWRouting::BasicLoadingCondition::MeanDraught);
        loading("Trim", "%.2f m", &SWRouting::BasicLoadingCondition::Trim);
        loading("Displacem.", "%.2f m3", &SWRouting::BasicLoadingCondition::Displacement);
        loading("LCG", "%.2f m", &SWRouting::BasicLoadingCondition::Lcg);
        loading("TPI", "%.2f m", &SWRouting::BasicLoadingCondition::TPI);
        if (l1->NoOfContainersInStack != 0)
            loading("Containers", "%.0f", &SWRouting::BasicLoadingCondition::NoOfContainersInStack);

        // No optimizer priority on either side means there is no settings section to show.
        if (!p1 && !p2) return true;
        const Side* sides[2] = {&first, &second};
        // Asks the same function for both columns. It is not called for an absent second route,
        // whose documents are null.
        auto cells = [&](const char* label, int mark, const std::function<std::string(const Side&)>& cell) {
            row(label, cell(first), mark, hasSecond ? cell(second) : "");
        };
        // Skips sides without settings, so the tests handed in may dereference them directly. An
        // absent second side drops out the same way.
        auto either = [&](const std::function<bool(const Side&)>& test) {
            for (const Side* s : sides)
                if (s->settings && test(*s)) return true;
            return false;
        };
        cells("", -1, [](const Side& s) { return s.priority ? std::string("Optimizer settings") : std::string(); });
        cells("Priority", 0, [](const Side& s) { return std::string(priorityName(s.priority)); });
        const bool cost = p1 == 4 || p2 == 4;
        if (p1 == 1 || p2 == 1 || cost) {
            cells("Target ETA", 0, [](const Side& s) {
                // The row can be there for the other route's sake, so each side checks its own
                // priority and leaves its cell empty if a target time plays no part in it.
                if ((s.priority != 1 && s.priority != 4) || !s.settings->TargetArrivalTime) return std::string();
                const std::optional<double> t = ParseXmlDateTime(*s.settings->TargetArrivalTime);
                // Fails the whole summary through the catch at the end, although earlier rows are
                // already in the lists.
                if (!t) throw routingdetail::BadRouteTime();
                return RouteDateTimeText(*t);
            });
        }
        if (cost) {
            using Costs = SWRouting::OptimizerExplicitCosts;
            // A cell is filled for a side that optimizes on total cost and has its costs given.
            // The other side stays empty in the same row.
            auto costRow = [&](const char* label, const char* format, double Costs::*v) {
                cells(label, 0, [&](const Side& s) {
                    return s.priority == 4 && s.settings->Costs ? fmt(format, s.settings->Costs.get()->*v)
                                                                : std::string();
                });
            };
            auto anyCost = [&](double Costs::*v) {
                return either([v](const Side& s) { return s.settings->Costs && s.settings->Costs.get()->*v > 0; });
            };
            costRow("Day cost", "%.1f cost/24hr", &Costs::DayCost);
            costRow("Early cost", "%.1f cost/24hr", &Costs::EarlyArrivalCost);
            costRow("Late cost", "%.1f cost/24hr", &Costs::LateArrivalCost);
            // The fuel prices get a row just when a side has a positive one, while the three time
            // costs above are listed regardless.
            if (anyCost(&Costs::GasCost)) costRow("Gas cost", "%.1f cost/tonne", &Costs::GasCost);
            if (anyCost(&Costs::HSDOCost)) costRow("MDO cost", "%.1f cost/tonne", &Costs::HSDOCost);
            if (anyCost(&Costs::HSFOCost)) costRow("HFO cost", "%.1f cost/tonne", &Costs::HSFOCost);
        }
        using Settings = SWRouting::OptimizerSettings;
        // Zero or less counts as no limit. The row is left out if neither side sets one, and a
        // side without a limit has an empty cell.
        auto limitRow = [&](const char* label, const char* format, double Settings::*v) {
            if (!either([v](const Side& s) { return s.settings->*v > 0; })) return;
            cells(label, 0, [&](const Side& s) {
                return s.settings && s.settings->*v > 0 ? fmt(format, s.settings->*v) : std::string();
            });
        };
        limitRow("Max speed", "%.1f kn", &Settings::MaxSpeed);
        limitRow("Min speed", "%.1f kn", &Settings::MinSpeed);
        limitRow("Max waves", "%.1f m", &Settings::MaxWaveHeightConstraint);
        // Values run from 1 to 3 and are shifted by one into the names: 2 for accuracy reads
        // "Normal". Anything else is treated as not set, which also keeps the index inside the
        // array.
        auto enumRow = [&](const char* label, int Settings::*v, const char* const* names) {
            if (!either([v](const Side& s) { return s.settings->*v >= 1 && s.settings->*v <= 3; })) return;
            cells(label, 0, [&](const Side& s) {
                const int x = s.settings ? s.settings->*v : 0;
                return x >= 1 && x <= 3 ? std::string(names[x - 1]) : std::string();
            });
        };
        // The name arrays must keep three entries, matching the range tested in enumRow.
        static const char* const accuracy[] = {"High", "Normal", "Low"};
        static const char* const spread[] = {"Wide", "Normal", "Narrow"};
        enumRow("Accuracy", &Settings::Accuracy, accuracy);
        enumRow("Geo. spread", &Settings::GeographicSpread, spread);
        return true;
    } catch (const std::exception&) {
        // Reached for unreadable times among others. The rows appended before the exception remain
        // in the lists.
        return false;
    }
}

}  // namespace orveld
