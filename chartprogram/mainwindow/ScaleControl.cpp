/*
 * Keeps the main chart view's scale, the overview's scale, the eight band buttons and the scale
 * panels in step with one ladder index. Buttons and band choices write that index and then call
 * SetChartScale, which resolves it to a scale and hands it to the view through the hooks. When the
 * view sets its own scale, MapScaleToLadder goes the other way and derives the index from the
 * displayed scale. RefreshBands then re-reads the chart cells for the bands, hints and usage mode.
 * The free functions hold the calculations, and the results live in the shared state records that
 * the class methods read and write.
 */
#include "chartprogram/mainwindow/ScaleControl.h"

#include "chartprogram/common/HookSetReflection.h"

#include "chartprogram/common/ChartDisplayValues.h"
#include "chartprogram/common/PaletteColours.h"
#include "chartprogram/mainwindow/MainWindowState.h"
#include "chartprogram/mainwindow/RequestFlags.h"
#include "platform/geodesy/Geodesy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orveld {

// The position in the array is the band number used everywhere else, from 0 for Global to 7 for
// Plan, so the rows must keep this order.
const std::array<ScaleBandInfo, kScaleBands>& ScaleBands()
{
    static const std::array<ScaleBandInfo, kScaleBands> bands = {{
        {"Global", "Global", 17, 16, 8, 8},
        {"World", "Zone", 15, 15, 9, 27},
        {"Overview", "Overview", 14, 14, 10, 28},
        {"Crossing", "General", 12, 12, 11, 29},
        {"Coastal", "Coastal", 10, 10, 12, 30},
        {"Approach", "Approach", 7, 7, 13, 31},
        {"Harbour", "Harbour", 4, 4, 14, 32},
        {"Plan", "Berthing", 1, 1, 15, 33},
    }};
    return bands;
}

// A longer look-ahead pairs with an overview index that is equal or higher, for example 60 s with
// index 6 and 1800 s with index 12.
const std::array<LookAheadItem, 13>& LookAheadTable()
{
    static const std::array<LookAheadItem, 13> table = {{{10, 3}, {20, 4}, {30, 5}, {60, 6}, {120, 6}, {180, 7}, {240, 8},
                                                         {300, 8}, {360, 9}, {600, 10}, {900, 11}, {1200, 12}, {1800, 12}}};
    return table;
}

// The overview's lead over the main view shrinks from eight steps to none: main index 0 gives 8, 7
// gives 13, and 15 to 19 all give 19.
int OverviewIndexFollowingMain(int mainIndex)
{
    static constexpr std::array<int, 20> follow = {8, 9, 10, 11, 12, 12, 13, 13, 14, 15, 15, 15, 16, 16, 17, 19, 19, 19, 19, 19};
    return follow[static_cast<std::size_t>(std::clamp(mainIndex, 0, 19))];
}

std::string FormatScaleText(std::uint32_t value)
{
    char buf[32];
    if (value >= 1000000u) std::snprintf(buf, sizeof buf, "1:%uM", value / 1000000u);
    else std::snprintf(buf, sizeof buf, "1:%u", value);
    return buf;
}

// A scale between two steps takes the higher index. With 1:30000 at index 7, a displayed 30000
// gives 7 while 30001 moves on to a later step.
int LadderIndexOfScale(std::uint32_t displayScale)
{
    for (int i = 0; i <= 18; ++i)
        if (displayScale <= ScaleLadder[static_cast<std::size_t>(i)]) return i;
    return 19;
}

// Rounds up like LadderIndexOfScale but stops at 17, so auto-range does not select the last two
// steps. The comparison is made in signed 64 bits, so a target beyond the 32-bit range does not
// wrap.
int AutoRangeLadderIndex(std::int64_t target)
{
    for (int i = 0; i <= 16; ++i)
        if (static_cast<std::int64_t>(ScaleLadder[static_cast<std::size_t>(i)]) >= target) return i;
    return 17;
}

