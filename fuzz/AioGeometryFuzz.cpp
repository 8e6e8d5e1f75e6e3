// The overlay's outside input on its way to drawing paths: a notice's ENCAFF text, a cell's coverage bytes
// and figures of any lengths and points. The first byte picks which; the rest is the input.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include "chartprogram/aio/DavodoAIOLayerRenderer.h"

namespace {

using namespace orveld;

// A notice feature reduced to its class, its id and one attribute, whose value the caller sets
// before handing it over. Geometry and envelope are reported as not found, so the fuzzed text is
// the only varying input.
class Feature : public sdk::SdkSingleInterfaceComponent<sdk::gdb::IFeature> {
public:
    Feature() : SdkSingleInterfaceComponent("IFeature") {}
    sdk::SDKResult GetClass(std::int32_t& c) override { c = davodo::kClassTemporary; return sdk::kSdkOk; }
    sdk::SDKResult GetObjectID(sdk::gdb::ObjectID& id) override { id = {1, 1}; return sdk::kSdkOk; }
    sdk::SDKResult GetAttributeCodes(std::vector<std::int32_t>& codes) override { codes = {davodo::kAttributeEncAffected}; return sdk::kSdkOk; }
    sdk::SDKResult GetAttribute(std::int32_t code, sdk::SDKAny& out) override
    {
        if (code != davodo::kAttributeEncAffected) return sdk::kSdkNotFound;
        out = value;
        return sdk::kSdkOk;
    }
    sdk::SDKResult GetGeometry(sdk::gdb::Geometry&) override { return sdk::kSdkNotFound; }
    sdk::SDKResult GetEnvelope(std::int32_t, sdk::gdb::Envelope&) override { return sdk::kSdkNotFound; }
    sdk::SDKAny value;
};

// The drawing objects are obtained in a chain: factory, context, path factory, then the Win
// interface queried from that same path factory. The renderer gets an empty manager pointer and
// three visible dataset names under two prefixes, GB and AB.
struct Drawing {
    Drawing()
    {
        sdk::SDKRefPtr<sdk::vis::scene::IGraphicContextFactory> factory;
        sdk::SDKRefPtr<sdk::ISDKComponent> made(sdk::vis::scene::NewGraphicContextFactory());
        (void)made->QueryInterface(sdk::MakeSdkId("IGraphicContextFactory"), factory.out());
        (void)factory->CreateGraphicContext(sdk::vis::scene::kGraphicContextQt, nullptr, context.put());
        (void)context->GetGeometryPathFactory(paths.put());
        (void)paths->QueryInterface(sdk::MakeSdkId("I2DGeometryPathFactoryWin"), win.out());
        renderer = davodo::DavodoAIOLayerRendererSP(new davodo::DavodoAIOLayerRenderer(davodo::DavodoAIOManagerSP()));
        for (const wchar_t* name : {L"GB500003", L"GB500004", L"AB123456"}) renderer->VisibleDatasetsForTesting()[name] = {};
    }
    sdk::vis::scene::IGraphicContextSP context;
    sdk::geometry::GeometryPathFactorySP paths;
    sdk::geometry::GeometryPathFactoryWinSP win;
    davodo::DavodoAIOLayerRendererSP renderer;
};

// Reads a T from the front of the input and moves the caller's pointer and size past it. When
// fewer bytes remain, the rest of the value stays zero: a float taken from one last byte has three
// zero bytes, and an empty input gives 0 without moving.
template <class T>
T take(const std::uint8_t*& data, std::size_t& size)
{
    T v{};
    const std::size_t n = std::min(size, sizeof(T));
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first call and kept for later inputs, so any state the renderer holds carries
    // over from one run to the next.
    static Drawing drawing;
    if (size == 0) return 0;
    // A first byte of 7 gives 7 % 3 = 1, the coverage bytes branch.
    const std::uint8_t mode = *data++ % 3;
    --size;
    if (mode == 0) {
        sdk::SDKRefPtr<Feature> f(new Feature);
        // The explicit size keeps zero bytes inside the text; building from the pointer alone
        // would stop at the first one and could read past the input.
        f->value = sdk::SDKAny::fromString(std::string(reinterpret_cast<const char*>(data), size));
        bool listed = false;
        davodo::DatasetNameSet names;
        (void)drawing.renderer->GetAffectedENCDatasets(f.get(), listed, names);
    } else if (mode == 1) {
        QImage picture(64, 48, QImage::Format_ARGB32_Premultiplied);
        // Declared after the picture so that it is destroyed first; a QPainter must finish before
        // its image goes away.
        QPainter painter(&picture);
        AioDrawContext canvas;
        canvas.dc = &painter;
        std::vector<std::uint8_t> bytes(data, data + size);
        sdk::geometry::GeometryPathSP cache, out;
        (void)drawing.renderer->BoundingPathFromBytes(bytes, &canvas, drawing.win, cache, out);
    } else {
        // Figure lengths (up to 8), a closed flag, then points of two floats each.
        const std::uint8_t count = take<std::uint8_t>(data, size) % 9;
        std::vector<std::uint32_t> lengths;
        // Each length is 0 to 255 and is not matched to the number of points that follow, so the
        // sum may be above or below it. Once the input runs out, the remaining lengths are 0.
        for (std::uint8_t i = 0; i < count; ++i) lengths.push_back(take<std::uint8_t>(data, size));
        const bool closed = take<std::uint8_t>(data, size) & 1;
        // Braced initialisers run left to right, so x is taken before y. The floats are raw bits
        // and may be NaN or infinite; up to 7 trailing bytes are left unused.
        sdk::PointF2DVec points;
        while (size >= 8) points.push_back({take<float>(data, size), take<float>(data, size)});
        sdk::geometry::GeometryPathSP path, rect, cut;
        // Refused figures are an ordinary outcome and end the run here, since the steps below need
        // a path.
        if (sdk::sdkFailed(drawing.renderer->BuildFigures(drawing.paths, points, lengths, closed, path)) || !path) return 0;
        (void)drawing.renderer->BuildFigures(drawing.paths, {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, {4}, true, rect);
        // The path is intersected with a 20 by 20 square centred on the origin; cut stays null if
        // the interface is not offered.
        sdk::geometry::GeometryPathTransformSP transform;
        if (path->QueryInterface(sdk::MakeSdkId("I2DGeometryPathTransform"), transform.out()) == sdk::kSdkOk)
            (void)transform->Combine(rect.get(), sdk::kIdentityMatrix, sdk::geometry::kCombineIntersect, cut.put());
        sdk::geometry::GeometryPathUtilsSP utils;
        if (cut && cut->QueryInterface(sdk::MakeSdkId("I2DGeometryPathUtils"), utils.out()) == sdk::kSdkOk) {
            bool b = false;
            sdk::RectF bounds;
            (void)utils->IsEmpty(b);
            (void)utils->IsPointInside({0, 0}, sdk::kIdentityMatrix, b);
            (void)utils->GetBounds(sdk::kIdentityMatrix, bounds);
        }
    }
    return 0;
}
