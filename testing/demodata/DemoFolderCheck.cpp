/*
 * Tells whether a demonstration folder can serve the program at a given moment, as one named
 * verdict with a sentence of detail for each part: weather, download, routing, information
 * overlay, tide and S-63 medium. CheckDemoFolder first looks for a usable forecast, whose path
 * decides the weather verdict and is then handed to the routing check. The other checks stand
 * alone and begin as failed, turning ok only when the real readers, stores or files give what is
 * needed. The overlay check changes process-wide settings, the program folder among them, and
 * leaves them changed.
 */
#include "testing/demodata/DemoFolderCheck.h"

#include "chartprogram/aio/DavodoAIOWorkspaceProvider.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/routingdocs/SWRoutingAcceptor.h"
#include "chartprogram/weatherdownload/WeatherFileInfo.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/TideSeries.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencFeatures.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/os/Paths.h"
#include "platform/weather/GribReader.h"
#include "platform/weather/WeatherData.h"
#include "testing/demodata/DemoForecast.h"
#include "testing/routing/FakeRoutingService.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

namespace orveld::demo {

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kClassTideTimeSeries = 142;   // T_TIMS
constexpr std::int32_t kClassTideHarmonic = 140;     // T_HMON
constexpr std::int32_t kClassTideNonHarmonic = 141;  // T_NHMN
constexpr std::int32_t kAttrHighLowWater = 162;      // T_HWLW
constexpr int kWeatherWind = 4;

std::string fixed(double v, int decimals = 1)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string dateText(double ole)
{
    const os::SystemTime t = os::fromDateValue(ole);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %02u:%02u UTC", unsigned{t.year}, unsigned{t.month}, unsigned{t.day}, unsigned{t.hour},
                  unsigned{t.minute});
    return buf;
}

// The listed forecast the voyage can use: its GRIB file, or empty with why.
fs::path listedForecast(const fs::path& home, double now, std::string& detail)
{
    std::error_code ec;
    // Both this folder and the listed file are made canonical, so that the comparison of the
    // parent folder below is not misled by links or relative parts.
    const fs::path weather = fs::weakly_canonical(home / "Weather", ec);
    detail = "no forecast is listed in Weather/winfo";
    // Errors land in ec instead of being thrown. A missing winfo folder gives no rounds, and the
    // first detail text stands; otherwise the reason of the last rejected entry does.
    for (fs::directory_iterator it(weather / "winfo", ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".winfo") continue;
        WeatherFileInfo info;
        if (!info.LoadFromFile(it->path())) continue;
        const fs::path file = fs::weakly_canonical(info.FileName, ec);
        if (file.parent_path() != weather || !fs::is_regular_file(file, ec)) {
            detail = it->path().filename().string() + " names a file that is not in Weather";
            continue;
        }
        std::vector<std::shared_ptr<const weather::WeatherField>> fields;
        if (weather::readGribFile(file, fields) != com::S_OK) {
            detail = file.filename().string() + " does not read";
            continue;
        }
        for (const auto& f : fields) {
            if (f->type != kWeatherWind || f->times.empty()) continue;
            const double first = f->times.front(), last = f->times.back();
            // Times are counted in days, so 2.0 is two days. With now at 46000.5 the field must
            // start by 46000.5 and reach 46002.5. Taking front and back as the span relies on the
            // times being in ascending order.
            if (first > now || last < now + 2.0) {
                detail = file.filename().string() + " covers " + dateText(first) + " to " + dateText(last) + ", not now and two days on";
                continue;
            }
            // A field can cover the right days and still lie elsewhere, so the wind is sampled at
            // the voyage's own position.
            if (!weather::sampleField(*f, now, kVoyageLatitude, kVoyageLongitude)) {
                detail = file.filename().string() + " has no wind at the voyage";
                continue;
            }
            detail = file.filename().string() + " (" + std::to_string(f->times.size()) + " times, " + dateText(first) + " to " +
                     dateText(last) + ")";
            // The first usable file wins. Directory order is unspecified, so with several good
            // forecasts no particular one may be relied on.
            return file;
        }
    }
    return {};
}