BandEvaluation EvaluateScaleBands(bool queryOk, const std::vector<TMapViewScaleLevel>& rows,
                                  const std::array<std::uint32_t, kScaleBands>& previousScales, int previousLastAvailable)
{
    BandEvaluation e;
    e.compilationScale = previousScales;
    e.lastAvailable = previousLastAvailable;
    // After a failed query no band is available, the old compilation scales and last available
    // band are kept, and lowest is 0 rather than kNoBand.
    if (!queryOk) {
        e.lowest = 0;
        return e;
    }
    std::array<bool, kScaleBands> jeppesen{};
    for (const TMapViewScaleLevel& r : rows) {
        if (r.band < 0 || r.band >= kScaleBands) continue;   // a band the ladder does not know
        const auto b = static_cast<std::size_t>(r.band);
        const bool presentUsable = r.official != 0;
        const bool world = r.nonEncDatabase != 0;
        const bool jepp = r.jeppesenDatabase != 0 && presentUsable;
        e.available[b] = presentUsable || world || jepp;
        // This follows the order of the rows, so the last available row wins even if an earlier
        // row had a higher band. The gap check further down does not revise it.
        if (e.available[b]) e.lastAvailable = r.band;
        e.compilationScale[b] = r.compilationScale;
        e.hasData[b] = presentUsable && !world;
        jeppesen[b] = jepp;
    }
    // kNoBand lies above every real band, so it works as the start value for the minimum and also
    // as the answer when no band has official data. In that case the gap loop runs from 10 to -1
    // and does nothing.
    int lowest = kNoBand, highest = -1;
    for (int b = 0; b < kScaleBands; ++b)
        if (e.hasData[static_cast<std::size_t>(b)]) {
            lowest = std::min(lowest, b);
            highest = std::max(highest, b);
        }
    // Withdraws bands that lie in a gap between official ones. With official data in bands 2 and 5
    // and only a non-ENC row in band 3, band 3 becomes unavailable, while one outside that span
    // stays available.
    for (int b = lowest + 1; b < highest; ++b) {
        const auto i = static_cast<std::size_t>(b);
        if (!e.hasData[i] && !jeppesen[i]) e.available[i] = false;
    }
    e.lowest = lowest;
    return e;
}

BandTexts ComputeBandTexts(const std::array<bool, kScaleBands>& available, const std::array<bool, kScaleBands>& hasData,
                           const std::array<std::uint32_t, kScaleBands>& scale, int selectedBand)
{
    BandTexts t;
    for (int j = 0; j < kScaleBands; ++j) {
        const auto i = static_cast<std::size_t>(j);
        if (!available[i]) {
            t.hints[i] = "---";
            continue;
        }
        t.anyBand = true;
        std::string text;
        if (hasData[i]) {
            text = "ENC 1:";
            // Each ENC band overwrites the flag, so the final value tells whether the highest ENC
            // band lies above the selected one.
            t.largerEnc = j > selectedBand;
        } else {
            text = "CM93 1:";
        }
        text += std::to_string(scale[i]);
        // Marks a band without ENC data whose scale is not clearly larger than that of the ENC
        // band just before it. With band 4 as ENC at 1:22000, band 5 at 1:12000 is marked because
        // 12000 is at least 11000, but at 1:10000 it is not.
        if (j > 3 && !hasData[i] && hasData[i - 1] && scale[i] >= scale[i - 1] / 2u) text += " supressed by ENC!";
        if (j == selectedBand) t.zoomPanelHint = "Set scale " + text;
        t.hints[i] = text;
    }
    return t;
}

// The order of the tests is the priority: with INT 1 on and larger-scale ENC data present the
// result is 2, not 3.
int ChartUsageModeOf(bool nonOfficialShown, bool int1, bool largerEnc, bool anyBand)
{
    if (nonOfficialShown) return 1;
    if (int1) return 2;
    if (largerEnc) return 3;
    if (!anyBand) return 5;
    return 0;
}

ScaleControlState& scaleControlState()
{
    static ScaleControlState state;
    return state;
}

// Assigns in place, so references already taken from scaleControlState() stay valid and see the
// default values.
void resetScaleControlStateForTesting() { scaleControlState() = ScaleControlState{}; }

GeoPoint ScaleControl::GlobalViewCentre(GeoPoint ownShip)
{
    // 6 deg N at own ship's whole-degree longitude: the world view stays on the ship's side of the globe.
    const double lon = std::trunc(nrm2deg(ownShip.x));
    // The longitude goes in x and the latitude in y. Truncation is towards zero, so a ship at 12.9
    // degrees west gives 12 west, not 13.
    return GeoPoint{deg2nrm(lon), deg2nrm(6.0)};
}

