// The interface colours: the colour arithmetic (clamping where it clamps, the carry where the cursor colour
// carries), and the colour set of each scheme in palette and fixed mode.
#include "chartprogram/common/UiColours.h"

#include "chartprogram/common/ImageList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <cmath>
#include <limits>

namespace orveld {
namespace {

constexpr UiColour C(int r, int g, int b) { return RgbColour(r, g, b); }

TEST(UiColours, ScaleColourTruncatesAndClampsEachChannel) {
    const struct {
        UiColour colour;
        double fR, fG, fB;
        UiColour expected;
    } cases[] = {
        {C(230, 40, 50), 1.15, 1, 1, C(255, 40, 50)},        // CHRED 230 x 1.15 = 264.5: 255, never a wrapped 8
        {C(200, 100, 3), 0.5, 0.5, 0.9, C(100, 50, 2)},      // 2.7 truncates to 2
        {C(255, 255, 255), 1.1, 1.0, 0.0, C(255, 255, 0)},   // 280.5 clamps; a zero factor gives 0
        {C(10, 20, 30), -1, 2, 1, C(0, 40, 30)},             // a negative product gives 0
        {C(10, 20, 30), std::numeric_limits<double>::quiet_NaN(), 1, 1, C(0, 20, 30)},
    };
    for (const auto& c : cases) EXPECT_EQ(ScaleColour(c.colour, c.fR, c.fG, c.fB), c.expected) << std::hex << c.colour;
    EXPECT_EQ(ScaleColour(C(100, 200, 40), 0.5), C(50, 100, 20));
}

TEST(UiColours, BlendColourUsesAlphaOfTruncatedFactor) {
    const struct {
        UiColour a;
        double f;
        UiColour b;
        UiColour expected;
    } cases[] = {
        {C(255, 255, 255), 0.5, C(0, 0, 0), C(127, 127, 127)},   // A = 127: (128 x 255) >> 8 = 127
        {C(0, 0, 0), 0.5, C(255, 255, 255), C(128, 128, 128)},   // (129 x 255) >> 8
        {C(100, 0, 0), 1.0, C(255, 0, 0), C(100, 0, 0)},         // A = 255: (256 x 100 + 255) >> 8
        {C(255, 0, 0), 0.0, C(0, 0, 0), C(0, 0, 0)},             // A = 0: (255 + 0) >> 8
        {C(255, 255, 255), 2.0, C(255, 255, 255), C(255, 255, 255)},   // never above 255
    };
    for (const auto& c : cases) EXPECT_EQ(BlendColour(c.a, c.f, c.b), c.expected) << c.f;
}

TEST(UiColours, PixelAndChannelOperations) {
    // The first pixel's fourth byte carries A; the result is opaque.
    EXPECT_EQ(BlendPixel(0x7FFFFFFFu, 0x00000000u), 0xFF7F7F7Fu);
    EXPECT_EQ(BlendPixel(0x00102030u, 0x00FFFFFFu) >> 24, 0xFFu);
    EXPECT_EQ(SwapRedBlue(C(1, 2, 3)), C(3, 2, 1));
    // A rotation, not a swap: red takes green, green takes blue, blue takes red.
    EXPECT_EQ(RotMagenta(C(1, 2, 3)), C(2, 3, 1));
}

TEST(UiColours, CursorColourCarriesIntoTheNextChannel) {
    EXPECT_EQ(SchemeCursorColour(C(250, 5, 7), 0), C(250, 5, 7));
    // Dusk adds (16, 8, 0) to the packed value: red wraps to 10 and green gains one more.
    EXPECT_EQ(SchemeCursorColour(C(250, 5, 7), 1), C(10, 14, 7));
    EXPECT_EQ(SchemeCursorColour(C(250, 5, 7), 2), C(58, 38, 23));
    // A carry out of blue leaves the 24 bits.
    EXPECT_EQ(SchemeCursorColour(C(0, 0, 250), 2), C(64, 32, 10));
}

PaletteColours testPalette() {
    PaletteColours p;
    p.NODTA = C(100, 100, 100);
    p.CHBLK = C(1, 2, 3);
    p.CHGRD = C(90, 90, 90);
    p.CHGRF = C(120, 120, 120);
    p.CHRED = C(230, 40, 50);
    p.CHGRN = C(60, 200, 60);
    p.CHYLW = C(240, 220, 60);
    p.CHMGD = C(200, 60, 190);
    p.CHWHT = C(240, 240, 240);
    p.DEPCN = C(110, 120, 130);
    p.DEPMS = C(150, 190, 240);
    p.DEPMD = C(180, 210, 220);
    p.APLRT = C(230, 120, 50);
    p.NINFO = C(230, 120, 50);
    p.UIAFF = C(20, 20, 20);
    p.RADLO = C(110, 240, 110);
    return p;
}

// A text too close to its background moves away from it, its hue kept, just far enough to read (3:1): on a
// dark field lighter, on a light one darker; one that reads stays as it is.
TEST(UiColours, LegibleTextMovesJustFarEnoughFromItsBackgrounds) {
    struct Case {
        const char* what;
        UiColour text;
        std::vector<UiColour> backs;
        bool lighter;
    };
    const Case cases[] = {
        {"night orange on the night face", C(47, 22, 5), {C(7, 9, 9)}, true},
        {"night orange on the face and the field", C(47, 22, 5), {C(7, 9, 9), C(24, 30, 33)}, true},
        {"day orange on the light face", C(235, 125, 54), {C(198, 217, 233)}, false},
        {"a colour on its dimmed self", C(60, 35, 14), {C(60, 39, 16)}, true},
        {"black on black", C(0, 0, 0), {C(0, 0, 0)}, true},
    };
    for (const Case& c : cases) {
        const UiColour out = c.backs.size() == 1 ? LegibleOn(c.text, {c.backs[0]}) : LegibleOn(c.text, {c.backs[0], c.backs[1]});
        for (UiColour b : c.backs) EXPECT_GE(ContrastRatio(out, b), kLegibleContrast) << c.what;
        EXPECT_EQ(RelativeLuminance(out) > RelativeLuminance(c.text), c.lighter) << c.what;
        for (UiColour b : c.backs) EXPECT_LT(ContrastRatio(out, b), kLegibleContrast + 0.6) << c.what << ": no further than needed";
        // The hue: the order of the channels stays.
        if (RedOf(c.text) > GreenOf(c.text) && GreenOf(c.text) > BlueOf(c.text))
            EXPECT_TRUE(RedOf(out) >= GreenOf(out) && GreenOf(out) >= BlueOf(out)) << c.what;
    }
    EXPECT_EQ(LegibleOn(C(0, 0, 0), {C(255, 255, 255)}), C(0, 0, 0)) << "black on white reads already";
    EXPECT_EQ(LegibleOn(C(150, 70, 16), {C(7, 9, 9)}), C(150, 70, 16));
}

// Colour swatches keep their hue in every scheme and are dimmed after dark no further than to the scheme's limit.
TEST(UiColours, SwatchColoursAreDimmedAfterDarkKeepingTheirHue) {
    const UiColour swatches[] = {C(255, 0, 0), C(0, 0, 255), C(0, 160, 0), C(255, 255, 0), C(255, 0, 255), C(0, 0, 0), C(255, 128, 0)};
    for (UiColour c : swatches) {
        EXPECT_EQ(DimmedForScheme(c, 0), c) << "by day as it is";
        for (int scheme : {1, 2}) {
            const UiColour out = DimmedForScheme(c, scheme);
            const double limit = scheme == 1 ? kDuskColourLuminance : kNightColourLuminance;
            EXPECT_LE(RelativeLuminance(out), limit) << std::hex << c << " scheme " << scheme;
            if (RelativeLuminance(c) <= limit) {
                EXPECT_EQ(out, c) << "dark enough already";
                continue;
            }
            EXPECT_GT(RelativeLuminance(out), limit * 0.9) << std::hex << c << ": no darker than needed";
            // The hue: each channel scaled by the same factor.
            const int top = std::max({RedOf(c), GreenOf(c), BlueOf(c)});
            const double f = double(std::max({RedOf(out), GreenOf(out), BlueOf(out)})) / top;
            for (auto ch : {&RedOf, &GreenOf, &BlueOf}) EXPECT_NEAR(ch(out), ch(c) * f, 1.5) << std::hex << c;
        }
    }
    EXPECT_LT(RelativeLuminance(DimmedForScheme(C(255, 255, 0), 2)), 0.12) << "the yellow swatch no longer glares at night";
}

// The window text is the text of fields, lists and trees on their slate-grey colour: by day it reads at
// 4.5:1 (at 3:1 the brown was hard to read in daylight), after dark at 3:1 as before.
TEST(UiColours, ByDayTheFieldTextReadsAtFourAndAHalfToOne) {
    PaletteColours p = testPalette();
    for (int scheme : {0, 1, 2}) {
        UiColourSet s;
        ComputeUiColourScheme(scheme, false, p, s);
        const double wanted = scheme == 0 ? kDayTextContrast : kLegibleContrast;
        for (SysColour back : {SysColour::Window, SysColour::BtnFace})
            EXPECT_GE(ContrastRatio(s.sys(SysColour::WindowText), s.sys(back)), wanted - 0.01) << "scheme " << scheme;
    }
}

TEST(UiColours, DayPairsAreBlackOnTheColourAndDarkSchemesTheColourOnItsDimVersion) {
    PaletteColours p = testPalette();
    UiColourSet day, night;
    ComputeUiColourScheme(0, false, p, day);
    ComputeUiColourScheme(2, false, p, night);
    const UiColour red = C(255, 40, 50);
    const UiColour redDim = C(125, 30, 35);   // mix(CHRED, 0.5, UIAFF)
    EXPECT_EQ(day.AlertPairs[0], (UiColourPair{p.CHBLK, red}));
    EXPECT_EQ(night.AlertPairs[0], (UiColourPair{LegibleOn(red, {redDim}), redDim}));
    EXPECT_EQ(day.StatePairs[0], (UiColourPair{p.CHBLK, red}));
    EXPECT_EQ(night.StatePairs[5], (UiColourPair{LegibleOn(p.CHRED, {redDim}), redDim}));
    // The blue pairs are white text by day.
    EXPECT_EQ(day.StatePairs[4].Text, LegibleOn(ScaleColour(p.CHWHT, 1.1), {day.StatePairs[4].Background}));
    EXPECT_EQ(day.StatePairs[9], (UiColourPair{LegibleOn(ScaleColour(p.CHWHT, 1.1), {p.NINFO}), p.NINFO}));
    // The alert list rows: the colour on CHGRD by day, on UIAFF at dusk and night.
    EXPECT_EQ(day.AlertPairs[9], (UiColourPair{LegibleOn(red, {p.CHGRD}), p.CHGRD}));
    EXPECT_EQ(night.AlertPairs[9], (UiColourPair{LegibleOn(red, {p.UIAFF}), p.UIAFF}));
    EXPECT_EQ(day.AlertPairs[13], (UiColourPair{p.CHBLK, p.CHYLW}));
    EXPECT_EQ(night.AlertPairs[13].Text, LegibleOn(ScaleColour(p.CHYLW, 0.8), {night.AlertPairs[13].Background}));
    // Every pair reads (3:1) in every scheme.
    for (const UiColourSet* s : {&day, &night}) {
        for (const UiColourPair& pair : s->AlertPairs) EXPECT_GE(ContrastRatio(pair.Text, pair.Background), 0.95 * kLegibleContrast);
        for (const UiColourPair& pair : s->StatePairs) EXPECT_GE(ContrastRatio(pair.Text, pair.Background), 0.95 * kLegibleContrast);
    }
    for (const UiColourSet* s : {&day, &night}) {
        const auto& a = s->AlertPairs;
        EXPECT_EQ(a[4], a[0]);
        EXPECT_EQ(a[7], a[0]);
        EXPECT_EQ(a[5], a[2]);
        EXPECT_EQ(a[8], a[2]);
        EXPECT_EQ(a[14], a[2]);
        EXPECT_EQ(a[12], a[6]);
        EXPECT_EQ(a[15], a[6]);
        EXPECT_EQ(s->TextColours[6], s->TextColours[2]);
        EXPECT_EQ(s->TextColours[5], s->DrawingColours[20]);
    }
    EXPECT_EQ(day.Scheme, 0);
    EXPECT_EQ(night.Scheme, 2);
}

TEST(UiColours, NightSystemColoursAreDarkAndDuskTextsMixTowardsYellow) {
    PaletteColours p = testPalette();
    UiColourSet day, dusk, night;
    ComputeUiColourScheme(0, false, p, day);
    ComputeUiColourScheme(1, false, p, dusk);
    ComputeUiColourScheme(2, false, p, night);
    EXPECT_EQ(night.sys(SysColour::BtnFace), C(33, 30, 30));   // NODTA x (0.33, 0.3, 0.3)
    EXPECT_EQ(dusk.sys(SysColour::BtnFace), C(28, 25, 25));
    EXPECT_EQ(day.sys(SysColour::BtnFace), C(135, 125, 125));
    EXPECT_EQ(night.sys(SysColour::Window), ScaleColour(p.DEPCN, 1.05, 1, 1));
    EXPECT_EQ(night.sys(SysColour::WindowText), LegibleOn(p.APLRT, {night.sys(SysColour::Window), night.sys(SysColour::BtnFace)}));
    EXPECT_EQ(dusk.sys(SysColour::WindowText),
              LegibleOn(BlendColour(ScaleColour(p.APLRT, 0.8), 0.85, p.CHYLW), {dusk.sys(SysColour::Window), dusk.sys(SysColour::BtnFace)}));
    EXPECT_EQ(day.sys(SysColour::CaptionText), LegibleOn(ScaleColour(p.CHWHT, 1.1), {day.sys(SysColour::ActiveCaption)}));
    // The texts read on their fields and faces in every scheme.
    for (const UiColourSet* s : {&day, &dusk, &night}) {
        for (SysColour back : {SysColour::Window, SysColour::BtnFace})
            EXPECT_GE(ContrastRatio(s->sys(SysColour::WindowText), s->sys(back)), 0.95 * kLegibleContrast) << s->Scheme;
        EXPECT_GE(ContrastRatio(s->sys(SysColour::BtnText), s->sys(SysColour::BtnFace)), 0.95 * kLegibleContrast) << s->Scheme;
        EXPECT_GE(ContrastRatio(s->sys(SysColour::HighlightText), s->sys(SysColour::Window)), 0.95 * kLegibleContrast) << s->Scheme;
    }
    EXPECT_EQ(night.sys(SysColour::BtnShadow), C(20, 20, 20));
    // The gradient and inactive border colours repeat their partners.
    for (const UiColourSet* s : {&day, &dusk, &night}) {
        EXPECT_EQ(s->sys(SysColour::GradientActiveCaption), s->sys(SysColour::ActiveCaption));
        EXPECT_EQ(s->sys(SysColour::GradientInactiveCaption), s->sys(SysColour::InactiveCaption));
        EXPECT_EQ(s->sys(SysColour::InactiveBorder), s->sys(SysColour::ActiveBorder));
    }
}

TEST(UiColours, FixedModeTakesTheTablesButDuskWindowColoursFollowThePalette) {
    PaletteColours p = testPalette();
    UiColourSet set;
    set.DrawingColours[6] = C(9, 9, 9);   // the user black, kept in every mode
    ComputeUiColourScheme(1, true, p, set);
    EXPECT_TRUE(set.FixedMode);
    EXPECT_EQ(set.DrawingColours[10], C(177, 0, 0));
    EXPECT_EQ(set.DrawingColours[1], C(128, 0, 0));
    EXPECT_EQ(set.DrawingColours[6], C(9, 9, 9));
    EXPECT_EQ(set.DrawingColours[20], C(0, 144, 144));
    EXPECT_EQ(set.sys(SysColour::Window), p.DEPCN);
    EXPECT_EQ(set.sys(SysColour::WindowText), LegibleOn(p.APLRT, {p.DEPCN, C(32, 32, 32)}));
    EXPECT_EQ(set.sys(SysColour::BtnFace), C(32, 32, 32));
    EXPECT_EQ(set.ToolbarAccent, C(0, 160, 160));
    // The overlay copies are replaced too.
    EXPECT_EQ(p.RADLO, C(0, 120, 0));
    EXPECT_EQ(p.LITYW, C(160, 128, 0));
    EXPECT_EQ(p.DNGHL, C(128, 0, 0));
    // By day the first text colour is RedDim x (1.3, 0.1, 0.1) instead of (1.6, 0, 0).
    PaletteColours q = testPalette();
    UiColourSet fixedDay, paletteDay;
    ComputeUiColourScheme(0, true, q, fixedDay);
    ComputeUiColourScheme(0, false, q, paletteDay);
    EXPECT_EQ(paletteDay.TextColours[0], C(200, 0, 0));   // RedDim (125, 30, 35) x 1.6 = 200
    EXPECT_EQ(fixedDay.TextColours[0], C(162, 3, 3));
}

TEST(UiColours, PaletteModeKeepsTheUserColoursAndTheLastFixedLightColours) {
    PaletteColours p = testPalette();
    UiColourSet set;
    for (int i : {1, 2, 3, 5, 6, 7, 8, 9}) set.DrawingColours[static_cast<std::size_t>(i)] = C(i, i, i);
    ComputeUiColourScheme(2, false, p, set);
    for (int i : {1, 2, 3, 5, 6, 7, 8, 9}) EXPECT_EQ(set.DrawingColours[static_cast<std::size_t>(i)], C(i, i, i)) << i;
    ComputeUiColourScheme(2, true, p, set);
    EXPECT_EQ(set.DrawingColours[8], C(248, 154, 154));
    ComputeUiColourScheme(0, false, p, set);
    EXPECT_EQ(set.DrawingColours[8], C(248, 154, 154));   // from the fixed run before
    EXPECT_EQ(set.DrawingColours[9], C(240, 221, 115));
    EXPECT_EQ(set.DrawingColours[16], p.UIAFF);
    EXPECT_EQ(set.DrawingColours[17], p.CHGRF);
    ComputeUiColourScheme(1, false, p, set);
    EXPECT_EQ(set.DrawingColours[17], ScaleColour(p.NODTA, 0.65));
}

TEST(UiColours, GlyphMapsAreTriedInOrderSoAnEarlierResultIsMappedAgain) {
    PaletteColours p = testPalette();
    p.DEPMS = C(0, 0, 0);
    p.RADLO = C(0, 0, 0);
    UiColourSet set;
    ComputeUiColourScheme(0, false, p, set);
    ASSERT_EQ(set.ToolbarAccent, C(0, 0, 0));
    const auto [from, to] = GlyphColourMap(1, set, p);
    ASSERT_EQ(from.size(), 14u);
    ASSERT_EQ(from.size(), to.size());
    EXPECT_EQ(from.front(), C(255, 0, 0));
    // A pure red pixel becomes the accent (black), and black then becomes DrawingColours 16.
    TImageList master(1, 1, 1), live(1, 1, 1);
    master.setPixel(0, 0, 0, C(255, 0, 0));
    RecolourImageListImage(&master, 0, from, 0, &live, to);
    EXPECT_EQ(live.pixel(0, 0, 0), set.DrawingColours[16]);

    const auto [from2, to2] = GlyphColourMap(2, set, p);
    ASSERT_EQ(from2.size(), 8u);
    EXPECT_EQ(to2[1], C(1, 1, BlueOf(set.DrawingColours[2])));
    EXPECT_TRUE(GlyphColourMap(7, set, p).first.empty());
    EXPECT_EQ(GlyphMarkerColour(0, set), set.DrawingColours[6]);
    EXPECT_EQ(GlyphMarkerColour(3, set), set.DrawingColours[3]);
}

}  // namespace
}  // namespace orveld
