/*
 * Reads the subscription document into a WeatherSub. ReadSubscriptionText empties the record,
 * parses the text and copies each usable product into a map by id, filling in default borders
 * where none are given. Only then does it build the display order, which needs the complete map,
 * and sets loaded as the last step. ReadSubscriptionFile supplies the text from a file through the
 * same function.
 */
#include "chartprogram/weatherdownload/WeatherSubscription.h"

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/weatherdownload/WeatherTextFiles.h"
#include "chartprogram/xmlbinding/WeatherxmlAcceptor.h"

#include <algorithm>
#include <system_error>

namespace orveld {

void WeatherSub::Clear()
{
    loaded = false;
    products.clear();
    productOrder.clear();
}

bool ReadSubscriptionText(WeatherSub& sub, const std::string& text)
{
    sub.loaded = false;
    sub.products.clear();
    sub.productOrder.clear();
    xmlBStringContext in;
    in.AppendText(text);
    const std::unique_ptr<Weather_Sub_Main> doc = TheWeatherxmlAcceptor.AcceptSaved_Weather_Download_Subscription(&in);
    if (!doc || !doc->Weather_Subscription) return false;
    try {
        const Weather_Sub& list = *doc->Weather_Subscription;
        for (int i = 0; i < list.ProductCount(); ++i) {
            const Weather_Sub_Product* p = list.GetProduct(i);
            if (p == nullptr) continue;
            WeatherSub_Product r;
            if (p->Name) r.name = *p->Name;
            if (p->Description) r.description = *p->Description;
            r.id = p->id;
            // The converted date goes straight into the record; on failure the record is dropped
            // before it reaches the map.
            if (!WholeSecondsOleDate(p->Valid, r.validUntil)) continue;
            if (!p->Coverage) continue;
            const Weather_Sub_Coverage& c = *p->Coverage;
            if (c.Name) r.coverageName = *c.Name;
            r.maxArea = c.Area;
            if (c.GUID) r.coverageGuid = *c.GUID;
            r.north = c.North;
            r.south = c.South;
            r.west = c.West;
            r.east = c.East;
            // Two zeros count as no border given. Latitude and longitude are judged apart: north
            // 10 with south 0 stays, while east 0 with west 0 becomes 180 and -180.
            if (r.north == 0 && r.south == 0) {
                r.north = 80;
                r.south = -80;
            }
            if (r.east == 0 && r.west == 0) {
                r.east = 180;
                r.west = -180;
            }
            // Below 405 these three keep their zeros, whatever the document holds.
            if (ChartEngineVersion >= 405) {
                r.width = c.width;
                r.height = c.height;
                r.historyDays = p->history_days;
            }
            for (int k = 0; k < p->ObjectCount(); ++k) {
                const Weather_Sub_Object* o = p->GetObject(k);
                if (o == nullptr || o->id == 16 || o->id == 17) continue;
                WeatherSub_Object ob;
                if (o->Name) ob.name = *o->Name;
                if (o->Description) ob.description = *o->Description;
                ob.weight = o->Weight;
                ob.headerWeight = o->HeaderWeight;
                ob.id = o->id;
                // Keyed by id, so a repeated parameter replaces the earlier one.
                r.objects[o->id] = ob;
            }
            for (int k = 0; k < p->TimeStepCount(); ++k)
                if (const auto* s = p->GetTimeStep(k)) r.timeSteps.push_back(s->Value);
            for (int k = 0; k < p->PeriodCount(); ++k)
                if (const auto* s = p->GetPeriod(k)) r.periods.push_back(s->Value);
            // A repeated product id replaces the earlier product, so the order built below lists
            // each id once.
            sub.products[r.id] = std::move(r);
        }
        for (int id : {9, 1, 5, 12, 7, 8, 11, 13, 14, 6, 10})
            if (sub.products.count(id) != 0) sub.productOrder.push_back(id);
        // Fewer entries than products means some ids are not in the fixed list; the map yields
        // them in ascending order. Products 1, 9 and 20 give 9, 1, 20.
        if (sub.productOrder.size() < sub.products.size())
            for (const auto& [id, product] : sub.products)
                if (std::find(sub.productOrder.begin(), sub.productOrder.end(), id) == sub.productOrder.end())
                    sub.productOrder.push_back(id);
        sub.loaded = true;
        return true;
    } catch (...) {
        // Products read before the exception stay in the map, but loaded is still false.
        return false;
    }
}

bool ReadSubscriptionFile(WeatherSub& sub, const std::filesystem::path& path)
{
    return LoadWeatherDocument(path, sub.loaded, [&sub](const std::string& text) { return ReadSubscriptionText(sub, text); });
}

}  // namespace orveld