// Applies the current ladder index to the main view. With keepBand the view also receives the
// scale of the selected band, so the view can zoom while the chart data stays with that band.
void ScaleControl::SetChartScale(bool keepBand)
{
    ChartDisplayValues& v = chartDisplayValues();
    MainWindowState& w = mainWindowState();
    ScaleControlState& s = scaleControlState();
    RequestFlags& f = requestFlags();
    if (!m_hooks.ViewsInitialised || !m_hooks.ViewsInitialised()) return;
    // An index outside 0 to 19 is only pulled back to the nearest end, and the view keeps its
    // scale. This also protects the ladder lookups below.
    if (v.ScaleIndex < 0) {
        v.ScaleIndex = 0;
        return;
    }
    if (v.ScaleIndex > 19) {
        v.ScaleIndex = 19;
        return;
    }
    // From index 13 upwards the band is never kept, whatever the caller asked for.
    if (v.ScaleIndex >= 13) keepBand = false;
    const double previous = v.DisplayScale;
    double scale = ScaleLadder[static_cast<std::size_t>(v.ScaleIndex)];
    // The request is cleared only when automatic mode is enabled and on; otherwise it stays
    // pending for a later call.
    if (f.AutoRangeRequest && w.AutoRangeEnabled && w.AutoBtnDown) {
        f.AutoRangeRequest = false;
        double range = m_hooks.RadarRange ? m_hooks.RadarRange() : 0.0;
        // Written as a negation so that a NaN range also falls back to 1 NM.
        if (!(range > 0)) range = 1.0;
        const double height = m_hooks.ViewHeightNm ? m_hooks.ViewHeightNm() : 0.0;
        if (height > 0) {
            // Picks the scale at which twice the radar range fills the view height. At 1:30000
            // with a 10 NM high view and a 6 NM range the target is 2 * 30000 * 6 / 10 = 36000.
            // The view gets exactly 1:36000, while the index moves to the first step that is not
            // below it.
            const auto target = static_cast<std::int64_t>(2.0 * v.DisplayScale * range / height);
            v.ScaleIndex = AutoRangeLadderIndex(target);
            scale = static_cast<double>(target);
        }
    }
    // Comes after auto-range because that step may have changed the index the overview follows.
    if (w.OverviewFollowsMain) {
        s.OverviewScaleIndex = OverviewIndexFollowingMain(v.ScaleIndex);
        SetOverviewScale();
    }
    if (s.BandScaleIndex != s.PreviousBandScaleIndex) {
        s.PreviousBandScaleIndex = s.BandScaleIndex;
        call(m_hooks.ReleaseSelectedLights);
    }
    const double bandScale = ScaleLadder[static_cast<std::size_t>(std::clamp(s.BandScaleIndex, 0, 19))];
    // A selection of 0 means that no separate band scale is passed; this is also the case when the
    // requested scale already equals the band's own.
    const std::uint32_t selection = keepBand && scale != bandScale ? static_cast<std::uint32_t>(bandScale) : 0u;
    if (m_hooks.SetMainScale && m_hooks.SetMainScale(scale, selection)) w.supervision.ChartChangeSeconds = 0;
    else call(m_hooks.ShowChartMessage, 109);
    if (m_hooks.PresMode && m_hooks.PresMode() == 1 && ((v.ScaleIndex >= 12) != (s.LastPresentationScaleIndex >= 12)))
        call(m_hooks.ApplyChartPresentation);
    // RefreshBands disarms the frame and this method arms it again at its end, so the first scale
    // change after a view-change step draws no frame.
    if (s.ZoomFrameArmed && previous > 0 && m_hooks.DrawZoomFrame && m_hooks.ChartBoxRect) {
        const QRect box = m_hooks.ChartBoxRect();
        const bool zoomIn = scale < previous;
        // Half the smaller scale over the larger one gives the frame's half-size as a share of the
        // box. Going from 1:50000 to 1:25000 in an 800 by 600 box gives 0.25, so a frame of 400 by
        // 300.
        const double ratio = zoomIn ? scale / previous * 0.5 : previous / scale * 0.5;
        const std::uint32_t colour = zoomIn ? paletteColours().DNGHL : paletteColours().ARPAT;
        const int halfW = static_cast<int>(box.width() * ratio);
        const int halfH = box.width() > 0 ? halfW * box.height() / box.width() : 0;
        // The frame follows the mouse only when the scale is not growing and automatic mode is
        // off; otherwise it sits at the chart centre.
        const QPoint c = (w.AutoBtnDown || scale > previous || !m_hooks.LastMousePoint)
                             ? s.ChartCentre
                             : m_hooks.LastMousePoint();
        m_hooks.DrawZoomFrame(QRect(QPoint(c.x() - halfW, c.y() - halfH), QPoint(c.x() + halfW, c.y() + halfH)), colour, scale > previous);
    }
    s.ZoomFrameArmed = true;
    call(m_hooks.ResortObjectList);
}

