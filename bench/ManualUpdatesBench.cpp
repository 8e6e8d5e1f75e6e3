// Speed goals of manual chart updates and the chart library, in one program:
// - saving an object moved with its component (two staged updates, one relation, one commit that applies both
//   to the object tables) against its peer, the same record rows written beside the objects in one plain sqlite3
//   transaction: the save takes at most twice the peer;
// - building the manual-update window's history tree of 1,000 update records (500 moves spread over the point
//   objects of GB5X01NW, 500 local additions): at most 50 ms;
// - filling the chart library's tree with 10,000 cells of 40 producing agencies (read on its loading thread,
//   sorted, grouped and put into the shown window's tree): at most 200 ms (the window's first opening with
//   its first load apart as first_ms);
// - showing the manual-update window over that history, from show() to the first paint of its history tree
//   (offscreen): at most 100 ms (repeated shows; the window's first opening apart as first_ms).
// The databases are made before the timing; a case fails itself when its tree comes out empty or short, or a
// show is not painted.
#include "bench/FirstApart.h"
#include "bench/WidgetBenchMain.h"
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTreeWidget>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

#include "chartprogram/catalogue/CXChartCatalogue.h"
#include "chartprogram/catalogue/ChartCatalog.h"
#include "chartprogram/catalogue/ManualUpdateManager.h"
#include "chartprogram/catalogue/TFormCC.h"
#include "chartprogram/catalogue/TFormMU.h"
#include "chartprogram/chartview/MapManager.h"
#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/ManualUpdateStore.h"
#include "platform/chartengine/MetricsBlob.h"
#include "platform/geodesy/Geodesy.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

using namespace orveld;
using namespace orveld::chartengine;

