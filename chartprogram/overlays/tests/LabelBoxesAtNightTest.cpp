// The boxes behind the chart's labels (target names and numbers, their CPA line, info and pick labels,
// NAVTEX station names) take the field colour the colour scheme gave the window system: at night a white
// box over the dark chart glares and blinds the watch.
#include "OverlayTestSupport.h"
#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/overlays/ChartLayer.h"
#include "chartprogram/overlays/DrawingPrimitives.h"
#include "chartprogram/overlays/EditingLayers.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "chartprogram/overlays/TargetPainter.h"
#include "chartprogram/sensors/TargetTable.h"
#include "chartprogram/startup/NavtexStore.h"
#include "testing/WindowSweep.h"

#include <gtest/gtest.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QPalette>

#include <functional>
#include <map>
#include <string>

namespace orveld {
namespace {

using namespace overlaytest;

// Each case draws one kind of label into an off-screen image filled with a dark chart colour,
// while the application palette is swapped for a night one, then reads back the commonest colour
// inside the label's box. The set-up for a case sits in its own draw function, because the loop
// resets the shared overlay context and NAVTEX store before every case. The field colour differs
// from white and from the chart fill, so a white box and a missing box both fail the comparison.
const QColor kNightField(0x10, 0x12, 0x14);
const QColor kNightText(0x50, 0x40, 0x30);
constexpr ColourValue kDarkChart = 0x080808;

// The application palette as the night scheme sets it, for the test's lifetime.
class NightPalette {
public:
    NightPalette() : m_day(QGuiApplication::palette())
    {
        QPalette night = m_day;
        // All three groups are set, so a lookup finds the night colours whichever group it asks
        // for.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            night.setColor(g, QPalette::Base, kNightField);
            night.setColor(g, QPalette::Text, kNightText);
        }
        QGuiApplication::setPalette(night);
    }
    // The palette belongs to the whole application, so the saved one goes back even when a case
    // leaves its scope early. Copying is barred because each copy would restore it again.
    ~NightPalette() { QGuiApplication::setPalette(m_day); }
    NightPalette(const NightPalette&) = delete;
    NightPalette& operator=(const NightPalette&) = delete;

private:
    QPalette m_day;
};

// The colour most pixels of the area have: a label box's fill.
QRgb commonest(const QImage& image, QRect area)
{
    std::map<QRgb, int> count;
    // QRect's bottom and right are inclusive, hence <=. The mask drops alpha, so only the colour
    // counts.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) ++count[image.pixel(x, y) & 0xFFFFFF];
    QRgb best = 0;
    int most = -1;
    // Equal counts go to the lowest RGB value, since the map is ordered and the test is strict. An
    // empty area gives black.
    for (const auto& [rgb, n] : count)
        if (n > most) best = rgb, most = n;
    return best;
}

// Fills a slot of the shared table with a target at the view's centre and returns the live entry,
// so a case can change fields afterwards. Slot 4 as radar gets id 1004, the number its label
// shows.
Arpa_typ& target(PlainView& view, int slot, int kind, const char* name)
{
    Arpa_typ& t = targetTable()[slot];
    t = Arpa_typ{};
    t.id = kind == kTargetRadar ? 1000 + slot : 257100500;
    t.kind = static_cast<std::int8_t>(kind);
    t.state = 'T';
    t.pos = view.centre();
    const QPoint s = view.point(t.pos);
    // The screen position is set here by hand and equals the cursor point used by the hover cases.
    t.screen_pos = ScreenPoint{s.x(), s.y()};
    t.heading10 = 4095;
    t.cog10 = 3600;
    t.course = t.speed = kNotAvailable;
    t.cpa = t.tcpa = kNotAvailable;
    t.ais_mmsi = t.id;
    CopyText(t.name, name);
    return t;
}

class LabelBoxesAtNight : public ::testing::Test {
protected:
    void SetUp() override { ResetOverlayWorld(); }
    // Stations written by the NAVTEX case would otherwise outlive this test.
    void TearDown() override { resetNavtexForTesting(); }
    PlainView view;
};

TEST_F(LabelBoxesAtNight, EveryLabelBoxTakesTheSchemesFieldColour)
{
    const QPoint centre = view.point(view.centre());
    struct Case {
        const char* label;
        std::function<void(OverlayContext&, Canvas&)> draw;
        QRect box;   // inside the label's box, clear of its rounded corners
    };
    const Case cases[] = {
        {"a hovered AIS target's name (\"HAVBRIS\")",
         [&](OverlayContext& ctx, Canvas& c) {
             target(view, 5, kTargetAisVessel, "HAVBRIS");
             ctx.in.ui.ChartMousePoint = centre;
             DrawTargets(c, 5, false, 0, 0);
         },
         QRect(centre.x() + 8, centre.y() + 10, 40, 10)},
        {"a hovered radar target's number (\"1004\")",
         [&](OverlayContext& ctx, Canvas& c) {
             target(view, 4, kTargetRadar, "");
             ctx.in.ui.ChartMousePoint = centre;
             DrawTargets(c, 4, true, 0, 0);
         },
         QRect(centre.x() + 8, centre.y() + 10, 20, 10)},
        {"the CPA line under a hovered target's name",
         [&](OverlayContext& ctx, Canvas& c) {
             Arpa_typ& t = target(view, 5, kTargetAisVessel, "HAVBRIS");
             // target() marks both values as not available, so they must be set after it. This
             // line's box is sampled from 25 pixels below the centre (6 + 17 + 2), under the name.
             t.cpa = 0.5f;
             t.tcpa = 12.0f;
             ctx.in.settings.ais_show_cpa = true;
             ctx.in.ui.ChartMousePoint = centre;
             DrawTargets(c, 5, false, 0, 0);
         },
         QRect(centre.x() + 8, centre.y() + 6 + 17 + 2, 80, 8)},
        {"a shown name in fixed colours",
         [&](OverlayContext& ctx, Canvas& c) {
             Arpa_typ& t = target(view, 5, kTargetAisVessel, "HAVBRIS");
             t.activated = 1;
             ctx.in.settings.targets_show_name = true;
             ctx.in.settings.pres_mode = 1;
             // The cursor is off the image, so the name comes from the setting and not from
             // hovering.
             ctx.in.ui.ChartMousePoint = QPoint(-100, -100);
             DrawTargets(c, 5, false, 0, 0);
         },
         QRect(centre.x() + 8, centre.y() + 8, 30, 8)},
        {"an info label under the cursor",
         [](OverlayContext& ctx, Canvas& c) {
             ctx.state.InfoLabelList.push_back(infolabeltyp{"21.4 NM 192.1\xB0", 400, 300});
             // Index 0 is the label just added only while the list starts empty.
             ctx.in.edit.hoveredInfoLabel = 0;
             EditingLayers(ctx).InfoLabel(c);
         },
         QRect(394, 292, 40, 10)},
        {"a picked object's name",
         [](OverlayContext& ctx, Canvas& c) {
             ctx.in.edit.SelectKind = 1;
             ctx.in.edit.pickLabel = true;
             ctx.in.edit.pickedName = "PILOT BOARDING";
             ctx.in.ui.ChartMousePoint = QPoint(400, 300);
             EditingLayers(ctx).PickHighlight(c, true);
         },
         QRect(408, 294, 60, 10)},
        {"a NAVTEX station's name",
         [&](OverlayContext& ctx, Canvas& c) {
             NavtexStation& s = navtexStations()[0];
             s.name = "WALVIS BAY";
             s.ident1 = 'B';
             s.position = view.centre();
             ctx.in.settings.navtexMarks = true;
             ctx.in.ui.navtexWindowVisible = true;
             chartDisplayValues().ScaleIndex = 18;
             DrawChartLayer(&c, false);
         },
         QRect(centre.x() + 14, centre.y() + 10, 40, 10)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.label);
        ResetOverlayWorld();
        resetNavtexForTesting();
        QImage image = WhiteImage();
        image.fill(Rgb(kDarkChart));
        // The chart bitmap and the canvas share one image, so drawing through either reaches the
        // sampled pixels.
        overlayContext().ChartBitmap = &image;
        {
            // Locals go in reverse order: the canvas is finished before the pixels are read, and
            // the day palette returns last.
            NightPalette night;
            CanvasState state;
            Canvas canvas(&image, state);
            k.draw(overlayContext(), canvas);
        }
        const QColor box = QColor::fromRgb(commonest(image, k.box));
        EXPECT_EQ(box, kNightField) << "the box is " << box.name().toStdString();
        // Checks the colour itself is dark enough, which equality with the constant alone would
        // not show.
        EXPECT_LT(testing::relativeLuminance(box), testing::kNightLuminance);
    }
}

}  // namespace
}  // namespace orveld
