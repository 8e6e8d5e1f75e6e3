// RadarManager3::RenderImage: the stored sweeps to an echo intensity image in the projection of the chart
// picture, and its composition with the echo colours into that picture.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>

#include <QtGui/QPainter>

#include "chartprogram/chartview/MapView.h"
#include "chartprogram/targets/RadarDrawThread.h"
#include "chartprogram/targets/RadarManager3.h"
#include "chartprogram/targets/RadarRaster.h"
#include "chartprogram/targets/detail/ViewHooks.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Clock.h"
#include "platform/radar/RadarLibrary.h"

namespace orveld::targets {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A radar picture older than 15 seconds is not shown.
constexpr double kStaleDays = 0.000173611;
// Bearings of the coverage corners (225 and 45 degrees) and their distance in ranges.
constexpr double kCoverageSouthWest = 3.92699;
constexpr double kCoverageNorthEast = 0.785398;
constexpr double kCoverageRanges = 2.5;
constexpr double kWidthFactor = 3.0;
constexpr int kMinScalePixels = 10;
constexpr int kMaxScalePixels = 50000;
constexpr double kDefaultRangeSamples = 496.0;

inline std::int32_t toInt(double v) { return truncateToInt32(v); }

// Clips the segment a-b to the rectangle (Liang-Barsky); false when nothing of it lies inside.
bool clipSegment(double& ax, double& ay, double& bx, double& by, double left, double bottom, double right, double top)
{
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {ax - left, right - ax, ay - bottom, top - ay};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0) t0 = std::max(t0, t);
        else t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    const double nax = ax + t0 * dx, nay = ay + t0 * dy;
    bx = ax + t1 * dx;
    by = ay + t1 * dy;
    ax = nax;
    ay = nay;
    return true;
}

}  // namespace

void SaturationFilter(std::uint8_t* image, int width, int height)
{
    if (!image || width < 3 || height < 4) return;
    const std::int64_t w = width;
    const std::int64_t first = w + 1;
    const std::int64_t last = (static_cast<std::int64_t>(height) - 2) * w - 2;
    const auto sat = [image](std::int64_t i) { return image[i] == 255 ? 1 : 0; };
    const auto direct = [&](std::int64_t k) {
        if (k < first || k > last) return;
        const int n = sat(k - w - 1) + sat(k - w) + sat(k - w + 1) + sat(k - 1) + sat(k) + sat(k + 1) + sat(k + w - 1) +
                      sat(k + w) + sat(k + w + 1);
        if (n > 4) image[k] = 255;
    };
    std::vector<int> column(static_cast<std::size_t>(width));
    for (std::int64_t row = 1; row * w <= last; ++row) {
        const std::int64_t base = row * w;
        // The first and last pixel of a row reach into the neighbouring rows' ends (the image is one index
        // range): they are tested one by one, in their place in the order.
        direct(base);
        const std::uint8_t* band = image + base - w;
        const bool any = std::memchr(band, 255, static_cast<std::size_t>(3 * w)) != nullptr;
        if (any) {
            for (int x = 0; x < width; ++x)
                column[static_cast<std::size_t>(x)] = sat(base - w + x) + sat(base + x) + sat(base + w + x);
            for (int x = 1; x < width - 1; ++x) {
                const std::int64_t k = base + x;
                if (k < first || k > last) continue;
                const int n = column[static_cast<std::size_t>(x - 1)] + column[static_cast<std::size_t>(x)] +
                              column[static_cast<std::size_t>(x + 1)];
                if (n > 4 && image[k] != 255) {
                    image[k] = 255;
                    ++column[static_cast<std::size_t>(x)];
                }
            }
        }
        direct(base + w - 1);
    }
}

