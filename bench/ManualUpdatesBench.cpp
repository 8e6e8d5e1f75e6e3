// Saving a manual update: an object moved with its component (two staged updates, one relation, one commit that
// applies both to the object tables) against its peer, the same record rows written beside the objects in one
// plain sqlite3 transaction. Goal: the save takes at most twice the peer.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <filesystem>

#include "platform/chartengine/ChartDatabase.h"
#include "platform/chartengine/EngineFactory.h"
#include "platform/chartengine/ManualUpdateStore.h"
#include "platform/chartengine/MetricsBlob.h"
#include "platform/geodesy/Geodesy.h"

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

}  // namespace

BENCHMARK_MAIN();
