// EngineFactory: the one place where the chart manager and the chart views create the engine objects they
// name by class (database manager, chart databases, presentation library, display-category library,
// legend, tide calculators, projections, viewports, picture information ...) and where they ask whether an
// object offers an optional interface (the library's palette loader, a database's dictionary, a manual-update
// object's database). Every creation first asks engineObjectAvailable(); tests install a hook that refuses a
// chosen object, so that every failure path of the callers can be reached.
//
// The small stand-ins for engine objects that this engine only needs to hold or pass on live here too:
// StreamCalculator (held for the tide window), UpdateObject (bound to one database), ManualUpdate (option word,
// attach/detach, and the database as seen through it) and EngineExtension (the object held from engine 5.03 on).
//
// Thread safety: creation may run on any thread; the test hook is set while no creation runs.
//
// Example:
//   setEngineCreateHookForTesting([](EngineClass c, std::string_view) { return c != EngineClass::StreamCalculator; });
//   auto calc = EngineFactory::CreateStreamCalculator();   // null: refused
//   setEngineCreateHookForTesting(nullptr);
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/GeoQuery.h"
#include "platform/chartengine/ManualUpdateStore.h"
#include "platform/chartengine/ObjectIdentifier.h"
#include "platform/chartengine/TideSeries.h"
#include "platform/com/ComPtr.h"
#include "platform/com/HResult.h"

namespace orveld::chartengine {

class AntiGroundingFilter;
class AreaQuery;
class CatalogueManager;
class DatabaseAdmin;
class ChartLegend;
class DatabaseManager;
class DisplayCategoryLibrary;
class GeoInfo;
class GeoProjection;
class GeoViewport;
class Player;
class PresentationLibrary;
class S57Dictionary;
class TidalHlw;
class ChartObject;

// What is created or asked for. The detail text of the hook names the object where a class has several
// (the presentation name for Presentation, the database name for ChartDatabase).
enum class EngineClass : std::int32_t {
    DatabaseManager,
    ChartDatabase,          // creation and open of a chart database
    DatabaseSecondary,      // a database's secondary (data-set property) interface
    Dictionary,             // a database's class dictionary
    Query,                  // a query made on a database
    UpdateObject,
    ManualUpdate,
    ManualUpdateDatabase,   // the database as seen through a manual-update object
    PresentationLibrary,
    PaletteLoader,          // the presentation library's palette loader
    Presentation,
    Player,
    DisplayCategoryLibrary,
    ChartLegend,
    TidalHlw,
    StreamCalculator,
    EngineExtension,
    Projection,
    Viewport,
    GeoInfo,
    AntiGroundingFilter,    // the depth and date filter component of the anti-grounding workers
    AreaQuery,              // the area query component of the anti-grounding workers
    CatalogueManager,       // the import engine (CatalogueManager.h)
    CatalogueManagerLoading,  // its second interface
    CatalogueManagerEvents,   // the connection of an event sink to it
    DatabaseAdmin,          // the database administration as the import layer creates it
    ManualUpdateCall,       // one call of the manual-update interface; detail "Update", "AddRelation", "Commit", "Reject"
};

// Answers false to refuse; an empty hook allows everything.
using EngineCreateHook = std::function<bool(EngineClass kind, std::string_view detail)>;
void setEngineCreateHookForTesting(EngineCreateHook hook);
[[nodiscard]] bool engineObjectAvailable(EngineClass kind, std::string_view detail = {});

// The tidal stream calculator (TideSeries.h) is held by the chart manager.

// The object held from engine version 5.03 on.
class EngineExtension : public com::RefCounted {};

// The update object bound to one database for the chart-update window.
class UpdateObject : public com::RefCounted {
public:
    // E_POINTER for a null database.
    com::HRESULT SetDatabase(ChartDatabasePtr database);
    [[nodiscard]] const ChartDatabasePtr& GetDatabase() const { return m_database; }

private:
    ChartDatabasePtr m_database;
};

// The manual-update object: an option word and the database it is attached to; the views draw the database
// as seen through it (QueryDatabase hands that database back).
class ManualUpdate : public com::RefCounted {
public:
    com::HRESULT GetOptions(std::int32_t& options) const;
    com::HRESULT SetOptions(std::int32_t options);
    // E_POINTER for a null database; flags are kept for the engine and not used.
    com::HRESULT Attach(ChartDatabasePtr database, std::int32_t flags);
    // Detach(null, 0): drops the database.
    com::HRESULT Detach();
    // The attached database; E_NOINTERFACE when none is attached (or the hook refuses it).
    com::HRESULT QueryDatabase(ChartDatabasePtr& out) const;
    [[nodiscard]] bool Attached() const { return static_cast<bool>(m_database); }
    // Removes the manual updates of the cell named in bytes 8..15 of cellKey (bytes 0..7 zero, as
    // MakeObjectIdentifier(cell, 0, 0, 0) makes it) from the attached database. E_UNEXPECTED when none is
    // attached, E_INVALIDARG for a key without a cell name; S_FALSE when the database has no such cell.
    com::HRESULT RemoveCellUpdates(std::int32_t reserved, const ObjectIdentifier& cellKey, std::int32_t reserved2);

