#include "ChartViewTestSupport.h"

#include <cstdlib>
#include <unistd.h>

#include "chartprogram/chartview/ChartLog.h"
#include "chartprogram/chartview/SdkConfiguration.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/InstallerProducts.h"
#include "testing/TestData.h"

namespace orveld::chartviewtest {

namespace {
struct SharedRoot {
    std::filesystem::path path;
    std::map<std::string, std::filesystem::path> folders;
    SharedRoot()
    {
        char tmpl[] = "/tmp/orveld-chartview-XXXXXX";
        path = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path() / "orveld-chartview";
        const std::pair<const char*, std::vector<const char*>> sets[] = {
            {"TestBase", {"s58/datasets/AA500003/ENC_ROOT/AA500003.000",
                          "s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000"}},
            {"World", {"s58/datasets/AA400001/ENC_ROOT/AA400001.000"}},
            {"Professional+", {"s58/datasets/AA500002/ENC_ROOT/AA500002.000"}},
            {"(S63-GB)", {"s58/datasets/AA500001/ENC_ROOT/AA500001.000"}},
            {"JeppesenPRIMAR", {"s58/datasets/AA400003/ENC_ROOT/AA400003.000"}},
        };
        int n = 0;
        for (const auto& [name, cells] : sets) {
            const auto folder = path / ("db" + std::to_string(n++));
            auto db = com::makeComObject<chartengine::ChartDatabase>();
            if (db->Open(folder, name) == com::S_OK)
                for (const char* cell : cells) (void)db->ImportCell(testCell(cell));
            db->Close();
            folders[name] = folder;
        }
    }
    ~SharedRoot()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
SharedRoot& sharedRoot()
{
    static SharedRoot root;
    return root;
}
}  // namespace

const std::map<std::string, std::filesystem::path>& testDatabaseFolders() { return sharedRoot().folders; }

std::filesystem::path testCell(const std::string& relativeToEnc) { return orveld::testing::testDataFolder() / "enc" / relativeToEnc; }

ChartHome::ChartHome(const std::vector<std::string>& databases, bool registerEngine)
{
    auto& reg = os::Registry::machine();
    if (registerEngine) (void)chartengine::RegisterChartEngine(reg);
    for (const auto& name : databases) {
        const auto it = testDatabaseFolders().find(name);
        if (it != testDatabaseFolders().end()) (void)chartengine::RegisterChartDatabase(reg, name, it->second.string(), name + " cells");
    }
}

ChartHome::~ChartHome() = default;

std::vector<std::string> OwnerCapture::lines;
std::vector<std::string> OwnerCapture::progress;

std::int32_t OwnerCapture::callback(std::int32_t kind, std::int32_t, std::int32_t, std::int32_t, const char* text)
{
    (kind == kOwnerProgress ? progress : lines).emplace_back(text ? text : "");
    return 0;
}

void OwnerCapture::clear()
{
    lines.clear();
    progress.clear();
}

std::vector<NotifyCapture::Entry> NotifyCapture::entries;

std::int32_t NotifyCapture::callback(std::int32_t code, std::int32_t value, MapView* view, std::int32_t, const char* text)
{
    entries.push_back({view ? view->viewId : 0, code, value, text ? text : ""});
    return 0;
}

std::vector<std::string> NotifyCapture::logTexts()
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        if (e.code == kNotifyLog) out.push_back(e.text);
    return out;
}

void resetChartState()
{
    chartengine::setEngineCreateHookForTesting(nullptr);
    chartengine::setInstallerLoaderForTesting(nullptr);
    sdk::setSdkConfigOpenerForTesting(nullptr);
    setDebugOutputHookForTesting(nullptr);
    resetChartInterfacesForTesting();
    resetEngineEnvironmentForTesting();
    SetMainChartView(nullptr);
    OwnerCapture::clear();
    NotifyCapture::entries.clear();
}

std::vector<std::string> linesWith(const std::vector<std::string>& all, const std::string& fragment)
{
    std::vector<std::string> out;
    for (const auto& l : all)
        if (l.find(fragment) != std::string::npos) out.push_back(l);
    return out;
}

}  // namespace orveld::chartviewtest