// Limits the index to 16, or to 19 while the overview follows the main view, and calls the view
// only when the resulting scale differs from the last one requested.
void ScaleControl::SetOverviewScale()
{
    ScaleControlState& s = scaleControlState();
    s.OverviewScaleIndex = std::max(s.OverviewScaleIndex, 0);
    s.OverviewScaleIndex = std::min(s.OverviewScaleIndex, mainWindowState().OverviewFollowsMain ? 19 : 16);
    const std::uint32_t value = ScaleLadder[static_cast<std::size_t>(s.OverviewScaleIndex)];
    if (value == s.OverviewScaleValue) return;
    s.OverviewScaleValue = value;
    if (!m_hooks.SetOverviewScale || !m_hooks.SetOverviewScale(value)) call(m_hooks.ShowChartMessage, 110);
}

void ScaleControl::UpdateScaleBands()
{
    MainWindowState& w = mainWindowState();
    ScaleControlState& s = scaleControlState();
    std::vector<TMapViewScaleLevel> rows;
    bool ok = false;
    if (m_hooks.QueryCells) {
        const GeoPoint own = w.own.OwnShipPos;
        // Asks at own ship only when the position is valid and automatic mode is on; a null
        // pointer asks for the view centre.
        ok = m_hooks.QueryCells(&rows, w.PositionValid && w.AutoBtnDown ? &own : nullptr);
    }
    BandEvaluation e = EvaluateScaleBands(ok, rows, w.BandCompilationScale, w.LastAvailableBand);
    s.BandAvailable = e.available;
    s.BandHasData = e.hasData;
    w.BandCompilationScale = e.compilationScale;
    w.LastAvailableBand = e.lastAvailable;
    if (ok)
        for (int b = 1; b < kScaleBands; ++b) {
            const auto i = static_cast<std::size_t>(b);
            s.BandImage[i] = e.hasData[i] && e.available[i] ? ScaleBands()[i].imageWith : ScaleBands()[i].imageWithout;
        }
    int lowest = e.lowest;
    s.NonOfficialDataShown = false;
    if (m_hooks.LegendDataSets)
        for (const LegendDataSetInfo& d : m_hooks.LegendDataSets()) {
            // The legend's current data set overrides the band found from the cells; if several
            // are marked current, the last one counts.
            if (d.current) lowest = d.band;
            if (!d.official) s.NonOfficialDataShown = true;
        }
    // Band 0 and "no band" (9) both end at index 16, while band 5 gives 7.
    if (lowest >= 1 && lowest <= 7) s.BandScaleIndex = ScaleBands()[static_cast<std::size_t>(lowest)].autoIndex;
    else s.BandScaleIndex = 16;
    w.SelectedBand = lowest;
    call(m_hooks.ShowBandButtons);
}

