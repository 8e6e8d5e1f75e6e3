// The import layer's two inputs from outside: the import engine's events with their arguments (file names
// and listings come from the exchange set) into S57Importer's sink, and a database's state file
// ("S63SYS/<name> contents.csv") into S63Manager::ReadDatabaseContents.
//
// The first byte chooses: even, events; odd, a state file. Events are encoded as
//   event number (1 byte, 0..7), argument count (1 byte, 0..4), then per argument a type byte
//   (0 VT_I4 + 4 bytes, 1 text: length byte + bytes, 2 VT_BYREF|VT_I4 + 4 bytes, 3 VT_UI4 + 4 bytes, 4 empty).
// Event 2's base path is kept below the workspace (the engine gives its database folder there). A state
// file that reads back is saved and read again: the same cells must come back.
#include "chartprogram/S63Loader/S57Importer.h"
#include "chartprogram/S63Loader/S63Manager.h"
#include "platform/chartengine/ChartInstallation.h"
#include "platform/os/Paths.h"
#include "platform/os/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orveld;

struct Workspace {
    fs::path dir;
    Workspace() {
        char tmpl[] = "/tmp/orveld-importevents-XXXXXX";
        dir = mkdtemp(tmpl) ? fs::path(tmpl) : fs::temp_directory_path();
        os::setProgramFolder(dir);
        fs::create_directories(dir / "S63SYS");
        fs::create_directories(dir / "Charts" / "(S63-GB)");
        if (chartengine::RegisterChartEngine(os::Registry::machine()) != com::S_OK ||
            chartengine::RegisterChartDatabase(os::Registry::machine(), "(S63-GB)", "Charts\\(S63-GB)", "GB") != com::S_OK)
            std::abort();
    }
    ~Workspace() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    bool more() const { return m_pos < m_size; }
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::int32_t int32() {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return static_cast<std::int32_t>(v);
    }
    std::string text() {
        const std::size_t n = byte();
        std::string s;
        for (std::size_t i = 0; i < n && more(); ++i) s.push_back(static_cast<char>(byte()));
        return s;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

void events(Reader& in, const Workspace& ws) {
    S57Importer importer;
    importer.databaseFolder = (ws.dir / "Charts" / "(S63-GB)").string() + "/";
    importer.cellName = "NO4F1234";
    importer.ignoreErrors = true;
    S57Importer::Cm93v3CatManagerSink sink(&importer);
    std::vector<std::int32_t> answers(64);
    std::size_t nextAnswer = 0;
    for (int n = 0; n < 32 && in.more(); ++n) {
        const std::int32_t event = in.byte() % 8;
        const int count = in.byte() % 5;
        std::vector<com::Variant> args;
        for (int a = 0; a < count; ++a) {
            switch (in.byte() % 5) {
            case 0: args.push_back(com::Variant::fromInt32(in.int32())); break;
            case 1: args.push_back(com::Variant::fromString(in.text())); break;
            case 2:
                answers[nextAnswer % answers.size()] = in.int32();
                args.push_back(com::Variant::fromInt32Ref(&answers[nextAnswer++ % answers.size()]));
                break;
            case 3: args.push_back(com::Variant::fromUInt32(static_cast<std::uint32_t>(in.int32()))); break;
            default: args.emplace_back(); break;
            }
        }
        if (event == 2 && args.size() > 1 && args[1].vt() == com::VT_BSTR) {
            std::string name;
            for (char c : args[1].toString())
                if (c != '/' && c != '\\' && c != '.') name.push_back(c);
            args[1] = com::Variant::fromString(importer.databaseFolder + name.substr(0, 8));
        }
        const com::HRESULT hr = sink.DispatchEvent(event, args);
        if (hr != com::S_OK && hr != com::DISP_E_PARAMNOTFOUND && hr != com::DISP_E_TYPEMISMATCH && hr != com::DISP_E_MEMBERNOTFOUND)
            std::abort();
        if (importer.finalizePercent < 0 || importer.finalizePercent > 100) std::abort();
    }
    // Notes stay in the database folder.
    std::error_code ec;
    for (auto it = fs::directory_iterator(ws.dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".LLL") std::abort();
}

void stateFile(const std::uint8_t* data, std::size_t size, const Workspace& ws) {
    {
        std::ofstream out(ws.dir / "S63SYS" / "S63-GB contents.csv", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    S63Manager manager;
    DatabaseStateMap state;
    if (manager.ReadDatabaseContents("(S63-GB)", state) != 0) return;
    if (manager.SaveDatabaseContents("(S63-GB)", state) != 0) std::abort();
    DatabaseStateMap again;
    if (manager.ReadDatabaseContents("(S63-GB)", again) != 0 || again.size() != state.size()) std::abort();
    for (const auto& [name, record] : state)
        if (FormatContentsLine(again[name]) != FormatContentsLine(record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Workspace ws;
    if (size == 0) return 0;
    if ((data[0] & 1) == 0) {
        Reader in(data + 1, size - 1);
        events(in, ws);
    } else {
        stateFile(data + 1, size - 1, ws);
    }
    return 0;
}
