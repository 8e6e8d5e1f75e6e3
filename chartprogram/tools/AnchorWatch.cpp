/*
 * Turns each bow position into a distance in plot pixels, and lets that one number decide the dot,
 * the alerts and the switching off. Mode, range position and anchor live in the shared settings
 * image, while the radius, the last dot and both pictures belong to the object. ModeChangedByUser
 * stores the anchor that the updates measure from, and RangeChanged sets the scale they use.
 * PlotBow2 gathers the trail, from which PlotBow is repaired wherever its dot moves away.
 */
#include "chartprogram/tools/AnchorWatch.h"

#include "chartprogram/startup/SettingsImage.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

namespace orveld {

namespace {

namespace F = SettingsFields;

constexpr int kWarnSource = 1551, kWarnAlert = 551;
constexpr int kAlarmSource = 1283, kAlarmAlert = 283;

void fill(QImage& image, int x, int y, int w, int h, QRgb colour) {
    for (int yy = y; yy < y + h; ++yy)
        for (int xx = x; xx < x + w; ++xx)
            if (image.valid(xx, yy)) image.setPixel(xx, yy, colour);
}

}  // namespace

AnchorWatch::AnchorWatch(AnchorAlertSink* sink) : alerts(sink) {
    PlotBow = QImage(kAnchorPlotSize, kAnchorPlotSize, QImage::Format_RGB32);
    PlotBow.fill(Qt::black);
    PlotBow2 = PlotBow;
    loadPlot(PlotBow);
    loadPlot(PlotBow2);
}

int AnchorWatch::Mode() { return settingsImage().get(F::anchor_mode); }

GeoPoint AnchorWatch::AnchorPosition() {
    const SettingsImage& s = settingsImage();
    return GeoPoint{s.get(F::anchor_E), s.get(F::anchor_N)};
}

// "Anchor.bmp" is the plot's background; a missing or broken picture leaves the plot as it was.
void AnchorWatch::loadPlot(QImage& image) const {
    QImage picture;
    if (!picture.load(QString::fromStdString(os::mapPath("Anchor.bmp").string())) || picture.isNull()) return;
    image = picture.convertToFormat(QImage::Format_RGB32);
}

void AnchorWatch::clearAlerts() {
    if (!alerts) return;
    alerts->ClearAlert(kWarnSource, kWarnAlert);
    alerts->ClearAlert(kAlarmSource, kAlarmAlert);
}

bool AnchorWatch::UpdateAnchorWatch(GeoPoint bow) {
    // The radius divides below, so zero ends the step before anything changes.
    if (radiusNm == 0) return false;
    double d = 0, b = 0;
    (void)RL_InvPosComputation(AnchorPosition(), bow, &d, &b);
    driftMetres = d * 1852.0;
    // Scaled so that the radius is 94 pixels: with a 100 m radius, a bow 50 m off gives r = 47.
    const double r = d * 94.0 / radiusNm;
    lastR = r;
    if (r >= 113) {
        if (!dotHidden) {
            fill(PlotBow, kAnchorPlotCentre + lastDot.x() - 2, kAnchorPlotCentre - lastDot.y() - 2, 5, 5, qRgb(0, 0, 0));
            dotHidden = true;
        }
    } else {
        dotHidden = false;
        // East is r sin b and north is r cos b; north is subtracted from the centre when drawn,
        // since rows grow downwards. r = 50 due east gives (50, 0), which is pixel 165, 115.
        const QPoint dot(static_cast<int>(std::trunc(r * std::sin(b))), static_cast<int>(std::trunc(r * std::cos(b))));
        if (dot != lastDot) {
            fill(PlotBow2, kAnchorPlotCentre + dot.x(), kAnchorPlotCentre - dot.y(), 2, 2, qRgb(255, 255, 0));
            // The old dot's place shows the trail again.
            const int ox = kAnchorPlotCentre + lastDot.x() - 2, oy = kAnchorPlotCentre - lastDot.y() - 2;
            for (int y = oy; y < oy + 5; ++y)
                for (int x = ox; x < ox + 5; ++x)
                    if (PlotBow.valid(x, y) && PlotBow2.valid(x, y)) PlotBow.setPixel(x, y, PlotBow2.pixel(x, y));
            fill(PlotBow, kAnchorPlotCentre + dot.x() - 2, kAnchorPlotCentre - dot.y() - 2, 5, 5, qRgb(255, 0, 0));
            lastDot = dot;
        }
    }
    const int mode = Mode();
    if (r > 93) {
        if (alerts && mode == 2) alerts->RaiseAlert(kWarnSource, kWarnAlert, "Anchor guard warning");
        if (alerts && mode == 3) alerts->RaiseAlert(kAlarmSource, kAlarmAlert, "Anchor guard alarm");
    } else {
        clearAlerts();
    }
    // About 106 radii: with the 10 m radius, View switches off beyond some 1064 m.
    if (r > 10000 && mode == 1) {
        settingsImage().set(F::anchor_mode, 0);
        return true;
    }
    return false;
}

void AnchorWatch::ModeChangedByUser(int position, GeoPoint bow) {
    position = std::clamp(position, 0, 3);
    SettingsImage& s = settingsImage();
    // Read before the new mode is stored, as only a change from 0 may move the anchor; going
    // between View, Warn and Alarm keeps it.
    const int old = Mode();
    const int mode = 3 - position;
    s.set(F::anchor_mode, mode);
    s.set(F::anchor_up, position == 3);
    if (mode == 0) {
        clearAlerts();
        driftMetres = 0;
        Clear();
        s.set(F::anchor_up, true);
    } else if (old == 0) {
        // Turned on from Off: the anchor drops at the bow.
        s.set(F::anchor_E, bow.x);
        s.set(F::anchor_N, bow.y);
    }
    dotHidden = mode == 0;
}

void AnchorWatch::RangeChanged(int position) {
    position = std::clamp(position, 0, 11);
    settingsImage().set(F::anchor_range, position);
    rangeMetres = kAnchorRangeMetres[position];
    radiusNm = rangeMetres / 1852.0;
    loadPlot(PlotBow);
    // Far off the picture: the next dot is sure to differ and be drawn, and restoring the old
    // place touches no pixel.
    lastDot.setX(-999);
}

void AnchorWatch::Clear() {
    loadPlot(PlotBow);
    lastDot.setX(-115);
}

}  // namespace orveld