void ScaleControl::UpdateScalePanel(bool showBandScale)
{
    MainWindowState& w = mainWindowState();
    ScaleControlState& s = scaleControlState();
    if (showBandScale) {
        const int b = w.SelectedBand;
        // SelectedBand can be kNoBand, which is outside the array; the panel then reads "1:0".
        const std::uint32_t value = b >= 0 && b < kScaleBands ? w.BandCompilationScale[static_cast<std::size_t>(b)] : 0u;
        s.ScalePanelText = FormatScaleText(value);
        call(m_hooks.ShowScalePanels, ScalePanelLook::BandScale);
        return;
    }
    // A value of 2 stands for no usable answer, so a missing hook reaches the default case and
    // leaves the panel colours alone.
    int indication = 2;
    if (w.AutoBtnDown) indication = m_hooks.CompareWithBestScale ? m_hooks.CompareWithBestScale(w.own.OwnShipPos) : 2;
    else indication = m_hooks.GetScaleIndication ? m_hooks.GetScaleIndication() : 2;
    s.OverscaleShown = false;
    // The clamp keeps a negative scale from turning into a huge unsigned number.
    s.ScalePanelText = FormatScaleText(static_cast<std::uint32_t>(std::max(0, chartDisplayValues().DisplayScale)));
    ScalePanelLook look = ScalePanelLook::BandScale;   // "leave the colours": passed as is
    switch (indication) {
    case -1: look = ScalePanelLook::Neutral; break;
    case 0: look = ScalePanelLook::Matching; break;
    case 1:
        look = ScalePanelLook::Overscale;
        s.OverscaleShown = true;
        break;
    default: call(m_hooks.ShowScalePanels, ScalePanelLook::BandScale); return;
    }
    call(m_hooks.ShowScalePanels, look);
}

void ScaleControl::zoomStep(int delta, int button)
{
    ChartDisplayValues& v = chartDisplayValues();
    call(m_hooks.ReportOperatorActivity);
    // At either end of the ladder the click still counts as operator activity, but nothing moves.
    if ((delta < 0 && v.ScaleIndex <= 0) || (delta > 0 && v.ScaleIndex >= 19)) return;
    v.ScaleIndex += delta;
    call(m_hooks.BeginUpdate);
    if (button == 0 || button == 2) {
        SetChartScale(false);
    } else if (button == 1 && mainWindowState().supervision.ZoomKeepsBand) {
        // The last step out shows the whole globe, so the centre is set first and no band is kept.
        if (delta > 0 && v.ScaleIndex == 19) {
            call(m_hooks.SetCenter, GlobalViewCentre(mainWindowState().own.OwnShipPos));
            SetChartScale(false);
        } else {
            SetChartScale(true);
        }
    }
    call(m_hooks.EndUpdate);
}

void ScaleControl::ZoomIn(int button) { zoomStep(-1, button); }
void ScaleControl::ZoomOut(int button) { zoomStep(+1, button); }

// The best scale comes from the view and does not touch the ladder index here; MapScaleToLadder
// brings the index back in step.
void ScaleControl::ZoomPanelClick()
{
    call(m_hooks.BeginUpdate);
    call(m_hooks.SetBestScale);
    call(m_hooks.EndUpdate);
}

void ScaleControl::ZoomPanelMouseMove()
{
    call(m_hooks.ReportOperatorActivity);
    ScaleControlState& s = scaleControlState();
    // Further moves during one hover only report activity, so the panel is not rebuilt for each
    // mouse event.
    if (s.ZoomPanelHover) return;
    s.ZoomPanelHover = true;
    UpdateScalePanel(true);
}

void ScaleControl::SelectBand(int band)
{
    if (band < 0 || band >= kScaleBands) return;
    MainWindowState& w = mainWindowState();
    ScaleControlState& s = scaleControlState();
    const int index = ScaleBands()[static_cast<std::size_t>(band)].pressedIndex;
    chartDisplayValues().ScaleIndex = index;
    // Set before SetChartScale, which compares it with the previous band index and releases the
    // selected lights when it has changed.
    s.BandScaleIndex = index;
    w.SelectedBand = band;
    call(m_hooks.BeginUpdate);
    SetChartScale(false);
    // Own ship only when there is a position: never to 0 N 0 E.
    if (band >= 3 && w.AutoBtnDown && w.PositionValid && m_hooks.SetCenter && m_hooks.SetCenter(w.own.OwnShipPos))
        w.supervision.ChartChangeSeconds = 0;
    call(m_hooks.EndUpdate);
    call(m_hooks.ShowBandButtons);
}