// The demonstration route: the waypoints ("$PZQNP,9" lines) of demo/DemoPassage.lst, the route file the
// README has the user import.
std::vector<std::pair<double, double>> demoRoute(const fs::path& lst)
{
    std::ifstream in(lst, std::ios::binary);
    std::vector<std::pair<double, double>> route;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("$PZQNP,9,", 0) != 0) continue;
        std::vector<std::string> f;
        std::stringstream ss(line);
        for (std::string x; std::getline(ss, x, ',');) f.push_back(x);
        // Lines too short for a latitude, its hemisphere, a longitude and its hemisphere are
        // passed over, which also keeps the substr calls below within their strings.
        if (f.size() < 6 || f[2].size() < 4 || f[4].size() < 5) continue;
        // Two digits of degrees, then minutes: "3229.1000" gives 32 + 29.1 / 60 = 32.485. The
        // longitude has three digits of degrees, so "06104.5000" gives 61.075.
        const double lat = std::stod(f[2].substr(0, 2)) + std::stod(f[2].substr(2)) / 60.0;
        const double lon = std::stod(f[4].substr(0, 3)) + std::stod(f[4].substr(3)) / 60.0;
        // Longitude goes first in the pair, and checkRouting unpacks it in that order. South and
        // west become negative; any other letter counts as north or east.
        route.emplace_back(f[5] == "W" ? -lon : lon, f[3] == "S" ? -lat : lat);
    }
    return route;
}

DemoCheck checkRouting(const fs::path& home, const fs::path& forecast, double now)
{
    DemoCheck c{"weather routing", false, {}};
    const auto places = demoRoute(home / "demo" / "DemoPassage.lst");
    // A leg needs two waypoints.
    if (places.size() < 2) {
        c.detail = "demo/DemoPassage.lst holds no route";
        return c;
    }
    if (forecast.empty()) {
        c.detail = "no forecast for the stand-in's leg weather";
        return c;
    }
    FakeRoutingService service(home / "Routing Vodudu Directory");
    std::string why;
    if (!service.SetGribFile(forecast, &why)) {
        c.detail = "the stand-in cannot read the forecast: " + why;
        return c;
    }
    auto request = std::make_unique<SWRouting::Request>();
    request->SetRequestID("00000000-0000-0000-0000-0000000000DE");
    request->requestType = 1;
    auto route = std::make_unique<SWRouting::Route>();
    route->SetRouteId("DEMO PASSAGE");
    const os::SystemTime t = os::fromDateValue(now);
    char etd[32];
    std::snprintf(etd, sizeof etd, "%04u-%02u-%02uT%02u:%02u:00", unsigned{t.year}, unsigned{t.month}, unsigned{t.day}, unsigned{t.hour},
                  unsigned{t.minute});
    // The departure is the moment of the check, which the forecast chosen by listedForecast is
    // known to cover.
    route->SetETD(etd);
    route->RouteSpeedSetting = 12.0;
    for (const auto& [lon, lat] : places) {
        auto w = std::make_unique<SWRouting::Waypoint>();
        w->Lon = lon;
        w->Lat = lat;
        w->LegType = 1;
        route->AddWaypoint(std::move(w));
    }
    // The request takes over the route here, as the route took over its waypoints, so everything
    // must be set on it before this line.
    request->SetRoute(std::move(route));
    const auto response = service.Compute(*request);
    if (!response || response->status != 3 || !response->evaluatedRoute) {
        c.detail = "the stand-in did not answer DEMO PASSAGE";
        return c;
    }
    const int n = response->evaluatedRoute->PerformanceWaypointCount();
    // Leg weather sits on the waypoint where the leg begins, so the last waypoint is left out:
    // with 3 waypoints, indexes 0 and 1 are checked and reported as legs 1 and 2.
    for (int i = 0; i + 1 < n; ++i) {
        const auto* w = response->evaluatedRoute->GetPerformanceWaypoint(i);
        if (!w || !w->LegWeather || !w->LegWeather->HasWindSpeed) {
            c.detail = "leg " + std::to_string(i + 1) + " of DEMO PASSAGE got no weather";
            return c;
        }
    }
    const auto* first = response->evaluatedRoute->GetPerformanceWaypoint(0);
    c.ok = true;
    c.detail = "DEMO PASSAGE answered, " + std::to_string(n) + " waypoints, wind " + fixed(first->LegWeather->WindSpeed) + " on the first leg";
    return c;
}

