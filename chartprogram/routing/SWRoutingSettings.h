// "SWRouting.ini" in the program folder: whether routing is offered, the exchange (VodUdu) folder, the
// request page's last values and the routing manager's direction mode and limits. Read once when the
// routing window is made; written each time it is hidden, and only while the file exists (the program never
// creates it, and never changes Enabled, VoduduDir or UseContainers).
//
// The page values are kept as the page shows them: edit texts, up-down positions, item indexes. Numbers in
// texts use the point (the program's numeric locale); a text that does not convert is written as 0.
//
// Thread safety: main thread only.
//
//     SWRoutingSettings page = LoadSettings(routingManager());
//     ...
//     SaveSettings(page, routingManager());
#pragma once

#include "chartprogram/routing/RoutingPending.h"

#include <filesystem>
#include <string>

namespace orveld {

class SWRoutingManager;

inline constexpr const char* kRoutingSettingsFile = "SWRouting.ini";

struct SWRoutingSettings {
    bool Enabled = false;
    std::string VoduduDir;
    // [Settings] AnswerWaitMinutes: how long a sent request waits before the operator is told that no
    // answer came (read only; the request stays and a later answer is still taken).
    int AnswerWaitMinutes = kDefaultAnswerWaitMinutes;
    // Loading conditions (edits edtReqDraught, edtReqTrim, edtReqDispl, edtReqLCG, edtReqTPI).
    std::string edtReqDraught = "9.29";
    std::string edtReqTrim = "0";
    std::string edtReqDispl = "40594";
    std::string edtReqLCG = "-5.91";
    std::string edtReqTPI = "58.4";
    bool UseContainers = false;
    std::string edtReqContainers;          // empty and disabled without containers
    bool containersEnabled = false;        // the edit and its label "Containers in stack"
    // Optimizer settings.
    int cmbReqPriority = 0;                // Optimize for: 0 evaluation ... 4 lowest total cost
    bool chbReqMaxWaves = false;
    int udReqMaxWaves = 16;                // half metres
    int udReqSpeedMin = 160;               // 0.1 kn
    int udReqSpeedMax = 190;
    std::string edtReqMaxWaves = "8.0 m";
    std::string edtReqSpeedMin = "16.0 kn";
    std::string edtReqSpeedMax = "19.0 kn";
    int cmbReqAccuracy = 2;                // 0 Low, 1 Normal, 2 High
    int cmbReqGeoSpread = 1;               // 0 Narrow, 1 Normal, 2 Wide
    // Costs.
    std::string edtReqFuelCosts = "0";
    std::string edtReqDayCosts = "0";
    std::string edtReqEarlyCosts = "0";
    std::string edtReqLateCosts = "0";
};

// The wind and wave limit controls of the tables and graph pages as the manager's limits set them.
struct LimitControls {
    int windPosition = 40;          // whole knots, rounded down
    std::string windText = "40 kn";
    int wavePosition = 16;          // half metres, rounded down
    std::string waveText = "8.0 m";
};
[[nodiscard]] LimitControls LimitControlsOf(const SWRoutingManager& manager);

// A number text of the page: the value, 0 when it does not convert.
[[nodiscard]] double PageNumber(const std::string& text);
// A real as the page shows it: shortest general form, up to 15 significant digits.
[[nodiscard]] std::string PageNumberText(double value);

// Reads the file (a missing one gives every default); with a manager also its mode and limits.
[[nodiscard]] SWRoutingSettings LoadSettings(SWRoutingManager* manager);
// Writes the page back; nothing when the file does not exist. True when written.
bool SaveSettings(const SWRoutingSettings& page, const SWRoutingManager* manager);

}  // namespace orveld
