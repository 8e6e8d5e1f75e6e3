// ChartLights: the charted lights in the chart box. The view-change step fills the light tables with the
// lights in view (MapView::GetLights); this class tests for every sector light whether the reference point
// lies inside its sector, flashes the lights in their rhythm (one step per 100 ms tick), keeps up to three
// selected lights whose sector limits and visibility circle are drawn, writes the light labels and tells
// the camera controller which light it points at.
//
// The light record is the view's TChartLightEntry: mark1 "in sector", mark2 "drawn" (in a selection
// slot's copies: "copy in use"), rhythmClass the rhythm row (9 and above: no flashing), colourClass
// 1 red, 3 green, 4 white, flashPattern the rhythm mask, sectorLimit1/2 in tenths of a degree (1800/1800
// an all-round light), screenX/Y the light in the chart bitmap, x/y its position.
//
// Thread safety: main thread only. Ownership: the tables are one program-wide record (chartLightTables(),
// reset by resetChartLightTablesForTesting()); a ChartLights reads the main window's state through its
// hooks and draws on the canvas it is given.
//
// Example:
//   ChartLights lights(hooks);
//   lights.UpdateLightSectorVisibility();
//   lights.FlashLights(chartBoxCanvas, chartBitmap);        // tick step 27
//   const std::string label = lights.LightCharacterText(3); // "Fl(3) W 10s"
#pragma once

#include "chartprogram/common/HookSet.h"
#include "chartprogram/chartview/MapViewLights.h"
#include "chartprogram/overlays/OverlayContext.h"
#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>
#include <QtCore/QRect>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QImage;

namespace orveld {

class Canvas;

inline constexpr int kLightRhythmRows = 9;
inline constexpr int kLightsPerSelection = 20;
inline constexpr int kAllRoundSector = 1800;

// Bit b of LightRhythmTable[k][t] is set when the lights of rhythm mask bit b are lit at step t of row k.
[[nodiscard]] const std::vector<std::uint8_t>& LightRhythmRow(int row);
[[nodiscard]] int LightRhythmLength(int row);

struct LightSelectionSlot {
    bool inUse = false;
    std::uint8_t button = 0;          // 0 left, 1 right
    std::int16_t height = 0;          // 0.1 m
    GeoPoint position{};
    QPoint screen;
    std::array<TChartLightEntry, kLightsPerSelection> lights{};
};

struct ChartLightTables {
    std::array<TChartLightEntry, kMaxLightEntries> LightRecords{};
    std::int32_t LightCount = 0;
    std::array<GeoPoint, kMaxLightEntries> LightLabelSlots{};
    std::int32_t LabelCount = 0;
    std::vector<std::string> LightTexts;
    std::array<LightSelectionSlot, 3> SelectedLights{};   // slot 2 the newest
    int CameraLight = -1;
    bool LightBlink = false;                                // set by each flash step
    std::array<int, kLightRhythmRows> PhaseCounters{};      // the 200 ms tick's phase counters
};

[[nodiscard]] ChartLightTables& chartLightTables();
void resetChartLightTablesForTesting();

// The character text of a light record: "Fl(3) W 10s", "Fl(?)", "Mo(A)" ... (empty for unknown codes).
[[nodiscard]] std::string LightCharacterTextOf(const TChartLightEntry& light);
// The in-sector test of a bearing a (tenths of a degree, 0..3599) against the sector start s and end e.
[[nodiscard]] bool BearingInSector(int a, int s, int e);

struct ChartLightsHooks : HookSet<ChartLightsHooks> {
    std::function<bool(int item)> ItemChecked;               // cklChart items 10..13
    std::function<double()> ChartRotation;                   // degrees
    std::function<QRect()> ChartBoxRect;
    std::function<QPoint()> ScreenReferencePoint;            // ChartMousePoint while editing, else own ship
    std::function<GeoPoint()> TestPosition;                  // CursorPos / OwnShipPos / view centre
    std::function<bool(GeoPoint, QPoint*)> GeoToScreen;      // main view
    std::function<bool()> CameraOn;
    std::function<bool()> CameraPresent;
    std::function<int()> CameraTarget;                       // -1 none
    std::function<QPoint()> CameraTargetScreen;
    std::function<void(const std::string&, const std::string&)> SetCameraTexts;
    std::function<int()> BandScaleIndex;
    std::function<bool()> BearingBtnDown;
    std::function<double()> ConnHeight;                      // ShipData conn_height, metres
    std::function<void()> RequestOverlayRedraw;
    // The clean chart picture (ChartBitmap) that erases a flash marker; null: nothing to copy.
    std::function<const QImage*()> ChartBitmap;
    // DirPosComputation: the position at the bearing (radians) and distance (NM) from a position.
    std::function<bool(GeoPoint, double, double, GeoPoint*)> DirPos;
};

class ChartLights final : public ChartLightsAccess {
public:
    explicit ChartLights(ChartLightsHooks hooks) : m_hooks(std::move(hooks)) {}

    ChartLightsHooks& hooks() { return m_hooks; }

    void UpdateLightSectorVisibility() override;
    // One flash step on the chart box's canvas (rectangle ChartBoxRect, offset pan).
    void FlashLights(Canvas& canvas, QPoint pan);
    void DrawLightFlash(Canvas& canvas, bool on, int index, const QRect& rect, int dx, int dy);
    bool PickLight(int button, QPoint point);
    void DrawSectorLeg(Canvas& canvas, int bearing, GeoPoint position, QPoint point, int range, int colourClass, int side);
    void DrawSelectedLights(Canvas& canvas) override;
    int DrawLightLabel(Canvas& canvas, int index, bool onOverlay, int dx, int dy);
    [[nodiscard]] std::string LightChartText(int index) const;
    [[nodiscard]] std::string LightCharacterText(int index) const;
    bool UpdateCameraLight();
    // The selections end when the band's ladder index changes.
    void ReleaseSelections();

    // ChartLightsAccess (the overlay composition and the chart layer).
    [[nodiscard]] int Count() const override;
    void ClearCount() override;
    void ClearBlinkFlag() override;
    [[nodiscard]] bool IsPicked(int light) const override;
    [[nodiscard]] bool HasFlash(int light) const override;
    [[nodiscard]] bool IsAllRound(int light) const override;
    [[nodiscard]] int Category(int light) const override;
    [[nodiscard]] QPoint LabelPoint(int light) const override;
    void DrawLightFlash(Canvas& canvas, int light, QPoint pan, const QRect& box) override;
    int DrawLightLabel(Canvas& canvas, int light, QPoint pan) override;

private:
    [[nodiscard]] bool item(int i) const { return m_hooks.ItemChecked && m_hooks.ItemChecked(i); }
    [[nodiscard]] bool narrowWhiteSector(const TChartLightEntry& l) const;
    [[nodiscard]] bool referenceInBox() const;

    ChartLightsHooks m_hooks;
};

}  // namespace orveld
