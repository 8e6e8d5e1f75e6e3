// render_aio: the information overlay's notices over the fixture's AVCS cell in a running main chart view,
// written as PNG files "aio_<day|dusk|night>[_selected].png" into a folder (default "aio"): each palette
// without and with the temporary area notice selected. Usage: render_aio [--output <folder>].
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "chartprogram/aio/DavodoAIOLayerRenderer.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/os/NumericLocale.h"
#include "testing/AioScene.h"

using namespace orveld;

namespace {

// The id of the drawn notice of that name; (-1, 0) when it was not drawn.
AioFeatureId drawnNotice(MapView& view, const std::string& name)
{
    auto* notices = dynamic_cast<davodo::DavodoAIOLayerRenderer*>(view.aioAreaRenderer.get());
    davodo::RenderedFeatureMap map;
    if (!notices || notices->CopyRenderedFeatureMap(map) != sdk::kSdkOk) return {};
    for (const auto& [id, f] : map) {
        sdk::SDKAny v;
        if (f.feature->GetAttribute(davodo::kAttributeObjectName, v) == sdk::kSdkOk && sdk::GetAnyValue<std::string>(v) == name)
            return {static_cast<std::int32_t>(id.id1), static_cast<std::int32_t>(id.id2)};
    }
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path output = "aio";
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--output" && i + 1 < args.size()) {
            output = args[++i];
        } else if (args[i] == "--help") {
            std::printf("Usage: render_aio [--output <folder>]\n");
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\nUsage: render_aio [--output <folder>]\n", args[i].c_str());
            return 2;
        }
    }
    QGuiApplication app(argc, argv);
    os::useClassicNumericLocale();
    testing::AioScene scene(ORVELD_PORTRAYAL_DATA);
    if (!scene.ready() || !scene.start("(S63-GB)") || !scene.show(testing::aioSceneCentre(), 45000)) {
        std::fprintf(stderr, "the scene did not start: %s\n", scene.error().c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(output, ec);
    MapView& view = scene.view();
    int written = 0;
    const char* names[] = {"day", "dusk", "night"};
    for (int scheme = 0; scheme < 3; ++scheme) {
        const int before = scene.pictures();
        if (!view.SetColourScheme(scheme) || (scheme > 0 && !scene.waitForPicture(before))) {
            std::fprintf(stderr, "the %s palette did not draw\n", names[scheme]);
            return 1;
        }
        view.ClearAioSelection();
        if (!scene.redraw()) return 1;
        // The pass after the first picture of a palette also has the names of the previous pass' notices.
        if (!scene.redraw()) return 1;
        if (scene.picture().save(QString::fromStdString((output / (std::string("aio_") + names[scheme] + ".png")).string()))) ++written;
        const AioFeatureId wreck = drawnNotice(view, "T 123/24 Wreck");
        const int selected = scene.pictures();
        view.SelectAioFeature(wreck);
        if (!scene.waitForPicture(selected)) return 1;
        if (scene.picture().save(QString::fromStdString((output / (std::string("aio_") + names[scheme] + "_selected.png")).string()))) ++written;
    }
    scene.stop();
    std::printf("%d pictures written to %s\n", written, output.string().c_str());
    return written == 6 ? 0 : 1;
}
