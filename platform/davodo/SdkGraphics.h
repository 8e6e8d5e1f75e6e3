// The SDK's drawing side on this platform, over Qt: geometry paths (figures of float points, open or
// closed, combined by union or intersection), the graphic context ("GraphicContextFactoryCID"), textures,
// render targets on them, graphics paths, brushes and stroke styles, and the chart picture's logical frame.
//
// Geometry paths: a closed figure is an area (odd-even fill); an open figure stays a line. Intersecting
// a path keeps its open figures as lines and narrows their clip to the other path's area; union keeps
// them whole. Point-inside counts a point on or within kPathHitTolerancePx of an open figure. An infinite
// path covers every point; intersecting with it changes nothing.
//
// Texture kind 1: a transparent ARGB32_Premultiplied image (the chart picture's own format); layout code 2
// with element code 1 means 32-bit premultiplied ARGB pixels in host byte order, rows of the given stride.
// Render target: a QPainter on a texture. Measurement units 1 are pixels; anti-aliasing mode 1 is on; the
// DPI is what the symbolizer turns millimetres into pixels with. Paths are drawn in the texture's logical
// frame (below: W/2 + x, H/2 − y); set-transform stacks a matrix on top of the one in force (the frame at
// the bottom); restore-transform brings the previous one back. Clear and copies work on pixels. Drawing
// happens between begin-draw and end-draw; drawing operations outside fail with kSdkCannotPerform.
//
// Logical coordinates of the chart picture: centred, y up; pixel (W/2 + x, H/2 − y). GetViewportOrgEx
// gives (⌊W/2⌋, ⌊H/2⌋), DPtoLP (px − ox, oy − py); a render target's translation of ((2·ox − W)/2,
// (H − 2·oy)/2) brings odd sizes onto the same whole pixels.
//
// Thread safety: one object is used by one thread at a time; factories and the graphic context may be
// shared. Paths are immutable once their edit finished, except through a new edit.
//
// Example:
//   sdk::SDKRefPtr<sdk::vis::scene::IGraphicContextFactory> f;
//   sdk::CreateSdkComponent("GraphicContextFactoryCID", "IGraphicContextFactory", f);
#pragma once

#include <cstdint>
#include <vector>

#include "platform/davodo/SdkBase.h"
#include "platform/davodo/SencFeatures.h"

