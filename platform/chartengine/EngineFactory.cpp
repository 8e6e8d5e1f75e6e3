/*
 * Gates the creation of engine objects behind one replaceable hook and implements the simple
 * holders UpdateObject and ManualUpdate. Each creator passes its class to engineObjectAvailable
 * and returns null on a refusal, so callers must test the result. The hook is the only state the
 * creators share, and a mutex guards it. The ManualUpdate methods here share m_database: Attach
 * sets it, Detach drops it, and removing updates or querying the database fails without it.
 */
#include "platform/chartengine/EngineFactory.h"

#include <mutex>

#include "platform/chartengine/AntiGrounding.h"
#include "platform/chartengine/CatalogueManager.h"
#include "platform/chartengine/DatabaseAdmin.h"
#include "platform/chartengine/DatabaseManager.h"
#include "platform/chartengine/DisplayCategory.h"
#include "platform/chartengine/GeoInfo.h"
#include "platform/chartengine/GeoLegend.h"
#include "platform/chartengine/GeoProjection.h"
#include "platform/chartengine/Player.h"
#include "platform/chartengine/Presentation.h"

namespace orveld::chartengine {

namespace {
// A function-local static is built on first use, so the hook can be asked for during static
// initialisation elsewhere without depending on the order of translation units.
std::mutex& hookMutex()
{
    static std::mutex m;
    return m;
}
EngineCreateHook& hook()
{
    static EngineCreateHook h;
    return h;
}
}  // namespace

void setEngineCreateHookForTesting(EngineCreateHook h)
{
    std::lock_guard lock(hookMutex());
    // Assigning an empty function, as a call with nullptr does, lets every class be created again.
    hook() = std::move(h);
}

bool engineObjectAvailable(EngineClass kind, std::string_view detail)
{
    // The hook is copied under the lock and called after its release. A hook that itself creates
    // an engine object or sets another hook would otherwise lock the same non-recursive mutex
    // twice. A call already running finishes with its own copy when the hook is replaced.
    EngineCreateHook h;
    {
        std::lock_guard lock(hookMutex());
        h = hook();
    }
    return !h || h(kind, detail);
}

com::HRESULT UpdateObject::SetDatabase(ChartDatabasePtr database)
{
    // Refused before the assignment, so a database bound earlier stays bound.
    if (!database) return com::E_POINTER;
    m_database = std::move(database);
    return com::S_OK;
}

com::HRESULT ManualUpdate::GetOptions(std::int32_t& options) const
{
    options = m_options;
    return com::S_OK;
}

com::HRESULT ManualUpdate::SetOptions(std::int32_t options)
{
    m_options = options;
    return com::S_OK;
}

com::HRESULT ManualUpdate::Attach(ChartDatabasePtr database, std::int32_t)
{
    // As in SetDatabase, a null leaves the present attachment alone; a valid database replaces it
    // without a Detach in between.
    if (!database) return com::E_POINTER;
    m_database = std::move(database);
    return com::S_OK;
}

// Only the cell name is taken from the key, and the database's own result is passed on unchanged.
com::HRESULT ManualUpdate::RemoveCellUpdates(std::int32_t, const ObjectIdentifier& cellKey, std::int32_t)
{
    if (!m_database) return com::E_UNEXPECTED;
    const std::string cell = ObjectIdentifierCell(cellKey);
    if (cell.empty()) return com::E_INVALIDARG;
    return m_database->RemoveCellManualUpdates(cell);
}

com::HRESULT ManualUpdate::Detach()
{
    // Detaching with nothing attached also gives S_OK.
    m_database.reset();
    return com::S_OK;
}

com::HRESULT ManualUpdate::QueryDatabase(ChartDatabasePtr& out) const
{
    // The hook is asked only when a database is attached. Both failures give the same code and
    // leave out as it was.
    if (!m_database || !engineObjectAvailable(EngineClass::ManualUpdateDatabase)) return com::E_NOINTERFACE;
    out = m_database;
    return com::S_OK;
}

// The header only forward-declares DatabaseManager, so a caller that lets the returned unique_ptr
// destroy the object must include DatabaseManager.h itself.
std::unique_ptr<DatabaseManager> EngineFactory::CreateDatabaseManager()
{
    if (!engineObjectAvailable(EngineClass::DatabaseManager)) return nullptr;
    return std::make_unique<DatabaseManager>();
}

ChartDatabasePtr EngineFactory::CreateChartDatabase()
{
    // No detail is passed, so a hook that chooses by database name cannot recognise the database
    // at this point.
    if (!engineObjectAvailable(EngineClass::ChartDatabase)) return nullptr;
    return com::makeComObject<ChartDatabase>();
}

com::ComPtr<UpdateObject> EngineFactory::CreateUpdateObject()
{
    if (!engineObjectAvailable(EngineClass::UpdateObject)) return nullptr;
    return com::makeComObject<UpdateObject>();
}

com::ComPtr<ManualUpdate> EngineFactory::CreateManualUpdate()
{
    if (!engineObjectAvailable(EngineClass::ManualUpdate)) return nullptr;
    return com::makeComObject<ManualUpdate>();
}

std::shared_ptr<PresentationLibrary> EngineFactory::CreatePresentationLibrary()
{
    // The palette loader has its own EngineClass value, so a library created here does not mean
    // that its loader will be allowed.
    if (!engineObjectAvailable(EngineClass::PresentationLibrary)) return nullptr;
    return std::make_shared<PresentationLibrary>();
}

com::ComPtr<Player> EngineFactory::CreatePlayer()
{
    if (!engineObjectAvailable(EngineClass::Player)) return nullptr;
    return com::makeComObject<Player>();
}

std::unique_ptr<DisplayCategoryLibrary> EngineFactory::CreateDisplayCategoryLibrary()
{
    if (!engineObjectAvailable(EngineClass::DisplayCategoryLibrary)) return nullptr;
    return std::make_unique<DisplayCategoryLibrary>();
}

std::unique_ptr<ChartLegend> EngineFactory::CreateChartLegend()
{
    if (!engineObjectAvailable(EngineClass::ChartLegend)) return nullptr;
    return std::make_unique<ChartLegend>();
}

std::unique_ptr<TidalHlw> EngineFactory::CreateTidalHlw()
{
    if (!engineObjectAvailable(EngineClass::TidalHlw)) return nullptr;
    return std::make_unique<TidalHlw>();
}

com::ComPtr<StreamCalculator> EngineFactory::CreateStreamCalculator()
{
    if (!engineObjectAvailable(EngineClass::StreamCalculator)) return nullptr;
    return com::makeComObject<StreamCalculator>();
}

com::ComPtr<EngineExtension> EngineFactory::CreateEngineExtension()
{
    if (!engineObjectAvailable(EngineClass::EngineExtension)) return nullptr;
    return com::makeComObject<EngineExtension>();
}

std::shared_ptr<GeoProjection> EngineFactory::CreateProjection()
{
    if (!engineObjectAvailable(EngineClass::Projection)) return nullptr;
    return std::make_shared<GeoProjection>();
}

std::shared_ptr<GeoViewport> EngineFactory::CreateViewport()
{
    if (!engineObjectAvailable(EngineClass::Viewport)) return nullptr;
    return std::make_shared<GeoViewport>();
}

com::ComPtr<GeoInfo> EngineFactory::CreateGeoInfo()
{
    if (!engineObjectAvailable(EngineClass::GeoInfo)) return nullptr;
    return com::makeComObject<GeoInfo>();
}

std::shared_ptr<GeoQuery> EngineFactory::CreateQuery(const ChartDatabasePtr& database, std::vector<QueryCondition> conditions)
{
    // A missing database is tested before the hook and also gives null, so callers cannot tell it
    // from a refusal. An empty condition list is accepted.
    if (!database || !engineObjectAvailable(EngineClass::Query)) return nullptr;
    return std::make_shared<GeoQuery>(database, std::move(conditions));
}

std::unique_ptr<AntiGroundingFilter> EngineFactory::CreateAntiGroundingFilter()
{
    if (!engineObjectAvailable(EngineClass::AntiGroundingFilter)) return nullptr;
    return std::make_unique<AntiGroundingFilter>();
}

std::unique_ptr<AreaQuery> EngineFactory::CreateAreaQuery()
{
    // Asked for separately from the anti-grounding filter, so one of the two can be null while the
    // other exists.
    if (!engineObjectAvailable(EngineClass::AreaQuery)) return nullptr;
    return std::make_unique<AreaQuery>();
}

com::ComPtr<CatalogueManager> EngineFactory::CreateCatalogueManager()
{
    // Covers the object alone; its loading interface and its event connection are separate classes
    // that a hook can refuse after this creation has succeeded.
    if (!engineObjectAvailable(EngineClass::CatalogueManager)) return nullptr;
    return com::makeComObject<CatalogueManager>();
}

std::unique_ptr<DatabaseAdmin> EngineFactory::CreateDatabaseAdmin()
{
    if (!engineObjectAvailable(EngineClass::DatabaseAdmin)) return nullptr;
    return std::make_unique<DatabaseAdmin>();
}

}  // namespace orveld::chartengine
