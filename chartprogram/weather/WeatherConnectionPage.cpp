/*
 * Builds the subscription text and translates between the stored transport settings and the
 * connection page. ConnectionViewOf maps stored codes to radio indexes and decides which panels
 * show and whether saving is possible; ApplyConnectionEdits maps the indexes back. The two
 * mappings must change together, or a saved choice would come back as another one. EditNumber
 * reads the numeric fields on the way back.
 */
#include "chartprogram/weather/WeatherConnectionPage.h"

#include "platform/geodesy/CoordText.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace orveld {

namespace {
// The pattern must hold exactly one conversion for a double; a result over 95 characters is cut.
std::string format(const char* pattern, double a) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, pattern, a);
    return buffer;
}
}  // namespace

std::vector<std::string> SubscriptionLines(const WeatherSub* sub, double now, const std::function<std::string(double)>& longDate)
{
    if (sub == nullptr || !sub->loaded) return {kNoSubscriptionText};
    std::vector<std::string> lines;
    for (std::int32_t id : sub->productOrder) {
        const auto it = sub->products.find(id);
        // An id in the order list without a product is skipped.
        if (it == sub->products.end()) continue;
        const WeatherSub_Product& p = it->second;
        lines.push_back(p.name);
        lines.push_back(p.description);
        lines.push_back((p.validUntil < now ? "Expired " : "Valid until ") + longDate(p.validUntil));
        lines.push_back(format("Subscription limited to %.0f sq. degrees", p.maxArea));
        if (p.coverageGuid == kWorldwideCoverage) {
            lines.push_back("Area: Worldwide");
        } else {
            std::string area = "Area:";
            // A side at its outer limit is left out, so an area bounded only in the north at 60
            // lists just that side.
            if (p.north != 80) area += " North: " + _crd2str(deg2nrm(p.north), false);
            if (p.south != -80) area += " South: " + _crd2str(deg2nrm(p.south), false);
            if (p.east != 180) area += " East: " + _crd2str(deg2nrm(p.east), true);
            if (p.west != -180) area += " West: " + _crd2str(deg2nrm(p.west), true);
            lines.push_back(area);
        }
        // The empty case is tested first because max_element would return the end iterator, which
        // must not be dereferenced.
        const std::int32_t period = p.periods.empty() ? 0 : *std::max_element(p.periods.begin(), p.periods.end());
        // Starting at 24 makes that the result when no steps are listed, and the upper limit
        // otherwise: steps 6 and 3 give 3.
        std::int32_t step = 24;
        for (std::int32_t s : p.timeSteps) step = std::min(step, s);
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "Forecast period up to %d %s with %d %s resolution", period, period == 1 ? "day" : "days", step,
                      step == 1 ? "hour" : "hours");
        lines.push_back(buffer);
        lines.push_back("Available Parameters:");
        for (const auto& [objectId, o] : p.objects) lines.push_back("    - " + o.name + "  (" + o.description + ")");
        lines.push_back("");
    }
    return lines;
}

ConnectionView ConnectionViewOf(const WeatherDLConfig& c, int engineVersion)
{
    ConnectionView v;
    // Other protocol types return the default view, with no panel shown and saving disabled.
    if (!c.Loaded || (c.ProtocolType != 1 && c.ProtocolType != 5)) return v;
    v.commonShown = true;
    if (engineVersion < 405) {
        // Hosts 1 to 3 become radio indexes 0 to 2; another host hides the page. From engine
        // version 405 on, Host is not looked at.
        if (c.Host >= 1 && c.Host <= 3) v.region = c.Host - 1;
        else v.commonShown = false;
    } else {
        v.regionsOnlyEurope = true;
        v.region = 0;
    }
    if (!v.commonShown) return v;
    v.saveEnabled = true;
    v.timeout = c.Timeout;
    v.attachmentSize = engineVersion < 405 ? c.AttachmentSize : c.FileAttachmentSize;
    v.protocol = c.ProtocolType == 5 ? 1 : 0;
    v.httpShown = c.ProtocolType == 1;
    // Hides the panels and blocks saving, but the function goes on and fills the remaining fields,
    // so commonShown has to be checked first.
    const auto unusable = [&v] {
        v.commonShown = v.httpShown = false;
        v.saveEnabled = false;
    };
    switch (c.HTTPProxyType) {
    case 0: v.proxyType = 0; break;
    case 1: v.proxyType = 1; break;
    case 3: v.proxyType = 2; v.manualShown = true; break;
    default: unusable(); break;
    }
    v.proxyServer = c.HTTPProxyServer;
    v.proxyPort = c.HTTPProxyPort;
    if (c.HTTPProxyAuthType == 1) {
        v.userShown = true;
        v.manualLogin = true;
    } else if (c.HTTPProxyAuthType != 2) {
        unusable();
    }
    v.proxyUser = c.HTTPProxyUser;
    v.proxyPassword = c.HTTPProxyPassword;
    return v;
}

std::int32_t EditNumber(const std::string& text, std::int32_t fallback)
{
    std::size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) return fallback;
    std::size_t e = text.find_last_not_of(" \t") + 1;
    std::int32_t value = 0;
    const char* first = text.data() + b;
    // from_chars does not accept a leading plus, so it is stepped over here.
    if (*first == '+') ++first;
    const auto [end, ec] = std::from_chars(first, text.data() + e, value);
    // The whole text must be used: "30s" gives the fallback, as does a number too large for 32
    // bits.
    return ec == std::errc() && end == text.data() + e ? value : fallback;
}

void ApplyConnectionEdits(WeatherDLConfig& c, const ConnectionEdits& e)
{
    // An index of -1 matches neither case and leaves the stored protocol alone.
    if (e.protocol == 0) c.ProtocolType = 1;
    else if (e.protocol == 1) c.ProtocolType = 5;
    if (e.region >= 0 && e.region <= 2) c.Host = e.region + 1;
    // Unreadable text stores 30, not the previous time-out.
    c.Timeout = EditNumber(e.timeout, 30);
    c.SmtpTimeout = c.Timeout;
    c.AttachmentSize = EditNumber(e.attachmentSize, 1000);
    // ConnectionViewOf reads a different size field depending on the engine version, so the copies
    // are kept equal.
    c.SmtpAttachmentSize = c.MapiAttachmentSize = c.FolderAttachmentSize = c.FileAttachmentSize = c.AttachmentSize;
    // The panels are nested: each return keeps the stored values of the hidden panel and of those
    // inside it.
    if (!e.httpShown) return;
    if (e.proxyType == 0) c.HTTPProxyType = 0;
    else if (e.proxyType == 1) c.HTTPProxyType = 1;
    else if (e.proxyType == 2) c.HTTPProxyType = 3;
    if (!e.manualShown) return;
    c.HTTPProxyServer = e.proxyServer;
    c.HTTPProxyPort = EditNumber(e.proxyPort, 3128);
    c.HTTPProxyAuthType = e.manualLogin ? 1 : 2;
    if (!e.userShown) return;
    c.HTTPProxyUser = e.proxyUser;
    c.HTTPProxyPassword = e.proxyPassword;
}

}  // namespace orveld
