// MapView: viewing state, its limits, and the transforms between window and geographic positions.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "platform/geodesy/Geodesy.h"

namespace orveld {

using chartengine::GeoRect;
using chartengine::PlanePoint;
using chartengine::PlaneRect;

namespace {
constexpr std::int32_t kLimit81 = static_cast<std::int32_t>(81.0 * 1073741824.0 / 90.0 + 0.5);
// The keep-inside-world search ends after this many steps (each moves the centre by the excess).
constexpr int kKeepInsideSteps = 64;
constexpr std::uint32_t kProbeScales[] = {10000, 50000, 300000, 500000, 3000000, 40000000};

std::int32_t toPixel(double v)
{
    const double r = std::round(v);
    return static_cast<std::int32_t>(std::clamp(r, -1073741824.0, 1073741823.0));
}
}  // namespace

bool MapView::clientRect(WinRect* out) const
{
    if (!window) return false;
    const QSize s = window->ClientSize();
    *out = {0, 0, s.width(), s.height()};
    return true;
}

bool MapView::setToState(chartengine::GeoProjection& p) const
{
    return p.SetInit(static_cast<const chartengine::TGeoProjectionInit&>(*this)) == com::S_OK;
}

void MapView::CentredClientRect(const WinRect& client, WinRect* device, QPoint* half)
{
    const std::int32_t w = (client.right - client.left + 1) / 2;
    const std::int32_t h = (client.bottom - client.top) / 2;
    if (device) *device = {client.left - w, h - client.bottom, client.right - w, h - client.top};
    if (half) *half = QPoint(w, h);
}

com::HRESULT MapView::ScreenToGeo(std::int32_t x, std::int32_t y, std::int32_t* latitude, std::int32_t* longitude) const
{
    if (!latitude || !longitude) return com::E_POINTER;
    if (!canvasProjection) return com::E_NOINTERFACE;
    if (!window) return com::S_FALSE;
    const QSize s = window->ClientSize();
    PlanePoint p{static_cast<double>(x - (s.width() >> 1)), static_cast<double>((s.height() >> 1) - y)};
    std::lock_guard canvas(canvasLock);
    if (canvasViewport) p = canvasViewport->DeviceToPlane(p);
    const auto geo = canvasProjection->PlaneToGeo(p);
    if (!geo) return com::E_FAIL;
    *latitude = geo->y;
    *longitude = geo->x;
    return com::S_OK;
}

bool MapView::ScreenToGeoPoint(QPoint point, GeoPoint* out) const
{
    if (!out) return false;
    std::int32_t lat = 0, lon = 0;
    if (ScreenToGeo(point.x(), point.y(), &lat, &lon) != com::S_OK) return false;
    *out = {lon, lat};
    return true;
}

com::HRESULT MapView::GeoToScreen(std::int32_t latitude, std::int32_t longitude, std::int32_t* x, std::int32_t* y) const
{
    if (!x || !y) return com::E_POINTER;
    *x = 0;
    *y = 0;
    if (!canvasProjection) return com::E_NOINTERFACE;
    if (!window) return com::S_FALSE;
    const QSize s = window->ClientSize();
    std::lock_guard canvas(canvasLock);
    if (!canvasProjection->IsValid()) return com::E_FAIL;
    PlanePoint p = canvasProjection->GeoToPlane({longitude, latitude});
    if (canvasViewport) p = canvasViewport->PlaneToDevice(p);
    *x = toPixel(p.x + (s.width() >> 1));
    *y = toPixel((s.height() >> 1) - p.y);
    return com::S_OK;
}

bool MapView::GeoToScreenPoint(GeoPoint point, QPoint* out) const
{
    if (!out) return false;
    std::int32_t x = 0, y = 0;
    if (GeoToScreen(point.y, point.x, &x, &y) != com::S_OK) return false;
    *out = QPoint(x, y);
    return true;
}

ScreenTransform MapView::GetScreenTransform() const
{
    ScreenTransform t;
    if (!canvasProjection || !window) return t;
    t.size = window->ClientSize();
    std::lock_guard canvas(canvasLock);
    t.projection = *canvasProjection;
    t.hasViewport = static_cast<bool>(canvasViewport);
    if (canvasViewport) t.viewport = *canvasViewport;
    t.valid = t.projection.IsValid();
    return t;
}

com::HRESULT MapView::GeoToScreenDegrees(double latitude, double longitude, std::int32_t* x, std::int32_t* y) const
{
    return GeoToScreen(deg2nrm(latitude), deg2nrm(longitude), x, y);
}

bool MapView::ScreenRectToGeo(const WinRect& rect, GeoRect* out) const
{
    if (!out || !canvasProjection || !canvasViewport || !window) return false;
    const QSize s = window->ClientSize();
    const double hw = s.width() >> 1, hh = s.height() >> 1;
    const PlaneRect device{std::min(rect.left - hw, rect.right - hw), std::min(hh - rect.top, hh - rect.bottom),
                           std::max(rect.left - hw, rect.right - hw), std::max(hh - rect.top, hh - rect.bottom)};
    std::lock_guard canvas(canvasLock);
    const auto geo = canvasProjection->PlaneRectToGeo(canvasViewport->DeviceRectToPlane(device));
    if (!geo) return false;
    *out = *geo;
    return true;
}

com::HRESULT MapView::SetViewState(double newScale, std::int32_t lon, std::int32_t lat, double newRotation, std::uint32_t newDataScale)
{
    // Infinity or NaN would reach the integer scale and the pictures' state.
    if (!std::isfinite(newRotation) || std::isnan(newScale) || (std::isinf(newScale) && newScale < 0)) return com::E_INVALIDARG;
    if (newScale == 0.0) {
        newScale = GetChartScaleAt(nullptr);
    } else if (newScale == DBL_MAX || std::isinf(newScale)) {
        const GeoPoint centre{centreLon, centreLat};
        const std::uint32_t best = FindBestScaleAt(&centre, false);
        // No chart at the centre: the scale stays (it would otherwise fall to the smallest scale).
        newScale = best != 0 ? best : scaleValue;
    }
    newScale = std::clamp(newScale, 1.0, static_cast<double>(kViewMaxScale));
    const auto integerScale = static_cast<std::uint32_t>(std::floor(newScale));
    if (newRotation < 0) newRotation += 360.0;
    if (newDataScale != 0) newDataScale = std::clamp<std::uint32_t>(newDataScale, 1, kViewMaxScale);
    if (newScale > static_cast<double>(kDataScaleCap)) newDataScale = kDataScaleCap;
    if (newDataScale > kDataScaleCap) newDataScale = kDataScaleCap;
    if (newDataScale == dataScale && newRotation == rotation && lon == centreLon && lat == centreLat && integerScale == scale)
        return com::S_OK;
    BeginUpdate();
    {
        // The drawing thread copies the state under pictureLock at the start of each pass.
        const auto lock = LockPicture();
        scaleValue = newScale;
        scale = integerScale;
        rotation = newRotation;
        dataScale = newDataScale;
        centreLon = lon;
        centreLat = lat;
    }
    ownShipBearing = 0.0;
    if (viewId == 27 && ownShipValid) {
        double bearing = 0;
        if (InvPosComputation({centreLon, centreLat}, ownShipPosition, nullptr, &bearing) == 0) ownShipBearing = rad2deg(bearing);
    }
    ApplyViewLimits(false);
    EndUpdate(false);
    return com::S_OK;
}

void MapView::GetViewState(double* outScale, std::int32_t* lon, std::int32_t* lat, double* outRotation,
                           std::uint32_t* outDataScale) const
{
    if (outScale) *outScale = scaleValue;
    if (lon) *lon = centreLon;
    if (lat) *lat = centreLat;
    if (outRotation) *outRotation = rotation;
    if (outDataScale) *outDataScale = dataScale;
}

bool MapView::SetCenter(const GeoPoint* point)
{
    if (!Usable() || !point || (point->x == centreLon && point->y == centreLat)) return false;
    return SetViewState(scaleValue, point->x, point->y, rotation, dataScale) == com::S_OK;
}

bool MapView::CenterOnScreenPoint(QPoint point)
{
    GeoPoint p;
    if (!ScreenToGeoPoint(point, &p)) return false;
    return SetCenter(&p);
}

bool MapView::SetScale(double newScale, std::uint32_t newDataScale)
{
    if (!Usable()) return false;
    return SetViewState(newScale, centreLon, centreLat, rotation, newDataScale) == com::S_OK;
}

double MapView::GetScale() const { return Usable() ? scaleValue : 0.0; }

bool MapView::SetRotation(double degrees)
{
    if (!Usable() || !(degrees >= -360.0 && degrees < 360.0)) return false;
    return SetViewState(scaleValue, centreLon, centreLat, degrees, dataScale) == com::S_OK;
}

bool MapView::GetVisibleGeoRect(GeoRect* out) const
{
    if (!out || !window || !projection || !viewport) return false;
    const QSize s = window->ClientSize();
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    GetUncoveredMargins(&left, &top, &right, &bottom);
    const double hw = s.width() / 2, hh = s.height() / 2;
    const PlaneRect device{-hw + left, -hh + bottom, hw - right, hh - top};
    // Worked out in a projection and viewport of its own with the state taken under pictureLock: the drawing
    // thread asks too (is the own ship in view) while the main thread sets the view's scratch projection and
    // moves the view.
    chartengine::GeoProjection p;
    chartengine::GeoViewport v;
    chartengine::TGeoProjectionInit state;
    double angle = 0;
    {
        const auto lock = LockPicture();
        state = *this;
        angle = rotation;
    }
    if (p.SetInit(state) != com::S_OK) return false;
    v.SetRotation(angle);
    const auto geo = p.PlaneRectToGeo(v.DeviceRectToPlane(device));
    if (!geo) return false;
    *out = *geo;
    return true;
}

bool MapView::IsGeoPointVisible(GeoPoint point) const
{
    GeoRect r;
    return GetVisibleGeoRect(&r) && r.contains(point);
}

void MapView::applyLimitsTo(chartengine::TGeoProjectionInit& state)
{
    if (maxLatitude != 0) state.centreLat = std::clamp(state.centreLat, -maxLatitude, maxLatitude);
    if (state.scale < minScale) state.scale = minScale;
    else if (state.scale > maxScale) state.scale = maxScale;

    WinRect client;
    const bool haveWindow = clientRect(&client);
    if (keepInsideWorld && projection && haveWindow) {
        WinRect device;
        CentredClientRect(client, &device, nullptr);
        const PlaneRect plane{static_cast<double>(device.left), static_cast<double>(device.top),
                              static_cast<double>(device.right), static_cast<double>(device.bottom)};
        chartengine::TGeoProjectionInit work = state;
        for (int step = 0; step < kKeepInsideSteps && std::abs(static_cast<std::int64_t>(work.centreLat)) <= kLimit81; ++step) {
            GeoRect visible = GeoRect::whole();
            if (projection->SetInit(work) == com::S_OK)
                if (const auto r = projection->PlaneRectToGeo(plane)) visible = *r;
            if (work.centreLat >= 0 && visible.lat2 > kLimit81) {
                work.centreLat -= visible.lat2 - kLimit81;
                if (work.centreLat <= 0) {
                    state.centreLat = work.centreLat;
                    break;
                }
            } else if (visible.lat1 < -kLimit81) {
                work.centreLat += -kLimit81 - visible.lat1;
                if (work.centreLat >= 0) {
                    state.centreLat = work.centreLat;
                    break;
                }
            } else {
                state.centreLat = work.centreLat;
                break;
            }
        }
    }
    if (state.scale > 10000000 && haveWindow && state.ppmX > 0) {
        const double m = std::min(client.right - client.left, client.bottom - client.top) / state.ppmX;
        const double lat = nrm2rad(state.centreLat);
        if (m > 0 && state.scale * m > std::cos(lat) * kEquatorLengthM) {
            state.scale = static_cast<std::uint32_t>(std::min(std::floor(kEquatorLengthM / m), static_cast<double>(maxScale)));
            state.centreLat = 0;
        }
    }
}

void MapView::ApplyViewLimits(bool push)
{
    {
        const auto lock = LockPicture();
        applyLimitsTo(*this);
        scaleValue = scale;
    }
    if (!push || !canvasProjection) return;
    // The state takes the canvas's reading of it: written under pictureLock, as the drawing thread reads it there.
    const auto lock = LockPicture();
    std::lock_guard canvas(canvasLock);
    if (canvasProjection->SetInit(*this) == com::S_OK)
        static_cast<chartengine::TGeoProjectionInit&>(*this) = canvasProjection->GetInit();
    if (canvasViewport) canvasViewport->SetRotation(rotation);
}

com::HRESULT MapView::ZoomToGeoRect(double lat1, double lon1, double lat2, double lon2, bool fit)
{
    if (!window || !projection) return com::OLE_E_BLANK;
    if (!std::isfinite(lat1) || !std::isfinite(lon1) || !std::isfinite(lat2) || !std::isfinite(lon2)) return com::E_INVALIDARG;
    WinRect client;
    (void)clientRect(&client);
    const std::int32_t width = client.right - client.left, height = client.bottom - client.top;
    if (width == 0 || height == 0) return com::S_OK;
    const GeoPoint a{deg2nrm(lon1), deg2nrm(lat1)};
    const GeoPoint b{deg2nrm(lon2), deg2nrm(lat2)};
    WinRect device;
    CentredClientRect(client, &device, nullptr);

    if (a == b) {
        if (setToState(*projection)) {
            const PlanePoint p = projection->GeoToPlane(a);
            if (p.x >= device.left && p.x <= device.right && p.y >= device.top && p.y <= device.bottom) return com::S_OK;
        }
        BeginUpdate();
        GeoPoint centre = a;
        (void)CentreInUncoveredArea(a, &centre);
        {
            // The drawing thread copies the state under pictureLock at the start of each pass.
            const auto lock = LockPicture();
            centreLon = centre.x;
            centreLat = centre.y;
        }
        ApplyViewLimits(false);
        EndUpdate(false);
        return com::S_OK;
    }

    BeginUpdate();
    const GeoRect rect{a.x, a.y, b.x, b.y};
    const GeoPoint middle{static_cast<std::int32_t>(rect.lon1 + (static_cast<std::int64_t>(rect.lon2) - rect.lon1) / 2),
                          static_cast<std::int32_t>((static_cast<std::int64_t>(rect.lat1) + rect.lat2) / 2)};
    if (fit) {
        const chartengine::TGeoProjectionInit saved = projection->GetInit();
        const bool savedValid = projection->IsValid();
        double planeWidth = 0, planeHeight = 0;
        std::uint32_t probe = 0;
        for (std::size_t i = 0; i < std::size(kProbeScales); ++i) {
            probe = kProbeScales[i];
            chartengine::TGeoProjectionInit init = *this;
            init.scale = probe;
            init.centreLon = middle.x;
            init.centreLat = middle.y;
            const bool set = projection->SetInit(init) == com::S_OK;
            if (i + 1 == std::size(kProbeScales)) break;
            if (!set) continue;
            const PlaneRect r = projection->GeoRectToPlane(rect);
            planeWidth = r.x2 - r.x1;
            planeHeight = r.y2 - r.y1;
            if (planeWidth != 0 && planeHeight != 0) break;
        }
        if (savedValid) (void)projection->SetInit(saved);
        const double span = 1.25 * std::max(planeWidth, planeHeight);
        double w = std::min(width, height);
        if (w == 0) w = span;
        const double fitted = w != 0 ? probe * span / w : 0;
        if (fitted != 0 && std::isfinite(fitted)) {
            const auto lock = LockPicture();
            scaleValue = std::clamp(fitted, 1.0, static_cast<double>(kViewMaxScale));
            scale = static_cast<std::uint32_t>(std::floor(scaleValue));
        }
    }
    GeoPoint centre = middle;
    (void)CentreInUncoveredArea(middle, &centre);
    {
        const auto lock = LockPicture();
        centreLon = centre.x;
        centreLat = centre.y;
    }
    ApplyViewLimits(false);
    EndUpdate(false);
    return com::S_OK;
}

}  // namespace orveld
