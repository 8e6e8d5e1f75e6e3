/*
 * Answers the request page's questions from plain values and keeps nothing between calls. The
 * subscription decides what may be chosen: its products fill the model list, its weights drive the
 * size estimate, and its periods, steps and objects filter what an earlier request restores.
 * BuildDataRequest turns the choice into products, with included cyclones as an extra product, and
 * RestoreFromRequest folds that extra product back into a flag.
 */
#include "chartprogram/weather/WeatherRequestSetup.h"

#include <algorithm>
#include <cstdio>

namespace orveld {

namespace {
// many is a printf format that takes one int. Only 1 gets the singular, so 0 reads "0 days".
std::string countText(std::int32_t n, const char* one, const char* many)
{
    if (n == 1) return one;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, many, n);
    return buffer;
}
}  // namespace

std::vector<ModelItem> OrderableModels(const WeatherSub& sub, double now)
{
    std::vector<ModelItem> out;
    for (std::int32_t id : sub.productOrder) {
        const auto it = sub.products.find(id);
        // An id in the order list without a product entry is skipped. A product whose validUntil
        // equals now is still offered.
        if (it == sub.products.end() || it->second.validUntil < now) continue;
        out.push_back({it->second.name, id});
    }
    out.push_back({"Subscription", kSubscriptionModel});
    return out;
}

std::string PeriodItemText(std::int32_t days) { return countText(days, "1 day", "%d days"); }
std::string TimeStepItemText(std::int32_t hours) { return countText(hours, "1 hour", "%d hours"); }

std::string StartButtonCaption(std::int32_t protocolType) { return protocolType == 5 ? "Save Request File" : "Start Download"; }

bool StartEnabled(std::int32_t model, bool areaZero, bool anyParameter, double scale)
{
    if (model == kCycloneProduct || model == kSubscriptionModel) return true;
    if (areaZero || !anyParameter) return false;
    return scale >= kMinimumDownloadScale;
}

SizeEstimate EstimateDownloadSize(const SizeInput& in)
{
    SizeEstimate out;
    if (in.scale && *in.scale < kMinimumDownloadScale) {
        out.shown = true;
        out.warning = true;
        out.text = kZoomOutText;
        return out;
    }
    double area = in.areaSize;
    if (in.model == kCycloneProduct) {
        area = 57600.0;   // 360 x 160 degrees
        out.areaSize = area;
    } else if (area == 0) {
        return out;
    }
    // A step that is not positive gives no number of steps to estimate with.
    if (in.product == nullptr || in.stepHours <= 0) return out;
    // 24.0 keeps the division fractional: 3 days at 5 hours give 14.4 steps, where integer
    // division would give 12.
    const double steps = in.periodDays * (24.0 / in.stepHours);
    double sum = 0;
    for (std::int32_t id : in.parameters) {
        const auto it = in.product->objects.find(id);
        // The weight counts per square degree and step, the header once per object. Ids the
        // product does not have add nothing.
        if (it != in.product->objects.end()) sum += area * it->second.weight * steps + it->second.headerWeight;
    }
    sum /= 1024.0;
    // The sum is in kilobytes by now, so the fixed cyclone share must come after the division.
    if (in.cyclones) sum += 56;
    if (sum == 0) return out;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Estimated Size: %.0f kb", sum);
    out.shown = true;
    out.text = buffer;
    return out;
}

WeatherRequest BuildDataRequest(const RequestChoice& c)
{
    WeatherRequest r;
    r.Init();
    WeatherRequestProduct p;
    p.Period = c.periodDays;
    p.TimeStep = c.stepHours;
    p.Id = c.model;
    if (c.model == kCycloneProduct) {
        p.North = 80;
        p.South = -80;
        p.West = -180;
        p.East = 180;
    } else {
        p.North = c.north;
        p.South = c.south;
        p.West = c.west;
        p.East = c.east;
    }
    p.ObjectIds = c.parameters;
    r.Products.push_back(p);
    // The initialiser is positional, so it must follow any change to the field order of
    // WeatherRequestProduct.
    if (c.cyclones) r.Products.push_back(WeatherRequestProduct{3, 1, kCycloneProduct, 80, -80, -180, 180, {13}, false});
    return r;
}

std::optional<RestoredChoice> RestoreFromRequest(const WeatherRequest& previous, const WeatherSub& sub)
{
    std::optional<RestoredChoice> out;
    bool cyclones = false;
    for (const WeatherRequestProduct& p : previous.Products) {
        const auto it = sub.products.find(p.Id);
        if (it == sub.products.end()) continue;
        if (p.Id == kCycloneProduct && previous.Products.size() > 1) {
            cyclones = true;
            continue;
        }
        const WeatherSub_Product& s = it->second;
        RestoredChoice r;
        r.model = p.Id;
        // Only what the product still offers is chosen again.
        if (std::find(s.periods.begin(), s.periods.end(), p.Period) != s.periods.end()) r.periodDays = p.Period;
        if (std::find(s.timeSteps.begin(), s.timeSteps.end(), p.TimeStep) != s.timeSteps.end()) r.stepHours = p.TimeStep;
        for (std::int32_t id : p.ObjectIds)
            if (s.objects.count(id) != 0) r.parameters.push_back(id);
        out = r;
    }
    // The flag is set after the loop because each match replaces out as a whole. When only the
    // cyclone product of a longer request is still offered, model 0 comes back with cyclones set.
    if (out) out->cyclones = cyclones;
    else if (cyclones) out = RestoredChoice{0, 0, 0, {}, true};
    return out;
}

}  // namespace orveld