    // The manual updates themselves (ManualUpdateStore.h; EngineManualUpdate.cpp). Every call answers E_UNEXPECTED
    // when no database is attached. The data-set keys that hold updates, and the update records of one (as
    // engine objects: property 0 the flags, property 2 the changed object's braced GUID text, master, class,
    // primitive, the attributes 45001..45004).
    com::HRESULT EnumDataSets(std::vector<ObjectIdentifier>& out) const;
    com::HRESULT EnumUpdateRecords(const ObjectIdentifier& dataSet, std::vector<com::ComPtr<ChartObject>>& out) const;
    // Stages an update: dataSet null for an add to "Extrascl" (and for the other operations, which take the
    // object's data set); operation kManualAdd .. kManualModifyMetrics; geometry null for a delete and an
    // attribute change. newId receives the new record's id. E_INVALIDARG for an unknown object or operation,
    // damaged geometry or a missing one. Nothing is written before Commit.
    com::HRESULT Update(const ObjectIdentifier* dataSet, const ObjectIdentifier& objectId, std::int32_t operation, std::int32_t classCode,
                        const std::vector<ObjectAttribute>& attributes, std::int32_t primitive, const com::ByteArray* geometry,
                        ObjectIdentifier& newId);
    // Makes the component staged as componentId a part of the object staged as parentId; E_INVALIDARG when
    // either is not staged.
    com::HRESULT AddRelation(const ObjectIdentifier* dataSet, const ObjectIdentifier& parentId, const ObjectIdentifier& componentId,
                             std::int32_t reserved, std::int32_t reserved2);
    // Writes and applies every staged call in one transaction; the staged calls are dropped whatever the result.
    // S_FALSE with nothing staged; a failure stores nothing.
    com::HRESULT Commit(const ObjectIdentifier* dataSet);
    // kRejectObject (dataSet and objectId) or kRejectDataSet (dataSet); see RejectManualUpdates.
    com::HRESULT Reject(std::int32_t mode, const ObjectIdentifier& dataSet, const ObjectIdentifier* objectId);
    // Drops the staged calls.
    void Abandon();
    [[nodiscard]] std::size_t StagedCount() const { return m_staged.size(); }
    // The database dictionary (S57Dictionary); E_UNEXPECTED when no database is attached.
    com::HRESULT GetDictionary(const S57Dictionary*& out) const;

private:
    std::int32_t m_options = 0;
    ChartDatabasePtr m_database;
    std::vector<ManualUpdateCall> m_staged;
};

// Creators: null (or an empty pointer) when the hook refuses the class.
struct EngineFactory {
    [[nodiscard]] static std::unique_ptr<DatabaseManager> CreateDatabaseManager();
    [[nodiscard]] static ChartDatabasePtr CreateChartDatabase();
    [[nodiscard]] static com::ComPtr<UpdateObject> CreateUpdateObject();
    [[nodiscard]] static com::ComPtr<ManualUpdate> CreateManualUpdate();
    [[nodiscard]] static std::shared_ptr<PresentationLibrary> CreatePresentationLibrary();
    [[nodiscard]] static com::ComPtr<Player> CreatePlayer();
    [[nodiscard]] static std::unique_ptr<DisplayCategoryLibrary> CreateDisplayCategoryLibrary();
    [[nodiscard]] static std::unique_ptr<ChartLegend> CreateChartLegend();
    [[nodiscard]] static std::unique_ptr<TidalHlw> CreateTidalHlw();
    [[nodiscard]] static com::ComPtr<StreamCalculator> CreateStreamCalculator();
    [[nodiscard]] static com::ComPtr<EngineExtension> CreateEngineExtension();
    [[nodiscard]] static std::shared_ptr<GeoProjection> CreateProjection();
    [[nodiscard]] static std::shared_ptr<GeoViewport> CreateViewport();
    [[nodiscard]] static com::ComPtr<GeoInfo> CreateGeoInfo();
    // A query of a database with conditions (none: a draw query of every class).
    [[nodiscard]] static std::shared_ptr<GeoQuery> CreateQuery(const ChartDatabasePtr& database,
                                                               std::vector<QueryCondition> conditions);
    [[nodiscard]] static std::unique_ptr<AntiGroundingFilter> CreateAntiGroundingFilter();
    [[nodiscard]] static std::unique_ptr<AreaQuery> CreateAreaQuery();
    // The import engine and the database administration (the machine registry store and the program
    // folder's chart area).
    [[nodiscard]] static com::ComPtr<CatalogueManager> CreateCatalogueManager();
    [[nodiscard]] static std::unique_ptr<DatabaseAdmin> CreateDatabaseAdmin();
};

}  // namespace orveld::chartengine
