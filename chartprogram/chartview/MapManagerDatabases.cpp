// MapManager: opening, closing and looking up the chart databases.
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "chartprogram/chartview/ChartDatabaseHandles.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/chartview/TideStations.h"
#include "chartprogram/common/ChartInterfaces.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

namespace orveld {

using chartengine::EngineFactory;

namespace {
constexpr std::int32_t kDatabaseLogLevel = 1;
constexpr std::int32_t kTideDataSet = 183;
constexpr std::int32_t kPiracyDataSet = 229;
constexpr std::int32_t kHiddenDataSet = 190;

// These go to the front of the list, and GetBaseByName takes the front record for an empty name.
// Opening one of them can therefore change which database the empty name finds.
bool isFrontDatabase(const std::string& name) { return name == "Professional+" || name == "World" || name == "JeppesenPRIMAR"; }
bool isRouteEngineDatabase(const std::string& name) { return name == "Professional+" || name == "JeppesenPRIMAR"; }

// The stored state of a supplementary data set: -1 (leave) for a missing key or text that is not a number.
int storedSetState(const os::IniFile& ini, const std::string& section, std::int32_t set)
{
    const std::string text = ini.readString(section, std::to_string(set), "-1");
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The number must reach the end of the text: "0" gives 0, while "1x" gives -1 and leaves the
    // set alone.
    if (text.empty() || *end != '\0') return -1;
    return static_cast<int>(v);
}
}  // namespace

// Fills a local record first and puts it in the list only when the required parts exist, so a
// failure has just that record to release. Data sets, tide, piracy, route engine and views follow
// once the database is listed; trouble there does not turn the result into 0.
int MapManager::AddBase(const std::string& name)
{
    // While suspended nothing is opened; the name is kept once, however often it is added.
    if (suspendReason != 0) {
        if (std::find(suspendedDatabases.begin(), suspendedDatabases.end(), name) == suspendedDatabases.end())
            suspendedDatabases.push_back(name);
        return 1;
    }
    if (findBase(name)) return 0;
    Log(name.empty() ? "<MapManager::AddBase> Adding database (default)" : "<MapManager::AddBase> Adding database (" + name + ")",
        kDatabaseLogLevel);

    TMapGeoDatabase record;
    try {
        // The record carries the resolved name even when the caller passed an empty one, because
        // later lookups, log lines and the Supplementary.ini section go by it.
        if (name.empty()) GetDatabaseName(-1, &record.name, nullptr);
        else record.name = name;
        chartengine::ChartDatabasePtr db;
        const auto dbm = EngineFactory::CreateDatabaseManager();
        if (!dbm || !chartengine::engineObjectAvailable(chartengine::EngineClass::ChartDatabase, record.name) ||
            com::failed(dbm->OpenDatabase(name, db)) || !db)
            throw std::runtime_error("open");
        record.topicId = db->GetTopicId();
        // Both fields start as the same database. Only drawDatabase may be exchanged below for the
        // one seen through the manual updates; database keeps the one opened here.
        record.drawDatabase = db;
        record.database = db;
        if (!chartengine::engineObjectAvailable(chartengine::EngineClass::DatabaseSecondary)) throw std::runtime_error("secondary");
        record.secondaryInterface = db;
        record.updateObject = EngineFactory::CreateUpdateObject();
        if (!record.updateObject || com::failed(record.updateObject->SetDatabase(db))) throw std::runtime_error("update object");

        // Manual updates are optional: if a step fails, the record keeps drawing from the plain
        // database.
        if (auto manual = EngineFactory::CreateManualUpdate(); !manual) {
            Log("<MapManager::AddBase> Failed to create ManualUpdates interface for (" + record.name + ").", kDatabaseLogLevel);
        } else {
            std::int32_t options = 0;
            // The bit is added to the options already set, so the others survive: 1 becomes 3.
            if (manual->GetOptions(options) == com::S_OK) (void)manual->SetOptions(options | 2);
            if (manual->Attach(db, 0) == com::S_OK) {
                chartengine::ChartDatabasePtr seen;
                if (manual->QueryDatabase(seen) == com::S_OK && seen) {
                    record.drawDatabase = seen;
                    // Stored only together with the exchanged drawDatabase, which lets
                    // ReleaseGeoDatabase detach it later.
                    record.drawManualUpdate = manual;
                } else {
                    Log("<MapManager::AddBase> IManualUpdate->QueryInterface(IID_IGeoDatabase...  failed for (" + record.name + ").",
                        kDatabaseLogLevel);
                }
            }
        }

        (void)LoadPresentations(record.topicId, false);
        // The calibrated palettes are rewritten only when the topic differs from that of the
        // database added before.
        if (record.topicId != lastTopicId) {
            rewriteCalibratedPalettes();
            lastTopicId = record.topicId;
        }
        if (com::failed(BuildDisplayQueries(record))) throw std::runtime_error("display queries");
        // With "TestENC" open, adding "World" gives the order World, TestENC. The list receives a
        // copy, and inserting may move the existing records, so pointers into the list must not be
        // kept across this step.
        if (!databases.empty() && isFrontDatabase(record.name)) databases.insert(databases.begin(), record);
        else databases.push_back(record);
    } catch (...) {
        // The record is not in the list yet, so releasing it is enough to undo the opening.
        // Presentations loaded for its topic stay loaded.
        ReleaseGeoDatabase(record);
        Log("<MapManager::AddBase> Error adding database (" + record.name + ")", kDatabaseLogLevel);
        return 0;
    }
    const std::string success = "<MapManager::AddBase> Database (" + record.name + ") successfully added";

    {
        const os::IniFile ini(os::mapPath(kSupplementaryIni));
        std::vector<TMapSupplementaryData> sets;
        GetSupplementaryData(record.name, &sets);
        // The database is already listed, so an exception while switching this set off is
        // swallowed and the remaining setup goes on.
        try {
            (void)SetSupplementaryDataVisible(record.name, kHiddenDataSet, false, true);
        } catch (...) {
        }
        for (const auto& set : sets) {
            // Entries with kChartStationFlag do not count as ports read from a tide data set, so
            // stations found earlier do not stop the ports from being read.
            const bool portsRead =
                std::any_of(tidePorts.begin(), tidePorts.end(), [](const TMapTidePort& p) { return p.flag != kChartStationFlag; });
            if (set.number == kTideDataSet && !portsRead && record.database) {
                Progress("Tide Info");
                if (com::succeeded(ReadTidePorts(record.database))) {
                    tideDataAvailable = true;
                    tideDatabase = name;
                }
            }
            if (set.number == kPiracyDataSet && record.database) {
                Progress("Piracy Info");
                // A later database with this set takes over as piracyDatabase, unlike the tide
                // ports, which stay with the first database that supplied them.
                if (com::succeeded(ReadPiracyNote(record.database))) piracyDatabase = name;
            }
        }
        ReadTideStations(*this, record.database);
        // The engine is called only where the stored state differs from the current one: a stored
        // 1 switches a hidden set on, a stored 0 switches a shown set off, and -1 leaves the set
        // as it is.
        for (auto& set : sets) {
            const int stored = storedSetState(ini, record.name, set.number);
            if (stored == -1) continue;
            if (stored != 0 && !set.visible) {
                (void)SetSupplementaryDataVisible(record.name, set.number, true, true);
                set.visible = 1;
            } else if (stored == 0 && set.visible) {
                (void)SetSupplementaryDataVisible(record.name, set.number, false, true);
                set.visible = 0;
            }
        }
    }

    try {
        // A configured name replaces the built-in choice entirely. With routeEngineDatabase set to
        // "TestENC", adding "Professional+" does not start the route engine.
        const bool drives = routeEngineDatabase.empty() ? (isRouteEngineDatabase(record.name) && record.database)
                                                        : routeEngineDatabase == record.name;
        if (drives) {
            Progress("C-Routes Info");
            if (RouteEngineClient* routes = CRoutesManagerInstance()) (void)routes->Initialize(record.database.get());
        }
    } catch (...) {
        // The route engine is optional; the database stays added.
    }

    (void)SetPaletteType(paletteType, true);
    // Looked up again because the views must attach the record held in the list, not the local
    // copy.
    const TMapGeoDatabase* added = findBase(record.name);
    for (MapView* v : views) {
        if (!v) continue;
        v->BeginUpdate();
        // Without an open database a display category is refused, so views registered earlier get
        // theirs with the first one. A view whose category is 3 receives the default, as the name
        // passed is empty.
        if (databases.size() == 1) (void)PutDisplay(v, v->displayCategory, std::string());
        if (added) (void)v->AttachDatabase(*added);
        Symbs2View(v, nullptr);
        v->EndUpdate(false);
    }
    Log(success, kDatabaseLogLevel);
    return 1;
}

// Detaches the database from the views, then releases the record and erases it. An empty name is
// first resolved to the engine's current database, the way AddBase names its record.
int MapManager::RemoveBase(const std::string& name)
{
    std::string recordName = name;
    if (name.empty()) GetDatabaseName(-1, &recordName, nullptr);
    Log(name.empty() ? "<MapManager::RemoveBase> Removing database (default)"
                     : "<MapManager::RemoveBase> Removing database (" + name + ")",
        kDatabaseLogLevel);
    const auto it = std::find_if(databases.begin(), databases.end(), [&](const TMapGeoDatabase& r) { return r.name == recordName; });
    if (it == databases.end()) {
        Log("<MapManager::RemoveBase> Database (" + recordName + ") not found. No bases removed.", kDatabaseLogLevel);
        return 0;
    }
    // The views have to let go before the release below, since they work with the record's
    // database and queries. The bracket holds the detaching and the new symbols together as one
    // update.
    for (MapView* v : views) {
        if (!v) continue;
        v->BeginUpdate();
        if (isRouteEngineDatabase(name)) {
            if (RouteEngineClient* routes = CRoutesManagerInstance()) routes->Shutdown();
            if (!tidePorts.empty() && tideDatabase == name) {
                tideDataAvailable = false;
                // Only ports from the tide data set go. Entries with kChartStationFlag stay here
                // and are left to RereadTideStations. Clearing tideDatabase also keeps the next
                // view in the loop from repeating this.
                tidePorts.erase(std::remove_if(tidePorts.begin(), tidePorts.end(),
                                               [](const TMapTidePort& p) { return p.flag != kChartStationFlag; }),
                                tidePorts.end());
                tideDatabase.clear();
            }
            piracyDatabases.erase(std::remove(piracyDatabases.begin(), piracyDatabases.end(), name), piracyDatabases.end());
            // The view's piracy display goes off only when no piracy database is left in the list.
            if (piracyDatabases.empty()) v->piracyShown = false;
        }
        (void)v->DetachDatabase(*it);
        Symbs2View(v, nullptr);
        v->EndUpdate(false);
    }
    ReleaseGeoDatabase(*it);
    databases.erase(it);
    // Runs after the erase, so the manager it is given no longer lists the removed database.
    RereadTideStations(*this);
    if (MapView* main = MainChartView(); main && name == "(S63-GB)") main->aioShown = false;
    Log("<MapManager::RemoveBase> Database (" + recordName + ") successfully removed", kDatabaseLogLevel);
    return 1;
}

bool MapManager::HasBase(const std::string& name) const { return findBase(name) != nullptr; }

void MapManager::GetDatabaseName(std::int32_t index, std::string* name, std::string* displayName) const
{
    std::unique_ptr<chartengine::DatabaseManager> dbm;
    try {
        dbm = EngineFactory::CreateDatabaseManager();
    } catch (...) {
        // An engine that cannot be created counts as no answer, and both outputs keep the caller's
        // values.
        return;
    }
    if (!dbm) return;
    std::string found;
    bool read = false;
    if (index == -1) {
        std::int32_t current = -1;
        if (dbm->GetCurrentIndex(current) == com::S_OK) read = dbm->GetName(current, found) == com::S_OK;
    } else {
        read = dbm->GetName(index, found) == com::S_OK;
    }
    if (read && name) *name = found;
    if (displayName) {
        std::int32_t number = 0;
        if (dbm->GetNumber(index, number) == com::S_OK) {
            // Numbers below 2 show the plain name; number 3 of "World" shows as "World [3]".
            if (number < 2) *displayName = found;
            else *displayName = found + " [" + std::to_string(number) + "]";
        }
    }
}

com::HRESULT MapManager::GetBaseByName(const std::string& name, chartengine::ChartDatabasePtr* database,
                                       com::ComPtr<chartengine::UpdateObject>* updateObject) const
{
    // Both outputs are cleared before any check, so a failed call never leaves the caller an old
    // database.
    if (database) database->reset();
    if (updateObject) updateObject->reset();
    if (!database && !updateObject) return com::E_POINTER;
    std::string lookup = name;
    if (name.empty()) {
        if (databases.empty()) return com::E_INVALIDARG;
        lookup = databases.front().name;
    }
    const TMapGeoDatabase* record = findBase(lookup);
    if (!record) return com::E_INVALIDARG;
    bool filled = false;
    if (database && record->drawDatabase) {
        *database = record->drawDatabase;
        filled = true;
    }
    if (updateObject && record->updateObject) {
        *updateObject = record->updateObject;
        filled = true;
    }
    // One filled output is enough for success. A caller that asks for both must still test each
    // pointer.
    return filled ? com::S_OK : com::E_INVALIDARG;
}

com::HRESULT MapManager::GetBaseByIndex(std::int32_t index, chartengine::ChartDatabasePtr* database) const
{
    if (!database) return com::E_POINTER;
    database->reset();
    // An index outside the list gives S_FALSE, not a negative code as GetBaseByName does for an
    // unknown name. Compare with S_OK or test the pointer.
    if (index < 0 || index >= static_cast<std::int32_t>(databases.size())) return com::S_FALSE;
    const auto& record = databases[static_cast<std::size_t>(index)];
    if (!record.drawDatabase) return com::S_FALSE;
    *database = record.drawDatabase;
    return com::S_OK;
}

// Reopens the same database object from its own folder, so the record and its place in the list do
// not change; the views are then given the record again.
com::HRESULT MapManager::ReloadBase(const std::string& name)
{
    TMapGeoDatabase* record = findBase(name);
    if (!record) return com::E_INVALIDARG;
    if (record->drawDatabase) {
        const auto folder = record->drawDatabase->Folder();
        (void)record->drawDatabase->Open(folder, name);
    }
    for (MapView* v : views)
        if (v) (void)v->AttachDatabase(*record);
    return com::S_OK;
}

std::string MapManager::GetBaseNames() const
{
    if (!initialised) return {};
    std::vector<std::string> names;
    // Records without a drawDatabase are left out. Sorting hides the list's own order, so the
    // first name here need not be the database that the empty name finds.
    for (const auto& r : databases)
        if (r.drawDatabase) names.push_back(r.name);
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names) out += n + ";";
    return out;
}

