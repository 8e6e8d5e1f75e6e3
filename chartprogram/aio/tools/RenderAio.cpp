// render_aio: the information overlay's notices over the fixture's AVCS cell in a running main chart view,
// written as PNG files "aio_<day|dusk|night>[_selected].png" into a folder (default "aio"): each palette
// without and with the temporary area notice selected. Usage: render_aio [--output <folder>].
// With --program-folder <folder> it writes nothing of that but prepares a program folder for quarn3 instead:
// the fixture's AIO store below Charts/geodatabase, the chart database "(S63-GB)" holding GB500003 (registered,
// selected in Mirrow.ini) and the overlay switched on in Supplementary.ini. The folder's Davodo/sdk.ini and
// portrayal files must be there already (scripts/run writes them).
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "chartprogram/aio/DavodoAIOLayerRenderer.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/davodo/SdkAnyValue.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/os/IniFile.h"
#include "platform/os/NumericLocale.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"
#include "testing/AioFixtures.h"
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

// The program folder of quarn3 with the overlay's fixture data; 0 when done, 1 with a message otherwise.
int prepareProgramFolder(const std::filesystem::path& folder)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path home = fs::absolute(folder, ec);
    if (!fs::is_regular_file(home / "Davodo" / "sdk.ini", ec)) {
        std::fprintf(stderr, "%s has no Davodo/sdk.ini (run scripts/run once with ORVELD_HOME there)\n", home.c_str());
        return 1;
    }
    os::setProgramFolder(home);
    sdk::resetSdkConfigForTesting();
    DavodoSdkVersion = 154;
    const std::string geodatabase = sdk::SdkConfigString("geodatabase/root_path");
    if (geodatabase.empty()) {
        std::fprintf(stderr, "Davodo/sdk.ini names no geodatabase/root_path\n");
        return 1;
    }
    const fs::path medium = home / "aio-medium";
    fs::remove_all(medium, ec);
    testing::AioSource source;
    std::string error;
    if (!testing::writeAioSource(medium, source, &error) || !testing::buildAioStore(medium, geodatabase, &error)) {
        std::fprintf(stderr, "the AIO store was not built: %s\n", error.c_str());
        return 1;
    }
    const std::string name = "(S63-GB)";
    const std::string relative = "Charts\\" + name;
    {
        auto db = com::makeComObject<chartengine::ChartDatabase>();
        if (db->Open(os::mapPath(relative), name) != com::S_OK) {
            std::fprintf(stderr, "the chart database was not opened: %s\n", db->LastError().c_str());
            return 1;
        }
        const auto imported = db->ImportCell(source.gb500003);
        if (imported.result != com::S_OK) {
            std::fprintf(stderr, "GB500003 was not imported: %s\n", imported.message.c_str());
            return 1;
        }
        db->Close();
    }
    auto& registry = os::Registry::machine();
    if (chartengine::RegisterChartEngine(registry) != com::S_OK ||
        chartengine::RegisterChartDatabase(registry, name, relative, "AVCS cells (overlay fixture)") != com::S_OK) {
        std::fprintf(stderr, "the chart database was not registered\n");
        return 1;
    }
    os::IniFile mirrow(os::mapPath("Mirrow.ini"));
    mirrow.writeString("SelectedChartDBs", name, "1");
    os::IniFile supplementary(os::mapPath("Supplementary.ini"));
    supplementary.writeString(name, "80", "1");
    if (!mirrow.save() || !supplementary.save()) {
        std::fprintf(stderr, "Mirrow.ini or Supplementary.ini was not written\n");
        return 1;
    }
    std::printf("%s prepared: the AIO store, \"%s\" with GB500003, the overlay on\n", home.c_str(), name.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path output = "aio";
    std::filesystem::path programFolder;
    const char* usage = "Usage: render_aio [--output <folder>] | --program-folder <folder>\n";
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--output" && i + 1 < args.size()) {
            output = args[++i];
        } else if (args[i] == "--program-folder" && i + 1 < args.size()) {
            programFolder = args[++i];
        } else if (args[i] == "--help") {
            std::printf("%s", usage);
            return 0;
        } else {
            std::fprintf(stderr, "unknown option %s\n%s", args[i].c_str(), usage);
            return 2;
        }
    }
    QGuiApplication app(argc, argv);
    os::useClassicNumericLocale();
    if (!programFolder.empty()) return prepareProgramFolder(programFolder);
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
