// ScaleControl: the main chart view's scale moves only along ScaleLadder. Zoom buttons, band buttons,
// keys, the console and chart clicks write the ladder index (chartDisplayValues().ScaleIndex) and call
// SetChartScale; this class turns the index (or the auto-range scale) into the main view's scale, keeps the
// eight band buttons (Global .. Plan) in step with the chart cells at the query point, shows the displayed
// scale in the two "1:n" panels, sizes the overview view, moves the view with the scroll panel and sets the
// look-ahead time of the danger search.
//
// The pure parts (ladder index of a scale, panel text, band evaluation and texts, chart-usage mode) are free
// functions; ScaleControl applies them through its hooks to the views and the tool bar.
//
// Thread safety: main thread only. Ownership: the control's state is one program-wide record
// (scaleControlState(), reset by resetScaleControlStateForTesting()).
//
// Example:
//   chartDisplayValues().ScaleIndex = 7;
//   scale.SetChartScale(false);                 // 1:30000
//   FormatScaleText(1000000) == "1:1M";
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/chartview/MapViewCells.h"
#include "chartprogram/mainwindow/ScaleLadder.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orveld {

inline constexpr int kScaleBands = 8;
inline constexpr int kNoBand = 9;

struct ScaleBandInfo {
    const char* caption;
    const char* hint;
    int pressedIndex;     // ladder index when the button is pressed
    int autoIndex;        // ladder index when the band is selected automatically
    int imageWithout;     // image index without / with official data
    int imageWith;
};
[[nodiscard]] const std::array<ScaleBandInfo, kScaleBands>& ScaleBands();

struct LookAheadItem {
    int seconds;
    int overviewIndex;
};
[[nodiscard]] const std::array<LookAheadItem, 13>& LookAheadTable();
// Overview ladder index while the overview follows the main view.
[[nodiscard]] int OverviewIndexFollowingMain(int mainIndex);

// "1:%dM" (whole millions, rounded down) from 1000000 on, else "1:%d".
[[nodiscard]] std::string FormatScaleText(std::uint32_t value);
// The first ladder index whose scale is not below displayScale (unsigned); 19 when none up to 18 is.
[[nodiscard]] int LadderIndexOfScale(std::uint32_t displayScale);
// The ladder index auto-range moves to: the first of 0..17 whose scale is not below target, else 17.
[[nodiscard]] int AutoRangeLadderIndex(std::int64_t target);

// What the cell rows at the query point say about the bands.
struct BandEvaluation {
    std::array<bool, kScaleBands> available{};
    std::array<bool, kScaleBands> hasData{};
    std::array<std::uint32_t, kScaleBands> compilationScale{};
    int lastAvailable = -1;   // unchanged when no band was available
    int lowest = 0;           // smallest band with official data (9 none; 0 when the query failed)
};
// rows: the cell query's answer (queryOk false: it failed); previousScales: the compilation scales kept so
// far (a band without a row keeps its last value).
[[nodiscard]] BandEvaluation EvaluateScaleBands(bool queryOk, const std::vector<TMapViewScaleLevel>& rows,
                                                const std::array<std::uint32_t, kScaleBands>& previousScales, int previousLastAvailable);

// The band buttons' hints of the view-change step and what they found.
struct BandTexts {
    std::array<std::string, kScaleBands> hints;
    std::string zoomPanelHint;   // empty: unchanged
    bool anyBand = false;
    bool largerEnc = false;
};
[[nodiscard]] BandTexts ComputeBandTexts(const std::array<bool, kScaleBands>& available, const std::array<bool, kScaleBands>& hasData,
                                         const std::array<std::uint32_t, kScaleBands>& compilationScale, int selectedBand);
// 1 non-official data shown, 2 INT 1, 3 official data of a larger-scale band, 5 no band, else 0.
[[nodiscard]] int ChartUsageModeOf(bool nonOfficialShown, bool int1, bool largerEnc, bool anyBand);

// A data set of the chart legend as the band selection reads it.
struct LegendDataSetInfo {
    bool current = false;
    bool official = true;
    int band = 0;
};

struct ScaleControlState {
    int BandScaleIndex = 16;
    int PreviousBandScaleIndex = 16;
    std::array<bool, kScaleBands> BandAvailable{};
    std::array<bool, kScaleBands> BandHasData{};
    std::array<int, kScaleBands> BandImage{8, 9, 10, 11, 12, 13, 14, 15};
    bool NonOfficialDataShown = false;
    int OverviewScaleIndex = 16;
    std::uint32_t OverviewScaleValue = 0;
    bool OverscaleShown = false;
    bool ZoomPanelHover = false;
    bool ZoomFrameArmed = false;
    int LastPresentationScaleIndex = 16;
    int ChartUsageMode = 0;
    QPoint ChartCentre;                  // centre of the chart box, kept by the view-change step
    int AutoButtonImage = 16;            // 16, or 34: a right click on the chart zooms out
    std::string ScalePanelText;
    std::string ZoomPanelHint;
    std::array<std::string, kScaleBands> BandHints;
};
[[nodiscard]] ScaleControlState& scaleControlState();
void resetScaleControlStateForTesting();