void MapManager::SetScreenResolution(std::int32_t pixelsPerMetreX, std::int32_t pixelsPerMetreY)
{
    {
        // The views' drawing threads read the resolution under their picture locks (the backdrop).
        std::vector<std::unique_lock<std::recursive_mutex>> locks;
        for (MapView* v : views)
            if (v) locks.push_back(v->LockPicture());
        resolutionX = pixelsPerMetreX;
        resolutionY = pixelsPerMetreY;
    }
    // The picture locks are gone by now, released at the end of the block above. Without views
    // nothing is reloaded, and the new values simply wait for later use.
    if (views.empty()) return;
    // Every initialised view drops its presentations and stays in its update bracket during the
    // reload; the second loop hands out the new ones and closes the brackets. Both loops must keep
    // the same condition, or a bracket would stay open.
    for (MapView* v : views)
        if (v && v->initialised) {
            v->BeginUpdate();
            (void)v->DetachPresentations();
        }
    (void)ReloadPresentations();
    for (MapView* v : views)
        if (v && v->initialised) {
            Symbs2View(v, nullptr);
            v->EndUpdate(false);
        }
}

// Also takes the half-filled record of a failed AddBase. The order matters: queries first, then
// the manual updates, then the handles, and the database references after those.
void ReleaseGeoDatabase(TMapGeoDatabase& record)
{
    if (record.drawDatabase) {
        for (auto& q : record.levelQueries) q.reset();
        record.lightsQuery.reset();
        record.dangerQuery.reset();
    }
    // Detached explicitly before the reference is dropped, undoing the Attach made in AddBase.
    if (record.drawManualUpdate) {
        (void)record.drawManualUpdate->Detach();
        record.drawManualUpdate.reset();
    }
    // Object references kept in danger lists and picks no longer find the database.
    ReleaseChartDatabaseHandle(record.drawDatabase.get());
    // A second release is needed because the manual updates may have made drawDatabase a different
    // object from database.
    ReleaseChartDatabaseHandle(record.database.get());
    record.secondaryInterface.reset();
    record.drawDatabase.reset();
    record.database.reset();
    record.updateObject.reset();
}

}  // namespace orveld
