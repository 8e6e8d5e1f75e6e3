// What each feature of the demonstration needs in scripts/run's program folder, checked the way the program
// meets it: the weather window's listed forecast reads and covers the voyage's area from now on; the routing
// stand-in answers the demonstration route ("DEMO PASSAGE" of demo/DemoPassage.lst, leaving now) with
// weather on every leg; the information overlay's store opens and holds notices; a tide station of the
// demonstration charts has a height now; the download is pointed at a stand-in filter service on this
// computer; a signed S-63 medium and its certificate are there to install.
//
// Thread safety: one call at a time (it sets the program folder and the SDK configuration).
//
// Example:
//   for (const auto& c : CheckDemoFolder(home, now)) std::printf("%s %s: %s\n", c.ok ? "ok" : "MISSING", c.feature, c.detail);
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace orveld::demo {

struct DemoCheck {
    std::string feature;
    bool ok = false;
    std::string detail;
};

// The voyage's own position (its first fix), degrees.
inline constexpr double kVoyageLatitude = -32.485;
inline constexpr double kVoyageLongitude = 61.075;

[[nodiscard]] std::vector<DemoCheck> CheckDemoFolder(const std::filesystem::path& home, double nowOle);

}  // namespace orveld::demo