DemoCheck checkAio(const fs::path& home)
{
    DemoCheck c{"information overlay", false, {}};
    // The provider is given no folder, so the home folder has to reach it through process-wide
    // state, set before the provider is created.
    os::setProgramFolder(home);
    sdk::resetSdkConfigForTesting();
    DavodoSdkVersion = 154;
    davodo::DavodoAIOWorkspaceProviderSP provider(new davodo::DavodoAIOWorkspaceProvider);
    sdk::gdb::IWorkspaceSP ws;
    if (provider->GetWorkspace(ws) != sdk::kSdkOk || !ws) {
        c.detail = "no AIO store opens below the geodatabase root of Davodo/sdk.ini";
        return c;
    }
    // Notices only, by kind as the notices window's boxes name them: the store also holds each cell's
    // coverage, which is no notice.
    constexpr std::int32_t kNoInformation = 21384, kTemporary = 21385, kPreliminary = 21386, kObjectName = 116;
    sdk::SDKRefPtr<sdk::gdb::IEnumFeature> all;
    int notices = 0;
    std::map<std::string, int> kinds;
    if (ws->QueryFeatures(nullptr, {kNoInformation, kTemporary, kPreliminary}, all.put()) == sdk::kSdkOk && all)
        for (;;) {
            sdk::SDKRefPtr<sdk::gdb::IFeature> f;
            if (all->Next(f.put()) != sdk::kSdkOk || !f) break;
            std::int32_t code = 0;
            // A feature whose class cannot be read is left out of the total as well as of the
            // kinds.
            if (f->GetClass(code) != sdk::kSdkOk) continue;
            sdk::SDKAny name;
            // The type is tested before the value is taken as a string; a notice without a
            // readable name simply does not count as EP.
            const bool en = f->GetAttribute(kObjectName, name) == sdk::kSdkOk && name.type == sdk::kAnyString &&
                            sdk::GetAnyValue<std::string>(name).find("(EP)") != std::string::npos;
            ++notices;
            // The class decides first, and the name only splits the preliminary notices: a
            // temporary one with "(EP)" in its name is still counted under T.
            ++kinds[code == kTemporary ? "T" : code == kNoInformation ? "N.I." : en ? "EP" : "P"];
        }
    // Built in a fixed order with absent kinds left out, so 3 temporary and 1 EP notice read "3 T,
    // 1 EP".
    std::string byKind;
    for (const char* kind : {"T", "P", "EP", "N.I."})
        if (kinds[kind] > 0) byKind += (byKind.empty() ? "" : ", ") + std::to_string(kinds[kind]) + " " + kind;
    c.ok = notices > 0;
    c.detail = c.ok ? "the AIO store opens with " + std::to_string(notices) + " notices (" + byKind + ")" : "the AIO store holds no notice";
    return c;
}