namespace {

struct Fixture {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "orveld-bench-manualupdates";
    ChartDatabasePtr db = com::makeComObject<ChartDatabase>();
    com::ComPtr<ManualUpdate> mu = com::makeComObject<ManualUpdate>();
    ObjectIdentifier parent{}, child{};
    com::ByteArray blob;
    Fixture()
    {
        std::filesystem::remove_all(folder);
        (void)db->Open(folder, "Bench");
        (void)db->ImportCell(std::filesystem::path(ORVELD_TESTDATA_DIR) / "enc/s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000");
        (void)mu->Attach(db, 0);
        // A master with a component: the first object with a child.
        const auto cell = db->CellByName("GB5X01NW");
        ObjectSelection sel;
        sel.cells = std::set<std::int64_t>{cell ? cell->id : 0};
        db->ForEachObject(sel, [&](GeoObject&& o) {
            const auto children = db->GetChildren(o.id);
            if (children.empty() || o.primitive != Primitive::Point) return true;
            parent = *db->GetObjectIdentifier(o.id);
            child = *db->GetObjectIdentifier(children.front());
            return false;
        });
        ObjectGeometry g;
        g.primitive = Primitive::Point;
        g.parts = {{GeoPoint{deg2nrm(60.9), deg2nrm(-32.49)}}};
        blob = encodeMetricsBlob(g);
    }
    ~Fixture()
    {
        db->Close();
        std::filesystem::remove_all(folder);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_SaveObjectWithComponent(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        ObjectIdentifier main{}, component{};
        (void)f.mu->Update(nullptr, f.parent, kManualModifyMetrics, 17, {}, 1, &f.blob, main);
        (void)f.mu->Update(nullptr, f.child, kManualModifyMetrics, 144, {}, 1, &f.blob, component);
        (void)f.mu->AddRelation(nullptr, main, component, 0, 0);
        if (f.mu->Commit(nullptr) != com::S_OK) state.SkipWithError("commit failed");
        state.PauseTiming();
        (void)f.mu->Reject(kRejectDataSet, DataSetKeyOf(f.parent), nullptr);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveObjectWithComponent)->Unit(benchmark::kMillisecond);

// Peer: the two record rows and the two object rows written in one sqlite3 transaction of a second connection.
void BM_PeerRowsInOneTransaction(benchmark::State& state)
{
    Fixture& f = fixture();
    sqlite3* raw = nullptr;
    sqlite3_open((f.folder / ChartDatabase::kFileName).c_str(), &raw);
    sqlite3_exec(raw, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    const std::vector<std::uint8_t> bytes = f.blob.bytes();
    for (auto _ : state) {
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < 2; ++i) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(raw, "INSERT INTO manual_updates(action, created_utc, geometry, record_id) VALUES(4, 'now', ?, ?)", -1, &st, nullptr);
            sqlite3_bind_blob(st, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
            sqlite3_bind_blob(st, 2, f.parent.data(), 16, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_finalize(st);
            sqlite3_prepare_v2(raw, "UPDATE objects SET geometry = ? WHERE id = (SELECT object_id FROM object_identities WHERE identifier = ?)", -1, &st, nullptr);
            sqlite3_bind_blob(st, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
            sqlite3_bind_blob(st, 2, (i ? f.child : f.parent).data(), 16, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_finalize(st);
        }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_close(raw);
}
BENCHMARK(BM_PeerRowsInOneTransaction)->Unit(benchmark::kMillisecond);

constexpr const char* kCellFile = "enc/s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000";
constexpr int kHistoryRecords = 1000;
constexpr int kMovedRecords = 500;
constexpr int kLibraryCells = 10000;
constexpr const char* kLibraryName = "(S57 Library)";

// A program folder with the engine registered, the database "MU" (GB5X01NW with 1,000 update records) open in a
// chart manager, and the library database of 10,000 cells.
struct Home {
    std::filesystem::path dir;
    MapManager map;
    chartengine::ChartDatabasePtr library = com::makeComObject<ChartDatabase>();
    std::string failure;   // empty when everything was made

    Home()
    {
        char tmpl[] = "/tmp/orveld-bench-mu-XXXXXX";
        dir = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path() / "orveld-bench-mu";
        os::setProgramFolder(dir);
        auto& reg = os::Registry::machine();
        if (chartengine::RegisterChartEngine(reg) != com::S_OK) {
            failure = "engine not registered";
            return;
        }
        failure = makeHistory(reg);
        if (failure.empty()) failure = makeLibrary();
    }
    ~Home()
    {
        library->Close();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string makeHistory(os::Registry& reg)
    {
        const auto folder = dir / "Charts" / "MU";
        auto db = com::makeComObject<ChartDatabase>();
        if (db->Open(folder, "MU") != com::S_OK) return "MU not opened";
        if (db->ImportCell(std::filesystem::path(ORVELD_TESTDATA_DIR) / kCellFile).result != com::S_OK) return "GB5X01NW not imported";
        std::vector<std::pair<ObjectIdentifier, std::int32_t>> points;   // identifier, class
        const auto cell = db->CellByName("GB5X01NW");
        ObjectSelection sel;
        sel.cells = std::set<std::int64_t>{cell ? cell->id : 0};
        db->ForEachObject(sel, [&](GeoObject&& o) {
            if (o.primitive == Primitive::Point)
                if (const auto id = db->GetObjectIdentifier(o.id)) points.emplace_back(*id, o.classCode);
            return true;
        });
        if (points.size() < 10) return "GB5X01NW has too few point objects";
        // As the window stores them: the information and the respondent on every record, one commit here.
        auto mu = com::makeComObject<ManualUpdate>();
        if (mu->Attach(db, 0) != com::S_OK) return "manual updates not attached";
        const std::vector<ObjectAttribute> attributes{{kAttrUpdateInformation, com::Variant::fromString("Lateral buoy, port")},
                                                      {kAttrUpdateUser, com::Variant::fromString("J. Smith")}};
        const auto pointBlob = [](int i) {
            ObjectGeometry g;
            g.primitive = Primitive::Point;
            g.parts = {{GeoPoint{deg2nrm(60.85 + 0.0001 * i), deg2nrm(-32.52 + 0.0001 * i)}}};
            return encodeMetricsBlob(g);
        };
        int records = 0;
        for (; records < kMovedRecords; ++records) {
            const auto& [id, classCode] = points[static_cast<std::size_t>(records) % points.size()];
            const com::ByteArray blob = pointBlob(records);
            ObjectIdentifier record{};
            if (mu->Update(nullptr, id, kManualModifyMetrics, classCode, attributes, 1, &blob, record) != com::S_OK) return "a move not staged";
        }
        for (; records < kHistoryRecords; ++records) {
            const com::ByteArray blob = pointBlob(records);
            ObjectIdentifier record{};
            if (mu->Update(nullptr, ObjectIdentifier{}, kManualAdd, 17, attributes, 1, &blob, record) != com::S_OK) return "an addition not staged";
        }
        if (mu->Commit(nullptr) != com::S_OK) return "the records not committed";
        db->Close();
        if (chartengine::RegisterChartDatabase(reg, "MU", folder.string(), "GB5X01NW") != com::S_OK) return "MU not registered";
        if (map.Init("") == 0 || map.AddBase("MU") == 0) return "MU not opened by the chart manager";
        return {};
    }

    // GB5X01NW imported once, then its cell row copied under 10,000 names of 40 agencies and 6 bands.
    std::string makeLibrary()
    {
        if (library->Open(dir / "Charts" / kLibraryName, kLibraryName) != com::S_OK) return "library not opened";
        if (library->ImportCell(std::filesystem::path(ORVELD_TESTDATA_DIR) / kCellFile).result != com::S_OK) return "library cell not imported";
        const auto copies = library->RunTransaction([](sqlite3* raw) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(raw,
                                   "INSERT INTO cells(name, file_name, edition, update_number, issue_date, update_date, scale, "
                                   "intended_usage, agency, kind, lon1, lat1, lon2, lat2, coverage, object_count, base_update_number) "
                                   "SELECT ?1, ?1 || '.000', edition, ?2, issue_date, update_date, scale, ?3, ?4, kind, lon1, lat1, "
                                   "lon2, lat2, coverage, 0, base_update_number FROM cells WHERE name = 'GB5X01NW'",
                                   -1, &st, nullptr) != SQLITE_OK)
                return false;
            bool ok = true;
            for (int i = 1; i < kLibraryCells && ok; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "%c%c%d%05d", 'A' + i % 23, 'A' + i / 23 % 26, 1 + i % 6, i);
                sqlite3_bind_text(st, 1, name, -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 2, i % 7);
                sqlite3_bind_int(st, 3, 1 + i % 6);
                sqlite3_bind_int(st, 4, 200 + (i % 40) * 10);
                ok = sqlite3_step(st) == SQLITE_DONE;
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            return ok;
        });
        if (copies != com::S_OK || library->Cells().size() != static_cast<std::size_t>(kLibraryCells)) return "library cells not written";
        return {};
    }
};

std::unique_ptr<Home>& homeSlot()
{
    static std::unique_ptr<Home> h;
    return h;
}

Home& home()
{
    if (!homeSlot()) homeSlot() = std::make_unique<Home>();
    return *homeSlot();
}

// Counts the paint events of the widgets it watches.
struct PaintCount final : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Shows a window and runs its event loop until the watched paint count grows; false when it never did.
bool showUntilPainted(QWidget& window, const PaintCount& painted)
{
    const int before = painted.paints;
    window.show();
    for (int spins = 0; painted.paints == before && spins < 100000; ++spins) QApplication::processEvents();
    return painted.paints > before;
}

int recordCount(const catalogue::ManualUpdateManager& manager)
{
    int n = 0;
    for (const auto& set : manager.History())
        for (const auto& object : set->children) n += static_cast<int>(object->children.size());
    return n;
}

// The manual-update window of the benchmarks: the default object catalogue, messages recorded instead of asked.
struct MuWindow {
    catalogue::TFormMU form;
    std::vector<QString> messages;
    PaintCount painted;
    explicit MuWindow(MapManager& map) : form(&map)
    {
        form.resize(1200, 420);
        form.SetCatalogueFile((std::filesystem::path(ORVELD_DEFAULT_DATA) / "ManUpdate.htm").string());
        form.MessageHookForTesting = [this](const QString& text, int) {
            messages.push_back(text);
            return 7;
        };
        form.TreeUpdateHistory->viewport()->installEventFilter(&painted);
    }
    std::string trouble() const { return messages.empty() ? std::string() : messages.front().toStdString(); }
};

void BM_BuildHistoryTreeOf1000Records(benchmark::State& state)
{
    Home& h = home();
    if (!h.failure.empty()) return state.SkipWithError(h.failure.c_str());
    // As after a save: the window shown on its history, the tree built again.
    MuWindow window(h.map);
    if (!showUntilPainted(window.form, window.painted)) return state.SkipWithError("the window was not painted");
    catalogue::ManualUpdateManager& manager = *window.form.Manager();
    int built = 1;
    for (auto _ : state) {
        built = manager.BuildHistoryTree("MU");
        state.PauseTiming();
        QApplication::processEvents();   // the tree's repaint belongs to the next frame, not to the build
        state.ResumeTiming();
    }
    const int records = recordCount(manager);
    state.counters["records"] = records;
    window.form.hide();
    if (built != 0 || records != kHistoryRecords || window.form.TreeUpdateHistory->topLevelItemCount() == 0)
        state.SkipWithError(("the history tree is short: " + std::to_string(records) + " records " + window.trouble()).c_str());
}
BENCHMARK(BM_BuildHistoryTreeOf1000Records)->Unit(benchmark::kMillisecond);

// The library of the chart system for the chart library window: one database, no importer.
struct LibrarySource final : catalogue::ChartCatalogSource {
    chartengine::ChartDatabasePtr database;
    std::shared_ptr<catalogue::CXChartCatalogue> catalogue = std::make_shared<catalogue::CXChartCatalogue>();
    explicit LibrarySource(chartengine::ChartDatabasePtr db) : database(std::move(db)) {}
    bool Ready() const override { return true; }
    std::vector<std::string> DatabaseNames() const override { return {kLibraryName}; }
    chartengine::ChartDatabasePtr Database(const std::string& name) const override { return name == kLibraryName ? database : nullptr; }
    std::shared_ptr<catalogue::CXChartCatalogue> MainCatalogue() const override { return catalogue; }
    void RedrawMainView() override {}
    void CentreOnCell(const std::string&, const com::Guid&) override {}
    bool ImporterExists() const override { return false; }
    bool ImporterBusy() const override { return false; }
    std::filesystem::path DatabasesFolder() const override { return {}; }
};

int treeCells(const QStandardItemModel& model)
{
    int n = 0;
    for (int g = 0; g < model.rowCount(); ++g) n += model.item(g)->rowCount();
    return n;
}

void BM_FillDatasetTreeOf10000Cells(benchmark::State& state)
{
    Home& h = home();
    if (!h.failure.empty()) return state.SkipWithError(h.failure.c_str());
    bench::mainWindowShownOnce();
    TFormCC form(std::make_unique<LibrarySource>(h.library));
    // Showing the window starts the first load (the window's first opening, apart as first_ms); each
    // iteration loads the list again into the shown tree.
    state.counters["first_ms"] = bench::keepFirst("library", bench::wallMs([&] {
        form.show();
        form.catalog().WaitForLoad();
    }));
    for (auto _ : state) {
        form.catalog().StartLoad();
        form.catalog().WaitForLoad();
    }
    const int cells = treeCells(*form.treeModel);
    state.counters["cells"] = cells;
    state.counters["groups"] = form.treeModel->rowCount();
    form.hide();
    if (cells != kLibraryCells || form.catalog().datasetCount() != kLibraryCells)
        state.SkipWithError(("the library tree is short: " + std::to_string(cells) + " cells").c_str());
}
BENCHMARK(BM_FillDatasetTreeOf10000Cells)->Unit(benchmark::kMillisecond);

void BM_ShowManualUpdateWindow(benchmark::State& state)
{
    Home& h = home();
    if (!h.failure.empty()) return state.SkipWithError(h.failure.c_str());
    bench::mainWindowShownOnce();
    MuWindow window(h.map);
    bool painted = true;
    // The window's first opening, apart from the repeated shows.
    state.counters["first_ms"] = bench::keepFirst("updates", bench::wallMs([&] { painted = showUntilPainted(window.form, window.painted); }));
    window.form.hide();
    QApplication::processEvents();
    for (auto _ : state) {
        // Showing reads the object catalogue, lists the databases and builds the first one's history.
        painted = showUntilPainted(window.form, window.painted) && painted;
        state.PauseTiming();
        window.form.hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    const int records = recordCount(*window.form.Manager());
    state.counters["records"] = records;
    if (!painted) state.SkipWithError("a show was not painted");
    else if (records != kHistoryRecords || !window.messages.empty())
        state.SkipWithError(("the shown history is short: " + std::to_string(records) + " records " + window.trouble()).c_str());
}
BENCHMARK(BM_ShowManualUpdateWindow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The chart manager and the windows go while the application still exists.
    return orveld::bench::RunWidgetBenchmarks(argc, argv, [] { homeSlot().reset(); });
}
