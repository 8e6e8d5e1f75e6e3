// Projection and viewport of a chart picture.
//
// GeoProjection: spherical Mercator (WGS84 semi-major axis) set from a TGeoProjectionInit. "Plane"
// coordinates are pixels at the current scale, relative to the centre, x east and y north, before
// rotation: one metre of the earth at the centre latitude is ppm / scale pixels.
// GeoViewport: the rotation between plane and device coordinates; device coordinates are pixels
// relative to the window centre with y up. A rotation of r degrees turns the chart so that the
// direction r (true) points up the screen.
//
// Thread safety: plain objects; one per thread (the drawing thread makes its own).
//
// Example:
//   GeoProjection proj;
//   proj.SetInit({50000, lon, lat, 2000, 2000, 3779.5, 3779.5});
//   PlanePoint p = proj.GeoToPlane(pos);
//   GeoViewport vp; vp.SetRotation(30.0);
//   PlanePoint dev = vp.PlaneToDevice(p);
#pragma once

#include <cstdint>
#include <optional>

#include "platform/chartengine/ChartTypes.h"
#include "platform/com/HResult.h"

namespace orveld::chartengine {

struct TGeoProjectionInit {
    std::uint32_t scale = 0;       // scale denominator
    std::int32_t centreLon = 0;    // engine units
    std::int32_t centreLat = 0;
    std::int32_t refW = 2000;      // reference size, pixels
    std::int32_t refH = 2000;
    double ppmX = 0;               // pixels per metre of the screen
    double ppmY = 0;
    friend bool operator==(const TGeoProjectionInit&, const TGeoProjectionInit&) = default;
};

struct PlanePoint {
    double x = 0;
    double y = 0;
};

struct PlaneRect {
    double x1 = 0;   // left
    double y1 = 0;   // bottom
    double x2 = 0;   // right
    double y2 = 0;   // top
};

class GeoProjection {
public:
    // E_INVALIDARG for a zero scale, non-positive resolution or a centre beyond the Mercator limit.
    com::HRESULT SetInit(const TGeoProjectionInit& init);
    [[nodiscard]] const TGeoProjectionInit& GetInit() const { return m_init; }
    [[nodiscard]] bool IsValid() const { return m_valid; }

    [[nodiscard]] PlanePoint GeoToPlane(GeoPoint p) const;
    // nullopt when not set up.
    [[nodiscard]] std::optional<GeoPoint> PlaneToGeo(PlanePoint p) const;
    [[nodiscard]] PlaneRect GeoRectToPlane(const GeoRect& r) const;
    [[nodiscard]] std::optional<GeoRect> PlaneRectToGeo(const PlaneRect& r) const;
    // The reference rectangle centred on the origin (refW x refH).
    [[nodiscard]] PlaneRect DeviceRect() const;

private:
    TGeoProjectionInit m_init;
    bool m_valid = false;
    double m_kx = 0;   // pixels per Mercator metre, x
    double m_ky = 0;
    double m_cx = 0;   // Mercator metres of the centre
    double m_cy = 0;
};

class GeoViewport {
public:
    void SetRotation(double degrees);
    void SetRotationRadians(double radians);
    [[nodiscard]] double GetRotation() const { return m_degrees; }
    [[nodiscard]] double GetRotationRadians() const;

    [[nodiscard]] PlanePoint PlaneToDevice(PlanePoint p) const;
    [[nodiscard]] PlanePoint DeviceToPlane(PlanePoint p) const;
    // Bounding rectangles of the turned corners.
    [[nodiscard]] PlaneRect DeviceRectToPlane(const PlaneRect& r) const;
    [[nodiscard]] PlaneRect PlaneRectToDevice(const PlaneRect& r) const;

private:
    double m_degrees = 0;
    double m_cos = 1;
    double m_sin = 0;
};

}  // namespace orveld::chartengine
