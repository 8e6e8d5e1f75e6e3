// AnchorWatch: the docking panel's anchor-watch face without its window. With the anchor dropped at the bow
// it shows how far the bow has moved from the anchor (iDrift), plots the bow around the anchor (PlotBow, a
// 231 x 231 picture with the watch circle 94 pixels from its centre, and PlotBow2, the trail layer) and, in
// Warn and Alarm mode, raises the anchor-guard warning (551) or alarm (283) while the bow lies outside the
// circle.
//
// The watch's persistent state is the settings': anchor_mode (0 Off, 1 View, 2 Warn, 3 Alarm), anchor_range
// (the range slider's position 0..11), anchor_E / anchor_N (engine units) and anchor_up.
//
// Thread safety: main thread only.
//
// Example:
//   AnchorWatch watch(&alerts);
//   watch.ModeChangedByUser(2, bow);   // Warn: the anchor drops at the bow
//   watch.UpdateAnchorWatch(bow);      // each own-ship drawing
#pragma once

#include "platform/geodesy/GeoPoint.h"

#include <QtCore/QPoint>
#include <QtGui/QImage>

#include <string>

namespace orveld {

// Watch radius in metres by the range slider's position (0 top: 1000 m; 11 bottom: 10 m).
inline constexpr int kAnchorRangeMetres[12] = {1000, 750, 500, 300, 200, 150, 100, 75, 50, 30, 20, 10};
inline constexpr int kAnchorPlotSize = 231;
inline constexpr int kAnchorPlotCentre = 115;

class AnchorAlertSink {
public:
    virtual ~AnchorAlertSink() = default;
    virtual void RaiseAlert(int sourceId, int alertId, const std::string& text) = 0;
    virtual void ClearAlert(int sourceId, int alertId) = 0;
};

class AnchorWatch {
public:
    explicit AnchorWatch(AnchorAlertSink* alerts = nullptr);

    // One step at the bow position; true when the watch switched itself off (View, bow far away).
    bool UpdateAnchorWatch(GeoPoint bow);
    // The mode slider moved by the operator (position 0 Alarm, 1 Warn, 2 View, 3 Off).
    void ModeChangedByUser(int position, GeoPoint bow);
    void RangeChanged(int position);
    void Clear();

    [[nodiscard]] static int Mode();
    [[nodiscard]] static GeoPoint AnchorPosition();

    AnchorAlertSink* alerts = nullptr;
    double radiusNm = 10.0 / 1852.0;
    QPoint lastDot{-115, 0};
    bool dotHidden = false;
    bool moving = false;          // the anchor is being dragged on the chart
    double driftMetres = 0;       // iDrift
    int rangeMetres = 10;         // iRange
    double lastR = 0;             // the last plot distance (pixels)
    QImage PlotBow;
    QImage PlotBow2;

private:
    void loadPlot(QImage& image) const;
    void clearAlerts();
};

}  // namespace orveld
