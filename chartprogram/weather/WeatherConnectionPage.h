// WeatherConnectionPage: the weather window's subscription and connection pages without widgets - the
// subscription's lines as the memo lists them, and the transport settings the connection page shows and
// saves (Internet or by hand, server region, time-out, attachment size, HTTP proxy).
//
// Thread safety: plain functions.
//
// Example:
//   const ConnectionView v = ConnectionViewOf(dl.Config, ChartEngineVersion);
//   if (v.commonShown) timeout->setText(QString::number(v.timeout));
//   ApplyConnectionEdits(dl.Config, edits);   // then dl.SetConfig()
#pragma once

#include "chartprogram/weatherdownload/WeatherDLConfig.h"
#include "chartprogram/weatherdownload/WeatherSubscription.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orveld {

inline constexpr const char* kWorldwideCoverage = "{00000000-0000-0000-0000-000000000001}";
inline constexpr const char* kNoSubscriptionText = "No subscription data has been loaded.";
// What the connection page shows instead of its fields for a configuration it cannot show; it names the
// data-centre control's own file, the one that decides the transport.
inline constexpr const char* kConnectionUnsupportedText =
    "Current Configuration is not supported by this interface. Edit Weather/DCAM/ControlConfiguration.xml manually.";

// The memo's lines; sub null or not loaded: the single "No subscription data has been loaded.".
[[nodiscard]] std::vector<std::string> SubscriptionLines(const WeatherSub* sub, double now, const std::function<std::string(double)>& longDate);

struct ConnectionView {
    bool commonShown = false, httpShown = false, manualShown = false, userShown = false;
    bool saveEnabled = false;
    bool regionsOnlyEurope = false;   // from engine version 405 on
    int protocol = -1;                // radio: 0 Internet, 1 E-Mail, -1 none
    int region = -1;                  // radio: 0 Europe, 1 Americas, 2 Asia
    int proxyType = -1;               // radio: 0 Auto, 1 Direct, 2 Manual
    bool manualLogin = false;
    std::int32_t timeout = 0, attachmentSize = 0, proxyPort = 0;
    std::string proxyServer, proxyUser, proxyPassword;
};
[[nodiscard]] ConnectionView ConnectionViewOf(const WeatherDLConfig& config, int engineVersion);

// What the page holds at "Save Config". A panel's fields count only while it is shown.
struct ConnectionEdits {
    int protocol = -1, region = -1, proxyType = -1;   // radio indexes, -1 none chosen
    std::string timeout, attachmentSize, proxyServer, proxyPort, proxyUser, proxyPassword;
    bool manualLogin = false;
    bool httpShown = false, manualShown = false, userShown = false;
};
void ApplyConnectionEdits(WeatherDLConfig& config, const ConnectionEdits& edits);
// A whole decimal number, else the fallback.
[[nodiscard]] std::int32_t EditNumber(const std::string& text, std::int32_t fallback);

}  // namespace orveld
