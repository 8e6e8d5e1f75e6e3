// The weather read-out beside the cursor: which entries make lines, in which form, and the cyclone box.
#include "chartprogram/overlays/EditingLayers.h"

#include "chartprogram/common/UiColours.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/tests/OverlayTestSupport.h"

#include <gtest/gtest.h>

namespace orveld {
namespace {

// After the number and the padded name come the text for the plain modes, the text for the
// detailed mode and the flag that mode 2 goes by.
const WeatherReadoutEntry kPressure{1, "Press   ", "1013.2 hPa", "1013.2 hPa", true};
// The flag is off, so mode 2 drops this entry while modes 3 and 4 print it. The two texts differ,
// which shows which one a mode takes.
const WeatherReadoutEntry kWind{4, "Wind    ", "19.4 kn", "19.4 kn 270\xB0", false};
const WeatherReadoutEntry kNoValue{3, "Temp    ", "", "", true};
// The description ends in a line break of its own, and the box must return it unchanged, without
// the name in front.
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
    // Lines are joined by "\r\n" with none after the last. Suppression empties the parameter lines
    // but not the text of a lone cyclone.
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

// The weather overlay with its window open, data loaded and one parameter at the cursor.
class ReadoutWeather : public WeatherOverlayAccess {
public:
    bool IsOverlayVisible() const override { return true; }
    bool IsDataLoaded() const override { return true; }
    bool WindowExists() const override { return true; }
    // Mode 3 lists every entry, so wind appears in the box even though its flag is off.
    int ReadoutMode() const override { return 3; }
    int GetCycloneInfoAt(GeoPoint, std::vector<WeatherReadoutEntry>& out) override {
        out = {kPressure, kWind};
        return 0;
    }
};

// The box beside the cursor: white by day; at dusk and at night the interface's field and text colours, so
// that no white box glares on the night chart.
TEST(WeatherReadoutBox, TakesTheFieldColoursOfTheSchemeAfterDark)
{
    overlaytest::ResetOverlayWorld();
    resetUiColoursForTesting();
    ReadoutWeather weather;
    OverlayContext& ctx = overlayContext();
    ctx.weather = &weather;
    ctx.in.ui.ChartMousePoint = QPoint(100, 100);
    // nightChart equals the fill of the test image, so counting it counts the pixels that the box
    // left alone.
    const ColourValue nightField = FromRgb(24, 30, 33), nightText = FromRgb(150, 160, 170), nightChart = FromRgb(8, 10, 12);
    const auto draw = [&](int scheme) {
        UiColourSet& ui = UiColourScheme();
        ui.Scheme = scheme;
        // Set for scheme 0 as well, so the white box by day shows that the day scheme passes over
        // these two colours.
        ui.SystemColours[static_cast<std::size_t>(SysColour::Window)] = nightField;
        ui.SystemColours[static_cast<std::size_t>(SysColour::WindowText)] = nightText;
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(QColor(8, 10, 12));
        CanvasState state;
        Canvas c(&image, state);
        EditingLayers(ctx).WeatherReadout(c);
        return image;
    };
    const QImage day = draw(0);
    EXPECT_GT(overlaytest::CountColour(day, FromRgb(255, 255, 255)), 300) << "by day the box is white";
    for (int scheme : {1, 2}) {
        const QImage dark = draw(scheme);
        // No single white pixel may remain; a border or text still drawn in the day colour would
        // fail here too.
        EXPECT_EQ(overlaytest::CountColour(dark, FromRgb(255, 255, 255)), 0) << "scheme " << scheme;
        EXPECT_GT(overlaytest::CountColour(dark, nightField), 300) << "scheme " << scheme << ": the box in the field colour";
        EXPECT_GT(overlaytest::CountColour(dark, nightText), 10) << "scheme " << scheme << ": its text in the field text colour";
        // The image has 400 by 300, or 120000 pixels, so box and text together must cover fewer
        // than 20000.
        EXPECT_GT(overlaytest::CountColour(dark, nightChart), 100000) << "the chart around it stays";
    }
    // The context outlives this test but weather is a local object, so the pointer has to be
    // cleared before it goes.
    ctx.weather = nullptr;
    resetUiColoursForTesting();
}

}  // namespace
}  // namespace orveld