DemoCheck checkTide(const fs::path& home, double now)
{
    DemoCheck c{"tide", false, "no tide station of Charts/TestENC has a height now"};
    auto db = com::makeComObject<chartengine::ChartDatabase>();
    if (db->OpenReadOnly(home / "Charts" / "TestENC", "TestENC") != com::S_OK) {
        c.detail = "Charts/TestENC does not open";
        return c;
    }
    chartengine::ObjectSelection selection;
    selection.classes = std::set<std::int32_t>{kClassTideTimeSeries, kClassTideHarmonic, kClassTideNonHarmonic};
    const auto objects = db->SelectObjects(selection);
    // Larger than any distance on earth, so the first station with a height is always taken.
    double best = 1e9;
    // A null selection is replaced by an empty list, which leaves the preset failure text in
    // place.
    for (const auto& o : objects ? *objects : std::vector<chartengine::GeoObject>{}) {
        const auto series = chartengine::ParseTideSeries(o.attributeText(kAttrHighLowWater));
        if (!series) continue;
        const auto height = chartengine::TideHeightAt(series->events, now);
        const auto at = o.pointGeometry();
        // A station counts only with both a height for this moment and a point position; a nearer
        // one lacking either does not hide a farther one that has them.
        if (!height || !at) continue;
        const double lat = nrm2deg(at->y), lon = nrm2deg(at->x);
        // One degree of latitude is 60 NM, and a degree of longitude shrinks with the cosine of
        // the latitude: 0.1 degree of longitude near 32.5 S is about 6 * 0.84 = 5.1 NM. This flat
        // reckoning is enough to rank stations.
        const double nm = 60.0 * std::hypot(lat - kVoyageLatitude, (lon - kVoyageLongitude) * std::cos(lat * M_PI / 180.0));
        if (nm >= best) continue;
        best = nm;
        c.ok = true;
        // Rewritten whenever a nearer station turns up, so the text left at the end names the
        // nearest one.
        c.detail = "\"" + o.attributeText(chartengine::kAttrObjectName) + "\", " + fixed(*height) + " m now, " + fixed(nm) + " NM from the voyage";
    }
    db->Close();
    return c;
}

DemoCheck checkDownload(const fs::path& home)
{
    DemoCheck c{"weather download", false, "Weather/DCAM/ControlConfiguration.xml does not name a stand-in on this computer"};
    std::ifstream in(home / "Weather" / "DCAM" / "ControlConfiguration.xml", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const auto at = text.find("http://127.0.0.1:");
    // The file is searched as plain text, not parsed as XML. A file that cannot be opened gives an
    // empty text and so the preset failure.
    if (at != std::string::npos && text.find("\"ProtocolType\"") != std::string::npos) {
        c.ok = true;
        // The address runs up to the next quote. Without one, the count is so large that substr
        // takes the rest of the text.
        c.detail = "the data centre is " + text.substr(at, text.find('"', at) - at);
    }
    return c;
}

DemoCheck checkMedium(const fs::path& home)
{
    DemoCheck c{"S-63 medium", false, "demo-media/S63 holds no signed medium with its certificate"};
    std::error_code ec;
    const fs::path s63 = home / "demo-media" / "S63";
    // Only the presence of the two files is tested; neither is opened. With ec, a missing folder
    // gives false instead of an exception.
    if (fs::is_regular_file(s63 / "CERT" / "IHO.CRT", ec) && fs::is_regular_file(s63 / "MEDIUM" / "SERIAL.ENC", ec)) {
        c.ok = true;
        c.detail = "demo-media/S63/MEDIUM with CERT/IHO.CRT";
    }
    return c;
}

}  // namespace

std::vector<DemoCheck> CheckDemoFolder(const fs::path& home, double nowOle)
{
    std::vector<DemoCheck> checks;
    std::string detail;
    // Must run before the weather entry is made, because it fills in the detail whether or not it
    // finds a file.
    const fs::path forecast = listedForecast(home, nowOle, detail);
    checks.push_back({"weather", !forecast.empty(), detail});
    checks.push_back(checkDownload(home));
    // An empty forecast path fails this check too, so one missing forecast shows up in two
    // verdicts.
    checks.push_back(checkRouting(home, forecast, nowOle));
    checks.push_back(checkAio(home));
    checks.push_back(checkTide(home, nowOle));
    checks.push_back(checkMedium(home));
    return checks;
}

}  // namespace orveld::demo
