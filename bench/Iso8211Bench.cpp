// Speed of our ISO 8211 reader against GDAL's S-57 driver:
//  - our reader walking every subfield (converted by its type) of GB5X01NW.000 (enc/s164, 255 KB) and of
//    the S-101 file 10100AA_X0000.000 (1.1 MB), the file read from disk each time: MB/s;
//  - GDAL's S-57 driver opening the same cell and reading every feature of every layer, and the open
//    alone: MB/s.
// Goal: our reader at least 300 MB/s and at least 10x GDAL's read.
// Run the Release build: bench_iso8211 [--benchmark_filter=...]
#include <benchmark/benchmark.h>

#include "chartprogram/S63Loader/iso8211/Module.h"

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <cstdlib>
#include <filesystem>

using namespace orveld::iso8211;
namespace fs = std::filesystem;

namespace {

// The environment variable wins if it is set and not empty; the second test catches an empty
// value, which would otherwise give paths relative to the current folder.
fs::path testData() {
    if (const char* env = std::getenv("ORVELD_TESTDATA"); env && *env) return env;
    return ORVELD_TESTDATA_DIR;
}

// Relative on purpose: the functions below put testData() in front when called, not while statics
// are being initialized.
const fs::path kRoot = "enc/s164/ExchangeSets/DualFuel/DualFuelSimple";

fs::path cellPath() { return testData() / kRoot / "ENC_ROOT/GB5X01NW.000"; }
fs::path s101Path() { return testData() / kRoot / "S100_ROOT/S-101/DATASET_FILES/10100AA_X0000.000"; }

// Shared by both reader benchmarks. A new Module per iteration means that opening and reading the
// file are timed along with the decoding.
void walkEverySubfield(benchmark::State& state, const fs::path& file) {
    const auto size = static_cast<std::int64_t>(fs::file_size(file));
    std::int64_t subfields = 0;
    for (auto _ : state) {
        Module module;
        if (module.openFile(file.string()) != Status::kOk) {
            state.SkipWithError("cannot open");
            return;
        }
        Record record;
        double sum = 0;
        while (module.readRecord(record) == Status::kOk) {
            for (const Field& f : record.fields()) {
                // The iterator starts before the first subfield, so next() has to succeed before
                // defn() or a value is asked for.
                for (SubfieldIterator it(f); it.next();) {
                    // Picks the accessor that fits the declared type, so numbers are really
                    // converted. Adding the values to sum, and text by its length, gives the
                    // results a use and keeps the compiler from dropping the work.
                    switch (it.defn().type()) {
                    case DataType::kInteger: sum += static_cast<double>(it.integer()); break;
                    case DataType::kFloat: sum += it.real(); break;
                    default: sum += static_cast<double>(it.text().size()); break;
                    }
                    ++subfields;
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * size);
    // The count runs over all iterations, so dividing gives the figure for one file. It should
    // stay the same from run to run; a change means the reader walks different data.
    state.counters["subfields/file"] = static_cast<double>(subfields) / static_cast<double>(state.iterations());
}

void BM_Ours_EverySubfield_GB5X01NW(benchmark::State& state) { walkEverySubfield(state, cellPath()); }
BENCHMARK(BM_Ours_EverySubfield_GB5X01NW)->Unit(benchmark::kMicrosecond);

void BM_Ours_EverySubfield_S101(benchmark::State& state) { walkEverySubfield(state, s101Path()); }
BENCHMARK(BM_Ours_EverySubfield_S101)->Unit(benchmark::kMicrosecond);

void setUpGdal() {
    // The static makes this run once per process, although the harness calls a benchmark several
    // times. The S-57 table path is set before the drivers are registered, and only if the tables
    // are there. With the quiet handler, GDAL's messages don't reach the output.
    static const bool done = [] {
        if (fs::exists("/usr/share/gdal/s57objectclasses.csv")) CPLSetConfigOption("S57_CSV", "/usr/share/gdal");
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler);
        return true;
    }();
    (void)done;
}

void gdal(benchmark::State& state, bool readFeatures) {
    setUpGdal();
    const fs::path file = cellPath();
    const auto size = static_cast<std::int64_t>(fs::file_size(file));
    // Both lists end with a null pointer, as GDAL expects. Naming the one driver avoids probing
    // others, and ignoring updates keeps the work to the base cell, whose size is the one counted.
    const char* drivers[] = {"S57", nullptr};
    const char* options[] = {"UPDATES=IGNORE", nullptr};
    std::int64_t features = 0;
    for (auto _ : state) {
        // The owning pointer closes the dataset at the end of the iteration, so closing is part of
        // the time.
        GDALDatasetUniquePtr ds(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr));
        if (!ds) {
            state.SkipWithError("GDAL cannot open the cell");
            return;
        }
        if (readFeatures)
            for (OGRLayer* layer : ds->GetLayers()) {
                layer->ResetReading();
                // reset() takes the next feature and frees the previous one; a null feature ends
                // the layer.
                for (OGRFeatureUniquePtr f(layer->GetNextFeature()); f; f.reset(layer->GetNextFeature())) ++features;
            }
    }
    state.SetBytesProcessed(state.iterations() * size);
    if (readFeatures) state.counters["features/file"] = static_cast<double>(features) / static_cast<double>(state.iterations());
}

void BM_Gdal_OpenAndReadEveryFeature_GB5X01NW(benchmark::State& state) { gdal(state, true); }
BENCHMARK(BM_Gdal_OpenAndReadEveryFeature_GB5X01NW)->Unit(benchmark::kMillisecond);

// Set against the full read above, this shows how much of GDAL's time goes into opening alone.
void BM_Gdal_OpenOnly_GB5X01NW(benchmark::State& state) { gdal(state, false); }
BENCHMARK(BM_Gdal_OpenOnly_GB5X01NW)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
