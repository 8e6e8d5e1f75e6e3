/*
 * Turns the chart palette into the interface's colours for day, dusk and night and keeps them in
 * one program-wide set. Small channel helpers scale and blend; ComputeUiColourScheme mixes working
 * colours with them, fills the set group by group, then moves text colours with LegibleOn until
 * they read on their backgrounds. Later groups read earlier ones, so the order inside that
 * function matters. SelectionColours, GlyphColourMap and GlyphMarkerColour read a finished set and
 * therefore come after it. Some drawing colours survive from run to run, so the set carries state
 * between calls.
 */
#include "chartprogram/common/UiColours.h"

#include <algorithm>
#include <cmath>

namespace orveld {

namespace {

// The range is checked before the cast because converting a double that does not fit an int is
// undefined. A channel of 230 at 1.15 is 264.5 and gives 255; 201 at 0.5 is 100.5 and gives 100.
int scaledChannel(int channel, double factor) {
    const double v = channel * factor;
    if (!(v > 0.0)) return 0;   // also NaN
    if (v >= 256.0) return 255;
    return static_cast<int>(v);   // truncation toward zero
}

int blendAlpha(double f) {
    if (!(f > 0.0)) return 0;
    if (f >= 1.0) return 255;
    return static_cast<int>(f * 255.0);
}

// The weights add up to 257, not 256, which keeps the ends exact despite the shift: alpha 255
// gives a, alpha 0 gives b, and two equal channels stay unchanged. With alpha 127, a 200 and b 100
// it is (128 x 200 + 129 x 100) >> 8 = 150.
int blendChannel(int alpha, int a, int b) { return ((alpha + 1) * a + (256 - alpha) * b) >> 8; }

// Fixed-mode values: day, dusk, night.
struct Fixed3 {
    UiColour day, dusk, night;
    // Any scheme other than 0 or 1 takes the night value; ComputeUiColourScheme clamps the scheme
    // before it gets here.
    [[nodiscard]] UiColour of(int scheme) const { return scheme == 0 ? day : scheme == 1 ? dusk : night; }
};
// Short name for the colour tables; being constexpr, it lets them be built at compile time.
constexpr UiColour C(int r, int g, int b) { return RgbColour(r, g, b); }

// The set is built on the first call and lives until the program ends, so references to it stay
// valid.
UiColourSet& instance() {
    static UiColourSet set = [] {
        UiColourSet s;
        // Palette mode never writes entries 8 and 9, so without these starting values they would
        // be black until a fixed-mode run.
        s.DrawingColours[8] = C(248, 154, 154);
        s.DrawingColours[9] = C(240, 221, 115);
        return s;
    }();
    return set;
}

}  // namespace

UiColour ScaleColour(UiColour c, double fR, double fG, double fB) {
    return RgbColour(scaledChannel(RedOf(c), fR), scaledChannel(GreenOf(c), fG), scaledChannel(BlueOf(c), fB));
}

UiColour ScaleColour(UiColour c, double f) { return ScaleColour(c, f, f, f); }

// The factor is the share of a, not of b: 1 returns a, 0 returns b.
UiColour BlendColour(UiColour a, double f, UiColour b) {
    const int alpha = blendAlpha(f);
    return RgbColour(blendChannel(alpha, RedOf(a), RedOf(b)), blendChannel(alpha, GreenOf(a), GreenOf(b)),
                     blendChannel(alpha, BlueOf(a), BlueOf(b)));
}

// The fourth byte of the second pixel is ignored. First 0x7F0000C8 over second 0x00000064 has
// alpha 127 and low bytes 200 and 100, which gives 0xFF000096.
std::uint32_t BlendPixel(std::uint32_t first, std::uint32_t second) {
    const int alpha = static_cast<int>((first >> 24) & 0xFF);
    std::uint32_t out = 0xFF000000u;
    // Covers the three low bytes only; the top byte was already set to 255 above.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((first >> shift) & 0xFF);
        const int b = static_cast<int>((second >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(blendChannel(alpha, a, b)) << shift;
    }
    return out;
}

double RelativeLuminance(UiColour c) {
    // Undoes the sRGB curve for one channel. Values 0 to 10 fall on the straight part near black,
    // 11 and up on the power curve.
    const auto lin = [](int v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(RedOf(c)) + 0.7152 * lin(GreenOf(c)) + 0.0722 * lin(BlueOf(c));
}

double ContrastRatio(UiColour a, UiColour b) {
    const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
    // Putting the lighter colour on top makes the order of the arguments irrelevant. Black and
    // white give 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

UiColour DimmedForScheme(UiColour colour, int scheme) {
    // Negative schemes count as day and anything above 1 as night, the same as the clamp in
    // ComputeUiColourScheme.
    if (scheme <= 0) return colour;
    const double limit = scheme == 1 ? kDuskColourLuminance : kNightColourLuminance;
    if (RelativeLuminance(colour) <= limit) return colour;
    // The largest scale that keeps under the limit (luminance grows with the scale).
    double lo = 0, hi = 1;
    // Bisection in which lo always keeps under the limit (0 is black) and hi is over it, as the
    // check above ensured for 1. Returning lo therefore never exceeds the limit. White at dusk,
    // with limit 0.27, ends at (141, 141, 141), since 142 has a luminance of about 0.2705.
    for (int i = 0; i < 30; ++i) {
        const double mid = (lo + hi) / 2;
        (RelativeLuminance(ScaleColour(colour, mid)) <= limit ? lo : hi) = mid;
    }
    return ScaleColour(colour, lo);
}

// Works in three stages: keep the text if it reads, else search in the direction it already leans,
// else try the opposite one. If neither direction reaches the minimum, the better of the two is
// returned, so a caller can get a contrast below what it asked for.
UiColour LegibleOn(UiColour text, std::initializer_list<UiColour> backgrounds, double minimum) {
    // Without a background there is nothing to compare with, and the mean further down would
    // divide by zero.
    if (backgrounds.size() == 0) return text;
    const auto worst = [&](UiColour c) {
        // Finds the lowest contrast over the backgrounds; 99 is only a start value above the
        // highest possible ratio of 21.
        double w = 99;
        for (UiColour b : backgrounds) w = std::min(w, ContrastRatio(c, b));
        return w;
    };
    if (worst(text) >= minimum) return text;
    // Lighter: the channels scaled up until the brightest is 255, then towards white. Darker: scaled down
    // towards black. Either way the contrast to a background on the other side grows with the step.
    const int top = std::max({RedOf(text), GreenOf(text), BlueOf(text), 1});
    // Steps 0 to 1 scale the channels up, steps 1 to 2 blend the result into white. Text (100, 50,
    // 0) is (255, 127, 0) at full scale, and step 1.5 mixes that half with white to (255, 191,
    // 127). Black stays black up to step 1 and turns grey only after it.
    const auto lighter = [&](double s) {
        if (s <= 1.0) {
            const double f = 1.0 + s * (255.0 / top - 1.0);
            return RgbColour(std::min(255, static_cast<int>(RedOf(text) * f + 0.5)), std::min(255, static_cast<int>(GreenOf(text) * f + 0.5)),
                             std::min(255, static_cast<int>(BlueOf(text) * f + 0.5)));
        }
        const UiColour full = RgbColour(std::min(255, RedOf(text) * 255 / top), std::min(255, GreenOf(text) * 255 / top),
                                        std::min(255, BlueOf(text) * 255 / top));
        return BlendColour(RgbColour(255, 255, 255), s - 1.0, full);
    };
    // Step 0 is the text itself and step 1 is black, so this direction ends at 1 where the lighter
    // one ends at 2.
    const auto darker = [&](double s) { return ScaleColour(text, 1.0 - s); };
    // The least step in one direction that reads; the whole way when none does.
    const auto least = [&](const auto& step, double last) {
        // The far end is tested first because the search below needs an upper bound that reads.
        if (worst(step(last)) < minimum) return step(last);
        // Here hi always reads, while lo starts at the unchanged text, which already failed.
        // Returning hi gives a colour that was tested and passed, which lo would not.
        double lo = 0, hi = last;
        for (int i = 0; i < 40; ++i) {
            const double mid = (lo + hi) / 2;
            (worst(step(mid)) >= minimum ? hi : lo) = mid;
        }
        return step(hi);
    };
    // First the way the text already stands from its backgrounds (a light text lighter, a dark one darker).
    double mean = 0;
    for (UiColour b : backgrounds) mean += RelativeLuminance(b);
    mean /= static_cast<double>(backgrounds.size());
    // A text exactly as bright as the mean of its backgrounds goes lighter first.
    const bool up = RelativeLuminance(text) >= mean;
    const UiColour first = up ? least(lighter, 2.0) : least(darker, 1.0);
    // Nearly there the first way (white on a mid-light colour) stays: the other way would turn it over.
    if (worst(first) >= minimum * 0.95) return first;
    // Black on pure blue (0, 0, 255) shows why this is needed: it has 2.44:1 and cannot get
    // darker, so the lighter search runs and stops at grey 153, with about 3.02:1.
    const UiColour second = up ? least(darker, 1.0) : least(lighter, 2.0);
    // On equal contrast the first direction wins, which keeps the text on its own side of the
    // background.
    return worst(second) > worst(first) ? second : first;
}

UiColour SwapRedBlue(UiColour c) { return RgbColour(BlueOf(c), GreenOf(c), RedOf(c)); }

// Magenta (255, 0, 255) becomes cyan (0, 255, 255).
UiColour RotMagenta(UiColour c) { return RgbColour(GreenOf(c), BlueOf(c), RedOf(c)); }

UiColourSet& UiColourScheme() { return instance(); }

void resetUiColoursForTesting() {
    // Assigns into the existing object, so references taken earlier see the reset values. The
    // assignment zeroes all drawing colours, which is why entries 8 and 9 are filled again; the
    // kept user colours stay 0.
    instance() = UiColourSet{};
    instance().DrawingColours[8] = C(248, 154, 154);
    instance().DrawingColours[9] = C(240, 221, 115);
    resetPaletteColoursForTesting();
}

// Writes the set in dependency order: working colours, pairs, drawing, text, drift and system
// colours, then the contrast corrections and toolbar colours. Both p and s are read as well as
// written, so what an earlier run left in them can show in the result.
void ComputeUiColourScheme(int scheme, bool fixed, PaletteColours& p, UiColourSet& s) {
    // Has to come first: the fixed tables and the comparisons below rely on 0, 1 or 2.
    scheme = std::clamp(scheme, 0, 2);
    const bool day = scheme == 0;
    s.Scheme = scheme;
    s.FixedMode = fixed;

    // Working colours.
    const UiColour Red = ScaleColour(p.CHRED, 1.15, 1, 1);
    const UiColour Yellow = ScaleColour(p.CHYLW, 1.15, 1.15, 1);
    const UiColour Green = ScaleColour(p.CHGRN, 0.8, 1, 0.8);
    const UiColour Blue = ScaleColour(p.NINFO, 1, 1, 1.15);
    const UiColour OrangeRaw = BlendColour(p.CHRED, 0.5, p.CHYLW);
    const UiColour Orange = BlendColour(Red, 0.5, Yellow);
    // The dimmed versions are mixes with UIAFF and serve as backgrounds at dusk and night. A
    // factor of 0.5 leaves about half of the colour, while 0.3 for green and blue leaves less than
    // a third.
    const UiColour RedDim = BlendColour(p.CHRED, 0.5, p.UIAFF);
    const UiColour YellowDim = BlendColour(p.CHYLW, 0.5, p.UIAFF);
    const UiColour GreenDim = BlendColour(Green, 0.3, p.UIAFF);
    const UiColour BlueDim = BlendColour(p.NINFO, 0.3, p.UIAFF);
    const UiColour OrangeDim = BlendColour(OrangeRaw, 0.5, p.UIAFF);
    const UiColour Caption = ScaleColour(BlendColour(p.DEPMS, 0.5, p.RADLO), 0.4, 0.85, 1);
    const UiColour Rot = RotMagenta(p.CHMGD);
    // The factor may push channels past 255, where they are held, so a nearly white CHWHT becomes
    // full white.
    const UiColour White11 = ScaleColour(p.CHWHT, 1.1);

    // StatePairs: by day black on the colour, at dusk and night the colour on its dimmed version.
    const auto pair = [day](UiColour colour, UiColour dim, UiColour dayText) {
        return day ? UiColourPair{dayText, colour} : UiColourPair{colour, dim};
    };
    // The first five pairs use the strengthened colours, the last five the same hues as the
    // palette has them. Both halves share the dimmed backgrounds.
    s.StatePairs = {pair(Red, RedDim, p.CHBLK),          pair(Orange, OrangeDim, p.CHBLK),
                    pair(Yellow, YellowDim, p.CHBLK),    pair(Green, GreenDim, p.CHBLK),
                    pair(Blue, BlueDim, White11),        pair(p.CHRED, RedDim, p.CHBLK),
                    pair(OrangeRaw, OrangeDim, p.CHBLK), pair(p.CHYLW, YellowDim, p.CHBLK),
                    pair(p.CHGRN, GreenDim, p.CHBLK),    pair(p.NINFO, BlueDim, White11)};

    // AlertPairs.
    auto& a = s.AlertPairs;
    a[0] = pair(Red, RedDim, p.CHBLK);
    a[1] = pair(ScaleColour(p.CHRED, 0.8), RedDim, p.CHBLK);
    a[2] = pair(Orange, OrangeDim, p.CHBLK);
    a[3] = pair(ScaleColour(OrangeRaw, 0.8), OrangeDim, p.CHBLK);
    // Entries copied from others are values, not links, so each copy has to follow its source: 4
    // and 7 take 0; 5, 8 and 14 take 2; 12 and 15 take 6.
    a[4] = a[0];
    a[5] = a[2];
    a[6] = pair(Yellow, YellowDim, p.CHBLK);
    a[7] = a[0];
    a[8] = a[2];
    // Entries 9 to 11 keep the colour as text by day too, on a neutral palette colour in place of
    // a coloured background.
    a[9] = {Red, day ? p.CHGRD : p.UIAFF};
    a[10] = {Orange, day ? p.CHGRD : p.UIAFF};
    a[11] = {Yellow, day ? p.CHGRD : p.UIAFF};
    a[12] = a[6];
    a[13] = day ? UiColourPair{p.CHBLK, p.CHYLW} : UiColourPair{ScaleColour(p.CHYLW, 0.8), YellowDim};
    a[14] = a[2];
    a[15] = a[6];
    a[16] = pair(Green, GreenDim, p.CHBLK);

    // DrawingColours (the kept entries 1, 2, 3, 5, 6, 7 and, in palette mode, 8 and 9 stay).
    auto& d = s.DrawingColours;
    // The working colours come from the palette in both modes; only this branch uses them for
    // drawing colours, while fixed mode copies a table.
    if (!fixed) {
        d[0] = day ? White11 : ScaleColour(p.NODTA, 0.2);
        d[4] = day ? ScaleColour(p.CHYLW, 0.9, 0.8, 0) : Yellow;
        d[10] = day ? ScaleColour(Red, 1, 0.9, 0.9) : ScaleColour(Red, 0.6, 0.4, 0.4);
        d[11] = day ? ScaleColour(RedDim, 1.2, 0.7, 0.7) : ScaleColour(RedDim, 0.9, 0.2, 0.2);
        d[12] = day ? ScaleColour(Yellow, 1, 1, 0.8) : ScaleColour(Yellow, 0.65, 0.65, 0.3);
        d[13] = day ? ScaleColour(YellowDim, 1.2, 1.2, 0.6) : ScaleColour(YellowDim, 0.9, 0.9, 0.2);
        d[14] = day ? ScaleColour(Green, 0.7, 1, 0.7) : ScaleColour(Green, 0.2, 0.65, 0.2);
        d[15] = day ? ScaleColour(GreenDim, 0.75, 1.4, 0.75) : ScaleColour(GreenDim, 0.25, 1, 0.25);
        d[16] = p.UIAFF;
        d[17] = day ? p.CHGRF : ScaleColour(p.NODTA, scheme == 1 ? 0.65 : 0.8);
        d[18] = ScaleColour(p.NODTA, 1.15);
        d[19] = day ? White11 : ScaleColour(p.NODTA, 1.05);
        d[20] = Caption;
        // Reads d[15], so it must stay after that entry. Three quarters green and one quarter
        // caption colour are mixed, then the red is removed.
        d[21] = day ? ScaleColour(BlendColour(d[15], 0.75, Caption), 0, 1.3, 1.3)
                    : ScaleColour(BlendColour(d[15], 0.75, Caption), 0, 1.1, 1.1);
    } else {
        // The row number is the index in DrawingColours and the column is the scheme, so rows must
        // not be moved or left out.
        static constexpr Fixed3 kFixed[22] = {
            {C(254, 254, 254), C(48, 48, 48), C(48, 48, 48)},   // 0
            {C(255, 0, 0), C(128, 0, 0), C(160, 0, 0)},         // 1 user red
            {C(0, 0, 255), C(0, 0, 176), C(0, 0, 208)},         // 2 user blue
            {C(0, 192, 0), C(0, 128, 0), C(0, 160, 0)},         // 3 user green
            {C(255, 176, 0), C(160, 128, 0), C(208, 176, 0)},   // 4 user yellow
            {C(255, 0, 255), C(112, 0, 112), C(144, 0, 144)},   // 5 user magenta
            {0, 0, 0},                                          // 6 user black: kept
            {C(255, 176, 0), C(128, 64, 0), C(144, 96, 0)},     // 7 user orange
            {C(248, 154, 154), C(248, 154, 154), C(248, 154, 154)},
            {C(240, 221, 115), C(240, 221, 115), C(240, 221, 115)},
            {C(255, 0, 0), C(177, 0, 0), C(209, 0, 0)},         // 10
            {C(128, 0, 0), C(97, 0, 0), C(129, 0, 0)},
            {C(255, 255, 0), C(177, 177, 0), C(209, 209, 0)},
            {C(128, 128, 0), C(97, 97, 0), C(129, 129, 0)},
            {C(0, 255, 0), C(0, 177, 0), C(0, 209, 0)},
            {C(0, 128, 0), C(0, 97, 0), C(0, 129, 0)},          // 15
            {C(0, 0, 0), C(0, 0, 0), C(0, 0, 0)},
            {C(128, 128, 128), C(97, 97, 97), C(129, 129, 129)},
            {C(192, 192, 192), C(193, 193, 193), C(209, 209, 209)},
            {C(254, 254, 254), C(176, 176, 176), C(192, 192, 192)},
            {C(0, 128, 128), C(0, 144, 144), C(0, 160, 160)},   // 20
            {C(0, 128, 64), C(0, 144, 72), C(0, 160, 80)},
        };
        // Row 6 is a placeholder and is skipped, so entry 6 keeps its value. The other user
        // colours (1, 2, 3, 5 and 7) are overwritten here, and a later palette-mode run leaves
        // these values standing.
        for (std::size_t i = 0; i < d.size(); ++i)
            if (i != 6) d[i] = kFixed[i].of(scheme);
        static constexpr Fixed3 kRadlo{C(0, 160, 0), C(0, 120, 0), C(0, 136, 0)};
        static constexpr Fixed3 kRed{C(255, 0, 0), C(128, 0, 0), C(160, 0, 0)};
        static constexpr Fixed3 kYellow{C(255, 240, 0), C(160, 128, 0), C(208, 176, 0)};
        static constexpr Fixed3 kGreen{C(0, 192, 0), C(0, 128, 0), C(0, 160, 0)};
        // Changes the caller's palette after the working colours were mixed, so nothing derived
        // above sees the new values. They stay in p for whoever reads it next.
        p.RADLO = kRadlo.of(scheme);
        p.DNGHL = kRed.of(scheme);
        p.LITRD = kRed.of(scheme);
        p.LITYW = kYellow.of(scheme);
        p.LITGN = kGreen.of(scheme);
    }

    // TextColours.
    auto& t = s.TextColours;
    // By day the texts are made dark by cutting channels down, since they have to stand on light
    // ground; at dusk and night the bright working colours are used directly.
    if (day) {
        t[0] = fixed ? ScaleColour(RedDim, 1.3, 0.1, 0.1) : ScaleColour(RedDim, 1.6, 0, 0);
        t[1] = fixed ? ScaleColour(OrangeDim, 1.3, 1.3, 0.1) : ScaleColour(OrangeDim, 1.6, 1.6, 0);
        t[2] = fixed ? ScaleColour(YellowDim, 1.1, 1.1, 0) : ScaleColour(p.CHYLW, 0.9, 0.8, 0);
        t[3] = ScaleColour(Green, 0.2, 0.6, 0.2);
        t[4] = ScaleColour(Blue, 0.2, 0.2, 0.8);
        t[10] = ScaleColour(Rot, 0, 0.8, 0.8);
    } else {
        t[0] = Red;
        t[1] = Orange;
        t[2] = Yellow;
        t[3] = Green;
        t[4] = p.NINFO;
        t[10] = ScaleColour(Rot, 0, 1, 1);
    }
    // Taken from the drawing colours, so it is the caption mix in palette mode and the table value
    // in fixed mode. The copies after it need both branches above to have run.
    t[5] = d[20];
    t[6] = t[2];
    t[7] = t[1];
    t[8] = t[2];
    t[9] = t[3];

    // DriftColours.
    if (day) {
        s.DriftColours = {p.CHBLK, fixed ? ScaleColour(Rot, 0, 1.1, 1.1) : ScaleColour(Rot, 0, 1, 1)};
    } else {
        // The background is scaled from this already scaled text, so the factors multiply: in
        // palette mode a green of 200 gives 180 for the text and 72 for the background.
        const UiColour text = fixed ? ScaleColour(Rot, 0, 1, 1) : ScaleColour(Rot, 0, 0.9, 0.9);
        s.DriftColours = {text, fixed ? ScaleColour(text, 0, 0.5, 0.5) : ScaleColour(text, 0, 0.4, 0.4)};
    }

    // System colours.
    auto& y = s.SystemColours;
    // Stores by the enum's value, so the calls may stand in any order unless one reads back an
    // entry through sys().
    const auto set = [&y](SysColour e, UiColour c) { y[static_cast<std::size_t>(e)] = c; };
    if (!fixed) {
        // Text for dusk only: about 85 percent darkened APLRT with a little yellow mixed in. Night
        // and day use APLRT unchanged.
        const UiColour duskText = BlendColour(ScaleColour(p.APLRT, 0.8), 0.85, p.CHYLW);
        // The red factor is slightly above the other two in each scheme, which gives the grey a
        // warm tint.
        const UiColour face = day ? ScaleColour(p.NODTA, 1.35, 1.25, 1.25)
                              : scheme == 1 ? ScaleColour(p.NODTA, 0.28, 0.25, 0.25)
                                            : ScaleColour(p.NODTA, 0.33, 0.3, 0.3);
        const UiColour text = scheme == 1 ? duskText : p.APLRT;
        set(SysColour::InfoBk, day ? Yellow : YellowDim);
        set(SysColour::Window, ScaleColour(p.DEPCN, 1.05, 1, 1));
        set(SysColour::WindowText, text);
        set(SysColour::CaptionText, day ? White11 : text);
        set(SysColour::BtnText, text);
        set(SysColour::WindowFrame, day ? p.CHGRF : ScaleColour(p.CHGRF, 0.5));
        set(SysColour::Light3D, ScaleColour(p.NODTA, day ? 1.4 : 0.5));
        set(SysColour::BtnHighlight, ScaleColour(p.NODTA, day ? 1.5 : 0.8));
        set(SysColour::BtnShadow, ScaleColour(p.NODTA, day ? 0.9 : 0.2));
        set(SysColour::BtnFace, face);
        set(SysColour::GrayText, ScaleColour(p.NODTA, day ? 0.95 : scheme == 1 ? 0.65 : 0.8));
        set(SysColour::Highlight, day ? p.DEPMD : ScaleColour(p.NODTA, scheme == 1 ? 0.4 : 0.45));
        set(SysColour::HighlightText, text);
        set(SysColour::ActiveCaption, day ? Caption
                                      : scheme == 1 ? ScaleColour(Caption, 0.5, 0.5, 0.6)
                                                    : ScaleColour(Caption, 0.65, 0.65, 0.75));
        set(SysColour::InactiveCaption, day ? ScaleColour(p.NODTA, 0.95) : face);
        set(SysColour::ActiveBorder, day ? face : ScaleColour(p.NODTA, scheme == 1 ? 0.65 : 0.8));
        set(SysColour::InactiveCaptionText, day ? White11 : text);
        set(SysColour::AppWorkspace, day ? face : ScaleColour(p.NODTA, 0.5));
        set(SysColour::InfoText, p.APLRT);
        set(SysColour::HotLight, p.NINFO);
    } else {
        // Picks the day, dusk or night value of a triple. A few entries still come from the
        // palette in fixed mode, such as the dusk texts and the window colour outside day.
        const auto f = [scheme](Fixed3 v) { return v.of(scheme); };
        set(SysColour::InfoBk, f({C(255, 255, 0), C(127, 127, 0), C(191, 191, 0)}));
        set(SysColour::Window, day ? C(235, 245, 255) : p.DEPCN);
        set(SysColour::WindowText, f({C(0, 0, 0), p.APLRT, C(152, 152, 152)}));
        set(SysColour::CaptionText, f({C(255, 255, 255), C(128, 128, 128), C(208, 208, 208)}));
        set(SysColour::BtnText, f({C(0, 0, 0), p.APLRT, C(152, 152, 152)}));
        set(SysColour::WindowFrame, f({C(128, 128, 128), C(80, 80, 80), C(80, 80, 80)}));
        set(SysColour::Light3D, f({C(208, 208, 208), C(64, 64, 64), C(32, 32, 32)}));
        set(SysColour::BtnHighlight, f({C(255, 255, 255), C(144, 144, 144), C(144, 144, 144)}));
        set(SysColour::BtnShadow, f({C(128, 128, 128), C(48, 48, 48), C(0, 0, 0)}));
        set(SysColour::BtnFace, f({C(192, 192, 192), C(32, 32, 32), C(48, 48, 48)}));
        set(SysColour::GrayText, f({C(144, 144, 144), C(80, 80, 80), C(112, 112, 112)}));
        set(SysColour::Highlight, f({C(166, 202, 240), C(48, 48, 48), C(80, 80, 80)}));
        set(SysColour::HighlightText, f({C(0, 0, 0), C(128, 128, 128), C(208, 208, 208)}));
        set(SysColour::ActiveCaption, f({C(0, 144, 176), C(0, 64, 96), C(0, 96, 128)}));
        set(SysColour::InactiveCaption, f({C(144, 144, 144), C(32, 32, 32), C(64, 64, 64)}));
        set(SysColour::ActiveBorder, f({C(192, 192, 192), C(88, 88, 88), C(128, 128, 128)}));
        set(SysColour::InactiveCaptionText, f({C(255, 255, 255), C(128, 128, 128), C(208, 208, 208)}));
        set(SysColour::AppWorkspace, f({C(192, 192, 192), C(64, 64, 64), C(152, 152, 152)}));
        set(SysColour::InfoText, C(0, 0, 0));
        set(SysColour::HotLight, f({C(0, 0, 255), C(0, 0, 176), C(0, 0, 208)}));
    }
    set(SysColour::GradientActiveCaption, s.sys(SysColour::ActiveCaption));
    set(SysColour::GradientInactiveCaption, s.sys(SysColour::InactiveCaption));
    set(SysColour::InactiveBorder, s.sys(SysColour::ActiveBorder));

    // Every text reads against what it stands on (3:1): the scheme's colours of dusk and night are dim by
    // design, but a text as dark as its field (the palette's orange on the night face) or an orange on the
    // light day face is not read at a glance.
    // By day the window text stands on the slate grey of the fields (lists, trees, edits): at 3:1 the brown
    // was hard to read there in daylight, so it is made darker to 4.5:1.
    set(SysColour::WindowText, LegibleOn(s.sys(SysColour::WindowText), {s.sys(SysColour::Window), s.sys(SysColour::BtnFace)},
                                         day ? kDayTextContrast : kLegibleContrast));
    set(SysColour::BtnText, LegibleOn(s.sys(SysColour::BtnText), {s.sys(SysColour::BtnFace)}));
    // At dusk the scheme gives buttons and fields one text colour, but the fields' mid grey lifts the window
    // text far above what the dark face alone asks of the button text: a button's or drop-down's text then
    // read as greyed beside the fields. Both keep the one colour, which reads on the face too.
    if (scheme == 1) set(SysColour::BtnText, s.sys(SysColour::WindowText));
    set(SysColour::HighlightText, LegibleOn(s.sys(SysColour::HighlightText), {s.sys(SysColour::Highlight), s.sys(SysColour::Window)}));
    set(SysColour::CaptionText, LegibleOn(s.sys(SysColour::CaptionText), {s.sys(SysColour::ActiveCaption)}));
    set(SysColour::InactiveCaptionText, LegibleOn(s.sys(SysColour::InactiveCaptionText), {s.sys(SysColour::InactiveCaption)}));
    set(SysColour::InfoText, LegibleOn(s.sys(SysColour::InfoText), {s.sys(SysColour::InfoBk)}));
    // Only the text moves and the background stays, so these loops must run after all pairs are
    // filled. Copied entries are corrected separately but end up equal, since they start from the
    // same values.
    for (UiColourPair& pair : s.StatePairs) pair.Text = LegibleOn(pair.Text, {pair.Background});
    for (UiColourPair& pair : s.AlertPairs) pair.Text = LegibleOn(pair.Text, {pair.Background});

    // The toolbar glyphs' accent and yellow.
    if (!fixed) {
        const double m = day ? 0.9 : 1.1;
        // Starts from the same mix as Caption, but takes out the red completely.
        s.ToolbarAccent = ScaleColour(ScaleColour(BlendColour(p.DEPMS, 0.5, p.RADLO), 0, 1, 1), 0.7, m, m);
        s.ToolbarYellow = ScaleColour(p.CHYLW, 1, 1, 0.8);
    } else {
        s.ToolbarAccent = scheme == 2 ? C(0, 192, 192) : C(0, 160, 160);
        // Uses entry 12 of the fixed table, so the drawing colours must already be set.
        s.ToolbarYellow = d[12];
    }
}

UiColourPair SelectionColours(const UiColourSet& s) {
    // The order decides which rule wins: the bar is first moved away from the rows, aiming at 1.5
    // + 0.25 = 1.75, and then dimmed, so the scheme's brightness limit goes before contrast. It
    // relies on s.Scheme matching the colours in s.
    const UiColour bar = DimmedForScheme(
        LegibleOn(s.sys(SysColour::Highlight), {s.sys(SysColour::Window), s.sys(SysColour::BtnFace)}, kSelectionContrast + 0.25), s.Scheme);
    // The text is fitted to the final bar; fitting it before the dimming could leave it
    // unreadable.
    return {LegibleOn(s.sys(SysColour::HighlightText), {bar}), bar};
}

std::pair<std::vector<UiColour>, std::vector<UiColour>> GlyphColourMap(int list, const UiColourSet& s,
                                                                       const PaletteColours&) {
    const auto& d = s.DrawingColours;
    switch (list) {
    case 1:
        // The two lists run in parallel: entry i of the first becomes entry i of the second, so
        // both must keep the same length and order. The three 132 shades get half-bright versions
        // of the accent, the yellow and the green.
        return {{C(255, 0, 0), C(128, 0, 0), C(255, 255, 0), C(128, 128, 0), C(0, 255, 0), C(0, 128, 0), C(0, 0, 0),
                 C(128, 128, 128), C(192, 192, 192), C(254, 254, 254), C(0, 0, 255), C(132, 0, 0), C(132, 132, 0),
                 C(0, 132, 0)},
                {s.ToolbarAccent, d[11], s.ToolbarYellow, d[13], d[14], d[15], d[16], d[17], d[18], d[19], d[20],
                 ScaleColour(s.ToolbarAccent, 0.5), ScaleColour(s.ToolbarYellow, 0.5), ScaleColour(d[14], 0.5)}};
    case 2:
    case 3:
    case 4:
        // Dark blue keeps only the blue channel of d[2]: with (0, 0, 208) it becomes (1, 1, 208).
        return {{C(255, 0, 0), C(0, 0, 128), C(0, 255, 0), C(255, 255, 0), C(255, 0, 255), C(0, 0, 0), C(0, 255, 255),
                 C(0, 0, 255)},
                {d[1], C(1, 1, BlueOf(d[2])), d[3], d[4], d[5], d[6], d[0], s.ToolbarAccent}};
    case 6:
        return {{C(0, 0, 0), C(255, 255, 255)}, {s.sys(SysColour::WindowText), s.sys(SysColour::BtnFace)}};
    default:
        return {};
    }
}

UiColour GlyphMarkerColour(int block, const UiColourSet& s) {
    // Entry numbers in DrawingColours by block. The clamp keeps the index inside the four: block
    // -1 reads entry 6 and block 7 reads entry 3.
    static constexpr int kEntries[4] = {6, 1, 4, 3};
    return s.DrawingColours[static_cast<std::size_t>(kEntries[std::clamp(block, 0, 3)])];
}

UiColour SchemeCursorColour(UiColour cursr, int scheme) {
    std::uint32_t add = 0;
    if (scheme == 1) add = RgbColour(16, 8, 0);
    if (scheme == 2) add = RgbColour(64, 32, 16);
    // At night (200, 0, 0) becomes (8, 33, 16): red reaches 264, keeps 8 and carries 1 into green.
    // What overflows from blue is cut off by the mask.
    return (cursr + add) & 0xFFFFFFu;
}

}  // namespace orveld