namespace orveld::sdk {

using ISDKComponentSP = SDKRefPtr<ISDKComponent>;
using GeoIntPoint = gdb::GeoIntPoint;

// A point of a drawing path, in window or texture coordinates.
struct PointF2D {
    float x = 0;
    float y = 0;
    friend bool operator==(const PointF2D&, const PointF2D&) = default;
};
using PointF2DVec = std::vector<PointF2D>;

// An affine transform: x' = m11·x + m21·y + dx, y' = m12·x + m22·y + dy.
struct Matrix3x2F {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    friend bool operator==(const Matrix3x2F&, const Matrix3x2F&) = default;
};
inline constexpr Matrix3x2F kIdentityMatrix{};

struct RectF {
    float x = 0, y = 0, width = 0, height = 0;
};
struct SizeU {
    std::uint32_t width = 0, height = 0;
};
struct RectU {
    std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

// An SDK colour: red, green, blue, alpha from 0 to 1.
struct SDKColor {
    float r = 0, g = 0, b = 0, a = 0;
};

// An SDK array: count elements of elementSize bytes; element type 2 are bytes (size 1).
inline constexpr std::int16_t kArrayBytes = 2;
struct SDKArray {
    std::int64_t count = 0;
    std::int16_t type = 0;
    std::int32_t elementSize = 0;
    void* data = nullptr;
};
// Allocates count zeroed elements; kSdkWrongArgument for a null array, a non-positive element size, a
// negative count or more than 2^31 bytes.
SDKResult SDKArrayCreate(SDKArray* array, std::int16_t type, std::int32_t elementSize, std::int64_t count);
// Frees the data and empties the record; a null array is ignored.
void SDKArrayDelete(SDKArray* array);

namespace geometry {

inline constexpr std::uint32_t kFigureOpen = 0;
inline constexpr std::uint32_t kFigureClosed = 1;
inline constexpr std::uint32_t kCombineUnion = 0;
inline constexpr std::uint32_t kCombineIntersect = 1;
// How near an open figure a point counts as inside it, in path units (pixels).
inline constexpr float kPathHitTolerancePx = 4.0f;

class I2DGeometryPathEditor : public ISDKComponent {
public:
    virtual SDKResult BeginFigure(const PointF2D& start) = 0;
    // One straight segment to each point in turn; kSdkCannotPerform outside a figure, kSdkWrongArgument
    // for null points with a nonzero count.
    virtual SDKResult AddLines(const PointF2D* points, const std::uint32_t& count) = 0;
    // kFigureOpen or kFigureClosed; kSdkCannotPerform outside a figure, kSdkWrongArgument for another end.
    virtual SDKResult EndFigure(std::uint32_t figureEnd) = 0;
};
using GeometryPathEditorSP = SDKRefPtr<I2DGeometryPathEditor>;

// Answers "I2DGeometryPath", "I2DGeometryPathTransform", "I2DGeometryPathUtils" and "ISDKComponent".
class I2DGeometryPath : public ISDKComponent {
public:
    // An editor that appends figures; kSdkCannotPerform while another edit is open or for an infinite path.
    virtual SDKResult BeginEdit(I2DGeometryPathEditor** out) = 0;
    // Ends the edit; a figure left open is dropped. kSdkCannotPerform when no edit is open.
    virtual SDKResult FinishEdit() = 0;
};
using GeometryPathSP = SDKRefPtr<I2DGeometryPath>;

class I2DGeometryPathTransform : public ISDKComponent {
public:
    // A new path: this path combined with the other, the other first transformed by the matrix; mode
    // kCombineUnion or kCombineIntersect (kSdkWrongArgument otherwise, kSdkNullPointer for a null path).
    virtual SDKResult Combine(I2DGeometryPath* other, const Matrix3x2F& otherTransform, const std::uint32_t& mode,
                              I2DGeometryPath** out) = 0;
};
using GeometryPathTransformSP = SDKRefPtr<I2DGeometryPathTransform>;

class I2DGeometryPathUtils : public ISDKComponent {
public:
    // True when the path draws nothing: no figure, or only clipped-away parts.
    virtual SDKResult IsEmpty(bool& out) = 0;
    // The point against the path transformed by the matrix: inside a closed figure (odd-even) or within
    // kPathHitTolerancePx of an open one. An infinite path holds every point.
    virtual SDKResult IsPointInside(const PointF2D& point, const Matrix3x2F& transform, bool& out) = 0;
    // The bounds of the transformed path (its visible part); an empty path gives (0, 0, 0, 0);
    // kSdkCannotPerform for an infinite path.
    virtual SDKResult GetBounds(const Matrix3x2F& transform, RectF& out) = 0;
};
using GeometryPathUtilsSP = SDKRefPtr<I2DGeometryPathUtils>;

class I2DGeometryPathFactory : public ISDKComponent {
public:
    virtual SDKResult CreatePath(I2DGeometryPath** out) = 0;
    virtual SDKResult CreateInfinitePath(I2DGeometryPath** out) = 0;
};
using GeometryPathFactorySP = SDKRefPtr<I2DGeometryPathFactory>;

// Windows region data (RGNDATA): a 32-byte header (dwSize, iType, nCount, nRgnSize, rcBound) and nCount
// rectangles (left, top, right, bottom, signed 32-bit); corners in either order.
inline constexpr std::size_t kRegionHeaderSize = 32;
inline constexpr std::size_t kRegionRectSize = 16;
class I2DGeometryPathFactoryWin : public ISDKComponent {
public:
    // A path covering the union of the rectangles: one closed figure per outline. kSdkWrongFormat when
    // size is below the header or below what nCount rectangles need; nothing past size is read.
    virtual SDKResult CreatePathFromRegionData(const std::uint8_t* regionData, std::size_t size, I2DGeometryPath** out) = 0;
};
using GeometryPathFactoryWinSP = SDKRefPtr<I2DGeometryPathFactoryWin>;

}  // namespace geometry

namespace vis::scene {
class ITexture;
}

namespace gfx {

class I2DGraphicsPathEditor : public ISDKComponent {
public:
    // figureBegin 0 (filled) is the one value used here; others are taken alike.
    virtual SDKResult BeginFigure(const PointF2D& start, std::int32_t figureBegin) = 0;
    virtual SDKResult AddLines(const PointF2D* points, std::uint32_t count) = 0;
    virtual SDKResult EndFigure(std::uint32_t figureEnd) = 0;
};
using GraphicsPathEditorSP = SDKRefPtr<I2DGraphicsPathEditor>;

class I2DGraphicsPath : public ISDKComponent {
public:
    virtual SDKResult BeginEdit(I2DGraphicsPathEditor** out) = 0;
    virtual SDKResult FinishEdit() = 0;
};
using GraphicsPathSP = SDKRefPtr<I2DGraphicsPath>;

class I2DRenderTargetBrush : public ISDKComponent {};
using RenderTargetBrushSP = SDKRefPtr<I2DRenderTargetBrush>;
class I2DRenderTargetBitmap : public ISDKComponent {};
using RenderTargetBitmapSP = SDKRefPtr<I2DRenderTargetBitmap>;
class I2DRenderTargetStrokeStyle : public ISDKComponent {};
using RenderTargetStrokeStyleSP = SDKRefPtr<I2DRenderTargetStrokeStyle>;

// Caps (start, end, dash: 0 flat), join (0 miter), dash style (0 solid), miter limit, dash offset.
struct StrokeStyleProperties {
    std::int32_t startCap = 0, endCap = 0, dashCap = 0, lineJoin = 0, dashStyle = 0;
    float miterLimit = 10.0f, dashOffset = 0.0f;
};

inline constexpr std::int32_t kExtendClamp = 0;
inline constexpr std::int32_t kExtendWrap = 1;
inline constexpr std::int32_t kUnitsPixels = 1;
inline constexpr std::int32_t kAntiAliasOn = 1;
inline constexpr float kMaxDpi = 2400.0f;

class I2DRenderTargetFactory;

class I2DRenderTarget : public ISDKComponent {
public:
    // kUnitsPixels only (kSdkWrongArgument otherwise).
    virtual SDKResult SetMeasurementUnits(std::int32_t units) = 0;
    // 0 off, kAntiAliasOn on.
    virtual SDKResult SetAntiAliasingMode(std::int32_t mode) = 0;
    // kSdkWrongArgument for a DPI not above 0 or above kMaxDpi (symbols are rendered at it).
    virtual SDKResult SetDPI(float dpi) = 0;
    virtual SDKResult GetDPI(float& dpi) = 0;
    virtual SDKResult GetSize(SizeU& out) = 0;
    // Stacks the matrix on top of the transform in force.
    virtual SDKResult SetTransform(const Matrix3x2F& matrix) = 0;
    // kSdkCannotPerform when nothing is stacked.
    virtual SDKResult RestoreTransform() = 0;
    // kSdkCannotPerform while drawing has begun already; EndDraw when it has not.
    virtual SDKResult BeginDraw() = 0;
    virtual SDKResult EndDraw() = 0;
    virtual SDKResult Clear(const SDKColor& colour) = 0;
    virtual SDKResult FillPath(I2DGraphicsPath* path, I2DRenderTargetBrush* brush) = 0;
    virtual SDKResult DrawPath(I2DGraphicsPath* path, I2DRenderTargetBrush* brush, float width, I2DRenderTargetStrokeStyle* style) = 0;
    virtual SDKResult CreateSolidColorBrush(const SDKColor& colour, I2DRenderTargetBrush** out) = 0;
    // dashes may be null with dashCount 0.
    virtual SDKResult CreateStrokeStyle(const StrokeStyleProperties& properties, const float* dashes, std::uint32_t dashCount,
                                        I2DRenderTargetStrokeStyle** out) = 0;
    virtual SDKResult GetFactory(I2DRenderTargetFactory** out) = 0;
    // A copy of the texture's pixels as they are now.
    virtual SDKResult CreateBitmapFromTexture(vis::scene::ITexture* texture, I2DRenderTargetBitmap** out) = 0;
    // Extend modes kExtendClamp or kExtendWrap (tiling) per direction.
    virtual SDKResult CreateBitmapBrush(I2DRenderTargetBitmap* bitmap, std::int32_t extendX, std::int32_t extendY,
                                        I2DRenderTargetBrush** out) = 0;
};
using RenderTargetSP = SDKRefPtr<I2DRenderTarget>;

class I2DRenderTargetFactory : public ISDKComponent {
public:
    virtual SDKResult CreateGraphicsPath(I2DGraphicsPath** out) = 0;
    // A graphics path of the geometry path's outline (its clip kept); kSdkCannotPerform for an infinite path.
    virtual SDKResult CreateGraphicsPathFromGeometryPath(geometry::I2DGeometryPath* path, I2DGraphicsPath** out) = 0;
};
using RenderTargetFactorySP = SDKRefPtr<I2DRenderTargetFactory>;

}  // namespace gfx

namespace vis::scene {

inline constexpr std::int32_t kTextureArgbPremultiplied = 1;
inline constexpr std::int32_t kPixelLayoutArgb32 = 2;
inline constexpr std::int32_t kPixelElementWord = 1;
inline constexpr std::int32_t kGraphicContextQt = 0;

class ITexture : public ISDKComponent {
public:
    virtual SDKResult GetSize(SizeU& out) = 0;
    // Copies width × height pixels from the array (rows of stride bytes) into the texture.
    // kSdkWrongArgument when size differs from the texture's, the codes are not kPixelLayoutArgb32 and
    // kPixelElementWord, the stride is below 4 × width, or the array holds fewer than stride × height bytes.
    virtual SDKResult SetUpFromImage(const SizeU& size, std::int32_t layout, std::uint32_t stride, std::int32_t element,
                                     const SDKArray& pixels) = 0;
    // Copies the rectangle's pixels into the buffer (rows of stride bytes, the rectangle's top left at the
    // buffer's start when left and top are 0). kSdkWrongArgument for a rectangle outside the texture, other
    // codes, a stride below 4 × width or a buffer below what the rows need.
    virtual SDKResult CopyOut(const RectU& rect, std::int32_t layout, std::uint32_t stride, std::int32_t element,
                              std::uint32_t bufferSize, void* buffer) = 0;
};
using ITextureSP = SDKRefPtr<ITexture>;

class IGraphicContextInitParameters : public ISDKComponent {};
using IGraphicContextInitParametersSP = SDKRefPtr<IGraphicContextInitParameters>;

class IGraphicContext : public ISDKComponent {
public:
    virtual SDKResult GetGeometryPathFactory(geometry::I2DGeometryPathFactory** out) = 0;
    virtual SDKResult GetRenderTargetFactory(gfx::I2DRenderTargetFactory** out) = 0;
    // Kind kTextureArgbPremultiplied; kSdkWrongArgument for another kind, a zero side or one above 32768.
    virtual SDKResult CreateTexture(std::int32_t kind, const SizeU& size, ITexture** out) = 0;
    virtual SDKResult CreateRenderTargetOnTexture(ITexture* texture, gfx::I2DRenderTarget** out) = 0;
};
using IGraphicContextSP = SDKRefPtr<IGraphicContext>;

class IGraphicContextFactory : public ISDKComponent {
public:
    virtual SDKResult CreateInitialParameters(IGraphicContextInitParameters** out) = 0;
    // Kind kGraphicContextQt; parameters may be null.
    virtual SDKResult CreateGraphicContext(std::int32_t kind, IGraphicContextInitParameters* parameters, IGraphicContext** out) = 0;
};
using IGraphicContextFactorySP = SDKRefPtr<IGraphicContextFactory>;

// The factory component ("GraphicContextFactoryCID").
[[nodiscard]] ISDKComponent* NewGraphicContextFactory();

}  // namespace vis::scene

// The chart picture's logical frame (the Windows viewport calls a device context answers).
struct IntPoint {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const IntPoint&, const IntPoint&) = default;
};
struct DeviceFrame {
    std::int32_t width = 0, height = 0;   // pixels
};
// (⌊W/2⌋, ⌊H/2⌋); false for a negative side.
bool GetViewportOrgEx(const DeviceFrame& frame, IntPoint& origin);
// Device pixels to logical points in place: (px − ox, oy − py); false for null points with a nonzero
// count, a negative count or a negative side. Results beyond the 32-bit range are clamped to it.
bool DPtoLP(const DeviceFrame& frame, IntPoint* points, std::int32_t count);

}  // namespace orveld::sdk