void ScaleControl::AutoExecute(bool down)
{
    MainWindowState& w = mainWindowState();
    w.AutoBtnDown = down;
    if (down) {
        // Only raises the request; the range is worked out by the next SetChartScale that finds
        // automatic mode enabled.
        requestFlags().AutoRangeRequest = true;
        const int mode = w.DispModeIndex;
        const char orientation = m_hooks.RadarOrientation ? m_hooks.RadarOrientation() : 'H';
        // Modes 3 and 4 depend on the radar's orientation, and without that hook they count as
        // head-up.
        const bool headUp = mode == 2 || ((mode == 3 || mode == 4) && orientation == 'H');
        const bool moved = m_hooks.FollowOwnShip ? m_hooks.FollowOwnShip(headUp) : false;
        if (!moved) call(m_hooks.RefreshDisplay);
    }
    call(m_hooks.ArmSettingsSave);
}

void ScaleControl::AutoRightClick()
{
    ScaleControlState& s = scaleControlState();
    s.AutoButtonImage = s.AutoButtonImage == 16 ? 34 : 16;
}

void ScaleControl::Scroll(int direction)
{
    const QPoint c = scaleControlState().ChartCentre;
    static constexpr std::array<std::array<int, 2>, 8> k = {{{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {0, 0}}};
    if (direction < 0 || direction > 7) return;
    const auto& d = k[static_cast<std::size_t>(direction)];
    // Each table entry multiplies the chart centre, giving an edge midpoint or corner of the chart
    // box. With the centre at (400, 300), direction 3 targets (800, 600), the lower right corner.
    const QPoint target(d[0] * c.x(), d[1] * c.y());
    if (m_hooks.CenterOnScreenPoint && m_hooks.CenterOnScreenPoint(target)) mainWindowState().supervision.ChartChangeSeconds = 0;
    call(m_hooks.HideScrollPanel);
}

void ScaleControl::ScrollOff()
{
    if (m_hooks.PositionReceived && m_hooks.PositionReceived()) mainWindowState().AutoBtnDown = true;
    call(m_hooks.HideScrollPanel);
}

void ScaleControl::LookAheadChange(int item)
{
    if (item < 0 || item >= static_cast<int>(LookAheadTable().size())) return;
    const LookAheadItem& e = LookAheadTable()[static_cast<std::size_t>(item)];
    MainWindowState& w = mainWindowState();
    w.LookAheadSeconds = e.seconds;
    call(m_hooks.StoreLookAhead, item, e.seconds);
    call(m_hooks.SetLookAhead, e.seconds);
    // An overview that follows the main view takes its index from SetChartScale, so the table's
    // index applies only when it does not.
    if (!w.OverviewFollowsMain) {
        scaleControlState().OverviewScaleIndex = e.overviewIndex;
        SetOverviewScale();
    }
}

// Changes only the index and the panel text and requests no new scale, so the view keeps a scale
// that lies between two steps.
void ScaleControl::MapScaleToLadder()
{
    ChartDisplayValues& v = chartDisplayValues();
    v.ScaleIndex = LadderIndexOfScale(static_cast<std::uint32_t>(std::max(0, v.DisplayScale)));
    UpdateScalePanel(false);
}

// The bands must be evaluated first because the hints and the mode read their results. The buttons
// are shown a second time here because UpdateScaleBands showed them before the new hints were
// stored.
int ScaleControl::RefreshBands(bool int1Presentation)
{
    MainWindowState& w = mainWindowState();
    ScaleControlState& s = scaleControlState();
    UpdateScaleBands();
    const BandTexts t = ComputeBandTexts(s.BandAvailable, s.BandHasData, w.BandCompilationScale, w.SelectedBand);
    s.BandHints = t.hints;
    // The text is empty when the selected band is not available; the previous hint then stays.
    if (!t.zoomPanelHint.empty()) s.ZoomPanelHint = t.zoomPanelHint;
    call(m_hooks.ShowBandButtons);
    const int mode = ChartUsageModeOf(s.NonOfficialDataShown, int1Presentation, t.largerEnc, t.anyBand);
    if (mode != s.ChartUsageMode) {
        s.ChartUsageMode = mode;
        requestFlags().OverlayRedrawRequest = true;
    }
    s.ZoomFrameArmed = false;
    return mode;
}

}  // namespace orveld

ORVELD_HOOK_SET_REFLECTION(orveld::ScaleControlHooks)
