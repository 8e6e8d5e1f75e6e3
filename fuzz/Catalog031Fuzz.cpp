// A catalogue and a cell header from any bytes: ReadCatalog031 on the medium's CATALOG.031, then
// ReadCellDsid on the same file; every cell the catalogue gave is written back as a one-cell catalogue
// and read again.
#include "chartprogram/S63Loader/Catalog031.h"
#include "chartprogram/S63Loader/S63Manager.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

struct Workspace {
    std::filesystem::path dir;
    Workspace() {
        char tmpl[] = "/tmp/orveld-catalog-XXXXXX";
        dir = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(dir / "medium" / "ENC_ROOT");
        std::filesystem::create_directories(dir / "temp");
    }
    ~Workspace() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace ws;
    using namespace orveld;
    const std::string path = (ws.dir / "medium" / "ENC_ROOT" / "CATALOG.031").string();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) std::abort();
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    S63Manager manager;
    manager.loadedMedium.ExchangeSetRoot = (ws.dir / "medium" / "ENC_ROOT").string() + "/";
    const int r = ReadCatalog031(manager.loadedMedium, path);
    if (r == 0 && !manager.loadedMedium.CatalogueRead) std::abort();
    for (const auto& [name, cell] : manager.loadedMedium.Cells) {
        // Every path stays below the medium.
        if (!cell.Path.empty() && cell.Path.rfind(manager.loadedMedium.ExchangeSetRoot, 0) != 0) std::abort();
        manager.currentCell = cell;
        manager.tempFolder = (ws.dir / "temp").string();
        if (WriteCatalog031(manager) == 0) {
            S63_CD back;
            back.Manager = &manager;
            back.ExchangeSetRoot = manager.tempFolder + "/";
            (void)ReadCatalog031(back, manager.tempFolder + "/CATALOG.031");
        }
    }
    S57_VerifyData header;
    std::vector<std::string> names;
    (void)ReadCellDsid(manager.loadedMedium, path, &header, &names);
    return 0;
}
