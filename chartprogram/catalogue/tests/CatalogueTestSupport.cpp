#include "CatalogueTestSupport.h"

#include <cstdio>
#include <cstdlib>

#include "platform/chartengine/tests/FeatureLookup.h"
#include "testing/TestData.h"

// The S-58 cells include refused updates, for which GDAL's update reader leaks a string; GDAL has no frame
// pointers, so LSan's fast unwinder stops at CPLMalloc and the shared suppression cannot match the frame below.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:CPLMalloc\n";
}

namespace orveld::catalogue::testsupport {

namespace {

struct Library {
    std::filesystem::path folder;
    chartengine::ChartDatabasePtr db;
    Library()
    {
        char tmpl[] = "/tmp/orveld-catalogue-XXXXXX";
        folder = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path() / "orveld-catalogue";
        db = com::makeComObject<chartengine::ChartDatabase>();
        if (db->Open(folder / "Library", "Library") != com::S_OK) return;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(orveld::testing::testDataFolder() / "enc/s58/datasets", ec)) {
            const auto base = entry.path() / "ENC_ROOT" / (entry.path().filename().string() + ".000");
            if (std::filesystem::exists(base, ec)) (void)db->ImportCell(base);   // faulty test cells are refused
        }
        const auto r = db->ImportCell(testCell("s164/ExchangeSets/DualFuel/DualFuelSimple/ENC_ROOT/GB5X01NW.000"));
        if (r.result != com::S_OK) std::fprintf(stderr, "GB5X01NW: %s\n", r.message.c_str());
    }
    ~Library()
    {
        db->Close();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

Library& library()
{
    static Library l;
    return l;
}

}  // namespace

const chartengine::ChartDatabasePtr& libraryDatabase() { return library().db; }
const std::filesystem::path& libraryFolder() { return library().folder; }

std::optional<chartengine::ObjectIdentifier> gbObject(std::uint32_t fidn)
{
    return chartengine::testsupport::objectByFeatureNumber(*libraryDatabase(), "GB5X01NW", fidn);
}

std::filesystem::path defaultCatalogue() { return std::filesystem::path(ORVELD_DEFAULT_DATA) / "ManUpdate.htm"; }

std::filesystem::path testCell(const char* relativeToEnc) { return orveld::testing::testDataFolder() / "enc" / relativeToEnc; }

}  // namespace orveld::catalogue::testsupport