void MarkChartAboveRadar(const QImage& underRadar, QImage& finishedChart)
{
    if (underRadar.size() != finishedChart.size() || underRadar.isNull()) return;
    for (int y = 0; y < finishedChart.height(); ++y) {
        const auto* under = reinterpret_cast<const QRgb*>(underRadar.constScanLine(y));
        auto* finished = reinterpret_cast<QRgb*>(finishedChart.scanLine(y));
        for (int x = 0; x < finishedChart.width(); ++x) {
            const std::uint32_t f = finished[x];
            finished[x] = ((f ^ under[x]) & 0x00FFFFFFu) != 0 ? (f & 0x00FFFFFFu) : (f | 0xFF000000u);
        }
    }
}

void ComposeRadarPicture(const QImage& markedChart, const std::uint8_t* intensity, const std::array<const BlendTable*, 3>& tables,
                         float opacity, std::uint8_t highThreshold, std::uint32_t compositionColour, QImage& radarPicture)
{
    const int w = radarPicture.width();
    const int h = radarPicture.height();
    if (markedChart.size() != radarPicture.size()) return;
    // At full opacity the levels from the high threshold on are the pure composition colour: folded into a copy
    // of the tables, so that every pixel takes the same three lookups.
    const std::uint8_t* r = tables[0]->data();
    const std::uint8_t* g = tables[1]->data();
    const std::uint8_t* b = tables[2]->data();
    thread_local std::vector<std::uint8_t> folded;
    if (opacity >= 1.0f) {
        folded.resize(3 * 65536);
        const std::uint8_t pure[3] = {static_cast<std::uint8_t>(compositionColour & 0xFF), static_cast<std::uint8_t>((compositionColour >> 8) & 0xFF),
                                      static_cast<std::uint8_t>((compositionColour >> 16) & 0xFF)};
        for (int ch = 0; ch < 3; ++ch) {
            std::uint8_t* t = folded.data() + ch * 65536;
            std::memcpy(t, tables[static_cast<std::size_t>(ch)]->data(), 65536);
            for (int c = 0; c < 256; ++c) std::memset(t + c * 256 + highThreshold, pure[ch], static_cast<std::size_t>(256 - highThreshold));
        }
        r = folded.data();
        g = folded.data() + 65536;
        b = folded.data() + 2 * 65536;
    }
    for (int y = 0; y < h; ++y) {
        const auto* chart = reinterpret_cast<const QRgb*>(markedChart.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(radarPicture.scanLine(y));
        const std::uint8_t* level = intensity + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int x = 0; x < w; ++x) {
            const std::uint32_t f = chart[x];
            const std::uint32_t v = level[x];
            const std::uint32_t blended = 0xFF000000u | (static_cast<std::uint32_t>(r[((f >> 8) & 0xFF00u) | v]) << 16) |
                                          (static_cast<std::uint32_t>(g[(f & 0xFF00u) | v]) << 8) |
                                          static_cast<std::uint32_t>(b[((f << 8) & 0xFF00u) | v]);
            // A pixel of the chart drawn above the radar layer (marked) stays as it is.
            out[x] = (f >> 24) != 0 ? blended : (f | 0xFF000000u);
        }
    }
}

bool RadarManager3::RenderImage(QImage& picture)
{
    const std::uint32_t start = os::clock().tickCountMs();
    if (geodesicCount != 0) previousGeodesicCount = geodesicCount;
    geodesicCount = 0;
    abortRender = false;
    MapView* view = m_view.load();
    if (!view) return false;
    // The picture's state: the caller holds the view's radar lock, under which the view exchanges its picture.
    const detail::ViewSnapshot snap = detail::SnapshotView(*view);
    if (!snap.hasProjection || !capturesComplete) return false;
    if (slowFirstDraw) {
        // The chart goes out without radar first; the next pass draws the radar.
        slowFirstDraw = false;
        if (RadarDrawThread* t = m_drawThreadSeen.load()) t->Wake();
        return false;
    }
    if (stopped || radarCount != 1) return false;
    {
        std::lock_guard echo(m_echoLock);
        *m_renderCopy = *m_echoes;
    }
    bool done = false;
    {
        std::lock_guard lock(imageLock);
        done = renderLocked(picture, snap);
    }
    // A render that gave up still took its time; an aborted one says nothing about the next.
    if (!abortRender) lastRenderMs = os::clock().tickCountMs() - start;
    abortRender = false;
    return done;
}

