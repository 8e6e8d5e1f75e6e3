// MapManager: construction, Init and UnInit, logging.
#include "chartprogram/chartview/MapManager.h"

#include <string>

#include "chartprogram/chartview/ChartLog.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/os/Registry.h"

namespace orveld {

namespace {
// The object held from engine version 5.03 on, until UnInit.
com::ComPtr<chartengine::EngineExtension>& extensionSlot()
{
    // One slot for the whole program, not one per manager, so UnInit on any manager releases it.
    static com::ComPtr<chartengine::EngineExtension> slot;
    return slot;
}

QFont displayFont(const char* face, int points, int weight)
{
    QFont f(QString::fromLatin1(face));
    f.setPointSize(points);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}
}  // namespace

MapManager::MapManager()
{
    fonts = {displayFont("Arial Narrow", 12, 400), displayFont("Haettenschweiler", 16, 400),
             displayFont("Haettenschweiler", 18, 700)};
    CreateCRoutesManagerIfAbsent();
    // The views list the databases of the program's own registry store; other stores are not theirs.
    databaseListObserver = chartengine::AddDatabaseListObserver([this](const os::Registry& registry) {
        // Compared by address: it must be the same registry object, not one with equal content.
        if (&registry == &os::Registry::machine()) databasesChanged();
    });
}

MapManager::~MapManager()
{
    // First, so that no change on another thread reaches a manager being taken apart.
    chartengine::RemoveDatabaseListObserver(databaseListObserver);
    // Both calls come while the members still exist. UnInit logs, so an ownerCallback that is set
    // must stay callable until the destructor has finished.
    DeleteCRoutesManager();
    UnInit();
}

void MapManager::databasesChanged()
{
    // The lock is held during the callbacks, which keeps the list steady while it is walked. A
    // notify handler must therefore not wait for another thread that needs this lock.
    std::lock_guard lock(viewListMutex);
    for (MapView* v : views)
        if (v && v->notify) v->notify(kNotifyDatabasesChanged, 0, v, 0, nullptr);
}

void MapManager::Log(std::string_view text, std::int32_t level) const
{
    // Copied because a string_view need not end in a zero, which c_str guarantees. The pointer
    // given to the owner is valid just for the duration of the call.
    const std::string line(text);
    if (ownerCallback) ownerCallback(kOwnerLogLine, level, 0, 0, line.c_str());
    OutputDebugLine(line);
}

void MapManager::Progress(std::string_view text) const
{
    const std::string line(text);
    if (ownerCallback) ownerCallback(kOwnerProgress, 0, 0, 0, line.c_str());
}

// Returns 1 on success and 0 on failure. Each required step that fails throws into the one
// handler, where UnInit takes down whatever was already created. The chart legend and the engine
// extension are not checked, so they may be null after a successful Init.
int MapManager::Init(const std::string& databaseName)
{
    Log("<MapManager::Init> Starting");
    try {
        routeEngineDatabase = CRoutesReadDatabaseSetting();
        // An empty name skips this step and is no error; a given name that AddBase answers with 0
        // ends the whole Init.
        if (!databaseName.empty() && AddBase(databaseName) == 0) throw std::runtime_error("AddBase");
        (void)ReloadPresentations();
        displayCategoryLibrary = chartengine::EngineFactory::CreateDisplayCategoryLibrary();
        if (!displayCategoryLibrary) throw std::runtime_error("display-category library");
        chartLegend = chartengine::EngineFactory::CreateChartLegend();
        tidalHLW = chartengine::EngineFactory::CreateTidalHlw();
        if (!tidalHLW) throw std::runtime_error("tidal calculator");
        streamCalculator = chartengine::EngineFactory::CreateStreamCalculator();
        if (!streamCalculator) throw std::runtime_error("stream calculator");
        // Depends on ProbeEngineVersion having run before: the unprobed value 402 leaves the
        // extension out.
        if (ChartEngineVersion >= 503) extensionSlot() = chartengine::EngineFactory::CreateEngineExtension();
    } catch (...) {
        Log("<MapManager::Init> Exception, starting Uninit.");
        UnInit();
        return 0;
    }
    // Set last, so the flag is not raised while parts are still being created.
    initialised = 1;
    Log("<MapManager::Init> Completed successfully");
    return 1;
}

// Also serves as the clean-up of a failed Init and runs again in the destructor, so it has to work
// on a partly filled or already emptied manager. Views go first, under their lock, so that
// databasesChanged finds none to notify while the databases are released.
void MapManager::UnInit()
{
    Log("<MapManager::UnInit> Starting");
    initialised = 0;
    {
        std::lock_guard lock(viewListMutex);
        views.clear();
    }
    tidePorts.clear();
    piracyDatabases.clear();
    // The records are released one by one while they still exist; clear afterwards just drops the
    // entries.
    for (auto& record : databases) ReleaseGeoDatabase(record);
    databases.clear();
    releasePresentations();
    extensionSlot().reset();
    chartLegend.reset();
    presentationLibrary.reset();
    displayCategoryLibrary.reset();
    tidalHLW.reset();
    streamCalculator.reset();
    Log("<MapManager::UnInit> Completed");
}

void MapManager::releasePresentations()
{
    for (auto& p : presentations) {
        // Resetting by hand fixes the order, presentation before palette, instead of leaving it to
        // the order of the record's members.
        p.presentation.reset();
        p.palette.reset();
    }
    presentations.clear();
}

// The comparison is exact, including case, and the first match wins. The pointer leads into
// databases, so it must not be kept across UnInit, which empties that list.
TMapGeoDatabase* MapManager::findBase(const std::string& name)
{
    for (auto& r : databases)
        if (r.name == name) return &r;
    return nullptr;
}

const TMapGeoDatabase* MapManager::findBase(const std::string& name) const
{
    for (const auto& r : databases)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace orveld