// How the two scale panels look.
enum class ScalePanelLook { BandScale, Neutral, Matching, Overscale };

struct ScaleControlHooks : HookSet<ScaleControlHooks> {
    std::function<bool()> ViewsInitialised;
    std::function<bool(double scale, std::uint32_t selectionScale)> SetMainScale;
    std::function<bool(double scale)> SetOverviewScale;
    std::function<bool(GeoPoint)> SetCenter;
    std::function<bool(QPoint)> CenterOnScreenPoint;
    std::function<void()> SetBestScale;
    std::function<int()> GetScaleIndication;
    std::function<int(GeoPoint)> CompareWithBestScale;
    // The chart cells at the position (null: the view centre), "World" databases included.
    std::function<bool(std::vector<TMapViewScaleLevel>*, const GeoPoint*)> QueryCells;
    std::function<std::vector<LegendDataSetInfo>()> LegendDataSets;
    std::function<void(int number)> ShowChartMessage;    // section "C-Map": 109 main, 110 overview
    std::function<void()> BeginUpdate;
    std::function<void()> EndUpdate;
    std::function<void()> ReportOperatorActivity;
    std::function<void()> ReleaseSelectedLights;
    std::function<void()> ApplyChartPresentation;
    std::function<int()> PresMode;                       // Dialogs "pres_mode"
    std::function<double()> ViewHeightNm;
    std::function<double()> RadarRange;                  // the radar's range scale (RSD), NM                // distance between GeoRect's corners on one meridian
    std::function<void(const QRect&, std::uint32_t colour, bool corners)> DrawZoomFrame;
    std::function<QRect()> ChartBoxRect;
    std::function<QPoint()> LastMousePoint;
    std::function<void()> ResortObjectList;
    std::function<bool(bool headUp)> FollowOwnShip;      // true when the view moved
    std::function<void()> RefreshDisplay;
    std::function<void(int seconds)> SetLookAhead;       // the overview's danger-search parameters
    std::function<void(int item, int seconds)> StoreLookAhead;   // "safe_fwd" and the look-ahead
    std::function<char()> RadarOrientation;
    std::function<void()> ArmSettingsSave;
    std::function<bool()> PositionReceived;
    std::function<void()> HideScrollPanel;
    std::function<void(ScalePanelLook)> ShowScalePanels;  // the text is in scaleControlState().ScalePanelText
    std::function<void()> ShowBandButtons;                // images, enabled, down state and hints
};

class ScaleControl {
public:
    explicit ScaleControl(ScaleControlHooks hooks) : m_hooks(std::move(hooks)) {}
    ScaleControlHooks& hooks() { return m_hooks; }

    void SetChartScale(bool keepBand);
    void SetOverviewScale();
    void UpdateScaleBands();
    void UpdateScalePanel(bool showBandScale);
    // Zoom buttons (button: 0 left, 1 right, 2 middle, others).
    void ZoomIn(int button);
    void ZoomOut(int button);
    void ZoomPanelClick();
    void ZoomPanelMouseMove();
    // Band buttons 0 (Global) .. 7 (Plan).
    void SelectBand(int band);
    void AutoExecute(bool down);
    void AutoRightClick();
    // Scroll panel: direction 0 N, 1 NE, 2 E, 3 SE, 4 S, 5 SW, 6 W, 7 NW; ScrollOff the "AUTO" button.
    void Scroll(int direction);
    void ScrollOff();
    void LookAheadChange(int item);
    // The view-change step's parts: the ladder index of the displayed scale and the scale panel; then (after
    // the legend data) the bands, their hints and the chart-usage mode, which it returns.
    void MapScaleToLadder();
    int RefreshBands(bool int1Presentation);

    // The longitude (whole degrees) the zoom-out to index 19 centres on at 6 deg N.
    [[nodiscard]] static GeoPoint GlobalViewCentre(GeoPoint ownShip);

private:
    template <typename F, typename... A>
    void call(const F& f, A&&... a)
    {
        if (f) f(std::forward<A>(a)...);
    }
    void zoomStep(int delta, int button);

    ScaleControlHooks m_hooks;
};

}  // namespace orveld
