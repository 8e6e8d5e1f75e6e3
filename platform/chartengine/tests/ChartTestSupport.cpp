/*
 * Supplies the chart engine tests with sorted cell paths, numbered temporary folders, one database
 * filled from the test cells, and object counts read through GDAL. The first call of
 * sharedDatabase() walks the cells, imports each into a folder below the process-wide temporary
 * root and keeps the refusals; later calls return the same object. That root is a function-local
 * static which deletes its tree at exit.
 */
#include "ChartTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "platform/chartengine/detail/S57Reader.h"
#include "testing/TestData.h"

namespace orveld::chartengine::testsupport {

namespace {
struct TempRoot {
    std::filesystem::path path;
    TempRoot()
    {
        char tmpl[] = "/tmp/orveld-chartengine-XXXXXX";
        path = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path();
    }
    ~TempRoot()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};
TempRoot& tempRoot()
{
    static TempRoot root;
    return root;
}
}  // namespace

std::vector<std::filesystem::path> allTestCells()
{
    std::vector<std::filesystem::path> out;
    const auto enc = orveld::testing::testDataFolder() / "enc";
    std::error_code ec;
    // With the error code, the iterator of a missing folder equals the end iterator, so the result
    // is empty instead of an exception.
    for (auto it = std::filesystem::recursive_directory_iterator(enc, ec); it != std::filesystem::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && it->path().extension() == ".000") out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

std::filesystem::path cellPath(const std::string& relativeToEnc)
{
    return orveld::testing::testDataFolder() / "enc" / relativeToEnc;
}

std::filesystem::path tempFolder(const std::string& tag)
{
    static int n = 0;
    auto p = tempRoot().path / (tag + "-" + std::to_string(++n));
    std::filesystem::create_directories(p);
    return p;
}

const SharedDatabase& sharedDatabase()
{
    // The root's static is completed inside this initialiser, by tempFolder(), so it is destroyed
    // after this one and the folder outlasts the database held here.
    static const SharedDatabase shared = [] {
        SharedDatabase s;
        s.db = com::makeComObject<ChartDatabase>();
        if (com::failed(s.db->Open(tempFolder("shared"), "TestBase"))) return s;
        for (const auto& cell : allTestCells()) {
            const auto r = s.db->ImportCell(cell);
            if (r.result != com::S_OK) s.refused[cell.string()] = r.message;
        }
        return s;
    }();
    return shared;
}

std::map<int, int> gdalClassCounts(const std::filesystem::path& cell, bool applyUpdates)
{
    std::map<int, int> counts;
    if (!detail::setUpGdal(nullptr)) return counts;
    const char* drivers[] = {"S57", nullptr};
    const char* options[] = {applyUpdates ? "UPDATES=APPLY" : "UPDATES=IGNORE", nullptr};
    GDALDatasetUniquePtr ds(GDALDataset::Open(cell.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, drivers, options, nullptr));
    if (!ds) return counts;
    for (OGRLayer* layer : ds->GetLayers()) {
        // DSID describes the data set itself, and its record is no chart object.
        if (std::string_view(layer->GetName()) == "DSID") continue;
        for (auto& f : *layer) ++counts[f->GetFieldAsInteger("OBJL")];
    }
    return counts;
}

}  // namespace orveld::chartengine::testsupport
