// Feeds mutated S-57 cells through the chart database import (GDAL's S-57 reader, conversion to engine
// units, the transaction) and checks that the database stays sound whatever the bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/chartengine/ChartDatabase.h"

namespace {
struct Workspace {
    std::filesystem::path dir;
    orveld::chartengine::ChartDatabasePtr db;
    Workspace()
    {
        char tmpl[] = "/tmp/orveld-s57fuzz-XXXXXX";
        dir = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path();
        db = orveld::com::makeComObject<orveld::chartengine::ChartDatabase>();
        if (db->Open(dir / "db", "Fuzz") != orveld::com::S_OK) std::abort();
    }
    ~Workspace()
    {
        db.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Workspace ws;
    const auto cell = ws.dir / "FUZZ0001.000";
    {
        std::ofstream out(cell, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto r = ws.db->ImportCell(cell);
    if (r.result == orveld::com::S_OK) {
        if (ws.db->ObjectCount() != r.objectCount) std::abort();
        ws.db->ForEachObject({}, [](orveld::chartengine::GeoObject&&) { return true; });
        if (ws.db->RemoveCell("FUZZ0001") != orveld::com::S_OK) std::abort();
    } else if (r.message.empty() || ws.db->ObjectCount() != 0) {
        std::abort();   // a refusal must say why and store nothing
    }
    return 0;
}
