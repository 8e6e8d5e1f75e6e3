// The weather read-out beside the cursor: which entries make lines, in which form, and the cyclone box.
#include "chartprogram/overlays/EditingLayers.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

const WeatherReadoutEntry kPressure{1, "Press   ", "1013.2 hPa", "1013.2 hPa", true};
const WeatherReadoutEntry kWind{4, "Wind    ", "19.4 kn", "19.4 kn 270\xB0", false};
const WeatherReadoutEntry kNoValue{3, "Temp    ", "", "", true};
const WeatherReadoutEntry kCyclone{17, "Cycl", "", "Hurricane KATIA\nCourse: 300\xB0\n", true};

TEST(WeatherReadoutText, LinesByModeAndTheCycloneBox)
{
    struct Case {
        const char* what;
        std::vector<WeatherReadoutEntry> entries;
        int mode;
        bool suppressed, dataLoaded;
        std::string text;
    };
    const Case cases[] = {
        {"visible: shown entries only", {kPressure, kWind}, 2, false, true, "Press   : 1013.2 hPa"},
        {"all: every entry", {kPressure, kWind}, 3, false, true, "Press   : 1013.2 hPa\r\nWind    : 19.4 kn"},
        {"detailed: the display texts", {kPressure, kWind}, 4, false, true, "Press   : 1013.2 hPa\r\nWind    : 19.4 kn 270\xB0"},
        {"no value: the name alone", {kNoValue, kPressure}, 2, false, true, "Temp    :\r\nPress   : 1013.2 hPa"},
        {"cyclone mode: no parameter lines", {kPressure, kWind}, 1, false, true, ""},
        {"graph page open", {kPressure}, 3, true, true, ""},
        {"no data", {kPressure}, 3, false, false, ""},
        {"a lone cyclone: its description", {kCyclone}, 1, false, true, kCyclone.second},
        {"a cyclone also while suppressed", {kCyclone}, 4, true, true, kCyclone.second},
        {"nothing at the cursor", {}, 4, false, true, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WeatherReadoutText(c.entries, c.mode, c.suppressed, c.dataLoaded), c.text) << c.what;
}

}  // namespace
}  // namespace orveld
