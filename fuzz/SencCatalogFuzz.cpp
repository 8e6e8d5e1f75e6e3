// A SENC database's root.cat from any bytes: the workspace factory's OpenRootCatalog reads its properties,
// and the database name at the folder is read as the chart loader reads it (DatabaseNameAt).
#include "chartprogram/chartloader/DavodoGeodatabase.h"
#include "platform/davodo/SdkConfig.h"
#include "platform/davodo/SencStore.h"
#include "platform/os/Paths.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

// Lays out a program folder with its SDK settings and a database folder with an empty
// charts.sqlite, once per process. The files are in place before the folder is announced as the
// program folder. Only root.cat changes between inputs.
struct Workspace {
    std::filesystem::path dir;
    Workspace()
    {
        char tmpl[] = "/tmp/orveld-senccat-XXXXXX";
        dir = mkdtemp(tmpl) ? std::filesystem::path(tmpl) : std::filesystem::temp_directory_path();
        std::filesystem::create_directories(dir / "Davodo");
        std::filesystem::create_directories(dir / "db");
        std::ofstream(dir / "Davodo" / "sdk.ini") << "[config]\r\ngeodatabase/root_path=geo\r\n";
        std::ofstream(dir / "db" / "charts.sqlite") << "";
        orveld::os::setProgramFolder(dir);
    }
    ~Workspace()
    {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Workspace ws;
    using namespace orveld::sdk;
    {
        // The inner block closes the stream, so the bytes are flushed to disk before the catalogue
        // is opened.
        std::ofstream out(ws.dir / "db" / "root.cat", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    SDKRefPtr<gdb::IWorkspaceFactory> factory;
    ISDKComponent* made = gdb::NewWorkspaceFactory();
    // This reference keeps the object alive during the query; afterwards factory holds its own.
    made->AddRef();
    made->QueryInterface(MakeSdkId("IWorkspaceFactory"), factory.out());
    made->Release();
    if (!factory) std::abort();
    SDKRefPtr<gdb::IRootCatalog> catalog;
    if (factory->OpenRootCatalog((ws.dir / "db").string(), catalog.put()) == kSdkOk) {
        // Three named properties and the bare number 7 are read; each value is converted even if
        // GetProperty failed.
        for (std::int32_t id : {gdb::kPropName, gdb::kPropDate, gdb::kPropNavStick, 7}) {
            SDKAny value;
            catalog->GetProperty(id, value);
            SDKAnyChangeType(value, kAnyBool);
        }
    }
    const std::string name = orveld::pradu::DatabaseNameAt((ws.dir / "db").wstring());
    const auto parsed = ParseRootCatalogue(std::string_view(reinterpret_cast<const char*>(data), size));
    // Aborts only when a name was found although the bytes do not parse. A catalogue that parses
    // with an empty name passes, because the second condition is then false.
    if (parsed.has_value() != !name.empty() && !name.empty()) std::abort();
    return 0;
}
