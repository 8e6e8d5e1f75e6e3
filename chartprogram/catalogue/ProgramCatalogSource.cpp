// The chart library's view of the running program: the chart manager, the main chart view and its catalogue
// object, the S-57 importer and the engine's databases folder.
#include "chartprogram/catalogue/ChartCatalog.h"

#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/catalogue/CXChartCatalogue.h"
#include "chartprogram/chartview/MapManager.h"
#include "chartprogram/chartview/MapView.h"
#include "chartprogram/common/PresentationInterfaces.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

namespace orveld::catalogue {

namespace {

// Answers the chart library's questions about the running program by looking up the chart manager,
// main view or importer afresh on each call. It keeps no state or pointers of its own, so a lookup
// reflects what exists at that moment. When the object asked for is missing, queries give an empty
// list, null or false, and the view commands do nothing.
class ProgramCatalogSource final : public ChartCatalogSource {
public:
    bool Ready() const override
    {
        const MapManager* m = presentationHost().ChartManager();
        return m != nullptr && m->initialised != 0;
    }
    std::vector<std::string> DatabaseNames() const override
    {
        std::vector<std::string> names;
        const MapManager* m = presentationHost().ChartManager();
        if (m == nullptr) return names;
        // There is no count to bound the loop; it ends at the first index that fails or yields no
        // database.
        for (std::int32_t i = 0;; ++i) {
            chartengine::ChartDatabasePtr db;
            if (m->GetBaseByIndex(i, &db) != com::S_OK || !db) break;
            names.push_back(db->Name());
        }
        return names;
    }
    chartengine::ChartDatabasePtr Database(const std::string& name) const override
    {
        const MapManager* m = presentationHost().ChartManager();
        chartengine::ChartDatabasePtr db;
        // An empty name is turned away before the manager is asked, and a failed lookup gives null
        // even if db was touched.
        if (m == nullptr || name.empty() || m->GetBaseByName(name, &db, nullptr) != com::S_OK) return nullptr;
        return db;
    }
    std::shared_ptr<CXChartCatalogue> MainCatalogue() const override
    {
        MapView* view = MainChartView();
        if (view == nullptr) return nullptr;
        EngineObject object;
        if (view->GetEngineObject(engineobject::kChartCatalogue, &object) != com::S_OK) return nullptr;
        const auto* p = std::get_if<std::shared_ptr<ChartCatalogueObject>>(&object);
        // Null covers two cases: the variant holds some other kind of object, or the catalogue
        // object is not a CXChartCatalogue.
        return p ? std::dynamic_pointer_cast<CXChartCatalogue>(*p) : nullptr;
    }
    void RedrawMainView() override
    {
        if (MapView* view = MainChartView()) {
            // The update bracket is empty on purpose: nothing in the view changes, and closing it
            // is what requests the redraw.
            view->BeginUpdate();
            view->EndUpdate();
        }
    }
    void CentreOnCell(const std::string& database, const com::Guid& dataSet) override
    {
        if (MapView* view = MainChartView()) (void)view->CenterOnCell(database, dataSet);
    }
    bool ImporterExists() const override { return s57Importer() != nullptr; }
    bool ImporterBusy() const override
    {
        const S57Importer* importer = s57Importer();
        // A missing importer counts as not busy, so callers need ImporterExists to tell an idle
        // importer from none.
        return importer != nullptr && importer->importing.load();
    }
    std::filesystem::path DatabasesFolder() const override
    {
        return os::mapPath(chartengine::ChartDatabasesFolderText(os::Registry::machine()));
    }
};

}  // namespace

std::unique_ptr<ChartCatalogSource> MakeProgramCatalogSource()
{
    return std::make_unique<ProgramCatalogSource>();
}

}  // namespace orveld::catalogue