bool RadarManager3::renderLocked(QImage& target, const detail::ViewSnapshot& snap)
{
    const int w = snap.client.width();
    const int h = snap.client.height();
    // A window without area, or one resized since the pictures were made: the next capture remakes them.
    if (w <= 0 || h <= 0 || w != m_width || h != m_height || m_radarPicture.isNull()) return false;
    if (target.isNull() || target.width() != w || target.height() != h) return false;
    std::fill(m_intensity.begin(), m_intensity.end(), std::uint8_t{0});
    const double now = os::toDateValue(os::clock().nowUtc());
    if (now - m_lastTurnTime.load() > kStaleDays) return false;

    GeoPoint radar = RadarPosition();
    if (radar.x == 0 && radar.y == 0) radar = snap.ownShipKnown ? snap.ownShip : snap.centre;

    chartengine::GeoProjection projection;
    if (projection.SetInit({snap.picture.scale, snap.picture.centreLon, snap.picture.centreLat, 2000, 2000, snap.picture.ppmX,
                            snap.picture.ppmY}) != com::S_OK)
        return false;
    chartengine::GeoViewport viewport;
    viewport.SetRotation(snap.rotationDeg);
    const auto device = [&](GeoPoint g) { return viewport.PlaneToDevice(projection.GeoToPlane(g)); };
    const auto geoOf = [&](double x, double y) { return projection.PlaneToGeo(viewport.DeviceToPlane({x, y})); };
    const int cx = (w + 1) / 2;
    const int cy = h / 2;

    // Coverage: the radar's reach against the visible area.
    {
        GeoPoint sw = radar, ne = radar;
        (void)DirPosComputation(radar, &sw, kCoverageSouthWest, kCoverageRanges * currentRange);
        (void)DirPosComputation(radar, &ne, kCoverageNorthEast, kCoverageRanges * currentRange);
        const GeoRect coverage{sw.x, sw.y, ne.x, ne.y};
        const auto visible = projection.PlaneRectToGeo(viewport.DeviceRectToPlane({-static_cast<double>(cx), -static_cast<double>(cy),
                                                                                   static_cast<double>(cx), static_cast<double>(cy)}));
        if (visible && !cross__GeoRect_GeoRect(coverage, *visible)) return false;
    }

    // View rotation.
    const double rho = viewport.GetRotationRadians();
    const double rhoDeg = rad2deg(rho);
    const int r = static_cast<int>(std::floor(rho * kSweepSteps / kTwoPi));

    // Pixel scales around the radar (pixels per NM).
    const chartengine::PlanePoint P = device(radar);
    GeoPoint rangePoint = radar;
    (void)DirPosComputation(radar, &rangePoint, 0.0, currentRange);
    const chartengine::PlanePoint R = device(rangePoint);
    const double K = std::clamp(std::abs(P.y - R.y), static_cast<double>(kMinScalePixels), static_cast<double>(kMaxScalePixels));
    const auto distanceTo = [&](double x, double y) -> std::optional<double> {
        const auto g = geoOf(x, y);
        if (!g) return std::nullopt;
        double d = 0;
        (void)InvPosComputation(radar, *g, &d, nullptr);
        if (!(d > 0) || !std::isfinite(d)) return std::nullopt;
        return d;
    };
    const auto dx = distanceTo(P.x + K, P.y);
    if (!dx) return false;
    const double sx = K / *dx;
    double syUp = sx, syDown = sx;
    if (!(std::abs(rhoDeg) >= 10.0 && std::abs(rhoDeg) <= 350.0)) {
        const auto du = distanceTo(P.x, P.y + K);
        const auto dd = distanceTo(P.x, P.y - K);
        if (!du || !dd) return false;
        syUp = K / *du;
        syDown = K / *dd;
    }
    m_scales = {sx, syUp, syDown};

    // Clip rectangle, arc factor.
    const TPoint clipLow{-cx, -cy};
    const TPoint clipHigh{cx, cy};
    const double arc = sx * kTwoPi / kSweepSteps;
    const std::size_t imageSize = m_intensity.size();
    std::uint8_t* intensity = m_intensity.data();
    const double diagonal = std::hypot(static_cast<double>(w), static_cast<double>(h));

    const std::uint8_t low = m_lowThreshold;
    const bool geodesicAllowed = previousGeodesicCount < m_adjustments.max_gp_echoes_count;
    double referenceDistance = 0;
    bool firstSlot = true;

    for (int k = 0; k < kEchoSlots; ++k) {
        if (abortRender) return false;
        const EchoSlot& slot = (*m_renderCopy)[static_cast<std::size_t>(k)];
        // A slot never filled has nothing to draw and tells nothing of the sweep layout.
        if (slot.sampleCount == 0) continue;
        const int count = std::min<int>(slot.sampleCount, kSlotSamples);
        const bool layoutChanged =
            slot.rangeCode != lastRangeCode || count != lastSampleCount || slot.rangeSamples != m_lastRangeSamples;
        if (layoutChanged) {
            if (const auto range = radar::RangeForCode(slot.rangeCode, count)) currentRange = *range;
            sampleLength = currentRange / (slot.rangeSamples > 0 ? slot.rangeSamples : kDefaultRangeSamples);
            halfCell = sampleLength / 2.0;
        }
        if (rebuildDistances.exchange(false) || layoutChanged || m_distances.size() != static_cast<std::size_t>(count)) {
            m_distances.resize(static_cast<std::size_t>(count));
            for (int j = 0; j < count; ++j)
                m_distances[static_cast<std::size_t>(j)] = std::max(0.0, j * sampleLength + m_rangeCorrectionNm - halfCell);
            // Sweeps drawn before with another layout are dropped.
            std::fill(m_intensity.begin(), m_intensity.end(), std::uint8_t{0});
            lastRangeCode = slot.rangeCode;
            lastSampleCount = static_cast<std::uint16_t>(count);
            m_lastRangeSamples = slot.rangeSamples;
        }
        if (firstSlot) {
            firstSlot = false;
            int index = 0;
            if (m_adjustments.const_width_threshold == -1) index = slot.rangeSamples;
            else index = static_cast<int>(std::floor(count * m_adjustments.const_width_threshold * 0.01));
            // The reference sample lies within the sweep (range samples may exceed the sample count).
            index = std::clamp(index, 0, count - 1);
            referenceDistance = m_distances[static_cast<std::size_t>(index)];
            m_baseWidth = std::max(1, static_cast<int>(std::ceil(referenceDistance * kWidthFactor * arc)));
        }

        // Direction on the screen and on the earth.
        int index = slot.angle + slot.angleOffset + m_headingCorrectionSteps - r;
        index = ((index % kSweepSteps) + kSweepSteps) % kSweepSteps;
        double theta = (slot.angle + slot.angleOffset) * kTwoPi / kSweepSteps + m_headingCorrectionRad;
        theta = std::fmod(theta, kTwoPi);
        if (theta < 0) theta += kTwoPi;
        double beta = std::fmod(rad2deg(theta) - rhoDeg, 360.0);
        if (beta < 0) beta += 360.0;
        if (beta >= 360.0) beta -= 360.0;
        const double sy = (beta > 90.0 && beta < 270.0) ? syDown : syUp;
        const double s = m_sin[static_cast<std::size_t>(index)];
        const double c = m_cos[static_cast<std::size_t>(index)];

        const auto drawSegment = [&](double X, double L, std::uint8_t level, bool geodesic) {
            double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            bool placed = false;
            if (geodesic && geodesicAllowed) {
                GeoPoint g0, g1;
                if (DirPosComputation(radar, &g0, theta, X) == 0 && DirPosComputation(radar, &g1, theta, X + L) == 0) {
                    const auto d0 = device(g0);
                    const auto d1 = device(g1);
                    x0 = d0.x, y0 = d0.y, x1 = d1.x, y1 = d1.y;
                    placed = true;
                }
            }
            if (!placed) {
                x0 = P.x + X * s * sx;
                y0 = P.y + X * c * sy;
                x1 = P.x + (X + L) * s * sx;
                y1 = P.y + (X + L) * c * sy;
            }
            TPoint p0{toInt(x0), toInt(y0)};
            TPoint p1{toInt(x1), toInt(y1)};
            const int cls = ClassifySegmentInRect(p0, p1, clipLow, clipHigh);
            if (cls == 0) return;
            if (cls == 2) {
                const std::int64_t col = static_cast<std::int64_t>(p0.x) + cx;
                const std::int64_t row = static_cast<std::int64_t>(cy) - p0.y;
                if (col >= 0 && col < w && row >= 0 && row < h) {
                    std::uint8_t& px = intensity[static_cast<std::size_t>(row * w + col)];
                    if (px < level) px = level;
                }
                return;
            }
            int width = (X + L > referenceDistance) ? std::max(1, static_cast<int>(std::ceil(kWidthFactor * (X + L) * arc))) : m_baseWidth;
            // A line wider than the picture, or running far beyond it, only costs time: it is held to the picture
            // (and a margin of its width), which changes no pixel inside it.
            width = std::min(width, static_cast<int>(diagonal) + 1);
            double ax = p0.x, ay = p0.y, bx = p1.x, by = p1.y;
            const double margin = width + 2.0;
            if (!clipSegment(ax, ay, bx, by, -cx - margin, -cy - margin, cx + margin, cy + margin)) return;
            DrawThickLine(toInt(ax) + cx, cy - toInt(ay), toInt(bx) + cx, cy - toInt(by), level, intensity, imageSize, w, width);
        };

        // Samples above the threshold as segments of one cell; a run of equal levels is one segment.
        bool open = false;
        double openStart = 0, openLength = 0;
        int openEnd = -2;
        std::uint8_t openLevel = 0;
        bool openGeodesic = false;
        for (int j = 0; j < count; ++j) {
            if (abortRender) return false;
            const std::uint8_t v = slot.samples[static_cast<std::size_t>(j)];
            if (v <= low) continue;
            const double X = m_distances[static_cast<std::size_t>(j)];
            if (X < 0) continue;
            if (open && j == openEnd + 1 && v == openLevel) {
                openLength = X + sampleLength - openStart;
                openEnd = j;
                continue;
            }
            if (open) drawSegment(openStart, openLength, openLevel, openGeodesic);
            open = true;
            openStart = X;
            openLength = sampleLength;
            openEnd = j;
            openLevel = v;
            openGeodesic = X > m_adjustments.gp_threshold_nm;
            if (openGeodesic) ++geodesicCount;
        }
        if (open) drawSegment(openStart, openLength, openLevel, openGeodesic);
    }
    if (abortRender) return false;

    // Strong echoes close ranks, then the picture is composed.
    SaturationFilter(intensity, w, h);
    const std::array<const BlendTable*, 3> tables{m_blend[0].get(), m_blend[1].get(), m_blend[2].get()};
    if (target.format() == QImage::Format_RGB32 || target.format() == QImage::Format_ARGB32 ||
        target.format() == QImage::Format_ARGB32_Premultiplied) {
        // The radar picture is the chart picture itself: composed in place of a copy.
        ComposeRadarPicture(m_finishedChart, intensity, tables, m_opacityCopy, m_highThreshold, m_compositionColour, target);
    } else {
        ComposeRadarPicture(m_finishedChart, intensity, tables, m_opacityCopy, m_highThreshold, m_compositionColour, m_radarPicture);
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, m_radarPicture);
    }
    return true;
}

}  // namespace orveld::targets
